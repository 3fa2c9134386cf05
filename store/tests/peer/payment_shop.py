#!/usr/bin/env python3
"""The payment screens' store for the loopback store server (store_server.py),
made into a folder as product_shop.py makes its own: FOLDER/catalogue.json,
the pictures below FOLDER/img and the store's text answers below FOLDER/INTF.

The home lists (every tab) hold the products of PRODUCTS, in that order:
  PAID       paid, 2,500, 524,288 bytes (shown "0.5 MB");
  CHEAP      paid, 999 (the panel of prices below 1000);
  THOUSAND   paid, 1,000 (the panel of 1000 and more), 1,048,576 bytes;
  FREE       free;
  ADULT      paid, 3,000, restricted to adults (list grade digit 4).
The member's coupons (kind 33) are COUPONS, the first of them COVERING
(3,000 off, more than PAID's price); a payment (kind 17) is accepted with the
order id ORDER and the three result texts of RESULT_TEXTS. The member is an
adult whose age is known; the guardian's consent (kinds 20 and 21) hands out
TOKENS and accepts the code GUARDIAN_CODE.

What a test changes before the store starts (top-level parts of the
catalogue, as the product fixture's changeCatalogue takes them): the members
of MEMBERS (the member by age), "coupons": [] for none, "payment":
REFUSED_PAYMENT for a refused payment. The same folder comes out the same
every time. Usage: payment_shop.py FOLDER"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from product_shop import answers, base  # noqa: E402
from small_shop import finish, picture  # noqa: E402

PAID, CHEAP, THOUSAND, FREE, ADULT = "0000700001", "0000700002", "0000700003", "0000700004", "0000700005"
PRODUCTS = [PAID, CHEAP, THOUSAND, FREE, ADULT]
PAID_PRICE, PAID_SIZE = 2500, 524288
ONE_MB = 1048576

# The member's coupons: (id, name, type, discount kind, amount, until). The first is preselected on the screen.
COUPONS = [
    {"id": "CP0000000001", "name": "3000원 할인쿠폰", "type": 1, "discount": 0, "amount": 3000,
     "from": "2012-03-01", "to": "2012-12-31"},
    {"id": "CP0000000002", "name": "500원 할인쿠폰", "type": 0, "discount": 1, "amount": 500,
     "from": "2012-03-01", "to": "2012-06-30"},
    {"id": "CP0000000003", "name": "가입 축하 1000원 할인쿠폰 (기간 한정)", "type": 1, "discount": 2, "amount": 1000,
     "from": "2012-04-01", "to": "2012-05-15"},
]
COVERING = COUPONS[0]

ORDER = "M0000000020000000001"  # the order id of an accepted payment (20 characters)
# The result texts of an accepted payment other than the own carrier's, in the reply's order: the order text the
# older phone-bill page hands to its end screen, the card company as the card end screen puts it before "카드",
# and the approval number.
RESULT_TEXTS = ["T0000000000000000017", "MRX", "12345678"]
PAYMENT = {"code": 0, "order": ORDER, "texts": RESULT_TEXTS}
REFUSED_STATUS = 3002  # a payment refused for the member's identity (code 2 of the payment screens)
REFUSED_PAYMENT = {"code": REFUSED_STATUS}

GUARDIAN_CODE = "123456"
TOKENS = ("guardian-token-one", "guardian-token-two")
GUARDIAN = {"code": GUARDIAN_CODE, "token1": TOKENS[0], "token2": TOKENS[1], "server_text": "SRV0001",
            "server_code": "0001"}


def member(first, birth, adult):
    return {"first": first, "birth": birth, "member_id": "member01", "name": "홍길동", "adult": adult,
            "status": "US000501"}


# The member by what the store knows of the age: "known" an adult of known age; "unknown" an age the store does
# not know (the identity confirmation first); the birth dates of 13 and 18 year olds are the test's (by today).
MEMBERS = {"known": member(True, "800101", True), "unknown": member(False, "", False)}


def catalogue():
    products = [
        base(PAID, 1, "퍼즐 랜드 골드", PAID_PRICE, PAID_SIZE),
        base(CHEAP, 2, "Snake", 999, 204800),
        base(THOUSAND, 3, "Road Race", 1000, ONE_MB),
        base(FREE, 4, "무료 바둑", 0, 307200),
        base(ADULT, 5, "성인 맞고", 3000, 409600, digit=4),
    ]
    return {
        "member": MEMBERS["known"],
        "products": products,
        "banners": [{"id": PAID, "image": "img/b1.png"}],
        "home": {"banners": [PAID], "products": PRODUCTS},
        "coupons": COUPONS,
        "payment": PAYMENT,
        "guardian": GUARDIAN,
        "badge": 0,
        "upgrade": {"product": "0000000301", "version": ""},
    }


def make(folder):
    img = os.path.join(folder, "img")
    os.makedirs(img, exist_ok=True)
    args = ["convert"] + picture(os.path.join(img, "b1.png"), 480, 104, 500, "BANNER 1", 48)
    for n in range(len(PRODUCTS)):
        args += picture(os.path.join(img, "p%02d.png" % (n + 1)), 104, 104, 600 + n, "%02d" % (n + 1), 44)
    answers(folder)
    finish(folder, args, catalogue())


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    make(sys.argv[1])
