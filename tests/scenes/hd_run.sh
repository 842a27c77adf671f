#!/usr/bin/env bash
# The presentation at frame scales 2 and 4 with their own grid steps,
# against the scale-1 run traced at every pixel, a frame every MS
# milliseconds of the song: each finer frame reduced by its scale must stay
# within BOUND (mean absolute channel difference), and the texts, bands,
# strips, sprites and flares must keep their place and size.
#   hd_run.sh HD_RUN MS BOUND
set -uo pipefail
hd_run=$1
ms=$2
bound=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$hd_run" record 1 every "$ms" "$work/one" || { echo "hd_run: the scale-1 run failed" >&2; exit 1; }
status=0
for k in 2 4; do
  "$hd_run" record "$k" own "$ms" "$work/k$k" || { echo "hd_run: the scale-$k run failed" >&2; exit 1; }
  echo "scale $k against scale 1 at every pixel:"
  "$hd_run" compare "$work/one" "$work/k$k" "$bound" || status=1
  rm -f "$work/k$k"
done
exit $status
