#!/usr/bin/env python3
"""Writes the pictures of the graphics screen test and the picture the screen is expected to show.

The PNG is drawn with ImageMagick; the "RAW" bitmaps are written from their layout (header "RAW" + mode digit,
width, height and block size as 32-bit little-endian, RGB565 pixels row by row, the plane after the pixels
padded to 4 bytes). The expected picture is composed here from ImageMagick's own decoding of the PNG, with the
blends computed from their formulas, and written as a PNG by ImageMagick. Run it in this folder."""
import struct
import subprocess

W, H = 240, 140  # the compared area, from screen row 60


def magick(*args, data=None):
    return subprocess.run(["convert", *args], input=data, stdout=subprocess.PIPE, check=True).stdout


magick("-size", "12x12", "xc:#3060c0", "-fill", "#f0a000", "-draw", "rectangle 0,0 3,11", "-fill", "#20c040",
       "-draw", "rectangle 8,0 11,11", "-fill", "#c02080", "-draw", "rectangle 0,0 11,3", "-fill", "white",
       "-draw", "point 6,6", "-fill", "black", "-draw", "point 5,9", "PNG24:tile.png")
rgb = magick("tile.png", "-depth", "8", "rgb:-")
tile = [[tuple(rgb[(y * 12 + x) * 3:(y * 12 + x) * 3 + 3]) for x in range(12)] for y in range(12)]

# An 8 x 6 picture with an alpha channel (no pixel fully transparent, so no encoder may drop its colour), written by
# ImageMagick as a 32-bit PNG and read back the same way.
DW, DH = 8, 6
ALPHAS = [255, 200, 128, 60, 254, 8, 250, 100]
deep_in = bytearray()
for y in range(DH):
    for x in range(DW):
        deep_in += bytes([x * 32, 40 * y + 20, 200 - 20 * x, ALPHAS[(x + y) % 8]])
magick("-size", f"{DW}x{DH}", "-depth", "8", "rgba:-", "PNG32:deep.png", data=bytes(deep_in))
rgba = magick("deep.png", "-depth", "8", "rgba:-")
deep = [[tuple(rgba[(y * DW + x) * 4:(y * DW + x) * 4 + 4]) for x in range(DW)] for y in range(DH)]


def to565(c):
    r, g, b = c
    return (r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3


def split(v):
    return (v | v << 16) & 0x07E0F81F


def blend(s, d, level):
    S, D = split(s), split(d)
    R = ((((S - D) & 0xFFFFFFFF) * level & 0xFFFFFFFF) >> 5) + D & 0x07E0F81F
    return (R | R >> 16) & 0xFFFF


def eighths(s, d, k):
    M1, M2, M3 = 0x7BEF, 0x39E7, 0x18E3
    f = {0: d, 1: (s >> 3 & M3) + (d - (d >> 3 & M3)), 2: (s >> 2 & M2) + (d - (d >> 2 & M2)),
         3: (s >> 2 & M2) + (s >> 3 & M3) + (d - ((d >> 2 & M2) + (d >> 3 & M3))), 4: (s >> 1 & M1) + (d >> 1 & M1),
         5: (d >> 2 & M2) + (d >> 3 & M3) + (s - ((s >> 2 & M2) + (s >> 3 & M3))),
         6: (d >> 2 & M2) + (s - (s >> 2 & M2)), 7: (d >> 3 & M3) + (s - (s >> 3 & M3)), 8: s}
    return f[k] & 0xFFFF


screen = [[0xFFFF] * W for _ in range(H)]


def put(x, y, v):
    if 0 <= x < W and 0 <= y < H:
        screen[y][x] = v


def rect(x0, y0, w, h, f):
    for y in range(h):
        for x in range(w):
            put(x0 + x, y0 + y, f(x, y, screen[y0 + y][x0 + x] if 0 <= y0 + y < H and 0 <= x0 + x < W else 0))


def band(pos, length, lo, hi, size):
    """Source index of a nine-region axis: the low border, repeated middle, high border."""
    if pos < lo:
        return pos
    if pos >= length - hi:
        return size - (length - pos)
    return lo + (pos - lo) % (size - lo - hi)


# Fills: red at alpha 128 (level 16), blue at 250 (opaque), green at 0 (nothing).
rect(0, 0, 20, 20, lambda x, y, d: blend(0xF800, d, 16))
rect(20, 0, 20, 20, lambda x, y, d: 0x001F)
# Nine regions, margins 4, into 40 x 30 at (0, 30).
rect(0, 30, 40, 30, lambda x, y, d: to565(tile[band(y, 30, 4, 4, 12)][band(x, 40, 4, 4, 12)]))
# Vertical three-slice, margins 4 top and bottom, into 20 x 30 at (50, 30): only the image's 12 columns.
rect(50, 30, 12, 30, lambda x, y, d: to565(tile[band(y, 30, 4, 4, 12)][x]))
# Aligned in the centre of 30 x 30 at (80, 30).
rect(89, 39, 12, 12, lambda x, y, d: to565(tile[y][x]))
# Stretched to 24 x 36 at (120, 30) by 16.16 steps (12 << 16) / 24 and (12 << 16) / 36; the second falls just short
# of a third, so every third row boundary comes one row late.
sx, sy = (12 << 16) // 24, (12 << 16) // 36
rect(120, 30, 24, 36, lambda x, y, d: to565(tile[(y * sy) >> 16][(x * sx) >> 16]))
# Unscaled part (2, 2, 8, 6) of the image at (160, 30).
rect(160, 30, 8, 6, lambda x, y, d: to565(tile[2 + y][2 + x]))

# Horizontal three-slice, margins 4 left and right, into 40 x 20 at (170, 0): only the image's 12 rows.
rect(170, 0, 40, 12, lambda x, y, d: to565(tile[y][band(x, 40, 4, 4, 12)]))


def level(a):
    return 32 if a >= 254 else (a >> 3 if a >= 0 else 0)


def over(p, d, g):
    """A 32-bit pixel over d with the global alpha g: skipped when its alpha less (255 - g) gives level 0."""
    a = p[3] - (255 - g)
    return d if a <= 0 or level(a) == 0 else blend(to565(p[:3]), d, level(a))


# The tile made 24 x 24 by the platform (nearest neighbour, each pixel twice), a 16-bit picture copied.
rect(40, 70, 24, 24, lambda x, y, d: to565(tile[y // 2][x // 2]))
# The 32-bit picture unscaled at global alpha 255 and 200, made 16 x 12 by the platform (opaque, its colours only),
# and stretched to 20 x 15 while drawing by 16.16 steps, blended.
rect(70, 70, DW, DH, lambda x, y, d: over(deep[y][x], d, 255))
rect(80, 70, DW, DH, lambda x, y, d: over(deep[y][x], d, 200))
rect(90, 70, 16, 12, lambda x, y, d: to565(deep[y // 2][x // 2][:3]))
dx, dy = (DW << 16) // 20, (DH << 16) // 15
rect(110, 70, 20, 15, lambda x, y, d: over(deep[(y * dy) >> 16][(x * dx) >> 16], d, 255))

# "RAW" bitmaps of 4 x 4 in modes 0, 1 and 2 at (0, 70), (10, 70), (20, 70).
pixels = [0xF800, 0x07E0, 0x001F, 0x0000, 0x8410, 0xFFE0, 0x07FF, 0xF81F] * 2
mask = bytes([0b10100101, 0b01011010])  # bit i of byte i / 8 set: pixel i transparent
levels = bytes([0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 8, 4, 2, 6, 0, 8])


def raw_block(mode, plane):
    body = struct.pack("<16H", *pixels)
    block = b"RAW" + mode + struct.pack("<III", 4, 4, 16 + len(body) + len(plane)) + body + plane
    return block


for name, mode, plane in (("raw0.raw", b"0", b""), ("raw1.raw", b"1", mask), ("raw2.raw", b"2", levels)):
    with open(name, "wb") as f:
        f.write(raw_block(mode, plane))
rect(0, 70, 4, 4, lambda x, y, d: pixels[y * 4 + x])
rect(10, 70, 4, 4, lambda x, y, d: d if mask[(y * 4 + x) // 8] >> ((y * 4 + x) % 8) & 1 else pixels[y * 4 + x])
rect(20, 70, 4, 4, lambda x, y, d: d if levels[y * 4 + x] > 8 else eighths(pixels[y * 4 + x], d, levels[y * 4 + x]))

out = bytearray()
for row in screen:
    for v in row:
        r, g, b = v >> 11 & 31, v >> 5 & 63, v & 31
        out += bytes([r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2])
magick("-size", f"{W}x{H}", "-depth", "8", "rgb:-", "PNG24:scene_expected.png", data=bytes(out))
