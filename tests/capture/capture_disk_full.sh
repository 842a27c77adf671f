#!/usr/bin/env bash
# A capture into a full disk (a 1 MiB tmpfs in a private mount namespace):
# exit code 1 with a line saying why, and the directory holds exactly what
# it held before. Skipped when no namespace with a mount can be made here.
#   capture_disk_full.sh LUMVORA
set -uo pipefail
. "$(dirname "$0")/../e2e/need.sh"
need ffmpeg unshare mount
if [ -z "${LUMVORA_IN_NAMESPACE:-}" ]; then
  as=()
  [ "$(id -u)" = 0 ] || as=(--map-root-user)
  LUMVORA_IN_NAMESPACE=1 exec unshare "${as[@]}" --mount "$0" "$@"
fi
lumvora=$(readlink -f "$1")
work=$(mktemp -d)
log=$(mktemp)
trap 'umount "$work" 2>/dev/null; rm -rf "$work" "$log"' EXIT
fail() { echo "capture_disk_full: $*" >&2; exit 1; }
mount --make-rprivate / 2>/dev/null
mount -t tmpfs -o size=1m tmpfs "$work" 2>/dev/null ||
  { echo "SKIPPED: cannot mount a tmpfs here"; exit 77; }
echo keep >"$work/keep.txt"
before=$(ls -lA "$work")
for target in frames clip.mp4; do
  timeout 60 "$lumvora" --capture "$work/$target" --from-order 30 2>"$log"
  rc=$?
  [ "$rc" = 1 ] || fail "$target: exit code $rc, not 1 ($(cat "$log"))"
  case $target in
    frames) pattern="No space left on device" ;;
    *) pattern="ffmpeg (failed|stopped taking data)" ;;
  esac
  [[ $(tail -n 1 "$log") =~ $pattern ]] || fail "$target: last line of: $(cat "$log")"
  [ "$(ls -lA "$work")" = "$before" ] || fail "$target: left $(ls -A "$work")"
done
echo "capture_disk_full: both outputs failed cleanly"
