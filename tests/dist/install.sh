#!/usr/bin/env bash
# An installation into a temporary prefix holds every program, a man page
# for each that renders without warnings, a valid desktop entry, the icons
# at their sizes and bash completion that completes.
#   install.sh BUILD_DIR PROGRAM...
set -uo pipefail
. "$(dirname "$0")/../e2e/need.sh"
need man desktop-file-validate help2man ffmpeg
[ -f /usr/share/bash-completion/bash_completion ] ||
  { echo "SKIPPED: bash-completion is not installed (tools/bootstrap.sh installs it)"; exit 77; }
build=$1
shift
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install"; exit 1; }

for program in "$@"; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program missing"
  section=1
  [ "$program" = lumvora ] && section=6
  page=$prefix/share/man/man$section/$program.$section
  [ -s "$page" ] || { fail "man page $program.$section missing"; continue; }
  text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$prefix/man.err")
  [ -s "$prefix/man.err" ] && fail "$program.$section: $(head -n 3 "$prefix/man.err")"
  for heading in NAME SYNOPSIS OPTIONS; do
    grep -q "^$heading" <<<"$text" || fail "$program.$section has no $heading"
  done
  grep -q -- "--version" <<<"$text" || fail "$program.$section does not list --version"
done

desktop=$prefix/share/applications/lumvora.desktop
[ -s "$desktop" ] || fail "desktop entry missing"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"

for size in 48 128 256; do
  icon=$prefix/share/icons/hicolor/${size}x$size/apps/lumvora.png
  [ -s "$icon" ] || { fail "icon $size missing"; continue; }
  # PNG signature, then the header's width and height, big-endian.
  [ "$(od -An -tx1 -N8 "$icon" | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "icon $size is not a PNG"
  [ "$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')" = "$(printf '%08x%08x' "$size" "$size")" ] ||
    fail "icon $size is not ${size}x$size"
done

# complete_line LINE: what bash completion offers at the end of LINE.
complete_line() {
  PATH="$prefix/bin:$PATH" bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1/share/bash-completion/completions/lumvora"
    source "$1/share/bash-completion/completions/lumvora-xm"
    COMP_LINE=$2
    COMP_POINT=${#COMP_LINE}
    read -ra COMP_WORDS <<<"$COMP_LINE"
    [[ $COMP_LINE == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    function=$(complete -p "${COMP_WORDS[0]}" | sed -E "s/.*-F ([^ ]+).*/\1/")
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
    echo "${COMPREPLY[*]}"' _ "$prefix" "$1"
}
while IFS='|' read -r line expected; do
  got=$(complete_line "$line")
  [ "$got" = "$expected" ] || fail "completing '$line': '$got', expected '$expected'"
done <<'CASES'
lumvora --dep|--depth
lumvora --depth |32 24 16
lumvora --scale |
lumvora --capture-sc|--capture-scale
lumvora --capture-size 1|1080p 1440p
lumvora --scaler |lanczos area nearest
lumvora --hd a|auto
lumvora --texture-filter |nearest bilinear
lumvora-xm |info render play
lumvora-xm --rate 8000 re|render
lumvora-xm --ra|--rate
CASES

[ "$failures" -eq 0 ] && echo "install: $# programs, man pages, desktop entry, icons, completion"
[ "$failures" -eq 0 ]
