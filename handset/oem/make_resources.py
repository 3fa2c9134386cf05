#!/usr/bin/env python3
"""Turns a resource description (see rotel_ime_res.txt) into C: one byte array per resource in the platform's
resource layouts (dialog template, menu, device-independent bitmap) and the list ROTEL_RESOURCES of table
records {type, id, language, 0, size, data} for the module's "hsResources" table. With "--raw DIR" each
resource's bytes also go to a file in DIR."""
import shlex
import struct
import sys

LANGUAGE = 1042


def u16(text):
    return text.encode("utf-16-le") + b"\0\0"


def dialog(spec, items):
    ident, style, x, y, cx, cy, caption, points, face = spec
    out = struct.pack("<IIHhhhh", int(style, 0), 0, len(items), int(x), int(y), int(cx), int(cy))
    out += b"\0\0" + b"\0\0" + u16(caption) + struct.pack("<H", int(points)) + u16(face)
    for kind, iid, istyle, ix, iy, icx, icy, text in items:
        assert kind == "button"
        out += b"\0" * (-len(out) % 4)
        out += struct.pack("<IIhhhhH", int(istyle, 0), 0, int(ix), int(iy), int(icx), int(icy), int(iid))
        out += struct.pack("<HH", 0xFFFF, 0x80) + u16(text) + b"\0\0"
    return out


def menu(items):
    out = struct.pack("<HH", 0, 0)
    for n, (kind, command, text) in enumerate(items):
        assert kind == "item"
        flags = 0x80 if n == len(items) - 1 else 0
        out += struct.pack("<HH", flags, int(command)) + u16(text)
    return out


def header_bitmap(width, height):
    """A deep blue band lightening downwards with a bright rule along its bottom, 24 bits, rows bottom-up."""
    rows = []
    stride = (width * 3 + 3) & ~3
    for y in range(height):
        if y >= height - max(2, height // 28):
            pixel = (0xE0, 0xB0, 0x40)  # blue, green, red
        else:
            t = y / max(1, height - 1)
            pixel = (int(0x60 + 0x50 * t), int(0x28 + 0x30 * t), int(0x10 + 0x18 * t))
        row = bytes(pixel) * width
        rows.append(row + b"\0" * (stride - len(row)))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 2835, 2835, 0, 0)
    return info + b"".join(reversed(rows))


def parse(lines):
    resources = []  # (type, id, bytes)
    current = None
    children = []

    def close():
        if current is None:
            return
        kind, args = current
        if kind == "dialog":
            resources.append((5, int(args[0]), dialog(args, children)))
        elif kind == "menu":
            resources.append((4, int(args[0]), menu(children)))

    for line in lines:
        words = shlex.split(line, comments=True)
        if not words:
            continue
        if line[0].isspace():
            children.append(words)
            continue
        close()
        current, children = None, []
        if words[0] == "bitmap":
            resources.append((2, int(words[1]), header_bitmap(int(words[3]), int(words[4]))))
        else:
            current = (words[0], words[1:])
    close()
    return resources


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, encoding="utf-8") as f:
        resources = parse(f.readlines())
    if len(sys.argv) == 5 and sys.argv[3] == "--raw":
        # Each resource's bytes in a file of its own as well (seeds for the fuzz targets).
        for kind, ident, data in resources:
            with open("%s/resource_%d_%d" % (sys.argv[4], kind, ident), "wb") as f:
                f.write(data)
    out = ["/* Made by make_resources.py from %s; not edited by hand. */" % source.rsplit("/", 1)[-1]]
    records = []
    for kind, ident, data in resources:
        name = "resource_%d_%d" % (kind, ident)
        body = ",".join(str(b) for b in data)
        out.append("static const unsigned char %s[%d] __attribute__((aligned(4))) = {%s};" % (name, len(data), body))
        records.append("{%d, %d, %d, 0, %d, %s}" % (kind, ident, LANGUAGE, len(data), name))
    out.append("#define ROTEL_RESOURCES " + ", ".join(records))
    with open(target, "w", encoding="utf-8") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
