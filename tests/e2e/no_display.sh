#!/usr/bin/env bash
# Without any display the presentation must end with exit code 2 and one
# line on stderr that says so and points at the capture mode.
#   no_display.sh LUMVORA
set -uo pipefail
lumvora=$1
fail() { echo "no_display: $*" >&2; exit 1; }
check() {
  local what=$1
  shift
  local err rc
  err=$(env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$@" "$lumvora" --1x1 --window 2>&1 >/dev/null)
  rc=$?
  [ "$rc" = 2 ] || fail "$what: exit code $rc, not 2 (stderr: $err)"
  [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "$what: not one line: $err"
  case $err in *"no display"*--capture*) ;; *) fail "$what: unclear message: $err" ;; esac
}
check "DISPLAY unset" env -u DISPLAY
check "unreachable DISPLAY" env DISPLAY=:9876 XDG_RUNTIME_DIR=/nonexistent
# Without a runtime directory the Wayland client library would complain
# on its own line if it were tried.
check "unreachable DISPLAY, no runtime directory" env -u XDG_RUNTIME_DIR DISPLAY=:9876
echo "no_display: exit code 2 with one clear line"
