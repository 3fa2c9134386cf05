#!/usr/bin/env python3
"""respack's encodings against bytes written out by hand from the format: the header and directory, component
records in both forms with their property streams and children, and the typed fields. (The reader's tests cover
every other section through files respack makes.) Usage: test_respack.py"""
import os
import struct
import sys
import unittest

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import respack  # noqa: E402


def u32(*values):
    return b"".join(struct.pack("<I", v & 0xFFFFFFFF) for v in values)


class Encodings(unittest.TestCase):
    def setUp(self):
        self.p = respack.Packer({"package": 1}, ".")

    def test_fields(self):
        f = self.p.field
        self.assertEqual(f(["rectangle", 0xFFFF, 0xFFFF, 1, 1]), bytes.fromhex("ffffffff01000100"))
        self.assertEqual(f(["background", 5, 1, 2, 3, 4]), u32(0x400005) + struct.pack("<4h", 1, 2, 3, 4))
        self.assertEqual(f(["text", ""]), b"\x00" + u32(0))
        self.assertEqual(f(["textref", (2 << 22) | 1]), b"\x01" + u32(0x800001))
        self.assertEqual(f(["string", "한"]), u32(2) + b"\xc7\xd1")
        self.assertEqual(f(["keytable", [[256, "s;L;C;R"], [250, "go"]]]),
                         u32(2, 256, 7) + b"s;L;C;R" + u32(250, 2) + b"go")
        with self.assertRaises(ValueError):
            respack.Packer({"package": 0}, ".").field(["textref", 0])  # a text reference never names id 0

    def test_standard_component_with_children(self):
        tree = {"class": 13, "flags": 5, "style": 0x40000D, "properties": [[4, ["rectangle", 0, 0, 10, 20]],
                                                                         [13000, ["int32", 7]]],
                "children": [{"class": 10, "properties": [[12, ["int8", 1]]]}]}
        expected = (u32(0, 13, 1, 1, 2, 5, 3, 0x40000D, 4) + struct.pack("<4H", 0, 0, 10, 20) + u32(13000, 7) +
                    u32(0xFFFFFFFF) + u32(0, 10, 1, 0, 2, 0, 12) + b"\x01" + u32(0xFFFFFFFF))
        self.assertEqual(self.p.component(tree), expected)

    def test_compact_component_and_odd_tags(self):
        compact = {"form": "compact", "class": 2, "flags": 9, "children": [{"form": "compact", "class": 1}]}
        self.assertEqual(self.p.component(compact), struct.pack("<hhIi", 2, 1, 9, 0) + u32(0xFFFFFFFF) +
                         struct.pack("<hhIi", 1, 0, 0, 0) + u32(0xFFFFFFFF))
        odd = {"tags": [[1], [2], [5]]}
        self.assertEqual(self.p.component(odd), u32(1, 2, 5, 0xFFFFFFFF))

    def test_header_directory_and_layout(self):
        desc = {"package": 3, "texts": [{"id": 1, "text": "ab"}], "data": [{"id": 2, "hex": "ff"}],
                "layout": {"order": ["data"], "pad": 2, "directory_extra": [[9, 0, 0]]}}
        out = respack.Packer(desc, ".").pack()
        self.assertEqual(out[:8], respack.SIGNATURE)
        package, block, size, version, d_at, d_size = struct.unpack_from("<IIIIhh", out, 8)
        self.assertEqual((package, size, version, d_at, d_size), (3, len(out), 1, 28, 36))
        self.assertEqual(block, 28 + 36 + 24)
        self.assertEqual(struct.unpack_from("<9I", out, 28), (3, 64, 1, 5, 76, 1, 9, 0, 0))
        # Data first, two bytes after the header block, then the text.
        self.assertEqual(struct.unpack_from("<3I", out, 76), ((3 << 22) | 2, block + 2, 1))
        self.assertEqual(struct.unpack_from("<3I", out, 64), ((3 << 22) | 1, block + 3, 6))
        self.assertEqual(out[block + 2:], b"\xff" + u32(2) + b"ab")


if __name__ == "__main__":
    unittest.main()
