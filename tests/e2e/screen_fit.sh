#!/usr/bin/env bash
# The whole picture on a screen of a given size, without a window manager:
# full-screen shows the test pattern whole and centred with black bars (by
# default at the largest whole multiple, with --no-integer-scale as large as
# fits), also after two Alt+Enter toggles; --hd auto traces the largest
# frame that fits, says which, and shows it pixel for pixel; a window asked
# larger than the screen is made to fit, with one line saying so.
#   screen_fit.sh LUMVORA XWD_CHECK WIDTHxHEIGHT
set -uo pipefail
. "$(dirname "$0")/need.sh"
need Xvfb xdotool xwd
lumvora=$1
check=$2
screen=$3
. "$(dirname "$0")/xvfb.sh"
fail() { echo "screen_fit: $*" >&2; exit 1; }
start_xvfb "$screen"
sw=${screen%x*}
sh=${screen#*x}

# launch ARGS...: starts lumvora on the test pattern, sets wid; start
# ARGS... the same on the presentation.
launch() { start --test-pattern "$@"; }
start() {
  SDL_AUDIODRIVER=dummy "$lumvora" --1x1 "$@" >"$work/out.log" 2>"$work/err.log" &
  app_pid=$!
  wid=$(window_named 'Lumvora by Quorvel')
  [ -n "$wid" ] || fail "no window appeared for $*; stderr: $(cat "$work/err.log")"
}

quit() {
  xdotool key --window "$wid" Escape
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  wait "$app_pid"
  local rc=$?
  app_pid=""
  [ "$rc" = 0 ] || fail "exit code $rc after Escape; stderr: $(cat "$work/err.log")"
}

# sized W H [X Y]: waits (up to five seconds: the server carries out the
# window's moves after it shows) until the window has that size and place.
sized() {
  for _ in $(seq 50); do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ] && [ "$X" = "${3:-$X}" ] && [ "$Y" = "${4:-$Y}" ] &&
      return 0
    sleep 0.1
  done
  return 1
}

# The frame's rectangle on the screen: integer (the largest whole multiple)
# or fit (the largest 4:3 size).
rectangle() {
  local k w h
  if [ "$1" = integer ]; then
    k=$((sw / 320 < sh / 240 ? sw / 320 : sh / 240))
    w=$((320 * k)); h=$((240 * k))
  elif [ $((sw * 240)) -le $((sh * 320)) ]; then
    w=$sw; h=$((sw * 240 / 320))
  else
    h=$sh; w=$((sh * 320 / 240))
  fi
  echo "$(((sw - w) / 2)) $(((sh - h) / 2)) $w $h"
}

whole_pattern() {
  local what=$1 kind=$2
  # shellcheck disable=SC2046  # the rectangle is four arguments
  set -- $(rectangle "$kind")
  local x=$1 y=$2 w=$3 h=$4
  sized "$sw" "$sh" 0 0 || fail "$what: the window is ${WIDTH}x${HEIGHT}+$X+$Y, not the screen"
  shows "$what" "$x" "$y" "$w" "$h" bars || fail "$what: not the whole pattern at ${w}x${h}+$x+$y"
  shows "$what" "$x" "$y" "$w" "$h" alone || fail "$what: the bars around ${w}x${h}+$x+$y are not black"
  if [ "$kind" = integer ]; then
    shows "$what" "$x" "$y" "$w" "$h" $((w / 320)) || fail "$what: not an even $((w / 320))x picture"
  fi
}

for kind in integer fit; do
  args=()
  [ "$kind" = fit ] && args=(--no-integer-scale)
  launch "${args[@]}"
  whole_pattern "full-screen ($kind)" "$kind"
  # To a window and back to full-screen.
  xdotool key --window "$wid" alt+Return
  sized 960 720 || fail "$kind: the window is ${WIDTH}x${HEIGHT}, not 960x720"
  xdotool key --window "$wid" alt+Return
  whole_pattern "full-screen ($kind) after two Alt+Enter" "$kind"
  quit
done

# --hd auto in full-screen: the frame traced at the largest K that fits and
# shown pixel for pixel (whole multiples being the full-screen default),
# centred, black around it. Right, paused in the title scene, shows the
# phrases scene's first frame as a capture at --hd K from its order has it.
fits=$((sw / 320 < sh / 240 ? sw / 320 : sh / 240))
# chose K: the line --hd auto printed in the last run names frames at K.
chose() {
  grep -qx "lumvora: --hd auto: frames of $((320 * $1))x$((240 * $1)) (K = $1)" "$work/out.log" ||
    fail "--hd auto on $screen did not choose K = $1: $(cat "$work/out.log")"
}
start --hd auto
pause_in_title
key Right
titled "*paused in phrases at order 6 row 0,*" || fail "Right led to '$(title)'"
# shellcheck disable=SC2046  # the rectangle is four arguments
set -- $(rectangle integer)
xwd -root -silent >"$work/hd.xwd" || fail "xwd failed"
"$lumvora" --capture "$work/hd" --hd "$fits" --from-order 6 --to-order 6 --fps 1 >/dev/null 2>&1 ||
  fail "the capture at --hd $fits failed"
[ -n "$(matching_frame "$work/hd.xwd" "$@" "$work/hd")" ] ||
  fail "--hd auto does not show a frame of --hd $fits whole at ${3}x${4}+$1+$2"
"$check" "$work/hd.xwd" "$@" alone >/dev/null || fail "--hd auto: the bars are not black"
quit
chose "$fits"
launch --hd auto
whole_pattern "full-screen at --hd auto" integer
quit
chose "$fits"

# Windows larger than the screen are made to fit, said in one line: five
# times the frame (also when --hd auto traces at that size), and one frame
# of --hd 5 (1600x1200), which fits only below its own size.
# fitting W H ASKED_W ASKED_H ARGS...: the window opened with ARGS is WxH.
fitting() {
  local w=$1 h=$2 asked="${3}x$4"
  shift 4
  launch --window "$@"
  sized "$w" "$h" || fail "$* opened a ${WIDTH}x${HEIGHT} window on a ${screen} screen, not ${w}x$h"
  [ $((X + WIDTH)) -le "$sw" ] && [ $((Y + HEIGHT)) -le "$sh" ] || fail "$*: the window reaches past the screen"
  quit
  local lines
  lines=$(wc -l <"$work/err.log")
  if [ "${w}x$h" != "$asked" ]; then
    [ "$lines" = 1 ] && grep -q "a $asked window .* in a ${w}x$h window" "$work/err.log" ||
      fail "$*: expected one line about the smaller window, got: $(cat "$work/err.log")"
  else
    [ "$lines" = 0 ] || fail "$*: a window that fits was reported: $(cat "$work/err.log")"
  fi
}
scaled=$((fits < 5 ? fits : 5))
fitting $((320 * scaled)) $((240 * scaled)) 1600 1200 --scale 5
fitting $((320 * scaled)) $((240 * scaled)) 1600 1200 --hd auto --scale 5
chose "$scaled"
fitting 640 480 640 480 --hd auto --scale 2
chose 2
# shellcheck disable=SC2046  # the rectangle is four arguments
set -- $(rectangle fit)
[ "$3" -gt 1600 ] && set -- 0 0 1600 1200
fitting "$3" "$4" 1600 1200 --hd 5
echo "screen_fit: $screen: whole pattern in full-screen (both scalings, also after Alt+Enter twice), --hd auto at K = $fits, windows within the screen"
