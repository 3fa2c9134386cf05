#!/usr/bin/env python3
"""The parse library's callback stream against python's xml.sax over a small corpus: the
descriptor-like fixtures and generated documents, each well formed by xmllint. Text runs are
merged between tags on both sides; the white-space runs shorter than three characters, which
the library drops, are dropped from python's stream too.
Usage: xmlscn_sax_test.py DUMP_PROGRAM FIXTURE_DIR"""
import os
import random
import subprocess
import sys
import tempfile
import xml.sax

WHITE = " \t\n\r"


def generated(rng, count):
    letters = "abcdefghij"
    pieces = ["plain", "a &amp; b", "&lt;tag&gt;", "&quot;q&apos;", "x&amp;", "\ud55c\uae00 text", "  lead",
              "trail  ", "]", "a > b"]

    def name():
        return rng.choice(letters) + "".join(rng.choice(letters + "0-_.") for _ in range(rng.randint(0, 8)))

    def attrs():
        out, used = [], set()
        for _ in range(rng.randint(0, 3)):
            n = name()
            if n in used:
                continue
            used.add(n)
            q = rng.choice("\"'")
            v = rng.choice(["", "v", "1 2", "&amp;&lt;", "u&quot;", "&apos;x", "http://h/p?a=1&amp;b=2"])
            v = v.replace(q, "")  # a quote never stands in a value it would close
            out.append(" %s=%s%s%s" % (n, q, v, q))
        return "".join(out)

    def element(depth):
        n = name()
        if depth > 3 or rng.random() < 0.25:
            return "<%s%s/>" % (n, attrs())
        body = []
        for _ in range(rng.randint(0, 4)):
            kind = rng.random()
            if kind < 0.45:
                body.append(element(depth + 1))
            elif kind < 0.75:
                body.append(rng.choice(pieces))
            elif kind < 0.85:
                body.append(rng.choice(["\n", "\n  \n", "\n    "]))
            elif kind < 0.93:
                body.append("<![CDATA[%s]]>" % rng.choice(["<raw>&amp;", "x", " y "]))
            else:
                body.append("<!-- note -->" + element(depth + 1))
        # Text, white runs and CDATA never stand side by side: a white run irrXML drops whole
        # would otherwise be merged into python's text.
        text, last_element = "", True
        for piece in body:
            element_piece = piece.startswith("<") and not piece.startswith("<!")
            if not element_piece and not last_element:
                text += "<i/>"
            text += piece
            last_element = element_piece
        return "<%s%s>%s</%s>" % (n, attrs(), text, n)

    docs = []
    for i in range(count):
        head = rng.choice(['<?xml version="1.0" encoding="UTF-8"?>\n', "", "<?xml version='1.0'?>"])
        docs.append(head + element(0) + rng.choice(["", "\n"]))
    return docs


class Stream(xml.sax.handler.ContentHandler):
    def __init__(self):
        super().__init__()
        self.lines, self.text, self.open = ["D+"], "", []

    def flush(self):
        if self.text and not (len(self.text) < 3 and all(c in WHITE for c in self.text)):
            self.lines.append("T %s %s" % (self.open[-1] if self.open else "-", self.text.encode().hex()))
        self.text = ""

    def startElement(self, name, attrs):
        self.flush()
        self.lines.append("S " + name + "".join(" %s=%s" % (k, v.encode().hex()) for k, v in attrs.items()))
        self.open.append(name)

    def endElement(self, name):
        self.flush()
        self.open.pop()
        self.lines.append("E " + name)

    def characters(self, content):
        self.text += content

    def endDocument(self):
        self.flush()
        self.lines += ["D-", "R 0"]


def ours(lines):
    """Adjacent text callbacks (text next to CDATA) merged, as python reports them."""
    out = []
    for line in lines:
        if line.startswith("T ") and out and out[-1].startswith("T ") and out[-1].split()[1] == line.split()[1]:
            parts = out[-1].split(" ")
            out[-1] = "T %s %s" % (parts[1], (parts[2] if len(parts) > 2 else "") + (line.split(" ")[2:] or [""])[0])
        else:
            out.append(line)
    return [l for l in out if l.split(" ")[:1] != ["T"] or len(l.split(" ")) > 2 and l.split(" ")[2]]


def main():
    dump, fixtures = sys.argv[1], sys.argv[2]
    files = sorted(os.path.join(fixtures, f) for f in os.listdir(fixtures) if f.endswith(".xml"))
    with tempfile.TemporaryDirectory() as work:
        for i, doc in enumerate(generated(random.Random(33), 150)):
            path = os.path.join(work, "gen%03d.xml" % i)
            with open(path, "w", encoding="utf-8") as f:
                f.write(doc)
            files.append(path)
        subprocess.run(["xmllint", "--noout"] + files, check=True)
        out = subprocess.run([dump] + files, check=True, capture_output=True, text=True).stdout
        return compare(files, out)


def compare(files, out):
    got, current = {}, None
    for line in out.splitlines():
        if line.startswith("== "):
            current = line[3:]
            got[current] = []
        else:
            got[current].append(line)
    failures = 0
    for path in files:
        handler = Stream()
        xml.sax.parse(path, handler)
        mine = ours(got.get(path, []))
        if mine != handler.lines:
            failures += 1
            if failures <= 3:
                print("MISMATCH", path)
                print(open(path, encoding="utf-8").read())
                for a, b in zip(mine + [""] * 99, handler.lines + [""] * 99):
                    if a or b:
                        print("%s %-50s | %s" % (" " if a == b else "*", a, b))
    print("%d documents, %d mismatches" % (len(files), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
