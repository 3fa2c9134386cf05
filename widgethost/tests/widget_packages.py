#!/usr/bin/env python3
"""Makes the widget packages of the package layer's test from the checked-in folder
widgets/clock with Debian's zip (plain and wrapped behind a 26-byte header), a package
of 75 entries, and, with Python's zipfile, a package of hostile names and one whose
image has a flipped byte; packages with Korean file names in UTF-8 (zip and zipfile)
and in CP949; packages too large for memory or storage, and one whose directory
records share one stretch of data.

Usage: widget_packages.py SOURCE_DIR OUT_DIR"""
import os
import shutil
import struct
import subprocess
import sys
import zipfile
import zlib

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

# Folders in an order that goes back and forth between them, folder entries among the files.
nested = ["a/b/c/1.txt", "a/2.txt", "d/3.txt", "a/b/4.txt", "a/bc/8.txt", "f/", "a/e/5.txt", "f/g/", "a/b/c/6.txt", "d/h/7.txt",
          "x/yz/9.txt", "x/y/10.txt"]
with zipfile.ZipFile(os.path.join(out, "nested.widget"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("main.js", "function onStart() {}\n")
    for name in nested:
        z.writestr(name, "" if name.endswith("/") else "file " + name + "\n")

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

# Korean file names: UTF-8 from zip (the names as the file system has them) and from zipfile
# (which marks them as UTF-8), and CP949 written over same-length placeholders.
korean = ["이미지/아이콘.png", "데이터/설명.txt"]
utf8_src = os.path.join(out, "utf8.src")
shutil.rmtree(utf8_src, ignore_errors=True)
shutil.copytree(clock, utf8_src)
for name in korean:
    os.makedirs(os.path.join(utf8_src, os.path.dirname(name)), exist_ok=True)
    shutil.copy(os.path.join(clock, "images", "a.png") if name.endswith(".png") else
                os.path.join(clock, "widget.manifest"), os.path.join(utf8_src, name))
zip_package(os.path.join(out, "utf8zip.widget"), utf8_src, ["main.js", "main.xml"] + korean)
with zipfile.ZipFile(os.path.join(out, "utf8py.widget"), "w", zipfile.ZIP_DEFLATED) as z:
    for name in ["main.js", "main.xml"] + korean:
        z.write(os.path.join(utf8_src, name), name)
    z.writestr("그림😀.txt", "no narrow name\n")  # no CP949 form: never extracted
cp949 = os.path.join(out, "cp949.widget")
with zipfile.ZipFile(cp949, "w", zipfile.ZIP_DEFLATED) as z:
    for name in ["main.js", "main.xml"]:
        z.write(os.path.join(utf8_src, name), name)
    for i, name in enumerate(korean):
        z.write(os.path.join(utf8_src, name), "%d" % i * len(name.encode("cp949")))
data = open(cp949, "rb").read()
for i, name in enumerate(korean):
    placeholder = ("%d" % i * len(name.encode("cp949"))).encode()
    assert data.count(placeholder) == 2
    data = data.replace(placeholder, name.encode("cp949"))
open(cp949, "wb").write(data)

# A script of exactly the memory limit; a package declaring more than the bound in three
# entries of zeros.
with zipfile.ZipFile(os.path.join(out, "limit.widget"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("main.js", b"//" + b"x" * ((4 << 20) - 3) + b"\n")
with zipfile.ZipFile(os.path.join(out, "huge.widget"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("main.js", "function onStart() {}\n")
    for i in range(3):
        z.writestr("data/zeros%d.bin" % i, bytes(22 << 20))


def overlapped(path, copies, size):
    """One deflated stretch of `size` zeros behind `copies` directory records and local
    headers that all point at it."""
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    packed = c.compress(bytes(size)) + c.flush()
    crc = zlib.crc32(bytes(size))
    main = b"function onStart() {}\n"
    body, central = b"", b""

    def local(name, method, crc, packed_size, size):
        return struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0, crc, packed_size, size,
                           len(name), 0) + name

    def record(name, method, crc, packed_size, size, offset):
        return struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0, crc, packed_size, size,
                           len(name), 0, 0, 0, 0, 0, offset) + name

    body += local(b"main.js", 0, zlib.crc32(main), len(main), len(main)) + main
    central += record(b"main.js", 0, zlib.crc32(main), len(main), len(main), 0)
    shared = len(body)
    body += local(b"data/copy00.bin", 8, crc, len(packed), size) + packed
    for i in range(copies):
        central += record(b"data/copy%02d.bin" % i, 8, crc, len(packed), size, shared)
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, copies + 1, copies + 1, len(central), len(body), 0)
    open(path, "wb").write(body + central + end)


overlapped(os.path.join(out, "overlap.widget"), 60, 1 << 20)
