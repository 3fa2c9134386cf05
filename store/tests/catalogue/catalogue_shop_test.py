#!/usr/bin/env python3
"""The catalogue store (catalogue_shop.py) answers as the catalogue and search
screens' tests expect: the menus' rankings, the sub-categories and their
pages, the search results and the pictures."""
import json
import os
import struct
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "peer"))
sys.path.insert(0, os.path.join(HERE, "..", "protocol"))
import catalogue  # noqa: E402
import catalogue_shop as shop  # noqa: E402


def ints(data, at, n):
    return list(struct.unpack(">%di" % n, data[at:at + 4 * n]))


class Shop(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        shop.make(cls.dir.name)
        with open(os.path.join(cls.dir.name, "catalogue.json"), encoding="utf-8") as f:
            cls.c = json.load(f)
        cls.store = catalogue.Store(cls.c, "http://localhost:7/")

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    def count_ids(self, data):
        return sum(i.encode() in data for i in shop.PRODUCT_IDS)

    def test_pictures(self):
        for path in [b["image"] for b in self.c["banners"]] + [p["image"] for p in self.c["products"]]:
            with self.subTest(path), open(os.path.join(self.dir.name, path), "rb") as f:
                self.assertEqual(f.read(8), b"\x89PNG\r\n\x1a\n")

    def test_menu_rankings(self):
        for dp, count in ((3, shop.FUN_COUNT), (1, shop.PRODUCT_COUNT), (4, 0), (8, 0)):
            for order in (0, 3):
                with self.subTest(dp=dp, order=order):
                    data = self.store.reply(3, {"dp": dp, "order": order, "page": 0, "size": 50})
                    self.assertEqual(self.count_ids(data), count)

    def test_categories_and_their_pages(self):
        data = self.store.reply(4, {"dp": 3})
        self.assertEqual(ints(data, len(catalogue.header(4)), 1), [3])
        for page, shown in ((1, 10), (5, 7)):
            with self.subTest(page=page):
                data = self.store.reply(5, {"dp": 3, "code": "C0301", "order": 1, "page": page,
                                            "size": 10})
                self.assertEqual(self.count_ids(data), shown)
                at = len(catalogue.header(5)) + 5
                self.assertEqual(ints(data, at, 3), [shop.PAGED_COUNT, 5, page])

    def test_search_pages(self):
        for page, shown in ((1, 10), (3, 5)):
            with self.subTest(page=page):
                data = self.store.reply(9, {"dp": 3, "order": 1, "word": shop.FOUND_WORD, "page": page, "size": 10})
                self.assertEqual(self.count_ids(data), shown)
                at = len(catalogue.header(9)) + 5
                self.assertEqual(ints(data, at, 3), [3, shop.FOUND_COUNT, page])

    def test_long_description(self):
        self.assertEqual(len(self.c["products"][0]["description"].encode("cp949")), 80)


if __name__ == "__main__":
    unittest.main()
