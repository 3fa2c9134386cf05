#!/usr/bin/env python3
"""Store protocol bytes built from the protocol's tables with struct: the
request each message kind sends and the replies the servers give.

A module: the loopback store server imports request() to check what arrives
and the reply builders to answer. Run as a program, it prints the golden
table the protocol tests read: one line per case, "<name> <hex>" ("-" for a
request that must not be written).
"""
import struct
import sys

PHONE = "01012345678"
MODEL = "SSMF"


# ---- encodings ----------------------------------------------------------------

def short(v):
    return struct.pack(">H", v & 0xFFFF)


def int_(v):
    return struct.pack(">i", v)


def digit(v):
    return str(v)[0].encode()


def flag(on):
    return b"Y" if on else b"N"


def text(s, n):
    b = s.encode("cp949") if isinstance(s, str) else bytes(s)
    return b[:n].ljust(n, b"\0")


def raw(b, n):
    return bytes(b)[:n].ljust(n, b"\0")


def zeros(n):
    return b"\0" * n


def dp(n):
    return ("DP%02d" % n)[:4]


def prefix(type_, dev):
    return short(type_) + text(dev["phone"], 12) + text(dev["model"], 4)


TYPES = {0: 0x0100, 1: 0x0102, 2: 0x0210, 3: 0x0212, 4: 0x0214, 5: 0x0216, 6: 0x0340, 7: 0x0312, 8: 0x0304,
         9: 0x0410, 10: 0x2512, 11: 0x0512, 12: 0x0504, 13: 0x0506, 17: 0x0704, 18: 0x0900, 19: 0x1000,
         20: 0x1110, 21: 0x1112, 22: 0x1210, 23: 0x1202, 24: 0x1400, 25: 0x1500, 26: 0x1600, 27: 0x3010,
         28: 0x3110, 29: 0x3210, 30: 0x0316, 31: 0x0318, 32: 0x4200, 33: 0x4300}

METHOD_CODES = ["OR000602", "OR000601", "OR000605", "OR000606"]
CARRIERS = ["MRX", "KTF", "LGT"]


def discount_code(kind):
    return "OR00250%d" % (kind + 1) if 0 <= kind <= 4 else "OR002501"


# ---- requests -------------------------------------------------------------------

def request(kind, v, dev):
    """The request of a kind with the message values v; None when it is refused."""
    t = TYPES[kind]
    if kind == 1:
        return short(t) + text(dev["phone"], 12) + text(dev["carrier"], 3) + text(dev["model"], 4)
    if kind == 17:
        return payment(v, dev)
    if kind == 18:
        return (short(t) + text(v["name"], 30) + digit(v["nationality"]) + text(v["identity"], 20) +
                text(dev["phone"], 12) + text(v["member_id"], 30) + text(dev["model"], 4))
    if kind == 20:
        out = (short(t) + text(v["name"], 30) + text(v["identity"], 20) + text(dev["phone"], 12) +
               text(v["guardian_phone"], 12))
        if 0 <= v["carrier"] <= 2:
            out += text(CARRIERS[v["carrier"]], 3)
        return out + text(dev["model"], 4)
    if kind == 21:
        if not v["code"] or not v["name"] or not v["identity"] or not v["guardian_phone"] or \
                not v["token1"] or not v["token2"] or not 0 <= v["carrier"] <= 2:
            return None
        return (short(t) + text(dev["phone"], 12) + text(v["code"], 6) + text(dev["model"], 4) +
                text(v["name"], 30) + text(v["identity"], 20) + text(v["guardian_phone"], 12) +
                text(CARRIERS[v["carrier"]], 3) + raw(v["token1"], 128) + raw(v["token2"], 128) +
                text(v["server_text"], 20) + text(v["server_code"], 4))
    if kind == 25:
        if not v["product_id"]:
            return None
        return (short(t) + text(dev["model"], 4) + text("REQ", 3) + text("SHOPCL", 6) + text(v["member_id"], 30) +
                text(dev["phone"], 12) + text(v["product_id"], 10) + text(dev["today"], 16) +
                text(dev["now"], 16) + text(v["order_id"], 20))
    out = prefix(t, dev)
    if kind in (0, 19, 24, 27, 31):
        return out
    if kind in (2, 3):
        if kind == 3:
            out += text(dp(v.get("dp", 1)), 4)
        return out + digit(v["order"]) + int_(v["page"]) + int_(v["size"])
    if kind == 4:
        return out + text(dp(v.get("dp", 1)), 4)
    if kind == 5:
        return (out + text(dp(v.get("dp", 1)), 4) + text(v["code"], 20) + digit(v["order"]) + int_(v["page"]) +
                int_(v["size"]))
    if kind == 6:
        if not v["product_id"]:
            return None
        return out + text(v["product_id"], 10) + digit(v.get("review_type", 1)) + int_(v["page"]) + int_(v["size"])
    if kind == 7:
        if not v["product_id"]:
            return None
        return (out + text(dp(v.get("review_type", 1)), 4) + text(v["product_id"], 10) + int_(v["page"]) +
                int_(v["size"]))
    if kind == 8:
        if not v["product_id"]:
            return None
        return out + text(dp(v.get("dp", 1)), 4) + text(v["product_id"], 10)
    if kind == 9:
        return (out + text(dp(v.get("dp", 1)), 4) + digit(v["order"]) + text(v["word"], 20) + int_(v["page"]) +
                int_(v["size"]))
    if kind == 10:
        return out + digit(v["period"]) + digit(v["order"]) + short(v["page"]) + short(v["size"]) + zeros(28)
    if kind == 11:
        return out + digit(v["order"]) + int_(v["page"]) + int_(v["size"])
    if kind in (12, 13, 30, 32):
        if not v["product_id"]:
            return None
        out += text(v["product_id"], 10)
        return out + text(v["order_id"], 20) if kind == 12 else out
    if kind == 22:
        return out + int_(v["page"]) + int_(v["size"])
    if kind == 23:
        return out + text(v["notice_id"], 16)
    if kind == 26:
        return out + digit(v["param"])
    if kind == 28:
        if v.get("menu") is None:
            return None
        return out + text(v["menu"], 8)
    if kind == 29:
        if v.get("menu") is None:
            return None
        return (out + text(dp(v["section_dp"]), 4) + text(v["display_code"], 20) + digit(v["order"]) +
                int_(v["page"]) + int_(v["size"]) + text(v["menu"], 8))
    if kind == 33:
        return out + text(v["product_id"], 10)
    raise ValueError("no request for kind %d" % kind)


def payment(v, dev):
    method = v["method"]
    if not v["product_id"] or not v["member_name"] or not 0 <= method <= 3:
        return None
    card = method != 2
    out = (short(0x0704) + text(v["order_id"], 20) + text(METHOD_CODES[method], 10) + text(dev["phone"], 12) +
           text(dev["model"], 4) + text(v["product_id"], 10))
    if card:
        out += text(v["title"], 50)
    out += int_(v["amount"])
    if card:
        out += text(v["member_name"], 50) + text("", 50)
    out += text(v["date"], 16) + text(v["time"], 16)
    if card:
        out += (text(v["card"], 16) + short(v["expiry1"]) + short(v["expiry2"]) + text("00", 2) + b"0" +
                text(v["identity"], 13) + text(v["password"], 2) + text("MRX_ZEL", 30) + text(dev["carrier"], 3) +
                text(v["identity"], 13))
    else:
        out += text(v["member_id"], 30)
    if v.get("coupon"):
        c = v["coupon"]
        out += (b"Y" + text(c["id"], 12) + int_(c["amount"]) +
                text("OR002301" if c["type"] == 0 else "OR002302", 10) + text(discount_code(c["discount"]), 10))
    else:
        out += b"N" + zeros(36)
    return out + b"N" + zeros(4)


# ---- replies ----------------------------------------------------------------------

def header(kind, result=0, status=None, type_=None):
    out = short(TYPES[kind] + 1 if type_ is None else type_) + short(result)
    return out + (short(status) if status is not None else b"")


def entry(body):
    return b"\0" + body + b"\0"


def banner(path, id_, link):
    return entry(text(path, 128) + text(id_, 10) + digit(link))


def product(path, id_, title, desc, price, rating, count, dig, search=False):
    tail = digit(dig) + int_(count) if search else int_(count) + digit(dig)
    return entry(text(path, 128) + text(id_, 10) + text(title, 50) + text(desc, 200) + int_(price) +
                 text(rating, 5) + tail)


def review(number, writer, date, body):
    return entry(int_(number) + text(writer, 13) + text(date, 16) + text(body, 100))


def purchase(path, id_, title, p1, p2, price, d1, d2, bought, type_code, last):
    return entry(raw(path, 384) + text(id_, 10) + text(title, 50) + zeros(16) + text(p1, 16) + text(p2, 16) +
                 int_(price) + digit(d1) + digit(d2) + flag(bought) + text(type_code, 8) + flag(last) + zeros(180))


def wish(entry_id, path, id_, title, dig, price, rating):
    return entry(text(entry_id, 20) + text(path, 128) + text(id_, 10) + text(title, 50) + digit(dig) + int_(price) +
                 text(rating, 5))


def coupon(id_, name, type_code, discount, amount, d1, d2):
    return entry(text(id_, 12) + text(name, 60) + text(type_code, 10) + text(discount, 10) + int_(amount) +
                 text(d1, 16) + text(d2, 16))


def user_status(first, birth, member_id, name, age_flag, code, status=1000):
    return (header(0, status=status) + flag(first) + text(birth, 7) + text(member_id, 30) + text(name, 50) +
            flag(age_flag) + text(code, 8))


def detail(id_, path, title, size, desc, date, code, price, rating, count, total, page, reviews, dig, dig2, extra,
           type_code, long_text, value):
    out = (header(6) + text(id_, 10) + text(path, 128) + text(title, 50) + int_(size) + text(desc, 4000) +
           text(date, 16) + text(code, 13) + int_(price) + text(rating, 5) + int_(count) + int_(total) + int_(page) +
           int_(len(reviews)) + digit(dig) + digit(dig2) + text(extra, 20) + text(type_code, 8) +
           text(long_text, 4000) + int_(value))
    return out + b"".join(review(*r) for r in reviews)


def service_info(first, size, second, items):
    out = header(24) + text(first, 10) + text(size, 20) + text(second, 10)
    return out + b"".join(text(i, 10) + text(t, 128) + text(s, 7) for i, t, s in items)


# ---- the golden table the protocol tests read -------------------------------------------

def device(**changes):
    dev = {"phone": PHONE, "model": MODEL, "carrier": "MRX", "today": "20120207", "now": "101530"}
    dev.update(changes)
    return dev


NO_NAME = "\uc774\ub984\uc5c6\uc74c"  # the member record's default name

PAY = {"order_id": "ORD1", "product_id": "0000123456", "title": "Game", "amount": 3000, "member_name": NO_NAME,
       "member_id": "member01", "date": "20120207", "time": "101530", "card": "1234567812345678", "expiry1": 12,
       "expiry2": 14, "identity": "8001011234567", "password": "12"}
COUPON = {"id": "CP0001", "amount": 500, "type": 1, "discount": 2}
GUARDIAN = {"name": "Parent", "identity": "7001011", "guardian_phone": "01099998888", "carrier": 1,
            "code": "123456", "token1": b"T" * 128, "token2": b"U" * 5, "server_text": "srv", "server_code": "C1"}
PAGE = {"order": 2, "page": 3, "size": 10}


def requests():
    dev = device()
    rows = [
        ("req0", 0, {}, dev),
        ("req1", 1, {}, dev),
        ("req1_kt", 1, {}, device(carrier="KTF")),
        ("req2", 2, dict(PAGE, dp=5), dev),
        ("req3", 3, dict(PAGE, dp=5), dev),
        ("req3_default_dp", 3, PAGE, dev),
        ("req4", 4, {"dp": 8}, dev),
        ("req5", 5, dict(PAGE, dp=4, code="CAT01"), dev),
        ("req5_code_full", 5, dict(PAGE, dp=4, code="C" * 20), dev),
        ("req6", 6, {"product_id": "0000123456", "page": 1, "size": 5}, dev),
        ("req6_empty", 6, {"product_id": "", "page": 1, "size": 5}, dev),
        ("req7", 7, {"product_id": "0000123456", "page": 2, "size": 10}, dev),
        ("req7_empty", 7, {"product_id": "", "page": 2, "size": 10}, dev),
        ("req8", 8, {"product_id": "0000123456", "dp": 3}, dev),
        ("req9", 9, dict(PAGE, dp=1, word="puzzle"), dev),
        ("req10", 10, dict(PAGE, period=3), dev),
        ("req11", 11, PAGE, dev),
        ("req12", 12, {"product_id": "0000123456", "order_id": "W0001"}, dev),
        ("req12_empty", 12, {"product_id": "", "order_id": "W0001"}, dev),
        ("req13", 13, {"product_id": "0000123456"}, dev),
        ("req17_m0", 17, dict(PAY, method=0), dev),
        ("req17_m1", 17, dict(PAY, method=1), dev),
        ("req17_m2", 17, dict(PAY, method=2), dev),
        ("req17_m3", 17, dict(PAY, method=3), dev),
        ("req17_m0_coupon", 17, dict(PAY, method=0, coupon=COUPON), dev),
        ("req17_m1_coupon", 17, dict(PAY, method=1, coupon=COUPON), dev),
        ("req17_m2_coupon", 17, dict(PAY, method=2, coupon=COUPON), dev),
        ("req17_m3_coupon", 17, dict(PAY, method=3, coupon=COUPON), dev),
        ("req17_discount7", 17, dict(PAY, method=1, coupon=dict(COUPON, type=0, discount=7)), dev),
        ("req17_m4", 17, dict(PAY, method=4), dev),
        ("req17_no_product", 17, dict(PAY, method=1, product_id=""), dev),
        ("req17_no_name", 17, dict(PAY, method=1, member_name=""), dev),
        ("req18", 18, {"name": NO_NAME, "nationality": 2, "identity": "8001015234567", "member_id": "member01"}, dev),
        ("req19", 19, {}, dev),
        ("req20", 20, GUARDIAN, dev),
        ("req20_carrier5", 20, dict(GUARDIAN, carrier=5), dev),
        ("req21", 21, GUARDIAN, dev),
        ("req21_no_token2", 21, dict(GUARDIAN, token2=b""), dev),
        ("req21_carrier5", 21, dict(GUARDIAN, carrier=5), dev),
        ("req22", 22, {"page": 2, "size": 20}, dev),
        ("req23", 23, {"notice_id": "N" * 16}, dev),
        ("req24", 24, {}, dev),
        ("req25", 25, {"product_id": "0000123456", "member_id": "member01", "order_id": "ORD1"}, dev),
        ("req25_empty", 25, {"product_id": "", "member_id": "member01", "order_id": "ORD1"}, dev),
        ("req26", 26, {"param": 12}, dev),
        ("req27", 27, {}, dev),
        ("req28", 28, {"menu": "MENU0001"}, dev),
        ("req28_no_menu", 28, {"menu": None}, dev),
        ("req29", 29, dict(PAGE, section_dp=3, display_code="DP03002", menu="MENU0001"), dev),
        ("req29_no_menu", 29, dict(PAGE, section_dp=3, display_code="DP03002", menu=None), dev),
        ("req30", 30, {"product_id": "0000123456"}, dev),
        ("req31", 31, {}, dev),
        ("req32", 32, {"product_id": "0000123456"}, dev),
        ("req32_empty", 32, {"product_id": ""}, dev),
        ("req33", 33, {"product_id": "0000123456"}, dev),
        ("req33_empty", 33, {"product_id": ""}, dev),
    ]
    return [(name, request(kind, v, d)) for name, kind, v, d in rows]


def replies():
    p1 = product("http://img/p1.png", "P000000001", "First", "d1", 1500, "4.5", 7, 3)
    p2 = product("http://img/p2.png", "P000000002", "Second", "d2", 0, "3", 1, 0)
    b1 = banner("http://img/b1.png", "B1", 4)
    return [
        ("rep0_us2", user_status(False, "", "member01", "Kim", False, "US000502")),
        ("rep0_age_1997", user_status(True, "970301", "member01", "Kim", False, "US000501")),
        ("rep0_age_1999", user_status(True, "990301", "member01", "Kim", False, "US000501")),
        ("rep0_no_birth", user_status(True, "", "member01", "Kim", False, "US000501")),
        ("rep0_unknown_code", user_status(False, "", "member01", "Kim", False, "US000599")),
        ("rep0_status1002", user_status(False, "", "x", "y", False, "US000501", status=1002)),
        ("rep1", header(1, status=1000)),
        ("rep2", header(2) + int_(1) + b1 + int_(2) + p1 + p2),
        ("rep2_as_3", header(2, type_=0x0213) + int_(1) + b1 + int_(0)),
        ("rep3", header(3) + int_(0) + int_(1) + p1),
        ("rep_result5", header(2, result=5) + int_(1) + b1 + int_(0)),
        ("rep4", header(4) + int_(2) + entry(text("DP0401", 20) + text("Puzzle", 50) + int_(12)) +
         entry(text("DP0402", 20) + text("Race", 50) + int_(3))),
        ("rep5", header(5) + text("DP04", 4) + digit(2) + int_(25) + int_(3) + int_(1) + int_(2) + p1 + p2),
        ("rep5_empty", header(5) + text("DP04", 4) + digit(2) + int_(0) + int_(0) + int_(1) + int_(0)),
        ("rep6", detail("0000123456", "http://img/d.png", "Detail", 2048, "L" * 4000, "2012-02-07", "Provider",
                        3000, "4", 9, 31, 1, [(1, "w1", "2012-01-01", "good"), (2, "w2", "2012-01-02", "bad")],
                        5, 2, "ORDX", "PD000602", "T" * 4000, 77)),
        ("rep6_type4", detail("0000123456", "", "D", 0, "", "", "", 0, "", 0, 0, 1, [], 0, 0, "", "PD000605", "", 0)),
        ("rep7", header(7) + int_(4) + int_(2) + int_(1) + review(9, "w9", "2012-02-01", "fine")),
        ("rep8", header(8) + text("Title", 50) + short(0xBEEF) + int_(-5)),
        ("rep9", header(9) + text("DP01", 4) + digit(1) + int_(3) + int_(25) + int_(1) + int_(1) +
         product("http://img/s.png", "S000000001", "Found", "s", 100, "5", 8, 6, search=True)),
        ("rep10", header(10) + short(1) + short(1) + short(1) + short(1) +
         purchase(b"h" * 384, "P000000003", "Bought", "2012-01-01", "2012-12-31", 900, 1, 2, True, "PD000603",
                  True)),
        ("rep11", header(11) + int_(1) + int_(6) + int_(1) + int_(1) + int_(1) +
         wish("W0001", "http://img/w.png", "P000000004", "Wished", 2, 700, "4.0")),
        ("rep12", header(12)),
        ("rep17_ok_m1", header(17) + short(0) + text("ORD9", 20) + text("first", 40) + text("second", 40) +
         text("third", 20)),
        ("rep17_ok_m2", header(17) + short(0) + text("ORD9", 20)),
        ("rep17_code2", header(17) + short(2)),
        ("rep18", header(18, status=1000)),
        ("rep20", header(20, status=1000) + raw(b"A" * 128, 128) + raw(b"B" * 128, 128) + text("srvtext", 20) +
         text("SC01", 4)),
        ("rep21", header(21, status=1000) + text("srv2", 20) + text("SC02", 4)),
        ("rep21_status1002", header(21, status=1002)),
        ("rep22", header(22) + int_(2) + int_(1) + int_(1) + int_(2) +
         entry(text("N1", 16) + text("Notice one", 100) + text("2012-02-01", 16)) +
         entry(text("N2", 16) + text("Notice two", 100) + text("2012-02-02", 16))),
        ("rep23", header(23) + text("N1", 16) + text("Notice one", 100) + text("2012-02-01", 16) +
         text("Body " * 200, 1000)),
        ("rep24", service_info("PD005201", "240X400", "PD005202",
                               [("S%d" % i, "text%d" % i, "st%d" % i) for i in range(7)])),
        ("rep24_bad_size", service_info("PD005201", "999X999", "PD005201", [])),
        ("rep25", header(25) + text("ORD7", 20) + zeros(12) + text("0000999999", 10)),
        ("rep26", header(26) + text("PD005605", 10) + text("999X999", 20) + text("PD005201", 10) + short(1) +
         entry(short(4) + text("SC", 10) + text("short", 7))),
        ("rep27", header(27) + int_(1) + entry(text("MENU0001", 8) + text("Menu one", 200))),
        ("rep28", header(28) + int_(1) + b1 + int_(2) + entry(text("DP07", 20) + text("Tab", 50) + int_(4)) +
         entry(text("", 20) + text("Empty", 50) + int_(0))),
        ("rep29", header(29) + text("DP03", 4) + digit(1) + int_(11) + int_(2) + int_(1) + int_(1) + p1),
        ("rep30", header(30) + text("0000123456", 10) + int_(3) +
         b"".join(entry(text("http://img/s%d.png" % i, 128)) for i in range(3))),
        ("rep30_short_id", header(30) + raw(b"12\0\0ABCDEF", 10) + int_(1) + entry(text("http://img/x.png", 128))),
        ("rep31", header(31) + short(7)),
        ("rep33", header(33) + int_(2) + coupon("CP1", "Half", "OR002302", "OR002505", 500, "2012-01-01",
                                               "2012-12-31") +
         coupon("CP2", "Full", "OR002301", "OR002501", 100, "", "")),
        ("rep33_unknown", header(33) + int_(3) + coupon("CP1", "Half", "OR002302", "OR002505", 500, "", "") +
         coupon("CP2", "Bad", "OR002309", "OR002501", 1, "", "") + coupon("CP3", "x", "OR002301", "OR002501", 1, "", "")),
        ("rep_cut", header(5)),
        ("rep_huge_count", header(22) + int_(0) + int_(0) + int_(0) + int_(0x7FFFFFFF)),
        ("rep_negative_count", header(27) + int_(-5) + entry(text("MENU0001", 8) + text("Menu one", 200))),
        ("rep_count_beyond_data", header(27) + int_(3) + entry(text("MENU0001", 8) + text("Menu one", 200)) +
         b"\0" + text("MENU", 8)),
    ]


KIND_OF_REPLY = {t + 1: k for k, t in TYPES.items()}


def write_seeds(folder):
    """Each reply behind the byte of its kind, as the reply fuzz target reads them."""
    import os
    for name, data in replies():
        kind = KIND_OF_REPLY.get(struct.unpack(">H", data[:2])[0], 0)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(bytes([kind]) + data)
    with open(os.path.join(folder, "image"), "wb") as f:
        f.write(bytes([15]) + b"RAW" + zeros(13))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--seeds":
        return write_seeds(sys.argv[2])
    for name, data in requests() + replies():
        print(name, "-" if data is None else data.hex())


if __name__ == "__main__":
    sys.exit(main())
