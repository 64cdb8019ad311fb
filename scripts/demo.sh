#!/usr/bin/env bash
# Builds the programs, converts the sample picture samples/banner.bmp into
# build/default/banner.csv and draws what the sign will show in
# build/default/banner.preview.bmp; then fits the photo-like samples/photo.bmp to the
# sign (build/default/photo.fit.bmp), converts that and draws its preview too.
# Installs what it needs with scripts/setup-debian.sh.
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

# A photograph is not drawn for the sign: every channel not zero would be lit. Fitted
# first, it is scaled to 256 x 24 and each channel made on or off, the levels kept as
# a pattern of dots.
build/default/img_zeltra_fit i=samples/photo.bmp o=build/default/photo.fit.bmp fit=contain colours=diffuse
echo "The photo fitted to the sign: build/default/photo.fit.bmp"
build/default/img_zeltra_bmp2csv i=build/default/photo.fit.bmp o=build/default/photo.csv
echo "Its display data: build/default/photo.csv ($(wc -l < build/default/photo.csv) lines)"
build/default/img_zeltra_csv2bmp i=build/default/photo.csv
echo "What the sign will show of it: build/default/photo.preview.bmp"
