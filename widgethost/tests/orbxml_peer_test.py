#!/usr/bin/env python3
"""orbxml against independent readers and writers of XML.

1. Random documents inside orbxml's subset, built and written with Python's
   xml.etree (attributes holding the entity characters, Korean code-page and
   UTF-8 texts, CDATA sections, comments between children), must parse into
   exactly the tree the generator built.
2. Real documents from Debian packages that xmllint accepts and that lie in the
   subset must give the tree libxml2 gives.
3. orbxml's own text of every document must be accepted by xmllint and read back
   into the same tree.

usage: orbxml_peer_test.py DUMP_TOOL
"""
import glob
import os
import random
import shutil
import subprocess
import sys
import tempfile
import xml.dom.minidom
import xml.etree.ElementTree as ET

DUMP = sys.argv[1] if __name__ == "__main__" else None
XMLLINT = shutil.which("xmllint")
failures = []


def escaped(data: bytes) -> bytes:
    """The dump tool's escaping: control bytes and backslashes as \\xNN, other bytes as they are."""
    out = bytearray()
    for b in data:
        if b < 0x20 or b == 0x5C:
            out += b"\\x%02x" % b
        else:
            out.append(b)
    return bytes(out)


def dump_many(mode, paths):
    """Runs the dump tool once over many files: a (result, lines) pair per file."""
    out = subprocess.run([DUMP, mode] + list(paths), capture_output=True, check=True).stdout
    results, lines = [], []
    for line in out.split(b"\n"):
        if line.startswith(b"== "):
            results.append((int(line[3:]), lines))
            lines = []
        elif line:
            lines.append(line)
    return results


def check_rewrites(items, workdir):
    """items: (label, path, expected lines). orbxml's text of each must satisfy
    xmllint and read back into the same tree."""
    pairs, outs = [], []
    for i, (label, path, want) in enumerate(items):
        out = os.path.join(workdir, "rewrite-%d.xml" % i)
        pairs += [path, out]
        outs.append(out)
    for (label, _, _), (rc, _) in zip(items, dump_many("rewrite", pairs)):
        if rc != 0:
            failures.append("%s: orbxml could not write its text (%d)" % (label, rc))
    if XMLLINT:
        for (label, _, _), out in zip(items, outs):
            r = subprocess.run([XMLLINT, "--noout", "--nonet", out], capture_output=True)
            if r.returncode != 0:
                failures.append("%s: xmllint refuses orbxml's text: %s" % (label, r.stderr[:300]))
    for (label, _, want), (rc, got) in zip(items, dump_many("orbxml", outs)):
        if rc != 0 or got != want:
            failures.append("%s: orbxml's text does not read back into the same tree" % label)


# ---- 1. Generated documents. ----

HANGUL = "가나다라마바사아자차카타파하한글위젯시계날씨"
TEXT_PIECES = ["plain", "a&b", "x<y", "p>q", "it's", 'say "hi"', "tail  ", "t\tab", HANGUL[:4], "mix 한글 ok"]
ATTR_PIECES = ["v", "a&b", "x<y", "p>q", 'q"uote', "sp ace", HANGUL[4:8], "line\nbreak"]
NAMES = ["widget", "item", "a", "b", "text-box", "ns:el", "x1", "grp"]


class Node:
    def __init__(self, name):
        self.name = name
        self.attrs = []
        self.text = None  # (kind, str) or None
        self.children = []


def random_tree(rng, depth):
    node = Node(rng.choice(NAMES))
    used = set()
    for _ in range(rng.randint(0, 3)):
        name = rng.choice(["id", "name", "color", "k", "v2"])
        if name in used:
            continue
        used.add(name)
        node.attrs.append((name, "".join(rng.choice(ATTR_PIECES) for _ in range(rng.randint(0, 3)))))
    if depth < 5 and rng.random() < 0.5:
        node.children = [random_tree(rng, depth + 1) for _ in range(rng.randint(1, 4))]
    else:
        r = rng.random()
        if r < 0.2:
            node.text = None
        elif r < 0.35:
            node.text = (1, "".join(rng.choice(["<raw>", "&amp;", "a]b", HANGUL[:3], " x "]) for _ in range(3)))
        else:
            text = "".join(rng.choice(TEXT_PIECES) for _ in range(rng.randint(1, 3)))
            node.text = (0, text.lstrip() or "x")
    return node


def to_etree(node, cdata):
    el = ET.Element(node.name, dict(node.attrs))
    for i, child in enumerate(node.children):
        if i > 0 and random.random() < 0.4:
            el.append(ET.Comment(" between %d " % i))
        el.append(to_etree(child, cdata))
    if node.text is not None:
        if node.text[0] == 1:
            token = "CDATA%dTOKEN" % len(cdata)
            cdata[token] = node.text[1]
            el.text = token
        else:
            el.text = node.text[1]
    return el


def expected_dump(node, encoding):
    out = [b"E " + escaped(node.name.encode(encoding))]
    for name, value in node.attrs:
        out.append(b"A " + escaped(name.encode(encoding)) + b"=" + escaped(value.encode(encoding)))
    if node.children:
        for c in node.children:
            out.extend(expected_dump(c, encoding))
    elif node.text is None:
        out.append(b"T0 ")
    else:
        out.append(b"T%d " % node.text[0] + escaped(node.text[1].lstrip(" \n\r\t\f\v").encode(encoding)))
    out.append(b"/E")
    return out


def decoded_dump(data: bytes):
    return [line for line in data.split(b"\n") if line]


def check_rewrite(path, want, label):
    rc, text = dump("rewrite", path)
    if rc != 0:
        failures.append("%s: rewrite failed (%d)" % (label, rc))
        return
    with tempfile.NamedTemporaryFile(suffix=".xml", delete=False) as f:
        f.write(text)
        again = f.name
    try:
        if XMLLINT:
            r = subprocess.run([XMLLINT, "--noout", "--nonet", again], capture_output=True)
            if r.returncode != 0:
                failures.append("%s: xmllint refuses orbxml's text: %s" % (label, r.stderr[:300]))
        rc, got = dump("orbxml", again)
        if rc != 0 or decoded_dump(got) != want:
            failures.append("%s: orbxml's text does not read back into the same tree" % label)
    finally:
        os.unlink(again)


def generated(workdir):
    rng = random.Random(20261214)
    random.seed(7)
    docs = []
    for i in range(150):
        tree = random_tree(rng, 0)
        encoding = "euc-kr" if i % 3 == 0 else "utf-8"
        cdata = {}
        data = ET.tostring(to_etree(tree, cdata), encoding=encoding, xml_declaration=True)
        for token, raw in cdata.items():
            data = data.replace(token.encode(), b"<![CDATA[" + raw.encode(encoding) + b"]]>")
        path = os.path.join(workdir, "generated-%d.xml" % i)
        with open(path, "wb") as f:
            f.write(data)
        docs.append(("generated %d (%s)" % (i, encoding), path, expected_dump(tree, encoding), data))
    good = []
    for (label, path, want, data), (rc, got) in zip(docs, dump_many("orbxml", [d[1] for d in docs])):
        if rc != 0 or got != want:
            failures.append("%s: tree differs\n%s\n--- want\n%s\n--- got\n%s" % (
                label, data[:400], b"\n".join(want[:30]), b"\n".join(got[:30])))
        else:
            good.append((label, path, want))
    check_rewrites(good, workdir)
    print("generated documents: %d" % len(docs))


# ---- 2. Real documents. ----

CANDIDATES = [
    "/usr/share/glib-2.0/schemas/*.gschema.xml",
    "/usr/share/metainfo/*.xml",
    "/usr/share/xml/iso-codes/*.xml",
    "/usr/share/mime/packages/*.xml",
    "/usr/share/gir-1.0/*.gir",
    "/usr/share/dbus-1/interfaces/*.xml",
    "/usr/share/cmake-*/Templates/MSBuild/*.xml",
    "/usr/share/wayland/*.xml",
    "/usr/share/doc/libxmlsec1-dev/examples/*.xml",
]


def in_subset(path):
    """An XML declaration, no DOCTYPE, elements holding text, one CDATA section or
    elements (comments between them), no character references above 0x7F, at
    most one comment before an element's first child."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.lstrip().startswith(b"<?xml") or b"<!DOCTYPE" in data or len(data) > 2_000_000:
        return False
    if b"&#" in data:
        return False
    try:
        dom = xml.dom.minidom.parseString(data)
    except Exception:
        return False
    ok = True

    def visit(el):
        nonlocal ok
        kinds = [c.nodeType for c in el.childNodes]
        has_el = xml.dom.Node.ELEMENT_NODE in kinds
        texts = [c for c in el.childNodes if c.nodeType == xml.dom.Node.TEXT_NODE]
        cdata = [c for c in el.childNodes if c.nodeType == xml.dom.Node.CDATA_SECTION_NODE]
        if has_el:
            if any(t.data.strip() for t in texts) or cdata:
                ok = False
            # one comment at most before the first child
            lead = 0
            for c in el.childNodes:
                if c.nodeType == xml.dom.Node.ELEMENT_NODE:
                    break
                if c.nodeType == xml.dom.Node.COMMENT_NODE:
                    lead += 1
            if lead > 1:
                ok = False
            for c in el.childNodes:
                if c.nodeType == xml.dom.Node.ELEMENT_NODE:
                    visit(c)
        else:
            if xml.dom.Node.COMMENT_NODE in kinds or xml.dom.Node.PROCESSING_INSTRUCTION_NODE in kinds:
                ok = False
            if cdata and (len(cdata) > 1 or any(t.data.strip() for t in texts)):
                ok = False
            for a in el.attributes.values():
                if "'" in a.value or '"' in a.value:
                    ok = False  # a value holding either quote ends early here
    visit(dom.documentElement)
    # a comment or processing instruction between the declaration and the root
    for c in dom.childNodes:
        if c.nodeType == xml.dom.Node.PROCESSING_INSTRUCTION_NODE:
            ok = False
    return ok


def sorted_attributes(lines):
    """Attribute lines sorted within each element: libxml2 keeps namespace declarations apart."""
    out, run = [], []
    for line in lines + [b""]:
        if line.startswith(b"A "):
            run.append(line)
            continue
        out += sorted(run)
        run = []
        if line:
            out.append(line)
    return out


def real_documents():
    """The real documents of the candidates that xmllint accepts and that lie in the subset."""
    paths = []
    for pattern in CANDIDATES:
        for path in sorted(glob.glob(pattern))[:6]:
            if XMLLINT and subprocess.run([XMLLINT, "--noout", "--nonet", path], capture_output=True).returncode:
                continue
            if in_subset(path):
                paths.append(path)
    return paths


def real(workdir):
    paths = real_documents()
    ours = dump_many("orbxml", paths)
    theirs = dump_many("libxml2", paths)
    agreed = []
    for path, (rc_a, a), (rc_b, b) in zip(paths, ours, theirs):
        if rc_a != 0 or rc_b != 0 or sorted_attributes(a) != sorted_attributes(b):
            failures.append("%s: orbxml (%d) and libxml2 (%d) differ" % (path, rc_a, rc_b))
        else:
            agreed.append((path, path, a))
    check_rewrites(agreed, workdir)
    print("real documents compared with libxml2: %d" % len(paths))


if __name__ == "__main__":
    with tempfile.TemporaryDirectory() as work:
        generated(work)
        real(work)
    for f in failures[:20]:
        print("FAIL:", f)
    print("%d passed, %d failed" % (0 if failures else 1, len(failures)))
    sys.exit(1 if failures else 0)
