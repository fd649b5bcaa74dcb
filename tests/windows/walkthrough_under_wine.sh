#!/usr/bin/env bash
# uidemo.exe under Wine, walked through as a user would: in a tmux pane of
# its own tmux server (Wine's console then draws on the pane and reads its
# keys), the screen read back through console_probe.exe, which attaches to
# the program's console and reads its cells. The program runs under
# console_probe's `run`, which records the console's modes and code pages
# before and after it and its exit code. The break key is tried on
# key_probe.exe, which shows the codes it reads.
#
#   tests/windows/walkthrough_under_wine.sh BUILD_DIR
#
# Needs WINEPREFIX set to a prefix made already (the windows test job makes
# one in the build folder) and tmux. Prints a line a step; exits non-zero at
# the first check that fails, with the screen it saw.
set -euo pipefail

build="$(cd "$1" && pwd)"
probe="$build/bin/console_probe.exe"
uidemo="$build/bin/uidemo.exe"
key_probe="$build/bin/key_probe.exe"
work="$build/walkthrough"
rm -rf "$work"
mkdir -p "$work"
# Each start gets a tmux server of its own: a new session on a server that
# is still shutting down can fail.
starts=0
server="qb-wine-walk-$$-$starts"
: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
# Wine takes the Windows locale, the console's code pages and the time zone
# from these, and tmux passes them to the pane; nothing opens a window.
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TZ=UTC
unset DISPLAY WAYLAND_DISPLAY
# tmux with no configuration of the user's, and the pane's terminal named.
printf 'set -g default-terminal tmux-256color\n' >"$work/tmux.conf"

pane() { tmux -L "$server" -f "$work/tmux.conf" "$@"; }
trap 'pane kill-server 2>/dev/null || true' EXIT

step() { echo "-- $*"; }
fail() {
  echo "FAILED: $*"
  [[ -f "$work/screen" ]] && sed -n "2,$((rows + 1))p" "$work/screen"
  exit 1
}

# start [COLUMNS ROWS [PROGRAM]]: PROGRAM (uidemo.exe) in a fresh pane of
# that size (80x25).
start() {
  columns="${1:-80}" rows="${2:-25}"
  local program="${3:-$uidemo}"
  rm -f "$work/state" "$work/screen"
  pane kill-server 2>/dev/null || true
  starts=$((starts + 1))
  server="qb-wine-walk-$$-$starts"
  pane new-session -d -s uidemo -x "$columns" -y "$rows" \
    "cd '$work' && WINEPREFIX='$WINEPREFIX' WINEDEBUG=-all wine '$probe' run state '$program'"
}

# The console is read through the probe that runs the program, which keeps
# it open after the program's end.
read_screen() { wine "$probe" read console_probe.exe "$work/screen" 2>/dev/null; }

# wait_for TEXT: until the window shows TEXT and two reads in a row agree
# (a screen is written a few rows at a time), for up to 15 s.
wait_for() {
  local tries
  for ((tries = 0; tries < 150; tries++)); do
    if read_screen && grep -qF -- "$1" "$work/screen"; then
      cp "$work/screen" "$work/screen.before"
      sleep 0.05
      read_screen && cmp -s "$work/screen" "$work/screen.before" && return 0
    fi
    sleep 0.1
  done
  echo "the screen read last:"
  cat "$work/screen" 2>/dev/null || echo "(none: the probe could not read the console)"
  fail "the screen never showed \"$1\""
}

# The text of row N (1-based), and the attribute byte at COLUMN ROW, from
# the screen read last.
row_text() { sed -n "$(($1 + 1))p" "$work/screen"; }
attribute_at() {
  local line
  line="$(sed -n "$((1 + rows + $2))p" "$work/screen")"
  echo "${line:$((($1 - 1) * 2)):2}"
}
expect_attribute() {   # expect_attribute COLUMN ROW HEX
  [[ "$(attribute_at "$1" "$2")" == "$3" ]] ||
    fail "attribute at $1,$2 is $(attribute_at "$1" "$2"), not $3"
}
expect_row() {   # expect_row N TEXT: row N starts with TEXT
  [[ "$(row_text "$1")" == "$2"* ]] || fail "row $1 is \"$(row_text "$1")\", not \"$2...\""
}
expect_cursor() {   # expect_cursor COLUMN ROW
  read -r _ _ _ _ column row _ <"$work/screen"
  [[ "$column $row" == "$1 $2" ]] || fail "the cursor is at $column,$row, not $1,$2"
}

# Keys, each group sent on its own: Wine's console reads an Esc followed at
# once by more input as the start of a sequence.
press() {
  local key
  for key in "$@"; do
    pane send-keys -t uidemo "$key"
    sleep 0.15
  done
}
type_text() { pane send-keys -t uidemo -l -- "$1"; sleep 0.15; }

# From the menu to "Is this OK?" on the colour screen, with yellow text on blue
# chosen (C-y empties the text colour's field before the 14).
choose_yellow_on_blue() {
  type_text "4"
  press Enter
  wait_for "CHANGE COLORS"
  type_text "1"
  press Enter C-y
  type_text "14"
  press Enter
  wait_for "Is this OK? (Y/N)"
}

# wait_exit HEX: the program ended with that exit code, and the console's
# modes and code pages are as it found them.
wait_exit() {
  local tries
  for ((tries = 0; tries < 100; tries++)); do
    grep -q '^after' "$work/state" 2>/dev/null && break
    sleep 0.1
  done
  grep -q '^after' "$work/state" 2>/dev/null || fail "the program did not end"
  local code before after
  code="$(sed -n 's/^exit //p' "$work/state")"
  before="$(sed -n 's/^before //p' "$work/state")"
  after="$(sed -n 's/^after //p' "$work/state")"
  [[ "$code" == "$1" ]] || fail "exit code $code, not $1"
  [[ "$before" == "$after" ]] || fail "modes and code pages $after after the run, $before before"
  echo "   exit code $code; modes and code pages as before: $after"
}

step "title"
start
wait_for "PRESS SPACE BAR TO CONTINUE"
[[ "$(head -1 "$work/screen")" == "window 80 25 "* ]] || fail "not an 80x25 window"
expect_attribute 40 10 70   # reverse video
expect_attribute 31 6 07

step "menu"
press Space
wait_for "MAIN MENU"
expect_cursor 31 19

step "instructions"
type_text "1"
press Enter
wait_for "DELETE character at cursor"
press Space
wait_for "MAIN MENU"

step "data entry"
type_text "2"
press Enter
wait_for "SCREEN 1 -- STRINGS"
type_text "Ada"
wait_for "Ada"
press Enter
type_text "Lovell"
press Enter PageDown
wait_for "SCREEN 2 -- INTEGERS"
for number in 9999 -999 12; do
  type_text "$number"
  press Enter
done
wait_for "TOTAL  9012"
press PageUp
wait_for "SCREEN 1 -- STRINGS"
grep -qF "Lovell" "$work/screen" || fail "the name typed is not kept"
press PageDown
wait_for "SCREEN 2 -- INTEGERS"
grep -qF -- "-999" "$work/screen" || fail "the numbers typed are not kept"
press Escape
wait_for "Do it again?"
type_text "n"
wait_for "MAIN MENU"

step "dates"
type_text "3"
press Enter
wait_for "Enter two dates, press ESC to quit."
type_text "12251990"
press Enter
type_text "12251989"
press Enter
wait_for "is later than"
expect_row 21 "               There are 365 days (about 12 months) between the two dates."
press Escape
wait_for "MAIN MENU"

step "colours: confirmed, quit"
choose_yellow_on_blue
expect_attribute 34 1 1e
type_text "y"
wait_for "MAIN MENU"
expect_attribute 36 4 1e
press Escape
wait_for "QUIT NOW? (Y/N)"
type_text "y"

step "farewell"
wait_for "The Brimcott Software team"
wait_exit 0
expected_record="$(printf '01 00 0e 00'; for ((i = 4; i < 128; i++)); do printf ' 00'; done)"
[[ "$(od -An -v -tx1 "$work/IO23.CFG" | tr -s ' \n' ' ' | sed 's/^ //; s/ $//')" == "$expected_record" ]] ||
  fail "IO23.CFG does not hold the colours chosen"

step "start again: the colours kept, the border round a larger window"
start 84 27
wait_for "PRESS SPACE BAR TO CONTINUE"
expect_attribute 31 6 1e
for cell in "81 1" "84 13" "1 26" "84 27"; do
  # shellcheck disable=SC2086
  expect_attribute $cell 10
done
press Escape
wait_exit 0

step "a window too small shows the notice, and the screen once it is large enough"
start 60 20
wait_for "Please enlarge the window to 80x25."
wine "$probe" resize console_probe.exe 80 25 || fail "the window could not be resized"
columns=80 rows=25
wait_for "PRESS SPACE BAR TO CONTINUE"
expect_attribute 31 6 1e

step "Ctrl+C from outside ends it, the console given back"
# Wine's console on a terminal takes the terminal's Ctrl+C for the
# console's control event, as another program's would be.
press C-c
wait_exit c000013a

step "Ctrl+Break is the break key: code 3 in the input, and the program goes on"
start 80 25 "$key_probe"
wait_for "Break check off"
wine "$probe" break key_probe.exe || fail "Ctrl+Break could not be given"
wait_for "Keys: 3"
[[ "$(row_text 10)" =~ ^"Keys: 3"\ *$ ]] || fail "row 10 is \"$(row_text 10)\", not the one key 3"
type_text "b"
wait_for "Keys: 3 98"
grep -qF "Break check on" "$work/screen" || fail "the break check did not go on"

step "Ctrl+Break with the break check on ends it, the console given back"
wine "$probe" break key_probe.exe || fail "Ctrl+Break could not be given"
wait_exit ff

step "a return from main gives the console back, the last screen shown"
start 80 25 "$key_probe"
wait_for "Break check off"
type_text "q"
wait_exit 0
wait_for "Keys: 113"

step "a save that fails: the system's error number, reported below the last screen"
rm -f "$work/IO23.CFG"
mkdir "$work/IO23.CFG"
start
wait_for "PRESS SPACE BAR TO CONTINUE"
press Space
wait_for "MAIN MENU"
choose_yellow_on_blue
type_text "y"
wait_for "Runtime error 005 at SaveSettings."
wait_exit 5
[[ -d "$work/IO23.CFG" ]] || fail "the folder in the settings file's place was touched"

step "clicks: the pause, a menu line, the quit line and its Y; the console given back"
rmdir "$work/IO23.CFG"
click() { wine "$probe" click console_probe.exe "$1" "$2" || fail "no click at $1 $2"; }
start
wait_for "PRESS SPACE BAR TO CONTINUE"
click 30 24
wait_for "MAIN MENU"
click 30 8
wait_for "DELETE character at cursor"
press Space
wait_for "MAIN MENU"
click 27 17
wait_for "QUIT NOW? (Y/N)"
click 37 21
wait_for "The Brimcott Software team"
wait_exit 0

step "no console to run in"
output="$(cd "$work" && wine "$uidemo" </dev/null 2>&1 >/dev/null | tr -d '\r')" && status=0 || status=$?
[[ "$status" == 1 ]] || fail "exit status $status without a console, not 1"
[[ "$output" == *"Runtime error 001 at InitConsole."* ]] || fail "without a console it said: $output"
echo "passed"
