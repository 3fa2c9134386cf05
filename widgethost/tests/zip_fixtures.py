#!/usr/bin/env python3
"""Makes ZIP archives with Debian's zip and Python's zipfile, extracts them with unzip,
and writes an index the reader's test walks:

  A <archive path>
  E <name> <ok|fail> <expected bytes path or ->
  R <raw DEFLATE stream path> <original bytes path>

Entries are listed in central directory order (zipfile.infolist)."""
import os
import random
import subprocess
import sys
import zipfile
import zlib

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
src = os.path.join(out, "src")
os.makedirs(os.path.join(src, "dir", "sub"), exist_ok=True)
rng = random.Random(28)
files = {
    "a.txt": b"hello widget\n" * 40,
    "empty.txt": b"",
    "dir/b.js": b"function onStart() { print('x'); }\n" * 20,
    "dir/sub/c.bin": bytes(rng.getrandbits(8) for _ in range(5000)),
    "dir/sub/pixels.raw": bytes((x * 7 + y * 3) & 0xFF for y in range(64) for x in range(64)),
}
for name, data in files.items():
    with open(os.path.join(src, name), "wb") as f:
        f.write(data)
with open(os.path.join(src, "big.bin"), "wb") as f:
    block = bytes(rng.getrandbits(8) for _ in range(4096))
    for i in range(768):  # 3 MiB, half random, half repeated text
        f.write(block if i % 2 else (b"line %d of the big file\n" % i) * 170)

index = []


def run(*args, stdin=None):
    subprocess.run(args, cwd=src, check=True, input=stdin, stdout=subprocess.DEVNULL)


def add(archive, failing=()):
    expect_dir = archive + ".x"
    subprocess.run(["unzip", "-qq", "-o", archive, "-d", expect_dir], stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    index.append("A %s" % archive)
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            if info.filename in failing or info.filename.endswith("/"):
                index.append("E %s %s -" % (info.filename, "fail" if info.filename in failing else "ok"))
            else:
                index.append("E %s ok %s" % (info.filename, os.path.join(expect_dir, info.filename)))


def zip_archive(name, options, names, comment=None):
    path = os.path.join(out, name)
    if os.path.exists(path):
        os.remove(path)
    args = ["zip", "-q", "-X"] + options + ([] if comment is None else ["-z"]) + [path] + names
    run(*args, stdin=comment)
    return path


tree = ["a.txt", "empty.txt", "dir/", "dir/b.js", "dir/sub/", "dir/sub/c.bin", "dir/sub/pixels.raw"]
add(zip_archive("stored.zip", ["-0"], tree))
add(zip_archive("deflated.zip", ["-9"], tree + ["big.bin"]))
for n in (1, 2, 3, 22):
    add(zip_archive("comment%d.zip" % n, ["-9"], ["a.txt", "dir/b.js"], comment=b"c" * n))
add(zip_archive("bzip2.zip", ["-Z", "bzip2"], ["a.txt"]), failing=("a.txt",))
add(zip_archive("encrypted.zip", ["-P", "secret"], ["a.txt"]), failing=("a.txt",))

# Python's zipfile: stored and deflated, and deflated through a pipe (data descriptors).
path = os.path.join(out, "python.zip")
with zipfile.ZipFile(path, "w") as z:
    z.writestr(zipfile.ZipInfo("stored.txt"), files["a.txt"], compress_type=zipfile.ZIP_STORED)
    for level in (1, 6, 9):
        z.writestr("deflated%d.bin" % level, files["dir/sub/c.bin"] + files["a.txt"],
                   compress_type=zipfile.ZIP_DEFLATED, compresslevel=level)
    z.writestr("folder/", b"")
add(path)


class Unseekable:
    def __init__(self, f):
        self.f = f

    def write(self, b):
        return self.f.write(b)

    def flush(self):
        self.f.flush()


path = os.path.join(out, "descriptors.zip")
with open(path, "wb") as raw:
    with zipfile.ZipFile(Unseekable(raw), "w", compression=zipfile.ZIP_DEFLATED) as z:
        for name in ("a.txt", "dir/b.js", "dir/sub/pixels.raw"):
            with z.open(name, "w") as entry:
                entry.write(files[name])
add(path)

path = os.path.join(out, "empty.zip")
zipfile.ZipFile(path, "w").close()
add(path)

# Raw DEFLATE streams of Python's zlib at every level and strategy, from text, a picture's
# pixels and random bytes.
samples = {"text": files["dir/b.js"] * 30 + files["a.txt"], "picture": files["dir/sub/pixels.raw"] * 4,
           "random": files["dir/sub/c.bin"]}
strategies = {"default": zlib.Z_DEFAULT_STRATEGY, "filtered": zlib.Z_FILTERED, "huffman": zlib.Z_HUFFMAN_ONLY,
              "rle": zlib.Z_RLE, "fixed": zlib.Z_FIXED}
raw_dir = os.path.join(out, "raw")
os.makedirs(raw_dir, exist_ok=True)
for sample, data in samples.items():
    original = os.path.join(raw_dir, sample)
    with open(original, "wb") as f:
        f.write(data)
    for level in range(10):
        for strategy_name, strategy in strategies.items():
            c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
            stream = os.path.join(raw_dir, "%s.%d.%s" % (sample, level, strategy_name))
            with open(stream, "wb") as f:
                f.write(c.compress(data) + c.flush())
            index.append("R %s %s" % (stream, original))

with open(os.path.join(out, "index.txt"), "w") as f:
    f.write("\n".join(index) + "\n")
