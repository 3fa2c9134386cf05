#!/usr/bin/env python3
"""Makes MP4 and 3GP files with ffmpeg from its test sources and writes, for each, what an
independent walk of its boxes (after ISO/IEC 14496-12) finds: the box tree, one line per box
as "<depth> <type> <offset> <size>" with siblings sorted, and the sample tables' entries.
Usage: m4_files.py OUT_DIR"""
import os
import struct
import subprocess
import sys

CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"dinf", b"stbl", b"edts", b"tref"}
TABLES = {b"stts", b"ctts", b"stss", b"stsd", b"stsz", b"stz2", b"stsc", b"stco", b"co64",
          b"stsh", b"stdp", b"padb"}


def boxes(data, start, end):
    """Yields (type, offset, size, header length) of the boxes in data[start:end]."""
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack(">I4s", data[at:at + 8])
        head = 8
        if size == 1:
            size = struct.unpack(">Q", data[at + 8:at + 16])[0]
            head = 16
        elif size == 0:
            size = end - at
        if kind == b"uuid":
            head += 16
        yield kind, at, size, head
        at += size


def words(data, at, count):
    return struct.unpack(">%dI" % count, data[at:at + 4 * count])


def tables(kind, body):
    """Entry lines of one table box; body starts after version and flags."""
    out = []
    if kind == b"stts":
        n = words(body, 0, 1)[0]
        out += ["stts %d %d" % words(body, 4 + 8 * i, 2) for i in range(n)]
    elif kind == b"stss":
        n = words(body, 0, 1)[0]
        out += ["stss %d" % v for v in words(body, 4, n)]
    elif kind == b"stsz":
        size, n = words(body, 0, 2)
        out += ["stsz %d" % v for v in (words(body, 8, n) if size == 0 else [size] * n)]
    elif kind == b"stco":
        n = words(body, 0, 1)[0]
        out += ["chunk %d" % v for v in words(body, 4, n)]
    elif kind == b"co64":
        n = words(body, 0, 1)[0]
        out += ["chunk %d" % struct.unpack(">Q", body[4 + 8 * i:12 + 8 * i])[0] for i in range(n)]
    elif kind == b"stsc":
        n = words(body, 0, 1)[0]
        out += ["stsc %d %d %d" % words(body, 4 + 12 * i, 3) for i in range(n)]
    return out


def walk(data, start, end, depth, parent, lines, entries):
    found = []
    for kind, at, size, head in boxes(data, start, end):
        if parent == b"stbl" and kind not in TABLES:
            continue  # the sample table keeps its tables only
        found.append("%d %s %d %d" % (depth, kind.decode("latin-1"), at, size))
        sub = []
        if kind in CONTAINERS:
            walk(data, at + head, at + size, depth + 1, kind, sub, entries)
        elif kind == b"dref":
            walk(data, at + head + 8, at + size, depth + 1, kind, sub, entries)
        entries += tables(kind, data[at + head + 4:at + size])
        found.append(sub)
    pairs = sorted(zip(found[0::2], found[1::2]))
    for line, sub in pairs:
        lines.append(line)
        lines += sub


def describe(path):
    data = open(path, "rb").read()
    lines, entries = [], []
    walk(data, 0, len(data), 0, None, lines, entries)
    return lines + sorted(entries)


def force_co64(data):
    """Replaces every stco by a co64 with the same offsets, growing its ancestors (the movie box
    must follow the media data, so no offset moves)."""
    def rewrite(start, end):
        out = b""
        for kind, at, size, head in boxes(data, start, end):
            if kind in CONTAINERS:
                inner = rewrite(at + head, at + size)
                out += struct.pack(">I4s", 8 + len(inner), kind) + inner
            elif kind == b"stco":
                n = words(data, at + 12, 1)[0]
                payload = data[at + 8:at + 16] + b"".join(struct.pack(">Q", v) for v in words(data, at + 16, n))
                out += struct.pack(">I4s", 8 + len(payload), b"co64") + payload
            else:
                out += data[at:at + size]
        return out
    return rewrite(0, len(data))


def main(out):
    os.makedirs(out, exist_ok=True)
    src = ["-f", "lavfi", "-i", "testsrc=size=176x144:rate=15:duration=2",
           "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=16000:duration=2"]
    files = {
        "h264_aac.mp4": ["-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-c:a", "aac", "-b:a", "32k"],
        "h264_aac_faststart.mp4": ["-c:v", "libx264", "-preset", "ultrafast", "-g", "10", "-c:a", "aac",
                                   "-b:a", "32k", "-movflags", "faststart"],
        "mpeg4.mp4": ["-c:v", "mpeg4", "-an"],
        "h263_aac.3gp": ["-c:v", "h263", "-c:a", "aac", "-b:a", "32k", "-ac", "1"],
    }
    names = []
    for name, args in files.items():
        subprocess.run(["ffmpeg", "-v", "error", "-y"] + src + args + [os.path.join(out, name)], check=True)
        names.append(name)
    data = open(os.path.join(out, "h264_aac.mp4"), "rb").read()
    open(os.path.join(out, "h264_aac_co64.mp4"), "wb").write(force_co64(data))
    names.append("h264_aac_co64.mp4")
    for name in names:
        with open(os.path.join(out, name + ".txt"), "w") as f:
            f.write("\n".join(describe(os.path.join(out, name))) + "\n")
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(names) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
