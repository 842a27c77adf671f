#!/usr/bin/env bash
# Pins the presentation's default output: every frame of a whole-run capture
# at 5 frames per second, at 1*1 and at 2*2, hashed as decoded pixels
# (SHA-256 per frame), and the audio apart from the frames, against the
# hashes in frame_pin.sha256. A deliberate change to the pictures or the
# song updates the fixture in the same commit:
#   frame_pin.sh LUMVORA                 compare
#   frame_pin.sh LUMVORA --update FILE   write FILE anew
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/need.sh"
need ffmpeg sha256sum
lumvora=$1
fixture=$here/frame_pin.sha256
update=""
[ "${2:-}" = --update ] && update=${3:?--update needs a file}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "frame_pin: $*" >&2; exit 1; }

for mode in 1x1 2x2; do
  timeout 300 "$lumvora" --$mode --capture "$work/$mode" --fps 5 2>"$work/$mode.log" ||
    fail "the $mode capture failed: $(cat "$work/$mode.log")"
  ffmpeg -v error -f image2 -framerate 5 -i "$work/$mode/frame-%06d.png" \
    -f framehash -hash sha256 - | grep -v '^#' |
    awk -F', *' -v m="$mode" '{ printf "%s frame %06d %s\n", m, $2, $6 }' >>"$work/hashes"
  echo "$mode audio $(sha256sum <"$work/$mode/audio.wav" | cut -d' ' -f1)" >>"$work/hashes"
done

if [ -n "$update" ]; then
  cp "$work/hashes" "$update"
  echo "frame_pin: wrote $(wc -l <"$update") hashes to $update"
  exit 0
fi
if ! diff -q "$fixture" "$work/hashes" >/dev/null; then
  diff "$fixture" "$work/hashes" | grep '^[<>]' | head -20 >&2
  frames=$(diff "$fixture" "$work/hashes" | grep -c '^>.* frame ')
  audio=$(diff "$fixture" "$work/hashes" | grep -c '^>.* audio ')
  fail "$frames frame hashes and $audio audio hashes differ from the pinned output"
fi
echo "frame_pin: $(grep -c ' frame ' "$fixture") frames and 2 audio tracks as pinned"
