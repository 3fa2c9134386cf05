#!/usr/bin/env python3
"""respack: compiles a JSON description of one skin resource package into a ".res" file.

The file: a 28-byte header (bytes 0-7 a signature, 8 the package, 12 the header block size, 16 the file size, 20 a
format version, 24 the i16 directory offset, 26 its i16 size), the section directory (12-byte entries {type, index
table offset, entry count}), one index table per section (12-byte entries {id, record offset, record size}), all
of it the header block; then the records. Numbers are little-endian; texts are CP949.

The description (every key optional but "package"):
  "package": n
  "images":      [{"id", "file" | "hex"}]            encoded pictures, stored as given
  "fonts":       [{"id", "kind": 0, "face", "size", "style", "fourth"} | {"id", "kind": 1, "face", "size_class", "style"}]
  "texts":       [{"id", "text" | "hex"}]             "text" is encoded to CP949, "hex" is stored as given
  "data":        [{"id", "file" | "hex"}]
  "int_arrays":  [{"id", "values": [...]}]
  "text_arrays": [{"id", "texts": [...]}]
  "styles":      [{"id", "class": code, "fields": [field, ...]}]
  "components":  [component, ...]                    component trees; each root has an "id"
  "layout":      how a test wants the blocks placed (below)

An id below 2**22 is local: the package is added; a larger id (or a negative one) is taken whole, so references into
other packages give their full id. A field is [kind, values...]:
  int8 | bool | int16 | uint16 | int32 | uint32 | color   one number
  string s | text s (inline) | textref id | textrefid id (a text reference, id as given)
  image id | font id | background id left right top bottom | rectangle x y w h | point x y | dimension w h
  margin left top right bottom | bytes hex | hexstring hex (a string of those bytes) | keytable [[key, s], ...]
A component: {"class": code, "flags": n, "style": id, "form": "standard" | "compact", "tags": [[tag, value]...]
(standard form: replaces the three tag words), "properties": [[property id, field, ...], ...], "children": [...]}.
Layout: "order": section names in the order their records are written; "reverse_records": true writes each
section's records last first; "pad": bytes between the header block and the records; "directory_extra": raw
[type, offset, count] entries added to the directory; "directory_size": the i16 directory size written instead of
the real one; "header_block_size", "file_size", "package_word": numbers written instead of the real ones.
"""
import argparse
import json
import os
import struct
import sys

SIGNATURE = b"MRXRES\x00\x01"
VERSION = 1
HEADER = 28
SECTIONS = {"components": 0, "images": 1, "fonts": 2, "texts": 3, "data": 5, "int_arrays": 6, "text_arrays": 7,
            "styles": 8}
END = 0xFFFFFFFF


class Packer:
    def __init__(self, desc, base):
        self.desc = desc
        self.base = base
        self.package = int(desc["package"])

    def full_id(self, value):
        v = int(value, 0) if isinstance(value, str) else int(value)
        if 0 <= v < (1 << 22):
            v |= (self.package & 0x3FF) << 22
        return v & 0xFFFFFFFF

    def cp949(self, text):
        return text.encode("cp949")

    def read_bytes(self, item):
        if "file" in item:
            with open(os.path.join(self.base, item["file"]), "rb") as f:
                return f.read()
        return bytes.fromhex(item.get("hex", ""))

    def string(self, raw):
        return struct.pack("<I", len(raw)) + raw

    def field(self, f):
        kind, args = f[0], f[1:]
        num = lambda v: int(v, 0) if isinstance(v, str) else int(v)
        if kind in ("int8", "bool"):
            return struct.pack("<B", num(args[0]) & 0xFF)
        if kind == "int16":
            return struct.pack("<h", num(args[0]))
        if kind == "uint16":
            return struct.pack("<H", num(args[0]) & 0xFFFF)
        if kind in ("int32", "uint32", "color"):
            return struct.pack("<I", num(args[0]) & 0xFFFFFFFF)
        if kind == "string":
            return self.string(self.cp949(args[0]))
        if kind == "hexstring":
            return self.string(bytes.fromhex(args[0]))
        if kind == "text":
            return b"\x00" + self.string(self.cp949(args[0]))
        if kind == "textref":
            ident = self.full_id(args[0])
            if ident == 0:
                raise ValueError("a text reference never names id 0")
            return b"\x01" + struct.pack("<I", ident)
        if kind in ("image", "font"):
            return struct.pack("<I", self.full_id(args[0]))
        if kind == "background":
            return struct.pack("<Ihhhh", self.full_id(args[0]), *[num(a) for a in args[1:5]])
        if kind == "rectangle":
            return struct.pack("<4H", *[num(a) & 0xFFFF for a in args[:4]])
        if kind in ("point", "dimension"):
            return struct.pack("<2i", num(args[0]), num(args[1]))
        if kind == "margin":
            return struct.pack("<4i", *[num(a) for a in args[:4]])
        if kind == "bytes":
            return bytes.fromhex(args[0])
        if kind == "keytable":
            out = struct.pack("<I", len(args[0]))
            for key, text in args[0]:
                out += struct.pack("<I", num(key) & 0xFFFFFFFF) + self.string(self.cp949(text))
            return out
        raise ValueError("unknown field kind %r" % kind)

    def component(self, c):
        children = c.get("children", [])
        code = int(c.get("class", 0))
        flags = int(c.get("flags", 0))
        style = self.full_id(c["style"]) if "style" in c else None
        if c.get("form", "standard") == "compact":
            out = struct.pack("<hhIi", code, len(children), flags, style if style is not None else 0)
        else:
            tags = c.get("tags", [[0, code], [1, len(children)], [2, flags]])
            out = b""
            for tag in tags:
                out += struct.pack("<I", int(tag[0]) & 0xFFFFFFFF)
                if len(tag) > 1:
                    out += struct.pack("<I", int(tag[1]) & 0xFFFFFFFF)
            if style is not None:
                out += struct.pack("<Ii", 3, style if style < 0x80000000 else style - (1 << 32))
        for prop in c.get("properties", []):
            out += struct.pack("<I", int(prop[0]) & 0xFFFFFFFF)
            for f in prop[1:]:
                out += self.field(f)
        out += struct.pack("<I", END)
        for child in children:
            out += self.component(child)
        return out

    def records(self):
        """{section type: [(id, bytes)]} in the description's order."""
        d = self.desc
        out = {t: [] for t in SECTIONS.values()}
        for item in d.get("images", []):
            out[1].append((self.full_id(item["id"]), self.read_bytes(item)))
        for item in d.get("fonts", []):
            kind = int(item.get("kind", 0))
            body = struct.pack("<I", kind) + self.string(self.cp949(item.get("face", "")))
            if kind == 0:
                body += struct.pack("<4I", 0, item.get("size", 0), item.get("style", 0), item.get("fourth", 0))
            elif kind == 1:
                body += struct.pack("<2I", item.get("size_class", 0), item.get("style", 0))
            out[2].append((self.full_id(item["id"]), body))
        for item in d.get("texts", []):
            raw = bytes.fromhex(item["hex"]) if "hex" in item else self.cp949(item.get("text", ""))
            out[3].append((self.full_id(item["id"]), self.string(raw)))
        for item in d.get("data", []):
            out[5].append((self.full_id(item["id"]), self.read_bytes(item)))
        for item in d.get("int_arrays", []):
            vals = item.get("values", [])
            out[6].append((self.full_id(item["id"]), struct.pack("<I", len(vals)) +
                           b"".join(struct.pack("<I", int(v) & 0xFFFFFFFF) for v in vals)))
        for item in d.get("text_arrays", []):
            texts = item.get("texts", [])
            out[7].append((self.full_id(item["id"]), struct.pack("<I", len(texts)) +
                           b"".join(self.string(self.cp949(t)) for t in texts)))
        for item in d.get("styles", []):
            body = struct.pack("<I", int(item.get("class", 0)) & 0xFFFFFFFF)
            for f in item.get("fields", []):
                body += self.field(f)
            out[8].append((self.full_id(item["id"]), body))
        for item in d.get("components", []):
            out[0].append((self.full_id(item["id"]), self.component(item)))
        return out

    def pack(self):
        layout = self.desc.get("layout", {})
        recs = self.records()
        used = [t for t in sorted(recs) if recs[t]]
        directory = [(t, len(recs[t])) for t in used]
        extra = [tuple(int(v) for v in e) for e in layout.get("directory_extra", [])]
        dir_off = HEADER
        dir_size = (len(directory) + len(extra)) * 12
        table_off = dir_off + dir_size
        tables = {}
        for t, n in directory:
            tables[t] = table_off
            table_off += n * 12
        header_block = table_off
        # Records: sections in the asked order, each section's records in order (or reversed).
        order = [SECTIONS[name] for name in layout.get("order", [])] or used
        order += [t for t in used if t not in order]
        pos = header_block + int(layout.get("pad", 0))
        placed = {}
        body = bytearray()
        for t in order:
            indices = list(range(len(recs[t])))
            if layout.get("reverse_records"):
                indices.reverse()
            for i in indices:
                data = recs[t][i][1]
                placed[(t, i)] = (pos, len(data))
                body += data
                pos += len(data)
        out = bytearray(header_block + int(layout.get("pad", 0)))
        out[0:8] = SIGNATURE
        struct.pack_into("<I", out, 8, int(layout.get("package_word", self.package & 0xFFFF)) & 0xFFFFFFFF)
        struct.pack_into("<I", out, 12, int(layout.get("header_block_size", header_block)))
        struct.pack_into("<I", out, 16, int(layout.get("file_size", len(out) + len(body))))
        struct.pack_into("<I", out, 20, VERSION)
        struct.pack_into("<hh", out, 24, dir_off, int(layout.get("directory_size", dir_size)))
        at = dir_off
        for t, n in directory:
            struct.pack_into("<III", out, at, t, tables[t], n)
            at += 12
        for e in extra:
            struct.pack_into("<III", out, at, *e)
            at += 12
        for t, n in directory:
            at = tables[t]
            for i, (ident, data) in enumerate(recs[t]):
                offset, size = placed[(t, i)]
                struct.pack_into("<III", out, at, ident, offset, size)
                at += 12
        return bytes(out + body)


def main():
    parser = argparse.ArgumentParser(description="Compiles a skin resource package description into a .res file.")
    parser.add_argument("source", help="the JSON description")
    parser.add_argument("-o", "--output", required=True, help="the .res file to write")
    args = parser.parse_args()
    with open(args.source, encoding="utf-8") as f:
        desc = json.load(f)
    data = Packer(desc, os.path.dirname(os.path.abspath(args.source))).pack()
    os.makedirs(os.path.dirname(os.path.abspath(args.output)), exist_ok=True)
    tmp = args.output + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, args.output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
