#!/usr/bin/env python3
"""The store server's catalogue: every request the protocol's encoder writes
decodes into the fields it was written from, and the checked-in catalogue
answers any body of a known type, lists by page, products by id and the
member's changes."""
import json
import os
import random
import struct
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "protocol"))
import catalogue  # noqa: E402
import encode  # noqa: E402

DEVICE = ("phone", "model", "today", "now")


def reencode(body):
    """The request written again from what decode read off it."""
    kind, fields = catalogue.decode(body)
    dev = encode.device(**{k: fields[k] for k in DEVICE if k in fields})
    if kind in (1, 17):
        dev["carrier"] = fields.pop("carrier", "MRX")  # method 2 sends none
    fields.setdefault("member_name", "-")  # kind 17 sends no name with method 2, but wants one
    return encode.request(kind, fields, dev)


class Decode(unittest.TestCase):
    def test_every_golden_request_round_trips(self):
        rows = [(name, body) for name, body in encode.requests() if body is not None]
        self.assertGreater(len(rows), 40)
        for name, body in rows:
            with self.subTest(name):
                self.assertEqual(reencode(body).hex(), body.hex())

    def test_short_and_unknown_bodies(self):
        self.assertEqual(catalogue.decode(b""), (-1, {}))
        self.assertEqual(catalogue.decode(b"\xff\xff")[0], -1)
        kind, fields = catalogue.decode(b"\x02\x16")  # kind 5 cut after its type: empty fields
        self.assertEqual((kind, fields["code"], fields["page"]), (5, "", 0))


class Replies(unittest.TestCase):
    def setUp(self):
        with open(os.path.join(HERE, "shop", "catalogue.json"), encoding="utf-8") as f:
            self.store = catalogue.Store(json.load(f), "http://localhost:7/")

    def ask(self, kind, **v):
        data = self.store.reply(kind, v)
        type_, result = struct.unpack(">HH", data[:4])
        self.assertEqual(type_, encode.TYPES[kind] + 1)
        return result, data[4:]

    def test_any_body_of_a_known_type_is_answered(self):
        rnd = random.Random(86)
        for _ in range(1000):
            body = rnd.choice(list(encode.TYPES.values())).to_bytes(2, "big") + rnd.randbytes(rnd.randrange(600))
            kind, fields = catalogue.decode(body)
            with self.subTest(body=body.hex()):
                self.assertIsNotNone(self.store.reply(kind, fields))

    def test_pages_of_a_list(self):
        result, data = self.ask(22, page=2, size=1)
        self.assertEqual(result, 0)
        self.assertEqual(struct.unpack(">iiii", data[:16]), (2, 2, 2, 1))
        self.assertEqual(data[17:22], b"N0002")
        # A page past the end shows the last one; no size, everything.
        self.assertEqual(struct.unpack(">iiii", self.ask(22, page=9, size=1)[1][:16]), (2, 2, 2, 1))
        self.assertEqual(struct.unpack(">iiii", self.ask(22, page=1, size=0)[1][:16]), (2, 1, 1, 2))

    def test_products_by_id_and_the_members_changes(self):
        self.assertEqual(self.ask(6, product_id="0000999999", page=1, size=5)[0], catalogue.NO_PRODUCT)
        result, data = self.ask(30, product_id="0000123456")
        self.assertEqual((result, data[:10], struct.unpack(">i", data[10:14])[0]), (0, b"0000123456", 2))
        self.assertIn(b"http://localhost:7/img/s1.png", data)
        self.assertEqual(self.ask(13, product_id="0000123456")[0], 0)
        self.assertEqual(self.ask(13, product_id="0000123456")[0], catalogue.ALREADY_THERE)
        self.assertEqual(struct.unpack(">i", self.ask(11, page=1, size=10)[1][:4])[0], 2)
        self.assertEqual(self.ask(12, product_id="0000123458", order_id="W0001")[0], 0)
        self.assertEqual(struct.unpack(">i", self.ask(11, page=1, size=10)[1][:4])[0], 1)
        self.assertEqual(struct.unpack(">H", self.ask(21, code="654321")[1][:2])[0], catalogue.WRONG_CODE)


if __name__ == "__main__":
    unittest.main()
