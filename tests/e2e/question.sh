#!/usr/bin/env bash
# The start-up question on a private Xvfb server: the box "Render
# resolution" comes first; Escape (Cancel) ends with exit code 1 before any
# window opens, Return (Yes) goes on to the presentation.
#   question.sh LUMVORA
set -uo pipefail
. "$(dirname "$0")/need.sh"
need Xvfb xdotool xwininfo
lumvora=$1
. "$(dirname "$0")/xvfb.sh"
fail() { echo "question: $*" >&2; exit 1; }

start_xvfb
export SDL_AUDIODRIVER=dummy

# window_id NAME: the id of the top-level window NAME, empty if none.
window_id() { xwininfo -root -tree 2>/dev/null | grep -F "\"$1\":" | awk '{ print $1; exit }'; }
# Waits up to 30 s: a loaded machine can be slow to show the box.
wait_for() {
  for _ in $(seq 300); do
    [ -n "$(window_id "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}
# answer KEY: starts lumvora, answers the box with KEY, leaves app_pid set.
answer() {
  "$lumvora" --window >"$work/out.log" 2>&1 &
  app_pid=$!
  wait_for "Render resolution" || fail "no question box; output: $(cat "$work/out.log")"
  [ -z "$(window_id "Lumvora by Quorvel")" ] || fail "the window opened before the answer"
  xdotool windowfocus "$(window_id "Render resolution")"
  xdotool key "$1"
}
finished() {
  for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app_pid" 2>/dev/null && fail "$1: lumvora did not end"
  wait "$app_pid"
  rc=$?
  app_pid=""
  return "$rc"
}

answer Escape
finished Cancel
rc=$?
[ "$rc" = 1 ] || fail "Cancel: exit code $rc, not 1 ($(cat "$work/out.log"))"

answer Return
wait_for "Lumvora by Quorvel" || fail "Yes: no window; output: $(cat "$work/out.log")"
sleep 1
xdotool windowfocus "$(window_id "Lumvora by Quorvel")"
xdotool key Escape
finished Yes
rc=$?
[ "$rc" = 0 ] || fail "Yes: exit code $rc after Escape, not 0 ($(cat "$work/out.log"))"
echo "question: Cancel ends with 1 before any window, Yes plays"
