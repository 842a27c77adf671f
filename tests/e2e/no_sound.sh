#!/usr/bin/env bash
# With no sound device the presentation plays silently and says so in
# exactly one line on stderr: none of the sound library's own messages.
# ALSA is pointed at a card that does not exist, so the result is the same
# on a machine with sound.
#   no_sound.sh LUMVORA
set -uo pipefail
. "$(dirname "$0")/need.sh"
need Xvfb xdotool
lumvora=$1
. "$(dirname "$0")/xvfb.sh"
fail() { echo "no_sound: $*" >&2; exit 1; }
start_xvfb

SDL_AUDIODRIVER=alsa AUDIODEV=hw:99 "$lumvora" --1x1 --window --test-pattern \
  >"$work/out.log" 2>"$work/err.log" &
app_pid=$!
wid=$(window_named 'Lumvora by Quorvel')
[ -n "$wid" ] || fail "no window appeared; stderr: $(cat "$work/err.log")"
# The sound output opens once the loader's frames are done.
for _ in $(seq 100); do [ -s "$work/err.log" ] && break; sleep 0.1; done
sleep 0.5
xdotool key --window "$wid" Escape
for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
wait "$app_pid"
rc=$?
app_pid=""
[ "$rc" = 0 ] || fail "exit code $rc; stderr: $(cat "$work/err.log")"
[ "$(wc -l <"$work/err.log")" = 1 ] || fail "not one line on stderr: $(cat "$work/err.log")"
grep -q "no sound device" "$work/err.log" || fail "unclear message: $(cat "$work/err.log")"
echo "no_sound: one line: $(cat "$work/err.log")"
