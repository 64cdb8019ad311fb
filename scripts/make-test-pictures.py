#!/usr/bin/env python3
"""Makes the PNG and JPEG fixtures of the picture tests (tests/data/pictures/).

They are made once and committed, small as they are, rather than at test time: the unit
tests, the sanitizer builds and the Windows executables under Wine then read them
without Python or Pillow, and `check` (a ctest) makes them again and compares them byte
for byte, so that they never drift from this script.

Each picture NAME.png or NAME.jpg comes with NAME.bmp, the same pixels as a BMP file
(32 bits with an alpha mask where the picture has transparency): what the fitting must
make of both alike. Pillow writes what it can; the PNG kinds it cannot write (grey of 2
and 4 bits, 16-bit colour and grey with alpha, Adam7 interlacing) are written here from
the PNG specification. A JPEG's BMP is Pillow's own decoding of it (Pillow links the same
libjpeg62-turbo as the programs), turned by its EXIF orientation; a CMYK one's is
Pillow's CMYK made RGB by the programs' formula, R = (255 - C) (255 - K) / 255 rounded
(the inks as stored without an Adobe APP14 segment, inverted with one).

  make-test-pictures.py            writes the pictures into tests/data/pictures and the
                                   fuzz seeds made of them into fuzz/picture_corpus
  make-test-pictures.py check      fails unless both hold exactly what it would write
Needs Pillow (Debian: python3-pil).
"""
import io
import os
import struct
import sys
import zlib

from PIL import Image
import fixture_files

WIDTH, HEIGHT = 29, 17


def pattern(x, y):
    """A deterministic RGBA pixel: gradients and a few hard edges, alpha varying."""
    r = (x * 255) // (WIDTH - 1)
    g = (y * 255) // (HEIGHT - 1)
    b = ((x + y) * 37) % 256
    a = 255 if (x + y) % 5 else (x * 16 + y * 8) % 256
    return r, g, b, a


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(width, height, depth, colour_type, rows, interlaced=False, extra=b""):
    """A PNG of `rows` (each a list of samples per pixel), filter 0 on every line."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[colour_type]

    def line(pixels):
        bits = []
        for pixel in pixels:
            for sample in pixel[:channels]:
                bits.append(sample)
        if depth == 16:
            return b"\0" + b"".join(struct.pack(">H", s) for s in bits)
        if depth == 8:
            return b"\0" + bytes(bits)
        out = bytearray()
        per = 8 // depth
        for i in range(0, len(bits), per):
            group = bits[i:i + per] + [0] * (per - len(bits[i:i + per]))
            byte = 0
            for s in group:
                byte = (byte << depth) | s
            out.append(byte)
        return b"\0" + bytes(out)

    data = b""
    if interlaced:
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, height, dy):
                pixels = [rows[y][x] for x in range(x0, width, dx)]
                if pixels:
                    data += line(pixels)
    else:
        data = b"".join(line(row) for row in rows)
    header = struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra + chunk(b"IDAT", zlib.compress(data, 9)) +
            chunk(b"IEND", b""))


def bmp(pixels, width, height, alpha):
    """A bottom-up BMP: 24 bits, or 32 with bit fields and an alpha mask (a 108-byte header)."""
    if alpha:
        header_size, bits = 108, 32
    else:
        header_size, bits = 40, 24
    stride = (width * bits // 8 + 3) & ~3
    body = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b, a = pixels[y][x]
            row += bytes((b, g, r, a)) if alpha else bytes((b, g, r))
        body += row + b"\0" * (stride - len(row))
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, 3 if alpha else 0, len(body), 2835, 2835,
                       0, 0)
    if alpha:
        info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
        info += b"BGRs" + b"\0" * (108 - 56 - 4)
    offset = 14 + len(info)
    return b"BM" + struct.pack("<IHHI", offset + len(body), 0, 0, offset) + info + bytes(body)


def rgba_rows():
    return [[pattern(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]


def scaled(level, depth):
    """A sample of `depth` bits as PNG decoders make it 8 bits: bit replication."""
    return (level * 255 + (1 << depth) // 2 - 1) // ((1 << depth) - 1) if depth < 8 else level


def round16(level):
    return (level * 255 + 32767) // 65535


def pillow_png(image, **options):
    out = io.BytesIO()
    image.save(out, "PNG", optimize=False, **options)
    return out.getvalue()


def pngs():
    made = {}
    rows = rgba_rows()
    opaque = [[(r, g, b, 255) for r, g, b, _ in row] for row in rows]

    def add(name, data, pixels, alpha):
        made[name + ".png"] = data
        made[name + ".bmp"] = bmp(pixels, WIDTH, HEIGHT, alpha)

    # Grey of every depth: the level from red.
    for depth in (1, 2, 4):
        levels = [[(r >> (8 - depth),) for r, _, _, _ in row] for row in rows]
        pixels = [[(scaled(l[0], depth),) * 3 + (255,) for l in row] for row in levels]
        if depth == 1:
            image = Image.new("1", (WIDTH, HEIGHT))
            image.putdata([l[0] for row in levels for l in row])
            add("grey1", pillow_png(image), pixels, False)
        else:
            add(f"grey{depth}", png(WIDTH, HEIGHT, depth, 0, levels), pixels, False)
    grey = Image.new("L", (WIDTH, HEIGHT))
    grey.putdata([r for row in rows for r, _, _, _ in row])
    add("grey8", pillow_png(grey), [[(r, r, r, 255) for r, _, _, _ in row] for row in rows], False)
    # A grey level made transparent by tRNS.
    add("grey8-trns", pillow_png(grey, transparency=rows[3][7][0]),
        [[(r, r, r, 0 if r == rows[3][7][0] else 255) for r, _, _, _ in row] for row in rows], True)
    grey_alpha = Image.new("LA", (WIDTH, HEIGHT))
    grey_alpha.putdata([(r, a) for row in rows for r, _, _, a in row])
    add("greyalpha8", pillow_png(grey_alpha), [[(r, r, r, a) for r, _, _, a in row] for row in rows], True)
    rgb = Image.new("RGB", (WIDTH, HEIGHT))
    rgb.putdata([p[:3] for row in rows for p in row])
    add("rgb8", pillow_png(rgb), opaque, False)
    key = rows[5][9][:3]
    add("rgb8-trns", pillow_png(rgb, transparency=key),
        [[p[:3] + ((0,) if p[:3] == key else (255,)) for p in row] for row in opaque], True)
    rgba = Image.new("RGBA", (WIDTH, HEIGHT))
    rgba.putdata([p for row in rows for p in row])
    add("rgba8", pillow_png(rgba), rows, True)
    # Palettes of 1, 2, 4 and 8 bits, some entries partly transparent (tRNS).
    for depth in (1, 2, 4, 8):
        count = 1 << depth
        palette = [((i * 97) % 256, (i * 53 + 20) % 256, (i * 191) % 256) for i in range(count)]
        alphas = [255 if i % 3 else (i * 40) % 256 for i in range(count)]
        indices = [[(x * 3 + y * 5) % count for x in range(WIDTH)] for y in range(HEIGHT)]
        image = Image.new("P", (WIDTH, HEIGHT))
        image.putpalette([c for entry in palette for c in entry])
        image.putdata([i for row in indices for i in row])
        data = pillow_png(image, bits=depth, transparency=bytes(alphas))
        add(f"palette{depth}", data, [[palette[i] + (alphas[i],) for i in row] for row in indices], True)
    # 16 bits: grey, grey and alpha, RGB, RGBA, each level v x 257 + a low byte of its own,
    # so that rounding to 8 bits loses something.
    def wide(level, x, y):
        return min(65535, level * 257 + ((x * 7 + y * 13) % 200) - 100) if 0 < level < 255 else level * 257

    rows16 = [[tuple(wide(p[c], x, y) for c in range(3)) + (wide(p[3], x, y),) for x, p in enumerate(row)]
              for y, row in enumerate(rows)]
    for name, colour_type, take in (("grey16", 0, lambda p: (p[0],)), ("greyalpha16", 4, lambda p: (p[0], p[3])),
                                    ("rgb16", 2, lambda p: p[:3]), ("rgba16", 6, lambda p: p)):
        samples = [[take(p) for p in row] for row in rows16]
        def eight(p):
            if colour_type in (0, 4):
                g = round16(p[0])
                return (g, g, g, round16(p[1]) if colour_type == 4 else 255)
            return tuple(round16(s) for s in p[:3]) + ((round16(p[3]),) if colour_type == 6 else (255,))
        add(name, png(WIDTH, HEIGHT, 16, colour_type, samples), [[eight(p) for p in row] for row in samples],
            colour_type in (4, 6))
    # Interlaced (Adam7): RGBA of 8 and 16 bits, palette of 4.
    add("interlaced-rgba8", png(WIDTH, HEIGHT, 8, 6, rows, interlaced=True), rows, True)
    add("interlaced-rgba16", png(WIDTH, HEIGHT, 16, 6, rows16, interlaced=True),
        [[tuple(round16(s) for s in p) for p in row] for row in rows16], True)
    # A picture that claims 100,000 x 100,000 pixels in a few bytes.
    made["huge.png"] = png(1, 1, 8, 0, [[(0,)]]).replace(
        chunk(b"IHDR", struct.pack(">IIBBBBB", 1, 1, 8, 0, 0, 0, 0)),
        chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 0, 0, 0, 0)))
    # 16-bit grey whose average differs from that of its 8-bit rounding: two columns of
    # levels just either side of a rounding step, averaged into one pixel.
    levels = [[(31484 if x % 2 else 30930,) for x in range(2)] for _ in range(8)]
    made["precision16.png"] = png(2, 8, 16, 0, levels)
    return made


def pillow_jpeg(image, **options):
    out = io.BytesIO()
    image.save(out, "JPEG", **options)
    return out.getvalue()


def decoded_bmp(data, orientation=1):
    image = Image.open(io.BytesIO(data))
    image.load()
    if image.mode == "CMYK":
        # Pillow takes every CMYK JPEG as Adobe's, inverted: one without APP14 holds its
        # inks as they are, so Pillow's inversion is undone.
        inks = list(image.getdata())
        if "adobe" not in image.info:
            inks = [tuple(255 - v for v in p) for p in inks]
        pixels = [(round_light(c, k), round_light(m, k), round_light(y, k), 255) for c, m, y, k in inks]
    else:
        image = image.convert("RGB")
        pixels = [p + (255,) for p in image.getdata()]
    width, height = image.size
    rows = [pixels[y * width:(y + 1) * width] for y in range(height)]
    rows = oriented(rows, orientation)
    return bmp(rows, len(rows[0]), len(rows), False)


def round_light(ink, black):
    return ((255 - ink) * (255 - black) + 127) // 255


def oriented(rows, orientation):
    """The stored rows as EXIF orientation `orientation` shows them."""
    height, width = len(rows), len(rows[0])
    if orientation >= 5:
        shown_w, shown_h = height, width
    else:
        shown_w, shown_h = width, height

    def stored(x, y):
        return {1: (x, y), 2: (width - 1 - x, y), 3: (width - 1 - x, height - 1 - y), 4: (x, height - 1 - y),
                5: (y, x), 6: (y, height - 1 - x), 7: (width - 1 - y, height - 1 - x),
                8: (width - 1 - y, x)}[orientation]

    return [[rows[stored(x, y)[1]][stored(x, y)[0]] for x in range(shown_w)] for y in range(shown_h)]


def exif(orientation, big_endian):
    order = b"MM" if big_endian else b"II"
    e = ">" if big_endian else "<"
    ifd = struct.pack(e + "H", 1) + struct.pack(e + "HHIHH", 0x0112, 3, 1, orientation, 0) + struct.pack(e + "I", 0)
    return b"Exif\0\0" + order + struct.pack(e + "HI", 42, 8) + ifd


def strip_app14(data):
    """The JPEG without its Adobe (APP14) segment: CMYK as stored, not inverted."""
    out, pos = bytearray(data[:2]), 2
    while pos < len(data):
        marker = data[pos + 1]
        length = struct.unpack(">H", data[pos + 2:pos + 4])[0]
        if marker == 0xDA:
            out += data[pos:]
            break
        if marker != 0xEE:
            out += data[pos:pos + 2 + length]
        pos += 2 + length
    return bytes(out)


def jpegs():
    made = {}
    rgb = Image.new("RGB", (WIDTH, HEIGHT))
    rgb.putdata([pattern(x, y)[:3] for y in range(HEIGHT) for x in range(WIDTH)])

    def add(name, data, orientation=1, with_bmp=True):
        made[name + ".jpg"] = data
        if with_bmp:
            made[name + ".bmp"] = decoded_bmp(data, orientation)

    add("baseline", pillow_jpeg(rgb, quality=90))
    add("progressive", pillow_jpeg(rgb, quality=90, progressive=True))
    add("grey", pillow_jpeg(rgb.convert("L"), quality=90))
    cmyk = rgb.convert("CMYK")
    adobe = pillow_jpeg(cmyk, quality=95)
    add("cmyk-adobe", adobe)
    add("cmyk", strip_app14(adobe))
    for orientation in range(1, 9):
        add(f"orientation{orientation}", pillow_jpeg(rgb, quality=90, exif=exif(orientation, orientation % 2 == 0)),
            orientation)
    # Large enough to be decoded at 1/8 on the sign: 256 x 24 takes it at 32 x 24. The
    # tests compare it with its own decoding at full size (no BMP: it would be 900 KB).
    large = Image.new("RGB", (640, 480))
    large.putdata([((x * 255) // 639, (y * 255) // 479, ((x // 40 + y // 40) % 2) * 255)
                   for y in range(480) for x in range(640)])
    add("large", pillow_jpeg(large, quality=90), with_bmp=False)
    return made


def seeds(made):
    return {name.replace(".", "_") + ".seed": data for name, data in made.items()
            if name.endswith((".png", ".jpg")) and name != "huge.png"}


def main(argv):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    made = pngs()
    made.update(jpegs())
    outputs = {os.path.join(root, "tests", "data", "pictures"): made,
               os.path.join(root, "fuzz", "picture_corpus"): seeds(made)}
    # Other scripts' pictures lie beside these (GIF, WebP): only these are checked.
    fixture_files.write_or_check("make-test-pictures", outputs, argv)


if __name__ == "__main__":
    main(sys.argv)
