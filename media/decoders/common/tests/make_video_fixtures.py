#!/usr/bin/env python3
"""Makes the video decoders' test streams with ffmpeg's encoders and the pictures the decoders
must show for them. Usage: make_video_fixtures.py OUTDIR MODEL_DIR

Per stream: the encoded file, ffmpeg's own decode of it as planar 4:2:0 frames, and per frame the
expected output picture: the converter model's RGB565 picture at the display size in the
orientation of a 90-degree rotation, then mirrored top to bottom, all frames one after another."""
import multiprocessing
import os
import subprocess
import sys

SRC_W, SRC_H = 176, 144        # QCIF: a size the short-header form can carry
PICTURE_W, PICTURE_H = 120, 160
FRAMES, KEY_INTERVAL = 20, 8
ORIENTATION_90 = 2

STREAMS = {
    "h264.mp4": ["-c:v", "libx264", "-profile:v", "baseline", "-preset", "veryfast",
                 "-x264-params", f"keyint={KEY_INTERVAL}:min-keyint={KEY_INTERVAL}:scenecut=0"],
    "mpeg4.mp4": ["-c:v", "mpeg4", "-g", str(KEY_INTERVAL), "-bf", "0", "-q:v", "4"],
    "h263.h263": ["-c:v", "h263", "-g", str(KEY_INTERVAL), "-q:v", "4", "-f", "h263"],
}

model = None


def expected(frame):
    ys, cs = SRC_W * SRC_H, SRC_W * SRC_H // 4
    picture = model.convert((frame[:ys], frame[ys:ys + cs], frame[ys + cs:ys + 2 * cs]), "rgb565",
                            PICTURE_W, PICTURE_H, ORIENTATION_90, 3, 1, 0)
    row = PICTURE_W * 2
    return b"".join(picture[i * row:(i + 1) * row] for i in reversed(range(PICTURE_H)))


def main():
    global model
    out, model_dir = sys.argv[1], sys.argv[2]
    sys.path.insert(0, model_dir)
    import imgconv_model
    imgconv_model.SRC_W, imgconv_model.SRC_H = SRC_W, SRC_H
    model = imgconv_model
    os.makedirs(out, exist_ok=True)
    for name, args in STREAMS.items():
        path = os.path.join(out, name)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        f"testsrc2=size={SRC_W}x{SRC_H}:rate=25", "-frames:v", str(FRAMES),
                        "-pix_fmt", "yuv420p"] + args + [path], check=True)
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"],
                             check=True, capture_output=True).stdout
        size = SRC_W * SRC_H * 3 // 2
        frames = [raw[i:i + size] for i in range(0, len(raw), size)]
        assert len(frames) == FRAMES, (name, len(frames))
        with multiprocessing.Pool(2) as pool:
            pictures = pool.map(expected, frames)
        with open(path + ".rgb565", "wb") as f:
            f.write(b"".join(pictures))
    open(os.path.join(out, "stamp"), "w").close()


if __name__ == "__main__":
    main()
