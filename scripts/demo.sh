#!/usr/bin/env bash
# Builds the programs and runs each once: writes a message with img_zeltra_text
# (build/default/message.bmp and its display data build/default/message.csv) and draws
# what the sign will show of it (build/default/message.preview.bmp); converts the
# sample picture samples/banner.bmp into build/default/banner.csv and draws it in
# build/default/banner.preview.bmp; then fits the photo-like samples/photo.bmp to the
# sign (build/default/photo.fit.bmp), converts that and draws its preview too.
# Installs what it needs with scripts/setup-debian.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh
cmake --preset default
cmake --build --preset default

build/default/img_zeltra_text "text={red}営業中{/} OPEN" \
  o=build/default/message.bmp csv=build/default/message.csv
echo "A message for the sign: build/default/message.bmp, its display data build/default/message.csv"
build/default/img_zeltra_csv2bmp i=build/default/message.csv
echo "What the sign will show of it: build/default/message.preview.bmp (open it in any picture viewer)"

build/default/img_zeltra_bmp2csv i=samples/banner.bmp o=build/default/banner.csv
echo "Display data written to build/default/banner.csv ($(wc -l < build/default/banner.csv) lines):"
head -n 3 build/default/banner.csv
build/default/img_zeltra_csv2bmp i=build/default/banner.csv
echo "What the sign will show: build/default/banner.preview.bmp"

# A photograph is not drawn for the sign: every channel not zero would be lit. Fitted
# first, it is scaled to 256 x 24 and each channel made on or off, the levels kept as
# a pattern of dots.
build/default/img_zeltra_fit i=samples/photo.bmp o=build/default/photo.fit.bmp fit=contain colours=diffuse
echo "The photo fitted to the sign: build/default/photo.fit.bmp"
build/default/img_zeltra_bmp2csv i=build/default/photo.fit.bmp o=build/default/photo.csv
echo "Its display data: build/default/photo.csv ($(wc -l < build/default/photo.csv) lines)"
build/default/img_zeltra_csv2bmp i=build/default/photo.csv
echo "What the sign will show of it: build/default/photo.preview.bmp"
