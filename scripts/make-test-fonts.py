#!/usr/bin/env python3
"""Makes the TrueType and OpenType fixtures of the font tests (tests/data/fonts/).

The fonts are made once and committed, small as they are, rather than at test time:
the unit tests, the sanitizer builds and the Windows executables under Wine then read
them without Python or fontTools, and `check` (a ctest) makes them again and compares
them byte for byte, so that they never drift from this script.

Every glyph is squares on the grid of dots at `dots=8` (125 units of a 1000-unit em),
so that FreeType's one-bit drawing of them is known dot for dot, and at `dots=16` each
square is two by two dots. The bitmap font's strikes, EBLC and EBDT, are written here
byte by byte (Apple's and Microsoft's format documents), as are the lying ones.

  make-test-fonts.py               writes the fonts into tests/data/fonts and the fuzz
                                   seeds made of them into fuzz/freetype_corpus
  make-test-fonts.py check         fails unless both hold exactly what it would write
Needs fontTools with brotli (Debian: python3-fonttools python3-brotli).
"""
import io
import os
import struct
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.ttCollection import TTCollection
import fixture_files

UNITS_PER_EM = 1000
DOT = 125  # units of a dot at dots=8
ASCENT_DOTS = 6
DESCENT_DOTS = 2
# A fixed date (head.created, head.modified): the same bytes at every run.
TIMESTAMP = 0x7C259DC0

# Each glyph: its advance in dots and its rows from the top of the line ('#' ink),
# the first row at ASCENT_DOTS - 1 above the baseline; the left column is x = `left`.
GLYPHS = {
    "A": (6, 0, [".###..",
                 "#...#.",
                 "#...#.",
                 "#####.",
                 "#...#.",
                 "#...#."]),
    # Below the baseline: two rows under it.
    "g": (5, 0, ["......",
                 "......",
                 ".###..",
                 "#..#..",
                 "#..#..",
                 ".###..",
                 "...#..",
                 "###..."]),
    # Left of the pen: its first column at x = -1.
    "j": (3, -1, ["..#",
                  "...",
                  "..#",
                  "..#",
                  "..#",
                  "..#",
                  "..#",
                  "##."]),
    "uni3042": (8, 0, ["..#.....",
                       "#######.",
                       "..#..#..",
                       ".#####..",
                       "#.#..#.#",
                       "#.#.#..#",
                       ".###..#.",
                       "...##..."]),
}
# The second face of the collection: its A a block, so that the faces differ.
BLOCK_A = (6, 0, ["#####.", "#####.", "#####.", "#####.", "#####.", "#####."])
CMAP = {0x20: "space", 0x41: "A", 0x67: "g", 0x6A: "j", 0x3042: "uni3042"}


def squares(glyph):
    """The glyph's dots as squares (x0, y0, x1, y1) in font units."""
    _, left, rows = glyph
    for row, line in enumerate(rows):
        for col, c in enumerate(line):
            if c == "#":
                x = (left + col) * DOT
                y = (ASCENT_DOTS - 1 - row) * DOT
                yield x, y, x + DOT, y + DOT


def draw(pen, glyph, clockwise):
    for x0, y0, x1, y1 in squares(glyph):
        points = [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]
        if not clockwise:
            points.reverse()
        pen.moveTo(points[0])
        for point in points[1:]:
            pen.lineTo(point)
        pen.closePath()


def builder(glyphs, family, outlines):
    order = [".notdef", "space"] + list(glyphs)
    fb = FontBuilder(UNITS_PER_EM, isTTF=(outlines == "glyf"))
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({code: name for code, name in CMAP.items() if name in order})
    advances = {".notdef": 4 * DOT, "space": 4 * DOT}
    advances.update({name: glyph[0] * DOT for name, glyph in glyphs.items()})
    bearings = {name: 0 for name in order}
    for name, glyph in glyphs.items():
        xs = [x0 for x0, _, _, _ in squares(glyph)]
        bearings[name] = min(xs) if xs else 0
    if outlines == "glyf":
        drawn = {}
        for name in order:
            pen = TTGlyphPen(None)
            if name in glyphs:
                draw(pen, glyphs[name], clockwise=True)
            drawn[name] = pen.glyph()
        fb.setupGlyf(drawn)
    elif outlines == "cff":
        charStrings = {}
        for name in order:
            pen = T2CharStringPen(advances[name], None)
            if name in glyphs:
                draw(pen, glyphs[name], clockwise=False)
            charStrings[name] = pen.getCharString()
        fb.setupCFF(family, {"FullName": family}, charStrings, {})
    fb.setupHorizontalMetrics({name: (advances[name], bearings[name]) for name in order})
    fb.setupHorizontalHeader(ascent=ASCENT_DOTS * DOT, descent=-DESCENT_DOTS * DOT)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(sTypoAscender=ASCENT_DOTS * DOT, sTypoDescender=-DESCENT_DOTS * DOT, sTypoLineGap=0,
                usWinAscent=ASCENT_DOTS * DOT, usWinDescent=DESCENT_DOTS * DOT)
    fb.setupPost()
    if outlines is None:
        fb.setupMaxp()
        fb.font["maxp"].tableVersion = 0x00005000
    fb.font["head"].created = TIMESTAMP
    fb.font["head"].modified = TIMESTAMP
    fb.font.recalcTimestamp = False
    return fb


# The bitmap font's strikes: ppem, ascender, descender and each glyph's rows.
STRIKES = [
    (8, 6, -2, {"A": GLYPHS["A"]}),
    (12, 9, -3, {"A": (7, 0, [".####..", "#....#.", "#....#.", "#....#.", "######.", "#....#.", "#....#.",
                              "#....#.", "#....#."])}),
]


def strike_tables(order, strikes, lie=False):
    """EBLC and EBDT: one index subtable (format 1, image format 1: small metrics and
    byte-aligned rows) a strike. `lie`: the last glyph's offset past the end of EBDT."""
    ebdt = bytearray(struct.pack(">L", 0x00020000))
    sizes = []
    for ppem, ascender, descender, glyphs in strikes:
        ids = sorted(order.index(name) for name in glyphs)
        first, last = ids[0], ids[-1]
        start = len(ebdt)
        offsets = []
        for gid in range(first, last + 1):
            offsets.append(len(ebdt) - start)
            name = order[gid]
            if name in glyphs:
                advance, left, rows = glyphs[name]
                width = max(len(r.rstrip(".")) for r in rows)
                data = bytearray()
                for r in rows:
                    bits = 0
                    for col in range(width):
                        if r[col] == "#":
                            bits |= 0x80 >> (col % 8) << (8 * ((width + 7) // 8 - 1 - col // 8))
                    data += bits.to_bytes((width + 7) // 8, "big")
                ebdt += struct.pack(">BBbbB", len(rows), width, left, ascender, advance) + data
        offsets.append(len(ebdt) - start)
        if lie:
            offsets[-1] += 4096
        sizes.append((ppem, ascender, descender, first, last, start, offsets))
    header = 8
    table = bytearray(struct.pack(">LL", 0x00020000, len(sizes)))
    arrays = bytearray()
    records = bytearray()
    array_start = header + 48 * len(sizes)
    for ppem, ascender, descender, first, last, start, offsets in sizes:
        array_offset = array_start + len(arrays)
        subtable = struct.pack(">HHL", 1, 1, start) + b"".join(struct.pack(">L", o) for o in offsets)
        array = struct.pack(">HHL", first, last, 8) + subtable
        arrays += array
        line = struct.pack(">bbBbbbbbbbbb", ascender, descender, 8, 1, 0, 0, 0, 0, ascender, descender, 0, 0)
        records += struct.pack(">LLLL", array_offset, len(array), 1, 0) + line + line
        records += struct.pack(">HHBBBb", first, last, ppem, ppem, 1, 1)
    table += records + arrays
    return bytes(table), bytes(ebdt)


def raw_table(tag, data):
    table = DefaultTable(tag)
    table.data = data
    return table


def reopened(data):
    return TTFont(io.BytesIO(data), recalcTimestamp=False)


def saved(font, flavor=None):
    font.flavor = flavor
    font.recalcTimestamp = False
    out = io.BytesIO()
    font.save(out, reorderTables=True)
    return out.getvalue()


def fonts():
    grid = builder(GLYPHS, "ZeltraGrid", "glyf").font
    made = {"grid.ttf": saved(grid), "grid.otf": saved(builder(GLYPHS, "ZeltraGridCff", "cff").font)}
    made["grid.woff"] = saved(reopened(made["grid.ttf"]), "woff")
    made["grid.woff2"] = saved(reopened(made["grid.ttf"]), "woff2")

    second = dict(GLYPHS, A=BLOCK_A)
    collection = TTCollection()
    collection.fonts = [reopened(made["grid.ttf"]),
                        reopened(saved(builder(second, "ZeltraBlock", "glyf").font))]
    out = io.BytesIO()
    collection.save(out)
    made["pair.ttc"] = out.getvalue()

    # The bitmap font: strikes at 8 and 12 dots, no outlines.
    for name, lie in (("strikes.ttf", False), ("lying-strike.ttf", True)):
        fb = builder({"A": GLYPHS["A"]}, "ZeltraStrikes", None)
        order = fb.font.getGlyphOrder()
        eblc, ebdt = strike_tables(order, STRIKES, lie)
        fb.font["EBLC"] = raw_table("EBLC", eblc)
        fb.font["EBDT"] = raw_table("EBDT", ebdt)
        made[name] = saved(fb.font)

    # An advance of 65,535 units: 524 dots at dots=8, past the glyphs' limit.
    wide = builder(GLYPHS, "ZeltraWide12", "glyf").font
    wide["hmtx"].metrics["A"] = (65535, 0)
    made["wide12.ttf"] = saved(wide)
    return made


# The FreeType fuzz target's seeds (fuzz/freetype_target.cpp): each font behind the
# three bytes of its options, face, dots (0: none) and the picture's rows in eights.
SEED_OPTIONS = {
    "grid.ttf": (0, 8, 3), "grid.otf": (0, 16, 3), "grid.woff": (0, 8, 1), "grid.woff2": (0, 12, 2),
    "pair.ttc": (1, 8, 1), "strikes.ttf": (0, 0, 2), "lying-strike.ttf": (0, 8, 1), "wide12.ttf": (0, 8, 3),
}


def seeds(made):
    return {name.replace(".", "_") + ".seed": bytes(SEED_OPTIONS[name]) + data for name, data in made.items()}


def main(argv):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    made = fonts()
    outputs = {os.path.join(root, "tests", "data", "fonts"): made,
               os.path.join(root, "fuzz", "freetype_corpus"): seeds(made)}
    fixture_files.write_or_check("make-test-fonts", outputs, argv, whole_directories=True)


if __name__ == "__main__":
    main(sys.argv)
