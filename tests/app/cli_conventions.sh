#!/usr/bin/env bash
# The command-line convention every program follows, checked on each
# program given: --help and -h on stdout with status 0, --version with
# status 0, an unknown option and a stray dash argument refused on stderr
# as "PROGRAM: ..." with status 2, the usage (status 2) when the required
# arguments are missing. Each call runs in an empty directory that must
# stay empty.
set -u
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# check PROGRAM STATUS STREAM PATTERN ARGS...: runs PROGRAM ARGS in an empty
# directory, expects STATUS, PATTERN (an extended regex) at the start of
# STREAM (out or err), the other stream empty, and no file left behind.
check() {
  local program=$1 status=$2 stream=$3 pattern=$4
  shift 4
  local dir="$work/run"
  mkdir "$dir"
  (cd "$dir" && "$program" "$@" >"$work/out" 2>"$work/err" </dev/null)
  local got=$?
  local name
  name=$(basename "$program")
  local other=err
  [ "$stream" = err ] && other=out
  [ "$got" -eq "$status" ] || fail "$name $*: status $got, expected $status"
  head -c 4096 "$work/$stream" | head -n 1 | grep -Eq "$pattern" ||
    fail "$name $*: $stream does not start with /$pattern/: $(head -n 2 "$work/$stream")"
  [ -s "$work/$other" ] && fail "$name $*: unexpected $other: $(head -n 2 "$work/$other")"
  [ -z "$(ls -A "$dir")" ] || fail "$name $*: left files behind: $(ls -A "$dir")"
  rm -rf "$dir"
}

for program in "$@"; do
  name=$(basename "$program")
  check "$program" 0 out "^Usage: $name " --help
  check "$program" 0 out "^Usage: $name " -h
  check "$program" 0 out "^$name [0-9]+\.[0-9]+\.[0-9]+" --version
  check "$program" 2 err "^$name: unknown option '--no-such-option'" --no-such-option
  check "$program" 2 err "^$name: unknown option '-q'" -q
  check "$program" 2 err "^$name: " -
  # lumvora with no arguments plays and lumvora-frame-times times the
  # scenes; every other program needs some.
  case $name in
    lumvora | lumvora-frame-times) ;;
    *) check "$program" 2 err "^usage: $name " ;;
  esac
done
[ "$failures" -eq 0 ] && echo "all $# programs follow the convention"
[ "$failures" -eq 0 ]
