#!/usr/bin/env python3
"""The store server's catalogue: every request the protocol's encoder writes
decodes into the fields it was written from, and the checked-in catalogue
answers any body of a known type, lists by page, products by id and the
member's changes; the upgrade check reads the upgrader's request and answers
with the offered version; the small store is whole and its pictures large."""
import json
import os
import random
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "protocol"))
import catalogue  # noqa: E402
import encode  # noqa: E402
import small_shop  # noqa: E402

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

    def test_section_products_by_display_code_or_section_number(self):
        self.store.c["mall"] = [{"code": "M1", "tabs": [{"code": "DP01", "products": ["0000123456"]},
                                                        {"code": "DP03", "products": ["0000123457", "0000123458"]}]}]
        count = lambda **v: struct.unpack(">i", self.ask(29, menu="M1", page=1, size=10, order=1, **v)[1][5:9])[0]
        self.assertEqual(count(section_dp=1, display_code="DP03"), 2)
        self.assertEqual(count(section_dp=3, display_code=""), 2)
        self.assertEqual(count(section_dp=1, display_code=""), 1)
        self.assertEqual(count(section_dp=7, display_code=""), 0)

    def test_statuses_answer_by_answer(self):
        self.assertEqual(self.store.status(0), 1000)
        self.store.c["statuses"] = {"0": [2007, 2100, 1000], "1": 2007, "18": []}
        self.assertEqual([self.store.status(0) for _ in range(5)], [2007, 2100, 1000, 1000, 1000])
        self.assertEqual([self.store.status(1) for _ in range(2)], [2007, 2007])
        self.assertEqual(self.store.status(18), 1000)


class UpgradeCheck(unittest.TestCase):
    def test_request_fields_and_answer_layout(self):
        request = b"\x16\x00" + b"01012345678\0" + b"KSZ0" + b"1\r\n"
        self.assertEqual(catalogue.upgrade_request(request),
                         {"command": 0x1600, "phone": "01012345678", "handset": "KSZ0", "edition": "1"})
        # Cut short or without an edition: empty fields, never an error.
        self.assertEqual(catalogue.upgrade_request(b"\x16"), {"command": 0x1600, "phone": "", "handset": "",
                                                               "edition": ""})
        self.assertEqual(catalogue.upgrade_request(request[:18] + b"\0")["edition"], "")
        a = catalogue.upgrade_answer("0000000301", "1.18.00")
        self.assertEqual(len(a), 67)
        self.assertEqual(struct.unpack(">HH", a[:4]), (0x1601, 0))
        self.assertEqual((a[49:59], a[59:66]), (b"0000000301", b"1.18.00"))
        self.assertEqual(catalogue.upgrade_answer("0000000301", "")[59:66], b"\0" * 7)


class SmallShop(unittest.TestCase):
    def test_the_store_and_its_pictures(self):
        with tempfile.TemporaryDirectory() as folder:
            small_shop.make(folder)
            with open(os.path.join(folder, "catalogue.json"), encoding="utf-8") as f:
                c = json.load(f)
            store = catalogue.Store(c, "http://localhost:7/")
            self.assertEqual((len(c["home"]["banners"]), len(c["home"]["products"]), len(c["notices"])), (3, 30, 2))
            pictures = [b["image"] for b in c["banners"]] + [p["image"] for p in c["products"]]
            for path in pictures:
                with self.subTest(path), open(os.path.join(folder, path), "rb") as f:
                    data = f.read()
                    self.assertEqual(data[:8], b"\x89PNG\r\n\x1a\n")
                    self.assertGreater(len(data), 2048)
            self.assertEqual(len(set(pictures)), 33)
            # The home lists of the store's first request (order 3, page 3, size 50): everything on one page.
            data = store.reply(2, {"order": 3, "page": 3, "size": 50})
            self.assertEqual(struct.unpack(">i", data[4:8])[0], 3)
            self.assertIn(b"http://localhost:7/img/p30.png", data)
            # A member who may use the store (status 1), and nothing newer to offer.
            self.assertIn(b"US000501", store.reply(0, {}))
            self.assertEqual(c["upgrade"]["version"], "")


if __name__ == "__main__":
    unittest.main()
