#!/usr/bin/env python3
"""Makes MP4 and 3GP files with ffmpeg from its test sources and writes, for each, what an
independent walk of its boxes (after ISO/IEC 14496-12) finds: the box tree, one line per box
as "<depth> <type> <offset> <size>" with siblings sorted, and the sample tables' entries.
For the movies (those files and some cut short) it also writes whether a movie opens, and per
track its handler, its sample entries as the reader holds them and each elementary-stream
descriptor (after ISO/IEC 14496-1 and -14), with the codec configuration ffprobe reports.
Usage: m4_files.py OUT_DIR"""
import hashlib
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


def expandable(data, at):
    """An expandable size field: (value, position after it)."""
    value = 0
    while True:
        byte = data[at]
        at += 1
        value = (value << 7) | (byte & 0x7F)
        if not byte & 0x80:
            return value, at


def descriptors(data, at, end):
    """Yields (tag, payload start, payload end) of the descriptors in data[at:end]."""
    while at < end:
        tag = data[at]
        size, body = expandable(data, at + 1)
        yield tag, body, body + size
        at = body + size


def es_descriptor(data):
    """The fields of the ES descriptor an 'esds' payload (after version and flags) holds."""
    (tag, at, end), = list(descriptors(data, 0, len(data)))[:1]
    assert tag == 0x03
    es_id, flags = struct.unpack(">HB", data[at:at + 3])
    at += 3
    if flags & 0x80:
        at += 2
    if flags & 0x40:
        at += 1 + data[at]
    if flags & 0x20:
        at += 2
    out = {"es_id": es_id, "priority": flags & 0x1F, "dsi": ""}
    for sub, body, body_end in descriptors(data, at, end):
        if sub == 0x04:
            oti, st, buf0, buf12, mx, avg = struct.unpack(">BBBHII", data[body:body + 13])
            out.update(oti=oti, stream=st >> 2, up=(st >> 1) & 1, buffer=(buf0 << 16) | buf12, max=mx, avg=avg)
            for inner, ib, ie in descriptors(data, body + 13, body_end):
                if inner == 0x05:
                    out["dsi"] = data[ib:ie].hex()
    return out


def child_boxes(data, start, end, kinds):
    """The boxes below start..end whose path of types is kinds."""
    found = [(start, end)]
    for kind in kinds:
        found = [(at + head, at + size) for s, e in found for k, at, size, head in boxes(data, s, e) if k == kind]
    return found


def movie_lines(path, extradata):
    """Whether the reader opens the movie and, when it does, its tracks as the reader holds them."""
    data = open(path, "rb").read()
    moov = None
    for kind, at, size, head in boxes(data, 0, len(data)):
        if at + size > len(data):
            break  # the file counts as ending before this box
        if kind == b"moov":
            moov = (at + head, at + size)
    if not moov or not child_boxes(data, moov[0], moov[1], [b"mvhd"]):
        return ["open -35"]
    lines = ["open 0"]
    for number, (ts, te) in enumerate(child_boxes(data, moov[0], moov[1], [b"trak"]), 1):
        (hs, he), = child_boxes(data, ts, te, [b"tkhd"])
        version = data[hs]
        track_id = struct.unpack(">I", data[hs + (20 if version == 1 else 12):][:4])[0]
        (ds, de), = child_boxes(data, ts, te, [b"mdia", b"hdlr"])
        handler = data[ds + 8:ds + 12].decode("latin-1")
        lines.append("track %d id %d handler %s" % (number, track_id, handler))
        (ss, se), = child_boxes(data, ts, te, [b"mdia", b"minf", b"stbl", b"stsd"])
        for kind, at, size, head in boxes(data, ss + 8, se):
            body = data[at + head:at + size]
            name = kind.decode("latin-1")
            if kind == b"h264":
                name = "avc1"
            if kind in (b"mp4v", b"mp4a"):
                visual = kind == b"mp4v"
                a, b = struct.unpack(">HH", body[24:28] if visual else body[16:20])
                lines.append("entry %s %d %d" % (name, a, b))
                (es, ee), = child_boxes(data, at + head + (78 if visual else 28), at + size, [b"esds"])
                d = es_descriptor(data[es + 4:ee])
                lines.append("esds id %(es_id)d priority %(priority)d oti %(oti)d stream %(stream)d up %(up)d "
                             "buffer %(buffer)d max %(max)d avg %(avg)d sl 2" % d)
                lines.append("dsi " + d["dsi"])
            elif handler in ("vide", "soun"):
                common = 78 if handler == "vide" else 28
                a, b = struct.unpack(">HH", body[24:28] if handler == "vide" else body[16:20])
                ext = body[common:]
                lines.append("entry %s %s %d %d ext %s" % ("gnrv" if handler == "vide" else "gnra", name, a, b,
                                                          ext[4:8].decode("latin-1") if len(ext) >= 8 else "-"))
                if name == "avc1":
                    lines.append("avcC " + ext[8:struct.unpack(">I", ext[:4])[0]].hex())
            else:
                lines.append("entry %s raw" % name)
        if number <= len(extradata) and extradata[number - 1]:
            lines.append("config " + extradata[number - 1])
    return lines


def ffprobe_extradata(path):
    """The codec configuration ffprobe reports for each stream, as hex."""
    out = subprocess.run(["ffprobe", "-v", "quiet", "-show_streams", "-show_data", path],
                         capture_output=True, text=True).stdout
    streams, current = [], None
    for line in out.splitlines():
        if line == "[STREAM]":
            current = ""
        elif line == "[/STREAM]":
            streams.append(current)
            current = None
        elif current is not None and line.startswith("0000") and ":" in line:
            current += line.split(":", 1)[1][:41].replace(" ", "")
    return streams


def packet_lines(path):
    """Per stream its time base, duration, frame count and bit rate, and per packet (edit lists
    ignored) its stream, size, times, key flag and position, as ffprobe reports them; each
    packet's bytes in the file are checked against the hash ffprobe gives them."""
    data = open(path, "rb").read()
    lines = []
    out = subprocess.run(["ffprobe", "-v", "quiet", "-ignore_editlist", "1", "-show_streams", "-of", "compact", path],
                         capture_output=True, text=True, check=True).stdout
    extradata = ffprobe_extradata(path)
    for line in out.splitlines():
        f = dict(kv.split("=", 1) for kv in line.split("|")[1:] if "=" in kv)
        index = int(f["index"])
        config = extradata[index] if index < len(extradata) and extradata[index] else "-"
        lines.append("stream %d %s %s %s %s %s %s %s" % (index, f["time_base"].split("/")[1], f["duration_ts"],
                                                           f["nb_frames"], f["bit_rate"], config,
                                                           f.get("sample_rate", "0"), f.get("channels", "0")))
    out = subprocess.run(["ffprobe", "-v", "quiet", "-ignore_editlist", "1", "-show_packets", "-show_data_hash",
                          "SHA256", "-of", "compact", path], capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        f = dict(kv.split("=", 1) for kv in line.split("|")[1:] if "=" in kv)
        pos, size = int(f["pos"]), int(f["size"])
        digest = hashlib.sha256(data[pos:pos + size]).hexdigest()
        assert f["data_hash"] == "SHA256:" + digest, (path, pos)
        lines.append("packet %s %d %s %s %d %d" % (f["stream_index"], size, f["dts"], f["pts"],
                                                   1 if f["flags"].startswith("K") else 0, pos))
    return lines


def amr_file(path):
    """An AMR-NB stream of 12.2 kbit/s frames (ffmpeg here has no AMR encoder; the muxer only
    copies frames)."""
    with open(path, "wb") as f:
        f.write(b"#!AMR\n")
        for i in range(100):
            f.write(bytes([0x3C]) + bytes((i * 7 + j) & 0xFF for j in range(31)))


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
        "h264_bframes_aac.mp4": ["-c:v", "libx264", "-preset", "fast", "-g", "10", "-bf", "2", "-c:a", "aac",
                                 "-b:a", "32k"],
        "mpeg4.mp4": ["-c:v", "mpeg4", "-c:a", "aac", "-b:a", "32k"],
        "h263_aac.3gp": ["-c:v", "h263", "-c:a", "aac", "-b:a", "32k", "-ac", "1"],
    }
    names = []
    for name, args in files.items():
        subprocess.run(["ffmpeg", "-v", "error", "-y"] + src + args + [os.path.join(out, name)], check=True)
        names.append(name)
    amr = os.path.join(out, "tone.amr")
    amr_file(amr)
    subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=176x144:rate=15:duration=2",
                    "-i", amr, "-c:v", "h263", "-c:a", "copy", "-shortest", os.path.join(out, "h263_amr.3gp")],
                   check=True)
    names.append("h263_amr.3gp")
    # AAC alone at the two rates of the AAC information cases.
    for rate in (44100, 22050):
        name = "aac_%d.m4a" % rate
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        "sine=frequency=440:sample_rate=%d:duration=0.5" % rate, "-ac", "2", "-c:a", "aac",
                        "-b:a", "64k", os.path.join(out, name)], check=True)
        names.append(name)
    data = open(os.path.join(out, "h264_aac.mp4"), "rb").read()
    open(os.path.join(out, "h264_aac_co64.mp4"), "wb").write(force_co64(data))
    names.append("h264_aac_co64.mp4")
    for name in names:
        with open(os.path.join(out, name + ".txt"), "w") as f:
            f.write("\n".join(describe(os.path.join(out, name))) + "\n")
        with open(os.path.join(out, name + ".packets.txt"), "w") as f:
            f.write("\n".join(packet_lines(os.path.join(out, name))) + "\n")
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(names) + "\n")

    # Movies cut short: inside the media data that follows a whole movie box, and inside the
    # movie box that follows the media data.
    def cut(source, kind, name):
        data = open(os.path.join(out, source), "rb").read()
        (at, size), = [(a, z) for k, a, z, h in boxes(data, 0, len(data)) if k == kind]
        open(os.path.join(out, name), "wb").write(data[:at + size // 2])
        return name
    movies = names + [cut("h264_aac_faststart.mp4", b"mdat", "cut_mdat.mp4"),
                      cut("h264_aac.mp4", b"moov", "cut_moov.mp4")]
    for name in movies:
        path = os.path.join(out, name)
        extradata = ffprobe_extradata(path)
        with open(path + ".movie.txt", "w") as f:
            f.write("\n".join(movie_lines(path, extradata)) + "\n")
    with open(os.path.join(out, "movies.txt"), "w") as f:
        f.write("\n".join(movies) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
