#!/usr/bin/env bash
# Clicks in xterm: on a virtual X display, xterm runs a tmux client whose
# pane runs uidemo (tmux is the test's way to read the screen); the mouse is
# moved and clicked through the X server, so xterm reports the click, tmux
# reads it and passes it on because uidemo asked for mouse reports. A click
# on the title's pause, a menu line, the quit line and the Y of its question
# each do what their keys would; Shift with a drag is xterm's own selection
# and reaches nothing; after the end the pane's mouse modes are off.
#
#   click_test.sh UIDEMO
set -euo pipefail
uidemo="$1"
work="$(mktemp -d /tmp/xterm_click.XXXXXX)"
display=":$((90 + RANDOM % 400))"
socket="qb-xterm-click-$$"
pids=()
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
export DISPLAY="$display" LANG=C.UTF-8 LC_ALL=C.UTF-8
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

screen_text() { tmux -L "$socket" capture-pane -p -t click 2>/dev/null; }
wait_for() {   # text, tenths of a second
  for _ in $(seq "$2"); do screen_text | grep -qF -- "$1" && return 0; sleep 0.1; done
  echo "not on the screen: $1"; screen_text; return 1
}

title="xterm-click-$$"
# 26 rows: the grid and tmux's status line; no inner border or scroll bar,
# so the cells fill the window.
xterm -title "$title" -geometry 80x26 -b 0 +sb -xrm 'XTerm*allowWindowOps: false' \
  -e tmux -L "$socket" -f /dev/null new-session -s click \
  "cd $work && $uidemo; echo ENDED; sleep 60" >"$work/xterm.log" 2>&1 &
pids+=($!)
wait_for "PRESS SPACE BAR" 200
window="$(xdotool search --name "$title" | head -1)"
eval "$(xdotool getwindowgeometry --shell "$window")"
# The middle of a cell, in the window's pixels.
cell_x() { echo $((($1 - 1) * WIDTH / 80 + WIDTH / 160)); }
cell_y() { echo $((($1 - 1) * HEIGHT / 26 + HEIGHT / 52)); }
click() { xdotool mousemove --window "$window" "$(cell_x "$1")" "$(cell_y "$2")" click 1; }
flags() { tmux -L "$socket" display -p -t click '#{mouse_standard_flag}#{mouse_sgr_flag}'; }

click 30 24   # PRESS SPACE BAR TO CONTINUE
wait_for "MAIN MENU" 30
[[ "$(flags)" == 11 ]] || { echo "the pane's mouse modes are $(flags), not on"; exit 1; }
xdotool mousemove --window "$window" "$(cell_x 31)" "$(cell_y 8)" keydown shift mousedown 1 \
  mousemove --window "$window" "$(cell_x 50)" "$(cell_y 8)" mouseup 1 keyup shift
sleep 0.5
wait_for "MAIN MENU" 10 || { echo "the Shift drag left the menu"; exit 1; }
click 30 8    # 1    Display instructions
wait_for "COMMAND" 30
tmux -L "$socket" send-keys -t click Space
wait_for "MAIN MENU" 30
click 27 17   # ESC  Exit the program
wait_for "QUIT NOW? (Y/N)" 30
click 37 21   # the Y of (Y/N)
wait_for "ENDED" 50
[[ "$(flags)" == 00 ]] || { echo "the pane's mouse modes are left $(flags)"; exit 1; }
echo "clicks in xterm chose, answered and ended; the mouse modes off after the end"
