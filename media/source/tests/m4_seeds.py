#!/usr/bin/env python3
"""Writes seed files for the MP4 reader's fuzz target: small files of boxes laid out as
ISO/IEC 14496-12 gives them, each behind the selector byte the target reads first."""
import os
import struct
import sys


def box(kind, payload=b""):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def full(kind, payload=b"", version=0, flags=0):
    return box(kind, struct.pack(">I", (version << 24) | flags) + payload)


def words(*values):
    return b"".join(struct.pack(">I", v) for v in values)


def main(out):
    os.makedirs(out, exist_ok=True)
    stbl = box(b"stbl", b"".join([
        full(b"stts", words(1, 3, 100)),
        full(b"stsz", words(0, 3, 10, 20, 30)),
        full(b"stsc", words(1, 1, 3, 1)),
        full(b"stco", words(1, 48)),
        full(b"stss", words(1, 1)),
        full(b"stdp", struct.pack(">3H", 1, 2, 3)),
    ]))
    minf = box(b"minf", full(b"vmhd", bytes(8), flags=1) +
               box(b"dinf", full(b"dref", words(1) + full(b"url ", flags=1))) + stbl)
    hdlr = full(b"hdlr", words(0) + b"vide" + bytes(12) + b"v\0")
    mdhd = full(b"mdhd", words(0, 0, 1000, 300, 0))
    trak = box(b"trak", full(b"tkhd", words(0, 0, 1, 0, 300) + bytes(60), flags=1) +
               box(b"edts", full(b"elst", words(1, 300, 0, 0x10000))) + box(b"mdia", mdhd + hdlr + minf))
    moov = box(b"moov", full(b"mvhd", words(0, 0, 1000, 300) + bytes(76) + words(2)) + trak +
               box(b"udta", full(b"cprt", b"\x15\xc7c\0") + words(0)))
    ftyp = box(b"ftyp", b"isom" + words(512) + b"isomavc1")
    mdat = box(b"mdat", bytes(60))
    with open(os.path.join(out, "movie"), "wb") as f:
        f.write(b"\0" + ftyp + moov + mdat)
    with open(os.path.join(out, "stz2"), "wb") as f:
        f.write(bytes([1 + 2 * 4]) + words(0, 4, 5) + b"\x12\x34\x50")
    with open(os.path.join(out, "large"), "wb") as f:
        f.write(b"\0" + struct.pack(">I", 1) + b"free" + struct.pack(">Q", 24) + bytes(8))


if __name__ == "__main__":
    main(sys.argv[1])
