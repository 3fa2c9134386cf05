#!/usr/bin/env python3
"""Writes and reads widget database files and "DBPool.txt" from the format tables alone.

  widgetdb_format.py write <dir> [alt]   writes the fixture databases below <dir> and prints,
                                         one line per live record, "name id hex-of-record"
  widgetdb_format.py dump <file>         prints a database file's header and slots
"""
import os
import struct
import sys

OWNER = b"M100S00302"
NAME32 = "abcdefghijklmnopqrstuvwxyz012345"


def header(folder, name, owner, sizes, access, fill, open_count, slots, live):
    n = len(sizes)
    length = 103 + 4 * n
    h = bytearray([fill]) * length  # the whole area first holds the fill byte

    def text(offset, value, field):
        h[offset:offset + len(value)] = value
        if len(value) < field:
            h[offset + len(value)] = 0

    struct.pack_into("<I", h, 0, length)
    text(4, folder.encode(), 32)
    text(36, name.encode(), 32)
    h[68:68 + len(owner)] = owner
    struct.pack_into("<II", h, 78, sum(sizes), n)
    for i, s in enumerate(sizes):
        struct.pack_into("<I", h, 86 + 4 * i, s)
    tail = 86 + 4 * n
    struct.pack_into("<I", h, tail, access)
    h[tail + 4] = fill
    struct.pack_into("<iii", h, tail + 5, open_count, slots, live)
    return bytes(h)


def record(sizes, fill, texts):
    out = b""
    for s, t in zip(sizes, texts):
        t = t.encode("latin-1")
        out += t + bytes([fill]) * (s - len(t))
    return out


def database(folder, name, sizes, access, fill, rows, deleted):
    """rows: the texts of slots 1..k; deleted: slot numbers whose id word is the mark."""
    body = b""
    live = []
    for k, texts in enumerate(rows, start=1):
        rec = record(sizes, fill, texts)
        word = ~k if k in deleted else k
        body += struct.pack("<i", word) + rec
        if k not in deleted:
            live.append((k, rec))
    head = header(folder, name, OWNER, sizes, access, fill, 0, len(rows), len(live))
    return head + body, live


def fixtures(alt):
    if not alt:
        big = [("r%d" % i, "value %d" % i) for i in range(1, 6)]
        return [("db/", NAME32, [10, 20], 1, 0x2A, big, {5}),
                ("db/wid/", "small", [3], 2, 0, [("ab",), ("xyz",)], {1})]
    return [("db/", "other", [4, 1, 6], 1, 0x20, [("a", "b", "c"), ("dd", "e", "f"), ("", "", ""), ("x", "y", "zzzzzz")],
             {2, 3}),
            ("db/w2/", NAME32[:31] + "Z", [2], 4, 0, [("hi",)], set())]


def write(root, alt):
    pool = struct.pack("<I", 0)
    count = 0
    for folder, name, sizes, access, fill, rows, deleted in fixtures(alt):
        data, live = database(folder, name, sizes, access, fill, rows, deleted)
        if not alt and name == NAME32:
            # The format tables' own examples.
            assert len(data) >= 111 and struct.unpack_from("<I", data, 0)[0] == 111
            assert struct.unpack_from("<i", data, 179)[0] == 3
            assert struct.unpack_from("<i", data, 111 + 34 * 4)[0] == -6
            assert data[36:68] == NAME32.encode()
        os.makedirs(os.path.join(root, folder), exist_ok=True)
        with open(os.path.join(root, folder, name), "wb") as f:
            f.write(data)
        pool += folder.encode() + b"^" + name.encode() + b"^"
        count += 1
        for k, rec in live:
            print(name, k, rec.hex())
    pool = struct.pack("<I", count) + pool[4:]
    with open(os.path.join(root, "DBPool.txt"), "wb") as f:
        f.write(pool)


def dump(path):
    data = open(path, "rb").read()
    length, = struct.unpack_from("<I", data, 0)
    size, n = struct.unpack_from("<II", data, 78)
    print("length", length, "record", size, "fields", n)
    at = length
    while at + 4 + size <= len(data):
        word, = struct.unpack_from("<i", data, at)
        print(word, data[at + 4:at + 4 + size].hex())
        at += 4 + size


if __name__ == "__main__":
    if sys.argv[1] == "write":
        write(sys.argv[2], len(sys.argv) > 3 and sys.argv[3] == "alt")
    else:
        dump(sys.argv[2])
