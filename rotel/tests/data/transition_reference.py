#!/usr/bin/env python3
"""Reference pictures of the screen transitions, written pixel by pixel from the kinds' descriptions.

Writes transition_cases.txt: per frame size, the new and the old frame, then the expected picture of every kind
at chosen frames and of the four bounce pushes step by step. Run again after changing the cases:
    python3 transition_reference.py > transition_cases.txt
"""
import random

MASK = 0x07E0F81F


def split(v):
    return (v | (v << 16)) & MASK


def blend(s, d, a):
    S, D = split(s), split(d)
    prod = ((S - D) * a) & 0xFFFFFFFF
    if prod >= 1 << 31:
        prod -= 1 << 32
    q = abs(prod) // 32 * (1 if prod >= 0 else -1)
    r = (q + D) & MASK
    return (r | (r >> 16)) & 0xFFFF


def picture(kind, N, O, W, H, f, F):
    """Returns a dict (x, y) -> pixel; pixels not set are black."""
    n, m, n2 = H * f // F, W * f // F, H * (F - f) // F
    out = {}

    def put_all(src):
        for y in range(H):
            for x in range(W):
                out[(x, y)] = src[y][x]

    if kind in (0, 1, 4, 5, 6, 7, 12, 13):
        for y in range(H):
            for x in range(W):
                if kind == 0:
                    v = N[y][x] if y < n else O[y][x]
                elif kind == 1:
                    v = O[y][x] if y < H - n else N[y][x]
                elif kind == 4:
                    v = N[H - n + y][x] if y < n else O[y][x]
                elif kind == 5:
                    v = O[y + n][x] if y < H - n else N[y][x]
                elif kind == 6:
                    v = O[y][x] if y < H - n else N[y - (H - n)][x]
                elif kind == 7:
                    v = N[y][x] if y < n else O[y - n][x]
                elif kind == 12:
                    v = N[H - n + y][x] if y < n else O[y - n][x]
                else:
                    v = O[y + n][x] if y < H - n else N[y - (H - n)][x]
                out[(x, y)] = v
    elif kind in (2, 3, 8, 9, 10, 11, 14, 15):
        for y in range(H):
            for x in range(W):
                if kind == 2:
                    v = N[y][x] if x >= W - m else O[y][x]
                elif kind == 3:
                    v = N[y][x] if x < m else O[y][x]
                elif kind == 8:
                    v = N[y][x - (W - m)] if x >= W - m else O[y][x]
                elif kind == 9:
                    v = O[y][x - m] if x >= m else N[y][x]
                elif kind == 10:
                    v = N[y][x + W - m] if x < m else O[y][x]
                elif kind == 11:
                    v = O[y][x + m] if x < W - m else N[y][x]
                elif kind == 14:
                    v = O[y][x + m] if x < W - m else N[y][x - (W - m)]
                else:
                    v = N[y][x + W - m] if x < m else O[y][x - m]
                out[(x, y)] = v
    elif kind in (16, 17):
        base, src, k = (O, N, n) if kind == 16 else (N, O, n2)
        put_all(base)
        top = (H - k) // 2
        for i in range(k):
            for x in range(W):
                out[(x, top + i)] = src[i * H // k][x]
    elif kind in (18, 19):
        base, src, rows = (O, N, n) if kind == 18 else (N, O, n2)
        put_all(base)
        cols = W * rows // H
        for i in range(rows):
            for j in range(cols):
                out[((W - cols) // 2 + j, (H - rows) // 2 + i)] = src[i * H // rows][j * W // cols]
    elif kind in (20, 21):
        first, second, k = (N, O, n) if kind == 20 else (O, N, n2)
        for y in range(H):
            for x in range(W):
                if y < k:
                    out[(x, y)] = first[y * H // k][x]
                else:
                    out[(x, y)] = second[(y - k) * H // (H - k)][x]
    elif kind in (22, 23):
        first, second, k = (O, N, W - m) if kind == 22 else (N, O, m)
        for y in range(H):
            for x in range(W):
                if x < k:
                    out[(x, y)] = first[y][x * W // k]
                else:
                    out[(x, y)] = second[y][(x - k) * W // (W - k)]
    elif kind in (24, 25):
        q = W // 4
        a, b = q * (F - f) // F, q * f // F
        if kind == 24:
            faces = [(N, 0, n, lambda i: (W - a) + a * i // n), (O, n, H - n, lambda i: W - b * i // (H - n))]
        else:
            faces = [(O, 0, n2, lambda i: (W - b) + b * i // n2), (N, n2, H - n2, lambda i: W - a * i // (H - n2))]
        for src, at, rows, length in faces:
            for i in range(rows):
                L = length(i)
                for x in range(L):
                    out[((W - L) // 2 + x, at + i)] = src[i * H // rows][x * W // L]
    elif kind in (26, 27):
        q = H // 4
        a, b = q * (F - f) // F, q * f // F
        if kind == 26:
            faces = [(O, 0, W - m, lambda i: (H - b) + b * i // (W - m)), (N, W - m, m, lambda i: H - a * i // m)]
        else:
            faces = [(N, 0, m, lambda i: (H - a) + a * i // m), (O, m, W - m, lambda i: H - b * i // (W - m))]
        for src, at, cols, length in faces:
            for i in range(cols):
                L = length(i)
                for y in range(L):
                    out[(at + i, (H - L) // 2 + y)] = src[y * H // L][i * W // cols]
    elif kind == 28:
        a = f * 32 // F
        for y in range(H):
            for x in range(W):
                out[(x, y)] = blend(N[y][x], O[y][x], a)
    elif kind == 29:
        h2 = F // 2
        r = f % h2
        q = H // 3
        if f != h2:
            if f > h2:
                k = W * r // h2
                src = N
                height = lambda i: H - ((q * (h2 - r) // h2) * i) // k
            else:
                k = W * (h2 - r) // h2
                src = O
                t = q * r // h2
                height = lambda i: (H - t) + (t * i) // k
            for i in range(k):
                L = height(i)
                for y in range(L):
                    out[((W - k) // 2 + i, (H - L) // 2 + y)] = src[y * H // L][i * W // k]
    return [[out.get((x, y), 0) for x in range(W)] for y in range(H)]


def bounce(kind, N, O, W, H):
    """The pictures of the bounce variant of a push kind, one per step until rest."""
    E = H if kind in (12, 13) else W
    over = int(E / 10.0)
    P, adv, returning, pics = 0, 10, False, []
    while True:
        rest = False
        if not returning:
            if P >= 1:
                adv = int(adv * 1.1)
            P += adv
            if P - E > over:
                returning = True
        else:
            P = max(P - 10, E)
            rest = P == E
        a, o = max(0, E - P), max(0, P - E)
        p = P if P <= E else E - o
        if kind in (13, 14):
            parts = [(0, O, p, a), (a, N, o, p), (a + p, O, 0, E - a - p)]
        else:
            parts = [(o, N, a, p), (p, O, 0, a), (0, O, a + p, E - a - p)]
        pic = [[0] * W for _ in range(H)]
        for y in range(H):
            for x in range(W):
                t = y if kind in (12, 13) else x
                for to, src, frm, count in parts:
                    if to <= t < to + count:
                        s = frm + t - to
                        pic[y][x] = src[s][x] if kind in (12, 13) else src[y][s]
        pics.append((P, pic))
        if rest:
            return pics


def hexrow(pic):
    return " ".join("%04x" % v for row in pic for v in row)


def main():
    rnd = random.Random(30)
    print("# kind frames frame then the expected pixels; bounce kind position then the pixels")
    for W, H in ((8, 6), (7, 5), (6, 9)):
        N = [[rnd.randrange(0x10000) for _ in range(W)] for _ in range(H)]
        O = [[rnd.randrange(0x10000) for _ in range(W)] for _ in range(H)]
        print("size %d %d" % (W, H))
        print("new " + hexrow(N))
        print("old " + hexrow(O))
        for kind in range(30):
            for F, frames in ((10, (1, 3, 5, 9)), (7, (2, 3, 4, 6))):
                for f in frames:
                    print("case %d %d %d %s" % (kind, F, f, hexrow(picture(kind, N, O, W, H, f, F))))
        for kind in (12, 13, 14, 15):
            for P, pic in bounce(kind, N, O, W, H):
                print("bounce %d %d %s" % (kind, P, hexrow(pic)))


if __name__ == "__main__":
    main()
