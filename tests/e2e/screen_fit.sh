#!/usr/bin/env bash
# The whole picture on a screen of a given size, without a window manager:
# full-screen shows the test pattern whole and centred with black bars (by
# default at the largest whole multiple, with --no-integer-scale as large as
# fits), also after two Alt+Enter toggles; a window asked larger than the
# screen is made to fit, with one line saying so; --hd auto picks the
# largest frame that fits.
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

# launch ARGS...: starts lumvora on the test pattern, sets wid.
launch() {
  SDL_AUDIODRIVER=dummy "$lumvora" --1x1 --test-pattern "$@" >"$work/out.log" 2>"$work/err.log" &
  app_pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Lumvora by Quorvel$' | head -n1)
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

# A window five times the frame is larger than 1280x1024: at most the
# largest whole multiple that fits, said in one line.
launch --window --scale 5
fits=$((sw / 320 < sh / 240 ? sw / 320 : sh / 240))
[ "$fits" -gt 5 ] && fits=5
sized $((320 * fits)) $((240 * fits)) ||
  fail "--scale 5 opened a ${WIDTH}x${HEIGHT} window on a ${screen} screen"
[ $((X + WIDTH)) -le "$sw" ] && [ $((Y + HEIGHT)) -le "$sh" ] || fail "the window reaches past the screen"
quit
lines=$(wc -l <"$work/err.log")
if [ "$fits" -lt 5 ]; then
  [ "$lines" = 1 ] && grep -q -- "--scale $fits" "$work/err.log" ||
    fail "expected one line about the smaller window, got: $(cat "$work/err.log")"
else
  [ "$lines" = 0 ] || fail "a window that fits was reported: $(cat "$work/err.log")"
fi
# --hd auto: full-screen traces the largest frame that fits whole, shown
# whole; a window the largest within the --scale it asks for.
k=$((sw / 320 < sh / 240 ? sw / 320 : sh / 240))
[ "$k" -gt 9 ] && k=9
launch --hd auto
whole_pattern "full-screen at --hd auto" integer
quit
grep -qx "lumvora: --hd auto: frames of $((320 * k))x$((240 * k)) (K = $k)" "$work/out.log" ||
  fail "--hd auto on $screen chose: $(cat "$work/out.log")"
launch --hd auto --window --scale 2
sized 640 480 || fail "--hd auto --scale 2 opened a ${WIDTH}x${HEIGHT} window"
quit
grep -qx "lumvora: --hd auto: frames of 640x480 (K = 2)" "$work/out.log" ||
  fail "--hd auto --scale 2 chose: $(cat "$work/out.log")"
echo "screen_fit: $screen: whole pattern in full-screen (both scalings, also after Alt+Enter twice), window within the screen"
