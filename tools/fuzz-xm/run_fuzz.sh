#!/usr/bin/env bash
# Builds the module fuzzer with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a while over a generated seed
# corpus. Exit 77 (skipped) when clang or its fuzzer runtime is missing.
#   run_fuzz.sh WORK_DIR SECONDS [extra libFuzzer flags...]
set -euo pipefail

mkdir -p "${1:?work directory}"
work=$(cd "$1" && pwd)
seconds=${2:?seconds}
shift 2
root=$(cd "$(dirname "$0")/../.." && pwd)

cxx=$(command -v clang++ || true)
if [ -z "$cxx" ]; then
  echo "clang++ not found: fuzzing skipped"
  exit 77
fi
if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' |
    "$cxx" -x c++ -fsanitize=fuzzer - -o /dev/null 2>/dev/null; then
  echo "no libFuzzer runtime for $cxx: fuzzing skipped"
  exit 77
fi

mkdir -p "$work/seeds" "$work/corpus" "$work/findings"
music=(memory_file xm_loader replay modulators mixer module_player offline_render)
sources=()
for unit in "${music[@]}"; do sources+=("$root/music/$unit.cpp"); done
flags=(-std=c++20 -O1 -g -ffp-contract=off -I"$root")

"$cxx" "${flags[@]}" -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  "$root/tools/fuzz-xm/fuzz_xm.cpp" "${sources[@]}" -o "$work/fuzz_xm" -pthread
"$cxx" "${flags[@]}" "$root/tools/fuzz-xm/make_corpus.cpp" "$root/tests/music/xm_writer.cpp" \
  "${sources[@]}" -o "$work/make_corpus" -pthread
"$work/make_corpus" "$work/seeds"

cd "$work/findings"
"$work/fuzz_xm" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=1048576 \
  -print_final_stats=1 "$@" "$work/corpus" "$work/seeds"
