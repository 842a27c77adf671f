#!/usr/bin/env bash
# Captures to PNG+WAV at 1*1 and at 2*2 on one thread and on seven (an odd
# count, so the bands of rows do not line up with the sampling grid) and
# requires identical files, frame by frame. Each capture is hashed and
# removed before the next, so at most one is on disk.
#   thread_count_identity.sh LUMVORA FPS [CAPTURE OPTIONS...]
set -uo pipefail
lumvora=$1
fps=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "thread_count_identity: $*" >&2; exit 1; }

for mode in 1x1 2x2; do
  for threads in 1 7; do
    out="$work/$mode-$threads"
    timeout 900 "$lumvora" --$mode --threads $threads --fps "$fps" "$@" --capture "$out" \
      2>"$work/log" || fail "the $mode capture on $threads threads failed: $(tail -3 "$work/log")"
    (cd "$out" && sha256sum -- *) >"$work/$mode-$threads.sha256"
    rm -rf "$out"
  done
  frames=$(grep -c ' frame-[0-9]*\.png$' "$work/$mode-1.sha256")
  grep -q ' audio\.wav$' "$work/$mode-1.sha256" || fail "the $mode capture has no audio.wav"
  [ "$frames" -gt 0 ] || fail "the $mode capture has no frames"
  if ! diff "$work/$mode-1.sha256" "$work/$mode-7.sha256" >"$work/diff"; then
    differing=$(grep -c '^>' "$work/diff")
    first=$(grep -m1 '^>' "$work/diff" | awk '{ print $3 }')
    fail "$mode: $differing of $frames frames (or the audio) differ on 7 threads, first $first"
  fi
  echo "thread_count_identity: $mode: $frames frames and the audio identical on 1 and 7 threads"
done
