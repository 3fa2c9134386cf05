#!/usr/bin/env python3
"""Writes seed files for the MP4 reader's fuzz target: small files of boxes laid out as
ISO/IEC 14496-12 and -14 give them and descriptors of ISO/IEC 14496-1, each behind the selector
byte the target reads first, and the ffmpeg-made test files when their folder is given.
Usage: m4_seeds.py OUT_DIR [FILES_DIR]"""
import os
import struct
import sys

# The target's box codes, in its order; one selector past them is the descriptor path.
BOXES = ["stts", "ctts", "stsc", "stsz", "stz2", "stco", "co64", "stss", "stsh", "padb", "STSF",
         "elst", "dref", "urn ", "ftyp", "udta", "stsd", "mp4a", "mp4v", "mp4s", "esds", "mxdv",
         "mxtm", "lyrc", "mxlf", "vtnz", "vtst", "vdat", "trak"]


def box(kind, payload=b""):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def full(kind, payload=b"", version=0, flags=0):
    return box(kind, struct.pack(">I", (version << 24) | flags) + payload)


def words(*values):
    return b"".join(struct.pack(">I", v) for v in values)


def desc(tag, payload):
    assert len(payload) < 0x80
    return bytes([tag, len(payload)]) + payload


def selector(kind):
    return bytes([1 + 2 * BOXES.index(kind)])


ES = desc(0x03, b"\x00\x02\x00" + desc(0x04, b"\x40\x15\x00\x10\x00" + words(64000, 48000) +
                                       desc(0x05, b"\x14\x08")) + desc(0x06, b"\x02"))
AUDIO = bytes(6) + b"\x00\x01" + bytes(8) + b"\x00\x01\x00\x10" + bytes(4) + words(16000 << 16)
VISUAL = bytes(6) + b"\x00\x01" + bytes(16) + b"\x00\xb0\x00\x90" + words(0x480000, 0x480000, 0) + \
    b"\x00\x01" + bytes(32) + b"\x00\x18\xff\xff"


def main(out, files=None):
    os.makedirs(out, exist_ok=True)
    stsd = full(b"stsd", words(2) + box(b"mp4a", AUDIO + full(b"esds", ES)) +
                box(b"samr", AUDIO + box(b"damr", b"FFMP\x00\x81\xff\x00\x01")))
    stbl = box(b"stbl", b"".join([
        stsd,
        full(b"stts", words(1, 3, 100)),
        full(b"stsz", words(0, 3, 10, 20, 30)),
        full(b"stsc", words(1, 1, 3, 1)),
        full(b"stco", words(1, 48)),
        full(b"stss", words(1, 1)),
        full(b"stdp", struct.pack(">3H", 1, 2, 3)),
    ]))
    minf = box(b"minf", full(b"smhd", bytes(4)) +
               box(b"dinf", full(b"dref", words(1) + full(b"url ", flags=1))) + stbl)
    hdlr = full(b"hdlr", words(0) + b"soun" + bytes(12) + b"s\0")
    mdhd = full(b"mdhd", words(0, 0, 1000, 300, 0))
    trak = box(b"trak", full(b"tkhd", words(0, 0, 1, 0, 300) + bytes(60), flags=1) +
               box(b"edts", full(b"elst", words(1, 300, 0, 0x10000))) + box(b"mdia", mdhd + hdlr + minf))
    video = box(b"trak", full(b"tkhd", words(0, 0, 2, 0, 300) + bytes(60), flags=1) +
                box(b"tref", box(b"dpnd", words(1))) +
                box(b"mdia", mdhd + full(b"hdlr", words(0) + b"vide" + bytes(12) + b"v\0") +
                    box(b"minf", box(b"dinf", full(b"dref", words(1) + full(b"url ", flags=1))) +
                        box(b"stbl", full(b"stsd", words(1) + box(b"avc1", VISUAL + box(b"avcC", b"\x01\x42\x00\x1e")))))))
    udta = box(b"udta", full(b"cprt", b"\x15\xc7c\0") + full(b"lyrc", bytes(14) + b"la") + box(b"midi", b"MThd") +
               full(b"vtnz", box(b"vtst", words(1, 2) + bytes(18)) + box(b"vdat", b"xy")) + words(0))
    moov = box(b"moov", full(b"mvhd", words(0, 0, 1000, 300) + bytes(76) + words(3)) + trak + video + udta)
    ftyp = box(b"ftyp", b"isom" + words(512) + b"isomavc1")
    mdat = box(b"mdat", bytes(60))
    mxdv = box(b"mxdv", b"\x00\x01\x00\x02" + box(b"mxtm", bytes.fromhex("0100000001000002036162630000")))
    seeds = {
        "movie": b"\0" + ftyp + moov + mdat + mxdv,
        "stz2": selector("stz2") + words(0, 4, 5) + b"\x12\x34\x50",
        "large": b"\0" + struct.pack(">I", 1) + b"free" + struct.pack(">Q", 24) + bytes(8),
        "descriptor": bytes([1 + 2 * len(BOXES)]) + ES,
        "esds": selector("esds") + bytes(4) + ES,
        "stsd": selector("stsd") + stsd[8:],
        "mxtm": selector("mxtm") + bytes.fromhex("0100000001000002036162630000"),
        "vtst": selector("vtst") + words(1, 3) + bytes(27),
        # AAC configurations (length, bytes) and a frame: plain, explicit SBR, a program config element.
        "aac": bytes([3 + 2 * len(BOXES), 2, 0x12, 0x10]) + bytes(range(64)),
        "aac_sbr": bytes([3 + 2 * len(BOXES), 4, 0x2B, 0x92, 0x08, 0x00]) + bytes(range(64)),
        "aac_pce": bytes([3 + 2 * len(BOXES), 8, 0x12, 0x00, 0x05, 0x04, 0x00, 0x00, 0x20, 0x00]) + bytes(16),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    if files and os.path.exists(os.path.join(files, "movies.txt")):
        for name in open(os.path.join(files, "movies.txt")).read().split():
            with open(os.path.join(out, "file_" + name), "wb") as f:
                f.write(b"\0" + open(os.path.join(files, name), "rb").read())


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2] if len(sys.argv) > 2 else None)
