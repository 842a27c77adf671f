#!/usr/bin/env bash
# The browser version end to end: builds it, then page_driver.py plays it
# in a headless Chromium from a local server and compares a frame with
# the native capture's.
#   web_page.sh SOURCE WEBDIR SONGGEN LUMVORA
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/need.sh"
need emcc chromium ffmpeg
src=$1 webdir=$2 songgen=$3 lumvora=$4
# Debian's python3-websocket, which a python3 of another origin earlier on
# PATH does not see.
python=""
for p in python3 /usr/bin/python3; do
  if command -v "$p" >/dev/null && "$p" -c 'import websocket' 2>/dev/null; then
    python=$p
    break
  fi
done
[ -n "$python" ] || { echo "SKIPPED: python3-websocket is not installed (tools/bootstrap.sh installs it)"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
started=$SECONDS
"$src/tools/web-build.sh" "$webdir" "$songgen" >"$work/build.log" 2>&1 ||
  { tail -30 "$work/build.log" >&2; echo "web_page: the browser build failed" >&2; exit 1; }
echo "web_page: browser build up to date in $((SECONDS - started)) s"
"$python" "$here/page_driver.py" "$webdir" "$lumvora" "$work"
