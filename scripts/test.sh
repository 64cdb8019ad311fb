#!/usr/bin/env bash
# Builds and runs every test: the Linux build, the same tests under AddressSanitizer
# and UndefinedBehaviorSanitizer, and the Windows build under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

groups=(valgrind)
[ -x scripts/test-windows.sh ] && groups+=(windows)
[ -d fuzz ] && groups+=(fuzz)
scripts/setup-debian.sh "${groups[@]}"

# Configure, build and test in one step each; the release build's tests include both
# programs under valgrind's memcheck.
for preset in default sanitize; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done

if [ -x scripts/test-windows.sh ]; then
  echo "== windows"
  scripts/test-windows.sh
fi

# The packages made from the builds above, and their programs run as shipped.
if [ -x scripts/test-packages.sh ]; then
  echo "== packages"
  scripts/test-packages.sh
fi

# The browser page, built with Emscripten and tested in headless Chromium against the
# native programs.
if [ -x scripts/test-web.sh ]; then
  echo "== web"
  scripts/test-web.sh
fi
