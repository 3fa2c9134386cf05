#!/usr/bin/env python3
"""Checks the widget database's Korean collation against Python's own "euc_kr" and "johab" codecs.

  widgetdb_collation.py <file>

The file holds two lines, "asc" and "desc", each followed by the characters (hex of their
KS X 1001 bytes) in the order the engine sorted them. The expected order comes from the class
table and, for Hangul, from each character's Johab code.
"""
import sys


def characters():
    chars = [bytes([c]) for c in b"0123456789"]
    chars += [bytes([c]) for c in range(ord("A"), ord("Z") + 1)]
    chars += [bytes([c]) for c in range(ord("a"), ord("z") + 1)]
    chars += [bytes([0xA4, c]) for c in range(0xA1, 0xD4)]  # consonant and vowel letters
    chars += [bytes([b1, b2]) for b1 in range(0xB0, 0xC9) for b2 in range(0xA1, 0xFF)]
    chars += [b"#", b"~", bytes([0xA1, 0xA2])]  # other one- and two-byte characters
    return chars


def keys():
    table = {}
    last_initial = None
    for second in range(0xA1, 0xBF):  # consonant letters in code order
        letter = bytes([0xA4, second])
        johab = int.from_bytes(letter.decode("euc_kr").encode("johab"), "big") & 0x7FFF
        initial, final = johab >> 10, johab & 0x1F
        if initial != 1:  # a letter that can begin a syllable
            last_initial = initial
            table[letter] = johab
        else:  # sorts with the nearest letter before it that can
            table[letter] = last_initial * 1024 + 0x40 + final
    return table


def key(ch, consonants):
    code = int.from_bytes(ch, "big")
    if ch.isdigit():
        return (4 << 24) + code
    if len(ch) == 1 and ch.isalpha():
        return (3 << 24) + code
    if 0xB0A1 <= code <= 0xC8FE:
        return (2 << 24) + (int.from_bytes(ch.decode("euc_kr").encode("johab"), "big") & 0x7FFF)
    if ch in consonants:
        return (2 << 24) + consonants[ch]
    if 0xA4BF <= code <= 0xA4D3:
        return (5 << 24) + code
    return (1 << 24) + code


def main():
    consonants = keys()
    expected = sorted(characters(), key=lambda c: key(c, consonants))
    ok = True
    for line in open(sys.argv[1]):
        words = line.split()
        got = [bytes.fromhex(w) for w in words[1:]]
        want = expected if words[0] == "asc" else list(reversed(expected))
        if got != want:
            first = next(i for i in range(min(len(got), len(want))) if got[i] != want[i]) if got[:1] else 0
            print(words[0], "differs at", first, "of", len(want), "got", got[first:first + 3], "want",
                  want[first:first + 3])
            ok = False
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
