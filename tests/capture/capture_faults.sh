#!/usr/bin/env bash
# Faults in the middle of a capture into a PNG directory or an mp4 file:
# each stop signal, a killed or stopped encoder, low frame rates, stderr on
# a closed pipe, and the private directory's name swapped for a link. Each
# run ends within seconds with a clear line, and the output directory then
# holds exactly what it held before (or that plus the finished output).
#   capture_faults.sh LUMVORA png|mp4
set -uo pipefail
. "$(dirname "$0")/../e2e/need.sh"
need ffmpeg ffprobe ps timeout
lumvora=$(readlink -f "$1")
kind=$2
work=$(mktemp -d)
out=$work/out
pid=""
racer=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; [ -n "$racer" ] && kill "$racer" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "capture_faults ($kind): $*" >&2; exit 1; }
case $kind in
  png) target=$out/frames ;;
  mp4) target=$out/clip.mp4 ;;
  *) fail "kind is png or mp4" ;;
esac
mkdir "$out"
echo keep >"$out/keep.txt"
listing() { (cd "$out" && ls -lA --time-style=+ | sed 1d); }
before=$(listing)

# Live (not zombie) processes among the pids given.
alive() {
  local p s
  for p in "$@"; do
    s=$(ps -o stat= -p "$p" 2>/dev/null) && [ "${s:0:1}" != Z ] && echo "$p"
  done
}

# start ARGS...: a capture of the last orders, waited for until its private
# directory (and for mp4 its encoder) exists and it has run a little. It
# has thousands of frames to go, so that even on many fast cores it is
# still running when the fault comes.
start() {
  "$lumvora" --capture "$target" --from-order 24 --fps 120 "$@" 2>"$work/log" &
  pid=$!
  local i
  for i in $(seq 100); do
    ls -A "$out" | grep -q partial && { [ "$kind" = png ] || [ -n "$(encoder)" ]; } && break
    kill -0 "$pid" 2>/dev/null || fail "the capture ended early: $(cat "$work/log")"
    sleep 0.1
  done
  children=$(encoder)
  sleep 0.7
}
encoder() { ps -o pid= --ppid "$pid" | tr -d ' '; }

# finish CODE WHAT PATTERN: the capture exits within 10 s with CODE, its
# last line matches PATTERN, its encoder is gone and nothing is left.
finish() {
  local code=$1 what=$2 pattern=$3 i rc
  for i in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "$what: still running 10 s later"
  wait "$pid"
  rc=$?
  pid=""
  local last
  last=$(tail -n 1 "$work/log")
  [ "$rc" = "$code" ] || fail "$what: exit code $rc, not $code ($(cat "$work/log"))"
  [[ $last =~ $pattern ]] || fail "$what: last line is '$last'"
  [ -z "$(alive $children)" ] || fail "$what: left the encoder running"
  [ "$(listing)" = "$before" ] || fail "$what: left $(ls -A "$out")"
}

for sig in INT TERM HUP QUIT PIPE USR1 ALRM; do
  start
  kill -"$sig" "$pid"
  finish $((128 + $(kill -l "$sig"))) "SIG$sig" "interrupted \(SIG$sig\); '.*' was not written"
done

if [ "$kind" = mp4 ]; then
  start
  kill -KILL $children
  finish 1 "encoder killed" "ffmpeg stopped taking data \(killed by SIGKILL\)"
  start
  kill -STOP $children
  sleep 1
  kill -INT "$pid"
  finish 130 "encoder stopped, then SIGINT" "interrupted \(SIGINT\)"
fi

# done TARGET WHAT: a capture that ended with 0 left TARGET and nothing else.
written() {
  [ -e "$1" ] && [ ! -L "$1" ] || fail "$2: nothing written"
  [ "$(ls -A "$out" | wc -l)" = 2 ] || fail "$2: left $(ls -A "$out")"
  rm -rf "$1"
}

# The encoder holds frames back: at a low frame rate that is many seconds
# of sound waiting beside the video.
rates="1 2 4"
for fps in $rates; do
  timeout 60 "$lumvora" --capture "$target" --from-order 31 --fps "$fps" 2>"$work/log" ||
    fail "fps $fps: exit code $? ($(cat "$work/log"))"
  written "$target" "fps $fps"
done
if [ "$kind" = mp4 ]; then
  for other in mkv webm; do
    timeout 60 "$lumvora" --capture "$out/clip.$other" --from-order 31 --fps 1 2>"$work/log" ||
      fail "$other at fps 1: exit code $? ($(cat "$work/log"))"
    written "$out/clip.$other" "$other at fps 1"
  done
fi

# stderr on a pipe nobody reads: the final line cannot be written, and
# that is no reason to fail a complete capture.
{ "$lumvora" --test-pattern --capture "$target" --fps 5; echo $? >"$work/rc"; } 2>&1 >/dev/null | true
[ "$(cat "$work/rc")" = 0 ] || fail "stderr on a closed pipe: exit code $(cat "$work/rc")"
written "$target" "stderr on a closed pipe"

# Another process that can write in the output directory replaces the
# private directory's name with a link to a directory of its own, as early
# as it can: nothing reaches that directory, and the output is a file of
# its own.
victim=$work/victim
mkdir "$victim"
(
  while :; do
    for e in "$out"/.*partial*; do
      if [ -d "$e" ] && [ ! -L "$e" ]; then
        mv "$e" "$work/moved" && ln -s "$victim" "$e" && exit 0
      fi
    done
  done
) &
racer=$!
"$lumvora" --test-pattern --capture "$target" --fps 5 2>"$work/log" || fail "swap: $(cat "$work/log")"
wait "$racer"
racer=""
[ -d "$work/moved" ] || fail "swap: the racer did not swap the name"
[ -z "$(ls -A "$victim")" ] || fail "swap: wrote $(ls -A "$victim") through the link"
[ -e "$target" ] && [ ! -L "$target" ] || fail "swap: no output of its own"
if [ "$kind" = mp4 ]; then
  ffprobe -v error "$target" || fail "swap: the output is not a readable video"
fi
echo "capture_faults ($kind): every fault ended cleanly"
