#!/usr/bin/env bash
# lumvora-xm and its files: inputs that are no module file are refused at
# once; render never writes onto its input, through a planted link or into
# an existing OUT (only with --force, and only once it is complete), and a
# write failure (a file size limit, a full disk) or a stop signal leaves the
# directory exactly as it was.
#   lumvora_xm_files.sh LUMVORA_XM LUMVORA_SONGGEN
set -uo pipefail
# In a private mount namespace where one can be made, for the full disk.
if [ -z "${LUMVORA_IN_NAMESPACE:-}" ] && command -v unshare >/dev/null; then
  as=()
  [ "$(id -u)" = 0 ] || as=(--map-root-user)
  if unshare "${as[@]}" --mount true 2>/dev/null; then
    LUMVORA_IN_NAMESPACE=1 exec unshare "${as[@]}" --mount "$0" "$@"
  fi
fi
xm=$(readlink -f "$1")
songgen=$(readlink -f "$2")
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; umount "$work/full" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "lumvora_xm_files: $*" >&2; exit 1; }
dir=$work/dir
mkdir "$dir"
cd "$dir" || exit 1
"$songgen" song.xm "$work/song.cpp" >/dev/null || fail "no song to work with"
echo "an older render" >old.wav
echo precious >"$work/victim"
mkfifo fifo
mkdir folder
truncate -s 65M big.xm  # sparse: no blocks written
listing() { ls -lA --time-style=+%s.%N; }
before=$(listing)

# expect STATUS PATTERN ARGS...: lumvora-xm ARGS ends within 5 s with
# STATUS and a last line on stderr matching PATTERN, and the directory is
# as it was.
expect() {
  local status=$1 pattern=$2 rc
  shift 2
  timeout 5 "$xm" "$@" 2>"$work/err" >/dev/null </dev/null
  rc=$?
  [ "$rc" = "$status" ] || fail "$*: exit code $rc, not $status ($(cat "$work/err"))"
  [[ $(tail -n 1 "$work/err") =~ $pattern ]] || fail "$*: said '$(cat "$work/err")'"
  [ "$(listing)" = "$before" ] || fail "$*: changed the directory: $(ls -A)"
}
expect 1 "^lumvora-xm: '/dev/zero' is a character device, not a regular file$" info /dev/zero
expect 1 "^lumvora-xm: 'fifo' is a FIFO, not a regular file$" info fifo
expect 1 "^lumvora-xm: 'folder' is a directory" info folder
expect 1 "^lumvora-xm: 'big.xm' has 68157440 bytes, more than the 67108864 allowed$" info big.xm
expect 1 "^lumvora-xm: 'fifo' is a FIFO" render fifo out.wav
expect 1 "^lumvora-xm: 'song.xm' is the module itself" render song.xm song.xm
expect 1 "^lumvora-xm: '../dir/song.xm' is the module itself" render song.xm ../dir/song.xm
expect 1 "^lumvora-xm: 'folder' is a directory" render song.xm folder
expect 1 "^lumvora-xm: the directory 'nowhere' does not exist$" render song.xm nowhere/out.wav
expect 1 "^lumvora-xm: 'old.wav' exists; --force replaces it$" render song.xm old.wav
# A write that fails part-way (the file size limit stands in for a full
# disk): the older OUT is kept and nothing staged is left.
(ulimit -f 64 && expect 1 "^lumvora-xm: cannot write 'old.wav': File too large$" render song.xm old.wav --force) || exit 1

# A full disk (a 1 MiB tmpfs): the same, with the system's reason.
mkdir "$work/full"
if [ -n "${LUMVORA_IN_NAMESPACE:-}" ] && { mount --make-rprivate / 2>/dev/null; mount -t tmpfs -o size=1m tmpfs "$work/full" 2>/dev/null; }; then
  echo "an older render" >"$work/full/old.wav"
  full_before=$(ls -lA --time-style=+%s.%N "$work/full")
  timeout 10 "$xm" render song.xm "$work/full/old.wav" --force >/dev/null 2>"$work/err"
  rc=$?
  [ "$rc" = 1 ] || fail "full disk: exit code $rc, not 1 ($(cat "$work/err"))"
  [ "$(cat "$work/err")" = "lumvora-xm: cannot write '$work/full/old.wav': No space left on device" ] ||
    fail "full disk: said '$(cat "$work/err")'"
  [ "$(ls -lA --time-style=+%s.%N "$work/full")" = "$full_before" ] || fail "full disk: left $(ls -A "$work/full")"
else
  echo "lumvora_xm_files: no tmpfs could be mounted here; the full disk case is left out"
fi

# Stop signals mid-render: the program is held still while the signal is
# sent, so the render is certainly under way when it arrives.
for sig in INT TERM HUP; do
  (ulimit -f 262144 && exec "$xm" render song.xm old.wav --force --seconds 3600 --rate 8000) 2>"$work/err" >/dev/null &
  pid=$!
  for _ in $(seq 50000); do
    staged=(.old.wav.partial-*)
    [ -d "${staged[0]}" ] && break
  done
  kill -STOP "$pid"
  [ -d "${staged[0]}" ] || fail "SIG$sig: the render never began"
  kill -"$sig" "$pid"
  kill -CONT "$pid"
  for _ in $(seq 50); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  wait "$pid"
  rc=$?
  pid=""
  [ "$rc" = $((128 + $(kill -l "$sig"))) ] || fail "SIG$sig: exit code $rc ($(cat "$work/err"))"
  [[ $(tail -n 1 "$work/err") =~ ^lumvora-xm:\ interrupted\ \(SIG$sig\)\;\ \'old.wav\'\ was\ not\ written$ ]] ||
    fail "SIG$sig: said '$(cat "$work/err")'"
  [ "$(listing)" = "$before" ] || fail "SIG$sig: changed the directory: $(ls -A)"
done

# With --force a finished render replaces OUT whole, and a link planted
# at OUT is replaced, not written through.
ln -s "$work/victim" link.wav
"$xm" render song.xm link.wav --force --seconds 1 >/dev/null 2>"$work/err" || fail "render: $(cat "$work/err")"
"$xm" render song.xm old.wav --force --seconds 1 >/dev/null 2>"$work/err" || fail "render: $(cat "$work/err")"
[ "$(cat "$work/victim")" = precious ] || fail "the planted link was written through"
for f in link.wav old.wav; do
  [ -f "$f" ] && [ ! -L "$f" ] || fail "$f is not a file of its own"
  [ "$(stat -c %s "$f")" = $((44 + 4 * 44000)) ] || fail "$f has $(stat -c %s "$f") bytes"
done
[ -z "$(ls -A | grep partial)" ] || fail "left $(ls -A)"
echo "lumvora_xm_files: every refusal, failure and stop left the files as they were"
