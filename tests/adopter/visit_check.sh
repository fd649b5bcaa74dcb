#!/usr/bin/env bash
# The guide's first program as an adopter builds it, run as its user meets
# it: in a terminal (a tmux pane, a pty of 80x25), or under Wine in a
# console of its own (a tmux pane that Wine's console draws on, read back
# through console_probe.exe, which runs the program). Its first screen is
# the form, and a number typed reaches the guests' field.
#
#   tests/adopter/visit_check.sh terminal VISIT
#   tests/adopter/visit_check.sh wine CONSOLE_PROBE_EXE VISIT_EXE   (WINEPREFIX set)
#
# Needs tmux. Each run has a tmux server of its own.
set -euo pipefail
edition="$1"
work="$(mktemp -d)"
server="qb-visit-check-$$"
pane() { tmux -L "$server" "$@"; }
trap 'pane kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

case "$edition" in
  terminal)
    pane new-session -d -s visit -x 80 -y 25 "cd '$work' && TERM=xterm-256color '$2'"
    read_screen() { pane capture-pane -p -t visit >"$work/screen"; }
    ;;
  wine)
    probe="$2"
    : "${WINEPREFIX:?set WINEPREFIX to the Wine prefix}"
    pane new-session -d -s visit -x 80 -y 25 \
      "cd '$work' && WINEDEBUG=-all wine '$probe' run state '$3'"
    read_screen() { wine "$probe" read console_probe.exe "$work/screen" 2>/dev/null; }
    ;;
  *)
    echo "usage: $0 terminal VISIT | wine CONSOLE_PROBE_EXE VISIT_EXE" >&2
    exit 2
    ;;
esac

# shows TEXT: the screen shows TEXT within 15 s.
shows() {
  local tries
  for ((tries = 0; tries < 150; tries++)); do
    if read_screen && grep -qF -- "$1" "$work/screen"; then
      echo "$edition: the screen shows \"$1\""
      return 0
    fi
    sleep 0.1
  done
  echo "FAILED ($edition): the screen never showed \"$1\"; it showed:"
  cat "$work/screen" 2>/dev/null || echo "(nothing: it could not be read)"
  return 1
}

shows "Guests (1-20) ...:  __"
shows "Date of visit ...:  MM/DD/YYYY"
pane send-keys -t visit -l 4
sleep 0.15
pane send-keys -t visit Enter
shows "Guests (1-20) ...:   4"
shows "Date of visit ...:  __/__/____"
