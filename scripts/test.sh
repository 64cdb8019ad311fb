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
