#!/usr/bin/env bash
# Clicks in a real terminal: uidemo in kitty on a virtual X display, the
# mouse moved and clicked through the X server. A click on the title's
# pause, a menu line, the quit line and the Y of its question each do what
# their keys would; Shift with a drag still selects text for the terminal;
# once the program has ended a click reaches the next program as nothing
# (the mouse reports are off again).
#
#   click_test.sh UIDEMO
set -euo pipefail
uidemo="$1"
# shellcheck source=virtual_display.sh
source "$(dirname "$0")/virtual_display.sh" kitty_click

title="click-$$"
kitty --config NONE -o initial_window_width=80c -o initial_window_height=25c \
  -o remember_window_size=no -o window_padding_width=0 -o allow_remote_control=yes \
  --listen-on "unix:$work/kitty" --title "$title" \
  sh -c "cd $work && $uidemo; echo ENDED; cat -v" >"$work/kitty.log" 2>&1 &
pids+=($!)
for _ in $(seq 200); do screen_text >/dev/null && break; sleep 0.1; done
wait_for "PRESS SPACE BAR" 200
window="$(xdotool search --name "$title" | head -1)"
xdotool windowfocus --sync "$window"
eval "$(xdotool getwindowgeometry --shell "$window")"
read -r columns lines <<<"$(kitty @ --to "unix:$work/kitty" ls | python3 -c 'import json, sys
w = json.load(sys.stdin)[0]["tabs"][0]["windows"][0]
print(w["columns"], w["lines"])')"
if ((columns < 80 || lines < 25)); then
  echo "kitty came up with ${columns}x${lines} cells: the test needs 80x25"
  exit 1
fi
# The middle of a cell, in the window's pixels.
cell_x() { echo $((($1 - 1) * WIDTH / columns + WIDTH / columns / 2)); }
cell_y() { echo $((($1 - 1) * HEIGHT / lines + HEIGHT / lines / 2)); }
click() { xdotool mousemove --window "$window" "$(cell_x "$1")" "$(cell_y "$2")" click 1; }

click 30 24   # PRESS SPACE BAR TO CONTINUE
wait_for "MAIN MENU" 30
xdotool mousemove --window "$window" "$(cell_x 31)" "$(cell_y 8)" keydown shift mousedown 1 \
  mousemove --window "$window" "$(cell_x 50)" "$(cell_y 8)" mouseup 1 keyup shift
sleep 0.5
selection="$(kitty @ --to "unix:$work/kitty" get-text --extent selection 2>/dev/null)"
if [[ "$selection" != "Display instruction"* ]]; then
  echo "Shift with a drag selected [$selection], not the menu line's text"
  exit 1
fi
wait_for "MAIN MENU" 10 || { echo "the Shift drag left the menu"; exit 1; }
echo "Shift with a drag selects: $selection"
click 30 8    # 1    Display instructions
wait_for "COMMAND" 30
xdotool key space
wait_for "MAIN MENU" 30
click 27 17   # ESC  Exit the program
wait_for "QUIT NOW? (Y/N)" 30
click 37 21   # the Y of (Y/N)
wait_for "ENDED" 50
click 10 12
xdotool key a Return
wait_for "a" 30
if screen_text | grep -qF '^[[<'; then
  echo "a click after the end still came as a mouse report"
  screen_text
  exit 1
fi
echo "clicks chose, answered and ended; none reported after the end"
