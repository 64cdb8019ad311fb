#!/usr/bin/env python3
"""Makes the GIF and WebP fixtures of the picture tests (tests/data/pictures/, beside
the PNG and JPEG ones of make-test-pictures.py).

Pillow writes the animations and reads every frame back as it composes it; each frame
is kept beside its file as a 32-bit BMP with an alpha mask (BITMAPV4HEADER, written here
byte by byte), which the tests read through the BMP reader and compare with what the
GIF and WebP readers make of that frame. They are made once and committed, small as they
are, rather than at test time: the unit tests, the sanitizer builds and the Windows
executables under Wine then need no Python, and `check` (a ctest) makes them again and
compares them byte for byte, so that they never drift from this script. The pictures go
to fuzz/picture_corpus as seeds too (NAME_EXT.seed, the file as it is).

  make-test-animations.py          writes the pictures and their frames
  make-test-animations.py check    fails unless they hold exactly what it would write
Needs Pillow with WebP (Debian: python3-pil).
"""
import io
import os
import struct
import sys

from PIL import Image, ImageSequence
import fixture_files


def palette_frame(size, palette, draw):
    """A palette picture: `palette` a list of (r, g, b), `draw(x, y)` the index there."""
    im = Image.new("P", size)
    flat = [c for colour in palette for c in colour]
    im.putpalette(flat + [0] * (768 - len(flat)))
    im.putdata([draw(x, y) for y in range(size[1]) for x in range(size[0])])
    return im


def gif_animation():
    # Index 0 is transparent in every frame: with it, Pillow clears what a frame of
    # disposal 2 covered to transparent, as browsers do (and the reader); without, it
    # fills it with the background colour. Each frame has a palette of its own, so that
    # the later ones carry local colour tables. Disposal 0, 1, 2, 3 in turn, then a
    # frame drawn over what they leave; Pillow crops the third to the part it changes.
    size = (20, 18)
    frames = [
        palette_frame(size, [(0, 0, 0), (255, 0, 0), (0, 0, 255)],
                      lambda x, y: 0 if x < 3 else (1 if (x + y) % 3 else 2)),
        palette_frame(size, [(0, 0, 0), (0, 255, 0), (255, 255, 0)],
                      lambda x, y: 1 if 4 <= x < 12 and 2 <= y < 9 else (2 if x == y else 0)),
        palette_frame(size, [(0, 0, 0), (0, 128, 255), (255, 255, 255)],
                      lambda x, y: 1 if 8 <= x < 16 and 6 <= y < 14 else 0),
        palette_frame(size, [(0, 0, 0), (255, 0, 255), (10, 20, 30)],
                      lambda x, y: 2 if 2 <= x < 18 and 10 <= y < 16 else (1 if y == 1 else 0)),
        palette_frame(size, [(0, 0, 0), (200, 100, 50)],
                      lambda x, y: 1 if x % 5 == 0 else 0),
    ]
    out = io.BytesIO()
    frames[0].save(out, "GIF", save_all=True, append_images=frames[1:], transparency=0, disposal=[0, 1, 2, 3, 1],
                   duration=100, loop=0, optimize=False)
    return out.getvalue()


def gif_interlaced():
    # Pillow interlaces a picture of one frame, from 16 rows on (not an animation's frames).
    im = palette_frame((20, 18), [(0, 0, 0), (250, 128, 1), (3, 90, 200), (255, 255, 255)],
                       lambda x, y: (y * 7 + x // 4) % 4)
    out = io.BytesIO()
    im.save(out, "GIF", transparency=0, interlace=True)
    return out.getvalue()


def gif_still():
    im = palette_frame((5, 4), [(0, 0, 0), (12, 34, 56), (255, 255, 255)],
                       lambda x, y: (x + 2 * y) % 3)
    out = io.BytesIO()
    im.save(out, "GIF", transparency=0, interlace=False)
    return out.getvalue()


def rgba_frame(size, draw):
    im = Image.new("RGBA", size)
    im.putdata([draw(x, y) for y in range(size[1]) for x in range(size[0])])
    return im


def webp_frames():
    size = (17, 11)
    return [
        rgba_frame(size, lambda x, y: (x * 15, y * 23, 200, 255 if x < 9 else 128)),
        rgba_frame(size, lambda x, y: (255, 0, 0, 255) if 3 <= x < 10 and 2 <= y < 8 else (0, 0, 0, 0)),
        rgba_frame(size, lambda x, y: (0, 255, 0, 90) if 6 <= x < 15 else (0, 0, 0, 0)),
        rgba_frame(size, lambda x, y: (0, 0, 255, 255) if y == 5 else (20, 30, 40, 255) if x == 2 else (0, 0, 0, 0)),
    ]


def webp_animation(lossless):
    frames = webp_frames()
    out = io.BytesIO()
    frames[0].save(out, "WEBP", save_all=True, append_images=frames[1:], duration=100, loop=0, lossless=lossless,
                   quality=80, method=0, background=(0, 0, 0, 0), allow_mixed=False)
    return out.getvalue()


def webp_still(mode, lossless):
    im = rgba_frame((13, 9), lambda x, y: (x * 19, 255 - y * 28, (x * y) % 256, 60 + x * 15))
    if mode == "RGB":
        im = im.convert("RGB")
    out = io.BytesIO()
    im.save(out, "WEBP", lossless=lossless, quality=75, method=0)
    return out.getvalue()


def bmp32(im):
    """A 32-bit BMP with a BITMAPV4HEADER and bit fields, alpha kept: rows bottom-up."""
    im = im.convert("RGBA")
    width, height = im.size
    pixels = im.tobytes()
    rows = []
    for y in reversed(range(height)):
        row = pixels[y * width * 4:(y + 1) * width * 4]
        rows.append(b"".join(bytes((row[i + 2], row[i + 1], row[i], row[i + 3])) for i in range(0, len(row), 4)))
    data = b"".join(rows)
    header_size = 108
    offset = 14 + header_size
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, 32, 3, len(data), 2835, 2835, 0, 0)
    masks = struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    colour_space = struct.pack("<I", 0x73524742) + bytes(36) + bytes(12)  # 'sRGB', no end points or gamma
    return file_header + info + masks + colour_space + data


def frames_of(data):
    with Image.open(io.BytesIO(data)) as im:
        return [bmp32(frame.convert("RGBA")) for frame in ImageSequence.Iterator(im)]


def pictures():
    return {
        "anim.gif": gif_animation(),
        "still.gif": gif_still(),
        "interlaced.gif": gif_interlaced(),
        "anim-lossless.webp": webp_animation(True),
        "anim-lossy.webp": webp_animation(False),
        "lossless.webp": webp_still("RGBA", True),
        "lossy.webp": webp_still("RGB", False),
        "alpha.webp": webp_still("RGBA", False),
    }


def fixtures(made):
    files = dict(made)
    for name, data in made.items():
        for number, frame in enumerate(frames_of(data), start=1):
            files[f"{name}.{number}.bmp"] = frame
    return files


def seeds(made):
    return {name.replace(".", "_") + ".seed": data for name, data in made.items()}


def main(argv):
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    made = pictures()
    outputs = {os.path.join(root, "tests", "data", "pictures"): fixtures(made),
               os.path.join(root, "fuzz", "picture_corpus"): seeds(made)}
    # Other scripts' pictures lie beside these (PNG, JPEG): only these are checked.
    fixture_files.write_or_check("make-test-animations", outputs, argv)


if __name__ == "__main__":
    main(sys.argv)
