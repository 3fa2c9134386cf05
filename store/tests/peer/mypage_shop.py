#!/usr/bin/env python3
"""My page's store for the loopback store server (store_server.py): the
product store (product_shop.py, its pictures and text answers) with a
purchase list and a wish list of its own.

Purchases (PURCHASES, in this order; 15 entries, two pages of ten): the
update flag (list item flag, "last") is set on UPDATE_SMALL (OWNED of the
product store: 512,000 bytes, its detail's extra text the order id
OWNED_ORDER) on page 1 row 0, UPDATE_BIG (BIG: 10,485,760 bytes) on page 1
row 2 and JUST_UNDER on page 2 row 1; the others are not flagged. Every
entry can be downloaded until END_DATE ("2013.03.01" on the screen).
Wishes: WISH_COUNT (11) entries "W0000000000000000001".. of the paged
products "0000600001".., two pages (ten, then one); kind 12 deletes them.
The same folder comes out the same every time.
Usage: mypage_shop.py FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import product_shop  # noqa: E402
from product_shop import BIG, FREE, JUST_UNDER, OWNED, PAGED, REVIEWED  # noqa: E402

UPDATE_SMALL, UPDATE_BIG = OWNED, BIG
END_DATE = "20130301"
PURCHASES = [OWNED, REVIEWED, BIG, FREE] + PAGED[:6] + [PAGED[6], JUST_UNDER] + PAGED[7:10]
FLAGGED = {UPDATE_SMALL, UPDATE_BIG, JUST_UNDER}
WISH_COUNT = 11
WISHES = [{"entry": "W%019d" % (n + 1), "product": PAGED[n]} for n in range(WISH_COUNT)]


def catalogue():
    c = product_shop.catalogue()
    c["purchases"] = [{"product": p, "from": "20120301", "to": END_DATE, "bought": True, "last": p in FLAGGED}
                      for p in PURCHASES]
    c["wishes"] = WISHES
    return c


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    product_shop.make(sys.argv[1], catalogue())
