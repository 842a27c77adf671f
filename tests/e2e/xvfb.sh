# Sourced by the end-to-end scripts that need a screen. Provides a scratch
# folder `work`, `start_xvfb [WxH]` (a private Xvfb server with a screen of
# that size, default 1280x1024, on a display number it picks itself,
# exported as DISPLAY) and a clean-up on exit that stops the program under
# test (`app_pid`, set by the script) and the server by pid.
# The script defines `fail MESSAGE` before calling start_xvfb, and `check`
# (the path of xwd_check) before calling `shows` or `matching_frame`; the
# key helpers act on the window `wid`.
work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

start_xvfb() {
  # Xvfb writes the free display number it chose to fd 9. -noreset: by
  # default the server resets whenever its last client leaves, and a client
  # connecting during a reset (the program under test, while the script's
  # xwininfo polls come and go) is refused now and then.
  Xvfb -displayfd 9 -screen 0 "${1:-1280x1024}x24" -nolisten tcp -noreset 9>"$work/display" 2>"$work/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
}

# window_named NAME: the id of the visible window NAME, waiting up to 20 s
# for it. xdotool's own --sync wait gives up with an X error when a window it
# has listed is destroyed before it looks at it (the program's short-lived
# windows while it starts), so each failed search is simply tried again.
window_named() {
  local id
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# shows NAME XWD_CHECK_ARGS...: takes screenshots until xwd_check accepts
# one of the whole screen; on a loaded machine the first frames may take a
# while to arrive.
shows() {
  local name=$1
  shift
  for _ in $(seq 15); do
    xwd -root -silent >"$work/$name.xwd" || fail "xwd failed"
    "$check" "$work/$name.xwd" "$@" >/dev/null 2>&1 && return 0
    sleep 1
  done
  "$check" "$work/$name.xwd" "$@"
  return 1
}

title() { xdotool getwindowname "$wid"; }
key() { xdotool key --window "$wid" "$@"; sleep 0.5; }

# titled PATTERN: waits up to 10 s for the window name to match the glob
# PATTERN (a key's effect shows once the program has drawn the next frame,
# which a loaded machine may take a while to do); false if it never does.
titled() {
  local _
  for _ in $(seq 100); do
    # shellcheck disable=SC2053
    [[ $(title) == $1 ]] && return 0
    sleep 0.1
  done
  return 1
}

# Pauses once the title scene plays (the loader comes first), or fails.
pause_in_title() {
  for _ in $(seq 60); do
    key space
    case $(title) in *"paused in title"*) return 0 ;; esac
    [ "$(title)" = "Lumvora by Quorvel" ] || key space
    sleep 1
  done
  fail "never paused in the title scene: $(title)"
}

# matching_frame SHOT X Y WIDTH HEIGHT DIR: prints the first frame-*.png of
# DIR that the region of SHOT shows pixel for pixel (nothing when none).
matching_frame() {
  local frame
  for frame in "$6"/frame-*.png; do
    if "$check" "$1" "$2" "$3" "$4" "$5" same "$frame" >/dev/null 2>&1; then
      echo "$frame"
      return 0
    fi
  done
}
