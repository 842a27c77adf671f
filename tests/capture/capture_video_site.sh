#!/usr/bin/env bash
# Captures for a video site: a 1080p file of the test pattern has the size,
# the colour tags and 4:2:0, the 4:3 picture in the centred 1440x1080 with
# black bars, and decodes to the PNG frames of the same capture within 2
# levels; refusals are one line, exit code 2 and leave everything as it
# was; --force replaces only with a complete file; a range of orders starts
# and ends there with audio as long as the video.
#   capture_video_site.sh LUMVORA FRAME_CHECK
set -uo pipefail
. "$(dirname "$0")/../e2e/need.sh"
need ffmpeg ffprobe
lumvora=$(readlink -f "$1")
check=$(readlink -f "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "capture_video_site: $*" >&2; exit 1; }
fps=10

"$lumvora" --test-pattern --capture "$work/frames" --fps $fps 2>"$work/log" || fail "PNG: $(cat "$work/log")"
# The comparisons below are of the colour conversion, not of the encoder's
# losses: at the default quality x264's ringing next to the bars' edges
# reaches 3 or 4 levels, in places that change with its thread count.
quality="--crf 4"
"$lumvora" --test-pattern --capture "$work/hd.mp4" --capture-size 1080p $quality --fps $fps 2>"$work/log" ||
  fail "1080p: $(cat "$work/log")"
probe() { ffprobe -v error -select_streams v -show_entries "stream=$1" -of default=nw=1:nk=1 "$work/hd.mp4"; }
got="$(probe width),$(probe height),$(probe pix_fmt),$(probe color_space),$(probe color_primaries),$(probe color_transfer),$(probe color_range)"
[ "$got" = "1920,1080,yuv420p,bt709,bt709,bt709,tv" ] || fail "1080p stream: $got"
# decode VIDEO N: frame N of VIDEO as RGB (decoded as a careful player does:
# exact rounding, chroma interpolated) and as its planes, and PNG frame N.
decode() {
  ffmpeg -v error -y -i "$1" -vf "select=eq(n\,$2),scale=flags=accurate_rnd+full_chroma_int" \
    -vframes 1 -f rawvideo -pix_fmt rgb24 "$work/hd.rgb" || fail "cannot decode frame $2 of $1"
  ffmpeg -v error -y -i "$1" -vf "select=eq(n\,$2)" -vframes 1 -f rawvideo -pix_fmt yuv420p \
    "$work/hd.yuv" || fail "cannot decode frame $2 of $1"
  ffmpeg -v error -y -i "$work/frames/frame-$(printf %06d "$2").png" -f rawvideo -pix_fmt rgb24 \
    "$work/png.rgb" || fail "cannot read PNG frame $2"
}
# Frames of both bars scenes, with the band and the row column in places of
# their own, decoded by the matrix the file is tagged with.
for n in 70 100 150; do
  decode "$work/hd.mp4" $n
  "$check" "$work/hd.rgb" "$work/hd.yuv" 1920 1080 "$work/png.rgb" 320 240 240 0 1440 1080 2 >/dev/null ||
    fail "frame $n of the 1080p capture does not match the PNG frame"
done

# Traced finer, at the smallest scale that covers the picture (1600x1200),
# and reduced: the same colours.
"$lumvora" --test-pattern --capture "$work/fine.mp4" --capture-size 1080p --hd auto $quality --duration 7.2 \
  --fps $fps 2>"$work/log" || fail "--hd auto: $(cat "$work/log")"
grep -q "72 frames of 1920x1080 traced at 1600x1200 " "$work/log" || fail "--hd auto: $(cat "$work/log")"
decode "$work/fine.mp4" 70
"$check" "$work/hd.rgb" "$work/hd.yuv" 1920 1080 "$work/png.rgb" 320 240 240 0 1440 1080 2 >/dev/null ||
  fail "frame 70 of the 1080p capture traced at 1600x1200 does not match the PNG frame"
rm "$work/fine.mp4"

# At 60 fps the encoder wants sound ahead of the frame it reads, more than
# a pipe holds of large frames or with FLAC's long blocks: still written.
for args in "fine60.mp4 --hd 4" "lossless60.mkv --lossless"; do
  set -- $args
  timeout 120 "$lumvora" --test-pattern --capture "$work/$1" "${@:2}" --fps 60 --duration 1 \
    2>"$work/log" || fail "$args at 60 fps: $(cat "$work/log")"
  rm "$work/$1"
done

# Lossless: the .mkv's frames are the PNG frames' pixels, enlarged.
"$lumvora" --test-pattern --capture "$work/lossless.mkv" --lossless --duration 10 --fps $fps \
  2>"$work/log" || fail "lossless: $(cat "$work/log")"
lossless=$(ffmpeg -v error -i "$work/lossless.mkv" -vf "select=eq(n\,70)" -vframes 1 -f rawvideo \
  -pix_fmt rgb24 - | md5sum)
enlarged=$(ffmpeg -v error -i "$work/frames/frame-000070.png" -vf scale=960:720:flags=neighbor \
  -f rawvideo -pix_fmt rgb24 - | md5sum)
[ "$lossless" = "$enlarged" ] || fail "lossless: frame 70 differs from the PNG frame"
rm "$work/lossless.mkv"

# expect WHAT ARGS...: exit code 2, one line, and the work directory as it was.
before=$(ls -l --time-style=+%s.%N "$work"; md5sum "$work/hd.mp4")
expect() {
  local what=$1 err rc
  shift
  err=$("$lumvora" "$@" 2>&1 >/dev/null)
  rc=$?
  [ "$rc" = 2 ] || fail "$what: exit code $rc, not 2 ($err)"
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$what: not one line: $err"
  [ "$(ls -l --time-style=+%s.%N "$work"; md5sum "$work/hd.mp4")" = "$before" ] ||
    fail "$what: changed the directory"
}
expect "an existing file" --test-pattern --capture "$work/hd.mp4"
expect "existing frames" --test-pattern --capture "$work/frames"
expect "an unknown extension" --test-pattern --capture "$work/clip.avi"
expect "--to-order before --from-order" --capture "$work/clip.mp4" --from-order 12 --to-order 11
expect "nearest at 4.5 times" --test-pattern --capture "$work/clip.mp4" --capture-size 1080p --scaler nearest
expect "frames with a frame size" --test-pattern --capture "$work/new" --capture-size 720p

# --force: the old file stays until the new one is complete.
"$lumvora" --test-pattern --capture "$work/hd.mp4" --force --duration 2 --fps $fps 2>"$work/log" ||
  fail "--force: $(cat "$work/log")"
grep -q "wrote '$work/hd.mp4': 20 frames" "$work/log" || fail "--force --duration 2: $(cat "$work/log")"
ffprobe -v error "$work/hd.mp4" || fail "--force: the new file is not readable"

# A range of orders: the first frame at order 12 row 0, the last in order 16
# (whose pattern is 32 rows long), and the audio exactly as long as the
# frames.
"$lumvora" --capture "$work/range" --from-order 12 --to-order 16 --fps 5 2>"$work/log" ||
  fail "range: $(cat "$work/log")"
[[ $(cat "$work/log") =~ order\ 12\ row\ 0\ to\ order\ 16\ row\ (29|30|31), ]] ||
  fail "range: the song at the first and last frames: $(cat "$work/log")"
# audio_matches DIR: the WAV holds exactly the frames' time at 5 fps.
audio_matches() {
  local frames wav
  frames=$(ls "$1" | grep -c '^frame-')
  wav=$(($(stat -c %s "$1/audio.wav") - 44))
  [ "$wav" = $((frames * 44000 / 5 * 4)) ] || fail "$1: $wav bytes of audio for $frames frames"
}
audio_matches "$work/range"
frames=$(ls "$work/range" | grep -c '^frame-')
# A duration from a later order: that many seconds of frames from its start.
"$lumvora" --capture "$work/seconds" --from-order 12 --duration 3 --fps 5 2>"$work/log" ||
  fail "duration: $(cat "$work/log")"
[[ $(cat "$work/log") =~ \ 15\ frames\ .*order\ 12\ row\ 0\ to ]] || fail "duration: $(cat "$work/log")"
audio_matches "$work/seconds"
echo "capture_video_site: 1080p as expected, refusals clean, range of $frames frames"
