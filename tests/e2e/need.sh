# Sourced by the end-to-end scripts: `need PROGRAM...` ends the test as
# skipped (exit 77, which CTest reports as "Skipped") when a program it
# calls is not installed, instead of failing on a confusing message or
# passing without having checked anything.
need() {
  local p
  for p in "$@"; do
    command -v "$p" >/dev/null 2>&1 ||
      { echo "SKIPPED: '$p' is not installed (tools/bootstrap.sh installs it)"; exit 77; }
  done
}
