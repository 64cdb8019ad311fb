#!/usr/bin/env bash
# Makes docs/fonts.png, the README's picture of the built-in fonts: for each size (8, 12,
# 16, 20, 24) one message drawn by img_zeltra_text font=N on the 256 x 24 sign, its
# pixels six times enlarged, and below it the sign's LED preview of its display data
# (img_zeltra_csv2bmp scale=6), a label drawn by the text program above each pair.
#   scripts/make-doc-pictures.sh [BUILD_DIR]     (default: build/default, built already)
# Needs python3 (standard library only: the PNG is packed by its zlib).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/default}
text=$build/img_zeltra_text
preview=$build/img_zeltra_csv2bmp
for program in "$text" "$preview"; do
  [ -x "$program" ] || { echo "missing $program: cmake --preset default && cmake --build --preset default" >&2; exit 2; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/zeltra-pictures.XXXXXX")
trap 'rm -rf "$work"' EXIT

message='{red}本日{/}営業中 {green}OPEN{/} 10:00'
for size in 8 12 16 20 24; do
  "$text" "text=$message" "font=$size" "o=$work/text$size.bmp" "csv=$work/text$size.csv"
  "$preview" "i=$work/text$size.csv" "o=$work/led$size.bmp" scale=6
  "$text" "text=font=$size" font=8 size=64x8 align=left colour=cyan "o=$work/label$size.bmp"
done

python3 - "$work" docs/fonts.png <<'EOF'
import struct
import sys
import zlib

work, out = sys.argv[1], sys.argv[2]
SCALE = 6        # the pixel pictures, as the LED preview's scale
LABEL_SCALE = 3
GAP = 18         # around the pairs
GROUND = (40, 40, 40)


def ReadBmp(path):
    """A 24-bit BMP as rows of (r, g, b), top row first."""
    with open(path, "rb") as f:
        data = f.read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    assert bits == 24, path
    stride = (width * 3 + 3) // 4 * 4
    rows = []
    for y in range(abs(height)):
        at = offset + y * stride
        rows.append([(data[at + 3 * x + 2], data[at + 3 * x + 1], data[at + 3 * x]) for x in range(width)])
    return rows[::-1] if height > 0 else rows


def Enlarged(rows, factor):
    return [[p for p in row for _ in range(factor)] for row in rows for _ in range(factor)]


panels = []  # (x, y, rows)
y = GAP
for size in (8, 12, 16, 20, 24):
    label = Enlarged(ReadBmp("%s/label%d.bmp" % (work, size)), LABEL_SCALE)
    picture = Enlarged(ReadBmp("%s/text%d.bmp" % (work, size)), SCALE)
    led = ReadBmp("%s/led%d.bmp" % (work, size))
    panels.append((GAP, y, label))
    y += len(label) + SCALE
    panels += [(GAP, y, picture), (GAP, y + len(picture) + SCALE, led)]
    y += len(picture) + SCALE + len(led) + GAP
width = max(x + len(rows[0]) for x, _, rows in panels) + GAP
canvas = [[GROUND] * width for _ in range(y)]
for x, top, rows in panels:
    for dy, row in enumerate(rows):
        canvas[top + dy][x:x + len(row)] = row

# An indexed PNG: the pictures have a handful of colours.
palette = sorted({p for row in canvas for p in row})
index = {p: i for i, p in enumerate(palette)}
raw = b"".join(b"\0" + bytes(index[p] for p in row) for row in canvas)


def Chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


png = b"\x89PNG\r\n\x1a\n"
png += Chunk(b"IHDR", struct.pack(">IIBBBBB", width, y, 8, 3, 0, 0, 0))
png += Chunk(b"PLTE", b"".join(bytes(p) for p in palette))
png += Chunk(b"IDAT", zlib.compress(raw, 9))
png += Chunk(b"IEND", b"")
with open(out, "wb") as f:
    f.write(png)
print("%s: %d x %d, %d colours, %d bytes" % (out, width, y, len(palette), len(png)))
EOF
