#!/usr/bin/env bash
# The progressive keyboard protocol in a real terminal that has it: kitty on
# a virtual X display (software GL), keys pressed through the X server.
# With the lone Esc's wait a minute long, Esc must still show at once; once
# the program has ended, by itself or by a signal, Esc reaches the next
# program as the single byte it was before.
#
#   keyboard_protocol_test.sh PROBE
set -euo pipefail
probe="$1"
# shellcheck source=virtual_display.sh
source "$(dirname "$0")/virtual_display.sh" kitty_keyboard
kitty_size=(-o initial_window_width=100c -o initial_window_height=30c -o remember_window_size=no)

for ending in key signal; do
  title="keyboard-$ending-$$"
  kitty --config NONE "${kitty_size[@]}" -o allow_remote_control=yes --listen-on "unix:$work/kitty" --title "$title" \
    sh -c "sh -c 'echo \$\$ >$work/probe.pid; exec $probe exit escape-wait=60000'; echo ENDED; cat -v" \
    >"$work/kitty.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 200); do screen_text >/dev/null && break; sleep 0.1; done
  size="$(kitty @ --to "unix:$work/kitty" ls 2>/dev/null |
    python3 -c 'import json, sys
w = json.load(sys.stdin)[0]["tabs"][0]["windows"][0]
print(w["columns"], w["lines"])' || true)"
  read -r columns lines <<<"${size:-0 0}"
  if ((columns < 80 || lines < 25)); then
    echo "kitty came up with ${columns}x${lines} cells, not the 100x30 asked for: the test needs 80x25"
    exit 1
  fi
  wait_for "Keys: 0" 200
  window="$(xdotool search --name "$title" | head -1)"
  xdotool windowfocus --sync "$window"
  xdotool key Escape
  wait_for "Keys: 1 " 30   # three seconds, against a wait of sixty
  if [[ "$ending" == key ]]; then
    xdotool key asciitilde
  else
    kill -TERM "$(cat "$work/probe.pid")"
  fi
  wait_for "ENDED" 50
  xdotool key Escape a Return
  wait_for "^[a" 30   # Esc as the one byte again: the protocol popped
  kill "${pids[-1]}"
  rm -f "$work/kitty"*
  echo "ended by $ending: Esc at once, the protocol popped"
done
