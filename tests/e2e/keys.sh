#!/usr/bin/env bash
# Keys in a real window (a 320x240 window, so a screenshot is the frame):
# Space pauses (the picture and the song position stand still) and resumes
# (the song goes on from where it stood); Right, paused in the title scene,
# shows the phrases scene's first frame exactly as a capture started at its
# order has it, and again after Right and Left; Tab draws the on-screen
# display over the top bar only and takes it away again; Escape ends with 0.
#   keys.sh LUMVORA XWD_CHECK
set -uo pipefail
. "$(dirname "$0")/need.sh"
need Xvfb xdotool xwd cmp
lumvora=$1
check=$2
. "$(dirname "$0")/xvfb.sh"
fail() { echo "keys: $*" >&2; exit 1; }
start_xvfb

SDL_AUDIODRIVER=dummy "$lumvora" --1x1 --window --scale 1 >"$work/out.log" 2>&1 &
app_pid=$!
wid=$(window_named 'Lumvora by Quorvel')
[ -n "$wid" ] || fail "no window appeared; output: $(cat "$work/out.log")"
snap() { xwd -id "$wid" -silent >"$work/$1.xwd" || fail "xwd failed"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# The milliseconds of the paused title "... at order O row R, MS ms".
paused_ms() { title | sed -n 's/.*, \([0-9]*\) ms$/\1/p'; }

pause_in_title
kill -0 "$app_pid" 2>/dev/null || fail "lumvora ended: $(cat "$work/out.log")"

# Paused: the same picture and position a second apart.
first=$(title)
first_ms=$(paused_ms)
snap paused1
sleep 1
snap paused2
[ "$(title)" = "$first" ] || fail "the song moved while paused: '$first', then '$(title)'"
cmp -s "$work/paused1.xwd" "$work/paused2.xwd" || fail "the picture changed while paused"

# Resumed: it plays on, from where it stood rather than from where the
# time spent paused would have taken it.
resumed=$(now_ms)
key space
[ "$(title)" = "Lumvora by Quorvel" ] || fail "resuming left the title at '$(title)'"
sleep 1
snap playing
cmp -s "$work/paused2.xwd" "$work/playing.xwd" && fail "the picture stands still after resuming"
key space
played=$(($(now_ms) - resumed))
second_ms=$(paused_ms)
[ -n "$first_ms" ] && [ -n "$second_ms" ] || fail "no song time in the title: '$first', '$(title)'"
[ "$second_ms" -gt "$first_ms" ] && [ $((second_ms - first_ms)) -le $((played + 300)) ] ||
  fail "paused at $first_ms ms, resumed for $played ms, then paused at $second_ms ms"

# Right: the phrases scene at its first order, as a run from that order.
key Right
titled "*paused in phrases at order 6 row 0,*" || fail "Right led to '$(title)'"
snap phrases
"$lumvora" --capture "$work/from6" --from-order 6 --fps 1 >/dev/null 2>&1 ||
  fail "the capture from order 6 failed"
match=$(matching_frame "$work/phrases.xwd" 0 0 320 240 "$work/from6")
[ -n "$match" ] || fail "the phrases frame after Right is none of the --from-order 6 capture's"

# Tab: the display over the top bar, the picture below untouched.
key Tab
snap overlay
"$check" "$work/overlay.xwd" 0 0 320 240 same "$match" 30 ||
  fail "Tab did not draw over the top bar alone"
key Tab
snap plain
"$check" "$work/plain.xwd" 0 0 320 240 same "$match" || fail "Tab did not take the display away"

# On to the cube scene and back: the phrases scene starts again as it did.
key Right
titled "*paused in cube at order 10 row 0,*" || fail "Right led to '$(title)'"
key Left
titled "*paused in phrases at order 6 row 0,*" || fail "Left led to '$(title)'"
snap again
"$check" "$work/again.xwd" 0 0 320 240 same "$match" || fail "the phrases scene came back otherwise"

key Escape
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "exit code $rc after Escape; output: $(cat "$work/out.log")"
echo "keys: pause holds and resumes, Right matches $(basename "$match") of a run from order 6, Tab draws the display"
