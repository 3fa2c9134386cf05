// Vector shapes of SAF frame programs drawn into 8- or 16-bit frames: the first encoding's
// integer rasterisers and the second encoding's transformed shapes over a scanline polygon filler.
#include "saf_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "trig_q14.h"

namespace {

// Coordinates are kept within +-2^28 so that every product below fits 64 bits.
constexpr int64_t kCoordLimit = int64_t(1) << 28;

// Bounds a value to plus or minus kCoordLimit; callers apply it to inputs before multiplying them.
int64_t clampCoord(int64_t v) { return v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : v; }
// Returns -1, 0 or 1.
int64_t sign(int64_t v) { return (v > 0) - (v < 0); }
int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }

// Quotient rounded toward negative infinity; b must be nonzero. For -7 / 2, C++ gives -3 with
// remainder -1, so this returns -4.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Pixels outside the frame are dropped. A 16-bit pixel is stored low byte first at twice the pixel
// index.
void plot(const ShapeFrame& f, int64_t x, int64_t y, uint32_t c) {
    if (x < 0 || y < 0 || x >= f.width || y >= f.height) return;
    size_t i = static_cast<size_t>(y) * f.width + static_cast<size_t>(x);
    if (f.wide) {
        f.pixels[2 * i] = static_cast<uint8_t>(c);
        f.pixels[2 * i + 1] = static_cast<uint8_t>(c >> 8);
    } else {
        f.pixels[i] = static_cast<uint8_t>(c);
    }
}

// Fills xa to xb inclusive on row y, cut to the frame. A row outside it, or a range left empty by
// the cut, writes nothing.
void hspan(const ShapeFrame& f, int64_t y, int64_t xa, int64_t xb, uint32_t c) {
    if (y < 0 || y >= f.height) return;
    xa = max64(xa, 0);
    xb = min64(xb, f.width - 1);
    if (xa > xb) return;
    const size_t row = static_cast<size_t>(y) * f.width;
    if (!f.wide) {
        std::memset(f.pixels + row + xa, static_cast<uint8_t>(c), static_cast<size_t>(xb - xa + 1));
        return;
    }
    // 16-bit pixels: the first one written, then copied over the span in doubling pieces.
    uint8_t* p = f.pixels + 2 * (row + xa);
    const size_t count = static_cast<size_t>(xb - xa + 1);
    p[0] = static_cast<uint8_t>(c);
    p[1] = static_cast<uint8_t>(c >> 8);
    // With count 5, pieces of 1, 2 and 1 pixels take done to 2, 4 and 5, so only three copies are
    // made.
    for (size_t done = 1; done < count;) {
        const size_t piece = done < count - done ? done : count - done;
        std::memcpy(p + 2 * done, p, 2 * piece);
        done += piece;
    }
}

// Inclusive vertical run cut to the frame, drawn one plot per pixel.
void vspan(const ShapeFrame& f, int64_t x, int64_t ya, int64_t yb, uint32_t c) {
    if (x < 0 || x >= f.width) return;
    ya = max64(ya, 0);
    yb = min64(yb, f.height - 1);
    for (int64_t y = ya; y <= yb; ++y) plot(f, x, y, c);
}

// Midpoint ellipse walk: visit(x, y, region) for the start point (0, ry) as region 1 and then
// for every point each step produces, with the region of the loop that produced it.
template <typename Visit>
void walkEllipse(int64_t rx, int64_t ry, Visit visit) {
    const int64_t a2 = rx * rx, b2 = ry * ry;
    int64_t x = 0, y = ry;
    // The start point is passed with region 0. The outline gives it its own span, and the filled
    // walk ignores it.
    visit(x, y, 0);
    // Decision term of the first region, where x steps every time and y steps when d1 is not
    // negative; (a2 + 2) / 4 is a2 / 4 rounded.
    int64_t d1 = b2 - a2 * ry + (a2 + 2) / 4;
    // Region 1 lasts while b2 x < a2 y, that is while the curve is flatter than 45 degrees.
    while (2 * b2 * x < 2 * a2 * y) {
        if (d1 < 0) {
            d1 += 3 * b2 + 2 * b2 * x;
        } else {
            d1 += 2 * a2 + 3 * b2 + 2 * b2 * x - 2 * a2 * y;
            --y;
        }
        ++x;
        visit(x, y, 1);
    }
    // Decision of the second region, where y steps every time down to 0. For rx = ry = 1 the walk
    // visits (0, 1) as region 0 and (1, 0) as region 1, and this loop does not run.
    int64_t d2 = b2 * x * (x + 1) + (b2 + 2) / 4 - a2 * (b2 - (y - 1) * (y - 1));
    while (y > 0) {
        if (d2 <= 0) {
            d2 += 2 * b2 + 3 * a2 + 2 * b2 * x - 2 * a2 * y;
            ++x;
        } else {
            d2 += 3 * a2 - 2 * a2 * y;
        }
        --y;
        visit(x, y, 2);
    }
}

// The four symmetric spans of one ellipse point, each running towards the centre.
void drawEllipseSpans(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t dx, int64_t dy, int start, int end,
                      int64_t length, uint32_t colour, bool vertical, bool withAngles) {
    // A span is never longer than the chord through the centre: 2 dy for vertical spans, 2 dx for
    // horizontal ones.
    int64_t most = vertical ? 2 * dy : 2 * dx;
    if (length > most) length = most;
    if (length < 1) length = 1;  // a point on an axis still gets its pixel
    // The point's angle in 256ths of a turn, since 40.7437 is 256 / (2 pi). With dx = dy the angle
    // is 0.785 rad, which gives 32.5 and truncates to 32. The four mirrored points then get 32,
    // 96, 160 and 224.
    int a = withAngles ? static_cast<int>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 40.7437 + 0.5)
                       : 0;
    const int64_t px[4] = {cx + dx, cx - dx, cx - dx, cx + dx};
    const int64_t py[4] = {cy + dy, cy + dy, cy - dy, cy - dy};
    const int angles[4] = {a, 128 - a, 128 + a, 256 - a};
    for (int k = 0; k < 4; ++k) {
        // A point is drawn only when its angle is within start to end inclusive, so an arc cannot
        // wrap past 255.
        if (withAngles && (angles[k] < start || angles[k] > end)) continue;
        if (vertical) {
            // Points 0 and 1 lie below the centre (y grows downward), so their spans run up from
            // the point, and points 2 and 3 run down. Likewise points 0 and 3 are right of the
            // centre, so their horizontal spans run left.
            if (k < 2)
                vspan(f, px[k], py[k] - length + 1, py[k], colour);
            else
                vspan(f, px[k], py[k], py[k] + length - 1, colour);
        } else {
            if (k == 0 || k == 3)
                hspan(f, py[k], px[k] - length + 1, px[k], colour);
            else
                hspan(f, py[k], px[k], px[k] + length - 1, colour);
        }
    }
}

// Scales the thickness by sqrt(1 + (q r^2)^2), rounded, where q is across / along and r is ra /
// rb. A thickness of 1 always gives 1. A zero along gives INT32_MAX, which drawEllipseSpans cuts
// to the chord.
int64_t normalSpan(int thickness, int64_t along, int64_t across, int64_t ra, int64_t rb) {
    if (thickness == 1) return 1;
    if (along == 0) return INT32_MAX;  // capped by the span rule
    float q = static_cast<float>(across) / static_cast<float>(along);
    float r = static_cast<float>(ra) / static_cast<float>(rb);
    double v = thickness * std::sqrt(1.0 + static_cast<double>(q * q * r * r * r * r)) + 0.5;
    return v > INT32_MAX ? INT32_MAX : static_cast<int64_t>(v);
}

// How transformPoint rounds rotated Q14 values. kTruncate shifts right by 14 (a floor), kHalf
// first adds half a unit (8192), and kFloat scales to pixels and uses roundHalf. For 24576, which
// is 1.5 in Q14, they give 1, 2 and 2.
enum class Rounding { kTruncate, kHalf, kFloat };

// Rounds halves upward: 2.5 gives 3, -0.5 gives 0, -1.5 gives -1 and -1.6 gives -2. NaN,
// infinities and magnitudes of 1e15 or more become plus or minus kCoordLimit, with NaN taking the
// negative one.
int64_t roundHalf(float w) {
    if (!(w > -1e15f && w < 1e15f)) return w > 0 ? kCoordLimit : -kCoordLimit;
    return w >= -0.5f ? static_cast<int64_t>(w + 0.5f) : static_cast<int64_t>(w - 0.499999f);
}

// Out-of-range values become kCoordLimit shifted left by 14, so after the caller's shift by 14
// they land on the coordinate limit.
int64_t truncate(float w) {
    if (!(w > -1e15f && w < 1e15f)) return w > 0 ? kCoordLimit << 14 : -(kCoordLimit << 14);
    return static_cast<int64_t>(w);
}

// Degrees to 256ths of a turn, with negative angles wrapped first: 90 gives 64, -90 becomes 270
// and gives 192, and 359 gives 255.
unsigned angleIndex(int32_t degrees) {
    int32_t d = degrees % 360;
    if (d < 0) d += 360;
    return static_cast<unsigned>(d * 256 / 360);
}

// Flags 0x08 and 0x10 mirror x and y about the pivot. Flags 0x01 and 0x02 scale x and y by the
// absolute scale in percent, and 0x04 rotates by degrees about the pivot. Mirroring comes first;
// without scaling or rotation the mirrored point is only rounded. Results are clamped to the
// coordinate limit.
void transformPoint(const ShapeTransform& t, float x, float y, Rounding mode, int64_t* ox, int64_t* oy) {
    const float px = static_cast<float>(t.pivotX), py = static_cast<float>(t.pivotY);
    if (t.flags & 0x08) x = 2 * px - x;
    if (t.flags & 0x10) y = 2 * py - y;
    if (!(t.flags & 0x07)) {
        *ox = clampCoord(roundHalf(x));
        *oy = clampCoord(roundHalf(y));
        return;
    }
    float u = x - px, v = y - py;
    // scaleX 50 halves the pivot-relative x, so a point 10 right of the pivot ends 5 right of it.
    // A negative scale does not mirror, because only its absolute value is used.
    if (t.flags & 0x01) u *= static_cast<float>(std::abs(t.scaleX)) * 0.01f;
    if (t.flags & 0x02) v *= static_cast<float>(std::abs(t.scaleY)) * 0.01f;
    int64_t iu, iv;
    if (t.flags & 0x04) {
        const unsigned k = angleIndex(t.degrees);
        const float s = static_cast<float>(sineQ14(k)), c = static_cast<float>(cosineQ14(k));
        // The sine and cosine are scaled by 16384, so ru and rv are 16384 times the rotated
        // offsets; the rounding below removes that factor.
        const float ru = c * u + s * v, rv = c * v - s * u;
        switch (mode) {
            case Rounding::kTruncate:
                iu = truncate(ru) >> 14;
                iv = truncate(rv) >> 14;
                break;
            case Rounding::kHalf:
                iu = truncate(ru + 8192.0f) >> 14;
                iv = truncate(rv + 8192.0f) >> 14;
                break;
            default:
                iu = roundHalf(ru * (1.0f / 16384.0f));
                iv = roundHalf(rv * (1.0f / 16384.0f));
                break;
        }
    } else {
        iu = roundHalf(u);
        iv = roundHalf(v);
    }
    *ox = clampCoord(t.pivotX + iu);
    *oy = clampCoord(t.pivotY + iv);
}

// One crossing of a scanline with an edge. marked notes that the exact crossing lies within a
// narrow window around a half pixel.
struct ActiveEdge {
    int64_t x;
    bool marked;
};

// Crossings of the polygon's edges with scanline y, sorted, with marked right edges moved by one.
int scanEdges(int n, const int64_t* xs, const int64_t* ys, int64_t y, ActiveEdge* out) {
    int count = 0;
    for (int j = 0; j < n; ++j) {
        const int k = (j + 1) % n;
        const int64_t yj = ys[j], yk = ys[k];
        if (yj == yk) continue;
        const int64_t upper = min64(yj, yk), lower = max64(yj, yk);
        if (y < upper || y >= lower) continue;
        ActiveEdge e;
        if (y == upper) {
            e.x = yj < yk ? xs[j] : xs[k];
            e.marked = false;
        } else {
            // The slope is in 16.16 fixed point. The crossing is rounded with 32735 (just under a
            // half, 32768), then rounded again with 32800 to spot halves. For sum = 32768 the two
            // give 0 and 1, so x stays rounded down and the crossing is marked.
            const int64_t slope = ((xs[k] - xs[j]) * 65536) / (yk - yj);
            const int64_t sum = slope * (y - yj);
            e.x = xs[j] + ((sum + 32735) >> 16);
            e.marked = xs[j] + ((sum + 32800) >> 16) != e.x;
        }
        int i = count++;
        while (i > 0 && (out[i - 1].x > e.x || (out[i - 1].x == e.x && out[i - 1].marked && !e.marked))) {
            out[i] = out[i - 1];
            --i;
        }
        out[i] = e;
    }
    // Odd entries close the inside spans. Moving a marked one right by a pixel makes a half-way
    // crossing round up on a right edge, while on a left edge it stays rounded down.
    for (int i = 1; i < count; i += 2)
        if (out[i].marked) ++out[i].x;
    return count;
}

void closedOutline(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t c);

// Picks the angular step in 256ths of a turn from the squared radii, with percent scaling divided
// back out by 10000; larger ellipses get smaller steps. With rx = ry = 10 unscaled the sum is 200,
// giving step 4 and 64 points for a full ellipse. Above 10000 the step is 2, giving 128 points.
int ellipseStep(int64_t rx, int64_t ry, const ShapeTransform& t) {
    int64_t sx = (t.flags & 0x01) ? std::abs(t.scaleX) * rx : rx;
    int64_t sy = (t.flags & 0x02) ? std::abs(t.scaleY) * ry : ry;
    int64_t n = ((t.flags & 0x01) ? sx * sx / 10000 : sx * sx) + ((t.flags & 0x02) ? sy * sy / 10000 : sy * sy);
    if (n > 10000) return 2;
    if (n > 250) return 3;
    if (n > 100) return 4;
    if (n > 70) return 6;
    if (n > 30) return 10;
    if (n > 10) return 16;
    return 32;
}

// Outline points of the ellipse, placed in float from the Q14 tables and transformed with kFloat
// rounding. A full ellipse (start = end = 0) gets 256 / step evenly spaced points. An arc steps
// from start, with the last point forced onto end. Start 0, end 64, step 6 gives 11 points whose
// last jumps from 60 to 64. Returns the count.
int ellipsePoints(int64_t cx, int64_t cy, int64_t rx, int64_t ry, int start, int end, const ShapeTransform& t,
                  int64_t* xs, int64_t* ys) {
    const int step = ellipseStep(rx, ry, t);
    const bool full = start == 0 && end == 0;
    const int n = full ? 256 / step : (end - start) / step + 1;
    for (int i = 0; i < n; ++i) {
        unsigned a = full ? static_cast<unsigned>(i * step) : (i == n - 1 ? end : start + i * step);
        float fx = static_cast<float>(cx) + static_cast<float>(rx) * static_cast<float>(cosineQ14(a)) / 16384.0f;
        float fy = static_cast<float>(cy) + static_cast<float>(ry) * static_cast<float>(sineQ14(a)) / 16384.0f;
        transformPoint(t, fx, fy, Rounding::kFloat, &xs[i], &ys[i]);
    }
    return n;
}

}  // namespace

// One-pixel line in closed form: step i moves one along the major axis and round(minor * i /
// major), halves up, along the minor one. With dx = 5 and dy = 2, the y offsets for i = 0 to 5 are
// 0, 0, 1, 1, 2, 2.
void drawLine1(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
    x0 = clampCoord(x0);
    y0 = clampCoord(y0);
    x1 = clampCoord(x1);
    y1 = clampCoord(y1);
    const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    // Only the steps inside the frame are walked; the minor coordinate of step i follows from
    // the Bresenham decision in closed form.
    if (dx < dy) {
        // Swapped so the walk runs in increasing y. The loop starts at the first row inside the
        // frame and ends at its last, so parts of the line off the frame cost nothing.
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int64_t sx = sign(x1 - x0);
        const int64_t last = min64(dy, f.height - 1 - y0);
        for (int64_t i = max64(0, -y0); i <= last; ++i) plot(f, x0 + sx * ((2 * dx * i + dy) / (2 * dy)), y0 + i, colour);
    } else {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // A zero-length line is one pixel.
        if (dx == 0) {
            plot(f, x0, y0, colour);
            return;
        }
        const int64_t sy = sign(y1 - y0);
        const int64_t last = min64(dx, f.width - 1 - x0);
        for (int64_t i = max64(0, -x0); i <= last; ++i) plot(f, x0 + i, y0 + sy * ((2 * dy * i + dx) / (2 * dx)), colour);
    }
}

namespace {

// Outlines up to this thickness are drawn as the centre line and its offset copies; thicker ones
// would cost thickness x length per segment plus two disc areas, most of it drawn over again by
// the neighbouring segments, so they are marked as bands and discs in a coverage mask first and
// each covered pixel is written once.
constexpr int kOffsetLineThickness = 8;

// Draws the centre line and optional end discs. Then a Bresenham walk steps perpendicular to the
// line and draws shifted copies on both sides until four times the offset's squared length exceeds
// limit. Returns 1 for a thickness below 1, otherwise 0. A zero-length line draws nothing, caps
// included.
int exactThickLine(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness,
                  uint32_t colour, int cap) {
    if (thickness <= 0) return 1;
    if (x0 == x1 && y0 == y1) return 0;
    drawLine1(f, x0, y0, x1, y1, colour);
    if (thickness == 1) return 0;
    // Cap 0 draws no discs, and neither does cap 1 at thickness 2. Disc radius is (thickness - 1)
    // / 2.
    const bool caps = cap != 0 && !(cap == 1 && thickness == 2);
    const int radius = (thickness - 1) / 2;
    if (caps) {
        drawEllipse(f, x0, y0, radius, radius, 0, 0, 1, colour, colour, false);
        drawEllipse(f, x1, y1, radius, radius, 0, 0, 1, colour, colour, false);
    }
    const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    // Thickness 3 and 4 both give 9: offset 1 passes (4 is at most 9) and offset 2 fails (16). For
    // an axis-aligned line, thickness 3 draws the centre and one copy on each side. Thickness 4
    // adds a copy at offset 2 on the walk's side, four lines in all.
    const int64_t limit = (thickness & 1) ? int64_t(thickness) * thickness : int64_t(thickness - 1) * (thickness - 1);
    const int64_t s3 = y1 < y0, s4 = x1 >= x0;
    // Extra shift after a diagonal step, lying between the two offsets, so copies a diagonal apart
    // leave no holes.
    const int64_t gapX = s3 + s4 - 1, gapY = s4 - s3;
    const bool xMajor = dx > dy;
    const int64_t major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    int64_t decision = 2 * minor - major;
    int64_t ox = 0, oy = 0;
    auto shifted = [&](int64_t sx, int64_t sy) { drawLine1(f, x0 + sx, y0 + sy, x1 + sx, y1 + sy, colour); };
    for (bool first = true;; first = false) {
        bool diagonal = decision >= 0;
        if (xMajor) {
            oy -= sign(x1 - x0);
            if (diagonal) ox += sign(y1 - y0);
        } else {
            ox += sign(y1 - y0);
            if (diagonal) oy -= sign(x1 - x0);
        }
        if (diagonal) decision -= 2 * major;
        decision += 2 * minor;
        // Even thicknesses draw the first failing offset on one side only, which gives their extra
        // pixel of width.
        if (4 * (ox * ox + oy * oy) > limit) {
            if (!(thickness & 1)) {
                shifted(ox, oy);
                if (diagonal) shifted(ox + gapX, oy + gapY);
            }
            break;
        }
        shifted(ox, oy);
        shifted(-ox, -oy);
        // Even thicknesses also put discs on the first offset at both ends, on the same side as
        // the extra width.
        if (first && caps && !(thickness & 1)) {
            drawEllipse(f, x0 + ox, y0 + oy, radius, radius, 0, 0, 1, colour, colour, false);
            drawEllipse(f, x1 + ox, y1 + oy, radius, radius, 0, 0, 1, colour, colour, false);
        }
        if (diagonal) {
            shifted(ox + gapX, oy + gapY);
            shifted(-ox - gapX, -oy - gapY);
        }
    }
    return 0;
}

// First offset of the perpendicular walk of a line, the one the extra caps of even thicknesses sit on.
void firstOffset(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t* ox, int64_t* oy) {
    const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    const bool xMajor = dx > dy;
    const bool diagonal = 2 * (xMajor ? dy : dx) - (xMajor ? dx : dy) >= 0;
    if (xMajor) {
        *oy = -sign(x1 - x0);
        *ox = diagonal ? sign(y1 - y0) : 0;
    } else {
        *ox = sign(y1 - y0);
        *oy = diagonal ? -sign(x1 - x0) : 0;
    }
}

// Thick outlines of one colour: thin ones drawn directly, thick ones collected as the union of
// each segment's band and cap discs and painted once.
class Stroke {
public:
    // Keeps a reference to the frame, which must outlive the Stroke.
    Stroke(const ShapeFrame& f, int thickness, uint32_t colour) : f_(f), t_(thickness), colour_(colour) {}
    // Thick segments are drawn only here, when the Stroke is destroyed, so all of them are painted
    // together after the last segment call.
    ~Stroke() { paint(); }
    Stroke(const Stroke&) = delete;
    Stroke& operator=(const Stroke&) = delete;

    // Thin strokes draw each segment at once with exactThickLine. Thicker ones store it clamped,
    // with any nonzero cap kept as caps. Zero-length segments and empty frames are dropped.
    void segment(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int cap) {
        if (t_ <= kOffsetLineThickness) {
            exactThickLine(f_, x0, y0, x1, y1, t_, colour_, cap);
            return;
        }
        if ((x0 == x1 && y0 == y1) || f_.width <= 0 || f_.height <= 0) return;
        segments_.push_back({clampCoord(x0), clampCoord(y0), clampCoord(x1), clampCoord(y1), cap != 0});
    }

private:
    struct Segment {
        int64_t x0, y0, x1, y1;
        bool caps;
    };

    // Cosine of the turn from segment a into segment b.
    static double turnCosine(const Segment& a, const Segment& b) {
        const double ax = static_cast<double>(a.x1 - a.x0), ay = static_cast<double>(a.y1 - a.y0);
        const double bx = static_cast<double>(b.x1 - b.x0), by = static_cast<double>(b.y1 - b.y0);
        return (ax * bx + ay * by) / (std::hypot(ax, ay) * std::hypot(bx, by));
    }

    // At a gentle joint the round join lies within half a pixel of the mitre of the two bands:
    // the bands are lengthened to their mitre instead of marking a disc at every point of a
    // long outline. Returns the lengthening, or -1 when the joint needs its disc.
    double mitre(const Segment& a, const Segment& b) const {
        const double c = turnCosine(a, b);
        const double r = (t_ - 1) / 2;
        if (!(c > -1) || std::sqrt((1 + c) / 2) <= r / (r + 0.5)) return -1;
        return (r + 1) * std::sqrt((1 - c) / (1 + c)) + 0.5;
    }

    // Sets mask bits xa to xb on row y, cut to the frame. The mask is set up on first use with one
    // bit per pixel in 64-bit words per row. It goes in the scratch space when that fits after
    // aligning to 8 bytes, otherwise on the heap.
    void mark(int64_t y, int64_t xa, int64_t xb) {
        if (y < 0 || y >= f_.height) return;
        xa = max64(xa, 0);
        xb = min64(xb, f_.width - 1);
        if (xa > xb) return;
        if (!bits_) {
            // Rows are cleared when first marked, so a small outline on a large frame costs
            // only the rows it reaches.
            words_ = (static_cast<size_t>(f_.width) + 63) / 64;
            const size_t count = words_ * static_cast<size_t>(f_.height);
            const uintptr_t at = (reinterpret_cast<uintptr_t>(f_.scratch) + 7) & ~uintptr_t(7);
            const size_t skipped = at - reinterpret_cast<uintptr_t>(f_.scratch);
            if (f_.scratch && f_.scratchSize >= skipped && (f_.scratchSize - skipped) / 8 >= count) {
                bits_ = reinterpret_cast<uint64_t*>(at);
            } else {
                owned_.reset(new uint64_t[count]);
                bits_ = owned_.get();
            }
            rowUsed_.assign(static_cast<size_t>(f_.height), 0);
        }
        uint64_t* row = &bits_[static_cast<size_t>(y) * words_];
        if (!rowUsed_[static_cast<size_t>(y)]) {
            rowUsed_[static_cast<size_t>(y)] = 1;
            std::memset(row, 0, words_ * sizeof *row);
        }
        const size_t first = static_cast<size_t>(xa) / 64, last = static_cast<size_t>(xb) / 64;
        // With xa = 3 and xb = 70, head covers bits 3-63 of word 0 and tail covers bits 0-6 of
        // word 1, which are pixels 64-70.
        const uint64_t head = ~uint64_t(0) << (xa % 64), tail = ~uint64_t(0) >> (63 - xb % 64);
        if (first == last) {
            row[first] |= head & tail;
            return;
        }
        row[first] |= head;
        for (size_t w = first + 1; w < last; ++w) row[w] = ~uint64_t(0);
        row[last] |= tail;
    }

    // The pixels of the band around the segment: within the half-widths of the offset lines
    // across it, and between its ends (lengthened by before and after) along it.
    void band(const Segment& s, double before, double after) {
        const double length = std::hypot(static_cast<double>(s.x1 - s.x0), static_cast<double>(s.y1 - s.y0));
        const double ux = (s.x1 - s.x0) / length, uy = (s.y1 - s.y0) / length;
        // Odd thicknesses reach (t - 1) / 2 pixels to each side; even ones one more on the side
        // the perpendicular walk starts on (the direction (uy, -ux)).
        const double plus = t_ / 2 + 0.5, minus = (t_ & 1) ? plus : t_ / 2 - 0.5;
        // The rows reached: the segment's y range widened by the half-width, one pixel and the
        // larger lengthening, cut to the frame. Thickness 10 gives half-widths 5.5 on the walk's
        // side and 4.5 on the other, so centres 5 and 4 pixels away count, ten pixels with the
        // centre.
        const double reach = plus + 1 + std::max(before, after);
        const int64_t top = max64(static_cast<int64_t>(std::floor(min64(s.y0, s.y1) - reach)), 0);
        const int64_t bottom = min64(static_cast<int64_t>(std::ceil(max64(s.y0, s.y1) + reach)), f_.height - 1);
        const double eps = 1e-9, huge = 1e300;
        // For a direction close to an axis, the division for that constraint is skipped and the
        // row is tested against it directly.
        const bool acrossX = std::fabs(uy) > 1e-12, alongX = std::fabs(ux) > 1e-12;
        for (int64_t y = top; y <= bottom; ++y) {
            const double qy = static_cast<double>(y - s.y0);
            double lo = -huge, hi = huge;
            // across = qx uy - qy ux in [-minus, plus]; along = qx ux + qy uy in [-before, length + after].
            const double across = qy * ux, along = qy * uy;
            if (acrossX) {
                // Solves across = qx uy - qy ux for qx at both limits; a negative uy swaps the
                // bounds.
                double l = (-minus + across) / uy, h = (plus + across) / uy;
                if (uy < 0) std::swap(l, h);
                lo = l;
                hi = h;
            } else if (-across < -minus - eps || -across > plus + eps) {
                continue;
            }
            if (alongX) {
                // The same for along = qx ux + qy uy against its limits.
                double l = (-before - along) / ux, h = (length + after - along) / ux;
                if (ux < 0) std::swap(l, h);
                lo = std::max(lo, l);
                hi = std::min(hi, h);
            } else if (along < -before - eps || along > length + after + eps) {
                continue;
            }
            if (hi < lo) continue;
            // Converts back to frame x, rounding inward with a small tolerance so centres exactly
            // on the boundary count.
            const double left = std::ceil(lo - eps) + static_cast<double>(s.x0);
            const double right = std::floor(hi + eps) + static_cast<double>(s.x0);
            if (right < 0 || left > f_.width - 1) continue;
            // Ends are pulled to just outside the frame before narrowing, and mark then cuts them
            // to it.
            mark(y, static_cast<int64_t>(std::max(left, -1.0)), static_cast<int64_t>(std::min(right, 1.0 * f_.width)));
        }
    }

    // Marks a disc at the chosen end. Even thicknesses add one on the first perpendicular offset,
    // as exactThickLine does.
    void capEnd(const Segment& s, bool atStart) {
        const int64_t x = atStart ? s.x0 : s.x1, y = atStart ? s.y0 : s.y1;
        disc(x, y);
        if (!(t_ & 1)) {
            int64_t ox, oy;
            firstOffset(s.x0, s.y0, s.x1, s.y1, &ox, &oy);
            disc(x + ox, y + oy);
        }
    }

    // Marks each stored segment: its band, lengthened at joints where mitre allows, and a disc at
    // each capped end that was not mitred. Segments without caps get bare bands.
    void markSegments() {
        const size_t n = segments_.size();
        for (size_t i = 0; i < n; ++i) {
            const Segment& s = segments_[i];
            // Neighbours sharing this segment's ends (a closed outline's last one meets its first).
            const Segment* prev = i > 0 ? &segments_[i - 1] : n > 1 ? &segments_[n - 1] : nullptr;
            const Segment* next = i + 1 < n ? &segments_[i + 1] : n > 1 ? &segments_[0] : nullptr;
            // A neighbour counts only when it meets this segment's end exactly and has caps. So an
            // open chain's first and last segments join only when its last point equals its first.
            if (prev && !(prev->x1 == s.x0 && prev->y1 == s.y0 && prev->caps)) prev = nullptr;
            if (next && !(next->x0 == s.x1 && next->y0 == s.y1 && next->caps)) next = nullptr;
            const double before = s.caps && prev ? mitre(*prev, s) : -1;
            const double after = s.caps && next ? mitre(s, *next) : -1;
            band(s, before > 0 ? before : 0, after > 0 ? after : 0);
            if (!s.caps) continue;
            if (before < 0) capEnd(s, true);
            if (after < 0) capEnd(s, false);
        }
    }

    // A filled disc of radius (t - 1) / 2, the same pixels as the filled ellipse of that radius.
    void disc(int64_t cx, int64_t cy) {
        const int r = (t_ - 1) / 2;
        if (r == 0) return;
        // The disc's row extents are found once per Stroke by filling a side-by-side buffer with
        // drawEllipse in colour 1. Rows left empty keep left > right and are skipped. Radius 0
        // (thickness 2 or less) marks nothing.
        if (discLeft_.empty()) {
            const int side = 2 * r + 1;
            std::vector<uint8_t> square(static_cast<size_t>(side) * side, 0);
            drawEllipse(ShapeFrame{square.data(), side, side, false}, r, r, r, r, 0, 0, 1, 1, 1, false);
            discLeft_.assign(side, side);
            discRight_.assign(side, -1);
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                    if (square[static_cast<size_t>(y) * side + x]) {
                        discLeft_[y] = std::min(discLeft_[y], x);
                        discRight_[y] = std::max(discRight_[y], x);
                    }
        }
        for (int y = 0; y <= 2 * r; ++y)
            if (discLeft_[y] <= discRight_[y]) mark(cy - r + y, cx - r + discLeft_[y], cx - r + discRight_[y]);
    }

    // One span of the mask in the stroke's colour; 16-bit spans are copied from a row of it.
    void fillRun(int64_t y, int64_t xa, int64_t xb) {
        if (!f_.wide) {
            hspan(f_, y, xa, xb, colour_);
            return;
        }
        // A full frame row of the colour is built once and serves as the copy source for every
        // run. Runs stay inside the row because mark never sets bits past the last column.
        if (pattern_.empty()) {
            pattern_.resize(2 * static_cast<size_t>(f_.width));
            for (size_t i = 0; i < pattern_.size(); i += 2) {
                pattern_[i] = static_cast<uint8_t>(colour_);
                pattern_[i + 1] = static_cast<uint8_t>(colour_ >> 8);
            }
        }
        std::memcpy(f_.pixels + 2 * (static_cast<size_t>(y) * f_.width + xa), pattern_.data(),
                    2 * static_cast<size_t>(xb - xa + 1));
    }

    // Called only from the destructor. It marks the segments, then paints the runs of each used
    // row; rows never marked are skipped, and nothing is painted if nothing was marked.
    void paint() {
        markSegments();
        if (!bits_) return;
        for (int64_t y = 0; y < static_cast<int64_t>(rowUsed_.size()); ++y) {
            if (!rowUsed_[static_cast<size_t>(y)]) continue;
            const uint64_t* row = &bits_[static_cast<size_t>(y) * words_];
            // Runs of set bits, found a word at a time: a run starts at the lowest set bit and
            // ends before the lowest clear bit above it.
            size_t w = 0;
            uint64_t word = row[0];
            while (true) {
                while (word == 0 && ++w < words_) word = row[w];
                if (w >= words_) break;
                // With bits 3-5 set, the run starts at 3. After the inversion the lowest set bit
                // is 6, so the run covers 3-5, and the second inversion restores the original bits
                // from 6 up.
                const int startBit = __builtin_ctzll(word);
                const int64_t start = static_cast<int64_t>(w) * 64 + startBit;
                word = ~(word | ((uint64_t(1) << startBit) - 1));  // clear bits from the run's start on
                while (word == 0 && ++w < words_) word = ~row[w];
                // A run that reaches the end of the last word ends at the row's word limit.
                const int64_t end = w >= words_ ? static_cast<int64_t>(words_) * 64 : static_cast<int64_t>(w) * 64 + __builtin_ctzll(word);
                fillRun(y, start, end - 1);
                if (w >= words_) break;
                const int endBit = __builtin_ctzll(word);
                word = ~(word | ((uint64_t(1) << endBit) - 1));  // set bits from the run's end on
            }
        }
    }

    const ShapeFrame& f_;
    const int t_;
    const uint32_t colour_;
    std::vector<Segment> segments_;
    // Points into the scratch space or into owned_; null until the first mark.
    uint64_t* bits_ = nullptr;
    std::unique_ptr<uint64_t[]> owned_;
    // One flag per frame row, set when that row's words were cleared; empty until the first mark.
    std::vector<uint8_t> rowUsed_;
    std::vector<uint8_t> pattern_;
    size_t words_ = 0;
    // Disc row extents relative to the disc's top-left corner, filled on the first disc.
    std::vector<int> discLeft_;
    std::vector<int> discRight_;
};

// Joins consecutive points and then the last point back to the first, all with caps, so corners
// get mitres or discs. A single point gives a zero-length segment, which draws nothing.
void closedOutline(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t c) {
    if (thickness <= 0) return;
    Stroke s(f, thickness, c);
    for (int i = 0; i + 1 < n; ++i) s.segment(xs[i], ys[i], xs[i + 1], ys[i + 1], 1);
    if (n > 0) s.segment(xs[n - 1], ys[n - 1], xs[0], ys[0], 1);
}

}  // namespace

// The temporary Stroke paints when the statement ends. Returns 1 for a thickness below 1,
// otherwise 0.
int drawThickLine(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness,
                  uint32_t colour, int cap) {
    if (thickness <= 0) return 1;
    Stroke(f, thickness, colour).segment(x0, y0, x1, y1, cap);
    return 0;
}

// Draws nothing for a zero radius, zero thickness, or an arc whose start equals a nonzero end.
// start = end = 0 means the full ellipse, and only then is it filled, unless noFill. Negative
// radii are taken by magnitude.
void drawEllipse(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t rx, int64_t ry, int start, int end,
                 int thickness, uint32_t line, uint32_t fill, bool noFill) {
    if (rx == 0 || ry == 0 || thickness == 0 || (start == end && start != 0)) return;
    rx = std::llabs(clampCoord(rx));
    ry = std::llabs(clampCoord(ry));
    const bool withAngles = !(start == 0 && end == 0);
    if (!withAngles && !noFill) {
        // The filled body is the centre column, columns at region 1 points and rows at region 2
        // points, overlapping where they meet.
        vspan(f, cx, cy - ry, cy + ry, fill);
        walkEllipse(rx, ry, [&](int64_t x, int64_t y, int region) {
            if (region == 1) {
                vspan(f, cx + x, cy - y, cy + y, fill);
                vspan(f, cx - x, cy - y, cy + y, fill);
            } else if (region == 2) {
                hspan(f, cy + y, cx - x, cx + x, fill);
                hspan(f, cy - y, cx - x, cx + x, fill);
            }
        });
    }
    // Outline: the start point gets a vertical span of the full thickness. Region 1 points get
    // vertical spans and region 2 points horizontal ones, each lengthened by normalSpan.
    walkEllipse(rx, ry, [&](int64_t x, int64_t y, int region) {
        if (region == 0)
            drawEllipseSpans(f, cx, cy, x, y, start, end, thickness, line, true, withAngles);
        else if (region == 1)
            drawEllipseSpans(f, cx, cy, x, y, start, end, normalSpan(thickness, y, x, ry, rx), line, true, withAngles);
        else
            drawEllipseSpans(f, cx, cy, x, y, start, end, normalSpan(thickness, x, y, rx, ry), line, false, withAngles);
    });
}

// Corners may come in any order. The fill covers rows top to bottom, and the outline runs through
// the four corners, so a thickness below 1 leaves the fill with no outline.
void drawRectangle(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness,
                   uint32_t line, uint32_t fill, bool noFill) {
    const int64_t left = min64(x0, x1), right = max64(x0, x1), top = min64(y0, y1), bottom = max64(y0, y1);
    if (!noFill)
        for (int64_t y = max64(top, 0); y <= min64(bottom, f.height - 1); ++y) hspan(f, y, left, right, fill);
    const int64_t xs[4] = {left, left, right, right}, ys[4] = {top, bottom, bottom, top};
    closedOutline(f, 4, xs, ys, thickness, line);
}

// Fills by an even-odd test of every pixel in the bounding box, costing width times height times
// n, then draws the closed outline.
void drawPolygon(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t line,
                 uint32_t fill, bool noFill) {
    if (n < 1) return;
    if (!noFill) {
        int64_t minX = xs[0], maxX = xs[0], minY = ys[0], maxY = ys[0];
        for (int i = 1; i < n; ++i) {
            minX = min64(minX, xs[i]);
            maxX = max64(maxX, xs[i]);
            minY = min64(minY, ys[i]);
            maxY = max64(maxY, ys[i]);
        }
        for (int64_t y = max64(minY, 0); y <= min64(maxY, f.height - 1); ++y)
            for (int64_t x = max64(minX, 0); x <= min64(maxX, f.width - 1); ++x) {
                int crossings = 0;
                for (int j = 0; j < n; ++j) {
                    const int p = j == 0 ? n - 1 : j - 1;
                    const int64_t yj = ys[j], yp = ys[p];
                    if (!((yj <= y && y < yp) || (yp <= y && y < yj))) continue;
                    const int64_t dy = yp - yj;
                    // Tests whether x lies left of the edge's crossing at row y. Both sides of (x
                    // - xj) < (xp - xj)(y - yj) / dy are multiplied by dy squared, which is
                    // positive, so no division is needed. Edges are half-open in y, as in
                    // scanEdges.
                    if ((x - xs[j]) * dy * dy < (xs[p] - xs[j]) * (y - yj) * dy) ++crossings;
                }
                if (crossings & 1) plot(f, x, y, fill);
            }
    }
    closedOutline(f, n, xs, ys, thickness, line);
}

// First-encoding polylines are stroked the same way as untransformed second-encoding ones.
void drawPolyline(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t colour) {
    strokePolyline(f, n, xs, ys, thickness, colour);
}

void fillHalfPlane(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
    x0 = clampCoord(x0);
    y0 = clampCoord(y0);
    x1 = clampCoord(x1);
    y1 = clampCoord(y1);
    // (x1 - x0)(y - y0) - (y1 - y0)(x - x0) < 0, solved for x on each row.
    const int64_t b = y1 - y0;
    for (int64_t y = 0; y < f.height; ++y) {
        const int64_t k = (x1 - x0) * (y - y0) + b * x0;  // the condition is b * x > k
        // For a line from (0, 0) to (0, 10), b = 10 and k = 0, so each row fills from x = 1 to the
        // right edge. A horizontal line (b = 0) fills whole rows where k is negative.
        if (b == 0) {
            if (k < 0) hspan(f, y, 0, f.width - 1, colour);
        } else if (b > 0) {
            hspan(f, y, floorDiv(k, b) + 1, f.width - 1, colour);
        } else {
            // For b < 0, the largest x below k / b is ceil(k / b) - 1, written here with floorDiv.
            hspan(f, y, 0, -floorDiv(-k, b) - 1, colour);  // x < k / b
        }
    }
}

// Rows outside y0 to y1 are filled whole; rows inside are filled only left of x0 and right of x1,
// so the rectangle and its border keep their pixels. Coordinates are inclusive and may lie outside
// the frame.
void fillOutsideRect(const ShapeFrame& f, int x0, int y0, int x1, int y1, uint32_t colour) {
    for (int y = 0; y < f.height; ++y) {
        if (y < y0 || y > y1) {
            hspan(f, y, 0, f.width - 1, colour);
        } else {
            hspan(f, y, 0, x0 - 1, colour);
            hspan(f, y, x1 + 1, f.width - 1, colour);
        }
    }
}

void fillOutsideEllipse(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t rx, int64_t ry, uint32_t colour) {
    if (rx == 0 || ry == 0) return;
    rx = std::llabs(clampCoord(rx));
    ry = std::llabs(clampCoord(ry));
    // For 8-bit frames, everything outside the bounding box is filled first in one pass. At 16
    // bits only the corner pass below runs, so pixels outside the box keep their values.
    if (!f.wide) {
        int64_t x0 = max64(min64(cx - rx, f.width - 1), 0), x1 = max64(min64(cx + rx, f.width - 1), 0);
        int64_t y0 = max64(min64(cy - ry, f.height - 1), 0), y1 = max64(min64(cy + ry, f.height - 1), 0);
        // A box cut down to one column or one row skips this pass.
        if (x0 != x1 && y0 != y1)
            fillOutsideRect(f, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1),
                            colour);
    }
    const int64_t a2 = rx * rx, b2 = ry * ry;
    // Corner pass: on each row from the top of the box to the centre, l walks from the box edge
    // toward the centre while the point is on or outside the ellipse. Each hit is mirrored to all
    // four quadrants. For rx = ry = 2 on the top row (k = -2), l = -2, -1 and 0 give 32, 20 and
    // 16, all at least 16, so the whole top row of the box is filled.
    for (int64_t k = -ry; k <= 0; ++k)
        for (int64_t l = -rx; l <= 0 && a2 * k * k + b2 * l * l >= a2 * b2; ++l) {
            plot(f, cx + l, cy + k, colour);
            plot(f, cx - l, cy + k, colour);
            plot(f, cx + l, cy - k, colour);
            plot(f, cx - l, cy - k, colour);
        }
}

// Endpoints are transformed with truncating rounding and then drawn as a plain thick line.
void drawLineT(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness, uint32_t colour,
               int cap, const ShapeTransform& t) {
    int64_t ax, ay, bx, by;
    transformPoint(t, static_cast<float>(x0), static_cast<float>(y0), Rounding::kTruncate, &ax, &ay);
    transformPoint(t, static_cast<float>(x1), static_cast<float>(y1), Rounding::kTruncate, &bx, &by);
    drawThickLine(f, ax, ay, bx, by, thickness, colour, cap);
}

void drawPolylineT(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t colour,
                   const ShapeTransform& t) {
    if (thickness <= 0) return;
    Stroke s(f, thickness, colour);
    // Each segment is transformed on its own, as a line record would be.
    for (int i = 0; i + 1 < n; ++i) {
        int64_t ax, ay, bx, by;
        transformPoint(t, static_cast<float>(xs[i]), static_cast<float>(ys[i]), Rounding::kTruncate, &ax, &ay);
        transformPoint(t, static_cast<float>(xs[i + 1]), static_cast<float>(ys[i + 1]), Rounding::kTruncate, &bx, &by);
        s.segment(ax, ay, bx, by, 1);
    }
}

// Corners are taken in order round the rectangle, transformed with kHalf rounding, then filled and
// outlined as a four-point polygon.
void drawRectangleT(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness,
                    uint32_t line, uint32_t fill, bool noFill, const ShapeTransform& t) {
    const int64_t cornerX[4] = {x0, x1, x1, x0}, cornerY[4] = {y0, y0, y1, y1};
    int64_t xs[4], ys[4];
    for (int i = 0; i < 4; ++i)
        transformPoint(t, static_cast<float>(cornerX[i]), static_cast<float>(cornerY[i]), Rounding::kHalf, &xs[i], &ys[i]);
    fillPolygonScan(f, 4, xs, ys, thickness, line, fill, noFill);
}

// Transformed copies of the points go to the scanline filler; a count above kShapeMaxPoints draws
// nothing.
void drawPolygonT(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t line,
                  uint32_t fill, bool noFill, const ShapeTransform& t) {
    int64_t tx[kShapeMaxPoints], ty[kShapeMaxPoints];
    if (n > kShapeMaxPoints) return;
    for (int i = 0; i < n; ++i)
        transformPoint(t, static_cast<float>(xs[i]), static_cast<float>(ys[i]), Rounding::kHalf, &tx[i], &ty[i]);
    fillPolygonScan(f, n, tx, ty, thickness, line, fill, noFill);
}

// The number of points ellipsePoints produces for the same arguments.
int ellipsePointCount(int64_t rx, int64_t ry, int start, int end, const ShapeTransform& t) {
    const int step = ellipseStep(rx, ry, t);
    return (start == 0 && end == 0) ? 256 / step : (end - start) / step + 1;
}

// Also draws nothing when end < start. A full ellipse becomes a closed polygon that is filled and
// outlined; an arc is stroked open in the line colour with no fill.
void drawEllipseT(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t rx, int64_t ry, int start, int end,
                  int thickness, uint32_t line, uint32_t fill, bool noFill, const ShapeTransform& t) {
    if (rx == 0 || ry == 0 || thickness == 0 || (start == end && start != 0) || end < start) return;
    int64_t xs[kShapeMaxPoints], ys[kShapeMaxPoints];
    int n = ellipsePoints(cx, cy, rx, ry, start, end, t, xs, ys);
    if (start == 0 && end == 0)
        fillPolygonScan(f, n, xs, ys, thickness, line, fill, noFill);
    else
        strokePolyline(f, n, xs, ys, thickness, line);
}

void fillHalfPlaneT(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour,
                    const ShapeTransform& t) {
    int64_t ax, ay, bx, by;
    transformPoint(t, static_cast<float>(x0), static_cast<float>(y0), Rounding::kHalf, &ax, &ay);
    transformPoint(t, static_cast<float>(x1), static_cast<float>(y1), Rounding::kHalf, &bx, &by);
    fillHalfPlane(f, ax, ay, bx, by, colour);
}

// The transformed ellipse's outline points form a polygon, and the area outside it is filled at
// any depth, 16-bit frames included.
void fillOutsideEllipseT(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t rx, int64_t ry, uint32_t colour,
                         const ShapeTransform& t) {
    if (rx == 0 || ry == 0) return;
    int64_t xs[kShapeMaxPoints], ys[kShapeMaxPoints];
    int n = ellipsePoints(cx, cy, rx, ry, 0, 0, t, xs, ys);
    fillOutsidePolygon(f, n, xs, ys, colour);
}

// Draws nothing when the polygon, with half its outline, lies wholly above the frame. On each row
// the fill covers the pixels strictly between paired crossings, leaving the crossings for the
// outline drawn afterwards.
void fillPolygonScan(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t line,
                     uint32_t fill, bool noFill) {
    if (n < 1 || n > kShapeMaxPoints) return;
    int64_t minY = ys[0], maxY = ys[0];
    for (int i = 1; i < n; ++i) {
        minY = min64(minY, ys[i]);
        maxY = max64(maxY, ys[i]);
    }
    if ((thickness >= 0 ? maxY + thickness / 2 : maxY) < 0) return;
    if (!noFill && minY < f.height) {
        ActiveEdge edges[kShapeMaxPoints];
        for (int64_t y = max64(minY, 0); y <= min64(maxY, f.height - 1); ++y) {
            int count = scanEdges(n, xs, ys, y, edges);
            for (int i = 0; i + 1 < count; i += 2) {
                // Crossings are sorted, so once a left crossing reaches the last column no later
                // span can start inside the frame.
                if (edges[i].x >= f.width - 1) break;
                hspan(f, y, edges[i].x + 1, edges[i + 1].x - 1, fill);
            }
        }
    }
    closedOutline(f, n, xs, ys, thickness, line);
}

// An open chain of capped segments; no closing segment is added.
void strokePolyline(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t colour) {
    if (thickness <= 0) return;
    Stroke s(f, thickness, colour);
    for (int i = 0; i + 1 < n; ++i) s.segment(xs[i], ys[i], xs[i + 1], ys[i + 1], 1);
}

// Fills the frame except the polygon's inside and its crossing pixels. With height 100, minY 10
// and maxY 50, rows 0-9 and 50-99 are filled whole, and rows 10-49 are filled around the
// crossings.
void fillOutsidePolygon(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, uint32_t colour) {
    if (n < 1 || n > kShapeMaxPoints) return;
    int64_t minY = ys[0], maxY = ys[0];
    for (int i = 1; i < n; ++i) {
        minY = min64(minY, ys[i]);
        maxY = max64(maxY, ys[i]);
    }
    for (int64_t y = 0; y < min64(minY, f.height); ++y) hspan(f, y, 0, f.width - 1, colour);
    // Edges end before the polygon's last row, which is filled whole unless the frame cuts the
    // polygon off while its edges are still active.
    const int64_t scanEnd = maxY <= f.height - 1 ? maxY - 1 : f.height - 1;
    const int64_t bottomStart = maxY <= f.height - 1 ? max64(maxY, 0) : f.height;
    ActiveEdge edges[kShapeMaxPoints];
    for (int64_t y = max64(minY, 0); y <= scanEnd; ++y) {
        int count = scanEdges(n, xs, ys, y, edges);
        // A row with no crossings lies outside the polygon and is filled whole.
        if (count == 0) {
            hspan(f, y, 0, f.width - 1, colour);
            continue;
        }
        hspan(f, y, 0, edges[0].x - 1, colour);
        // Fills between pairs, from each right crossing to the next left one.
        for (int i = 1; i + 1 < count; i += 2) hspan(f, y, edges[i].x + 1, edges[i + 1].x - 1, colour);
        hspan(f, y, edges[count - 1].x + 1, f.width - 1, colour);
    }
    for (int64_t y = bottomStart; y < f.height; ++y) hspan(f, y, 0, f.width - 1, colour);
}
