#!/usr/bin/env bash
# Builds the browser page img_zeltra.html (web preset, Emscripten) and tests it in
# headless Chromium against the native programs of the default preset, which it
# builds (or brings up to date) first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh web

cmake --preset default >/dev/null
cmake --build --preset default --target img_zeltra_bmp2csv img_zeltra_csv2bmp

cmake --workflow --preset web
echo "page: build/web/img_zeltra.html; screenshot: build/web/web/page_test/web.png"
