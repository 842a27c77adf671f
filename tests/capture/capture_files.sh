#!/usr/bin/env bash
# The capture mode end to end on the test pattern over the real song:
# the same PNG capture twice is byte-identical, its audio is as long as its
# video, and an mp4 of the same run has both streams, 960x720, the frame
# rate and the duration of the frames.
#   capture_files.sh LUMVORA
set -uo pipefail
. "$(dirname "$0")/../e2e/need.sh"
need ffmpeg ffprobe
lumvora=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "capture_files: $*" >&2; exit 1; }
fps=30

for run in a b; do
  "$lumvora" --test-pattern --capture "$work/$run" --fps $fps 2>"$work/$run.log" ||
    fail "PNG capture failed: $(cat "$work/$run.log")"
done
diff -r "$work/a" "$work/b" >/dev/null || fail "two captures differ"
frames=$(ls "$work/a" | grep -c '^frame-[0-9]\{6\}\.png$')
[ "$frames" -gt 60 ] || fail "only $frames frames"
[ -f "$work/a/frame-$(printf %06d $((frames - 1))).png" ] || fail "frame numbers are not contiguous"
wav_bytes=$(($(stat -c %s "$work/a/audio.wav") - 44))
expected=$((frames * 44000 / fps * 4))
[ "$wav_bytes" = "$expected" ] || fail "audio has $wav_bytes bytes, video $frames frames wants $expected"
grep -q "wrote '$work/a': $frames frames" "$work/a.log" || fail "no summary line: $(cat "$work/a.log")"

# A relative name with a colon is a file name, not an ffmpeg protocol.
(cd "$work" && "$lumvora" --test-pattern --capture "tcp:clip.mp4" --fps $fps 2>"$work/mp4.log") ||
  fail "mp4 capture failed: $(cat "$work/mp4.log")"
mv "$work/tcp:clip.mp4" "$work/clip.mp4" || fail "no tcp:clip.mp4 was written"
[ "$(ls -A "$work" | grep -c partial)" = 0 ] || fail "a temporary file was left"
probe() { ffprobe -v error -select_streams "$1" -show_entries "$2" -of default=nw=1:nk=1 "$work/clip.mp4"; }
[ "$(probe v stream=codec_name)" = h264 ] || fail "no H.264 video stream"
[ "$(probe a stream=codec_name)" = aac ] || fail "no AAC audio stream"
[ "$(probe v stream=width),$(probe v stream=height)" = "960,720" ] || fail "picture is not 960x720"
[ "$(probe v stream=r_frame_rate)" = "$fps/1" ] || fail "frame rate is not $fps"
counted=$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames \
  -of default=nw=1:nk=1 "$work/clip.mp4")
[ "$counted" = "$frames" ] || fail "mp4 has $counted frames, the PNG capture $frames"
video=$(probe v stream=duration)
audio=$(probe a stream=duration)
awk -v v="$video" -v a="$audio" -v n="$frames" -v f="$fps" 'BEGIN {
  d = v - n / f; if (d < 0) d = -d; if (d > 0.001) exit 1;
  d = a - v; if (d < 0) d = -d; if (d > 1.0 / f + 0.05) exit 1 }' ||
  fail "durations: video $video s, audio $audio s, $frames frames at $fps"
echo "capture_files: $frames frames, identical twice, mp4 $video s video / $audio s audio"
