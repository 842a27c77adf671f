#!/usr/bin/env bash
# Under AddressSanitizer: a short whole-program capture (the loader, the
# scenes skipped up to order 30, the last two played, PNG output) must end
# cleanly with nothing leaked at exit.
#   capture_leaks.sh LUMVORA
set -uo pipefail
lumvora=$1
fail() { echo "capture_leaks: $*" >&2; exit 1; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

ASAN_OPTIONS=detect_leaks=1 "$lumvora" --capture "$dir/out" --from-order 30 --fps 2 \
  2>"$dir/log"
rc=$?
grep -q 'LeakSanitizer' "$dir/log" && fail "leaks at exit: $(grep -A12 'LeakSanitizer' "$dir/log")"
[ $rc = 0 ] || fail "exit code $rc: $(tail -20 "$dir/log")"
[ -s "$dir/out/audio.wav" ] && [ -s "$dir/out/frame-000000.png" ] || fail "the capture is incomplete"
echo "capture_leaks: $(ls "$dir/out" | grep -c '^frame-') frames, nothing leaked"
