#!/usr/bin/env bash
# Runs one test program (with the emulator after it, under Wine or Node)
# and, when it fails, says how it ended, so that a program that printed
# nothing still leaves its exit status or the signal that ended it in the
# test's output. Its own status and signal are passed on unchanged.
"$@"
status=$?
((status == 0)) && exit 0
if ((status > 128 && status < 128 + 64)); then
  signal="$(kill -l $((status - 128)))"
  echo "[test launcher] ended by signal SIG$signal: $*" >&2
  trap - "$signal"
  kill -s "$signal" $$
fi
echo "[test launcher] exited with status $status: $*" >&2
exit "$status"
