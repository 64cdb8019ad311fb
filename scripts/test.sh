#!/usr/bin/env bash
# Checks the C++ formatting (scripts/check-format.sh), then builds and runs every test
# suite, stopping at the first that fails: the Linux build
# (with the three programs under valgrind's memcheck and the manual pages' lint), the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded paths under
# ThreadSanitizer, the Windows builds
# under Wine (scripts/test-windows.sh), the packages (scripts/test-packages.sh) and
# the browser page (scripts/test-web.sh). Each suite installs what it needs through
# scripts/setup-debian.sh; none is left out for want of a tool. Every build and test
# run takes all the machine's cores (scripts/cores.sh; ZELTRA_CORES=N for fewer).
#
# A build that still cannot run one of its suites (no valgrind, no mandoc, a cross
# build without an emulator, a fuzz build without clang) names it in a CMake warning
# and in its zeltra_missing_suites.txt, and this script fails, unless
# ZELTRA_ALLOW_MISSING names that suite (blanks or commas between names; "all" for
# any): memcheck, mandoc, emulator, libfuzzer, x11_fonts, picture_suites. What it goes
# on without is listed at the end. The one suite left out without that is the 32-bit
# programs under Wine on a kernel that runs no 32-bit code, which scripts/test-windows.sh names
# (ZELTRA_REQUIRE_WIN32=1 makes that a failure too).
set -euo pipefail
cd "$(dirname "$0")/.."
# zeltra_cores, and ctest on all of them.
source scripts/cores.sh

echo "== format"
scripts/check-format.sh

scripts/setup-debian.sh valgrind manpages x11fonts pictures

allowed=${ZELTRA_ALLOW_MISSING:-}
allowed=" ${allowed//,/ } "
not_run=()
# The suites the build in build/PRESET cannot run: each fails the run unless allowed.
check_suites() {
  local list=build/$1/zeltra_missing_suites.txt suite reason refused=0
  [ -f "$list" ] || { echo "test: no $list: the build was not configured" >&2; exit 1; }
  while IFS=$'\t' read -r suite reason; do
    if [[ $allowed == *" $suite "* || $allowed == *" all "* ]]; then
      echo "== NOT RUN ($1, ZELTRA_ALLOW_MISSING): the $suite tests: $reason"
      not_run+=("$1: the $suite tests")
    else
      echo "test: $1 cannot run the $suite tests: $reason; ZELTRA_ALLOW_MISSING=$suite goes on without them" >&2
      refused=1
    fi
  done <"$list"
  [ "$refused" = 0 ] || exit 1
}

for preset in default sanitize; do
  echo "== $preset"
  cmake --preset "$preset"
  check_suites "$preset"
  cmake --workflow --preset "$preset"
done

# The threaded paths alone under ThreadSanitizer (the preset's test filter): a few minutes.
echo "== tsan"
cmake --workflow --preset tsan

echo "== windows"
scripts/test-windows.sh
for preset in windows-x64 windows-x86 linux-for-wine; do
  check_suites "$preset"
done

# The packages made from the builds above, and their programs run as shipped.
echo "== packages"
scripts/test-packages.sh

# The browser page, built with Emscripten and tested in headless Chromium against the
# native programs.
echo "== web"
scripts/test-web.sh

if [ ${#not_run[@]} -gt 0 ]; then
  echo "== all test suites passed but these, which ZELTRA_ALLOW_MISSING let go:"
  printf '==   %s\n' "${not_run[@]}"
else
  echo "== all test suites passed"
fi
