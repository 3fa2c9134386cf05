// Vector shapes of SAF frame programs drawn into 8- or 16-bit frames: the first encoding's
// integer rasterisers and the second encoding's transformed shapes over a scanline polygon filler.
#include "saf_shapes.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "trig_q14.h"

namespace {

// Coordinates are kept within +-2^28 so that every product below fits 64 bits.
constexpr int64_t kCoordLimit = int64_t(1) << 28;

int64_t clampCoord(int64_t v) { return v < -kCoordLimit ? -kCoordLimit : v > kCoordLimit ? kCoordLimit : v; }
int64_t sign(int64_t v) { return (v > 0) - (v < 0); }
int64_t min64(int64_t a, int64_t b) { return a < b ? a : b; }
int64_t max64(int64_t a, int64_t b) { return a > b ? a : b; }

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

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

void hspan(const ShapeFrame& f, int64_t y, int64_t xa, int64_t xb, uint32_t c) {
    if (y < 0 || y >= f.height) return;
    xa = max64(xa, 0);
    xb = min64(xb, f.width - 1);
    for (int64_t x = xa; x <= xb; ++x) plot(f, x, y, c);
}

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
    visit(x, y, 0);
    int64_t d1 = b2 - a2 * ry + (a2 + 2) / 4;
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
    int64_t most = vertical ? 2 * dy : 2 * dx;
    if (length > most) length = most;
    if (length < 1) length = 1;  // a point on an axis still gets its pixel
    int a = withAngles ? static_cast<int>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 40.7437 + 0.5)
                       : 0;
    const int64_t px[4] = {cx + dx, cx - dx, cx - dx, cx + dx};
    const int64_t py[4] = {cy + dy, cy + dy, cy - dy, cy - dy};
    const int angles[4] = {a, 128 - a, 128 + a, 256 - a};
    for (int k = 0; k < 4; ++k) {
        if (withAngles && (angles[k] < start || angles[k] > end)) continue;
        if (vertical) {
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

int64_t normalSpan(int thickness, int64_t along, int64_t across, int64_t ra, int64_t rb) {
    if (thickness == 1) return 1;
    if (along == 0) return INT32_MAX;  // capped by the span rule
    float q = static_cast<float>(across) / static_cast<float>(along);
    float r = static_cast<float>(ra) / static_cast<float>(rb);
    double v = thickness * std::sqrt(1.0 + static_cast<double>(q * q * r * r * r * r)) + 0.5;
    return v > INT32_MAX ? INT32_MAX : static_cast<int64_t>(v);
}

enum class Rounding { kTruncate, kHalf, kFloat };

int64_t roundHalf(float w) {
    if (!(w > -1e15f && w < 1e15f)) return w > 0 ? kCoordLimit : -kCoordLimit;
    return w >= -0.5f ? static_cast<int64_t>(w + 0.5f) : static_cast<int64_t>(w - 0.499999f);
}

int64_t truncate(float w) {
    if (!(w > -1e15f && w < 1e15f)) return w > 0 ? kCoordLimit << 14 : -(kCoordLimit << 14);
    return static_cast<int64_t>(w);
}

unsigned angleIndex(int32_t degrees) {
    int32_t d = degrees % 360;
    if (d < 0) d += 360;
    return static_cast<unsigned>(d * 256 / 360);
}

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
    if (t.flags & 0x01) u *= static_cast<float>(std::abs(t.scaleX)) * 0.01f;
    if (t.flags & 0x02) v *= static_cast<float>(std::abs(t.scaleY)) * 0.01f;
    int64_t iu, iv;
    if (t.flags & 0x04) {
        const unsigned k = angleIndex(t.degrees);
        const float s = static_cast<float>(sineQ14(k)), c = static_cast<float>(cosineQ14(k));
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
    for (int i = 1; i < count; i += 2)
        if (out[i].marked) ++out[i].x;
    return count;
}

void closedOutline(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t c) {
    for (int i = 0; i + 1 < n; ++i) drawThickLine(f, xs[i], ys[i], xs[i + 1], ys[i + 1], thickness, c, 1);
    if (n > 0) drawThickLine(f, xs[n - 1], ys[n - 1], xs[0], ys[0], thickness, c, 1);
}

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

void drawLine1(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t colour) {
    x0 = clampCoord(x0);
    y0 = clampCoord(y0);
    x1 = clampCoord(x1);
    y1 = clampCoord(y1);
    const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    // Only the steps inside the frame are walked; the minor coordinate of step i follows from
    // the Bresenham decision in closed form.
    if (dx < dy) {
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
        if (dx == 0) {
            plot(f, x0, y0, colour);
            return;
        }
        const int64_t sy = sign(y1 - y0);
        const int64_t last = min64(dx, f.width - 1 - x0);
        for (int64_t i = max64(0, -x0); i <= last; ++i) plot(f, x0 + i, y0 + sy * ((2 * dy * i + dx) / (2 * dx)), colour);
    }
}

int drawThickLine(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness,
                  uint32_t colour, int cap) {
    if (thickness <= 0) return 1;
    if (x0 == x1 && y0 == y1) return 0;
    drawLine1(f, x0, y0, x1, y1, colour);
    if (thickness == 1) return 0;
    const bool caps = cap != 0 && !(cap == 1 && thickness == 2);
    const int radius = (thickness - 1) / 2;
    if (caps) {
        drawEllipse(f, x0, y0, radius, radius, 0, 0, 1, colour, colour, false);
        drawEllipse(f, x1, y1, radius, radius, 0, 0, 1, colour, colour, false);
    }
    const int64_t dx = std::llabs(x1 - x0), dy = std::llabs(y1 - y0);
    const int64_t limit = (thickness & 1) ? int64_t(thickness) * thickness : int64_t(thickness - 1) * (thickness - 1);
    const int64_t s3 = y1 < y0, s4 = x1 >= x0;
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
        if (4 * (ox * ox + oy * oy) > limit) {
            if (!(thickness & 1)) {
                shifted(ox, oy);
                if (diagonal) shifted(ox + gapX, oy + gapY);
            }
            break;
        }
        shifted(ox, oy);
        shifted(-ox, -oy);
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

void drawEllipse(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t rx, int64_t ry, int start, int end,
                 int thickness, uint32_t line, uint32_t fill, bool noFill) {
    if (rx == 0 || ry == 0 || thickness == 0 || (start == end && start != 0)) return;
    rx = std::llabs(clampCoord(rx));
    ry = std::llabs(clampCoord(ry));
    const bool withAngles = !(start == 0 && end == 0);
    if (!withAngles && !noFill) {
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
    walkEllipse(rx, ry, [&](int64_t x, int64_t y, int region) {
        if (region == 0)
            drawEllipseSpans(f, cx, cy, x, y, start, end, thickness, line, true, withAngles);
        else if (region == 1)
            drawEllipseSpans(f, cx, cy, x, y, start, end, normalSpan(thickness, y, x, ry, rx), line, true, withAngles);
        else
            drawEllipseSpans(f, cx, cy, x, y, start, end, normalSpan(thickness, x, y, rx, ry), line, false, withAngles);
    });
}

void drawRectangle(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness,
                   uint32_t line, uint32_t fill, bool noFill) {
    const int64_t left = min64(x0, x1), right = max64(x0, x1), top = min64(y0, y1), bottom = max64(y0, y1);
    if (!noFill)
        for (int64_t y = max64(top, 0); y <= min64(bottom, f.height - 1); ++y) hspan(f, y, left, right, fill);
    drawThickLine(f, left, top, left, bottom, thickness, line, 1);
    drawThickLine(f, left, bottom, right, bottom, thickness, line, 1);
    drawThickLine(f, right, bottom, right, top, thickness, line, 1);
    drawThickLine(f, right, top, left, top, thickness, line, 1);
}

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
                    if ((x - xs[j]) * dy * dy < (xs[p] - xs[j]) * (y - yj) * dy) ++crossings;
                }
                if (crossings & 1) plot(f, x, y, fill);
            }
    }
    closedOutline(f, n, xs, ys, thickness, line);
}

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
        if (b == 0) {
            if (k < 0) hspan(f, y, 0, f.width - 1, colour);
        } else if (b > 0) {
            hspan(f, y, floorDiv(k, b) + 1, f.width - 1, colour);
        } else {
            hspan(f, y, 0, -floorDiv(-k, b) - 1, colour);  // x < k / b
        }
    }
}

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
    if (!f.wide) {
        int64_t x0 = max64(min64(cx - rx, f.width - 1), 0), x1 = max64(min64(cx + rx, f.width - 1), 0);
        int64_t y0 = max64(min64(cy - ry, f.height - 1), 0), y1 = max64(min64(cy + ry, f.height - 1), 0);
        if (x0 != x1 && y0 != y1)
            fillOutsideRect(f, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1),
                            colour);
    }
    const int64_t a2 = rx * rx, b2 = ry * ry;
    for (int64_t k = -ry; k <= 0; ++k)
        for (int64_t l = -rx; l <= 0 && a2 * k * k + b2 * l * l >= a2 * b2; ++l) {
            plot(f, cx + l, cy + k, colour);
            plot(f, cx - l, cy + k, colour);
            plot(f, cx + l, cy - k, colour);
            plot(f, cx - l, cy - k, colour);
        }
}

void drawLineT(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness, uint32_t colour,
               int cap, const ShapeTransform& t) {
    int64_t ax, ay, bx, by;
    transformPoint(t, static_cast<float>(x0), static_cast<float>(y0), Rounding::kTruncate, &ax, &ay);
    transformPoint(t, static_cast<float>(x1), static_cast<float>(y1), Rounding::kTruncate, &bx, &by);
    drawThickLine(f, ax, ay, bx, by, thickness, colour, cap);
}

void drawPolylineT(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t colour,
                   const ShapeTransform& t) {
    for (int i = 0; i + 1 < n; ++i) drawLineT(f, xs[i], ys[i], xs[i + 1], ys[i + 1], thickness, colour, 1, t);
}

void drawRectangleT(const ShapeFrame& f, int64_t x0, int64_t y0, int64_t x1, int64_t y1, int thickness,
                    uint32_t line, uint32_t fill, bool noFill, const ShapeTransform& t) {
    const int64_t cornerX[4] = {x0, x1, x1, x0}, cornerY[4] = {y0, y0, y1, y1};
    int64_t xs[4], ys[4];
    for (int i = 0; i < 4; ++i)
        transformPoint(t, static_cast<float>(cornerX[i]), static_cast<float>(cornerY[i]), Rounding::kHalf, &xs[i], &ys[i]);
    fillPolygonScan(f, 4, xs, ys, thickness, line, fill, noFill);
}

void drawPolygonT(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t line,
                  uint32_t fill, bool noFill, const ShapeTransform& t) {
    int64_t tx[kShapeMaxPoints], ty[kShapeMaxPoints];
    if (n > kShapeMaxPoints) return;
    for (int i = 0; i < n; ++i)
        transformPoint(t, static_cast<float>(xs[i]), static_cast<float>(ys[i]), Rounding::kHalf, &tx[i], &ty[i]);
    fillPolygonScan(f, n, tx, ty, thickness, line, fill, noFill);
}

int ellipsePointCount(int64_t rx, int64_t ry, int start, int end, const ShapeTransform& t) {
    const int step = ellipseStep(rx, ry, t);
    return (start == 0 && end == 0) ? 256 / step : (end - start) / step + 1;
}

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

void fillOutsideEllipseT(const ShapeFrame& f, int64_t cx, int64_t cy, int64_t rx, int64_t ry, uint32_t colour,
                         const ShapeTransform& t) {
    if (rx == 0 || ry == 0) return;
    int64_t xs[kShapeMaxPoints], ys[kShapeMaxPoints];
    int n = ellipsePoints(cx, cy, rx, ry, 0, 0, t, xs, ys);
    fillOutsidePolygon(f, n, xs, ys, colour);
}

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
                if (edges[i].x >= f.width - 1) break;
                hspan(f, y, edges[i].x + 1, edges[i + 1].x - 1, fill);
            }
        }
    }
    closedOutline(f, n, xs, ys, thickness, line);
}

void strokePolyline(const ShapeFrame& f, int n, const int64_t* xs, const int64_t* ys, int thickness, uint32_t colour) {
    for (int i = 0; i + 1 < n; ++i) drawThickLine(f, xs[i], ys[i], xs[i + 1], ys[i + 1], thickness, colour, 1);
}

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
        if (count == 0) {
            hspan(f, y, 0, f.width - 1, colour);
            continue;
        }
        hspan(f, y, 0, edges[0].x - 1, colour);
        for (int i = 1; i + 1 < count; i += 2) hspan(f, y, edges[i].x + 1, edges[i + 1].x - 1, colour);
        hspan(f, y, edges[count - 1].x + 1, f.width - 1, colour);
    }
    for (int64_t y = bottomStart; y < f.height; ++y) hspan(f, y, 0, f.width - 1, colour);
}
