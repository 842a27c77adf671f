#!/usr/bin/env bash
# Capture failures: one clear message, exit code 1 (130 for Ctrl-C), and
# nothing left behind under the target's name or beside it.
#   capture_errors.sh LUMVORA
set -uo pipefail
. "$(dirname "$0")/../e2e/need.sh"
need ffmpeg ps
lumvora=$(readlink -f "$1")
work=$(mktemp -d)
logs=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work" "$logs"' EXIT
fail() { echo "capture_errors: $*" >&2; exit 1; }

# expect CODE WHAT ARGS...: runs lumvora, checks the code, one stderr line
# and an untouched work directory.
expect() {
  local code=$1 what=$2
  shift 2
  local rc
  err=$("$@" 2>&1 >/dev/null)
  rc=$?
  [ "$rc" = "$code" ] || fail "$what: exit code $rc, not $code ($err)"
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$what: not one line: $err"
  [ -z "$(ls -A "$work")" ] || fail "$what: left $(ls -A "$work")"
}
expect 1 "missing directory" "$lumvora" --test-pattern --capture "$work/missing/out.mp4"
expect 1 "missing directory (PNG)" "$lumvora" --test-pattern --capture "$work/missing/frames"
expect 1 "unwritable place" "$lumvora" --test-pattern --capture /proc/lumvora-frames
case $err in *"cannot create"*": "[A-Z]*) ;; *) fail "unwritable place: no reason given: $err" ;; esac
# Targets that cannot become the output are refused before any work (exit
# code 2, as for the command line).
expect 2 "the current directory" env -C "$work" "$lumvora" --capture .
expect 2 "the parent directory" "$lumvora" --capture "$work/.."
mkdir "$logs/dir.mp4"
expect 2 "a directory as the video" "$lumvora" --capture "$logs/dir.mp4"
[ -z "$(ls -A "$logs/dir.mp4")" ] || fail "a directory as the video: wrote into it"
expect 1 "no ffmpeg" env PATH="$work/none" "$lumvora" --test-pattern --capture "$work/out.mp4"
# The pattern's last scene is over at order 2, the presentation's during order 31.
expect 2 "start after the last scene" "$lumvora" --test-pattern --capture "$work/frames" --from-order 2
case $err in *"past the last scene"*) ;; *) fail "start after the last scene: unclear message: $err" ;; esac
expect 2 "start after the last order" "$lumvora" --capture "$work/frames" --from-order 32
case $err in *"0..31"*) ;; *) fail "start after the last order: no range in: $err" ;; esac

# Ctrl-C in the middle of a capture of the presentation: TARGET is a video
# file (ffmpeg must be gone too) or a directory of frames.
interrupt() {
  local target=$work/$1 children log rc
  "$lumvora" --capture "$target" 2>"$logs/interrupt.log" &
  pid=$!
  sleep 3
  kill -0 "$pid" 2>/dev/null || fail "$1: the capture ended before the interrupt: $(cat "$logs/interrupt.log")"
  children=$(ps -o pid= --ppid "$pid" | tr -d ' ')
  kill -INT "$pid"
  wait "$pid"
  rc=$?
  pid=""
  log=$(cat "$logs/interrupt.log")
  [ "$rc" = 130 ] || fail "$1: Ctrl-C gave exit code $rc, not 130 ($log)"
  [ -z "$(ls -A "$work")" ] || fail "$1: Ctrl-C left $(ls -A "$work")"
  for child in $children; do
    kill -0 "$child" 2>/dev/null && fail "$1: Ctrl-C left process $child running"
  done
  case $log in *interrupted*) ;; *) fail "$1: Ctrl-C gave no message ($log)" ;; esac
}
interrupt out.mp4
interrupt frames
echo "capture_errors: every failure gave one line and left nothing"
