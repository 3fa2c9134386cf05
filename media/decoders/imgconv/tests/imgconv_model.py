#!/usr/bin/env python3
"""An independent model of the picture converter's arithmetic and sampling, used to make the
expected pictures of the conversion tests. Usage: imgconv_model.py OUTDIR

Sources are planar 4:2:0 frames of ffmpeg's test sources. For each case the manifest names the
conversion and the file holding the expected target bytes (planes one after another, rows at
their natural strides)."""
import multiprocessing
import os
import subprocess
import sys

SRC_W, SRC_H = 64, 48
MATRIX = {0: 0x10001, 1: 0x10002, 2: 0x20001, 3: 0x20002}
COEF = {
    0x10001: (76605, 105048, 53510, 132796, 25788, 14671780, 8924535, 18223517),
    0x10002: (65536, 89850, 45744, 113508, 22020, 11500782, 8673821, 14529069),
    0x20001: (76605, 117952, 35062, 138982, 14031, 16323497, 5058226, 19015401),
    0x20002: (65536, 103206, 30677, 121609, 12275, 13210380, 5497894, 15565901),
}
M32 = 0xFFFFFFFF


def s32(v):
    v &= M32
    return v - (1 << 32) if v & 0x80000000 else v


def mulfix8(a, v):
    mag = (abs(a) * abs(v) + 128) // 256
    return -mag if (a < 0) != (v < 0) else mag


# Targets: name -> (format word, kind, details)
#   rgb: (bytes per pixel, [(width, shift) for red, green, blue])
TARGETS = {
    "rgb565": (0x15000454, "rgb", (2, [(5, 11), (6, 5), (5, 0)])),
    "bgr565": (0x15001454, "rgb", (2, [(5, 0), (6, 5), (5, 11)])),
    "rgb24": (0x16001777, "rgb", (3, [(8, 0), (8, 8), (8, 16)])),
    "bgr32": (0x17000777, "rgb", (4, [(8, 16), (8, 8), (8, 0)])),
    "grey": (0x64000000, "grey", None),
    "yuv420": (0x50000811, "planar", None),
    "yuyv": (0x50000010, "yuyv", (0, 2, 1, 3)),
    "vyuy531": (0x50000710, "yuyv", (3, 1, 2, 0)),
    "yuv420full": (0x50001811, "planar", None),
}


def range_maps(s, t, b, con, sat):
    """Luma and chroma maps between the ranges of two YUV sides, with the picture adjustments."""
    con = con if con >= 0 else con // 2
    sat = sat if sat >= 0 else sat // 2
    if (s & 2) and (t & 1):
        ls, lo, cs, co = 0xDB02, (b + 16) * 65536, 0xE000, 0x100000
    elif (s & 1) and (t & 2):
        ls, lo, cs, co = 0x12B40, b * 65536 - 0x12B400, 0x12495, -1198372
    else:
        ls, lo, cs, co = 0x10000, b * 65536, 0x10000, 0
    luma_scale = mulfix8(4 * (con + 64), ls)
    luma_offset = lo + mulfix8(-4 * con, 0x800000 - lo)
    chroma_scale = mulfix8(4 * (con + 64), mulfix8(4 * (sat + 64), cs))
    a = co - 2 * sat * cs
    chroma_offset = a + mulfix8(-4 * con, 0x800000 - a)
    luma = [max(0, min(255, (luma_offset + 0x8000 + i * luma_scale) >> 16)) for i in range(256)]
    chroma = [max(0, min(255, (chroma_offset + 0x8000 + i * chroma_scale) >> 16)) for i in range(256)]
    return luma, chroma


# Packed 4:2:2 sources: byte positions of Y (even pixel), Y (odd pixel), U and V in a unit. The
# "uyvy530" source is ffmpeg's UYVY bytes read as U Y1 V Y0.
PACKED_UNITS = {"yuyv": (0, 2, 1, 3), "uyvy530": (3, 1, 0, 2)}


class Tables:
    """The YUV-to-RGB lookup: luma, U and V words and the clamp tables."""

    def __init__(self, matrix, bits, widths, b=0, con=0, sat=0):
        k = COEF[matrix]
        con = con if con >= 0 else con // 2
        sat = sat if sat >= 0 else sat // 2
        p = 0x800000

        def chroma(v):
            return mulfix8(4 * (con + 64), mulfix8(4 * (sat + 64), v))

        def offset(a, kk):
            a2 = a - 2 * sat * kk
            return a2 + mulfix8(-4 * con, p - a2)

        m = mulfix8(4 * (con + 64), k[0])
        r_v, g_v, b_u, g_u = chroma(k[1]), chroma(-k[2]), chroma(k[3]), chroma(-k[4])
        off_r = offset(k[0] * b - k[5], k[1])
        off_g = offset(k[0] * b + k[6] + 0x8000, -(k[2] + k[4]))
        off_b = offset(k[0] * b - k[7], k[3])
        self.geometry = [self.clamp_geometry(bits, w) for w in widths]
        off_r += (self.geometry[0][1] << (16 + self.geometry[0][0])) + 0x8000
        off_g += self.geometry[1][1] << (16 + self.geometry[1][0])
        off_b += (self.geometry[2][1] << (16 + self.geometry[2][0])) + 0x8000
        self.Y = [(16 * m * i) & M32 for i in range(256)]
        self.U = [((16 * (off_b + i * b_u)) & 0xFFFF0000) | ((s32(i * g_u) >> 12) & 0xFFFF) for i in range(256)]
        self.V = [((16 * (off_r + i * r_v)) & 0xFFFF0000) | ((s32(off_g + i * g_v) >> 12) & 0xFFFF)
                  for i in range(256)]
        self.bits, self.widths = bits, widths

    @staticmethod
    def clamp_geometry(bits, width):
        if bits != 16:
            return (0, 512, 8)
        return (3, 64, 5) if width == 5 else (2, 288, 6)

    def rgb(self, y, u, v):
        Y, U, V = self.Y[y], self.U[u], self.V[v]
        sums = [(Y + V) & M32, (Y + ((U + V) << 16)) & M32, (Y + U) & M32]
        out = []
        for c in range(3):
            shift, base, tbits = self.geometry[c]
            value = max(0, min((1 << tbits) - 1, (sums[c] >> (20 + shift)) - base))
            out.append(value >> max(0, tbits - self.widths[c]))
        return out


def orientation_flags(option):
    return {1: 5, 2: 3, 3: 6, 4: 2, 5: 4}.get(option, 0)


def convert(src, dst_name, dw, dh, option, tier, quality, fit, matrix_bits=0, bcs=(0, 0, 0), rect=None,
            planes=None, result=None, src_format=None, src_layout="yuv420"):
    """Returns the expected target bytes. With rect (target coordinates), only that part is
    converted, into planes when given; result receives the planes and the target area."""
    y_plane, u_plane, v_plane = src
    src_rgb = src_format is not None
    src_sub = {"yuv420": (2, 2), "yuv422p": (2, 1), "yuv444p": (1, 1), "nv12": (2, 2)}.get(src_layout, (2, 1))
    word, kind, details = TARGETS[dst_name]
    flags = orientation_flags(option)
    transpose, mirror_h, mirror_v = flags & 1, flags & 2, flags & 4
    W, H = (dh, dw) if transpose else (dw, dh)
    sw, sh = SRC_W, SRC_H
    rx_, ry_ = (sw << 16) // W, (sh << 16) // H
    unity = rx_ == 0x10000 and ry_ == 0x10000
    smooth = quality == 2
    packed = kind == "yuyv" or src_layout in PACKED_UNITS
    semi = src_layout == "nv12"
    if tier not in (2, 3, 4):
        tier = 1
    if tier == 4:
        packed_axis = H if transpose else W
        if smooth and kind == "planar" and flags in (0, 3, 5) and not unity and packed_axis % 8 == 0 and not fit:
            return tier4(src, dw, dh, flags, rx_, ry_)
        tier = 3
    if tier == 3 and (((smooth or packed) and not unity) or semi):
        tier = 2
    ox = oy = 0
    gx = gy = 0
    if fit and rx_ != ry_:
        g = {2: 2, 3: 4}.get(tier, 1)
        if fit & 1:
            if rx_ > ry_:
                n = W * sh // sw // g * g
                margin = -(-((H - n + 1) >> 1) // g) * g
                oy += margin
                H -= 2 * margin
                ry_ = rx_
            else:
                n = H * sw // sh // g * g
                margin = -(-((W - n + 1) >> 1) // g) * g
                ox += margin
                W -= 2 * margin
                rx_ = ry_
        elif rx_ < ry_:
            n = H * sw // W // g * g
            margin = ((sh - n + 1) >> 1) // g * g
            gy += margin
            sh -= 2 * margin
            ry_ = rx_
        else:
            n = W * sh // H // g * g
            margin = ((sw - n + 1) >> 1) // g * g
            gx += margin
            sw -= 2 * margin
            rx_ = ry_
    unity = rx_ == 0x10000 and ry_ == 0x10000
    not_shrinking = rx_ <= 0x10000 and ry_ <= 0x10000
    if tier == 3 and (W % 4 or H % 4):
        tier = 2
    if tier == 2 and (W % 2 or H % 2):
        tier = 1
    if tier == 3:
        if unity or (kind == "rgb" and not src_rgb and rx_ == 0x8000 and ry_ == 0x8000 and details[0] == 2):
            routine = "block"
        else:
            routine = "scaled3"
    elif tier == 2:
        routine = "block" if unity else "scaled2"
    else:
        routine = "scaled1"
    scaled_gen = routine in ("scaled1", "scaled2")
    centre = scaled_gen and smooth
    interp_x = scaled_gen and smooth and rx_ < 0x10000
    interp_y = scaled_gen and smooth and ry_ < 0x10000
    shared_chroma = routine != "scaled1" and not (routine == "scaled3" and not not_shrinking)
    matrix = MATRIX[matrix_bits]
    maps = None
    if not src_rgb and kind != "rgb":
        target_matrix = MATRIX[(word >> 12) & 3]
        if any(bcs) or (matrix ^ target_matrix) & 3:
            maps = range_maps(matrix, target_matrix, *bcs)

    tables = Tables(matrix, details[0] * 8, [w for w, _ in details[1]], *bcs) if kind == "rgb" else None

    # Target memory: plane sizes.
    if planes is not None:
        pass
    elif kind == "rgb":
        planes = [bytearray(dw * dh * details[0])]
    elif kind == "grey":
        planes = [bytearray(dw * dh)]
    elif kind == "planar":
        planes = [bytearray(dw * dh), bytearray(((dw + 1) // 2) * ((dh + 1) // 2)),
                  bytearray(((dw + 1) // 2) * ((dh + 1) // 2))]
    else:
        planes = [bytearray(((dw + 1) // 2) * 4 * dh)]

    area_w, area_h = (H, W) if transpose else (W, H)  # target axes
    a_left, a_top = (oy, ox) if transpose else (ox, oy)

    def pos(t, o, s, g):
        if centre:
            return s32(s * (t - o + 1) - (s >> 1) - 32768 + g * 65536)
        return s32(s * (t - o) + g * 65536)

    def clampi(v, lo, hi):
        return max(lo, min(hi, v))

    # Source layouts other than planar 4:2:0 come as one block of bytes in y_plane.
    ys = SRC_W * SRC_H

    unit = PACKED_UNITS.get(src_layout)

    def luma(c, r):
        if unit:
            return y_plane[r * SRC_W * 2 + (c // 2) * 4 + unit[c & 1]]
        return y_plane[r * SRC_W + c]

    def chroma_at(px, py):
        c = clampi(px >> 16, 0, SRC_W - 1)
        r = clampi(py >> 16, 0, SRC_H - 1)
        if src_layout == "yuv420":
            return u_plane[(r // 2) * (SRC_W // 2) + c // 2], v_plane[(r // 2) * (SRC_W // 2) + c // 2]
        if src_layout == "yuv422p":
            at = r * (SRC_W // 2) + c // 2
            return y_plane[ys + at], y_plane[ys + ys // 2 + at]
        if src_layout == "yuv444p":
            return y_plane[ys + r * SRC_W + c], y_plane[2 * ys + r * SRC_W + c]
        if src_layout == "nv12":
            at = ys + (r // 2) * SRC_W + (c // 2) * 2
            return y_plane[at], y_plane[at + 1]
        at = r * SRC_W * 2 + (c // 2) * 4
        return y_plane[at + unit[2]], y_plane[at + unit[3]]

    def sample(px, py, fetch):
        if not (interp_x or interp_y):
            return fetch(clampi(px >> 16, 0, SRC_W - 1), clampi(py >> 16, 0, SRC_H - 1))
        c, fx = px >> 16, px & 0xFFFF
        if c < 0:
            c, fx = 0, 0
        if c > SRC_W - 1:
            c, fx = SRC_W - 1, 0
        nc = c + 1 if c < SRC_W - 1 else SRC_W - 1
        py = clampi(py, 0, (SRC_H - 1) * 65536)
        r, fy = py >> 16, py & 0xFFFF
        nr = r + 1 if fy else r
        if not interp_x:
            fx = 0
        if not interp_y:
            fy = 0
        p, q, rr, t = fetch(c, r), fetch(nc, r), fetch(c, nr), fetch(nc, nr)
        top = p + (((q - p) * fx) >> 16)
        bottom = rr + (((t - rr) * fx) >> 16)
        return top + (((bottom - top) * fy) >> 16)

    def sample_luma(px, py):
        return sample(px, py, luma)

    if src_rgb:
        src_bpp, src_fields = src_format

        def raw(c, r):
            at = (r * SRC_W + c) * src_bpp
            return int.from_bytes(y_plane[at:at + src_bpp], "little")

        def component(k):
            w, sh = src_fields[k]
            return lambda c, r: ((raw(c, r) >> sh) & ((1 << w) - 1)) << (8 - w)

        fetchers = [component(k) for k in range(3)]
        whole = kind == "rgb" and details == (src_bpp, src_fields) and not (interp_x or interp_y)

    # Routine axes: rx along the source's x.
    # The rectangle in routine axes: mirrored inside the area, then turned.
    left, top, right, bottom = rect if rect else (a_left, a_top, a_left + area_w, a_top + area_h)
    if mirror_h:
        left, right = 2 * a_left + area_w - right, 2 * a_left + area_w - left
    if mirror_v:
        top, bottom = 2 * a_top + area_h - bottom, 2 * a_top + area_h - top
    if transpose:
        left, top, right, bottom = top, left, bottom, right
    if result is not None:
        result.update(planes=planes, area=(a_left, a_top, a_left + area_w, a_top + area_h))
    r_left, r_top = left, top
    out_w, out_h = dw, dh
    for ry in range(top, bottom):
        for rx in range(left, right):
            # Where this routine pixel lands on the target.
            ux, uy = (ry, rx) if transpose else (rx, ry)
            tx = (2 * a_left + area_w - 1 - ux) if mirror_h else ux
            ty = (2 * a_top + area_h - 1 - uy) if mirror_v else uy
            px, py = pos(rx, ox, rx_, gx), pos(ry, oy, ry_, gy)
            if src_rgb:
                if whole:
                    value = raw(clampi(px >> 16, 0, SRC_W - 1), clampi(py >> 16, 0, SRC_H - 1))
                    at = (ty * out_w + tx) * src_bpp
                    planes[0][at:at + src_bpp] = value.to_bytes(src_bpp, "little")
                    continue
                rgb8 = [sample(px, py, f) for f in fetchers]
                if kind == "rgb":
                    value = 0
                    for c in range(3):
                        value |= (rgb8[c] >> (8 - details[1][c][0])) << details[1][c][1]
                    at = (ty * out_w + tx) * details[0]
                    planes[0][at:at + details[0]] = value.to_bytes(details[0], "little")
                    continue
                r8, g8, b8 = rgb8
                yv = (65 * r8 + 129 * g8 + 25 * b8 + 4096) >> 8
                rgb_chroma = ((-19 * r8 - 37 * g8 + 56 * b8 + 16384) >> 7, (56 * r8 - 47 * g8 - 9 * b8 + 16384) >> 7)
            else:
                yv = sample_luma(px, py)
                if maps and kind != "rgb":
                    yv = maps[0][yv]
            if kind == "rgb":
                cx, cy = rx, ry
                if shared_chroma:
                    if src_sub[0] > 1:
                        cx = r_left + ((rx - r_left) & ~1)
                    if src_sub[1] > 1:
                        cy = r_top + ((ry - r_top) & ~1)
                u, v = chroma_at(pos(cx, ox, rx_, gx), pos(cy, oy, ry_, gy))
                rgb = tables.rgb(yv, u, v)
                value = 0
                for c in range(3):
                    value |= rgb[c] << details[1][c][1]
                bpp = details[0]
                at = (ty * out_w + tx) * bpp
                planes[0][at:at + bpp] = value.to_bytes(bpp, "little")
                continue
            if kind == "grey":
                planes[0][ty * out_w + tx] = yv
                continue
            if kind == "planar":
                planes[0][ty * out_w + tx] = yv
            else:
                planes[0][ty * ((out_w + 1) // 2) * 4 + (tx // 2) * 4 + details[tx & 1]] = yv
            # Target chroma: blocks write it from the first pixel of each 2x2 group in routine
            # axes; single-pixel routines from every pixel, the last one staying.
            # (4:2:2 targets group pixels across the target only: down the routine when turned.)
            group_x, group_y = 2, 2
            if kind == "yuyv":
                group_x, group_y = (1, 2) if transpose else (2, 1)
            if routine != "scaled1" and ((rx - r_left) % group_x or (ry - r_top) % group_y):
                continue
            u, v = rgb_chroma if src_rgb else chroma_at(px, py)
            if maps and not src_rgb:
                u, v = maps[1][u], maps[1][v]
            if kind == "planar":
                at = (ty // 2) * ((out_w + 1) // 2) + tx // 2
                planes[1][at], planes[2][at] = u, v
            else:
                row = ty * ((out_w + 1) // 2) * 4 + (tx // 2) * 4
                planes[0][row + details[2]], planes[0][row + details[3]] = u, v
    return b"".join(bytes(p) for p in planes)


def source_kind(source, rgb_sources, yuv_sources):
    if source in rgb_sources:
        return ("rgb", TARGETS[source][2])
    if source in yuv_sources:
        return ("layout", source)
    return ("yuv420", None)


def write_case(job):
    i, (source, target, dw, dh, option, tier, quality, fit, matrix, bcs), data, (kind, detail), out = job
    if tier == 256:
        expected = split(data, target, dw, dh, option, quality, matrix, bcs)
    elif kind == "rgb":
        expected = convert(data, target, dw, dh, option, tier, quality, fit, matrix, bcs, src_format=detail)
    elif kind == "layout":
        expected = convert(data, target, dw, dh, option, tier, quality, fit, matrix, bcs, src_layout=detail)
    else:
        expected = convert(data, target, dw, dh, option, tier, quality, fit, matrix, bcs)
    with open(os.path.join(out, f"case{i}.bin"), "wb") as f:
        f.write(expected)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    sources = {}
    for name in ("testsrc", "testsrc2"):
        path = os.path.join(out, name + ".yuv")
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"{name}=size={SRC_W}x{SRC_H}:rate=1",
                        "-frames:v", "1", "-pix_fmt", "yuv420p", "-f", "rawvideo", "-y", path], check=True)
        data = open(path, "rb").read()
        ys = SRC_W * SRC_H
        cs = ys // 4
        sources[name] = (data[:ys], data[ys:ys + cs], data[ys + cs:ys + 2 * cs])
    cases = []
    sizes = {"unity": (64, 48), "double": (128, 96), "half": (32, 24), "enlarge": (96, 72), "odd": (50, 30)}
    for target in TARGETS:
        for size_name, (w, h) in sizes.items():
            for option in range(6):
                turned = option in (1, 2)
                dw, dh = (h, w) if turned else (w, h)
                for quality in (1, 2):
                    if quality == 2 and target not in ("rgb565", "yuv420"):
                        continue
                    for tier in (3, 1):
                        cases.append(("testsrc", target, dw, dh, option, tier, quality, 0, 0))
    for matrix in range(4):
        for target in ("rgb565", "rgb24"):
            cases.append(("testsrc2", target, 64, 48, 0, 3, 1, 0, matrix))
            cases.append(("testsrc2", target, 96, 72, 2, 3, 1, 0, matrix))
    for fit in (1, 2):
        cases.append(("testsrc2", "rgb565", 48, 48, 0, 3, 1, fit, 0))
        cases.append(("testsrc2", "rgb565", 48, 48, 2, 2, 1, fit, 0))
    cases = [c + ((0, 0, 0),) for c in cases]
    for target in ("rgb565", "rgb24", "yuv420", "grey"):
        for size_name in ("unity", "double", "enlarge", "odd"):
            w, h = sizes[size_name]
            for option in (0, 2, 3):
                dw, dh = (h, w) if option == 2 else (w, h)
                for quality in (1, 2):
                    cases.append(("testsrc2", target, dw, dh, option, 256, quality, 0, 0, (0, 0, 0)))
    rgb_sources = {"rgb24": (0x16001777, "rgb24"), "rgb565": (0x15000454, "rgb565le")}
    for name, (_, pix_fmt) in rgb_sources.items():
        path = os.path.join(out, name + ".raw")
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"testsrc=size={SRC_W}x{SRC_H}:rate=1",
                        "-frames:v", "1", "-pix_fmt", pix_fmt, "-f", "rawvideo", "-y", path], check=True)
        sources[name] = (open(path, "rb").read(), b"", b"")
    for source in rgb_sources:
        for target in ("rgb565", "bgr32", "rgb24", "yuv420", "grey", "yuyv"):
            for size_name in ("unity", "half", "enlarge", "odd"):
                w, h = sizes[size_name]
                for option in (0, 2, 3):
                    dw, dh = (h, w) if option == 2 else (w, h)
                    for quality, tier in ((1, 3), (2, 2), (1, 1)):
                        cases.append((source, target, dw, dh, option, tier, quality, 0, 0, (0, 0, 0)))
    yuv_sources = {"yuv422p": 20, "yuv444p": 21, "nv12": 0x70000002, "yuyv": 8, "uyvy530": 40}
    for name in yuv_sources:
        path = os.path.join(out, name + ".raw")
        pix_fmt = {"yuyv": "yuyv422", "uyvy530": "uyvy422"}.get(name, name)
        subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", f"testsrc2=size={SRC_W}x{SRC_H}:rate=1",
                        "-frames:v", "1", "-pix_fmt", pix_fmt, "-f", "rawvideo", "-y", path], check=True)
        sources[name] = (open(path, "rb").read(), b"", b"")
        for target in ("rgb565", "rgb24", "yuv420", "grey", "vyuy531"):
            for size_name in ("unity", "double", "half", "odd"):
                w, h = sizes[size_name]
                for option in (0, 2, 3):
                    dw, dh = (h, w) if option == 2 else (w, h)
                    for quality, tier in ((1, 3), (2, 2), (1, 1)):
                        cases.append((name, target, dw, dh, option, tier, quality, 0, 0, (0, 0, 0)))
    for matrix in range(4):
        for target in ("yuv420", "yuv420full", "grey"):
            for bcs in ((0, 0, 0), (10, 0, 0), (20, 30, -40), (-100, -128, 128)):
                for size_name in ("unity", "half"):
                    w, h = sizes[size_name]
                    cases.append(("testsrc2", target, w, h, 0, 3, 1, 0, matrix, bcs))
                    cases.append(("testsrc2", target, h, w, 2, 1, 1, 0, matrix, bcs))
    for w, h in ((128, 96), (96, 72), (32, 24), (80, 40)):
        for option in (0, 1, 2):
            dw, dh = (h, w) if option else (w, h)
            cases.append(("testsrc2", "yuv420", dw, dh, option, 4, 2, 0, 0, (0, 0, 0)))
    for bcs in ((20, 30, -40), (-50, -128, 100), (128, 127, -128)):
        for target in ("rgb565", "rgb24"):
            cases.append(("testsrc2", target, 64, 48, 0, 3, 1, 0, 1, bcs))
            cases.append(("testsrc2", target, 50, 30, 2, 2, 2, 0, 2, bcs))
    jobs = [(i, case, sources[case[0]], source_kind(case[0], rgb_sources, yuv_sources), out)
            for i, case in enumerate(cases)]
    with multiprocessing.Pool(min(3, os.cpu_count() or 1)) as pool:
        pool.map(write_case, jobs, chunksize=16)
    with open(os.path.join(out, "manifest.txt"), "w") as manifest:
        for i, (source, target, dw, dh, option, tier, quality, fit, matrix, bcs) in enumerate(cases):
            src_word = rgb_sources[source][0] if source in rgb_sources else 0x50000811 | (matrix << 12)
            src_word = yuv_sources.get(source, src_word)
            source_file = source + (".raw" if source in rgb_sources or source in yuv_sources else ".yuv")
            manifest.write(f"case{i}.bin {source_file} {src_word} {TARGETS[target][0]} {dw} {dh} {option} {tier} "
                           f"{quality} {fit} {bcs[0]} {bcs[1]} {bcs[2]}\n")
    rotations(out)
    decoder_calls(out)


def tier4(src, dw, dh, flags, sx, sy):
    """The fixed planar 4:2:0 routines: interpolated luma at centre-aligned positions with the
    ends held, nearest chroma at the halved top-left positions; turned by a quarter either way."""
    y_plane, u_plane, v_plane = src
    transpose, mirror_h, mirror_v = flags & 1, flags & 2, flags & 4
    W, H = (dh, dw) if transpose else (dw, dh)
    out = [bytearray(dw * dh), bytearray((dw // 2) * (dh // 2)), bytearray((dw // 2) * (dh // 2))]

    def held(pos, limit):
        col = pos >> 16
        if pos < 0:
            return 0, 0, pos & 0xFFFF
        if col >= limit - 1:
            return limit - 1, limit - 1, pos & 0xFFFF
        return col, col + 1, pos & 0xFFFF

    def place(rx, ry, w, h):
        if not transpose:
            return rx, ry
        tx, ty = ry, rx
        if mirror_h:
            tx = w - 1 - tx
        if mirror_v:
            ty = h - 1 - ty
        return tx, ty

    for ry in range(H):
        r0, r1, fy = held(s32(sy * (ry + 1) - (sy >> 1) - 32768), SRC_H)
        for rx in range(W):
            c0, c1, fx = held(s32(sx * (rx + 1) - (sx >> 1) - 32768), SRC_W)
            p, q = y_plane[r0 * SRC_W + c0], y_plane[r0 * SRC_W + c1]
            r, t = y_plane[r1 * SRC_W + c0], y_plane[r1 * SRC_W + c1]
            top = p * 65536 + (q - p) * fx
            bottom = r * 65536 + (t - r) * fx
            tx, ty = place(rx, ry, dw, dh)
            out[0][ty * dw + tx] = (top + ((bottom >> 16) - (top >> 16)) * fy) >> 16
    for cry in range(H // 2):
        row = max(0, min(SRC_H // 2 - 1, s32(((-sy) >> 1) + (cry + 1) * sy) >> 16))
        for crx in range(W // 2):
            col = max(0, min(SRC_W // 2 - 1, s32(((-sx) >> 1) + (crx + 1) * sx) >> 16))
            tx, ty = place(crx, cry, dw // 2, dh // 2)
            out[1][ty * (dw // 2) + tx] = u_plane[row * (SRC_W // 2) + col]
            out[2][ty * (dw // 2) + tx] = v_plane[row * (SRC_W // 2) + col]
    return b"".join(bytes(p) for p in out)


def split(src, dst_name, dw, dh, option, quality, matrix_bits, bcs):
    """Split mode: the aligned interior by the tier-3 routine (4-aligned, no mirrors) or the
    tier-2 routine, then the bands above, below, left and right of it by the tier-1 routine."""
    state = {}
    convert(src, dst_name, dw, dh, option, 1, quality, 0, matrix_bits, bcs, rect=(0, 0, 0, 0), result=state)
    planes, area = state["planes"], state["area"]
    kind = TARGETS[dst_name][1]
    if kind == "rgb":
        stride = dw * TARGETS[dst_name][2][0]
    elif kind == "yuyv":
        stride = (dw + 1) // 2 * 4
    else:
        stride = dw
    four = stride % 4 == 0 and (orientation_flags(option) & 6) == 0
    g = 4 if four else 2
    inner = [-(-area[0] // g) * g, -(-area[1] // g) * g, area[2] // g * g, area[3] // g * g]
    inner[2] = max(inner[2], inner[0])
    inner[3] = max(inner[3], inner[1])
    if inner[2] > inner[0] and inner[3] > inner[1]:
        convert(src, dst_name, dw, dh, option, 3 if four else 2, quality, 0, matrix_bits, bcs, rect=tuple(inner),
                planes=planes)
    for edge in ((area[0], area[1], area[2], inner[1]), (area[0], inner[3], area[2], area[3]),
                 (area[0], inner[1], inner[0], inner[3]), (inner[2], inner[1], area[2], inner[3])):
        clipped = (max(edge[0], area[0]), max(edge[1], area[1]), min(edge[2], area[2]), min(edge[3], area[3]))
        if clipped[2] > clipped[0] and clipped[3] > clipped[1]:
            convert(src, dst_name, dw, dh, option, 1, quality, 0, matrix_bits, bcs, rect=clipped, planes=planes)
    return b"".join(bytes(p) for p in planes)


def rotations(out):
    """A 320x240 RGB picture and ImageMagick's turns and mirrors of it, for orientations 1-5."""
    picture = os.path.join(out, "rgb320.rgb")
    subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=1", "-frames:v", "1",
                    "-pix_fmt", "rgb24", "-f", "rawvideo", "-y", picture], check=True)
    for option, args in ((1, ["-rotate", "270"]), (2, ["-rotate", "90"]), (3, ["-rotate", "180"]),
                         (4, ["-flop"]), (5, ["-flip"])):
        subprocess.run(["convert", "-size", "320x240", "-depth", "8", "rgb:" + picture] + args +
                       ["-depth", "8", "rgb:" + os.path.join(out, f"rotate{option}.rgb")], check=True)


def decoder_calls(out):
    """The decoders' two calls: a 320x240 frame to RGB565 at 480x800 with orientation 2, then the
    vertical mirror of that picture."""
    global SRC_W, SRC_H
    path = os.path.join(out, "frame320.yuv")
    subprocess.run(["ffmpeg", "-v", "error", "-f", "lavfi", "-i", "testsrc2=size=320x240:rate=1", "-frames:v",
                    "1", "-pix_fmt", "yuv420p", "-f", "rawvideo", "-y", path], check=True)
    data = open(path, "rb").read()
    saved = SRC_W, SRC_H
    SRC_W, SRC_H = 320, 240
    ys, cs = 320 * 240, 160 * 120
    picture = convert((data[:ys], data[ys:ys + cs], data[ys + cs:]), "rgb565", 480, 800, 2, 3, 1, 0)
    SRC_W, SRC_H = saved
    rows = [picture[i * 960:(i + 1) * 960] for i in range(800)]
    with open(os.path.join(out, "decoder480x800.rgb565"), "wb") as f:
        f.write(b"".join(reversed(rows)))


if __name__ == "__main__":
    main()
