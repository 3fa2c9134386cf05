#!/usr/bin/env python3
"""The catalogue and search screens' store for the loopback store server
(store_server.py), made into a folder as small_shop.py makes its own:
FOLDER/catalogue.json and the pictures below FOLDER/img (one run of convert).

Fifty products "0000700001".. with thumbnails of 104 x 104, their ratings
0 to 5 in turn (product 10 has 9, product 20 none), every fourth free.
  menus     DP03 (FUN) ranks the first FUN_COUNT products in every order,
            DP01 (game) all fifty, DP04 and DP08 none;
  categories DP03 and DP01 have the same three sub-categories: "C0301"
            with the first PAGED_COUNT products (5 pages of 10), "C0302"
            with 12 and "C0303" with 3;
  search    the first FOUND_COUNT products have the word FOUND_WORD in their
            description (3 pages of 10): the first a description of 40
            two-byte characters, the rest short ones;
  home      3 banners and the first 30 products, as the small store.
The member may use the store; no newer store version. The same folder comes
out the same every time. Usage: catalogue_shop.py FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from small_shop import finish, picture  # noqa: E402

PRODUCT_COUNT = 50
PRODUCT_IDS = ["00007%05d" % (n + 1) for n in range(PRODUCT_COUNT)]
FUN_COUNT = 23
PAGED_COUNT = 47
FOUND_COUNT = 25
FOUND_WORD = "게임"
BANNERS = 3
CATEGORIES = [("C0301", "퍼즐", PAGED_COUNT), ("C0302", "보드", 12), ("C0303", "퀴즈", 3)]
# Forty two-byte characters: 80 bytes in the handset's code page.
LONG_DESCRIPTION = (FOUND_WORD + "가나다라마바사아자차카타파하" * 3)[:40]
NAMES = ["퍼즐 랜드", "Road Race", "바둑 마스터", "Space Fighter 3D", "맞고 천하통일", "Tower Defense",
         "수학 왕", "Soccer Star 2012", "영어 단어장", "Snake"]


def title(n):
    return "%s %02d" % (NAMES[n % len(NAMES)], n + 1)


def description(n):
    if n == 0:
        return LONG_DESCRIPTION
    if n < FOUND_COUNT:
        return "재미있는 %s %02d" % (FOUND_WORD, n + 1)
    return "%s 설명" % title(n)


def rating(n):
    return {9: "9", 19: ""}.get(n, str(n % 6))


def catalogue():
    products = [{"id": id_, "image": "img/p%02d.png" % (n + 1), "title": title(n), "description": description(n),
                 "price": 0 if n % 4 == 1 else 500 * (n % 7 + 1), "rating": rating(n), "count": 10 * n,
                 "digit": n % 3, "type": "PD000601", "size": 102400 + 1024 * n,
                 "date": "2012-03-%02d" % (n % 28 + 1), "provider": "MRX Games"}
                for n, id_ in enumerate(PRODUCT_IDS)]
    banners = [{"id": PRODUCT_IDS[n], "image": "img/b%d.png" % (n + 1)} for n in range(BANNERS)]
    categories = [{"code": code, "name": name, "products": PRODUCT_IDS[:count]} for code, name, count in CATEGORIES]
    return {
        "member": {"first": False, "birth": "800101", "member_id": "member01", "name": "홍길동", "adult": True,
                   "status": "US000501"},
        "products": products,
        "banners": banners,
        "home": {"banners": [b["id"] for b in banners], "products": PRODUCT_IDS[:30]},
        "menus": {"DP03": {"products": PRODUCT_IDS[:FUN_COUNT]}, "DP01": {"products": PRODUCT_IDS},
                  "DP04": {"products": []}, "DP08": {"products": []}},
        "categories": {"DP03": categories, "DP01": categories},
        "notices": [{"id": "N0001", "title": "Kivo store 서비스 점검 안내", "date": "2012-03-01",
                     "body": "3월 5일 새벽 2시부터 4시까지 점검합니다."}],
        "badge": 3,
        "upgrade": {"product": "0000000301", "version": ""},
    }


def make(folder):
    img = os.path.join(folder, "img")
    os.makedirs(img, exist_ok=True)
    args = ["convert"]
    for n in range(BANNERS):
        args += picture(os.path.join(img, "b%d.png" % (n + 1)), 480, 104, 500 + n, "BANNER %d" % (n + 1), 48)
    for n in range(PRODUCT_COUNT):
        args += picture(os.path.join(img, "p%02d.png" % (n + 1)), 104, 104, 600 + n, "%02d" % (n + 1), 44)
    finish(folder, args, catalogue())


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    make(sys.argv[1])
