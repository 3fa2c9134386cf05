#!/usr/bin/env python3
"""Reference frames of the component effects' renderers, written from the renderers' formulas.

Writes effect_cases.txt: per block a screen size, an area, two pictures A (the target's) and B (the second
component's) and the screen before; then per case the effect, its argument, the frame count, the frame and the
expected screen. 32-bit float steps are rounded to float after every operation, as the handset computes them.
    python3 effect_reference.py > effect_cases.txt
"""
import random
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def trunc(x):
    return int(x)


def cdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def blend(s, d, a):
    M = 0x07E0F81F
    S, D = (s | s << 16) & M, (d | d << 16) & M
    p = ((S - D) * a) & 0xFFFFFFFF
    if p >= 1 << 31:
        p -= 1 << 32
    q = cdiv(p, 32)
    r = (q + D) & M
    return (r | r >> 16) & 0xFFFF


class Block:
    def __init__(self, SW, SH, area, A, B, screen):
        self.SW, self.SH, self.area, self.A, self.B, self.screen = SW, SH, area, A, B, screen

    def on(self, px, py):
        return 0 <= px < self.SW and 0 <= py < self.SH


def inter(r1, r2):
    x0, y0 = max(r1[0], r2[0]), max(r1[1], r2[1])
    x1, y1 = min(r1[0] + r1[2], r2[0] + r2[2]), min(r1[1] + r1[3], r2[1] + r2[3])
    return (x0, y0, x1 - x0, y1 - y0) if x1 > x0 and y1 > y0 else None


def blit(b, S, P, R, A):
    for py in range(R[1], R[1] + R[3]):
        for px in range(R[0], R[0] + R[2]):
            inside = A[0] <= px < A[0] + A[2] and A[1] <= py < A[1] + A[3]
            if inside and b.on(px, py):
                S[py][px] = P[py - R[1]][px - R[0]]


def offset(A, f, N, dx, dy):
    p = f32(1.0 - f32(f / N))
    ox, oy = trunc(f32(A[2] * p)), trunc(f32(A[3] * p))
    return (A[0] + ox * dx, A[1] + oy * dy, A[2], A[3])


def move(b, S, arg, N, f):
    dx, dy = arg
    blit(b, S, b.A, offset(b.area, f, N, dx, dy), b.area)


def wipe(b, S, arg, N, f):
    dx, dy = arg
    A = b.area
    R = offset(A, f, N, dx, dy)
    I = inter(R, A)
    if not I:
        return
    sx0 = R[0] - A[0] if dx == 1 else 0
    sy0 = R[1] - A[1] if dy == 1 else 0
    for py in range(I[1], I[1] + I[3]):
        for px in range(I[0], I[0] + I[2]):
            if b.on(px, py):
                S[py][px] = b.A[sy0 + py - I[1]][sx0 + px - I[0]]


def slide(b, S, arg, N, f):
    dx, dy = arg
    A = b.area
    R1 = offset(A, f, N, dx, dy)
    R0 = (R1[0] - A[2] * dx, R1[1] - A[3] * dy, A[2], A[3])
    blit(b, S, b.B, R0, A)
    blit(b, S, b.A, R1, A)


def zoom(b, S, direction, N, f):
    x, y, w, h = b.area
    t = f32(f / N)
    if direction == 0:
        t = f32(1.0 - t)
    sh = trunc(f32(h * t))
    if sh <= 0:
        return
    sw = sh * w // h
    ry = f32(h / sh)
    dx, dy = x + cdiv(w - sw, 2), y + cdiv(h - sh, 2)
    if dx + sw > b.SW:
        sw = b.SW - dx
    if dy + sh > b.SH:
        sh = b.SH - dy
    step = trunc(ry * 65536.0)
    for r in range(max(sh, 0)):
        sy = trunc(f32(r * ry))
        if not (0 <= dy + r < b.SH) or sy >= h:
            continue
        fx = 0
        for k in range(max(sw, 0)):
            sx = fx >> 16
            if b.on(dx + k, dy + r) and sx < w:
                S[dy + r][dx + k] = b.A[sy][sx]
            fx += step


def stretch(b, S, mode, N, f):
    x, y, w, h = b.area
    t = f32(f / N)
    if mode == 1:
        t = f32(1.0 - t)
    sh = trunc(f32(h * t))
    if sh <= 0:
        return
    ratio = f32(h / sh)
    R = (x, y + cdiv(h - sh, 2), w, sh)
    I = inter(R, (0, 0, b.SW, b.SH))
    if not I:
        return
    sx, sy0 = max(0, I[0] - R[0]), max(0, I[1] - R[1])
    for i in range(I[3]):
        row = min(trunc(f32((i + sy0) * ratio)), h - 1)
        for k in range(I[2]):
            S[I[1] + i][I[0] + k] = b.A[row][sx + k]


def fade(b, S, _, N, f):
    A = b.area
    I = inter(A, (0, 0, b.SW, b.SH))
    alpha = f * 32 // N
    for py in range(I[1], I[1] + I[3]):
        for px in range(I[0], I[0] + I[2]):
            S[py][px] = blend(b.A[py - A[1]][px - A[0]], S[py][px], alpha)


def face_column(W, w, h, x, y0, colH, face, sx):
    if colH <= 0 or not (0 <= x < w) or sx >= w:
        return
    step = trunc(f32(h / colH) * 65536.0)
    fy = 0
    for r in range(colH):
        sy = fy >> 16
        if 0 <= y0 + r < h and sy < h:
            W[y0 + r][x] = face[sy][sx]
        fy += step


def face_row(W, w, h, y, x0, rowW, face, sy):
    if rowW <= 0 or not (0 <= y < h) or sy >= h:
        return
    step = trunc(f32(w / rowW) * 65536.0)
    fx = 0
    for k in range(rowW):
        sx = fx >> 16
        if 0 <= x0 + k < w and sx < w:
            W[y][x0 + k] = face[sy][sx]
        fx += step


def work_to_screen(b, S, W):
    x, y, w, h = b.area
    I = inter(b.area, (0, 0, b.SW, b.SH))
    for py in range(I[1], I[1] + I[3]):
        for px in range(I[0], I[0] + I[2]):
            S[py][px] = W[py - y][px - x]


def cube(b, S, direction, N, f):
    x, y, w, h = b.area
    s = f32(f / N)
    if direction == 1:
        s = f32(1.0 - s)
    W = [[0] * w for _ in range(h)]
    L, Q = (b.A, b.B) if direction == -1 else (b.B, b.A)
    lw = max(0, min(w, trunc(f32(w * s))))
    rw = w - lw
    if lw > 0:
        xr = f32(w / lw)
        hn = trunc(f32(h * f32(0.5 + f32(0.5 * s))))
        dh = h - hn
        for k in range(lw):
            colH = hn + trunc(f32(dh * f32(k / lw)))
            face_column(W, w, h, k, cdiv(h - colH, 2), colH, L, trunc(f32(k * xr)))
    if rw > 0:
        s2 = f32(1.0 - s)
        xr = f32(w / rw)
        hn = trunc(f32(h * f32(0.5 + f32(0.5 * s2))))
        dh = h - hn
        for k in range(lw, w):
            q = f32(1.0 - f32((k - lw) / rw))
            colH = trunc(f32(hn + f32(dh * q)))
            face_column(W, w, h, k, cdiv(h - colH, 2), colH, Q, trunc(f32((k - lw) * xr)))
    work_to_screen(b, S, W)


def flip(b, S, arg, N, f):
    dirX, dirY = arg
    x, y, w, h = b.area
    half = N // 2
    rem = f - (f // half) * half
    second = f >= half
    sc = f32(rem / half) if second else f32(1.0 - f32(rem / half))
    if sc == 0.0:
        return
    face = b.A if second else b.B
    W = [[0] * w for _ in range(h)]
    if dirX:
        fw = trunc(f32(w * sc))
        hn = trunc(f32(h * f32(0.5 + f32(0.5 * sc))))
        dh, x0 = h - hn, cdiv(w - fw, 2)
        xr = f32(w / fw) if fw > 0 else 0.0
        near = (dirX == 1 and not second) or (dirX == -1 and second)
        for k in range(fw):
            p = f32(k / fw) if near else f32((fw - k) / fw)
            colH = hn + trunc(f32(dh * p))
            face_column(W, w, h, x0 + k, cdiv(h - colH, 2), colH, face, trunc(f32(k * xr)))
    else:
        fh = trunc(f32(h * sc))
        wn = trunc(f32(w * f32(0.5 + f32(0.5 * sc))))
        dw, y0 = w - wn, cdiv(h - fh, 2)
        yr = f32(h / fh) if fh > 0 else 0.0
        near = (dirY == 1 and not second) or (dirY == -1 and second)
        for r in range(fh):
            p = f32(r / fh) if near else f32((fh - r) / fh)
            rowW = wn + trunc(f32(dw * p))
            face_row(W, w, h, y0 + r, cdiv(w - rowW, 2), rowW, face, trunc(f32(r * yr)))
    work_to_screen(b, S, W)


CASES = [
    ("move", move, [(1, 0), (-1, 1), (0, -1)]),
    ("wipe", wipe, [(1, 0), (-1, 0), (0, 1), (0, -1)]),
    ("slide", slide, [(1, 0), (0, -1)]),
    ("zoom", zoom, [1, 0]),
    ("stretch", stretch, [0, 1]),
    ("fade", fade, [0]),
    ("cube", cube, [-1, 1]),
    ("flip", flip, [(1, 0), (-1, 0), (0, 1), (0, -1)]),
]


def flat(pic):
    return " ".join("%04x" % v for row in pic for v in row)


def main():
    rnd = random.Random(30)
    print("# block SW SH x y w h; A; B; screen; then: effect name arg1 arg2 N f expected")
    for SW, SH, area in ((8, 6, (-2, 1, 5, 4)), (8, 6, (5, 3, 5, 4)), (7, 5, (1, 1, 5, 3)), (8, 6, (2, -1, 4, 5))):
        w, h = area[2], area[3]
        A = [[rnd.randrange(0x10000) for _ in range(w)] for _ in range(h)]
        B = [[rnd.randrange(0x10000) for _ in range(w)] for _ in range(h)]
        screen = [[rnd.randrange(0x10000) for _ in range(SW)] for _ in range(SH)]
        b = Block(SW, SH, area, A, B, screen)
        print("block %d %d %d %d %d %d" % ((SW, SH) + area))
        print("A " + flat(A))
        print("B " + flat(B))
        print("screen " + flat(screen))
        for name, fn, args in CASES:
            for arg in args:
                a1, a2 = arg if isinstance(arg, tuple) else (arg, 0)
                for N in (6, 7):
                    for f in range(1, N):
                        S = [row[:] for row in screen]
                        fn(b, S, arg, N, f)
                        print("effect %s %d %d %d %d %s" % (name, a1, a2, N, f, flat(S)))


if __name__ == "__main__":
    main()
