#!/usr/bin/env bash
# Checks the C++ formatting (scripts/check-format.sh), then builds and runs every test
# suite, stopping at the first that fails: the Linux build
# (with both programs under valgrind's memcheck and the manual pages' lint), the same
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the threaded paths under
# ThreadSanitizer, the Windows builds
# under Wine (scripts/test-windows.sh), the packages (scripts/test-packages.sh) and
# the browser page (scripts/test-web.sh). Each suite installs what it needs through
# scripts/setup-debian.sh; none is left out for want of a tool.
set -euo pipefail
cd "$(dirname "$0")/.."

echo "== format"
scripts/check-format.sh

scripts/setup-debian.sh valgrind manpages

for preset in default sanitize; do
  echo "== $preset"
  cmake --workflow --preset "$preset"
done

# The threaded paths alone under ThreadSanitizer (the preset's test filter): a few minutes.
echo "== tsan"
cmake --workflow --preset tsan

echo "== windows"
scripts/test-windows.sh

# The packages made from the builds above, and their programs run as shipped.
echo "== packages"
scripts/test-packages.sh

# The browser page, built with Emscripten and tested in headless Chromium against the
# native programs.
echo "== web"
scripts/test-web.sh

echo "== all test suites passed"
