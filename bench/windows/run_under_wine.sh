#!/usr/bin/env bash
# Runs console_bench under Wine in an 80x25 tmux pane (a console for it and
# uidemo.exe to share) and prints its figures. These are Wine's figures on
# Linux, not Windows's: Wine's console is a server process of its own.
#
#   bench/windows/run_under_wine.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix}"
server="qb-wine-bench-$$"
figures="$build/console_bench.txt"
rm -f "$figures"
trap 'tmux -L "$server" kill-server 2>/dev/null || true' EXIT
tmux -L "$server" new-session -d -s bench -x 80 -y 25 \
  "WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all wine '$build/bin/console_bench.exe' '$build/bin/uidemo.exe' '$figures.part'; mv '$figures.part' '$figures'"
for ((i = 0; i < 1200; i++)); do
  [[ -f "$figures" ]] && break
  sleep 0.1
done
[[ -f "$figures" ]] || { echo "console_bench did not finish"; exit 1; }
cat "$figures"
! grep -q '^FAILED' "$figures"
