#!/usr/bin/env python3
"""Draws samples/photo.bmp, the photo-like sample for img_zeltra_fit.

    samples/make_photo.py [PATH]     (default: photo.bmp beside this script)

A 640 x 240 24-bit BMP: an evening sky that runs from deep blue to orange, a sun with a
soft glow, blurred clouds, two hills with anti-aliased ridges and the word ZELTRA in
anti-aliased strokes, with a little grain. Everything a photograph gives the fitting
to get wrong: gradients that banding shows, soft edges, thin bright lines. Drawn from
nothing but this file (the standard library; the grain from a fixed integer sequence),
so running it again gives the committed file back.
"""

import math
import os
import struct
import sys

WIDTH = 640
HEIGHT = 240


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def smooth(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def sky(y):
    # Deep blue at the top, violet, then orange towards the horizon.
    stops = [(0, (18, 32, 92)), (70, (70, 60, 140)), (130, (210, 110, 120)), (175, (250, 170, 80))]
    for (y0, c0), (y1, c1) in zip(stops, stops[1:]):
        if y <= y1:
            return mix(c0, c1, smooth((y - y0) / (y1 - y0)))
    return stops[-1][1]


def hill(x, base, amplitude, phase):
    return base - amplitude * (0.6 * math.sin(x / 97.0 + phase) + 0.4 * math.sin(x / 41.0 + 2.0 * phase))


# The letters as polylines in a 10 x 14 cell, top-left origin.
LETTERS = {
    "Z": [[(0, 0), (10, 0), (0, 14), (10, 14)]],
    "E": [[(10, 0), (0, 0), (0, 14), (10, 14)], [(0, 7), (7, 7)]],
    "L": [[(0, 0), (0, 14), (10, 14)]],
    "T": [[(0, 0), (10, 0)], [(5, 0), (5, 14)]],
    "R": [[(0, 14), (0, 0), (7, 0), (10, 2), (10, 5), (7, 7), (0, 7)], [(5, 7), (10, 14)]],
    "A": [[(0, 14), (5, 0), (10, 14)], [(2, 9), (8, 9)]],
}


def text_segments(word, left, top, scale):
    segments = []
    for index, letter in enumerate(word):
        x0 = left + index * 14 * scale
        for line in LETTERS[letter]:
            points = [(x0 + px * scale, top + py * scale) for px, py in line]
            segments.extend(zip(points, points[1:]))
    return segments


def segment_distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - ax - t * dx, py - ay - t * dy)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "photo.bmp")
    sun_x, sun_y, sun_r = 470.0, 118.0, 30.0
    clouds = [(150, 52, 70, 12, 0.55), (250, 40, 55, 9, 0.45), (560, 70, 60, 10, 0.5), (380, 92, 90, 7, 0.35)]
    segments = text_segments("ZELTRA", 40, 150, 3.0)
    half_stroke = 2.6
    seed = 12345
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            cx, cy = x + 0.5, y + 0.5
            colour = sky(cy)
            # The sun's glow, then its disc with an edge one pixel wide.
            distance = math.hypot(cx - sun_x, cy - sun_y)
            colour = mix(colour, (255, 220, 150), 0.6 * math.exp(-max(distance - sun_r, 0.0) / 28.0))
            colour = mix(colour, (255, 245, 215), min(max(sun_r - distance + 0.5, 0.0), 1.0))
            for ccx, ccy, rx, ry, alpha in clouds:
                d = ((cx - ccx) / rx) ** 2 + ((cy - ccy) / ry) ** 2
                colour = mix(colour, (240, 200, 210), alpha * math.exp(-2.0 * d))
            # Two hills, the far one bluish, the near one dark green and lighter at its ridge.
            far = hill(cx, 170.0, 18.0, 0.7)
            colour = mix(colour, mix((60, 70, 120), (40, 50, 90), smooth((cy - far) / 60.0)), min(max(cy - far + 0.5, 0.0), 1.0))
            near = hill(cx + 300.0, 200.0, 14.0, 2.1)
            colour = mix(colour, mix((50, 110, 50), (10, 40, 20), smooth((cy - near) / 40.0)), min(max(cy - near + 0.5, 0.0), 1.0))
            # The word, light strokes with anti-aliased edges.
            if 30 <= x <= 300 and 140 <= y <= 205:
                d = min(segment_distance(cx, cy, a, b) for a, b in segments)
                colour = mix(colour, (250, 250, 235), min(max(half_stroke - d + 0.5, 0.0), 1.0))
            pixel = []
            for channel in colour:
                seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
                grain = (seed >> 16) % 5 - 2
                pixel.append(min(max(int(channel + 0.5) + grain, 0), 255))
            row += bytes((pixel[2], pixel[1], pixel[0]))
        rows.append(bytes(row))
    image = b"".join(reversed(rows))  # BMP rows are bottom-up; 640 * 3 needs no padding
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(image), 0, 0, 14 + 40)
    info = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(image), 2835, 2835, 0, 0)
    with open(path, "wb") as out:
        out.write(header + info + image)


if __name__ == "__main__":
    main()
