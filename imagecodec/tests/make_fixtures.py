#!/usr/bin/env python3
"""Fixture encoder for the PICTA tests.

Makes small pictures with ImageMagick, Python's zlib and cjpeg, encodes them as SIS and SAF
streams following the byte layouts of the formats, and writes, for every frame, the pixels a
16-bit and a 24-bit display must show. Written from the stream layouts alone: it shares no code
with the decoder.

Output folder: *.sis / *.saf streams, *.e16 (little-endian RGB565 words) and *.e24
(little-endian 0x00RRGGBB words) expected frames, *.jpg pictures whose entropy-coded data the
JPEG payloads carry, and manifest.txt:
    stream NAME FILE WIDTH HEIGHT FRAMES
    frame INDEX DELAY E16 E24            expected pixels of frame INDEX
    jpeg X Y FILE                        part of the last frame is FILE as libjpeg decodes it
"""

import math
import os
import struct
import subprocess
import sys
import zlib


# ---------------------------------------------------------------- pictures

def magick(args, fmt):
    return subprocess.run(["convert"] + args + ["-depth", "8", fmt + ":-"], check=True,
                          stdout=subprocess.PIPE).stdout


def parse_netpbm(data):
    """Width, height, maxval and raster of a binary PBM, PGM or PPM."""
    fields, pos = [], 2
    need = 2 if data[:2] == b"P4" else 3
    while len(fields) < need:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(int(data[start:pos]))
    pos += 1
    return fields[0], fields[1], (fields[2] if need == 3 else 1), data[pos:]


def mono_picture(w, h, draw):
    """Rows of 0 (white) / 1 (black) pixels."""
    pw, ph, _, raster = parse_netpbm(magick(["-size", "%dx%d" % (w, h), "xc:white", "-fill", "black"] +
                                            sum([["-draw", d] for d in draw], []), "pbm"))
    stride = (pw + 7) // 8
    return [[(raster[y * stride + x // 8] >> (7 - x % 8)) & 1 for x in range(pw)] for y in range(ph)]


def grey4_picture(w, h, source):
    """Rows of grey levels 0 (white) .. 3 (black)."""
    pw, ph, maxval, raster = parse_netpbm(magick(["-size", "%dx%d" % (w, h), source], "pgm"))
    return [[3 - raster[y * pw + x] * 4 // (maxval + 1) for x in range(pw)] for y in range(ph)]


def rgb_picture(w, h, args):
    """Rows of (r, g, b) tuples."""
    pw, ph, _, raster = parse_netpbm(magick(["-size", "%dx%d" % (w, h)] + args, "ppm"))
    return [[tuple(raster[3 * (y * pw + x):3 * (y * pw + x) + 3]) for x in range(pw)] for y in range(ph)]


def to565(rgb):
    r, g, b = rgb
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def to332(rgb):
    r, g, b = rgb
    return (r & 0xE0) | (g >> 3 & 0x1C) | b >> 6


def wide565(v):
    return (v >> 11) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3


def narrow332(v):
    return (v & 0xE0) << 8 | (v & 0x1C) << 6 | (v & 0x03) << 3


def wide332(v):
    return (v & 0xE0) << 16 | (v & 0x1C) << 11 | (v & 0x03) << 6


def flip_lr(rows):
    return [list(reversed(r)) for r in rows]


def flip_tb(rows):
    return [list(r) for r in reversed(rows)]


def unrotate(rows):
    """The bitmap that a quarter turn counter-clockwise (x' = y, y' = w - 1 - x) makes into rows."""
    h, w = len(rows), len(rows[0])
    # Source s has width h and height w; s(x, y) lands at (y, h - 1 - x).
    return [[rows[h - 1 - x][y] for x in range(h)] for y in range(w)]


def unturn(rows):
    """The object bitmap that a placement turned by a quarter (rotation step 64) shows as rows."""
    h, w = len(rows), len(rows[0])
    return [[rows[c][w - 1 - r] for c in range(h)] for r in range(w)]


def crop(rows, x, y, w, h):
    return [r[x:x + w] for r in rows[y:y + h]]


# ---------------------------------------------------------------- bits

class MsbBits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def put_string(self, s):
        self.bits.extend(int(c) for c in s)

    def align(self):
        while len(self.bits) % 8:
            self.bits.append(0)

    def tobytes(self):
        self.align()
        return bytes(int("".join(map(str, self.bits[i:i + 8])), 2) for i in range(0, len(self.bits), 8))


# ---------------------------------------------------------------- SIS, bit-packed

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,
          7, 14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31,
          39, 46, 53, 60, 61, 54, 47, 55, 62, 63]

# Run codes: fax white terminating codes and make-up 64; fax black codes with the format's own
# codes for 14, 17-21 and 64.
WHITE = ["00110101", "000111", "0111", "1000", "1011", "1100", "1110", "1111", "10011", "10100", "00111", "01000",
         "001000", "000011", "110100", "110101", "101010", "101011", "0100111", "0001100", "0001000", "0010111",
         "0000011", "0000100", "0101000", "0101011", "0010011", "0100100", "0011000", "00000010", "00000011",
         "00011010", "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111",
         "00101000", "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101",
         "00001010", "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101",
         "01011000", "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011",
         "00110100", "11011"]
BLACK = [None, "010", "11", "10", "011", "0011", "0010", "00011", "000101", "000100", "0000100", "0000101",
         "0000111", "00000100", "00000001", "000011000", "0000010111", "0000001000", "00001100111",
         "00001101000", "00001101100", "00001101110", "00000110111", "00000101000", "00000010111",
         "00000011000", "000011001010", "000011001011", "000011001100", "000011001101", "000001101000",
         "000001101001", "000001101010", "000001101011", "000011010010", "000011010011", "000011010100",
         "000011010101", "000011010110", "000011010111", "000001101100", "000001101101", "000011011010",
         "000011011011", "000001010100", "000001010101", "000001010110", "000001010111", "000001100100",
         "000001100101", "000001010010", "000001010011", "000000100100", "000000110111", "000000111000",
         "000000100111", "000000101000", "000001011000", "000001011001", "000000101011", "000000101100",
         "000001011010", "000001100110", "000001100111", "000001111"]


def block_pixels(rows, bx, by):
    return [rows[by * 8 + n // 8][bx * 8 + n % 8] for n in range(64)]


def run_coded(pixels):
    """Bit string of a run-coded block, or None when a run has no code."""
    scan = [pixels[ZIGZAG[k]] for k in range(64)]
    out = str(scan[0])
    k = 0
    while k < 64:
        colour, run = scan[k], 1
        while k + run < 64 and scan[k + run] == colour:
            run += 1
        out += (BLACK if colour else WHITE)[run]
        k += run
    return out


def raw_coded(pixels):
    return "".join(str(pixels[ZIGZAG[k]]) for k in range(64))


def block_coding(pixels):
    """The shorter of the two codings, with its mode bit."""
    run = run_coded(pixels)
    return (1, run) if len(run) < 64 else (0, raw_coded(pixels))


def key_sprite(bits, rows):
    wb, hb = len(rows[0]) // 8, len(rows) // 8
    bits.put(wb, 5)
    bits.put(hb, 4)
    codings = [block_coding(block_pixels(rows, i % wb, i // wb)) for i in range(wb * hb)]
    for mode, _ in codings:
        bits.put(mode, 1)
    for _, code in codings:
        bits.put_string(code)


def delta_sprite(bits, old, new, index_bits):
    wb = len(old[0]) // 8
    changed = [i for i in range(wb * (len(old) // 8))
               if block_pixels(old, i % wb, i // wb) != block_pixels(new, i % wb, i // wb)]
    bits.put(0, 9)
    bits.put(1 if changed else 0, 1)
    if not changed:
        return
    for i in changed:
        mode, code = block_coding(block_pixels(new, i % wb, i // wb))
        bits.put(i, index_bits)
        bits.put(mode, 1)
        bits.put_string(code)
    bits.put((1 << index_bits) - 1, index_bits)


def sign_magnitude(v, n):
    return v if v >= 0 else (1 << (n - 1)) | -v


def make_sis_bits():
    w, h = 64, 40
    base = mono_picture(w, h, ["circle 20,20 20,4", "rectangle 36,6 58,30", "line 0,39 63,0"])
    patched = [list(r) for r in base]
    for y in range(8, 24):
        for x in range(40, 56):
            patched[y][x] ^= 1
    badge = mono_picture(16, 24, ["rectangle 0,0 15,23", "circle 8,12 8,16"])  # its border is black
    badge = [[1 if (x in (0, 15) or y in (0, 23)) else v for x, v in enumerate(r)] for y, r in enumerate(badge)]
    arrow = mono_picture(24, 16, ["polygon 0,8 16,0 16,5 23,5 23,11 16,11 16,15"])
    delay, layers, index_bits = 5, 2, 6

    bits = MsbBits()
    frames = 4
    for value, n in [(frames, 5), (0, 5), (w // 8, 5), (h // 8, 4), (0, 1), (4 - 1, 5), (index_bits, 3), (0, 1),
                     (delay, 4), (layers, 3), (0, 4)]:
        bits.put(value, n)
    key_sprite(bits, base)                           # sprite 0
    delta_sprite(bits, base, patched, index_bits)     # sprite 1: base with a patched square
    key_sprite(bits, flip_lr(badge))                  # sprite 2: drawn mirrored
    key_sprite(bits, unrotate(arrow))                 # sprite 3: drawn turned

    def frame(invert, placements):
        bits.put(invert, 1)
        for s in range(4):
            bits.put(1 if s in placements else 0, 1)
        for s in range(4):
            if s in placements:
                layer, x, y, vflip, hflip, rotate = placements[s]
                bits.put(layer, 3)
                bits.put(sign_magnitude(x, 8), 8)
                bits.put(sign_magnitude(y, 7), 7)
                bits.put_string("%d%d%d0" % (vflip, hflip, rotate))

    frame(0, {0: (0, 0, 0, 0, 0, 0)})
    frame(0, {1: (0, 0, 0, 0, 0, 0)})
    # Layer 0 sets black pixels; the badge on layer 1 is opaque inside its black border.
    frame(0, {0: (0, 0, 0, 0, 0, 0), 2: (1, 44, 12, 0, 1, 0), 3: (0, -4, 30, 0, 0, 1)})
    frame(1, {0: (0, 0, 0, 0, 0, 0)})
    stream = b"SIS" + bits.tobytes()

    f2 = [list(r) for r in base]
    for y, r in enumerate(arrow):
        for x, v in enumerate(r):
            if 0 <= x - 4 < w and 0 <= 30 + y < h and v:
                f2[30 + y][x - 4] = 1
    for y, r in enumerate(badge):
        for x, v in enumerate(r):
            f2[12 + y][44 + x] = v
    expected = [base, patched, f2, [[1 - v for v in r] for r in base]]
    return stream, w, h, [(delay, [[3 * v for v in r] for r in e]) for e in expected]


# ---------------------------------------------------------------- SIS, byte-aligned

def encode_plane(plane):
    """The adaptive run-length coding of one bit plane, mirroring the decoder's state."""
    h, w = len(plane), len(plane[0])
    pred, k = [0] * 8, [0] * 8
    codes, open_runs, state = [], {}, {"read": 0}

    def adapt(c):
        if k[c] > 0:
            k[c] -= 1
        else:
            pred[c] ^= 1

    for y in range(h):
        for x in range(w):
            if y == 0:
                c = 0 if x == 0 else plane[y][x - 1]
            elif x == 0:
                c = plane[y - 1][x] << 1
            else:
                c = plane[y - 1][x - 1] << 2 | plane[y - 1][x] << 1 | plane[y][x - 1]
            kv, bit = k[c], plane[y][x]
            if kv in open_runs:
                slot, matches = open_runs.pop(kv)
                if bit == pred[c]:
                    matches += 1
                    if matches == 1 << kv:
                        codes[slot] = "0"
                        k[c] = min(15, k[c] + 1)
                    else:
                        open_runs[kv] = (slot, matches)
                else:
                    codes[slot] = "1" + (format(matches, "0%db" % kv) if kv else "")
                    adapt(c)
                continue
            if state["read"] == 32:
                for slot, _ in open_runs.values():
                    codes[slot] = "0"
                open_runs.clear()
                state["read"] = 0
            state["read"] += 1
            slot = len(codes)
            codes.append(None)
            if bit == pred[c]:
                if kv == 0:
                    codes[slot] = "0"
                    k[c] = min(15, k[c] + 1)
                else:
                    open_runs[kv] = (slot, 1)
            else:
                codes[slot] = "1" + "0" * kv
                adapt(c)
    for slot, _ in open_runs.values():
        codes[slot] = "0"
    return "".join(codes)


def encode_bitmap(rows):
    """Two Gray-coded bit planes: the high bit, then low XOR high."""
    high = [[v >> 1 for v in r] for r in rows]
    low = [[(v & 1) ^ (v >> 1) for v in r] for r in rows]
    return encode_plane(high) + encode_plane(low)


def make_sis_bytes():
    w, h = 48, 32
    pic = grey4_picture(w, h, "radial-gradient:white-black")
    pic = [[(v + (1 if (x // 8 + y // 8) % 3 == 0 else 0)) % 4 for x, v in enumerate(r)] for y, r in enumerate(pic)]
    patched = [list(r) for r in pic]
    for y in range(8, 24):
        for x in range(16, 40):
            patched[y][x] = (x + y) % 4
    tile = grey4_picture(16, 16, "gradient:white-black")
    tile = [[(v + x // 4) % 4 for x, v in enumerate(r)] for r in tile]
    # A ring of levels 1-3 around a white inside, and white corners: on a layer above 0 its
    # silhouette (the white inside too) covers what lies below, the corners leave it.
    ring = [[0 if abs(((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5 - 5.5) > 1.6 else 1 + (x + y) % 3
             for x in range(16)] for y in range(16)]
    ring[2][12] = 0
    frames, delays = 5, [7, 9, 11, 13, 15]

    out = bytearray(b"SIS")
    out += bytes([0, 0, 0, w, h, 0, frames, 0, 0, 0x80]) + bytes(delays)
    out += bytes([2, 0, 2, 1, 4])  # layers, flags, depth 2, coded objects, four objects

    def plain_object(rows, cache, mode):
        bits = MsbBits()
        bits.put_string(encode_bitmap(rows))
        data = bits.tobytes()
        return bytes([0x80 if cache else 0, mode << 4, len(rows[0]) // 8, len(rows) // 8]) + \
            struct.pack(">H", len(data)) + data

    out += plain_object(pic, True, 1)                           # object 1
    band = crop(patched, 16, 8, 24, 16)                          # blocks 8 .. 16 of a 6-block-wide object
    bits = MsbBits()
    bits.put(1 * 6 + 2, 8)
    bits.put(2 * 6 + 4, 8)
    bits.put_string(encode_bitmap(band))
    bands = bits.tobytes()
    out += bytes([0x80, 0x80 | 1, 0x80]) + struct.pack(">HH", 1, len(bands)) + bands   # object 2
    out += plain_object(unrotate(flip_tb(tile)), False, 1)      # object 3, drawn turned and flipped
    out += plain_object(ring, False, 0)                         # object 4, drawn as a silhouette

    def frame(flags, background, placements):
        rec = bytes([flags | (0x20 if background is not None else 0)])
        if background is not None:
            rec += bytes([background])
        rec += bytes([len(placements)])
        for obj, layer, pflags, x, y in placements:
            rec += bytes([obj, layer, pflags | (0x80 if x < 0 else 0) | (0x40 if y < 0 else 0), abs(x), abs(y)])
        return rec

    out += frame(0, None, [(1, 0, 0, 0, 0), (1, 0, 0, 0, 0)])   # cached object placed twice
    out += frame(0, None, [(2, 0, 0, 0, 0)])
    out += frame(0, 2, [(3, 1, 0x18, 24, 8), (3, 1, 0x18, -8, 20)])
    out += frame(0x80, None, [(1, 0, 0, 0, 0)])
    out += frame(0, None, [(4, 1, 0x20, 20, 6), (1, 0, 0, 0, 0), (4, 1, 0, -3, 20)])

    f2 = [[2] * w for _ in range(h)]
    for oy, ox in ((8, 24), (20, -8)):
        for y, r in enumerate(tile):
            for x, v in enumerate(r):
                if 0 <= ox + x < w and 0 <= oy + y < h:
                    f2[oy + y][ox + x] = v
    f4 = [list(r) for r in pic]
    for ox, oy, rows in ((20, 6, flip_lr(ring)), (-3, 20, ring)):
        inside = silhouette(rows)
        for y, r in enumerate(rows):
            for x, v in enumerate(r):
                if inside[y][x] and 0 <= ox + x < w and 0 <= oy + y < h:
                    f4[oy + y][ox + x] = v
    expected = [pic, patched, f2, [[3 - v for v in r] for r in pic], f4]
    return bytes(out), w, h, list(zip(delays, expected))


# ---------------------------------------------------------------- deflate with shared codes

class LsbReader:
    def __init__(self, data, pos=0):
        self.data, self.bit = data, pos * 8

    def get(self, n):
        v = 0
        for i in range(n):
            v |= ((self.data[self.bit >> 3] >> (self.bit & 7)) & 1) << i
            self.bit += 1
        return v


def canonical(lengths):
    """Code (as an MSB-first bit string) to symbol."""
    table, code = {}, 0
    for length in range(1, 16):
        for sym, l in enumerate(lengths):
            if l == length:
                table[format(code, "0%db" % length)] = sym
                code += 1
        code <<= 1
    return table


def read_symbol(reader, table):
    s = ""
    while s not in table:
        s += str(reader.get(1))
    return table[s]


LBASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195,
         227, 258]
LEXTRA = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]
DEXTRA = [0, 0, 0, 0] + [i // 2 for i in range(2, 28)]


def split_dynamic(data):
    """Splits zlib output made of one final dynamic block into (code description, stream
    without it). None when zlib chose another block form."""
    r = LsbReader(data, 2)
    if r.get(1) != 1 or r.get(2) != 2:
        return None
    start = r.bit
    nlen, ndist, ncode = r.get(5) + 257, r.get(5) + 1, r.get(4) + 4
    order = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]
    cl = [0] * 19
    for i in range(ncode):
        cl[order[i]] = r.get(3)
    cltable, lengths = canonical(cl), []
    while len(lengths) < nlen + ndist:
        sym = read_symbol(r, cltable)
        if sym < 16:
            lengths.append(sym)
        elif sym == 16:
            lengths += [lengths[-1]] * (3 + r.get(2))
        elif sym == 17:
            lengths += [0] * (3 + r.get(3))
        else:
            lengths += [0] * (11 + r.get(7))
    end_desc = r.bit
    lit, dist = canonical(lengths[:nlen]), canonical(lengths[nlen:])
    while True:
        sym = read_symbol(r, lit)
        if sym == 256:
            break
        if sym > 256:
            r.get(LEXTRA[sym - 257])
            r.get(DEXTRA[read_symbol(r, dist)])
    end_block = r.bit

    def bits(a, b):
        return [(data[i >> 3] >> (i & 7)) & 1 for i in range(a, b)]

    def pack(bitlist):
        out = bytearray((len(bitlist) + 7) // 8)
        for i, b in enumerate(bitlist):
            out[i >> 3] |= b << (i & 7)
        return bytes(out)

    description = pack(bits(start, end_desc))
    stream = data[:2] + pack([1, 0, 1] + bits(end_desc, end_block)) + data[-4:]
    return description, stream


def deflate(raw, form):
    """zlib stream of raw: 'stored', 'fixed', or ('shared', description) for a dynamic block
    without its description."""
    if form == "stored":
        return zlib.compress(raw, 0), None
    if form == "fixed":
        c = zlib.compressobj(9, zlib.DEFLATED, 15, 9, zlib.Z_FIXED)
        return c.compress(raw) + c.flush(), None
    parts = split_dynamic(zlib.compress(raw, 9))
    if parts is None:
        raise SystemExit("zlib did not choose one dynamic block for the shared-code fixture")
    description, stream = parts
    return stream, description


# ---------------------------------------------------------------- JPEG payloads

def mls_payload(jpeg, quality_byte):
    """Replaces a baseline JPEG's headers with the compact "MLS" APP1 segment."""
    pos, sof, sos = 2, None, None
    while True:
        marker = jpeg[pos + 1]
        length = struct.unpack(">H", jpeg[pos + 2:pos + 4])[0]
        body = jpeg[pos + 4:pos + 2 + length]
        if marker == 0xC0:
            sof = body
        if marker == 0xDA:
            sos = body
            pos += 2 + length
            break
        pos += 2 + length
    height, width = struct.unpack(">HH", sof[1:5])
    comps = []
    for c in range(3):
        cid, sampling, qsel = sof[6 + 3 * c:9 + 3 * c]
        tsel = sos[2 + 2 * c]
        assert sos[1 + 2 * c] == cid == c + 1
        comps.append((sampling, (0x10 if qsel else 0) | (0x04 if tsel >> 4 else 0) | (0x01 if tsel & 15 else 0)))
    header = b"MLS" + struct.pack(">bHH", quality_byte, height, width) + bytes(sum(comps, ()))
    return b"\xff\xe1" + struct.pack(">H", 2 + len(header)) + header + jpeg[pos:]


def cjpeg(ppm, quality, sampling):
    return subprocess.run(["cjpeg", "-quality", str(quality), "-baseline", "-sample", sampling], input=ppm,
                          check=True, stdout=subprocess.PIPE).stdout


def ppm_of(rows):
    h, w = len(rows), len(rows[0])
    return b"P6\n%d %d\n255\n" % (w, h) + bytes(c for r in rows for p in r for c in p)


# ---------------------------------------------------------------- SAF

def block(kind, body):
    return bytes([kind]) + struct.pack(">H", len(body)) + body


def info_block(records):
    area = b"".join(records)
    return block(7, struct.pack(">H", len(area))) + area


def saf_stream(version, blocks):
    body = b"".join(blocks) + bytes([8, 0, 0])
    if version & 0xF0 == 0x10:
        return b"SAF\x00" + bytes([version]) + struct.pack(">I", 9 + len(body)) + body
    return b"SAF\x00" + bytes([version]) + struct.pack(">H", 7 + len(body)) + body


def stream_header(second, w, h, depth):
    if second:
        return bytes([1, 12]) + struct.pack(">HHB", w, h, depth) + bytes(7)
    return bytes([1, 6, w, h, depth, 0, 0, 0])


def delays_record(delays):
    return bytes([10, 2 + 2 * len(delays)]) + struct.pack(">H", 0) + b"".join(struct.pack(">H", d) for d in delays)


def object_block(second, index, w, h, kind, key, depth, payload, mask=None):
    if second:
        head = bytes([index]) + struct.pack(">HHB", w, h, kind)
        head += bytes([key]) if depth == 8 else struct.pack("<H", key)
        if mask is not None:
            head += b"\x01"
        out = block(4, head) + struct.pack(">I", len(payload)) + payload
        if mask is not None:
            out += struct.pack(">I", len(mask)) + mask
        return out
    return block(4, bytes([index, w, h, kind, key & 0xFF])) + struct.pack(">H", len(payload)) + payload


def placement(second, index, x, y, flags=0, modes=0, factors=(), rotation=None, clip=None, alpha=None):
    flags |= (0x80 if x < 0 else 0) | (0x40 if y < 0 else 0)
    if rotation is not None:
        flags |= 1
    if clip is not None:
        flags |= 2
    if alpha is not None:
        flags |= 4
    rec = bytes([index, flags, modes])
    rec += struct.pack(">HH", abs(x), abs(y)) if second else bytes([abs(x), abs(y)])
    rec += bytes(factors)
    if rotation is not None:
        rec += bytes([rotation])
    if clip is not None:
        rec += b"".join(struct.pack(">H", v) for v in clip) if second else bytes(clip)
    if alpha is not None:
        rec += bytes([alpha])
    return bytes([0, len(rec)]) + rec


def frame_block(background, records, wide_background=False):
    bg = struct.pack("<H", background) if wide_background else bytes([background])
    return block(6, bg + bytes([len(records)]) + b"".join(records))


def record(op, operands):
    return bytes([op, len(operands)]) + operands


NO_TRANSFORM = bytes(11)


L_SHAPE = [(4, 4), (20, 4), (20, 10), (12, 10), (12, 18), (4, 18)]


def draw_shapes_expected(frame, rect=None, polygon=None, line=None, half_right_of=None):
    """Pixels of the shapes whose rasterisation follows from their definition: a rectangle or a
    polygon with axis-parallel sides (one-pixel outline in the line colour, inside in the fill
    colour), a horizontal line three pixels thick with round caps, and the half-plane right of a
    vertical line."""
    h, w = len(frame), len(frame[0])
    if half_right_of is not None:
        x0, colour = half_right_of
        for y in range(h):
            for x in range(x0 + 1, w):
                frame[y][x] = colour
    for shape in (rect, polygon):
        if shape is None:
            continue
        points, line_colour, fill_colour = shape
        n = len(points)
        edges = [(points[i], points[(i + 1) % n]) for i in range(n)]
        for y in range(h):
            for x in range(w):
                on_edge = any(min(a[0], b[0]) <= x <= max(a[0], b[0]) and min(a[1], b[1]) <= y <= max(a[1], b[1])
                              for a, b in edges)
                crossings = sum(1 for a, b in edges if a[0] == b[0] and a[0] > x and min(a[1], b[1]) <= y <
                                max(a[1], b[1]))
                if on_edge:
                    frame[y][x] = line_colour
                elif crossings % 2:
                    frame[y][x] = fill_colour
    if line is not None:
        x0, x1, y, colour = line
        for x in range(x0 - 1, x1 + 2):
            frame[y][x] = colour
        for x in range(x0, x1 + 1):
            frame[y - 1][x] = frame[y + 1][x] = colour
    return frame


def words16(rows):
    return b"".join(struct.pack("<H", v) for r in rows for v in r)


def codebook_payload(rows):
    flat = [v for r in rows for v in r]
    if len(flat) % 2:
        flat.append(0)
    cells = [struct.pack("<HH", flat[i], flat[i + 1]) for i in range(0, len(flat), 2)]
    entries = sorted(set(cells))
    number = {c: i for i, c in enumerate(entries)}
    out = struct.pack("<H", len(entries)) + b"".join(entries)
    numbers = [number[c] for c in cells]
    for i in range(0, len(numbers), 3):
        word = 0
        for j, n in enumerate(numbers[i:i + 3]):
            word |= n << (10 * j)
        out += struct.pack("<I", word)
    return out


def paste(frame, rows, x0, y0, key=None):
    for y, r in enumerate(rows):
        for x, v in enumerate(r):
            if 0 <= y0 + y < len(frame) and 0 <= x0 + x < len(frame[0]) and v != key:
                frame[y0 + y][x0 + x] = v


def make_saf16(version):
    """Objects of every payload kind, placed plain, mirrored, turned, scaled, keyed and masked."""
    second = version & 0xF0 == 0x10
    w, h = 48, 32
    a = [[to565(p) for p in r] for r in rgb_picture(w, h, ["-seed", "4", "plasma:tomato-navy"])]
    b = [[to565(p) for p in r] for r in rgb_picture(w, h, ["-seed", "9", "plasma:gold-teal"])]
    small = [[to565(p) for p in r] for r in rgb_picture(w // 2, h // 2, ["gradient:orange-purple"])]
    doubled = [[small[y // 2][x // 2] for x in range(w)] for y in range(h)]
    key = 0xF81F if second else 0x001F  # the first encoding keeps one key byte
    sprite = [[key if (x - 8) ** 2 + (y - 8) ** 2 > 49 else a[y][x] for x in range(16)] for y in range(16)]
    jpeg_rows = rgb_picture(w, h, ["-seed", "2", "plasma:white-blue"])
    jpeg1 = cjpeg(ppm_of(jpeg_rows), 75, "2x2")
    jpeg2 = cjpeg(ppm_of(jpeg_rows[:16]), 50, "1x1")
    jpeg3 = cjpeg(ppm_of(jpeg_rows[16:]), 50, "2x1")

    blocks = [info_block([stream_header(second, w, h, 16), bytes([3, 3, 10, 0, 0]),
                          bytes([9, 4, 1]) + struct.pack("<H", key) + b"\x00",
                          delays_record([100, 250, 399, 0, 1200, 700, 300, 100, 500, 800]),
                          bytes([42, 3, 1, 2, 3])])]   # an unknown sub-record is passed over
    stored, _ = deflate(words16(a), "stored")
    blocks.append(object_block(second, 0, w, h, 1, 0, 16, stored))
    quads = [crop(b, 0, 0, 24, 16), flip_lr(crop(b, 24, 0, 24, 16)), flip_tb(crop(b, 0, 16, 24, 16)),
             unturn(crop(b, 24, 16, 24, 16))]
    fixed, _ = deflate(words16(quads[0]) , "fixed")
    blocks.append(object_block(second, 1, 24, 16, 1, 0, 16, fixed))
    blocks.append(block(99, bytes(3000)))         # an unknown block type, skipped in pieces
    shared = []
    for i, q in enumerate(quads[1:]):
        stream, description = deflate(words16(q), "shared")
        shared.append(block(11, description) + object_block(second, 2 + i, len(q[0]), len(q), 1, 0, 16, stream))
    blocks += shared
    blocks.append(object_block(second, 5, w // 2, h // 2, 4, 0, 16, codebook_payload(small)))
    big = [[small[y // 2 // 2][x // 2 // 2] for x in range(2 * w)] for y in range(2 * h)]
    blocks.append(object_block(second, 6, 2 * w, 2 * h, 1, 0, 16, deflate(words16(big), "fixed")[0]))
    blocks.append(object_block(second, 7, 16, 16, 1, key, 16, deflate(words16(sprite), "stored")[0]))
    blocks.append(object_block(second, 8, w, h, 3, 0, 16, mls_payload(jpeg1, 75)))
    blocks.append(object_block(second, 9, w, 16, 3, 0, 16, mls_payload(jpeg2, 50)))
    blocks.append(object_block(second, 10, w, 16, 3, 0, 16, mls_payload(jpeg3, 0)))  # keeps quality 50's tables
    mask_rows = [[1 if x < 12 or y < 4 else 0 for x in range(16)] for y in range(16)]
    mask = bytearray(32)
    for i, v in enumerate(v for r in mask_rows for v in r):
        mask[i // 8] |= v << (7 - i % 8)
    masked = second  # only the second encoding has masks
    if masked:
        blocks.append(object_block(second, 11, 16, 16, 1, key, 16, deflate(words16(crop(b, 0, 0, 16, 16)), "fixed")[0],
                                   deflate(bytes(mask), "fixed")[0]))
    quadrant_at = [(0, 0, 0x00), (24, 0, 0x20), (0, 16, 0x10)]
    frames = [
        [placement(second, 0, 0, 0)],
        [placement(second, 1 + i, x, y, flags) for i, (x, y, flags) in enumerate(quadrant_at)] +
        [placement(second, 4, 24, 16, rotation=64)],
        [placement(second, 5, 0, 0, modes=0xA0, factors=(128, 128))],
        [placement(second, 6, 0, 0, modes=0x50, factors=(128, 128))],
        [placement(second, 8, 0, 0)],
        [placement(second, 0, 0, 0), placement(second, 7, 30, 10, modes=0x02),
         placement(second, 7, -4, -6, modes=0x02), placement(second, 7, 20, 20, modes=0x02, clip=(22, 30, 0, 31))],
        [placement(second, 9, 0, 0), placement(second, 10, 0, 16)],
        [record(20, b""), record(20, b"")] + ([placement(second, 11, 4, 4, modes=0x02)] if masked else []),
        [],
        # Shapes in the 16-bit layout, whatever the encoding: little-endian colours, except the
        # polygon's line colour.
        [record(17, struct.pack(">hhhh", 44, 0, 44, 31) + struct.pack("<H", 0x1234) + NO_TRANSFORM),
         record(3, struct.pack(">hhhh", 2, 2, 14, 12) + struct.pack("<HH", 0xF800, 0x001F) + bytes([1, 0]) +
                NO_TRANSFORM),
         record(4, bytes([len(L_SHAPE)]) + struct.pack(">H", 0x07E0) + bytes([1]) +
                b"".join(struct.pack(">h", x + 20) for x, _ in L_SHAPE) +
                b"".join(struct.pack(">h", y + 4) for _, y in L_SHAPE) + struct.pack("<H", 0xFFE0) + bytes([0]) +
                NO_TRANSFORM),
         record(1, struct.pack(">hhhh", 3, 29, 20, 29) + struct.pack("<H", 0xF81F) + bytes([3, 1, 0]) + NO_TRANSFORM)],
    ]
    # The first encoding's frame background is one byte, even at 16 bits a pixel.
    backgrounds = {7: 0x1234 if second else 0x34, 8: 0x07E0 if second else 0xE0}
    for f, records in enumerate(frames):
        blocks.append(frame_block(backgrounds.get(f, 0), records, wide_background=second))
    stream = saf_stream(version, blocks)

    # Doubling draws (w - 1) * 2 + 1 columns and rows; the last ones keep the background.
    enlarged = [[small[y // 2][x // 2] if x < w - 1 and y < h - 1 else 0 for x in range(w)] for y in range(h)]
    e = [a, b, enlarged, doubled, None]
    f5 = [list(r) for r in a]
    paste(f5, sprite, 30, 10, key)
    paste(f5, sprite, -4, -6, key)
    part = [[v if 22 <= 20 + x <= 30 else key for x, v in enumerate(r)] for r in sprite]
    paste(f5, part, 20, 20, key)
    f7 = [[backgrounds[7]] * w for _ in range(h)]
    if masked:
        paste(f7, [[v if mask_rows[y][x] else key for x, v in enumerate(r)] for y, r in enumerate(crop(b, 0, 0, 16, 16))],
              4, 4, key)
    e += [f5, None, f7, [[backgrounds[8]] * w for _ in range(h)]]
    e.append(draw_shapes_expected([[0] * w for _ in range(h)],
                                  rect=([(2, 2), (14, 2), (14, 12), (2, 12)], 0xF800, 0x001F),
                                  polygon=([(x + 20, y + 4) for x, y in L_SHAPE], 0x07E0, 0xFFE0),
                                  line=(3, 20, 29, 0xF81F), half_right_of=(44, 0x1234)))
    delays = [1, 2, 3, 0, 12, 7, 3, 1, 5, 8]
    jpegs = {4: [(0, 0, jpeg1)], 6: [(0, 0, jpeg2), (0, 16, jpeg3)]}
    out = []
    for f in range(len(frames)):
        rows = e[f] if e[f] is not None else [[0] * w for _ in range(h)]
        out.append((delays[f], rows, jpegs.get(f, [])))
    return stream, w, h, out


def make_saf8(version, palette):
    """8-bit frames: objects and the shapes whose pixels follow from their definition."""
    second = version & 0xF0 == 0x10
    w, h = 40, 24
    pic = [[to332(p) for p in r] for r in rgb_picture(w, h, ["-seed", "5", "plasma:green-pink"])]
    records = [stream_header(second, w, h, 8), bytes([3, 3, 5, 0, 0]), struct.pack(">BBH", 10, 2, 40)]
    if palette:
        pal = bytes((i * 37 + c * 91) & 0xFF for i in range(256) for c in range(3))
        records.insert(1, bytes([2, 2, 0, 0x20]) + struct.pack(">H", 768) + pal)
    stream_objects, description = deflate(bytes(v for r in pic for v in r), "shared")
    blocks = [info_block(records), block(11, description), object_block(second, 3, w, h, 1, 0, 8, stream_objects)]

    line, fill = 0x1F, 0xC4
    if second:
        rect = record(3, struct.pack(">hhhh", 4, 3, 30, 17) + bytes([line, fill, 0]) + NO_TRANSFORM)
        half = record(17, struct.pack(">hhhh", 10, 20, 0, 20) + bytes([0x55]) + NO_TRANSFORM)
        outside = record(19, struct.pack(">HHHH", 2, 2, 37, 300) + bytes([0x99]))
        polygon = record(4, bytes([len(L_SHAPE), line, 1]) + b"".join(struct.pack(">h", x) for x, _ in L_SHAPE) +
                         b"".join(struct.pack(">h", y) for _, y in L_SHAPE) + bytes([fill, 0]) + NO_TRANSFORM)
        thick = record(1, struct.pack(">hhhh", 20, 21, 36, 21) + bytes([0xE3, 3, 1, 0]) + NO_TRANSFORM)
    else:
        rect = record(3, bytes([4, 3, 30, 17, line, fill, 1, 0]))
        half = record(17, bytes([10, 20, 0, 20, 0x55]))
        outside = record(19, bytes([2, 2, 37, 250, 0x99]))
        polygon = record(4, bytes([len(L_SHAPE), line, 1]) + bytes(x for x, _ in L_SHAPE) +
                         bytes(y for _, y in L_SHAPE) + bytes([fill, 0]))
        thick = record(1, bytes([20, 21, 36, 21, 0xE3, 3, 1, 0]))
    frames = [
        [placement(second, 3, 0, 0)],
        [rect, half],
        [placement(second, 3, 0, 0), outside, record(20, b"")],
        [placement(second, 3, 0, 0), record(77, b"\x00\x00")],  # unknown opcodes are skipped
        [polygon, thick],
    ]
    for records_ in frames:
        blocks.append(frame_block(0x11, records_))
    stream = saf_stream(version, blocks)

    f1 = [[0x11] * w for _ in range(h)]
    for y in range(3, 18):
        for x in range(4, 31):
            if second:
                # Without an outline the scanline filler leaves the edge pixels and the last row.
                if 4 < x < 30 and y < 17:
                    f1[y][x] = fill
            else:
                f1[y][x] = line if x in (4, 30) or y in (3, 17) else fill
    for y in range(h):
        if y > 20:
            for x in range(w):
                f1[y][x] = 0x55
    f2 = [[0x99 if not (2 <= x <= 37 and 2 <= y <= h - 1) else v for x, v in enumerate(r)] for y, r in
          enumerate(pic)]
    f2 = [[v ^ 0xFF for v in r] for r in f2]
    f4 = draw_shapes_expected([[0x11] * w for _ in range(h)], polygon=(L_SHAPE, line, fill), line=(20, 36, 21, 0xE3))
    expected = [pic, f1, f2, pic, f4]
    out = []
    for rows in expected:
        out.append((0, rows, []))
    return stream, w, h, out, (pal if palette else None)


# ---------------------------------------------------------------- SAF, packed depths

def pack_bits(rows, depth):
    """Pixels of depth bits, most significant first, rows following each other without a gap."""
    bits = MsbBits()
    for r in rows:
        for v in r:
            bits.put(v, depth)
    return bits.tobytes()


def place_rows(frame, rows, x0, y0, key=None):
    paste(frame, rows, x0, y0, key)


def doubled_rows(rows):
    """What a placement at twice the size shows: (w - 1) * 2 + 1 columns and rows."""
    h, w = len(rows), len(rows[0])
    return [[rows[y // 2][x // 2] for x in range(2 * (w - 1) + 1)] for y in range(2 * (h - 1) + 1)]


def silhouette(rows):
    """Inside of a convex outline: between the outermost pixels of its row and of its column."""
    h, w = len(rows), len(rows[0])
    inside = [[False] * w for _ in range(h)]
    for y in range(h):
        xs = [x for x in range(w) if rows[y][x]]
        for x in range(w):
            ys = [yy for yy in range(h) if rows[yy][x]]
            inside[y][x] = bool(xs) and bool(ys) and xs[0] <= x <= xs[-1] and ys[0] <= y <= ys[-1]
    return inside


def make_saf_packed(depth, version):
    """Frames of 1, 2 or 4 bits a pixel: plain, mirrored, turned, doubled and keyed objects, the
    OR and silhouette placements of the work planes, fill outside a rectangle and inversion."""
    second = version & 0xF0 == 0x10
    w, h = 40, 24
    top = (1 << depth) - 1
    art = [[((x // 3 + y) % (top + 1)) if (x + 2 * y) % 7 else top for x in range(16)] for y in range(8)]
    art[0] = [top] * 16
    shown = [[(x * y + x) % (top + 1) for x in range(16)] for y in range(8)]  # what the turned object shows
    ring = [[top if 5.5 <= ((x - 7.5) ** 2 + (y - 7.5) ** 2) ** 0.5 <= 7.5 else 0 for x in range(16)] for y in range(16)]
    key = 5 if depth == 4 else 0
    sprite = [[key if (x + y) % 3 == 0 else (x + 2 * y) % 16 for x in range(8)] for y in range(8)]
    records = [stream_header(second, w, h, depth), bytes([3, 3, 4, 0, 0])]
    blocks = [info_block(records)]
    objects = [(0, art), (1, unturn(shown)), (2, ring)] + ([(3, sprite)] if depth == 4 else [])
    for index, rows in objects:
        payload = deflate(pack_bits(rows, depth), "fixed")[0]
        if second:
            head = bytes([index]) + struct.pack(">HHB", len(rows[0]), len(rows), 1)
            blocks.append(block(4, head) + struct.pack(">I", len(payload)) + payload)
        else:
            blocks.append(block(4, bytes([index, len(rows[0]), len(rows), 1, key])) + struct.pack(">H", len(payload)) +
                          payload)
    fill = {1: 1, 2: 2, 4: 9}[depth]
    if second:
        outside = record(19, struct.pack(">HHHH", 1, 1, 30, 20) + bytes([fill]))
    else:
        outside = record(19, bytes([1, 1, 30, 20, fill]))
    frames = [
        (0, [placement(second, 0, 3, 2), placement(second, 0, 21, 3, 0x20), placement(second, 0, -5, 14, 0x10)]),
        (top, [placement(second, 1, 5, 4, rotation=64), placement(second, 0, 20, 4, modes=0xA0, factors=(128, 128))]),
        (0, [placement(second, 0, 2, 2), placement(second, 0, 10, 6, modes=0x03), outside, record(20, b"")]),
    ]
    if depth == 4:
        frames.append((12, [placement(second, 3, 3, 5, modes=0x02), placement(second, 3, 30, 18, 0x30, modes=0x02)]))
    else:
        frames.append((top, [placement(second, 2, 10, 4, modes=0x01), record(1, bytes(8))]))  # shapes are skipped at these depths
    for background, recs in frames:
        blocks.append(frame_block(background, recs))
    stream = saf_stream(version, blocks)

    def blank(v):
        return [[v] * w for _ in range(h)]

    f0 = blank(0)
    place_rows(f0, art, 3, 2)
    place_rows(f0, flip_lr(art), 21, 3)
    place_rows(f0, flip_tb(art), -5, 14)
    f1 = blank(top)
    place_rows(f1, shown, 5, 4)
    place_rows(f1, doubled_rows(art), 20, 4)
    f2 = blank(0)
    place_rows(f2, art, 2, 2)
    if depth < 4:  # OR-combined at 1 and 2 bits; drawn plain at 4
        for y, r in enumerate(art):
            for x, v in enumerate(r):
                f2[6 + y][10 + x] |= v
    else:
        place_rows(f2, art, 10, 6)
    f2 = [[fill if not (1 <= x <= 30 and 1 <= y <= 20) else v for x, v in enumerate(r)] for y, r in enumerate(f2)]
    f2 = [[top - v for v in r] for r in f2]
    if depth == 4:
        f3 = blank(12)
        place_rows(f3, sprite, 3, 5, key)
        place_rows(f3, flip_lr(flip_tb(sprite)), 30, 18, key)
    else:
        f3 = blank(top)
        inside = silhouette(ring)
        for y in range(16):
            for x in range(16):
                if inside[y][x]:
                    f3[4 + y][10 + x] = ring[y][x]
    return stream, w, h, [(0, f) for f in (f0, f1, f2, f3)]


# ---------------------------------------------------------------- shape seeds

def shape_records(layout):
    """Every shape opcode in one layout ('e1' first encoding at 8 bits, 'e2' second encoding at 8
    bits, 'w' 16 bits), with thin and thick outlines, arcs and transformed points."""
    def tail(flags=0, sx=0, sy=0, deg=0, px=0, py=0):
        return bytes([flags]) + struct.pack(">hhhhh", sx, sy, deg, px, py)

    def colour(v):
        return struct.pack("<H", v) if layout == "w" else bytes([v & 0xFF])

    pts = [(5, 5), (40, 8), (35, 30), (12, 26), (20, 15)]
    turned = tail(0x1F, 150, -80, 30, 24, 16)
    if layout == "e1":
        return [
            record(1, bytes([2, 3, 44, 20, 0x1C, 12, 1, 0])),
            record(2, bytes([24, 16, 14, 9, 0, 0, 0xE0, 0x03, 2, 0])),
            record(2, bytes([24, 16, 10, 12, 10, 100, 0xFF, 0, 5, 1])),
            record(3, bytes([3, 3, 20, 14, 0x40, 0x08, 3, 0])),
            record(4, bytes([len(pts), 0x80, 10]) + bytes(x for x, _ in pts) + bytes(y for _, y in pts) + bytes([0x11, 0])),
            record(5, bytes([len(pts), 0x33, 9]) + bytes(x for x, _ in pts) + bytes(y for _, y in pts)),
            record(17, bytes([0, 0, 47, 31, 0x21])),
            record(18, bytes([24, 16, 20, 12, 0x12])),
            record(19, bytes([2, 2, 45, 29, 0x44])),
            record(20, b""),
        ]
    wide = layout == "w"
    xs = b"".join(struct.pack(">h", x) for x, _ in pts)
    ys = b"".join(struct.pack(">h", y) for _, y in pts)
    ellipse = struct.pack(">hhhh", 24, 16, 14, 9)
    recs = [
        record(1, struct.pack(">hhhh", 2, 3, 44, 20) + colour(0x1C) + bytes([12, 1, 0]) + turned),
        record(2, ellipse + bytes([0, 0]) + colour(0xE0) + colour(0x03) + bytes([2, 0]) + tail()),
        record(2, ellipse + bytes([10, 100]) + colour(0xFF) + colour(0) + bytes([11, 1]) + turned),
        record(3, struct.pack(">hhhh", 3, 3, 20, 14) + colour(0x40) + colour(0x08) + (bytes([3, 0]) if wide else b"\0") +
               turned),
        record(4, bytes([len(pts)]) + (struct.pack(">H", 0x80) if wide else b"\x80") + bytes([10]) + xs + ys +
               colour(0x11) + b"\0" + turned),
        record(5, bytes([len(pts)]) + colour(0x33) + bytes([9]) + xs + ys + turned),
        record(5, bytes([len(pts)]) + colour(0x35) + bytes([1]) + xs + ys + tail()),
        record(17, struct.pack(">hhhh", 0, 0, 47, 31) + colour(0x21) + tail(0x04, 0, 0, -90, 24, 16)),
    ]
    if wide:
        recs.append(record(18, struct.pack(">hhhh", 24, 16, 20, 12) + colour(0x12) + turned))
    else:
        recs.append(record(18, struct.pack(">hBhh", 24, 16, 20, 12) + colour(0x12) + turned))
    recs += [record(19, struct.pack(">HHHH", 2, 2, 45, 29) + colour(0x44)), record(20, b"")]
    return recs


def make_shape_seeds():
    """Streams whose frames draw every shape, for the fuzz target to start from."""
    out = {}
    for name, version, depth, layout in (("e1", 0x02, 8, "e1"), ("e2", 0x10, 8, "e2"), ("w", 0x10, 16, "w")):
        second = version & 0xF0 == 0x10
        blocks = [info_block([stream_header(second, 48, 32, depth), bytes([3, 3, 1, 0, 0])])]
        blocks.append(frame_block(0, shape_records(layout), wide_background=second and depth == 16))
        out["seed_shapes_%s.saf" % name] = saf_stream(version, blocks)
    return out


def turned_192(rows):
    """The object bitmap that a placement turned by three quarters (rotation step 192) shows as rows."""
    return [[rows[len(rows) - 1 - c][r] for c in range(len(rows))] for r in range(len(rows[0]))]


def blend332(frame, layer, alpha):
    levels3, levels2 = [0, 32, 64, 96, 128, 160, 192, 255], [0, 64, 128, 255]
    wl, wf = alpha + 1, 255 - alpha
    r = min(255, ((levels3[frame >> 5] * wf + levels3[layer >> 5] * wl) >> 8) + 16)
    g = min(255, ((levels3[(frame >> 2) & 7] * wf + levels3[(layer >> 2) & 7] * wl) >> 8) + 16)
    b = min(255, ((levels2[frame & 3] * wf + levels2[layer & 3] * wl) >> 8) + 32)
    return (r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6)


def make_saf8_placements(version):
    """8-bit keyed objects, a keyed object blended with alpha 100, turns by a half and three
    quarters and a mirrored quarter turn, the first encoding's fill outside an ellipse; palette
    records of types 3 and 2 (a grey ramp: frames stay RGB332), colour keys, extra data."""
    second = version & 0xF0 == 0x10
    w, h = 40, 24
    pic = [[to332(p) for p in r] for r in rgb_picture(w, h, ["-seed", "7", "plasma:navy-yellow"])]
    key = 0xE3
    sprite = [[key if (x - 5.5) ** 2 + (y - 4.5) ** 2 > 22 else (x * 21 + y * 7) & 0xFF for x in range(12)]
              for y in range(10)]
    sprite = [[v if v != key else key for v in r] for r in sprite]
    shown = [[(x * 13 + y * 29) & 0xFF for x in range(10)] for y in range(6)]
    records = [stream_header(second, w, h, 8), bytes([3, 3, 4 if second else 5, 0, 0]),
               bytes([2, 2, 0, 0x60]) + struct.pack(">H", 5) + bytes(5),   # type 3: a block passed over
               bytes([2, 2, 0, 0x40]),                                       # type 2: a grey ramp
               bytes([9, 5, 2, 0x6D, 0, 0xB6, 0])]                          # two colour keys
    blocks = [info_block(records)]
    if second:
        blocks.append(block(254, b"\x01\x02") + struct.pack(">H", 6) + b"extra!")
    small = [[(x * 37 + y * 71 + 5) & 0xFF for x in range(6)] for y in range(4)]
    objects = [(0, pic), (1, sprite), (2, flip_lr(flip_tb(shown))), (3, turned_192(shown)), (4, flip_lr(unturn(shown))),
               (5, small)]
    for index, rows in objects:
        payload = deflate(bytes(v for r in rows for v in r), "fixed")[0]
        blocks.append(object_block(second, index, len(rows[0]), len(rows), 1, key if index == 1 else 0, 8, payload))
    frames = [
        [placement(second, 1, 3, 2, modes=0x02), placement(second, 1, 30, 12, 0x20, modes=0x02)],
        [placement(second, 0, 0, 0), placement(second, 1, 5, 4, modes=0x02, alpha=100)],
        [placement(second, 2, 2, 2, rotation=128), placement(second, 3, 20, 1, rotation=192),
         placement(second, 4, 10, 12, 0x20, rotation=64)],
        [placement(second, 5, 4, 2, modes=0xA0, factors=(128, 128), rotation=64)],
    ]
    if not second:
        frames.append([placement(second, 0, 0, 0), record(18, bytes([20, 12, 15, 9, 0x99]))])
    for recs in frames:
        blocks.append(frame_block(0x11, recs))
    stream = saf_stream(version, blocks)

    f0 = [[0x11] * w for _ in range(h)]
    paste(f0, sprite, 3, 2, key)
    paste(f0, flip_lr(sprite), 30, 12, key)
    f1 = [list(r) for r in pic]
    for y, r in enumerate(sprite):
        for x, v in enumerate(r):
            if v != key:
                f1[4 + y][5 + x] = blend332(f1[4 + y][5 + x], v, 100)
    f2 = [[0x11] * w for _ in range(h)]
    paste(f2, shown, 2, 2)
    paste(f2, shown, 20, 1)
    paste(f2, shown, 10, 12)
    # A quarter turn at twice the size: the box is 2(h - 1) + 1 wide and 2(w - 1) + 1 high, and
    # box pixel (x, y) shows object pixel ((2(h - 1) - x) // 2 down, y // 2 across).
    f3 = [[0x11] * w for _ in range(h)]
    sh, sw = len(small), len(small[0])
    for y in range(2 * (sw - 1) + 1):
        for x in range(2 * (sh - 1) + 1):
            f3[2 + y][4 + x] = small[(2 * (sh - 1) - x) // 2][y // 2]
    expected = [f0, f1, f2, f3]
    if not second:
        cx, cy, rx, ry = 20, 12, 15, 9
        f3 = [list(r) for r in pic]
        for y in range(h):
            for x in range(w):
                inside_box = cx - rx <= x <= cx + rx and cy - ry <= y <= cy + ry
                outside = rx * rx * (y - cy) ** 2 + ry * ry * (x - cx) ** 2 >= rx * rx * ry * ry
                if not inside_box or outside:
                    f3[y][x] = 0x99
        expected.append(f3)
    return stream, w, h, [(0, rows, []) for rows in expected]


# ---------------------------------------------------------------- second-encoding ellipses

def q14(f):
    v = 16384 * f
    return int(math.floor(v + 0.5)) if v >= 0 else -int(math.floor(-v + 0.5))


SIN = [q14(math.sin(2 * math.pi * k / 256)) for k in range(256)]
COS = [q14(math.cos(2 * math.pi * k / 256)) for k in range(256)]


def round_half(w):
    return int(w + 0.5) if w >= -0.5 else int(w - 0.499999)


def ellipse_points(cx, cy, rx, ry, start, end, flags=0, sx=0, sy=0, deg=0, px=0, py=0):
    """The point list a second-encoding ellipse or arc becomes: its step follows from its size,
    each point is mirrored, scaled, turned about the pivot and rounded."""
    nx = (abs(sx) * rx) ** 2 // 10000 if flags & 1 else rx * rx
    ny = (abs(sy) * ry) ** 2 // 10000 if flags & 2 else ry * ry
    size = nx + ny
    step = next(s for limit, s in ((10000, 2), (250, 3), (100, 4), (70, 6), (30, 10), (10, 16), (-1, 32))
                if size > limit)
    if start == end == 0:
        angles = [step * k for k in range(256 // step)]
    else:
        angles = [start + step * k for k in range((end - start) // step + 1)]
        angles[-1] = end
    k = (deg % 360) * 256 // 360
    points = []
    for a in angles:
        x, y = cx + rx * COS[a & 255] / 16384, cy + ry * SIN[a & 255] / 16384
        if flags & 8:
            x = 2 * px - x
        if flags & 16:
            y = 2 * py - y
        if flags & 7:
            u, v = x - px, y - py
            if flags & 1:
                u *= abs(sx) * 0.01
            if flags & 2:
                v *= abs(sy) * 0.01
            if flags & 4:
                u, v = (COS[k] * u + SIN[k] * v) / 16384, (COS[k] * v - SIN[k] * u) / 16384
            x, y = px + round_half(u), py + round_half(v)
        else:
            x, y = round_half(x), round_half(y)
        points.append((x, y))
    return points


def plot(frame, x, y, colour):
    if 0 <= y < len(frame) and 0 <= x < len(frame[0]):
        frame[y][x] = colour


def line1(frame, x0, y0, x1, y1, colour):
    """The one-pixel line: Bresenham along the longer axis (x when both are equal), from the end
    with the smaller coordinate on it."""
    if (x0, y0) == (x1, y1):
        return
    steep = abs(x1 - x0) < abs(y1 - y0)
    if steep:
        x0, y0, x1, y1 = y0, x0, y1, x1
    if x1 < x0:
        x0, y0, x1, y1 = x1, y1, x0, y0
    dx, dy = x1 - x0, abs(y1 - y0)
    e, y, sy = 2 * dy - dx, y0, 1 if y1 > y0 else -1
    for x in range(x0, x1 + 1):
        plot(frame, *((y, x) if steep else (x, y)), colour)
        if e >= 0:
            y += sy
            e += 2 * (dy - dx)
        else:
            e += 2 * dy


def scan_edges(points, height, visit):
    """Runs the scanline edge walk of the polygon filler: visit(y, xs) per scanline from the
    smallest y to the largest (clamped to the frame), xs the sorted edge crossings."""
    n = len(points)
    ys = [p[1] for p in points]
    top, bottom = min(ys), min(max(ys), height - 1)
    active = []
    for y in range(top, bottom + 1):
        active = [j for j in active if max(ys[j], ys[(j + 1) % n]) != y]
        crossings = []
        for j in active:
            (xj, yj), (xk, yk) = points[j], points[(j + 1) % n]
            slope = int((xk - xj) * 65536 / (yk - yj))
            x = xj + ((slope * (y - yj) + 32735) >> 16)
            crossings.append((x, x != xj + ((slope * (y - yj) + 32800) >> 16)))
        for j in range(n):
            (xj, yj), (xk, yk) = points[j], points[(j + 1) % n]
            if yj != yk and min(yj, yk) == y:
                active.append(j)
                crossings.append((xj if yj < yk else xk, False))
        crossings.sort()
        visit(y, [x + 1 if marked and i % 2 else x for i, (x, marked) in enumerate(crossings)])


def fill_polygon_scan(frame, points, thickness, line, fill, no_fill=False):
    h, w = len(frame), len(frame[0])
    if max(p[1] for p in points) + max(thickness, 0) // 2 < 0:
        return

    def spans(y, xs):
        for left, right in zip(xs[0::2], xs[1::2]):
            if left >= w - 1:
                break
            for x in range(max(left + 1, 0), min(right - 1, w - 1) + 1):
                plot(frame, x, y, fill)
    if not no_fill and min(p[1] for p in points) < h:
        scan_edges(points, h, spans)
    if thickness == 1:
        for a, b in zip(points, points[1:] + points[:1]):
            line1(frame, a[0], a[1], b[0], b[1], line)


def fill_outside_polygon(frame, points, colour):
    h, w = len(frame), len(frame[0])
    top = min(p[1] for p in points)
    for y in range(min(top, h)):
        for x in range(w):
            plot(frame, x, y, colour)
    last = [top]

    def outside(y, xs):
        last[0] = y
        bounds = [-1] + xs + [w]
        for left, right in zip(bounds[0::2], bounds[1::2]):
            for x in range(max(left + 1, 0), min(right - 1, w - 1) + 1):
                plot(frame, x, y, colour)
    scan_edges(points, h, outside)
    for y in range(max(max(p[1] for p in points), 0), h):
        for x in range(w):
            plot(frame, x, y, colour)


def make_saf8_ellipses():
    """Second-encoding ellipses at 8 bits: filled, turned, an arc mirrored and scaled, and the
    fill outside one, whose one-byte centre y counts 257 a step."""
    w, h = 48, 32
    tail = lambda flags=0, sx=0, sy=0, deg=0, px=0, py=0: struct.pack(">Bhhhhh", flags, sx, sy, deg, px, py)
    shapes = [
        [((24, 16, 14, 9, 0, 0, 0xE0, 0x03, 1, 0), ())],
        [((24, 16, 20, 12, 0, 0, 0x1C, 0xFC, 1, 0), (0x04, 0, 0, 90, 24, 16)),
         ((10, 20, 8, 10, 20, 150, 0xFF, 0x00, 1, 1), (0x09, 150, 0, 0, 12, 16))],
    ]
    blocks = [info_block([stream_header(True, w, h, 8), bytes([3, 3, 4, 0, 0])])]
    expected = []
    for shape_list in shapes:
        recs, f = [], [[0x11] * w for _ in range(h)]
        for (cx, cy, rx, ry, start, end, line, fill, thick, no_fill), t in shape_list:
            recs.append(record(2, struct.pack(">hhhhBBBBBB", cx, cy, rx, ry, start, end, line, fill, thick, no_fill) +
                               tail(*t)))
            points = ellipse_points(cx, cy, rx, ry, start, end, *t)
            if start == end == 0:
                fill_polygon_scan(f, points, thick, line, fill, no_fill)
            else:
                for a, b in zip(points, points[1:]):
                    line1(f, a[0], a[1], b[0], b[1], line)
        blocks.append(frame_block(0x11, recs))
        expected.append(f)
    for cx, cy_byte, rx, ry, colour, t in ((24, 0, 20, 12, 0x99, (0x01, 50, 0, 0, 24, 0)),
                                           (20, 1, 30, 250, 0x4A, ())):
        blocks.append(frame_block(0x11, [record(18, struct.pack(">hBhhB", cx, cy_byte, rx, ry, colour) + tail(*t))]))
        f = [[0x11] * w for _ in range(h)]
        fill_outside_polygon(f, ellipse_points(cx, cy_byte * 257, rx, ry, 0, 0, *t), colour)
        expected.append(f)
    return saf_stream(0x10, blocks), w, h, [(0, rows, []) for rows in expected]


# ---------------------------------------------------------------- output

def write_expected(folder, name, kind, rows, palette=None):
    """Writes the 16- and 24-bit display forms of one frame; kind: 'mono', 'grey', '565', '332'."""
    grey16, grey24 = [0xFFFF, 0xAD55, 0x52AA, 0x0000], [0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000]
    if kind == "mono":
        kind, rows = "grey", [[3 * v for v in r] for r in rows]
    e16, e24 = bytearray(), bytearray()
    for r in rows:
        for v in r:
            if kind == "grey":
                p16, p24 = grey16[v], grey24[v]
            elif kind == "blank":
                p16, p24 = 0, 0   # 4-bit frames have no display form
            elif kind == "565":
                p16, p24 = v, wide565(v)
            elif palette is not None:
                red, green, blue = palette[3 * v:3 * v + 3]
                p16, p24 = (red & 0xF8) << 8 | (green & 0xFC) << 3 | blue >> 3, red << 16 | green << 8 | blue
            else:
                p16, p24 = narrow332(v), wide332(v)
            e16 += struct.pack("<H", p16)
            e24 += struct.pack("<I", p24)
    open(os.path.join(folder, name + ".e16"), "wb").write(e16)
    open(os.path.join(folder, name + ".e24"), "wb").write(e24)


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    manifest = []

    def emit(name, ext, stream, w, h, frames, kind, palette=None):
        open(os.path.join(folder, name + ext), "wb").write(stream)
        manifest.append("stream %s %s %d %d %d" % (name, name + ext, w, h, len(frames)))
        for i, f in enumerate(frames):
            delay, rows = f[0], f[1]
            fname = "%s_%d" % (name, i)
            write_expected(folder, fname, kind, rows, palette)
            manifest.append("frame %d %d %s.e16 %s.e24" % (i, delay, fname, fname))
            for j, (x, y, jpeg) in enumerate(f[2] if len(f) > 2 else []):
                jname = "%s_%d_%d.jpg" % (name, i, j)
                open(os.path.join(folder, jname), "wb").write(jpeg)
                manifest.append("jpeg %d %d %s" % (x, y, jname))

    stream, w, h, frames = make_sis_bits()
    emit("sis_bits", ".sis", stream, w, h, frames, "grey")
    # A stream with no layers to draw and both invert bits set: a white frame.
    bits = MsbBits()
    for value, n in [(1, 5), (0, 5), (2, 5), (1, 4), (1, 1), (0, 5), (0, 3), (0, 1), (3, 4), (0, 3), (0, 4)]:
        bits.put(value, n)
    key_sprite(bits, [[(x * y) & 1 for x in range(8)] for y in range(8)])
    bits.put_string("11")  # frame inverted, sprite 0 present (layer 0 is never drawn)
    bits.put(0, 3 + 8 + 7 + 4)
    emit("sis_blank", ".sis", b"SIS" + bits.tobytes(), 16, 8, [(3, [[0] * 16 for _ in range(8)])], "grey")
    stream, w, h, frames = make_sis_bytes()
    emit("sis_bytes", ".sis", stream, w, h, frames, "grey")
    for version in (0x10, 0x01):
        stream, w, h, frames = make_saf16(version)
        emit("saf16_v%02x" % version, ".saf", stream, w, h, frames, "565")
    for version, palette in ((0x02, True), (0x10, False)):
        stream, w, h, frames, pal = make_saf8(version, palette)
        emit("saf8_v%02x" % version, ".saf", stream, w, h, frames, "332", pal)
    for version in (0x02, 0x10):
        stream, w, h, frames = make_saf8_placements(version)
        emit("saf8_placed_v%02x" % version, ".saf", stream, w, h, frames, "332")
    stream, w, h, frames = make_saf8_ellipses()
    emit("saf8_ellipses_v10", ".saf", stream, w, h, frames, "332")
    for depth, version, kind in ((1, 0x01, "mono"), (2, 0x02, "grey"), (2, 0x10, "grey"), (4, 0x01, "blank")):
        name = "saf%d_v%02x" % (depth, version)
        stream, w, h, frames = make_saf_packed(depth, version)
        emit(name, ".saf", stream, w, h, frames, kind)
        for i, (_, rows) in enumerate(frames):
            raw = "%s_%d.raw" % (name, i)
            open(os.path.join(folder, raw), "wb").write(pack_bits(rows, depth))
            manifest.append("raw %s %d %d %s" % (name, depth, i, raw))
    for file, stream in make_shape_seeds().items():   # fuzz seeds only: no expected pictures
        open(os.path.join(folder, file), "wb").write(stream)
    open(os.path.join(folder, "manifest.txt"), "w").write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()
