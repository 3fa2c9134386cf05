#!/usr/bin/env python3
"""Writes an MSZIP-compressed CAB of the entries named on the command line, for the CAB installer's tests.

Usage: make_cab.py OUT ENTRY...
  NAME=TEXT     a file holding TEXT
  NAME@SIZE     a file of SIZE zero bytes (a gigabyte makes a CAB of under two megabytes, made in moments:
                every block of zeros compresses to the same bytes)

All entries share one folder, in the order given.
"""
import struct
import sys
import zlib

BLOCK = 32768


def checksum(data, seed=0):
    words = len(data) // 4
    csum = seed
    for (w,) in struct.iter_unpack("<I", data[: words * 4]):
        csum ^= w
    tail, ul = data[words * 4:], 0
    for b in tail:  # the last one to three bytes, the first of them highest
        ul = (ul << 8) | b
    return csum ^ ul


def data_block(raw):
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = b"CK" + c.compress(raw) + c.flush()
    sizes = struct.pack("<HH", len(packed), len(raw))
    return struct.pack("<I", checksum(sizes, checksum(packed))) + sizes + packed


def main():
    out, specs = sys.argv[1], sys.argv[2:]
    files, pieces, offset = [], [], 0  # pieces: (bytes, count) of the folder's uncompressed stream
    for spec in specs:
        if "=" in spec:
            name, text = spec.split("=", 1)
            body, size = text.encode(), len(text.encode())
            pieces.append(body)
        else:
            name, size = spec.rsplit("@", 1)
            size = int(size)
            pieces.append(size)
        files.append((name.encode(), offset, size))
        offset += size

    # The folder's blocks: runs of zeros repeat one block, so a large entry costs one compression.
    blocks, pending, cache = [], b"", {}
    def emit(raw):
        if raw not in cache:
            cache[raw] = data_block(raw)
        blocks.append(cache[raw])
    for p in pieces:
        if isinstance(p, bytes):
            pending += p
        else:
            fill = min(p, (BLOCK - len(pending)) % BLOCK)
            pending += bytes(fill)
            p -= fill
            while len(pending) >= BLOCK:
                emit(pending[:BLOCK])
                pending = pending[BLOCK:]
            while p >= BLOCK:
                emit(bytes(BLOCK))
                p -= BLOCK
            pending += bytes(p)
        while len(pending) >= BLOCK:
            emit(pending[:BLOCK])
            pending = pending[BLOCK:]
    if pending or not blocks:
        emit(pending)

    header_size, folder_size = 36, 8
    entries = b"".join(struct.pack("<IIHHHH", size, off, 0, 0x5821, 0, 0x20) + name + b"\0"
                       for name, off, size in files)
    data_start = header_size + folder_size + len(entries)
    total = data_start + sum(len(b) for b in blocks)
    header = struct.pack("<4sIIIIIBBHHHHH", b"MSCF", 0, total, 0, header_size + folder_size, 0, 3, 1, 1,
                         len(files), 0, 0, 0)
    folder = struct.pack("<IHH", data_start, len(blocks), 1)
    with open(out, "wb") as f:
        f.write(header + folder + entries)
        for b in blocks:
            f.write(b)


main()
