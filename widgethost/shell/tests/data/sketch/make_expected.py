#!/usr/bin/env python3
"""Composes screen.png, the screen the test widget "sketch" (widgethost/tests/widgets/sketch) is expected to show
once its timer has counted to 10: its white window, the canvas as main.js draws it, the count and the blue text.

The canvas is modelled on the platform's drawing primitives, pixel for pixel: one-pixel lines walk the major axis
and leave out their last point; a filled arc is h/2 arcs inset one pixel each, every one the 360-gon of whole
degrees (sine and cosine in 1/1024) with lines from the centre to its first and last points; a thick line is a
filled circle of its thickness stamped at each step of its longer axis; the picture is the 80 x 50 one of the
widget's CMake rule, stretched to twice its size. Text is rendered by ImageMagick from the handset's face
(NanumGothic) at the same pixel size and blended in the text colour; its smoothing differs from the handset's at
glyph edges, which the test's tolerance allows for. Colours end as the 16-bit display shows them (5-6-5, the high
bits repeated). Run it in this folder."""
import math
import struct
import subprocess

W, H = 480, 800
INSET = 2
FONT = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf"

screen = [[(255, 255, 255)] * W for _ in range(H)]


def rgb(c):
    return (c >> 16 & 255, c >> 8 & 255, c & 255)


class Canvas:
    """The canvas's backing image, drawn in its own coordinates, clipped to itself."""

    def __init__(self, x, y, w, h):
        self.x, self.y, self.w, self.h = x, y, w, h
        self.px = [[(255, 255, 255)] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def fill_rect(self, x, y, w, h, colour):
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                self.put(xx, yy, rgb(colour))

    def segment(self, x0, y0, x1, y1, c):
        dx, dy = x1 - x0, y1 - y0
        if not dx and not dy:
            return
        x_major = abs(dx) >= abs(dy)
        m0, n0 = (x0, y0) if x_major else (y0, x0)
        dm, dn = (dx, dy) if x_major else (dy, dx)
        steps, rise = abs(dm), abs(dn)
        along, across = (1 if dm > 0 else -1), (1 if dn > 0 else -1 if dn < 0 else 0)
        for i in range(steps):
            m = m0 + along * i
            n = n0 + across * ((2 * i * rise + steps) // (2 * steps))
            self.put(m if x_major else n, n if x_major else m, c)

    def draw_line(self, x1, y1, x2, y2, colour, t):
        if t <= 1:
            self.segment(x1, y1, x2, y2, rgb(colour))
            return
        dx, dy = x2 - x1, y2 - y1
        sx, sy = (1 if dx >= 0 else -1), (1 if dy >= 0 else -1)
        along_x = abs(dx) >= abs(dy)
        major, minor = (abs(dx), abs(dy)) if along_x else (abs(dy), abs(dx))
        error = 2 * minor - major
        x, y = x1, y1
        for _ in range(major + 1):
            self.fill_arc(x - t // 2, y - t // 2, t, t, 0, 360, colour)
            if error < 0:
                x, y = (x + sx, y) if along_x else (x, y + sy)
                error += 2 * minor
            else:
                x, y = x + sx, y + sy
                error += 2 * (minor - major)

    def fill_arc(self, x, y, w, h, start, arc, colour):
        c = rgb(colour)
        angles = arc_angles(start, arc)
        if not angles:
            return
        frm, to = angles
        count = max(0, min(h // 2, (w + 1) // 2, self.w - x + 1, self.h - y + 1))
        for i in range(count):
            e = (x + i, y + i, w - 2 * i, h - 2 * i)
            if e[2] < 1 or e[3] < 1:
                continue
            first, last = self.walk_arc(e, frm, to, c)
            centre = (e[0] + e[2] // 2, e[1] + e[3] // 2)
            self.segment(*centre, *first, c)
            self.segment(*centre, *last, c)

    def walk_arc(self, e, frm, to, c):
        centre = to < 360
        steps = to - frm + 1 if to >= frm else to + 360 - frm + 1
        prev = arc_point(e, frm % 360, centre)
        first = prev
        for i in range(steps):
            p = arc_point(e, ((frm + i) % 360 + 1) % 360, centre)
            if p != prev:
                self.segment(*prev, *p, c)
            prev = p
        return first, prev

    def draw_string(self, x, y, text, ppem, colour):
        blend_text(self.px, self.w, self.h, x, y, text, ppem, colour)

    def draw_image_doubled(self, dx, dy, quadrants):
        for (qx, qy, qw, qh, colour) in quadrants:
            self.fill_rect(dx + 2 * qx, dy + 2 * qy, 2 * qw, 2 * qh, colour)

    def show(self):
        # The canvas is an image label: the default skin's image-label look sets its picture INSET pixels in from
        # the left edge, over the look's border, and the label's bounds cut the picture's last INSET columns.
        for yy in range(self.h):
            screen[self.y + yy][self.x + INSET:self.x + self.w] = self.px[yy][:self.w - INSET]


def lround(v):
    return int(math.copysign(math.floor(abs(v) + 0.5), v))


SIN = [lround(1024 * math.sin(i * math.pi / 180)) for i in range(360)]
COS = [lround(1024 * math.cos(i * math.pi / 180)) for i in range(360)]


def arc_angles(start, arc):
    if arc == 0 or not -360 <= start <= 360 or not -360 <= arc <= 360:
        return None
    if start < 0 or (start == 0 and arc < 0):
        start += 360
    if arc in (360, -360):
        start, arc = 0, 360
    if arc > 0:
        end = start + arc
    else:
        end, start = start, start + arc
        if start < 0:
            start += 360
    if end <= 0:
        end += 360
    elif end > 360:
        end %= 360
    return start, end


def arc_point(e, angle, centre_for_negative):
    x, y, w, h = e
    rx, ry, cx, cy = w // 2, h // 2, x + w // 2, y + h // 2
    px, py = cx + ((COS[angle] * rx + 512) >> 10), cy - ((SIN[angle] * ry + 512) >> 10)
    if (angle < 90 or angle >= 271) and w & 1:
        px += 1
    if angle > 180 and h & 1:
        py += 1
    if centre_for_negative and (px < 0 or py < 0):
        px, py = cx, cy
    return (px, py)


def font_tables():
    data = open(FONT, "rb").read()
    tables = {}
    for i in range(struct.unpack(">H", data[4:6])[0]):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = offset
    return data, tables


DATA, TABLES = font_tables()
UPEM = struct.unpack(">H", DATA[TABLES[b"head"] + 18:TABLES[b"head"] + 20])[0]


def font_ascent(ppem):
    """The cell's ascent at the size: the face's Windows ascent scaled, rounded up, as the handset measures it."""
    win_ascent = struct.unpack(">H", DATA[TABLES[b"OS/2"] + 74:TABLES[b"OS/2"] + 76])[0]
    return -(-win_ascent * ppem // UPEM)


def advance(ch, ppem):
    """The character's advance in whole pixels (rounded), as the handset moves its pen: the glyph from the
    face's Unicode map (format 4), its width from the horizontal metrics."""
    cmap = TABLES[b"cmap"]
    glyph = 0
    for i in range(struct.unpack(">H", DATA[cmap + 2:cmap + 4])[0]):
        platform, encoding, offset = struct.unpack(">HHI", DATA[cmap + 4 + 8 * i:cmap + 12 + 8 * i])
        sub = cmap + offset
        if (platform, encoding) != (3, 1) or struct.unpack(">H", DATA[sub:sub + 2])[0] != 4:
            continue
        segs = struct.unpack(">H", DATA[sub + 6:sub + 8])[0] // 2
        ends, starts = sub + 14, sub + 16 + 2 * segs
        deltas, ranges = starts + 2 * segs, starts + 4 * segs
        for k in range(segs):
            end, start = (struct.unpack(">H", DATA[at + 2 * k:at + 2 * k + 2])[0] for at in (ends, starts))
            if start <= ord(ch) <= end:
                delta = struct.unpack(">h", DATA[deltas + 2 * k:deltas + 2 * k + 2])[0]
                rng = struct.unpack(">H", DATA[ranges + 2 * k:ranges + 2 * k + 2])[0]
                if rng == 0:
                    glyph = (ord(ch) + delta) & 0xFFFF
                else:
                    at = ranges + 2 * k + rng + 2 * (ord(ch) - start)
                    glyph = struct.unpack(">H", DATA[at:at + 2])[0]
                    glyph = (glyph + delta) & 0xFFFF if glyph else 0
                break
    metrics = struct.unpack(">H", DATA[TABLES[b"hhea"] + 34:TABLES[b"hhea"] + 36])[0]
    hmtx = TABLES[b"hmtx"] + 4 * min(glyph, metrics - 1)
    width = struct.unpack(">H", DATA[hmtx:hmtx + 2])[0]
    return (width * ppem * 2 + UPEM) // (2 * UPEM)


def text_width(text, ppem):
    return sum(advance(ch, ppem) for ch in text)


def blend_text(px, w, h, x, y, text, ppem, colour):
    """Text with its cell's top-left at (x, y): each character at its whole-pixel pen position, ImageMagick's
    coverage blended in the colour."""
    draws, pen = [], x
    for ch in text:
        if ch != " ":
            draws += ["-annotate", f"+{pen}+{y + font_ascent(ppem)}", ch]
        pen += advance(ch, ppem)
    cover = subprocess.run(["convert", "-size", f"{w}x{h}", "xc:black", "-font", FONT, "-pointsize", str(ppem),
                            "-density", "72", "-fill", "white", *draws, "-depth", "8", "gray:-"],
                           stdout=subprocess.PIPE, check=True).stdout
    fg = rgb(colour)
    for yy in range(h):
        for xx in range(w):
            a = cover[yy * w + xx]
            if a:
                bg = px[yy][xx]
                px[yy][xx] = tuple((bg[k] * (255 - a) + fg[k] * a + 127) // 255 for k in range(3))


# The canvas (20, 80, 440 x 300) as main.js draws it.
canvas = Canvas(20, 80, 440, 300)
canvas.fill_rect(0, 0, 440, 300, 0xF0E8D0)
canvas.draw_line(10, 10, 200, 10, 0x203080, 1)
canvas.draw_line(10, 30, 200, 90, 0xC02020, 1)
canvas.draw_line(12, 120, 198, 120, 0x208040, 4)
canvas.draw_line(220, 12, 220, 130, 0x8030A0, 6)
# fillArc: the one-pixel outline, then the filled sector.
canvas.fill_arc(250, 20, 160, 120, 30, 270, 0xE08020)
# "DEFAULT" at size 35: the handset's default face, 32 pixels to the em.
canvas.draw_string(20, 160, "한글 그림", 32, 0x102040)
canvas.draw_image_doubled(260, 170, [(0, 0, 40, 25, 0xFF0000), (40, 0, 40, 25, 0x0000FF), (0, 25, 40, 25, 0x00FF00),
                                     (40, 25, 40, 25, 0xFFFF00)])
canvas.show()

# The two texts (20, 420) and (260, 420), 200 x 60, at font size 16 ("DEFAULT", 13 pixels to the em): "10" at the
# left edge, "Fade" centred on its blue background, their cells in the middle of the texts' height.
LABEL_PPEM = 13
cell = font_ascent(LABEL_PPEM) + -(-230 * LABEL_PPEM // UPEM)
top = 420 + (60 - cell) // 2
for yy in range(420, 480):
    screen[yy][260:460] = [(0x30, 0x60, 0xA0)] * 200
blend_text(screen, W, H, 20, top, "10", LABEL_PPEM, 0x000000)
blend_text(screen, W, H, 260 + (200 - text_width("Fade", LABEL_PPEM)) // 2, top, "Fade", LABEL_PPEM, 0xFFFFFF)


def shown(c):
    r, g, b = c[0] >> 3, c[1] >> 2, c[2] >> 3
    return (r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2)


out = bytes(v for row in screen for c in row for v in shown(c))
subprocess.run(["convert", "-size", f"{W}x{H}", "-depth", "8", "rgb:-", "PNG24:screen.png"], input=out, check=True)
