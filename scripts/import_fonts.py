#!/usr/bin/env python3
"""Converts the built-in fonts' Debian files into the C++ sources of src/text/builtin/
and checks every glyph written against its source. Python 3 standard library only.

  import_fonts.py generate OUTDIR        write the sources (the fonts as FONTS says) and
                                         the members' table (members.h, member_data.h)
  import_fonts.py check OUTDIR           read the sources back, compare with the files
                                         (and the members' table with FONTS)
  import_fonts.py crosscheck             the PCF reader against pcf2bdf's BDF, the
                                         strike reader against FreeType
  import_fonts.py sizes OUTDIR           the stored bytes, raw and gzip-compressed
  import_fonts.py dump FONTFILE [CODE]   a font file's glyphs (BDF, PCF, PCF.gz, TTF strike)

The readers here know BDF, PCF (plain or gzip-compressed) and the embedded bitmap
strike of a TrueType file (EBLC/EBDT), each glyph placed as BDF places it: a box of
width x height dots, its lower left corner xOffset right of the pen and yOffset above
the baseline, the pen moving by advance.
"""
import gzip
import os
import runpy
import struct
import subprocess
import sys

# ---------------------------------------------------------------------------
# The glyph model


class Glyph:
    __slots__ = ("width", "height", "x", "y", "advance", "rows")

    def __init__(self, width, height, x, y, advance, rows):
        self.width, self.height, self.x, self.y, self.advance = width, height, x, y, advance
        # height rows of (width + 7) // 8 bytes, MSB leftmost, bits past width cleared
        self.rows = bytes(rows)

    def Key(self):
        return (self.width, self.height, self.x, self.y, self.advance, self.rows)


class Font:
    def __init__(self, path, charset, ascent, descent, glyphs):
        self.path = path
        self.charset = charset  # e.g. "ISO8859-1", "JISX0208.1983-0", "ISO10646-1", "UNICODE"
        self.ascent = ascent
        self.descent = descent
        self.glyphs = glyphs  # the font's own code -> Glyph


def RowBytes(width):
    return (width + 7) // 8


def CleanRows(width, height, rows):
    """Rows with the bits past width cleared, as the storage keeps them."""
    per = RowBytes(width)
    out = bytearray(rows[:per * height])
    if len(out) != per * height:
        raise ValueError("glyph rows cut short")
    if width % 8:
        mask = (0xFF << (8 - width % 8)) & 0xFF
        for r in range(height):
            out[r * per + per - 1] &= mask
    return bytes(out)


class Reader:
    """Bounds-checked reads from a byte string."""

    def __init__(self, data, name):
        self.data, self.name = data, name

    def Unpack(self, fmt, offset):
        size = struct.calcsize(fmt)
        if offset < 0 or offset + size > len(self.data):
            raise ValueError("%s: read past the end at %d" % (self.name, offset))
        return struct.unpack_from(fmt, self.data, offset)

    def Bytes(self, offset, size):
        if offset < 0 or size < 0 or offset + size > len(self.data):
            raise ValueError("%s: read past the end at %d" % (self.name, offset))
        return self.data[offset:offset + size]


# ---------------------------------------------------------------------------
# BDF


def ReadBdf(path, data):
    text = data.decode("latin-1").splitlines()
    props, glyphs = {}, {}
    ascent = descent = None
    i = 0
    while i < len(text):
        words = text[i].split()
        i += 1
        if not words:
            continue
        key = words[0]
        if key in ("FONT_ASCENT", "FONT_DESCENT", "CHARSET_REGISTRY", "CHARSET_ENCODING"):
            props[key] = " ".join(words[1:]).strip('"')
        elif key == "STARTCHAR":
            code = advance = None
            box = None
            while i < len(text):
                words = text[i].split()
                i += 1
                if not words:
                    continue
                if words[0] == "ENCODING":
                    code = int(words[1])
                elif words[0] == "DWIDTH":
                    advance = int(words[1])
                elif words[0] == "BBX":
                    box = [int(w) for w in words[1:5]]
                elif words[0] == "BITMAP":
                    width, height, x, y = box
                    per = RowBytes(width)
                    rows = bytearray()
                    for _ in range(height):
                        line = text[i].strip()
                        i += 1
                        rows += bytes.fromhex(line.ljust(per * 2, "0")[:per * 2])
                    while i < len(text) and text[i].split()[:1] != ["ENDCHAR"]:
                        i += 1
                    i += 1
                    if code is not None and code >= 0:
                        glyphs[code] = Glyph(width, height, x, y, advance, CleanRows(width, height, rows))
                    break
    charset = "%s-%s" % (props.get("CHARSET_REGISTRY", ""), props.get("CHARSET_ENCODING", ""))
    return Font(path, charset, int(props["FONT_ASCENT"]), int(props["FONT_DESCENT"]), glyphs)


# ---------------------------------------------------------------------------
# PCF

PCF_PROPERTIES, PCF_ACCELERATORS, PCF_METRICS, PCF_BITMAPS = 1 << 0, 1 << 1, 1 << 2, 1 << 3
PCF_BDF_ENCODINGS, PCF_BDF_ACCELERATORS = 1 << 5, 1 << 8
PCF_COMPRESSED_METRICS = 0x100


def ReadPcf(path, data):
    r = Reader(data, path)
    if r.Bytes(0, 4) != b"\x01fcp":
        raise ValueError("%s: not a PCF file" % path)
    (count,) = r.Unpack("<i", 4)
    tables = {}
    for t in range(count):
        kind, fmt, size, offset = r.Unpack("<iiii", 8 + 16 * t)
        tables[kind] = (fmt, offset)

    def Header(kind):
        fmt0, offset = tables[kind]
        (fmt,) = r.Unpack("<i", offset)
        end = ">" if fmt & 4 else "<"
        return fmt, end, offset + 4

    # Properties: the charset and the line metrics.
    fmt, e, at = Header(PCF_PROPERTIES)
    (nprops,) = r.Unpack(e + "i", at)
    entries = [r.Unpack(e + "ibi", at + 4 + 9 * k) for k in range(nprops)]
    at += 4 + 9 * nprops + ((4 - (nprops & 3)) & 3)
    (strsize,) = r.Unpack(e + "i", at)
    strings = r.Bytes(at + 4, strsize)

    def Str(off):
        end = strings.index(b"\0", off)
        return strings[off:end].decode("latin-1")

    props = {}
    for name, is_string, value in entries:
        props[Str(name)] = Str(value) if is_string else value

    # Metrics.
    fmt, e, at = Header(PCF_METRICS)
    metrics = []
    if fmt & PCF_COMPRESSED_METRICS:
        (n,) = r.Unpack(e + "h", at)
        for k in range(n):
            lb, rb, w, a, d = (v - 0x80 for v in r.Unpack("5B", at + 2 + 5 * k))
            metrics.append((lb, rb, w, a, d))
    else:
        (n,) = r.Unpack(e + "i", at)
        for k in range(n):
            metrics.append(r.Unpack(e + "5h", at + 4 + 12 * k))

    # Bitmaps.
    fmt, e, at = Header(PCF_BITMAPS)
    (n,) = r.Unpack(e + "i", at)
    offsets = r.Unpack(e + "%di" % n, at + 4)
    sizes = r.Unpack(e + "4i", at + 4 + 4 * n)
    pad_index = fmt & 3
    pad = 1 << pad_index
    unit = 1 << ((fmt >> 4) & 3)
    msbyte, msbit = bool(fmt & 4), bool(fmt & 8)
    bitmap = r.Bytes(at + 4 + 4 * n + 16, sizes[pad_index])

    def Rows(k):
        lb, rb, w, a, d = metrics[k]
        width, height = rb - lb, a + d
        stride = (RowBytes(width) + pad - 1) // pad * pad
        raw = bytearray(bitmap[offsets[k]:offsets[k] + stride * height])
        if len(raw) != stride * height:
            raise ValueError("%s: glyph %d cut short" % (path, k))
        if not msbit:
            raw = bytearray(int("{:08b}".format(b)[::-1], 2) for b in raw)
        if msbit != msbyte and unit > 1:
            for s in range(0, len(raw), unit):
                raw[s:s + unit] = raw[s:s + unit][::-1]
        out = bytearray()
        for y in range(height):
            out += raw[y * stride:y * stride + RowBytes(width)]
        return CleanRows(width, height, out)

    # Encodings: code -> glyph.
    fmt, e, at = Header(PCF_BDF_ENCODINGS)
    min2, max2, min1, max1, default = r.Unpack(e + "5h", at)
    cols = max2 - min2 + 1
    total = cols * (max1 - min1 + 1)
    indices = r.Unpack(e + "%dH" % total, at + 10)
    glyphs = {}
    for slot, k in enumerate(indices):
        if k == 0xFFFF:
            continue
        code = ((min1 + slot // cols) << 8) | (min2 + slot % cols)
        lb, rb, w, a, d = metrics[k]
        glyphs[code] = Glyph(rb - lb, a + d, lb, -d, w, Rows(k))

    if "FONT_ASCENT" in props and "FONT_DESCENT" in props:
        ascent, descent = props["FONT_ASCENT"], props["FONT_DESCENT"]
    else:
        kind = PCF_BDF_ACCELERATORS if PCF_BDF_ACCELERATORS in tables else PCF_ACCELERATORS
        fmt, e, at = Header(kind)
        ascent, descent = r.Unpack(e + "ii", at + 8)
    charset = "%s-%s" % (props.get("CHARSET_REGISTRY", ""), props.get("CHARSET_ENCODING", ""))
    return Font(path, charset, ascent, descent, glyphs)


# ---------------------------------------------------------------------------
# TrueType: the cmap and the embedded bitmap strike (EBLC/EBDT)


def ReadSfntTables(r):
    (version, count) = r.Unpack(">IH", 0)
    if version not in (0x00010000, 0x74727565):
        raise ValueError("%s: not a TrueType file" % r.name)
    tables = {}
    for t in range(count):
        tag, _, offset, length = r.Unpack(">4sIII", 12 + 16 * t)
        tables[tag.decode("latin-1")] = (offset, length)
    return tables


def ReadCmap(r, tables):
    """Unicode code point -> glyph id, from the best Unicode subtable (format 12 or 4)."""
    base = tables["cmap"][0]
    (_, n) = r.Unpack(">HH", base)
    subtables = {}
    for k in range(n):
        platform, encoding, offset = r.Unpack(">HHI", base + 4 + 8 * k)
        subtables[(platform, encoding)] = base + offset
    for key in ((3, 10), (0, 4), (3, 1), (0, 3)):
        if key in subtables:
            at = subtables[key]
            break
    else:
        raise ValueError("%s: no Unicode cmap" % r.name)
    (form,) = r.Unpack(">H", at)
    cmap = {}
    if form == 4:
        (segx2,) = r.Unpack(">H", at + 6)
        segs = segx2 // 2
        ends = r.Unpack(">%dH" % segs, at + 14)
        starts = r.Unpack(">%dH" % segs, at + 16 + segx2)
        deltas = r.Unpack(">%dh" % segs, at + 16 + 2 * segx2)
        ranges_at = at + 16 + 3 * segx2
        ranges = r.Unpack(">%dH" % segs, ranges_at)
        for s in range(segs):
            for c in range(starts[s], ends[s] + 1):
                if c == 0xFFFF:
                    continue
                if ranges[s] == 0:
                    gid = (c + deltas[s]) & 0xFFFF
                else:
                    (gid,) = r.Unpack(">H", ranges_at + 2 * s + ranges[s] + 2 * (c - starts[s]))
                    if gid:
                        gid = (gid + deltas[s]) & 0xFFFF
                if gid:
                    cmap[c] = gid
    elif form == 12:
        (groups,) = r.Unpack(">I", at + 12)
        for g in range(groups):
            first, last, gid = r.Unpack(">III", at + 16 + 12 * g)
            for c in range(first, last + 1):
                cmap[c] = gid + c - first
    else:
        raise ValueError("%s: cmap format %d" % (r.name, form))
    return cmap


def BitRows(data, width, height, bit_aligned):
    """The glyph image as rows of whole bytes."""
    if not bit_aligned:
        return CleanRows(width, height, data)
    per = RowBytes(width)
    out = bytearray(per * height)
    for y in range(height):
        for x in range(width):
            bit = y * width + x
            if data[bit >> 3] & (0x80 >> (bit & 7)):
                out[y * per + (x >> 3)] |= 0x80 >> (x & 7)
    return bytes(out)


def ReadTrueTypeStrike(path, data, ppem):
    r = Reader(data, path)
    tables = ReadSfntTables(r)
    cmap = ReadCmap(r, tables)
    eblc, ebdt = tables["EBLC"][0], tables["EBDT"][0]
    (_, sizes) = r.Unpack(">II", eblc)
    for s in range(sizes):
        at = eblc + 8 + 48 * s
        array_offset, _, subtable_count, _ = r.Unpack(">IIII", at)
        hori = r.Unpack(">bbBbbbbbbb", at + 16)
        start_gid, end_gid, ppem_x, ppem_y, depth, _ = r.Unpack(">HHBBBb", at + 40)
        if ppem_y == ppem and depth == 1:
            break
    else:
        raise ValueError("%s: no 1-bit strike of %d ppem" % (path, ppem))
    ascent, descent = hori[0], -hori[1]
    images = {}  # glyph id -> Glyph
    formats = set()
    array = eblc + array_offset
    for k in range(subtable_count):
        first, last, extra = r.Unpack(">HHI", array + 8 * k)
        head = array + extra
        index_format, image_format, image_offset = r.Unpack(">HHI", head)
        formats.add((index_format, image_format))
        image_base = ebdt + image_offset
        places = []  # (glyph id, offset in EBDT, length or None, big metrics or None)
        if index_format in (1, 3):
            kind = ">%dI" % (last - first + 2) if index_format == 1 else ">%dH" % (last - first + 2)
            offs = r.Unpack(kind, head + 8)
            for g in range(first, last + 1):
                a, b = offs[g - first], offs[g - first + 1]
                if b > a:
                    places.append((g, image_base + a, b - a, None))
        elif index_format == 2:
            (size,) = r.Unpack(">I", head + 8)
            big = r.Unpack(">BBbbBbbB", head + 12)
            for g in range(first, last + 1):
                places.append((g, image_base + (g - first) * size, size, big))
        elif index_format == 4:
            (n,) = r.Unpack(">I", head + 8)
            pairs = [r.Unpack(">HH", head + 12 + 4 * j) for j in range(n + 1)]
            for j in range(n):
                places.append((pairs[j][0], image_base + pairs[j][1], pairs[j + 1][1] - pairs[j][1], None))
        elif index_format == 5:
            size, = r.Unpack(">I", head + 8)
            big = r.Unpack(">BBbbBbbB", head + 12)
            (n,) = r.Unpack(">I", head + 20)
            ids = r.Unpack(">%dH" % n, head + 24)
            for j, g in enumerate(ids):
                places.append((g, image_base + j * size, size, big))
        else:
            raise ValueError("%s: index subtable format %d" % (path, index_format))
        for g, at, length, big in places:
            if image_format in (1, 2):
                height, width, bx, by, adv = r.Unpack(">BBbbB", at)
                body = at + 5
            elif image_format in (6, 7):
                height, width, bx, by, adv = r.Unpack(">BBbbBbbB", at)[:5]
                body = at + 8
            elif image_format == 5:
                height, width, bx, by, adv = big[:5]
                body = at
            else:
                raise ValueError("%s: glyph image format %d" % (path, image_format))
            bit_aligned = image_format in (2, 5, 7)
            size = (width * height + 7) // 8 if bit_aligned else RowBytes(width) * height
            rows = BitRows(r.Bytes(body, size), width, height, bit_aligned)
            # The box's top is bearingY above the baseline.
            images[g] = Glyph(width, height, bx, by - height, adv, rows)
    glyphs = {c: images[g] for c, g in cmap.items() if g in images}
    font = Font(path, "UNICODE", ascent, descent, glyphs)
    font.formats = sorted(formats)
    return font


def ReadFont(path, ppem=None):
    with open(path, "rb") as f:
        data = f.read()
    if path.endswith(".gz"):
        data = gzip.decompress(data)
    if data[:4] == b"\x01fcp":
        return ReadPcf(path, data)
    if data[:9] == b"STARTFONT":
        return ReadBdf(path, data)
    return ReadTrueTypeStrike(path, data, ppem)


# ---------------------------------------------------------------------------
# The fonts: which files, and which code points each member draws


def LoadJis():
    here = os.path.dirname(os.path.abspath(__file__))
    table = runpy.run_path(os.path.join(here, "make-jis-tables.py"))["Table"]()
    return {((i // 94 + 0x21) << 8) | (i % 94 + 0x21): forms for i, forms in enumerate(table) if forms}


# size -> [(role, symbol, file name, package)], the file found where the package's list
# (dpkg -L) has it; roles: latin
# (ISO 8859-1 member), kana (JIS X 0201 member), main (JIS X 0208 or ISO 10646 member).
FONTS = {
    8: [("main", "Misaki8", "misaki_gothic_2nd.ttf", "fonts-misaki")],
    12: [("latin", "Shinonome12Latin", "shnm6x12a.pcf.gz", "xfonts-shinonome"),
         ("kana", "Shinonome12Kana", "shnm6x12r.pcf.gz", "xfonts-shinonome"),
         ("main", "Shinonome12", "shnmk12.pcf.gz", "xfonts-shinonome")],
    16: [("latin", "Shinonome16Latin", "shnm8x16a.pcf.gz", "xfonts-shinonome"),
         ("kana", "Shinonome16Kana", "shnm8x16r.pcf.gz", "xfonts-shinonome"),
         ("main", "Shinonome16", "shnmk16.pcf.gz", "xfonts-shinonome")],
    20: [("latin", "Ayu20Latin", "10x20gm.pcf.gz", "xfonts-ayu"),
         ("kana", "Ayu20Kana", "10x20grkm.pcf.gz", "xfonts-ayu"),
         ("main", "Ayu20", "k20gm.pcf.gz", "xfonts-ayu")],
    24: [("kana", "Sony24Kana", "12x24rk.pcf.gz", "xfonts-base"),
         ("main", "Efont24", "b24.pcf.gz", "xfonts-efont-unicode")],
}
# efont's 30000-odd glyphs would not fit the page's budget: of an ISO 10646 font only
# the code points that the JIS tables reach, and U+0020-U+00FF, are kept, the same
# repertoire as the JIS-coded families'.
JIS_REPERTOIRE = {"Efont24"}
# The licence of each package's fonts, as its copyright file says (the paragraph of the
# font files; xfonts-base: that of font-sony-misc, where 12x24rk comes from).
LICENCES = {
    "fonts-misaki": "free licence with unlimited permission (Original)",
    "xfonts-shinonome": "public domain",
    "xfonts-ayu": "public domain",
    "xfonts-efont-unicode": "BSD-3-Clause",
    "xfonts-base": "Sony Corp. permission notice (MIT-style)",
}
LATIN = range(0x20, 0x100)
KANA = range(0xFF61, 0xFFA0)


def InstalledPath(package, name):
    files = subprocess.run(["dpkg", "-L", package], check=True, capture_output=True, text=True).stdout.split()
    found = [f for f in files if os.path.basename(f) == name]
    if len(found) != 1:
        raise ValueError("%s: %d files named %s" % (package, len(found), name))
    return found[0]


def UnicodeGlyphs(font, jis):
    """The font's glyphs by Unicode code point, as the rules map its codes."""
    out = {}
    charset = font.charset.upper()
    for code in sorted(font.glyphs):
        glyph = font.glyphs[code]
        if charset.startswith("JISX0208"):
            points = jis.get(code, [])
        elif charset.startswith("JISX0201"):
            if 0x20 <= code <= 0x7E:
                points = [code]
            elif 0xA1 <= code <= 0xDF:
                points = [0xFF61 + code - 0xA1]
            else:
                points = []
        elif charset.startswith("ISO8859-1") or charset.startswith("ISO10646") or charset == "UNICODE":
            points = [code]
        else:
            raise ValueError("%s: charset %s" % (font.path, font.charset))
        for p in points:
            out.setdefault(p, glyph)
    return out


def MemberGlyphs(role, roles, glyphs):
    """The glyphs that the family lets this member draw."""
    def Draws(p):
        if role == "latin":
            return p in LATIN
        if role == "kana":
            return p in KANA
        return not (("latin" in roles and p in LATIN) or ("kana" in roles and p in KANA))
    return {p: g for p, g in glyphs.items() if Draws(p)}


def Members(jis):
    """For each size, [(role, symbol, path, package, {code point: Glyph}, font)]."""
    out = {}
    for size, members in FONTS.items():
        roles = [m[0] for m in members]
        out[size] = []
        for role, symbol, name, package in members:
            path = InstalledPath(package, name)
            font = ReadFont(path, ppem=size)
            glyphs = MemberGlyphs(role, roles, UnicodeGlyphs(font, jis))
            if symbol in JIS_REPERTOIRE:
                reached = {p for forms in jis.values() for p in forms}
                glyphs = {p: g for p, g in glyphs.items() if p in reached or p in LATIN}
            out[size].append((role, symbol, path, package, glyphs, font))
    return out


def PackageVersion(package):
    return subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], check=True, capture_output=True,
                          text=True).stdout


# ---------------------------------------------------------------------------
# The storage: one C++ source per member font
#
# kIndex: one entry of kEntryBytes per glyph, sorted by code point: the code point
# (3 bytes), the offset of its rows in kRows (3 bytes), width, height (1 byte each),
# xOffset, yOffset (1 byte each, two's complement), advance (1 byte); big-endian.

ENTRY_BYTES = 11
LIMIT_3 = 1 << 24


def Literal(data, indent="    "):
    """A C++ string literal of data, split into lines of at most about 110 columns. An
    octal escape takes as few digits as it can: three only where an octal digit follows."""
    pieces = []
    for i, b in enumerate(data):
        if 0x20 <= b < 0x7F and b not in (0x22, 0x5C, 0x3F):
            pieces.append(chr(b))
        else:
            follows = data[i + 1] if i + 1 < len(data) else None
            digit_follows = follows is not None and 0x30 <= follows <= 0x37
            pieces.append("\\%03o" % b if digit_follows else "\\%o" % b)
    lines, line, width = [], [], 0
    for piece in pieces:
        # A line ends after a whole piece, and a short escape that a digit would follow on
        # the next line is still whole: each line is a literal of its own.
        line.append(piece)
        width += len(piece)
        if width >= 110:
            lines.append(indent + '"' + "".join(line) + '"')
            line, width = [], 0
    if line or not lines:
        lines.append(indent + '"' + "".join(line) + '"')
    return "\n".join(lines)


def Pack(glyphs):
    """(index bytes, rows bytes) of {code point: Glyph}; identical images share rows."""
    rows = bytearray()
    where = {}
    index = bytearray()
    for p in sorted(glyphs):
        g = glyphs[p]
        if g.rows not in where:
            where[g.rows] = len(rows)
            rows += g.rows
        offset = where[g.rows]
        for v in (g.width, g.height, g.advance):
            if not 0 <= v <= 255:
                raise ValueError("U+%04X: metrics out of range" % p)
        for v in (g.x, g.y):
            if not -128 <= v <= 127:
                raise ValueError("U+%04X: offsets out of range" % p)
        if p >= LIMIT_3 or offset >= LIMIT_3:
            raise ValueError("U+%04X: index out of range" % p)
        index += p.to_bytes(3, "big") + offset.to_bytes(3, "big")
        index += bytes([g.width, g.height, g.x & 0xFF, g.y & 0xFF, g.advance])
    return bytes(index), bytes(rows)


def Unpack(index, rows):
    """{code point: Glyph} of the storage's bytes: the check's reading of what was written."""
    glyphs = {}
    for at in range(0, len(index), ENTRY_BYTES):
        e = index[at:at + ENTRY_BYTES]
        p, offset = int.from_bytes(e[0:3], "big"), int.from_bytes(e[3:6], "big")
        w, h = e[6], e[7]
        x, y = e[8] - 256 * (e[8] >= 128), e[9] - 256 * (e[9] >= 128)
        glyphs[p] = Glyph(w, h, x, y, e[10], rows[offset:offset + RowBytes(w) * h])
    return glyphs


def WriteSource(outdir, size, role, symbol, path, package, version, font, glyphs):
    index, rows = Pack(glyphs)
    name = "font_%s.cpp" % Snake(symbol)
    text = """\
// Generated by scripts/import-fonts.sh (scripts/import_fonts.py) from %(package)s %(version)s,
// %(file)s: do not edit. The %(role)s font of the %(size)d-dot family, %(count)d glyphs.
#include "text/builtin/builtin_data.h"

namespace zeltra::text::builtin {

namespace {

// clang-format off
constexpr char kIndex[] =
%(index)s;
constexpr char kRows[] =
%(rows)s;
// clang-format on

}  // namespace

extern const TFontData k%(symbol)s{%(ascent)d, %(descent)d, kIndex, sizeof kIndex - 1, kRows, sizeof kRows - 1};

}  // namespace zeltra::text::builtin
""" % dict(package=package, version=version, file=os.path.basename(path), role=RoleName(role, font), size=size,
           count=len(glyphs), index=Literal(index), rows=Literal(rows), symbol=symbol, ascent=font.ascent,
           descent=font.descent)
    with open(os.path.join(outdir, name), "w", encoding="ascii", newline="\n") as f:
        f.write(text)
    return name, len(index), len(rows)


# A family's members in the order that the C++ table lists them.
ROLES = ("latin", "kana", "main")


def MembersSources():
    """members.h (the sizes and each family's members, which every build knows) and
    member_data.h (the members' stored data, which the page's build does without): the
    one list of the members that the C++ takes its count and its lists from."""
    listed = [(size, role, symbol) for size, family in FONTS.items() for role, symbol, _, _ in family]
    if listed != sorted(listed, key=lambda m: (m[0], ROLES.index(m[1]))):
        raise ValueError("FONTS: not smallest size first, each family's members latin, kana, main")
    head = """\
// Generated by scripts/import-fonts.sh (scripts/import_fonts.py) from its list of the fonts:
// do not edit. %s
#pragma once

#include <array>
%s
#include "text/builtin/builtin_data.h"
%s
namespace zeltra::text::builtin {

"""
    enum = {"latin": "mrLatin", "kana": "mrKana", "main": "mrMain"}
    members = head % ("The built-in families: their sizes and their members.", "#include <cstdint>\n", "")
    members += "// The families' sizes (dots a line), smallest first.\n"
    members += "inline constexpr std::array<std::int32_t, %d> kSizes = {%s};\n\n" % (
        len(FONTS), ", ".join(str(size) for size in FONTS))
    members += "// Every family's members, smallest size first and each family's ISO 8859-1, JIS X 0201\n"
    members += "// and main fonts in that order, as far as it has them.\n"
    members += "inline constexpr std::array<TMember, %d> kMembers = {{\n" % len(listed)
    entries = ["    {%d, %s}," % (size, enum[role]) for size, role, _ in listed]
    width = max(len(entry) for entry in entries)
    members += "".join("%s  // %s\n" % (entry.ljust(width), symbol) for entry, (_, _, symbol) in zip(entries, listed))
    members += "}};\n\n}  // namespace zeltra::text::builtin\n"
    data = head % ("The built-in members' stored data, one generated source each.\n// Not in the page's build: "
                   "its module is handed them at run time (text::RegisterBuiltinFonts).",
                   "", '#include "text/builtin/members.h"\n')
    data += "".join("extern const TFontData k%s;\n" % symbol for _, _, symbol in listed)
    data += "\n// In the order of kMembers.\n// clang-format off\n"
    data += "inline constexpr std::array<const TFontData*, kMembers.size()> kMemberData = {\n"
    data += "".join("    &k%s,\n" % symbol for _, _, symbol in listed)
    data += "};\n// clang-format on\n\n}  // namespace zeltra::text::builtin\n"
    return {"members.h": members, "member_data.h": data}


def RoleName(role, font):
    if role == "main":
        return "JIS X 0208" if font.charset.upper().startswith("JISX0208") else "ISO 10646"
    return {"latin": "ISO 8859-1", "kana": "JIS X 0201"}[role]


def Snake(symbol):
    out = ""
    for i, c in enumerate(symbol):
        if c.isupper() and i:
            out += "_"
        out += c.lower()
    return out


def ReadLiteral(text, name):
    """The bytes of the C++ string literal `constexpr char NAME[] = ...;` in text."""
    start = text.index("constexpr char %s[] =" % name)
    end = text.index(";\n", start)
    out = bytearray()
    for line in text[start:end].splitlines()[1:]:
        body = line.strip()[1:-1]
        i = 0
        while i < len(body):
            if body[i] == "\\":
                digits = 1
                while digits < 3 and i + 1 + digits < len(body) and body[i + 1 + digits] in "01234567":
                    digits += 1
                out.append(int(body[i + 1:i + 1 + digits], 8))
                i += 1 + digits
            else:
                out.append(ord(body[i]))
                i += 1
    return bytes(out)


def Generate(outdir):
    jis = LoadJis()
    members = Members(jis)
    versions = {}
    total_index = total_rows = 0
    for size, family in members.items():
        for role, symbol, path, package, glyphs, font in family:
            version = versions.setdefault(package, PackageVersion(package))
            name, n_index, n_rows = WriteSource(outdir, size, role, symbol, path, package, version, font, glyphs)
            total_index += n_index
            total_rows += n_rows
            print("%-28s %5d glyphs  index %7d  rows %7d  ascent %d descent %d%s" %
                  (name, len(glyphs), n_index, n_rows, font.ascent, font.descent,
                   "  strike formats %s" % font.formats if hasattr(font, "formats") else ""))
    print("in all: index %d bytes, rows %d bytes" % (total_index, total_rows))
    WriteList(outdir, members, versions)
    for name, text in MembersSources().items():
        with open(os.path.join(outdir, name), "w", encoding="ascii", newline="\n") as f:
            f.write(text)
    return versions


def WriteList(outdir, members, versions):
    """FONTS.txt (which file of which package each member is) and LICENSES/ (each
    package's copyright file as Debian ships it)."""
    licences = os.path.join(outdir, "LICENSES")
    os.makedirs(licences, exist_ok=True)
    lines = [
        "# The built-in fonts, written by scripts/import-fonts.sh: do not edit.",
        "# size\trole\tsource file\tDebian package\tversion\tlicence\tlicence text",
    ]
    for size, family in members.items():
        for role, symbol, path, package, glyphs, font in family:
            text = "LICENSES/%s.copyright" % package
            lines.append("\t".join([str(size), RoleName(role, font), os.path.basename(path), package, versions[package],
                                    LICENCES[package], text]))
    for package in sorted(versions):
        with open("/usr/share/doc/%s/copyright" % package, "rb") as f:
            data = f.read()
        with open(os.path.join(licences, package + ".copyright"), "wb") as f:
            f.write(data)
    with open(os.path.join(outdir, "FONTS.txt"), "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def Check(outdir):
    """Every member's stored glyphs equal its source's, glyph for glyph, no more, no fewer."""
    jis = LoadJis()
    members = Members(jis)
    bad = 0
    for size, family in members.items():
        for role, symbol, path, package, glyphs, font in family:
            with open(os.path.join(outdir, "font_%s.cpp" % Snake(symbol)), encoding="ascii") as f:
                text = f.read()
            stored = Unpack(ReadLiteral(text, "kIndex"), ReadLiteral(text, "kRows"))
            if stored.keys() != glyphs.keys():
                print("%s: code points differ: %d stored, %d in the source" % (symbol, len(stored), len(glyphs)))
                bad += 1
            for p in glyphs.keys() & stored.keys():
                if stored[p].Key() != glyphs[p].Key():
                    print("%s: U+%04X differs from the source" % (symbol, p))
                    bad += 1
            line = "extern const TFontData k%s{%d, %d," % (symbol, font.ascent, font.descent)
            if line not in text:
                print("%s: line metrics differ" % symbol)
                bad += 1
            print("%s: %d glyphs as in %s" % (symbol, len(stored), path))
    for name, text in MembersSources().items():
        with open(os.path.join(outdir, name), encoding="ascii") as f:
            if f.read() != text:
                print("%s: not the members that FONTS lists" % name)
                bad += 1
    if bad:
        sys.exit("check: %d differences" % bad)


def CrossCheck():
    """The PCF reader against pcf2bdf's BDF (Debian's pcf2bdf, where it is installed):
    the same glyphs, code for code, and the same line metrics."""
    bad = 0
    for family in FONTS.values():
        for role, symbol, name, package in family:
            if not name.endswith(".pcf.gz"):
                continue
            path = InstalledPath(package, name)
            ours = ReadFont(path)
            bdf = subprocess.run(["pcf2bdf", path], check=True, capture_output=True).stdout
            theirs = ReadBdf(path + " (pcf2bdf)", bdf)
            same = (ours.ascent, ours.descent) == (theirs.ascent, theirs.descent)
            same = same and ours.glyphs.keys() == theirs.glyphs.keys()
            same = same and all(ours.glyphs[c].Key() == theirs.glyphs[c].Key() for c in ours.glyphs)
            print("%s: %d glyphs, %s" % (path, len(ours.glyphs), "as pcf2bdf reads it" if same else "DIFFERS"))
            bad += not same
    bad += CrossCheckStrikes()
    if bad:
        sys.exit("crosscheck: %d fonts differ" % bad)


def CrossCheckStrikes():
    """The TrueType strike reader against FreeType itself (Debian's python3-freetype,
    where it is installed): each glyph as FreeType renders it from the strike."""
    try:
        import freetype  # not needed by the import; only this check uses it
    except ImportError:
        print("no FreeType module (python3-freetype): the strikes are not cross-checked")
        return 0
    bad = 0
    for size, family in FONTS.items():
        for role, symbol, name, package in family:
            if not name.endswith(".ttf"):
                continue
            path = InstalledPath(package, name)
            ours = ReadFont(path, ppem=size)
            face = freetype.Face(path)
            face.set_pixel_sizes(0, size)
            differ = (face.size.ascender >> 6, -(face.size.descender >> 6)) != (ours.ascent, ours.descent)
            for c, g in ours.glyphs.items():
                face.load_char(chr(c), freetype.FT_LOAD_RENDER | freetype.FT_LOAD_TARGET_MONO)
                slot, bitmap = face.glyph, face.glyph.bitmap
                rows = bytearray()
                for y in range(bitmap.rows):
                    rows += bytes(bitmap.buffer[y * bitmap.pitch:y * bitmap.pitch + RowBytes(bitmap.width)])
                theirs = Glyph(bitmap.width, bitmap.rows, slot.bitmap_left, slot.bitmap_top - bitmap.rows,
                               slot.advance.x >> 6, CleanRows(bitmap.width, bitmap.rows, rows))
                differ = differ or theirs.Key() != g.Key()
            # FreeType's map may also list U+0000 for .notdef, which is no glyph here.
            missing = {c for c, _ in face.get_chars() if c} - ours.glyphs.keys()
            differ = differ or bool(missing)
            print("%s: %d glyphs, %s" % (path, len(ours.glyphs), "as FreeType draws them" if not differ else "DIFFERS"))
            bad += differ
    return bad


def Sizes(outdir):
    """The stored bytes of each font and of all, raw and gzip-compressed, and the sources'."""
    names = sorted(n for n in os.listdir(outdir) if n.startswith("font_") and n.endswith(".cpp"))
    data = source = b""
    print("%-28s %9s %9s %9s %9s" % ("", "data", "gzipped", "source", "gzipped"))
    for name in names:
        with open(os.path.join(outdir, name), "rb") as f:
            text = f.read()
        stored = ReadLiteral(text.decode("ascii"), "kIndex") + ReadLiteral(text.decode("ascii"), "kRows")
        data += stored
        source += text
        print("%-28s %9d %9d %9d %9d" % (name, len(stored), len(gzip.compress(stored, 9)), len(text),
                                         len(gzip.compress(text, 9))))
    print("%-28s %9d %9d %9d %9d" % ("in all", len(data), len(gzip.compress(data, 9)), len(source),
                                     len(gzip.compress(source, 9))))


def Dump(path, code=None):
    font = ReadFont(path, ppem=8)
    print("%s: %s, ascent %d, descent %d, %d glyphs" % (path, font.charset, font.ascent, font.descent,
                                                        len(font.glyphs)))
    if hasattr(font, "formats"):
        print("strike formats (index, image):", font.formats)
    codes = [code] if code is not None else []
    for c in codes:
        g = font.glyphs[c]
        print("0x%04X: %dx%d at %d,%d advance %d" % (c, g.width, g.height, g.x, g.y, g.advance))
        for y in range(g.height):
            print("".join("#" if g.rows[y * RowBytes(g.width) + x // 8] & (0x80 >> x % 8) else "." for x in
                          range(g.width)))


def Main():
    if len(sys.argv) >= 3 and sys.argv[1] == "generate":
        Generate(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == "check":
        Check(sys.argv[2])
    elif len(sys.argv) >= 2 and sys.argv[1] == "crosscheck":
        CrossCheck()
    elif len(sys.argv) >= 3 and sys.argv[1] == "sizes":
        Sizes(sys.argv[2])
    elif len(sys.argv) >= 3 and sys.argv[1] == "dump":
        Dump(sys.argv[2], int(sys.argv[3], 0) if len(sys.argv) > 3 else None)
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    Main()
