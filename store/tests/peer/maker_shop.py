#!/usr/bin/env python3
"""The handset maker's section's store for the loopback store server
(store_server.py), made into a folder as small_shop.py makes its own:
FOLDER/catalogue.json and the pictures below FOLDER/img (one run of convert).

Thirty products "0000800001".. with thumbnails of 104 x 104; the home lists
hold 3 banners (products 11 to 13) and the first 10 products. The section's menu has two entries,
MENU_CODES; the first holds five banners of 480 x 118 (mb1..mb5, the products
1 to 5) and the categories of CATEGORIES: DP01 with the first 23 products
(three pages of ten), DP03 with 12, DP02 with 3 (a DP number without icon) and
DP12 with 1 (a DP number outside the icon table). The member may use the
store; no newer store version. Usage: maker_shop.py FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from small_shop import finish, picture  # noqa: E402

PRODUCT_COUNT = 30
PRODUCT_IDS = ["00008%05d" % (n + 1) for n in range(PRODUCT_COUNT)]
MENU_CODES = ["MALL0001", "MALL0002"]
MALL_BANNERS = 5
CATEGORIES = [("DP01", "게임", 23), ("DP03", "생활", 12), ("DP02", "유틸리티", 3), ("DP12", "테마", 1)]
NAMES = ["Galaxy Run", "퍼즐 타운", "Memo Plus", "날씨 알리미", "Photo Frame"]


def catalogue():
    products = [{"id": id_, "image": "img/p%02d.png" % (n + 1), "title": "%s %02d" % (NAMES[n % len(NAMES)], n + 1),
                 "description": "제조사 상품 %02d" % (n + 1), "price": 0 if n % 3 == 1 else 1000 * (n % 4 + 1),
                 "rating": str(n % 6), "count": 5 * n, "digit": n % 3, "type": "PD000601",
                 "size": 204800 + 1024 * n, "date": "2012-04-%02d" % (n % 28 + 1), "provider": "MRX Apps"}
                for n, id_ in enumerate(PRODUCT_IDS)]
    # Banners are cached by id: the home screen's (products 11 to 13) and the section's differ.
    banners = [{"id": PRODUCT_IDS[10 + n], "image": "img/b%d.png" % (n + 1)} for n in range(3)]
    banners += [{"id": PRODUCT_IDS[n], "image": "img/mb%d.png" % (n + 1)} for n in range(MALL_BANNERS)]
    tabs = [{"code": code, "name": name, "products": PRODUCT_IDS[:count]} for code, name, count in CATEGORIES]
    return {
        "member": {"first": False, "birth": "800101", "member_id": "member01", "name": "홍길동", "adult": True,
                   "status": "US000501"},
        "products": products,
        "banners": banners,
        "home": {"banners": [PRODUCT_IDS[10 + n] for n in range(3)], "products": PRODUCT_IDS[:10]},
        "mall": [{"code": MENU_CODES[0], "text": "삼성 Apps",
                  "banners": [PRODUCT_IDS[n] for n in range(MALL_BANNERS)], "tabs": tabs},
                 {"code": MENU_CODES[1], "text": "테마", "banners": [], "tabs": []}],
        "badge": 3,
        "upgrade": {"product": "0000000301", "version": ""},
    }


def make(folder):
    img = os.path.join(folder, "img")
    os.makedirs(img, exist_ok=True)
    args = ["convert"]
    for n in range(3):
        args += picture(os.path.join(img, "b%d.png" % (n + 1)), 480, 104, 500 + n, "BANNER %d" % (n + 1), 48)
    for n in range(MALL_BANNERS):
        args += picture(os.path.join(img, "mb%d.png" % (n + 1)), 480, 118, 700 + n, "MALL %d" % (n + 1), 52)
    for n in range(PRODUCT_COUNT):
        args += picture(os.path.join(img, "p%02d.png" % (n + 1)), 104, 104, 800 + n, "%02d" % (n + 1), 44)
    finish(folder, args, catalogue())


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    make(sys.argv[1])
