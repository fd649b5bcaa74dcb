# Sourced by the kitty tests: a virtual X display of their own (software
# GL) with a scratch folder, both gone at the end, kitty's cache and
# configuration in that folder, and the screen of the kitty listening on
# $work/kitty read back by remote control.
#
#   screen_text            the text kitty shows
#   wait_for TEXT TENTHS   until TEXT is on it, for that many tenths of a second
work="$(mktemp -d "/tmp/$1.XXXXXX")"
display=":$((90 + RANDOM % 400))"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
pids+=($!)
# kitty sizes its window in pixels from the font it finds and remembers the
# last size in its cache: with no configuration of the user's, a cache of
# its own and the window given in cells, the grid fits whatever the fonts.
export DISPLAY="$display" LIBGL_ALWAYS_SOFTWARE=1 XDG_CACHE_HOME="$work/cache" \
  KITTY_CONFIG_DIRECTORY="$work/config" LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-kitty
mkdir -p "$work/cache" "$work/config"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

screen_text() { kitty @ --to "unix:$work/kitty" get-text 2>/dev/null; }
wait_for() {   # text, tenths of a second
  for _ in $(seq "$2"); do screen_text | grep -qF -- "$1" && return 0; sleep 0.1; done
  echo "not on the screen: $1"; screen_text; return 1
}
