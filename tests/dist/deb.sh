#!/usr/bin/env bash
# The Debian package (what `make deb` makes): it builds, holds under /usr what
# an installation holds, and depends on the package of every shared library
# its programs load, so that `dpkg -i` on a machine with only those runtime
# libraries gives working programs.
#   deb.sh BUILD_DIR PROGRAM...
set -uo pipefail
. "$(dirname "$0")/../e2e/need.sh"
need cpack dpkg-deb dpkg-query readelf ldconfig help2man ffmpeg
build=$(readlink -f "$1")
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -s "${debs[0]}" ] || { echo "FAIL: not one package: ${debs[*]}"; exit 1; }
deb=${debs[0]}
dpkg-deb -x "$deb" "$work/root" || { echo "FAIL: dpkg-deb -x"; exit 1; }

expected=(usr/share/applications/lumvora.desktop usr/share/doc/lumvora/copyright
          usr/share/bash-completion/completions/lumvora usr/share/bash-completion/completions/lumvora-xm)
for size in 48 128 256; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/lumvora.png"); done
for program in "$@"; do
  section=1
  [ "$program" = lumvora ] && section=6
  expected+=("usr/bin/$program" "usr/share/man/man$section/$program.$section")
done
for f in "${expected[@]}"; do
  [ -s "$work/root/$f" ] || fail "the package lacks /$f"
done

# The packages named in Depends, without their versions.
depends=$(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed -E 's/^ *([^ (]+).*/\1/')
# owner SONAME: the package that holds the system's copy of a library.
owner() {
  local path
  path=$(ldconfig -p | awk -v so="$1" '$1 == so && /x86-64/ { print $NF; exit }')
  [ -n "$path" ] || return 1
  # With merged /usr the same file is known under /lib or /usr/lib.
  for p in "$path" "$(readlink -f "$path")" "/usr$path" "${path#/usr}"; do
    dpkg-query -S "$p" 2>/dev/null | head -n 1 | cut -d: -f1 && return 0
  done
  return 1
}
for program in "$@"; do
  for so in $(readelf -d "$work/root/usr/bin/$program" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p'); do
    package=$(owner "$so") || { fail "$program needs $so, which no installed package holds"; continue; }
    grep -qx "$package" <<<"$depends" || fail "$program needs $so from $package, not in Depends: $(dpkg-deb -f "$deb" Depends)"
  done
done

[ "$failures" -eq 0 ] && echo "deb: $(basename "$deb"), Depends: $(dpkg-deb -f "$deb" Depends)"
[ "$failures" -eq 0 ]
