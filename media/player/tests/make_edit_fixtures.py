#!/usr/bin/env python3
"""Makes the player's edit-list test files with ffmpeg, and faad's decode of their sound.

Usage: make_edit_fixtures.py OUT_DIR

- clip.m4a: 2.5 s of H.264 Baseline at 5 pictures a second with a key frame every fifth (1 s),
  and AAC sound at 22050 Hz (its edit list leaves out the encoder's 1024-sample priming).
- delayed.m4a: the clip's samples shown 0.5 s later (ffmpeg's -itsoffset: an empty edit first).
- parts.m4a: the clip with edit lists of two parts each, written here: 0-1.0 s of its media, then
  1.6-2.4 s (the video's second part starts two pictures after a key frame).
- plain.m4a: 2.5 s of AAC sound without an edit list.
- clip.wav, plain.wav: faad's decode of the clip's sound and of plain.m4a (faad leaves out the
  first frame and knows nothing of edits).
"""
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "source", "tests"))
from m4_files import boxes  # noqa: E402  (type, offset, size, header length) of each box

# The second part's media start and both parts' lengths, in seconds; the sound's media times count
# its encoder's priming too.
PARTS = [(0.0, 1.0), (1.6, 0.8)]
PRIMING = 1024


def run(*args):
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)


def ffmpeg(*args):
    run("ffmpeg", "-v", "error", "-y", *args)


def child(data, at, size, header, kind):
    for k, a, s, h in boxes(data, at + header, at + size):
        if k == kind.encode():
            return a, s, h
    raise ValueError("no " + kind)


def scale_of(data, at, size, header, kind):
    """The time scale of a version-0 mvhd or mdhd box inside the box at `at`."""
    a, s, h = child(data, at, size, header, kind)
    if data[a + h] != 0:
        raise ValueError("version 1 " + kind)
    return struct.unpack(">I", data[a + h + 12:a + h + 16])[0]


def with_parts(data):
    """The file with each track's edit list replaced by PARTS (moov after mdat, so no offsets move)."""
    moov = next((a, s, h) for k, a, s, h in boxes(data, 0, len(data)) if k == b"moov")
    if moov[0] < next(a for k, a, s, h in boxes(data, 0, len(data)) if k == b"mdat"):
        raise ValueError("moov before mdat")
    movie_scale = scale_of(data, *moov, "mvhd")
    out = bytearray()
    for kind, at, size, header in boxes(data, moov[0] + moov[2], moov[0] + moov[1]):
        box = data[at:at + size]
        if kind == b"trak":
            mdia = child(data, at, size, header, "mdia")
            media_scale = scale_of(data, *mdia, "mdhd")
            hdlr = child(data, *mdia, "hdlr")
            sound = data[hdlr[0] + hdlr[2] + 8:hdlr[0] + hdlr[2] + 12] == b"soun"
            entries = b"".join(
                struct.pack(">IiI", round(length * movie_scale),
                            round(start * media_scale) + (PRIMING if sound else 0), 0x10000)
                for start, length in PARTS)
            elst = struct.pack(">I4sII", 16 + len(entries), b"elst", 0, len(PARTS)) + entries
            edts = struct.pack(">I4s", 8 + len(elst), b"edts") + elst
            # The new edit box takes the old one's place after the track header.
            body = b""
            for k, a, s, h in boxes(data, at + header, at + size):
                if k != b"edts":
                    body += data[a:a + s]
                if k == b"tkhd":
                    body += edts
            box = struct.pack(">I4s", 8 + len(body), b"trak") + body
        out += box
    moov_box = struct.pack(">I4s", 8 + len(out), b"moov") + out
    return data[:moov[0]] + moov_box + data[moov[0] + moov[1]:]


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    os.chdir(out)
    ffmpeg("-f", "lavfi", "-i", "testsrc=size=176x144:rate=5:duration=2.5", "-f", "lavfi", "-i",
           "sine=frequency=440:sample_rate=22050:duration=2.5", "-pix_fmt", "yuv420p", "-c:v", "libx264",
           "-profile:v", "baseline", "-bf", "0", "-g", "5", "-c:a", "aac", "-b:a", "64k", "-shortest", "clip.m4a")
    ffmpeg("-itsoffset", "0.5", "-i", "clip.m4a", "-c", "copy", "-f", "mp4", "delayed.m4a")
    with open("clip.m4a", "rb") as f:
        data = f.read()
    with open("parts.m4a", "wb") as f:
        f.write(with_parts(data))
    ffmpeg("-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=2.5", "-c:a", "aac", "-b:a", "64k",
           "-use_editlist", "0", "-f", "mp4", "plain.m4a")
    # faad reads the sound alone: the same AAC frames copied out of the clip.
    ffmpeg("-i", "clip.m4a", "-vn", "-c:a", "copy", "-f", "mp4", "sound.m4a")
    run("faad", "-q", "-o", "clip.wav", "sound.m4a")
    run("faad", "-q", "-o", "plain.wav", "plain.m4a")
    open("stamp", "w").close()


if __name__ == "__main__":
    main()
