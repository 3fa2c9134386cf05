#!/usr/bin/env python3
"""Expected RAW0 frames of pictures from ImageMagick's raw RGB output: each pixel turned into RGB565 the way the
handset's imaging turns 8-bit channels into it (the top 5, 6 and 5 bits), little-endian, after the 16-byte header.

usage: ximage_frames.py RGB_FILE WIDTH HEIGHT OUT_FILE
"""
import struct
import sys

rgb_path, width, height, out_path = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
with open(rgb_path, "rb") as f:
    rgb = f.read()
if len(rgb) != width * height * 3:
    sys.exit("%s holds %d bytes, not %d x %d x 3" % (rgb_path, len(rgb), width, height))
pixels = bytearray()
for i in range(width * height):
    r, g, b = rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]
    pixels += struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
total = 16 + len(pixels)
with open(out_path, "wb") as f:
    f.write(b"RAW0" + struct.pack("<III", width, height, total) + bytes(pixels))
