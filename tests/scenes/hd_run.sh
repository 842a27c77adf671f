#!/usr/bin/env bash
# The whole presentation at one frame per second, at frame scales 2 and 4
# with their own grid steps, against the scale-1 run traced at every
# pixel: each finer frame reduced by its scale must stay close to it, and
# the texts, bands and strips must keep their place and size.
set -uo pipefail
hd_run=$1
bound=${HD_BOUND:-6}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$hd_run" record 1 1 1 "$work/one" || { echo "hd_run: the scale-1 run failed" >&2; exit 1; }
status=0
for k in 2 4; do
  "$hd_run" record "$k" 0 1 "$work/k$k" || { echo "hd_run: the scale-$k run failed" >&2; exit 1; }
  echo "scale $k against scale 1 at every pixel:"
  "$hd_run" compare "$work/one" "$work/k$k" "$bound" || status=1
done
exit $status
