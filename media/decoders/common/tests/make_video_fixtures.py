#!/usr/bin/env python3
"""Makes the video decoders' test streams with ffmpeg's encoders and the pictures the decoders
must show for them. Usage: make_video_fixtures.py OUTDIR MODEL_DIR

Per stream: the encoded file, ffmpeg's own decode of it as planar 4:2:0 frames, and per frame the
expected output picture: the converter model's RGB565 picture at the display size in the
orientation of a 90-degree rotation, then mirrored top to bottom, all frames one after another.
The "_small" streams are a shorter second part of another size, for a size change mid-stream."""
import multiprocessing
import os
import subprocess
import sys

SRC_W, SRC_H = 176, 144        # QCIF: a size the short-header form can carry
SMALL_W, SMALL_H = 128, 96     # the second part of a stream whose size changes
PICTURE_W, PICTURE_H = 120, 160
FRAMES, SMALL_FRAMES, KEY_INTERVAL = 20, 6, 8
ORIENTATION_90 = 2

H264 = ["-c:v", "libx264", "-profile:v", "baseline", "-preset", "veryfast",
        "-x264-params", f"keyint={KEY_INTERVAL}:min-keyint={KEY_INTERVAL}:scenecut=0"]
MPEG4 = ["-c:v", "mpeg4", "-g", str(KEY_INTERVAL), "-bf", "0", "-q:v", "4"]
# name: encoder arguments, source size, frames
STREAMS = {
    "h264.mp4": (H264, (SRC_W, SRC_H), FRAMES),
    "mpeg4.mp4": (MPEG4, (SRC_W, SRC_H), FRAMES),
    "h263.h263": (["-c:v", "h263", "-g", str(KEY_INTERVAL), "-q:v", "4", "-f", "h263"], (SRC_W, SRC_H), FRAMES),
    "h264_small.mp4": (H264, (SMALL_W, SMALL_H), SMALL_FRAMES),
    "mpeg4_small.mp4": (MPEG4, (SMALL_W, SMALL_H), SMALL_FRAMES),
}

model = None


def expected(job):
    frame, (w, h) = job
    model.SRC_W, model.SRC_H = w, h
    ys, cs = w * h, w * h // 4
    picture = model.convert((frame[:ys], frame[ys:ys + cs], frame[ys + cs:ys + 2 * cs]), "rgb565",
                            PICTURE_W, PICTURE_H, ORIENTATION_90, 3, 1, 0)
    row = PICTURE_W * 2
    return b"".join(picture[i * row:(i + 1) * row] for i in reversed(range(PICTURE_H)))


def main():
    global model
    out, model_dir = sys.argv[1], sys.argv[2]
    sys.path.insert(0, model_dir)
    import imgconv_model
    model = imgconv_model
    os.makedirs(out, exist_ok=True)
    for name, (args, size, count) in STREAMS.items():
        path = os.path.join(out, name)
        subprocess.run(["ffmpeg", "-v", "error", "-y", "-f", "lavfi", "-i",
                        f"testsrc2=size={size[0]}x{size[1]}:rate=25", "-frames:v", str(count),
                        "-pix_fmt", "yuv420p"] + args + [path], check=True)
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"],
                             check=True, capture_output=True).stdout
        bytes_ = size[0] * size[1] * 3 // 2
        frames = [raw[i:i + bytes_] for i in range(0, len(raw), bytes_)]
        assert len(frames) == count, (name, len(frames))
        with multiprocessing.Pool(2) as pool:
            pictures = pool.map(expected, [(frame, size) for frame in frames])
        with open(path + ".rgb565", "wb") as f:
            f.write(b"".join(pictures))
    open(os.path.join(out, "stamp"), "w").close()


if __name__ == "__main__":
    main()
