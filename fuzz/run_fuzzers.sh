#!/usr/bin/env bash
# Runs every fuzz target listed in <build dir>/fuzzers.txt for a bounded
# time, a few at a time, starting from the committed corpus. Any finding
# (crash, failed check, leak, an input that runs too long) fails the run;
# the input that caused it is kept in <build dir>/findings/. A line is
# printed as each target ends, and every QB_FUZZ_HEARTBEAT seconds (20)
# while they run, so a long run is never silent.
#
#   fuzz/run_fuzzers.sh <build dir> [seconds per target] [targets at once]
set -euo pipefail

build_dir="$(cd "$1" && pwd)"
seconds="${2:-60}"
at_once="${3:-2}"
heartbeat="${QB_FUZZ_HEARTBEAT:-20}"
manifest="$build_dir/fuzzers.txt"
[[ -s "$manifest" ]] || { echo "no fuzz targets listed in $manifest" >&2; exit 1; }

findings="$build_dir/findings"
mkdir -p "$findings" "$build_dir/corpus" "$build_dir/logs"

run_one() {   # run_one <name> <committed corpus>
  local name="$1" seeds="$2" work="$build_dir/corpus/$1" log="$build_dir/logs/$1.log"
  mkdir -p "$work"
  local status=0
  "$build_dir/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$findings/$name-" "$work" "$seeds" >"$log" 2>&1 ||
    status=$?
  local runs
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')"
  if ((status == 0)); then
    echo "fuzz $name: $runs inputs in ${seconds} s, no finding"
  else
    echo "fuzz $name: FINDING (exit $status), see $log and $findings/"
    grep -E 'check failed|ERROR:|SUMMARY' "$log" | head -5 || true
  fi
  return "$status"
}

total="$(wc -l <"$manifest")"
start=$SECONDS
last_beat=$SECONDS
pids=()   # each target's run, in the order of the list
# Waits while `limit` or more targets run, with a heartbeat line; the
# targets done are those started and no longer running.
wait_below() {
  local limit="$1"
  while (($(jobs -rp | wc -l) >= limit)); do
    sleep 1
    if ((SECONDS - last_beat >= heartbeat)); then
      last_beat=$SECONDS
      echo "fuzzing: $((${#pids[@]} - $(jobs -rp | wc -l))) of $total targets done, $((SECONDS - start)) s"
    fi
  done
}

while read -r name seeds; do
  wait_below "$at_once"
  run_one "$name" "$seeds" &
  pids+=("$!")
done <"$manifest"
wait_below 1

# The shell keeps the exit status of each run until it is waited for.
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
echo "fuzzing: $total targets in $((SECONDS - start)) s, $( ((failed)) && echo "a finding" || echo "no finding")"
exit "$failed"
