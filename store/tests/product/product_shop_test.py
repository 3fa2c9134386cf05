#!/usr/bin/env python3
"""The product store (product_shop.py) answers as the product screens' tests
expect, and the loopback store server's per-test answers: a file below
WORK/files in place of the shop's, top-level catalogue changes from
WORK/changes.json, an HTTP status for a kind from WORK/status, and no file
outside the folders."""
import json
import os
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PEER = os.path.join(HERE, "..", "peer")
sys.path.insert(0, PEER)
sys.path.insert(0, os.path.join(HERE, "..", "protocol"))
import catalogue  # noqa: E402
import product_shop as shop  # noqa: E402
import store_server  # noqa: E402

TEXT = b"localhost:7"


def ints(data, at, n):
    return list(struct.unpack(">%di" % n, data[at:at + 4 * n]))


class Shop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        shop.make(cls.dir.name)
        with open(os.path.join(cls.dir.name, "catalogue.json"), encoding="utf-8") as f:
            cls.c = json.load(f)
        cls.store = catalogue.Store(cls.c, "http://%s/" % TEXT.decode())

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def test_pictures(self):
        c = self.c
        pictures = [b["image"] for b in c["banners"]] + [p["image"] for p in c["products"]]
        pictures += [s for p in c["products"] for s in p.get("screenshots", [])]
        for path in set(pictures):
            with self.subTest(path), open(os.path.join(self.dir.name, path), "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_home_lists_by_order(self):
        for order, ids in ((3, shop.PRODUCTS), (0, shop.PRODUCTS), (7, shop.PRODUCTS), (1, shop.PAIR)):
            with self.subTest(order=order):
                data = self.store.reply(2, {"order": order, "page": 3, "size": 50})
                self.assertEqual([i.encode() in data for i in shop.PRODUCTS],
                                 [i in ids for i in shop.PRODUCTS])

    def test_products(self):
        p = {p["id"]: p for p in self.c["products"]}
        self.assertEqual((p[shop.FREE]["price"], p[shop.REVIEWED]["price"] > 0), (0, True))
        self.assertEqual((p[shop.BIG]["size"], p[shop.JUST_UNDER]["size"]), (10485760, 10485759))
        self.assertEqual(p[shop.ADULT]["digit"], 4)
        self.assertEqual((p[shop.OWNED]["second"], len(p[shop.OWNED]["extra"])), (1, 20))
        # Six reviews announced, five sent with the detail's page of five; four screenshots.
        detail = self.store.reply(6, {"product_id": shop.REVIEWED, "page": 1, "size": 5})
        at = 4 + 10 + 128 + 50 + 4 + 4000 + 16 + 13 + 4 + 5 + 4
        self.assertEqual(ints(detail, at, 3), [6, 1, 5])
        shots = self.store.reply(30, {"product_id": shop.REVIEWED})
        self.assertEqual(ints(shots, 14, 1), [4])
        self.assertIn(b"http://localhost:7/img/s4.png", shots)

    def test_paged_category(self):
        data = self.store.reply(5, {"dp": 5, "code": "C0001", "order": 0, "page": 4, "size": 10})
        self.assertEqual(ints(data, 4 + 4 + 1, 4), [50, 5, 4, 10])
        self.assertIn(b"0000600031", data)
        self.assertNotIn(b"0000600030", data)

    def test_owned_product_in_the_purchase_list_with_its_last_flag(self):
        data = self.store.reply(10, {"period": 0, "order": 0, "page": 1, "size": 10})
        self.assertIn(shop.OWNED.encode(), data)
        last = data.index(b"PD000601") + 8  # the type code, then the last flag
        self.assertEqual(data[last:last + 1], b"Y")

    def test_member_of_known_age(self):
        self.assertEqual(self.store.reply(0, {})[6:8], b"Y8")


class Server(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.shop = os.path.join(self.dir.name, "shop")
        self.work = os.path.join(self.dir.name, "work")
        os.makedirs(self.work)
        shop.make(self.shop)
        self.context = store_server.peer.tls_context
        store_server.peer.tls_context = lambda cert, key: None

    def tearDown(self):
        store_server.peer.tls_context = self.context
        self.dir.cleanup()

    def server(self):
        s = store_server.Server(self.work, os.path.join(self.shop, "catalogue.json"), "", "")
        s.text = TEXT
        s.store = catalogue.Store(s.catalogue, "http://%s/" % TEXT.decode())
        return s

    def body(self, response):
        return response.split(b"\r\n\r\n", 1)[1]

    def test_text_answers_and_their_replacements(self):
        s = self.server()
        _, _, r = s.reply_to("GET", "/INTF/buy.jsp?P=%s&ID=SHOPCL" % shop.FREE, b"")
        self.assertIn(b"<dd_url>http://localhost:7/dd/product.dd</dd_url>", self.body(r))
        _, _, r = s.reply_to("GET", "/INTF/provision.jsp?P=%s" % shop.FREE, b"")
        self.assertIn(b"<code>0</code>", self.body(r))
        os.makedirs(os.path.join(self.work, "files", "INTF"))
        with open(os.path.join(self.work, "files", "INTF", "provision.jsp"), "wb") as f:
            f.write(b"<code>1</code> ${TEXT}")
        _, _, r = s.reply_to("GET", "/INTF/provision.jsp?P=1", b"")
        self.assertEqual(self.body(r), b"<code>1</code> localhost:7")
        for path in ("/../shop/catalogue.json", "/INTF/none.jsp", "/" + os.path.abspath(self.shop) + "/INTF/buy.jsp"):
            with self.subTest(path):
                self.assertTrue(s.reply_to("GET", path, b"")[2].startswith(b"HTTP/1.0 404"))

    def test_catalogue_changes_at_the_start(self):
        with open(os.path.join(self.work, "changes.json"), "w") as f:
            json.dump({"member": {"first": False, "birth": "800101"}, "badge": 9}, f)
        s = self.server()
        self.assertEqual(s.store.reply(0, {})[6:7], b"N")
        self.assertEqual(s.store.reply(31, {})[4:6], b"\0\x09")

    def test_scripted_status_of_a_kind(self):
        s = self.server()
        self.assertIsNone(s.scripted_status(25))
        with open(os.path.join(self.work, "status"), "w") as f:
            f.write("25 500\n")
        self.assertEqual((s.scripted_status(25), s.scripted_status(17)), (500, None))


if __name__ == "__main__":
    unittest.main()
