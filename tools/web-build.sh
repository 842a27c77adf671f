#!/usr/bin/env bash
# Builds the browser version into OUT (index.html, lumvora.js, lumvora.wasm)
# with Debian's emscripten:
#   web-build.sh OUT SONGGEN
# SONGGEN is a lumvora-songgen built for this machine (the song is made at
# build time, and emscripten's own programs cannot run here). JOBS sets the
# parallel compiles (default: the cores, at most 4).
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
out=$1
songgen=$(realpath "$2")
jobs=${JOBS:-$(( $(nproc) < 4 ? $(nproc) : 4 ))}
# Emscripten's JavaScript optimiser needs Debian's acorn module, which a
# Node.js other than Debian's own does not look for in /usr/share/nodejs.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
emcmake cmake -S "$src" -B "$out" -DCMAKE_BUILD_TYPE=Release -DLUMVORA_SONGGEN="$songgen" >/dev/null
cmake --build "$out" -j "$jobs"
