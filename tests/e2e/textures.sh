#!/usr/bin/env bash
# lumvora-textures writes its 39 pictures into an existing folder, replacing
# whatever has their names: a symbolic link planted at one is replaced, never
# written through, and nothing staged is left behind.
#   textures.sh LUMVORA_TEXTURES
set -uo pipefail
textures=$1
fail() { echo "textures: $*" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

mkdir "$dir/out"
echo precious >"$dir/victim"
ln -s ../victim "$dir/out/texture03.png"
ln -s ../victim "$dir/out/sheet.png"
ln -s ../nowhere "$dir/out/height07.png"
"$textures" "$dir/out" || fail "exit code $?"
[ "$(cat "$dir/victim")" = precious ] || fail "a planted link was written through"
[ ! -e "$dir/nowhere" ] || fail "a dangling link's target was created"
[ -z "$(find "$dir/out" -type l)" ] || fail "a planted link is still there"
[ "$(ls -A "$dir/out" | wc -l)" = 39 ] || fail "not the 39 pictures: $(ls -A "$dir/out")"
for f in "$dir"/out/*.png; do
  [ "$(od -An -tx1 -N8 "$f" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$(basename "$f") is not a PNG"
done
"$textures" "$dir/missing" 2>"$dir/err" && fail "a missing folder was accepted"
grep -q "^lumvora-textures: .*missing" "$dir/err" || fail "unclear refusal: $(cat "$dir/err")"
[ ! -e "$dir/missing" ] || fail "the missing folder was created"
"$textures" "$dir/victim" 2>"$dir/err" && fail "a file was taken for a folder"
[ "$(cat "$dir/err")" = "lumvora-textures: '$dir/victim' is not a directory" ] ||
  fail "unclear refusal: $(cat "$dir/err")"
[ "$(cat "$dir/victim")" = precious ] || fail "the file given as the folder was changed"
echo "textures: 39 pictures written, the planted links replaced"
