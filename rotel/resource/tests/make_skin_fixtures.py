#!/usr/bin/env python3
"""Writes the skin files of the resource tests with respack: pictures drawn by ImageMagick, a raw bitmap written from
its layout, Korean texts converted to CP949 by iconv, references into this and another package, arrays, raw data and
the test delegate's style record (also written alone, as the record fuzzer's seed). Usage: make_skin_fixtures.py RESPACK OUTPUT_DIR"""
import json
import os
import struct
import subprocess
import sys

respack, out = sys.argv[1], sys.argv[2]
os.makedirs(out, exist_ok=True)


def run(*args, data=None):
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


def picture(name, size, colour):
    run("convert", "-size", size, "xc:" + colour, "PNG24:" + os.path.join(out, name))


def cp949(text):
    return run("iconv", "-f", "UTF-8", "-t", "CP949", data=text.encode("utf-8")).hex()


def pack(name, desc):
    src = os.path.join(out, name + ".json")
    with open(src, "w", encoding="utf-8") as f:
        json.dump(desc, f, indent=1)
    run(sys.executable, respack, src, "-o", os.path.join(out, name + ".res"))


picture("a3x2.png", "3x2", "#ff0000")
picture("a5x4.png", "5x4", "#00ff00")
picture("b7x1.png", "7x1", "#0000ff")
raw = b"RAW0" + struct.pack("<III", 2, 1, 20) + struct.pack("<2H", 0x001F, 0x07E0)

B_TEXT = (2 << 22) | 1
B_IMAGE = (2 << 22) | 2
LABEL_STYLE = (1 << 22) | 10

# The test delegate's style: every field kind in its order (see the test's TTestStyleUi::readStyle).
style_fields = [
    ["int8", 200], ["int16", -3], ["int32", 123456], ["bool", 1], ["color", "0x123456"],
    ["string", ""], ["hexstring", cp949("스킨")], ["text", "inline"], ["textref", 7], ["textref", B_TEXT],
    ["image", 1], ["image", B_IMAGE], ["image", 999], ["font", 4],
    ["background", 999, 1, 2, 3, 4], ["background", 1, 1, 2, 3, 4],
    ["rectangle", 0xFFFF, 0xFFFF, 1, 1], ["point", -5, 6], ["dimension", 7, 8], ["margin", 1, 2, 3, 4],
    ["int32", 0x7E57]]


def skin_a(texts, image, extra=None):
    desc = {
        "package": 1,
        "images": [{"id": 1, "file": image}, {"id": 2, "hex": raw.hex()}],
        "fonts": [{"id": 4, "kind": 0, "face": "Test Face", "size": 17, "style": 1, "fourth": 0},
                  {"id": 5, "kind": 1, "face": "Test Face", "size_class": 8, "style": 2}],
        "texts": [{"id": 6, "hex": cp949(texts[0])}, {"id": 7, "text": texts[1]}, {"id": 8, "text": ""}],
        "data": [{"id": 9, "hex": "00010203fffe"}],
        "int_arrays": [{"id": 10, "values": [1, -2, 300000]}],
        "text_arrays": [{"id": 11, "texts": ["one", "", "three"]}],
        "styles": [{"id": LABEL_STYLE, "class": 10, "fields": style_fields}],
        # A directory entry of type 9 is ignored.
        "layout": {"order": ["styles", "texts", "images"], "pad": 5, "directory_extra": [[9, 0, 1000]]}}
    desc.update(extra or {})
    return desc


pack("skin_a", skin_a(["한글 스킨", "Skin A"], "a3x2.png"))
pack("skin_a2", skin_a(["새 스킨", "Skin A2"], "a5x4.png", {"layout": {"reverse_records": True}}))
pack("skin_b", {"package": 2, "texts": [{"id": 1, "text": "Skin B"}], "images": [{"id": 2, "file": "b7x1.png"}]})
pack("skin_c", {"package": 3, "texts": [{"id": 1, "text": "C one"}]})
pack("skin_c2", {"package": 3, "texts": [{"id": 1, "text": "C two"}]})
# Four sections, but a directory size of 36: three entries are read (components, images, fonts; texts is not).
pack("three", {"package": 4, "images": [{"id": 1, "file": "a3x2.png"}],
               "fonts": [{"id": 2, "kind": 1, "face": "x", "size_class": 0, "style": 0}],
               "texts": [{"id": 3, "text": "unseen"}],
               "components": [{"id": 4, "class": 2, "properties": [[4, ["rectangle", 0, 0, 10, 10]]]}],
               "layout": {"directory_size": 36}})
# Component trees (package 6): a window with a container and its children; a plain container root; a code with no
# reader; damaged records; nesting beyond the reader's limit; the same window in the compact form.
def nested(depth):
    node = {"class": 1, "flags": 1}
    for _ in range(depth):
        node = {"class": 1, "flags": 1, "children": [node]}
    return node


window_props = [[4, ["rectangle", 0, 0, 240, 320]], [10, ["int32", 7]], [7, ["int8", 2]], [8, ["int16", 3]],
                [9, ["int16", 4]], [12, ["int8", 1]], [13, ["color", "0x00FF00"]], [14, ["int32", 0x1FF]],
                [15, ["background", 1, 0, 0, 0, 0]], [3], [500],
                [11, ["keytable", [[256, "s:Menu;Back"], [0x1FB, "go"], [257, "x"], [0x35, "five"]]]],
                [19, ["text", "Left"]], [23, ["textref", 1]],
                [1500], [2500]]
leaf = {"class": 1, "flags": 0, "properties": [[4, ["rectangle", 5, 6, 7, 8]], [10, ["int32", 9]],
                                                [12, ["int8", 4]], [5, ["rectangle", 1, 1, 1, 1]]]}
inner = {"class": 1, "flags": 0x80F, "properties": [[4, ["rectangle", 10, 20, 100, 50]], [10, ["int32", 8]],
                                                     [5, ["rectangle", 1, 2, 3, 4]], [6, ["rectangle", 0xFFFF, 0xFFFF, 9, 9]]],
         "children": [leaf, {"class": 1, "flags": 1, "properties": [[10, ["int32", 10]]]}]}
window = {"id": 1, "class": 2, "flags": 0x7, "properties": window_props, "children": [inner]}


def list_style(selected, hot_key, icon, code, image):
    """One item-style entry of a list record: selected, has hot key, hot-key icon, hot-key code, item image."""
    return [["bool", int(selected)], ["bool", int(hot_key)], ["image", icon], ["int32", code], ["image", image]]


def menu_item(parent, item, text, enabled, hot_key=False, icon=0, code=0):
    """One item of a menu record: parent id, item id, text, enabled, has hot key, hot-key icon, hot-key code."""
    return [["int32", parent], ["int32", item], ["text", text], ["int8", enabled], ["bool", int(hot_key)],
            ["image", icon], ["int32", code]]


def list_row(tag, flags):
    return {"class": 10, "flags": flags, "properties": [[10, ["int32", tag]], [10000, ["text", "row %d" % tag]]]}


def compact(node):
    return dict(node, form="compact", children=[compact(c) for c in node.get("children", [])])


pack("tree", {"package": 6, "images": [{"id": 1, "file": "a3x2.png"}], "texts": [{"id": 1, "text": "Right"}],
              "components": [
                  window,
                  {"id": 2, "class": 1, "flags": 1, "properties": [[4, ["rectangle", 1, 2, 3, 4]]]},
                  {"id": 3, "class": 99, "flags": 1},
                  # Two children announced, one present: the second record runs past the end.
                  {"id": 4, "class": 2, "flags": 1, "tags": [[0, 2], [1, 2], [2, 1]], "children": [leaf]},
                  # A rectangle whose payload is cut short by the record's end.
                  {"id": 5, "class": 1, "flags": 1, "properties": [[4, ["bytes", "0100"]]], "tags": [[0, 1], [1, 0], [2, 1]]},
                  {"id": 6, "class": 1, "flags": 1, "children": [nested(80)]},
                  {"id": 7, "class": 1, "flags": 1, "children": [nested(20)]},
                  compact(dict(window, id=8)),
                  # Styled by record (6, 2); its compact twin takes the bound delegate itself.
                  {"id": 9, "class": 2, "flags": 1, "style": (6 << 22) | 2, "children": [dict(leaf, style=(6 << 22) | 2)]},
                  {"id": 10, "class": 2, "flags": 1, "form": "compact"},
                  # The window level's transition and bits, the container level's direction and backgrounds.
                  {"id": 11, "class": 2, "flags": 0x281007,
                   "properties": [[2000, ["int8", 255]], [2001, ["int8", 3]], [2002, ["int32", 20]],
                                  [2003, ["int32", 250]], [2004, ["int32", 9]], [2500]],
                   "children": [{"class": 1, "flags": 1, "properties": [
                       [1000, ["int8", 2]], [1500],
                       [1001, ["int8", 4],
                        ["int8", 2], ["int8", 1], ["color", "0x123456"], ["int32", 0x1FF], ["background", 0, 0, 0, 0, 0],
                        ["int8", 0], ["int8", 0], ["int8", 0],
                        ["int8", 3], ["int8", 2], ["color", 0], ["int32", 0x80], ["background", 1, 1, 2, 3, 4],
                        ["int8", 7], ["int8", 3], ["int8", 20],
                        ["int8", 4], ["int8", 3], ["color", 0], ["int32", 0], ["background", 77, 0, 0, 0, 0],
                        ["int8", 0], ["int8", 0], ["int8", 0],
                        ["int8", 1], ["int8", 4], ["color", 0], ["int32", 0], ["background", 1, 0, 0, 0, 0],
                        ["int8", 0], ["int8", 0], ["int8", 0]]]},
                       {"class": 1, "flags": 1, "properties": [[10, ["int32", 5]], [1001, ["int8", 0]]]}]},
                  {"id": 12, "class": 2, "flags": 1},
                  # Labels, image labels, buttons, a scroll bar, scroll panes of both codes; soft-key backgrounds.
                  {"id": 13, "class": 1, "flags": 1, "children": [
                      {"class": 10, "flags": 0x2805,
                       "properties": [[10, ["int32", 1]], [10001, ["int8", 18]], [10000, ["text", "한글 label"]],
                                      [10002, ["int16", 30]], [10003, ["int16", 500]], [10005, ["int8", 1]],
                                      [10004, ["int8", 3]], [10500]]},
                      {"class": 25, "flags": 1,
                       "properties": [[10, ["int32", 2]], [10000, ["textref", 1]], [25001, ["image", 1]],
                                      [25002, ["int32", 116]], [25000, ["image", 99]]]},
                      {"class": 26, "flags": 7, "properties": [[10, ["int32", 3]], [10000, ["text", "OK"]]]},
                      {"class": 26, "flags": 0x40007, "properties": [[10, ["int32", 4]], [25000, ["image", 1]]]},
                      {"class": 11, "flags": 5, "properties": [[10, ["int32", 9]], [4, ["rectangle", 230, 0, 6, 90]]]},
                      {"class": 3, "flags": 1, "properties": [[10, ["int32", 5]], [1000, ["int8", 1]], [12000, ["int8", 2]]]},
                      {"class": 12, "flags": 1, "properties": [[10, ["int32", 6]], [12000, ["int8", 1]], [12999]],
                       "children": [{"class": 10, "flags": 1, "properties": [[10, ["int32", 7]]]}]},
                      {"class": 1, "flags": 1,
                       "properties": [[10, ["int32", 8]], [19, ["text", "L"]], [20, ["background", 1, 1, 1, 1, 1]],
                                      [22, ["background", 77, 0, 0, 0, 0]], [24, ["background", 1, 0, 0, 0, 0]]]}]},
                  # Lists: three children and two item styles; a list nested in a list; items per page without
                  # its flag; a style count running past the record.
                  {"id": 14, "class": 13, "flags": 0x7000007,
                   "properties": [[10, ["int32", 20]], [13000, ["int8", 2]], [13001, ["int8", 3]], [13003, ["int16", 4]],
                                  [13002, ["int8", 2], *list_style(True, True, 1, 35, 1), *list_style(True, False, 0, 0, 0)]],
                   "children": [list_row(21, 7), list_row(22, 7), list_row(23, 1)]},
                  {"id": 15, "class": 13, "flags": 7,
                   "properties": [[13000, ["int8", 5]],
                                  [13002, ["int8", 3], *list_style(False, True, 1, 49, 0),
                                   *list_style(False, True, 1, 50, 0), *list_style(True, True, 1, 51, 0)]],
                   "children": [list_row(31, 7),
                                {"class": 13, "flags": 7,
                                 "properties": [[10, ["int32", 32]], [13002, ["int8", 1], *list_style(False, True, 1, 42, 1)]],
                                 "children": [list_row(41, 7), list_row(42, 7)]},
                                list_row(33, 7)]},
                  {"id": 16, "class": 13, "flags": 0x2000007,
                   "properties": [[13003, ["int16", 9]], [13000, ["int8", 5]]], "children": [list_row(51, 7)]},
                  {"id": 17, "class": 13, "flags": 7,
                   "properties": [[13002, ["int8", 200], *list_style(True, True, 1, 35, 1)]]},
                  # A frame with its title only, under the window level's bits; a dialog with all seven of its ids.
                  {"id": 20, "class": 20, "flags": 0x80007, "properties": [[20000, ["text", "Inbox"]]],
                   "children": [{"class": 10, "flags": 1, "properties": [[10, ["int32", 1]]]}]},
                  {"id": 21, "class": 21, "flags": 7,
                   "properties": [[20000, ["text", "Ask"]], [21000, ["int32", 700]], [21001, ["bool", 1]],
                                  [21002, ["bool", 0]], [21003, ["bool", 1]], [21004, ["bool", 0]],
                                  [21005, ["bool", 1]], [21006, ["int8", 3]]]},
                  # A progress bar and a slider read by the same level; a slider record carrying 54000 ends there.
                  {"id": 22, "class": 1, "flags": 1, "children": [
                      {"class": 53, "flags": 1, "properties": [[10, ["int32", 1]], [53001, ["int32", -10]],
                                                               [53000, ["int32", 40]], [53002, ["int32", 25]],
                                                               [53003, ["bool", 1]]]},
                      {"class": 54, "flags": 3, "properties": [[10, ["int32", 2]], [53000, ["int32", 200]],
                                                               [53002, ["int32", 150]]]}]},
                  {"id": 23, "class": 54, "flags": 1,
                   "properties": [[53002, ["int32", 60]], [54000, ["int32", 9]], [53002, ["int32", 70]]]},
                  # Menus: a right-side, size-limited tree three levels deep with an item whose parent id is
                  # nowhere (it joins the root); an item list whose count runs past the record.
                  {"id": 24, "class": 22, "flags": 0x10000007,
                   "properties": [[20000, ["text", "Menu"]], [22000, ["int8", 1]],
                                  [22001, ["int8", 6], *menu_item(0, 7, "File", 1), *menu_item(0, 8, "Edit", 1),
                                   *menu_item(7, 70, "Open", 1, True, 1, 49), *menu_item(7, 71, "Close", 0),
                                   *menu_item(70, 700, "Recent", 1), *menu_item(99, 9, "Stray", 1)]]},
                  {"id": 25, "class": 22, "flags": 7, "properties": [[22001, ["int8", 1], *menu_item(0, 1, "Only", 1)]]},
                  {"id": 26, "class": 22, "flags": 7,
                   "properties": [[22001, ["int8", 5], *menu_item(0, 1, "Only", 1)]]},
                  # Extended labels, sliding tabs and media views: bit 11 multi-line or repeat, a media size of one
                  # half; alone, a title count beyond the record.
                  {"id": 30, "class": 1, "flags": 1, "children": [
                      {"class": 100, "flags": 0x805,
                       "properties": [[10, ["int32", 1]], [100000, ["text", "한 line"]],
                                      [100001, ["rectangle", 0, 0, 40, 30]]]},
                      {"class": 100, "flags": 5, "properties": [[10, ["int32", 2]]]},
                      {"class": 101, "flags": 7,
                       "properties": [[10, ["int32", 3]], [101000, ["int8", 3], ["text", "One"], ["text", "Two"],
                                                           ["text", "Three"]]]},
                      {"class": 102, "flags": 0x801,
                       "properties": [[10, ["int32", 4]], [102000, ["text", "clip.3gp"]], [102001, ["int16", 120]],
                                      [102003, ["int16", 50]]]},
                      {"class": 102, "flags": 1,
                       "properties": [[10, ["int32", 5]], [102002, ["int16", 90]], [102001, ["int16", 30]]]}]},
                  {"id": 31, "class": 101, "flags": 7,
                   "properties": [[10, ["int32", 6]], [101000, ["int8", 200], ["text", "Only"]]]},
                  # Text fields: one without a text or cursor; one with every flag of bits 11-19 but 13 and every
                  # id (its cursor past the text); bit 13 alone over digits only; bit 11 alone.
                  {"id": 32, "class": 14, "flags": 7, "properties": [[14001, ["text", "이름"]]]},
                  {"id": 33, "class": 14, "flags": 0xFD807,
                   "properties": [[14000, ["text", "ab가"]], [14001, ["text", "hint"]], [14002, ["int8", 17]],
                                  [14003, ["int8", 20]], [14004, ["int8", 24]], [14005, ["int8", 4]],
                                  [14006, ["int16", 12]], [14007, ["int16", 40]]]},
                  {"id": 34, "class": 14, "flags": 0x2007, "properties": [[14004, ["int8", 4]], [14005, ["int8", 2]]]},
                  {"id": 35, "class": 14, "flags": 0x807,
                   "properties": [[14000, ["text", "ab가"]], [14007, ["int16", 3]]]},
                  # Message boxes: the text before the type in the record (the type applies at once, the text after
                  # the level); every id of the level (button texts, image, text position); a missing image and a
                  # text position of 0, which leave the message part as it was.
                  {"id": 50, "class": 50, "flags": 7, "properties": [[50000, ["text", "Sure?"]], [50002, ["int8", 2]]]},
                  {"id": 49, "class": 50, "flags": 7,
                   "properties": [[50002, ["int8", 4]], [50005, ["text", "Go"]], [50006, ["text", ""]],
                                  [50001, ["image", 1]], [50003, ["int32", 200]], [50004, ["int8", 17]],
                                  [50007, ["text", "small"]]]},
                  {"id": 48, "class": 50, "flags": 7,
                   "properties": [[50001, ["image", 99]], [50003, ["int32", 0]], [50000, ["text", "x"]]]},
                  # Text areas: bits 21 and 22 with text-field ids only; neither bit. A search field whose own
                  # ids (no payload) are passed over after its text-field ids.
                  {"id": 70, "class": 30, "flags": 0x608007,
                   "properties": [[14000, ["text", "one\ntwo"]], [14006, ["int16", 300]]]},
                  {"id": 71, "class": 30, "flags": 7, "properties": [[14001, ["text", "memo"]]]},
                  {"id": 72, "class": 71, "flags": 7,
                   "properties": [[14000, ["text", "find"]], [14006, ["int16", 16]], [71000], [71004]]},
                  # A standard dialog: the window, frame and dialog levels, a child in the content pane beside the
                  # editor and the grid.
                  {"id": 51, "class": 51, "flags": 0x80007,
                   "properties": [[20000, ["text", "Symbols"]], [21000, ["int32", 900]], [21003, ["bool", 1]],
                                  [21004, ["bool", 0]], [21006, ["int8", 1]]],
                   "children": [{"class": 10, "flags": 1, "properties": [[10, ["int32", 5]]]}]},
                  # A time picker: dialog ids, then ids of its own level (no payload) passed over; its child
                  # follows the two buttons in the content pane.
                  {"id": 76, "class": 76, "flags": 7,
                   "properties": [[21000, ["int32", 700]], [21002, ["bool", 0]], [76000], [76005]],
                   "children": [{"class": 10, "flags": 1, "properties": [[10, ["int32", 6]]]}]}],
              "styles": [{"id": 2, "class": 2, "fields": style_fields}]})
# Extended labels, sliding tabs and media views (package 8): bit 11 multi-line or repeat, a media size of one half;
# alone, a title count beyond its record.
pack("widgets_b", {"package": 8, "components": [
    {"id": 1, "class": 1, "flags": 1, "children": [
        {"class": 100, "flags": 0x805,
         "properties": [[10, ["int32", 1]], [100000, ["text", "한 line"]], [100001, ["rectangle", 0, 0, 40, 30]]]},
        {"class": 100, "flags": 5, "properties": [[10, ["int32", 2]]]},
        {"class": 101, "flags": 7,
         "properties": [[10, ["int32", 3]], [101000, ["int8", 3], ["text", "One"], ["text", "Two"], ["text", "Three"]]]},
        {"class": 102, "flags": 0x801,
         "properties": [[10, ["int32", 4]], [102000, ["text", "clip.3gp"]], [102001, ["int16", 120]],
                        [102003, ["int16", 50]]]},
        {"class": 102, "flags": 1, "properties": [[10, ["int32", 5]], [102002, ["int16", 90]], [102001, ["int16", 30]]]}]},
    {"id": 2, "class": 101, "flags": 7, "properties": [[10, ["int32", 6]], [101000, ["int8", 200], ["text", "Only"]]]}]})
# Spins and tabs (package 9): a spin whose label id is passed over (the spin level reads no label ids), one
# without bit 18 and items; tabs with 77001 after and before their titles, one of five titles; alone, a spin and a
# tab whose counts run beyond their records.
def titles(*texts):
    return [["int8", len(texts)]] + [["text", t] for t in texts]


pack("spin_tab", {"package": 9, "components": [
    {"id": 1, "class": 1, "flags": 1, "children": [
        {"class": 29, "flags": 0x40007,
         "properties": [[10, ["int32", 1]], [10000, ["int32", 0]], [29000, *titles("one", "two", "three")]]},
        {"class": 29, "flags": 7, "properties": [[10, ["int32", 2]], [29000, ["int8", 0]]]},
        {"class": 77, "flags": 0x807,
         "properties": [[10, ["int32", 3]], [77000, *titles("A", "B", "C")], [77001, ["int32", 2]]]},
        {"class": 77, "flags": 7,
         "properties": [[10, ["int32", 4]], [77001, ["int32", 1]], [77000, *titles("A", "B")]]},
        {"class": 77, "flags": 7, "properties": [[10, ["int32", 5]], [77000, *titles("1", "2", "3", "4", "5")]]}]},
    {"id": 2, "class": 29, "flags": 7, "properties": [[29000, ["int8", 9], ["text", "Only"]]]},
    {"id": 3, "class": 77, "flags": 7, "properties": [[77000, ["int8", 250], ["text", "Only"]]]}]})
# Title bars and menu bars (package 10): a title whose own level is passed over, a sub-title holding two children,
# a menu bar with bit 11 and three image pairs (one without images), a plain one; alone, a pair count beyond the
# record.
pack("bars", {"package": 10, "images": [{"id": 1, "file": "a3x2.png"}, {"id": 2, "file": "a5x4.png"}], "components": [
    {"id": 1, "class": 1, "flags": 1, "children": [
        {"class": 73, "flags": 7,
         "properties": [[10, ["int32", 1]], [10000, ["text", "Title"]], [25001, ["image", 1]], [73001], [73500]]},
        {"class": 72, "flags": 1, "properties": [[10, ["int32", 2]], [1000, ["int8", 1]], [72000]],
         "children": [{"class": 10, "flags": 1, "properties": [[10, ["int32", 21]]]},
                      {"class": 25, "flags": 1, "properties": [[10, ["int32", 22]]]}]},
        {"class": 74, "flags": 0x807,
         "properties": [[10, ["int32", 3]],
                        [74000, ["int8", 3], ["image", 1], ["image", 2], ["image", 99], ["image", 98],
                         ["image", 0], ["image", 2]]]},
        {"class": 74, "flags": 7, "properties": [[10, ["int32", 4]]]}]},
    {"id": 2, "class": 74, "flags": 7,
     "properties": [[10, ["int32", 5]], [74000, ["int8", 200], ["image", 1], ["image", 2]]]}]})
# Check boxes and radio buttons (package 27): a check box and a radio button without their own ids; a check box
# with a label id after an image-label id, every id of its level and a check label whose image is missing; radio
# buttons with a missing and a present label image.
pack("toggles", {"package": 27, "images": [{"id": 1, "file": "a3x2.png"}], "components": [
    {"id": 1, "class": 1, "flags": 1, "children": [
        {"class": 27, "flags": 7, "properties": [[10, ["int32", 1]]]},
        {"class": 28, "flags": 7, "properties": [[10, ["int32", 2]]]},
        {"class": 27, "flags": 7,
         "properties": [[10, ["int32", 3]], [25002, ["int32", 116]], [10000, ["int32", 0]], [27005, ["text", "On"]],
                        [27000, ["bool", 1]], [27001, ["int8", 0]], [27002, ["image", 1]], [27003, ["text", "Off"]],
                        [27004, ["image", 99]], [27006, ["background", 1, 1, 1, 1, 1]]]},
        {"class": 28, "flags": 7,
         "properties": [[10, ["int32", 4]], [28003, ["text", "Pick"]], [28002, ["image", 99]], [28001, ["int8", 2]],
                        [28000, ["bool", 1]]]},
        {"class": 28, "flags": 7,
         "properties": [[10, ["int32", 5]], [28002, ["image", 1]], [28004, ["background", 1, 1, 1, 1, 1]]]}]}]})
# Combo boxes (package 12): 52000 after the items selects, 52002 style 1, a child record the box refuses; 52000
# before the items finds nothing to select; alone, a string count of 2^31 that runs beyond the record.
pack("combo", {"package": 12, "components": [
    {"id": 1, "class": 1, "flags": 1, "children": [
        {"class": 52, "flags": 7,
         "properties": [[10, ["int32", 1]], [52001, ["int32", 3], ["text", "Red"], ["text", "Green"], ["text", "Blue"]],
                        [52002, ["int16", 1]], [52000, ["int16", 2]]],
         "children": [{"class": 10, "flags": 1, "properties": [[10, ["int32", 11]]]}]},
        {"class": 52, "flags": 7,
         "properties": [[10, ["int32", 2]], [52000, ["int16", 1]], [52001, ["int32", 2], ["text", "A"], ["text", "B"]],
                        [52002, ["int16", 7]]]}]},
    {"id": 2, "class": 52, "flags": 7, "properties": [[52001, ["int32", -2147483648], ["text", "Only"]]]}]})
# Wheels (package 79): 79000 = 1 read and passed over (the wheel stays vertical), three rows, alignment 4 and two
# items in order; alone, an item count beyond the record; a style record of the wheel's delegate.
pack("wheel", {"package": 79, "images": [{"id": 1, "file": "a3x2.png"}], "components": [
    {"id": 1, "class": 1, "flags": 1, "children": [
        {"class": 79, "flags": 7,
         "properties": [[10, ["int32", 1]], [79000, ["int8", 1]], [79001, ["int8", 3]], [79002, ["int16", 4]],
                        [79003, ["int8", 2], ["text", "Mon"], ["text", "1"], ["bool", 1],
                         ["text", "Tue"], ["text", "2"], ["bool", 0]]]},
        {"class": 79, "flags": 7, "properties": [[10, ["int32", 2]]]}]},
    {"id": 2, "class": 79, "flags": 7,
     "properties": [[79003, ["int8", 200], ["text", "Only"], ["text", "1"], ["bool", 1]]]}],
    "styles": [{"id": 3, "class": 79,
                "fields": [["background", 1, 0, 0, 0, 0], ["image", 1], ["margin", 1, 2, 3, 4], ["font", 0],
                           ["font", 0], ["color", "0x123456"], ["color", "0x654321"]]}]})
# An application's screen file (package 7, compact records): a window with a code-10 child (read by the reader class
# the manager registers), an image label with the bound delegate and one restyled by the file's own style record,
# and a code-3 record read by the soft-key pane's reader class.
pack("screens", {"package": 7, "components": [
    {"id": 1, "class": 2, "flags": 7, "form": "compact", "children": [
        {"class": 10, "flags": 1, "form": "compact", "properties": [[10, ["int32", 1]], [10000, ["text", "ok"]]]},
        {"class": 25, "flags": 1, "form": "compact", "properties": [[10, ["int32", 2]]]},
        {"class": 25, "flags": 1, "form": "compact", "style": 5, "properties": [[10, ["int32", 3]]]},
        {"class": 3, "flags": 1, "form": "compact", "properties": [[10, ["int32", 4]], [1000, ["int8", 1]]]}]}],
    "styles": [{"id": 5, "class": 25, "fields": style_fields}]})
# The style's fields alone, as respack encodes them: the record fuzzer's seed.
sys.path.insert(0, os.path.dirname(os.path.abspath(respack)))
sys.dont_write_bytecode = True
import respack as packer  # noqa: E402
fields = packer.Packer({"package": 1}, out)
with open(os.path.join(out, "style_fields.bin"), "wb") as f:
    f.write(b"".join(fields.field(x) for x in style_fields))
with open(os.path.join(out, "manifest.txt"), "w") as f:
    f.write("skin_a skin_a2 skin_b skin_c skin_c2 three tree screens widgets_b spin_tab bars toggles\n")
    f.write("skin_a skin_a2 skin_b skin_c skin_c2 three tree screens widgets_b spin_tab bars combo\n")
