#!/usr/bin/env bash
# The whole presentation captured by the real executable at 5 frames per
# second, from the loader to the end scene's last frame: the run ends by
# itself, two captures are byte-identical, the audio is exactly as long as
# the video, and the last frame still shows the end scene's picture between
# black bars.
#   full_run_capture.sh LUMVORA
set -uo pipefail
lumvora=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "full_run_capture: $*" >&2; exit 1; }
fps=5

for run in a b; do
  timeout 240 "$lumvora" --1x1 --capture "$work/$run" --fps $fps 2>"$work/$run.log" ||
    fail "capture $run did not end by itself: $(cat "$work/$run.log")"
done
diff -r "$work/a" "$work/b" >/dev/null || fail "two captures of the whole run differ"

frames=$(ls "$work/a" | grep -c '^frame-[0-9]\{6\}\.png$')
# The loader's 60 frames, then at least the two and a half minutes of the
# eleven scenes' song positions.
[ "$frames" -gt $((60 + 150 * fps)) ] || fail "only $frames frames"
wav_bytes=$(($(stat -c %s "$work/a/audio.wav") - 44))
expected=$((frames * 44000 / fps * 4))
[ "$wav_bytes" = "$expected" ] || fail "audio has $wav_bytes bytes, video $frames frames wants $expected"

# The last frame: black letterbox rows and edge strip around a picture of
# many colours (the fifth still picture under the closing words).
last="$work/a/frame-$(printf %06d $((frames - 1))).png"
stats() {
  ffmpeg -v error -i "$last" \
    -vf "crop=$1,format=gray,signalstats,metadata=print:key=lavfi.signalstats.$2:file=-" \
    -f null - | sed -n "s/^lavfi.signalstats.$2=//p"
}
[ "$(stats 320:30:0:0 YMAX)" = 0 ] || fail "the last frame's top bar is not black"
[ "$(stats 320:32:0:208 YMAX)" = 0 ] || fail "the last frame's bottom bar is not black"
[ "$(stats 8:240:312:0 YMAX)" = 0 ] || fail "the last frame's edge strip is not black"
low=$(stats 312:178:0:30 YMIN)
high=$(stats 312:178:0:30 YMAX)
[ -n "$low" ] && [ -n "$high" ] && [ $((high - low)) -gt 64 ] ||
  fail "the last frame shows no picture (luma $low..$high)"
echo "full_run_capture: $frames frames at $fps fps, identical twice, audio as long as video"
