#!/usr/bin/env python3
"""Makes the source filter's test media (MP4 and 3GP files named ".plm") with ffmpeg and writes,
for each, what a DirectShow sink connected to the filter's pins must receive, predicted from an
independent reading: ffprobe's packets (times, sizes, key flags, file positions), the file's own
bytes at those positions and the media headers' durations.
Per file "<name>.expect" holds:
  audio|video STREAM TIMESCALE DURATION_MS RATE|WIDTH CHANNELS|HEIGHT CONFIG_HEX|-
  duration MS                      what the filter reports
  seek MS                          the position of the seek case
  deliver PHASE KIND START END SYNC LENGTH CRC32   (phase 0 from open, 1 after the seek,
                                                    m0 the first video delivery in mode 0)
Usage: plm_files.py OUT_DIR"""
import os
import struct
import subprocess
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from m4_files import amr_file, boxes  # noqa: E402

CONTAINERS = {b"moov", b"trak", b"mdia", b"minf", b"stbl"}


def traks(data):
    """Per track in file order: handler, media time scale and duration, 'avcC' body, 'dpnd' ids."""
    out = []
    (moov,) = [(a, z, h) for k, a, z, h in boxes(data, 0, len(data)) if k == b"moov"]

    def find(start, end, path):
        for kind, at, size, head in boxes(data, start, end):
            if kind == path[0]:
                if len(path) == 1:
                    return at + head, at + size
                return find(at + head, at + size, path[1:])
        return None

    for kind, at, size, head in boxes(data, moov[0] + moov[2], moov[0] + moov[1]):
        if kind != b"trak":
            continue
        t = {}
        s, e = find(at + head, at + size, [b"mdia", b"mdhd"])
        version = data[s]
        if version == 1:
            t["scale"], t["duration"] = struct.unpack(">IQ", data[s + 20:s + 32])
        else:
            t["scale"], t["duration"] = struct.unpack(">II", data[s + 12:s + 20])
        s, e = find(at + head, at + size, [b"mdia", b"hdlr"])
        t["handler"] = data[s + 8:s + 12]
        ref = find(at + head, at + size, [b"tref", b"dpnd"])
        t["dpnd"] = [struct.unpack(">I", data[i:i + 4])[0] for i in range(ref[0], ref[1], 4)] if ref else []
        i = data.find(b"avcC", at, at + size)
        if i > 0:
            n = struct.unpack(">I", data[i - 4:i])[0]
            t["avcC"] = data[i + 4:i - 4 + n]
        out.append(t)
    return out


def annexb_config(avcc):
    """The first sequence and picture parameter sets behind start codes."""
    at, out = 5, b""
    for lst in range(2):
        count = avcc[at] & (0x1F if lst == 0 else 0xFF)
        at += 1
        for i in range(count):
            n = struct.unpack(">H", avcc[at:at + 2])[0]
            if i == 0:
                out += b"\0\0\0\1" + avcc[at + 2:at + 2 + n]
            at += 2 + n
    return out


def to_start_codes(sample, size):
    out, at = b"", 0
    while at < len(sample):
        n = int.from_bytes(sample[at:at + size], "big")
        out += b"\0\0\0\1" + sample[at + size:at + size + n]
        at += size + n
    return out


def probe(path):
    streams = []
    out = subprocess.run(["ffprobe", "-v", "quiet", "-show_streams", "-of", "compact", path],
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        streams.append(dict(kv.split("=", 1) for kv in line.split("|")[1:] if "=" in kv))
    extradata = subprocess.run(["ffprobe", "-v", "quiet", "-show_streams", "-show_data", "-of", "default", path],
                               capture_output=True, text=True, check=True).stdout
    configs, current = [], None
    for line in extradata.splitlines():
        if line == "[STREAM]":
            current = ""
        elif line == "[/STREAM]":
            configs.append(current)
            current = None
        elif current is not None and line.startswith("0000") and ":" in line:
            current += line.split(":", 1)[1][:41].replace(" ", "")
    packets = {}
    out = subprocess.run(["ffprobe", "-v", "quiet", "-ignore_editlist", "1", "-show_packets", "-of", "compact", path],
                         capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        f = dict(kv.split("=", 1) for kv in line.split("|")[1:] if "=" in kv)
        packets.setdefault(int(f["stream_index"]), []).append(
            (int(f["dts"]), int(f["size"]), int(f["pos"]), f["flags"].startswith("K")))
    return streams, configs, packets


def expect(path, seek_ms):
    data = open(path, "rb").read()
    tracks = traks(data)
    streams, configs, packets = probe(path)
    audio = video = None
    for i, t in enumerate(tracks):
        if t["handler"] == b"soun":
            audio = i
        elif t["handler"] == b"vide" and not any(1 <= r <= len(tracks) for r in t["dpnd"] if r):
            video = i
    lines = []

    def ms(index, dts):
        return dts * 1000 // tracks[index]["scale"]

    def duration_ms(index):
        return tracks[index]["duration"] * 1000 // tracks[index]["scale"]

    total = duration_ms(audio) if audio is not None else duration_ms(video) if video is not None else 0
    frame_rate = 0
    config = b""
    if video is not None:
        count = len(packets[video])
        per = duration_ms(video) // count if count else 0
        frame_rate = 1000 // per if per else 0
        s = streams[video]
        avcc = tracks[video].get("avcC")
        config = annexb_config(avcc) if avcc else bytes.fromhex(configs[video] or "")
        if s["codec_name"] == "h263":
            dts, n, pos, key = packets[video][0]
            config = data[pos:pos + n]  # the first picture's header stands for a configuration
        lines.append("video %d %d %d %s %s %s" % (video, tracks[video]["scale"], duration_ms(video), s["width"],
                                                  s["height"], config.hex() or "-"))
    if audio is not None:
        s = streams[audio]
        audio_config = configs[audio]
        i = data.find(b"damr")
        if s["codec_name"] == "amr_nb" and i > 0:
            audio_config = data[i + 4:i - 4 + struct.unpack(">I", data[i - 4:i])[0]].hex()
        lines.append("audio %d %d %d %s %s %s" % (audio, tracks[audio]["scale"], duration_ms(audio),
                                                  s.get("sample_rate", "0"), s.get("channels", "0"),
                                                  audio_config or "-"))
    lines.append("duration %d" % total)
    lines.append("seek %d" % seek_ms)
    shift = {2: 2500, 1: 3500}.get(frame_rate, 0)

    def video_runs(phase, first):
        p = packets[video]
        size = (tracks[video]["avcC"][4] & 3) + 1 if "avcC" in tracks[video] else 0
        out = []
        for i in range(first, len(p)):
            dts, n, pos, key = p[i]
            body = data[pos:pos + n]
            if size:
                body = to_start_codes(body, size)
            end = ms(video, p[i + 1][0]) if i + 1 < len(p) else total
            out.append((phase, "video", ms(video, dts), end, int(key), body))
        return out

    def audio_runs(phase, first):
        p = packets[audio]
        out, i, first_run = [], first, True
        while i < len(p):
            start = end = ms(audio, p[i][0])
            body = b""
            while end - start < 150 and i < len(p):
                dts, n, pos, key = p[i]
                body += data[pos:pos + n]
                i += 1
                end = ms(audio, p[i][0]) if i < len(p) else total
            s, e = start, end
            if shift:
                e += shift
                if not first_run:
                    s += shift
            first_run = False
            out.append((phase, "audio", s, e, 1, body))
        return out

    runs = []
    if video is not None:
        runs += video_runs("0", 0)
        if config:
            ph, kind, s, e, k, body = runs[0]
            runs.append(("m0", kind, s, e, k, config + body))
    if audio is not None:
        runs += audio_runs("0", 0)
    # The seek: video to the sync sample at or after the sample holding the time, audio to the
    # sample holding the video's time (or the asked one), clamped to the audio's duration.
    position = seek_ms
    if video is not None:
        p = packets[video]
        t = seek_ms * tracks[video]["scale"] // 1000
        # The sample starting at the time, else the one after it; then the next sync sample.
        at = min([i for i in range(len(p)) if p[i][0] >= t] or [len(p)])
        sync = [i for i in range(at, len(p)) if p[i][3]]
        if sync:
            position = ms(video, p[sync[0]][0])
            runs += video_runs("1", sync[0])
    if audio is not None:
        p = packets[audio]
        position = min(position, duration_ms(audio))
        t = position * tracks[audio]["scale"] // 1000
        at = max(i for i in range(len(p)) if p[i][0] <= t)
        runs += audio_runs("1", at)
    for phase, kind, s, e, k, body in runs:
        lines.append("deliver %s %s %d %d %d %d %d" % (phase, kind, s, e, k, len(body), zlib.crc32(body)))
    return lines


def add_dpnd(data, track_index, referenced_id):
    """Gives the n-th 'trak' a 'tref' with a 'dpnd' entry, growing its ancestors (the movie box
    follows the media data, so no offset moves)."""
    seen = [0]

    def rewrite(start, end):
        out = b""
        for kind, at, size, head in boxes(data, start, end):
            if kind in (b"moov", b"trak"):
                inner = rewrite(at + head, at + size)
                if kind == b"trak":
                    if seen[0] == track_index:
                        dpnd = struct.pack(">I4sI", 12, b"dpnd", referenced_id)
                        inner += struct.pack(">I4s", 8 + len(dpnd), b"tref") + dpnd
                    seen[0] += 1
                out += struct.pack(">I4s", 8 + len(inner), kind) + inner
            else:
                out += data[at:at + size]
        return out
    return rewrite(0, len(data))


def ffmpeg(args, out):
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + args + ["-use_editlist", "0", "-f", "mp4", out], check=True)


def main(out):
    os.makedirs(out, exist_ok=True)
    video = lambda size, rate, seconds: ["-f", "lavfi", "-i", "testsrc=size=%s:rate=%d:duration=%s" % (size, rate, seconds)]
    sound = lambda rate, seconds: ["-f", "lavfi", "-i", "sine=frequency=440:sample_rate=%d:duration=%s" % (rate, seconds)]
    h264 = ["-pix_fmt", "yuv420p", "-c:v", "libx264", "-profile:v", "baseline", "-preset", "ultrafast", "-g", "8",
            "-bf", "0"]
    aac = ["-c:a", "aac", "-b:a", "32k", "-ac", "1"]
    files = {
        "h264_aac.plm": (video("320x240", 10, 2) + sound(16000, 2) + h264 + aac, 900),
        "mpeg4_aac.plm": (video("176x144", 10, 2) + sound(16000, 2) + ["-c:v", "mpeg4", "-g", "8"] + aac, 700),
        "audio_only.plm": (sound(16000, 1) + aac, 300),
        "video_only.plm": (video("176x144", 10, 2) + h264, 900),
        "two_audio.plm": (sound(8000, 1) + sound(16000, 1) + ["-map", "0", "-map", "1"] + aac, 300),
        "low_rate.plm": (video("176x144", 2, 3) + sound(16000, 3) + h264[:-4] + ["-g", "2", "-bf", "0"] + aac, 1200),
    }
    names = []
    for name, (args, seek) in files.items():
        ffmpeg(args, os.path.join(out, name))
        names.append((name, seek))
    amr = os.path.join(out, "tone.amr")
    amr_file(amr)
    subprocess.run(["ffmpeg", "-v", "error", "-y"] + video("176x144", 10, 2) +
                   ["-i", amr, "-c:v", "h263", "-c:a", "copy", "-shortest", "-f", "3gp",
                    os.path.join(out, "h263_amr.plm")], check=True)
    names.append(("h263_amr.plm", 700))
    # Two video tracks of different sizes, the later one depending on the first.
    ffmpeg(video("128x96", 10, 1) + video("176x144", 10, 1) + ["-map", "0", "-map", "1"] + h264,
           os.path.join(out, "dpnd_base.plm"))
    data = open(os.path.join(out, "dpnd_base.plm"), "rb").read()
    open(os.path.join(out, "dpnd.plm"), "wb").write(add_dpnd(data, 1, 1))
    names.append(("dpnd.plm", 300))
    for name, seek in names:
        with open(os.path.join(out, name + ".expect"), "w") as f:
            f.write("\n".join(expect(os.path.join(out, name), seek)) + "\n")
    with open(os.path.join(out, "manifest.txt"), "w") as f:
        f.write("\n".join(n for n, s in names) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
