#!/usr/bin/env bash
# Builds both programs, converts the sample picture samples/banner.bmp into
# build/default/banner.csv and draws what the sign will show in
# build/default/banner.preview.bmp. Installs what it needs with scripts/setup-debian.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
cmake --preset default
cmake --build --preset default
build/default/img_zeltra_bmp2csv i=samples/banner.bmp o=build/default/banner.csv
echo "Display data written to build/default/banner.csv ($(wc -l < build/default/banner.csv) lines):"
head -n 3 build/default/banner.csv
build/default/img_zeltra_csv2bmp i=build/default/banner.csv
echo "What the sign will show: build/default/banner.preview.bmp (open it in any picture viewer)"
