#!/usr/bin/env python3
"""Makes the widget packages of the package layer's test from the checked-in folder
widgets/clock with Debian's zip (plain and wrapped behind a 26-byte header), a package
of 75 entries, and, with Python's zipfile, a package of hostile names and one whose
image has a flipped byte.

Usage: widget_packages.py SOURCE_DIR OUT_DIR"""
import os
import shutil
import subprocess
import sys
import zipfile

src, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)
clock = os.path.join(src, "widgets", "clock")
files = ["main.xml", "main.js", "widget.manifest", "images/a.png"]


def zip_package(path, folder, names, options=("-9",)):
    if os.path.exists(path):
        os.remove(path)
    subprocess.run(["zip", "-q", "-X", "-D"] + list(options) + [path] + names, cwd=folder, check=True)


def wrap(plain, path, first):
    """A wrapped package: a 26-byte header whose first byte is 0x82 or 0x83, then the
    archive without its leading "PK"."""
    data = open(plain, "rb").read()
    assert data[:2] == b"PK"
    header = bytes([first]) + b"HEADER-%02X-0123456789ABCD" % first + b"\x00"
    assert len(header) == 26
    open(path, "wb").write(header + data[2:])


clock_pkg = os.path.join(out, "clock.widget")
zip_package(clock_pkg, clock, files)
wrap(clock_pkg, os.path.join(out, "wrap82.widget"), 0x82)
wrap(clock_pkg, os.path.join(out, "wrap83.widget"), 0x83)
open(os.path.join(out, "short.widget"), "wb").write(b"\x83" + b"h" * 24)

# 75 entries: the clock's four files and 71 data files.
many = os.path.join(out, "many.src")
shutil.rmtree(many, ignore_errors=True)
shutil.copytree(clock, many)
os.makedirs(os.path.join(many, "data"))
for i in range(71):
    with open(os.path.join(many, "data", "f%02d.txt" % i), "w") as f:
        f.write("data file %d\n" % i * (i + 1))
zip_package(os.path.join(out, "many.widget"), many, files + ["data/f%02d.txt" % i for i in range(71)])

# Hostile names written as they are: none may land outside the widget's cache.
with zipfile.ZipFile(os.path.join(out, "hostile.widget"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("main.js", "function onStart() {}\n")
    for name in ("../x", "/abs", "a/../../x", "..\\x", "C:/drive", "b//c", "ok/../../y.js"):
        info = zipfile.ZipInfo(name)
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, "escaped " + name)
    z.writestr("ok.txt", "inside\n")
    z.writestr("sub\\win.txt", "backslash\n")

# A script above the file table's limit: served from the package, never kept in memory.
with zipfile.ZipFile(os.path.join(out, "bigscript.widget"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("main.js", "function onStart() {}\n")
    z.writestr("big.js", b"// " + b"x" * (5 << 20) + b"\n")

# One flipped byte in the stored image: its CRC-32 no longer matches.
flipped = os.path.join(out, "flipped.widget")
zip_package(flipped, clock, files, options=("-0",))
with zipfile.ZipFile(flipped) as z:
    info = z.getinfo("images/a.png")
data = bytearray(open(flipped, "rb").read())
name_length = int.from_bytes(data[info.header_offset + 26:info.header_offset + 28], "little")
extra_length = int.from_bytes(data[info.header_offset + 28:info.header_offset + 30], "little")
data[info.header_offset + 30 + name_length + extra_length + 40] ^= 0x01
open(flipped, "wb").write(bytes(data))
