#!/usr/bin/env bash
# Runs the presentation in a real window on a private Xvfb server: the window
# must show the frame at 3x, other keys must do nothing, Escape must end it
# with exit code 0. With extra arguments (e.g. --test-pattern) they
# are passed on, and the colours listed in COLOURS must be on the screen.
#   [COLOURS="RRGGBB ..."] smoke_window.sh LUMVORA XWD_CHECK [OPTION...]
set -uo pipefail
. "$(dirname "$0")/need.sh"
need Xvfb xdotool xwd
lumvora=$1
check=$2
shift 2
. "$(dirname "$0")/xvfb.sh"
fail() { echo "smoke_window: $*" >&2; exit 1; }

start_xvfb

SDL_AUDIODRIVER=dummy "$lumvora" --1x1 --window "$@" >"$work/out.log" 2>&1 &
app_pid=$!
wid=$(window_named 'Lumvora by Quorvel')
[ -n "$wid" ] || fail "no window appeared; output: $(cat "$work/out.log")"
sleep 2
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 960 ] && [ "$HEIGHT" = 720 ] || fail "window is ${WIDTH}x${HEIGHT}, not 960x720"
# shellcheck disable=SC2086  # the colours are separate arguments
shows shot "$X" "$Y" "$WIDTH" "$HEIGHT" 3 ${COLOURS:-} || fail "the window does not show the frame"
kill -0 "$app_pid" 2>/dev/null || fail "lumvora ended before Escape: $(cat "$work/out.log")"

# A wider window: the frame at the largest 4:3 size (2x, 640x480, centred)
# with black bars of 120 columns on either side.
xdotool windowsize "$wid" 880 480
sleep 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 880 ] && [ "$HEIGHT" = 480 ] || fail "window was not resized (${WIDTH}x${HEIGHT})"
shows wide $((X + 120)) "$Y" 640 480 2 || fail "the wide window does not show the frame at 2x"
shows wide "$X" "$Y" 120 480 black || fail "no black bar on the left"
shows wide $((X + 760)) "$Y" 120 480 black || fail "no black bar on the right"

xdotool windowfocus --sync "$wid" 2>/dev/null || true
# Keys without a meaning, and Alt+Enter twice (full-screen and back), must
# not end the presentation; the window comes back at the size it had.
xdotool key a b Return alt+Return alt+Return
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "a key other than Escape ended the presentation"
eval "$(xdotool getwindowgeometry --shell "$wid")"
[ "$WIDTH" = 880 ] && [ "$HEIGHT" = 480 ] || fail "back from full-screen at ${WIDTH}x${HEIGHT}, not 880x480"
# A mouse moved about over the window must not hold Escape back: 1500
# moves, then Escape has to end the presentation within the ten seconds
# waited below.
moves=()
for i in $(seq 1500); do moves+=(mousemove $((X + 10 + i % 600)) $((Y + 10 + i % 400))); done
xdotool "${moves[@]}"
kill -0 "$app_pid" 2>/dev/null || fail "moving the mouse ended the presentation"
xdotool key Escape
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app_pid" 2>/dev/null && fail "Escape did not end the presentation"
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "exit code $rc after Escape; output: $(cat "$work/out.log")"
echo "smoke_window: window shows the frame, Escape ends with 0"
