#!/usr/bin/python3
"""Writes a photograph-like picture for bench/run.sh: smooth gradients under fine noise,
which compress as photographs do (neither flat nor random).

    make_photo.py WIDTH HEIGHT PATH     PATH ending in .jpg (quality 90, 4:2:0) or .png
"""
import sys

from PIL import Image


def photo(width, height):
    across = Image.linear_gradient("L").rotate(90).resize((width, height))
    round_ = Image.radial_gradient("L").resize((width, height))
    noise = Image.effect_noise((width, height), 24)
    red = Image.blend(across, noise, 0.25)
    green = Image.blend(round_, noise, 0.25)
    blue = Image.blend(across.transpose(Image.Transpose.FLIP_LEFT_RIGHT), round_, 0.5)
    return Image.merge("RGB", (red, green, blue))


def main():
    width, height, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    picture = photo(width, height)
    if path.lower().endswith(".jpg"):
        picture.save(path, "JPEG", quality=90, subsampling="4:2:0")
    else:
        # The fastest level: the picture is the test, not how small its file is.
        picture.save(path, "PNG", compress_level=1)


main()
