#!/usr/bin/env bash
# Runs every fuzz target listed in <build dir>/fuzzers.txt for a bounded
# time, a few at a time, starting from the committed corpus. Any finding
# (crash, failed check, leak, an input that runs too long) fails the run;
# the input that caused it is kept in <build dir>/findings/.
#
#   fuzz/run_fuzzers.sh <build dir> [seconds per target] [targets at once]
set -euo pipefail

build_dir="$(cd "$1" && pwd)"
seconds="${2:-60}"
at_once="${3:-2}"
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
    grep -E 'check failed|ERROR:|SUMMARY' "$log" | head -5
  fi
  return "$status"
}

status_dir="$(mktemp -d)"
trap 'rm -rf "$status_dir"' EXIT
while read -r name seeds; do
  while (($(jobs -rp | wc -l) >= at_once)); do sleep 1; done
  (run_one "$name" "$seeds" && touch "$status_dir/$name.ok") &
done <"$manifest"
wait
failed=0
while read -r name _; do
  [[ -e "$status_dir/$name.ok" ]] || failed=1
done <"$manifest"
exit "$failed"
