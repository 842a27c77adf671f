#!/usr/bin/env bash
# --stills writes the loader's five pictures without any display, replacing
# whatever has their names (a planted symbolic link too, never writing
# through it), and refuses a folder that does not exist with one line and
# exit code 1.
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
# Links planted at two of the names are replaced, not written through.
echo precious >"$dir/victim"
ln -s ../victim "$dir/out/still1.png"
ln -s ../nowhere "$dir/out/still3.png"
env -u DISPLAY -u WAYLAND_DISPLAY "$lumvora" --stills "$dir/out" || fail "exit code $?"
[ "$(cat "$dir/victim")" = precious ] || fail "a planted link was written through"
[ ! -e "$dir/nowhere" ] || fail "a dangling link's target was created"
[ -z "$(find "$dir/out" -type l)" ] || fail "a planted link is still there"
[ "$(ls -A "$dir/out" | wc -l)" = 5 ] || fail "more than the stills in the folder: $(ls -A "$dir/out")"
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
