#!/usr/bin/env python3
"""The product screens' store for the loopback store server (store_server.py),
made into a folder as small_shop.py makes its own: FOLDER/catalogue.json, the
pictures below FOLDER/img (one run of convert) and the store's text answers
below FOLDER/INTF.

The home lists (every tab but the second) hold the products of PRODUCTS, in
that order; the second tab (order 1) holds a list of two. Of them:
  REVIEWED  a paid product with six reviews and four screenshots;
  FREE      a free one with two reviews, a provider too wide for its line;
  OWNED     owned (purchase state 1, an order id of its own), and in the
            purchase list with its last flag set (list item flag 1);
  ADULT     restricted to adults (list grade digit 4);
  BIG       free, 10,485,760 bytes; JUST_UNDER free, one byte less.
The category "C0001" of DP05 holds PAGED_COUNT products (5 pages of 10 with
kind 5's page size of 10). The member is an adult whose age is known.

INTF/provision.jsp answers code 0; INTF/buy.jsp answers a descriptor address
on the server's text port ("<dd_url>http://${TEXT}/dd/product.dd</dd_url>").
A test that wants another answer puts a file of that path below the server's
WORK/files (store_server.py). The same folder comes out the same every time.
Usage: product_shop.py FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from small_shop import finish, picture  # noqa: E402

REVIEWED, FREE, OWNED, ADULT, BIG, JUST_UNDER = ("0000500001", "0000500002", "0000500003", "0000500004",
                                                 "0000500005", "0000500006")
PRODUCTS = [REVIEWED, FREE, OWNED, ADULT, BIG, JUST_UNDER]
PAIR = [FREE, REVIEWED]
PAGED_COUNT = 50
PAGED = ["00006%05d" % (n + 1) for n in range(PAGED_COUNT)]
SCREENSHOTS = 4
TEN_MB = 10485760
OWNED_ORDER = "M0000000010000000001"  # the order id of its earlier purchase (20 characters)
PROVISION = "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<result><code>0</code></result>\n"
DESCRIPTOR = ("<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<result><code>0</code>"
              "<dd_url>http://${TEXT}/dd/product.dd</dd_url></result>\n")


def review(n):
    return {"writer": "user%02d" % n, "date": "2012-04-%02d 10:%02d" % (n, n),
            "text": "%d번째 리뷰입니다. 재미있어요!" % n}


def base(id_, n, title, price, size, **more):
    p = {"id": id_, "image": "img/p%02d.png" % n, "title": title, "description": "%s 설명입니다." % title,
         "price": price, "rating": str(n % 6), "count": 1200 * n, "digit": 0, "type": "PD000601", "size": size,
         "date": "2012-03-%02d 09:00" % n, "provider": "MRX Games", "second": 0}
    p.update(more)
    return p


def catalogue():
    products = [
        base(REVIEWED, 1, "퍼즐 랜드 골드", 1500, 1234567, rating="4", count=12345,
             reviews=[review(n + 1) for n in range(6)],
             screenshots=["img/s%d.png" % (n + 1) for n in range(SCREENSHOTS)]),
        base(FREE, 2, "무료 바둑", 0, 204800, provider="MRX모바일게임", reviews=[review(1), review(2)]),
        base(OWNED, 3, "Road Race", 2000, 512000, second=1, extra=OWNED_ORDER),
        base(ADULT, 4, "성인 맞고", 3000, 307200, digit=4),
        base(BIG, 5, "Big World", 0, TEN_MB),
        base(JUST_UNDER, 6, "Almost Big", 0, TEN_MB - 1),
    ]
    products += [base(id_, n % 6 + 1, "Paged %02d" % (n + 1), 100 * (n % 5), 10240 + n) for n, id_ in
                 enumerate(PAGED)]
    banners = [{"id": REVIEWED, "image": "img/b1.png"}, {"id": FREE, "image": "img/b2.png"}]
    return {
        "member": {"first": True, "birth": "800101", "member_id": "member01", "name": "홍길동", "adult": True,
                   "status": "US000501"},
        "products": products,
        "banners": banners,
        "home": {"banners": [b["id"] for b in banners], "products": PRODUCTS, "orders": {"1": PAIR}},
        "categories": {"DP05": [{"code": "C0001", "name": "퍼즐", "products": PAGED}]},
        "purchases": [{"product": OWNED, "from": "2012-03-01", "to": "2013-03-01", "bought": True, "last": True}],
        "notices": [{"id": "N0001", "title": "Kivo store 서비스 점검 안내", "date": "2012-03-01",
                     "body": "3월 5일 새벽 2시부터 4시까지 점검합니다."}],
        "badge": 2,
        "upgrade": {"product": "0000000301", "version": ""},
    }


def make(folder):
    img = os.path.join(folder, "img")
    os.makedirs(img, exist_ok=True)
    args = ["convert"]
    for n in range(2):
        args += picture(os.path.join(img, "b%d.png" % (n + 1)), 480, 104, 200 + n, "BANNER %d" % (n + 1), 48)
    for n in range(len(PRODUCTS)):
        args += picture(os.path.join(img, "p%02d.png" % (n + 1)), 104, 104, 300 + n, "%02d" % (n + 1), 44)
    for n in range(SCREENSHOTS):
        args += picture(os.path.join(img, "s%d.png" % (n + 1)), 158, 211, 400 + n, "S%d" % (n + 1), 56)
    intf = os.path.join(folder, "INTF")
    os.makedirs(intf, exist_ok=True)
    for name, body in (("provision.jsp", PROVISION), ("buy.jsp", DESCRIPTOR)):
        with open(os.path.join(intf, name), "w", encoding="latin-1") as f:
            f.write(body)
    finish(folder, args, catalogue())

if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    make(sys.argv[1])
