#!/usr/bin/env bash
# --stills writes the loader's five pictures without any display, and
# refuses a folder that does not exist with one line and exit code 1.
#   stills.sh LUMVORA
set -uo pipefail
lumvora=$1
fail() { echo "stills: $*" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY "$lumvora" --stills "$dir/out" 2>/dev/null
[ $? = 1 ] || fail "a missing folder was not refused"
[ -z "$(ls -A "$dir")" ] || fail "something was left behind: $(ls -A "$dir")"

mkdir "$dir/out"
env -u DISPLAY -u WAYLAND_DISPLAY "$lumvora" --stills "$dir/out" || fail "exit code $?"
for k in 0 1 2 3 4; do
  f="$dir/out/still$k.png"
  [ -s "$f" ] || fail "still$k.png missing"
  # PNG signature, then the header's width and height, big-endian.
  [ "$(od -An -tx1 -N8 "$f" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "still$k.png is not a PNG"
  [ "$(od -An -tx1 -j16 -N8 "$f" | tr -d ' \n')" = 00000140000000f0 ] || fail "still$k.png is not 320x240"
done
# Five different pictures: each camera sees the world from elsewhere.
[ "$(md5sum "$dir"/out/still*.png | cut -d' ' -f1 | sort -u | wc -l)" = 5 ] || fail "stills are not all different"
echo "stills: five pictures written"
