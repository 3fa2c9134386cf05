"""The loopback store server's store: a catalogue description (JSON) and the
replies it gives. A request body is decoded into its kind and fields (the
inverse of encode.request), and the reply of that kind is built from the
catalogue with encode.py's field encodings, as the store's servers would
answer: lists paged by the request's page and size, a product, its reviews
and screenshots by the product id asked for, searches by the word, wish-list
changes and payments kept for the next lists.

Catalogue description (every part optional):
  "member": {"first", "birth", "member_id", "name", "adult", "status"}: kind 0;
  "statuses": {kind: status or [status, ...]}: the status of kinds 0, 1, 18, 20
  and 21 (1000); a list gives one status an answer in order, its last staying;
  "products": [{"id", "image", "title", "description", "price", "rating",
      "count", "digit", "type", "size", "date", "provider", "long", "extra",
      "value", "second", "reviews": [{"writer", "date", "text"}],
      "screenshots": [image]}];
  "banners": [{"id", "image", "link"}];
  "home": {"banners": [id], "products": [id], "orders": {order: [id]}}:
      kind 2 (the products of the request's order digit when "orders" has
      it; a non-zero "result" refuses the request with it); "menus": {DP
      code: the same}: kind 3 by its DP code (the home lists when it has
      none);
  "categories": {DP code: [{"code", "name", "products": [id]}]}: kinds 4, 5;
  "purchases": [{"product", "from", "to", "bought", "last"}]: kind 10;
  "wishes": [{"entry", "product"}]: kind 11 (kinds 12 and 13 change it);
  "notices": [{"id", "title", "date", "body"}]: kinds 22, 23;
  "coupons": [{"id", "name", "type", "discount", "amount", "from", "to"}];
  "payment": {"code", "order", "texts": [3 texts]}: kind 17 (an accepted one
      makes the product's kind 6 answer bought: its count one higher,
      purchase state 1 and the order id);
  "guardian": {"code", "token1", "token2", "server_text", "server_code"}:
      kinds 20 and 21 (a code other than "code" is refused with 2202);
  "badge": kind 31's count;
  "service": {"first", "size", "second", "items": [[id, text, short]]};
  "screen": {"content", "size", "flag", "items": [[index, id, short]]};
  "mall": [{"code", "text", "banners": [id], "tabs": [{"code", "name",
      "products": [id]}]}]: kinds 27 to 29;
  "upgrade": {"product", "version"}: the upgrade check's answer (an empty
      version, the default, offers nothing).
An image is a path below the catalogue's folder ("img/p1.png"), given out as
a URL of the server's text port, or a whole URL.

Result codes of the protocol's error texts: 3001 for a product the catalogue
does not have, 3002 for a wish already on the list, 1 for a notice or menu
it does not have.

The upgrade check is a protocol of its own (upgrade_request, upgrade_answer):
a 21-byte request (command 0x1600, subscriber number, handset code, edition)
and a 67-byte answer naming the newest store package."""
import struct

import encode
from encode import digit, header, int_, raw, short, text, zeros

KIND_OF_TYPE = {t: k for k, t in encode.TYPES.items()}
NO_PRODUCT, ALREADY_THERE, NOT_FOUND = 3001, 3002, 1
WRONG_CODE = 2202
METHOD_OF_CODE = {c: i for i, c in enumerate(encode.METHOD_CODES)}

# ---- requests ----------------------------------------------------------------------

PREFIX = [("phone", "t12"), ("model", "t4")]
PAGE = [("page", "int"), ("size", "int")]
# The fields of each kind's request after its type, in order (kinds 17 and 20 are read by hand).
REQUEST = {
    0: PREFIX, 19: PREFIX, 24: PREFIX, 27: PREFIX, 31: PREFIX,
    1: [("phone", "t12"), ("carrier", "t3"), ("model", "t4")],
    2: PREFIX + [("order", "digit")] + PAGE,
    3: PREFIX + [("dp", "dp"), ("order", "digit")] + PAGE,
    4: PREFIX + [("dp", "dp")],
    5: PREFIX + [("dp", "dp"), ("code", "t20"), ("order", "digit")] + PAGE,
    6: PREFIX + [("product_id", "t10"), ("review_type", "digit")] + PAGE,
    7: PREFIX + [("review_type", "dp"), ("product_id", "t10")] + PAGE,
    8: PREFIX + [("dp", "dp"), ("product_id", "t10")],
    9: PREFIX + [("dp", "dp"), ("order", "digit"), ("word", "t20")] + PAGE,
    10: PREFIX + [("period", "digit"), ("order", "digit"), ("page", "short"), ("size", "short"), ("", "r28")],
    11: PREFIX + [("order", "digit")] + PAGE,
    12: PREFIX + [("product_id", "t10"), ("order_id", "t20")],
    13: PREFIX + [("product_id", "t10")], 30: PREFIX + [("product_id", "t10")],
    32: PREFIX + [("product_id", "t10")], 33: PREFIX + [("product_id", "t10")],
    18: [("name", "t30"), ("nationality", "digit"), ("identity", "t20"), ("phone", "t12"), ("member_id", "t30"),
         ("model", "t4")],
    21: [("phone", "t12"), ("code", "t6"), ("model", "t4"), ("name", "t30"), ("identity", "t20"),
         ("guardian_phone", "t12"), ("carrier", "carrier"), ("token1", "r128"), ("token2", "r128"),
         ("server_text", "t20"), ("server_code", "t4")],
    22: PREFIX + PAGE,
    23: PREFIX + [("notice_id", "t16")],
    25: [("model", "t4"), ("", "t3"), ("", "t6"), ("member_id", "t30"), ("phone", "t12"), ("product_id", "t10"),
         ("today", "t16"), ("now", "t16"), ("order_id", "t20")],
    26: PREFIX + [("param", "digit")],
    28: PREFIX + [("menu", "t8")],
    29: PREFIX + [("section_dp", "dp"), ("display_code", "t20"), ("order", "digit")] + PAGE + [("menu", "t8")],
}
WIDTH = {"int": 4, "short": 2, "digit": 1, "flag": 1, "dp": 4, "carrier": 3}


class Reader:
    """Fields off a request body; what is missing reads as empty or 0."""

    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        piece = self.data[self.at:self.at + n]
        self.at += n
        return piece.ljust(n, b"\0")

    def left(self):
        return len(self.data) - self.at

    def field(self, encoding):
        if encoding[0] in "tr" and encoding[1:].isdigit():
            piece = self.take(int(encoding[1:]))
            if encoding[0] == "r":
                return piece.rstrip(b"\0")
            return piece.split(b"\0")[0].decode("cp949", "replace")
        piece = self.take(WIDTH[encoding])
        if encoding == "int":
            return struct.unpack(">i", piece)[0]
        if encoding == "short":
            return struct.unpack(">H", piece)[0]
        if encoding == "digit":
            return piece[0] - 48 if 48 <= piece[0] <= 57 else 0
        if encoding == "flag":
            return piece == b"Y"
        if encoding == "dp":
            number = piece[2:].split(b"\0")[0]
            return int(number) if number.isdigit() else 0
        if encoding == "carrier":
            name = piece.split(b"\0")[0].decode("latin-1")
            return encode.CARRIERS.index(name) if name in encode.CARRIERS else -1
        raise ValueError(encoding)

    def fields(self, table, into):
        for name, encoding in table:
            value = self.field(encoding)
            if name:
                into[name] = value
        return into


def decode(body):
    """The kind (-1 when none) and the fields of a request body, by encode.request's names; the handset's own
    values (phone, model, carrier, today, now) among them."""
    if len(body) < 2:
        return -1, {}
    kind = KIND_OF_TYPE.get(struct.unpack(">H", body[:2])[0], -1)
    r, v = Reader(body[2:]), {}
    if kind == 17:
        return kind, payment(r)
    if kind == 20:
        r.fields([("name", "t30"), ("identity", "t20"), ("phone", "t12"), ("guardian_phone", "t12")], v)
        # The carrier is left out when the record's is none of the three.
        v["carrier"] = r.field("carrier") if r.left() > 4 else -1
        return kind, r.fields([("model", "t4")], v)
    if kind in REQUEST:
        r.fields(REQUEST[kind], v)
    return kind, v


def payment(r):
    v = r.fields([("order_id", "t20"), ("method_code", "t10"), ("phone", "t12"), ("model", "t4"),
                  ("product_id", "t10")], {})
    v["method"] = METHOD_OF_CODE.get(v.pop("method_code"), -1)
    card = v["method"] != 2
    if card:
        r.fields([("title", "t50")], v)
    r.fields([("amount", "int")], v)
    if card:
        r.fields([("member_name", "t50"), ("", "t50")], v)
    r.fields([("date", "t16"), ("time", "t16")], v)
    if card:
        r.fields([("card", "t16"), ("expiry1", "short"), ("expiry2", "short"), ("", "t2"), ("", "r1"),
                  ("identity", "t13"), ("password", "t2"), ("", "t30"), ("carrier", "t3"), ("", "t13")], v)
    else:
        r.fields([("member_id", "t30")], v)
    coupon = r.fields([("used", "flag"), ("id", "t12"), ("amount", "int"), ("type", "t10"), ("discount", "t10")], {})
    if coupon.pop("used"):
        coupon["type"] = 0 if coupon["type"] == "OR002301" else 1
        code = coupon["discount"]
        coupon["discount"] = int(code[-1]) - 1 if code[:7] == "OR00250" and code[-1:] in "12345" else 0
        v["coupon"] = coupon
    return v


# ---- replies -----------------------------------------------------------------------

def echo(field):
    """A request's text for its reply; what did not read as CP949 comes back as "?"."""
    return field.encode("cp949", "replace")


def paged(items, page, size):
    """(total, page count, current page, the page's items); a size below 1 gives everything on one page."""
    total = len(items)
    if size < 1:
        return total, 1 if total else 0, 1, list(items)
    pages = (total + size - 1) // size
    page = min(max(page, 1), max(pages, 1))
    return total, pages, page, items[(page - 1) * size:page * size]


class Store:
    def __init__(self, description, image_base):
        self.c = description
        self.image_base = image_base
        self.products = {p["id"]: p for p in description.get("products", [])}
        self.banners = {b["id"]: b for b in description.get("banners", [])}
        self.wishes = [dict(w) for w in description.get("wishes", [])]
        self.purchases = [dict(p) for p in description.get("purchases", [])]

    def image(self, path):
        return path if "://" in path or not path else self.image_base + path

    def status(self, kind):
        value = self.c.get("statuses", {}).get(str(kind), 1000)
        if isinstance(value, list):
            # One status an answer, in order; the last stays for the answers after.
            return int(value.pop(0) if len(value) > 1 else (value[0] if value else 1000))
        return int(value)

    # entries

    def banner(self, id_):
        b = self.banners.get(id_, {"id": id_})
        return encode.banner(self.image(b.get("image", "")), b["id"], b.get("link", 0))

    def product(self, id_, search=False):
        p = self.products.get(id_, {"id": id_})
        return encode.product(self.image(p.get("image", "")), p["id"], p.get("title", ""), p.get("description", ""),
                              p.get("price", 0), p.get("rating", ""), p.get("count", 0), p.get("digit", 0), search)

    def products_of(self, ids, search=False):
        return b"".join(self.product(i, search) for i in ids)

    def listing(self, dp, v, search=False):
        """DP code, order, then total, page count, current page (kind 9: page count first) and the products."""
        total, pages, page, ids = paged(v["ids"], v.get("page", 1), v.get("size", 0))
        counts = int_(pages) + int_(total) if search else int_(total) + int_(pages)
        return (text(encode.dp(dp), 4) + digit(v.get("order", 0)) + counts + int_(page) + int_(len(ids)) +
                self.products_of(ids, search))

    def reviews(self, p, page, size):
        rows = [(i + 1, r.get("writer", ""), r.get("date", ""), r.get("text", ""))
                for i, r in enumerate(p.get("reviews", []))]
        return paged(rows, page, size)

    # the reply of each kind

    def reply(self, kind, v):
        build = getattr(self, "kind%d" % kind, None)
        return build(v) if build else None

    def kind0(self, v):
        m = self.c.get("member", {})
        return encode.user_status(m.get("first", False), m.get("birth", ""), m.get("member_id", ""),
                                  m.get("name", ""), m.get("adult", False), m.get("status", "US000502"),
                                  status=self.status(0))

    def kind1(self, v):
        return header(1, status=self.status(1))

    def home(self, lists):
        return int_(len(lists.get("banners", []))) + b"".join(self.banner(b) for b in lists.get("banners", []))

    def home_lists(self, kind, v, lists):
        if lists.get("result"):
            return header(kind, result=lists["result"])
        products = lists.get("orders", {}).get(str(v.get("order", 0)), lists.get("products", []))
        _, _, _, ids = paged(products, v["page"], v["size"])
        return header(kind) + self.home(lists) + int_(len(ids)) + self.products_of(ids)

    def kind2(self, v):
        return self.home_lists(2, v, self.c.get("home", {}))

    def kind3(self, v):
        return self.home_lists(3, v, self.c.get("menus", {}).get(encode.dp(v["dp"]), self.c.get("home", {})))

    def categories(self, dp):
        return self.c.get("categories", {}).get(encode.dp(dp), [])

    def kind4(self, v):
        cats = self.categories(v["dp"])
        return header(4) + int_(len(cats)) + b"".join(
            encode.entry(text(c["code"], 20) + text(c.get("name", ""), 50) + int_(len(c.get("products", []))))
            for c in cats)

    def kind5(self, v):
        ids = next((c.get("products", []) for c in self.categories(v["dp"]) if c["code"] == v["code"]), [])
        return header(5) + self.listing(v["dp"], dict(v, ids=ids))

    def kind6(self, v):
        p = self.products.get(v["product_id"])
        if p is None:
            return header(6, result=NO_PRODUCT)
        total, _, page, rows = self.reviews(p, v["page"], v["size"])
        return encode.detail(p["id"], self.image(p.get("image", "")), p.get("title", ""), p.get("size", 0),
                             p.get("description", ""), p.get("date", ""), p.get("provider", ""), p.get("price", 0),
                             p.get("rating", ""), p.get("count", 0), total, page, rows, p.get("digit", 0),
                             p.get("second", 0), p.get("extra", ""), p.get("type", "PD000601"), p.get("long", ""),
                             p.get("value", 0))

    def kind7(self, v):
        p = self.products.get(v["product_id"])
        if p is None:
            return header(7, result=NO_PRODUCT)
        _, pages, page, rows = self.reviews(p, v["page"], v["size"])
        return header(7) + int_(pages) + int_(page) + int_(len(rows)) + b"".join(encode.review(*r) for r in rows)

    def kind8(self, v):
        p = self.products.get(v["product_id"])
        if p is None:
            return header(8, result=NO_PRODUCT)
        return header(8) + text(p.get("title", ""), 50) + short(p.get("value", 0)) + int_(p.get("value", 0))

    def kind9(self, v):
        word = v["word"].lower()
        ids = [p["id"] for p in self.c.get("products", [])
               if word and (word in p.get("title", "").lower() or word in p.get("description", "").lower())]
        return header(9) + self.listing(v["dp"], dict(v, ids=ids), search=True)

    def kind10(self, v):
        total, pages, page, rows = paged(self.purchases, v["page"], v["size"])
        out = header(10) + short(total) + short(pages) + short(page) + short(len(rows))
        for r in rows:
            p = self.products.get(r["product"], {"id": r["product"]})
            out += encode.purchase(self.image(p.get("image", "")).encode(), p["id"], p.get("title", ""),
                                   r.get("from", ""), r.get("to", ""), p.get("price", 0), p.get("digit", 0),
                                   r.get("second", 0), r.get("bought", True), p.get("type", "PD000601"),
                                   r.get("last", False))
        return out

    def kind11(self, v):
        total, pages, page, rows = paged(self.wishes, v["page"], v["size"])
        out = header(11) + int_(total) + int_(0) + int_(pages) + int_(page) + int_(len(rows))
        for w in rows:
            p = self.products.get(w["product"], {"id": w["product"]})
            out += encode.wish(w["entry"], self.image(p.get("image", "")), p["id"], p.get("title", ""),
                               p.get("digit", 0), p.get("price", 0), p.get("rating", ""))
        return out

    def kind12(self, v):
        kept = [w for w in self.wishes if w["entry"] != v["order_id"]]
        found = len(kept) != len(self.wishes)
        self.wishes = kept
        return header(12, result=0 if found else NOT_FOUND)

    def kind13(self, v):
        if v["product_id"] not in self.products:
            return header(13, result=NO_PRODUCT)
        if any(w["product"] == v["product_id"] for w in self.wishes):
            return header(13, result=ALREADY_THERE)
        taken = {w["entry"] for w in self.wishes}
        entry = next("W%04d" % n for n in range(1, 10000) if "W%04d" % n not in taken)
        self.wishes.append({"entry": entry, "product": v["product_id"]})
        return header(13)

    def kind17(self, v):
        pay = self.c.get("payment", {})
        if pay.get("code", 0):
            return header(17) + short(pay["code"])
        order = pay.get("order") or echo(v["order_id"])
        out = header(17) + short(0) + text(order, 20)
        if v["method"] != 2:
            texts = (pay.get("texts", []) + ["", "", ""])[:3]
            out += text(texts[0], 40) + text(texts[1], 40) + text(texts[2], 20)
        product = self.products.get(v["product_id"])
        if product is not None and all(r["product"] != v["product_id"] for r in self.purchases):
            self.purchases.append({"product": v["product_id"], "from": v["date"], "bought": True})
            # The product's answer from now on: bought (purchase state 1 with this order) by one more member.
            product.update(second=1, extra=order, count=product.get("count", 0) + 1)
        return out

    def kind18(self, v):
        return header(18, status=self.status(18))

    def kind19(self, v):
        return header(19)

    def kind20(self, v):
        g = self.c.get("guardian", {})
        return (header(20, status=self.status(20)) + raw(g.get("token1", "").encode(), 128) +
                raw(g.get("token2", "").encode(), 128) + text(g.get("server_text", ""), 20) +
                text(g.get("server_code", ""), 4))

    def kind21(self, v):
        g = self.c.get("guardian", {})
        status = self.status(21) if v["code"] == g.get("code", v["code"]) else WRONG_CODE
        return header(21, status=status) + text(g.get("server_text", ""), 20) + text(g.get("server_code", ""), 4)

    def kind22(self, v):
        total, pages, page, rows = paged(self.c.get("notices", []), v["page"], v["size"])
        return header(22) + int_(total) + int_(pages) + int_(page) + int_(len(rows)) + b"".join(
            encode.entry(text(n["id"], 16) + text(n.get("title", ""), 100) + text(n.get("date", ""), 16))
            for n in rows)

    def kind23(self, v):
        n = next((n for n in self.c.get("notices", []) if n["id"] == v["notice_id"]), None)
        if n is None:
            return header(23, result=NOT_FOUND)
        return (header(23) + text(n["id"], 16) + text(n.get("title", ""), 100) + text(n.get("date", ""), 16) +
                text(n.get("body", ""), 1000))

    def kind24(self, v):
        s = self.c.get("service", {})
        # The reader takes seven entries whatever the catalogue has.
        items = (list(s.get("items", [])) + [["", "", ""]] * 7)[:7]
        return encode.service_info(s.get("first", ""), s.get("size", "240X400"), s.get("second", ""), items)

    def kind25(self, v):
        return header(25) + text(echo(v["order_id"]), 20) + zeros(12) + text(echo(v["product_id"]), 10)

    def kind26(self, v):
        s = self.c.get("screen", {})
        items = s.get("items", [])
        return (header(26) + text(s.get("content", ""), 10) + text(s.get("size", ""), 20) +
                text(s.get("flag", ""), 10) + short(len(items)) +
                b"".join(encode.entry(short(i) + text(id_, 10) + text(t, 7)) for i, id_, t in items))

    def kind27(self, v):
        menus = self.c.get("mall", [])
        return header(27) + int_(len(menus)) + b"".join(
            encode.entry(text(m["code"], 8) + text(m.get("text", ""), 200)) for m in menus)

    def menu(self, code):
        return next((m for m in self.c.get("mall", []) if m["code"] == code), None)

    def kind28(self, v):
        m = self.menu(v["menu"])
        if m is None:
            return header(28, result=NOT_FOUND)
        tabs = m.get("tabs", [])
        return (header(28) + self.home(m) + int_(len(tabs)) + b"".join(
            encode.entry(text(t["code"], 20) + text(t.get("name", ""), 50) + int_(len(t.get("products", []))))
            for t in tabs))

    def kind29(self, v):
        m = self.menu(v["menu"])
        if m is None:
            return header(29, result=NOT_FOUND)
        ids = next((t.get("products", []) for t in m.get("tabs", []) if self.is_tab(t, v)), [])
        return header(29) + self.listing(v["section_dp"], dict(v, ids=ids))

    @staticmethod
    def is_tab(tab, v):
        """The tab a kind-29 request asks for: by its display code, or without one by the section DP number (the
        number after the first two characters of the tab's code)."""
        if v["display_code"]:
            return tab["code"] == v["display_code"]
        digits = tab["code"][2:]
        return digits.isdigit() and int(digits) == v["section_dp"]

    def kind30(self, v):
        p = self.products.get(v["product_id"])
        if p is None:
            return header(30, result=NO_PRODUCT)
        shots = p.get("screenshots", [])
        return (header(30) + text(p["id"], 10) + int_(len(shots)) +
                b"".join(encode.entry(text(self.image(s), 128)) for s in shots))

    def kind31(self, v):
        return header(31) + short(self.c.get("badge", 0))

    def kind32(self, v):
        return header(32, result=0 if v["product_id"] in self.products else NO_PRODUCT)

    def kind33(self, v):
        coupons = self.c.get("coupons", [])
        return header(33) + int_(len(coupons)) + b"".join(
            encode.coupon(c["id"], c.get("name", ""), "OR002301" if c.get("type", 1) == 0 else "OR002302",
                          encode.discount_code(c.get("discount", 0)), c.get("amount", 0), c.get("from", ""),
                          c.get("to", ""))
            for c in coupons)


# ---- the upgrade check ------------------------------------------------------------------

UPGRADE_CHECK, UPGRADE_ANSWER = 0x1600, 0x1601


def upgrade_request(body):
    """The fields of an upgrade check: command, phone, handset (vendor and model code), edition ('0' full, '1'
    lite, '' when not told); what is missing reads as empty or 0."""
    r = Reader(body)
    command = r.field("short")
    fields = r.fields([("phone", "t12"), ("handset", "t4")], {"command": command})
    edition = r.take(1)
    fields["edition"] = edition.decode("latin-1") if edition in (b"0", b"1") else ""
    return fields


def upgrade_answer(product, version, result=0):
    """The answer: command, result, three code texts, one item with the product id and version of the newest
    store package (an empty version offers nothing)."""
    return (short(UPGRADE_ANSWER) + short(result) + zeros(10) + zeros(20) + zeros(10) + short(1) + zeros(1) +
            short(0) + text(product, 10) + text(version, 7) + zeros(1))
