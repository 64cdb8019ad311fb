#!/usr/bin/env bash
# Builds and runs every test: the Linux build, the same tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

groups=(valgrind)
[ -x scripts/test-windows.sh ] && groups+=(windows)
[ -d fuzz ] && groups+=(fuzz)
scripts/setup-debian.sh "${groups[@]}"

for preset in default sanitize; do
  echo "== $preset"
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" -j 2
done

if [ -x scripts/test-windows.sh ]; then
  echo "== windows"
  scripts/test-windows.sh
fi

# One conversion under valgrind's memcheck, on the release build as shipped: reads of
# uninitialised memory, which the sanitizers do not look for, and leaks.
echo "== valgrind"
valgrind_out=$(mktemp -d)
valgrind --error-exitcode=1 --leak-check=full build/default/img_zeltra_bmp2csv \
  i=samples/banner.bmp o="$valgrind_out/banner.csv"
rm -rf "$valgrind_out"
