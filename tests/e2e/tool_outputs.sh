#!/usr/bin/env bash
# The picture tools replace whatever has an output's name, never write
# through it: a symbolic link planted at an output name is replaced by the
# picture, its target stays as it was, and nothing staged is left behind.
#   tool_outputs.sh LUMVORA_GLYPHS LUMVORA_PREVIEW LUMVORA_SCENE_SHOT
set -uo pipefail
glyphs=$1
preview=$2
shot=$3
fail() { echo "tool_outputs: $*" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
echo precious >"$dir/victim"
mkdir "$dir/out"

# TOOL ARGS... | the output names, one of which has a link planted.
while IFS='|' read -r run outputs; do
  read -ra names <<<"$outputs"
  ln -s ../victim "$dir/out/${names[0]}"
  read -ra args <<<"$run"
  args=("${args[@]/#OUT/$dir/out}")
  "${args[@]}" >/dev/null 2>"$dir/err" || fail "${run}: exit code $? ($(cat "$dir/err"))"
  [ "$(cat "$dir/victim")" = precious ] || fail "$run wrote through the link at ${names[0]}"
  for name in "${names[@]}"; do
    f=$dir/out/$name
    [ -f "$f" ] && [ ! -L "$f" ] || fail "$run: $name is not a file of its own"
    [ "$(od -An -tx1 -N8 "$f" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "$run: $name is not a PNG"
  done
  [ "$(ls -A "$dir/out" | wc -l)" = ${#names[@]} ] || fail "$run left $(ls -A "$dir/out")"
  rm -f "$dir"/out/*
done <<CASES
$glyphs OUT/glyphs.png 1|glyphs.png
$preview --threads 2 OUT csg|csg_640.png csg_320.png
$shot --threads 2 title OUT 1|title_1.png
CASES
echo "tool_outputs: the planted links replaced, their targets untouched"
