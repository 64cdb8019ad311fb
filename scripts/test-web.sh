#!/usr/bin/env bash
# Builds the browser page img_zeltra.html (web preset, Emscripten) and tests it in
# headless Chromium against the native programs of the default preset, which it
# builds (or brings up to date) first. Installs what it needs with
# `scripts/setup-debian.sh web`.
set -euo pipefail
cd "$(dirname "$0")/.."
# zeltra_cores, and ctest on all of them.
source scripts/cores.sh

scripts/setup-debian.sh web

cmake --preset default >/dev/null
mapfile -t programs <build/default/zeltra_programs.txt
cmake --build --preset default --target "${programs[@]}"

cmake --workflow --preset web
echo "page: build/web/img_zeltra.html; screenshots (copied by hand to docs/ when the page changes): build/web/web/page_test_simd128/web.png, web-text.png"
