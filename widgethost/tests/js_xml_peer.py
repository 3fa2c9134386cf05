#!/usr/bin/env python3
"""Real documents through the script XML classes, against Python's xml.etree.

  js_xml_peer.py pick WORK    the documents orbxml_peer_test.py picks, as doc<N>.xml in a widget package made
                              with zip (WORK/script.widget); their names, one a line, in WORK/names.txt
  js_xml_peer.py check WORK   each WORK/ours/<name>.txt (a script's listing of the document) against xml.etree's
                              listing of the document, and each WORK/ours/<name>.out.xml (the script's toXML)
                              through xmllint --noout and against xml.etree's listing of the document again

Listing, one line each: "E name", "A name=value", "T text" (leaves only, leading white space dropped), "/E";
bytes below 0x20 and the backslash as \\xNN; names with their prefixes, namespace declarations as attributes
ahead of the others.
"""
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import orbxml_peer_test  # noqa: E402  (its picker of real documents)

XML_NAMESPACE = "http://www.w3.org/XML/1998/namespace"


def escaped(text):
    """The UTF-8 bytes of the text, one character each (as the scripts see them)."""
    out = []
    for b in text.encode("utf-8"):
        out.append("\\x%02x" % b if b < 0x20 or b == 0x5C else chr(b))
    return "".join(out)


def etree_listing(path):
    """xml.etree's tree of the file, names given back their prefixes."""
    prefixes = {XML_NAMESPACE: "xml"}
    declared = {}  # element -> [(name, uri)]
    pending = []
    root = None
    for event, item in ET.iterparse(path, events=("start-ns", "start")):
        if event == "start-ns":
            prefix, uri = item
            prefixes.setdefault(uri, prefix)
            pending.append(("xmlns:" + prefix if prefix else "xmlns", uri))
        else:
            declared[item] = pending
            pending = []
            if root is None:
                root = item

    def name(qualified):
        if qualified.startswith("{"):
            uri, local = qualified[1:].split("}", 1)
            prefix = prefixes.get(uri, "")
            return prefix + ":" + local if prefix else local
        return qualified

    lines = []

    def visit(el):
        lines.append("E " + escaped(name(el.tag)))
        for n, v in declared.get(el, []):
            lines.append("A %s=%s" % (escaped(n), escaped(v)))
        for n, v in el.attrib.items():
            lines.append("A %s=%s" % (escaped(name(n)), escaped(v)))
        if len(el):
            for c in el:
                visit(c)
        else:
            lines.append("T " + escaped((el.text or "").lstrip(" \n\r\t\f\v")))
        lines.append("/E")

    visit(root)
    return lines


def declarations_first(lines):
    """Namespace declarations ahead of the other attributes of their element, each kind in its order."""
    out, run = [], []
    for line in lines + [""]:
        if line.startswith("A "):
            run.append(line)
            continue
        out += [a for a in run if a.startswith("A xmlns")] + [a for a in run if not a.startswith("A xmlns")]
        run = []
        if line:
            out.append(line)
    return out


def read_listing(path):
    with open(path, "rb") as f:
        return declarations_first(f.read().decode("latin-1").split("\n")[:-1])


def pick(work):
    package = os.path.join(work, "package")
    shutil.rmtree(package, ignore_errors=True)
    os.makedirs(package)
    names = []
    for i, path in enumerate(orbxml_peer_test.real_documents()):
        name = "doc%d.xml" % i
        shutil.copyfile(path, os.path.join(package, name))
        names.append((name, path))
    widget = os.path.join(work, "script.widget")
    if os.path.exists(widget):
        os.remove(widget)
    subprocess.run(["zip", "-q", "-X", widget] + [n for n, _ in names], cwd=package, check=True)
    with open(os.path.join(work, "names.txt"), "w") as f:
        for name, path in names:
            f.write("%s %s\n" % (name, path))
    print("picked %d documents" % len(names))


def check(work):
    failures = []
    with open(os.path.join(work, "names.txt")) as f:
        entries = [line.split() for line in f if line.strip()]
    for name, path in entries:
        want = declarations_first(etree_listing(path))
        ours = os.path.join(work, "ours", name + ".txt")
        if read_listing(ours) != want:
            failures.append("%s (%s): the script's listing differs from xml.etree's" % (name, path))
        written = os.path.join(work, "ours", name + ".out.xml")
        r = subprocess.run(["xmllint", "--noout", "--nonet", written], capture_output=True)
        if r.returncode != 0:
            failures.append("%s: xmllint refuses toXML's text: %s" % (name, r.stderr[:300]))
            continue
        again = declarations_first(etree_listing(written))
        if again != want:
            failures.append("%s: toXML's text lists differently" % name)
    for f in failures[:20]:
        print("FAIL:", f)
    print("documents agreeing: %d of %d" % (len(entries) - len(failures), len(entries)))
    return 1 if failures or not entries else 0


if __name__ == "__main__":
    if sys.argv[1] == "pick":
        pick(sys.argv[2])
    else:
        sys.exit(check(sys.argv[2]))
