// The drawing primitives of the graphics contexts: pixels, solid and dotted
// lines, rectangles, polygons and arcs, in the current colour or blended with
// the destination at the primitive's first point.
//
// Coordinates are carried in 64 bits and every loop is bounded by the
// surface's clip box, so no argument makes a call write outside its target
// or run without end.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "fb_bind.h"
#include "gc_bind.h"
#include "gc_colour_cache.h"

namespace varn {

namespace {

struct Point {
  int64_t x, y;
  bool operator!=(const Point& o) const { return x != o.x || y != o.y; }
};

bool blends(const TGC* gc) { return gc->alpha >= 1 && gc->alpha <= 254; }

bool fitsInt(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// The colour a primitive draws in: the current colour, or for an alpha of
// 1..254 the current colour over the destination pixel at (x, y).
int colourAt(HDC dc, const TGC* gc, int64_t x, int64_t y) {
  int colour = currentColour();
  if (!blends(gc)) return colour;
  COLORREF below = fitsInt(x) && fitsInt(y) ? GetPixel(dc, static_cast<int>(x), static_cast<int>(y)) : CLR_INVALID;
  return blendColour(colour, colourOf(below), gc->alpha);
}

void pixel(HDC dc, const TGC* gc, int64_t x, int64_t y) {
  if (!fitsInt(x) || !fitsInt(y)) return;
  SetPixel(dc, static_cast<int>(x), static_cast<int>(y), gdiColour(colourAt(dc, gc, x, y)));
}

// A pen for the call: blended at (x, y) and made for it, or the cached one.
struct CallPen {
  HPEN pen;
  bool made;
  CallPen(HDC dc, const TGC* gc, int64_t x, int64_t y)
      : pen(blends(gc) ? CreatePen(PS_SOLID, gc->thickness, gdiColour(colourAt(dc, gc, x, y)))
                       : currentPen(gc->thickness)),
        made(blends(gc)) {}
  ~CallPen() {
    if (made) DeleteObject(pen);
  }
  CallPen(const CallPen&) = delete;
  CallPen& operator=(const CallPen&) = delete;
};

// The part of a segment inside `box` (Liang-Barsky); false when none.
bool clipSegment(Point& a, Point& b, int64_t lo, int64_t hi) {
  long double t0 = 0, t1 = 1;
  long double dx = static_cast<long double>(b.x - a.x), dy = static_cast<long double>(b.y - a.y);
  auto edge = [&](long double p, long double q) {
    if (p == 0) return q >= 0;
    long double r = q / p;
    if (p < 0) {
      if (r > t1) return false;
      t0 = std::max(t0, r);
    } else {
      if (r < t0) return false;
      t1 = std::min(t1, r);
    }
    return true;
  };
  if (!edge(-dx, static_cast<long double>(a.x - lo)) || !edge(dx, static_cast<long double>(hi - a.x)) ||
      !edge(-dy, static_cast<long double>(a.y - lo)) || !edge(dy, static_cast<long double>(hi - a.y)))
    return false;
  Point from = a;
  if (t1 < 1) b = Point{from.x + std::llround(t1 * dx), from.y + std::llround(t1 * dy)};
  if (t0 > 0) a = Point{from.x + std::llround(t0 * dx), from.y + std::llround(t0 * dy)};
  return true;
}

void solidSegment(HDC dc, const TGC* gc, Point a, Point b) {
  // Far points (of huge arcs) are brought near the surface along the segment,
  // so the direction stays as it was.
  constexpr int64_t kFar = int64_t{1} << 28;
  if ((!fitsInt(a.x) || !fitsInt(a.y) || !fitsInt(b.x) || !fitsInt(b.y)) && !clipSegment(a, b, -kFar, kFar)) return;
  CallPen pen(dc, gc, a.x, a.y);
  SelectObject(dc, pen.pen);
  MoveToEx(dc, static_cast<int>(a.x), static_cast<int>(a.y), nullptr);
  LineTo(dc, static_cast<int>(b.x), static_cast<int>(b.y));
  if (pen.made) SelectObject(dc, currentPen(gc->thickness));
}

// Every second pixel of a run from `lo` to `hi` (inclusive) on one axis,
// limited to [boxLo, boxHi).
template <typename Put>
void everySecond(int64_t lo, int64_t hi, int64_t boxLo, int64_t boxHi, Put put) {
  int64_t from = lo;
  if (from < boxLo) from += (boxLo - from + 1) / 2 * 2;
  int64_t to = std::min(hi, boxHi - 1);
  for (int64_t v = from; v <= to; v += 2) put(v);
}

void dottedSegment(HDC dc, const TGC* gc, Point a, Point b) {
  RECT box{};
  if (GetClipBox(dc, &box) != SIMPLEREGION) return;
  if (a.y == b.y) {
    if (a.y < box.top || a.y >= box.bottom) return;
    everySecond(std::min(a.x, b.x), std::max(a.x, b.x), box.left, box.right, [&](int64_t x) { pixel(dc, gc, x, a.y); });
    return;
  }
  if (a.x == b.x) {
    if (a.x < box.left || a.x >= box.right) return;
    everySecond(std::min(a.y, b.y), std::max(a.y, b.y), box.top, box.bottom, [&](int64_t y) { pixel(dc, gc, a.x, y); });
    return;
  }
  // The walk from a to b: step k moves one pixel along the major axis, the
  // minor axis follows the nearest pixel. Dots at the even steps.
  bool xMajor = std::llabs(b.x - a.x) >= std::llabs(b.y - a.y);
  int64_t major0 = xMajor ? a.x : a.y, minor0 = xMajor ? a.y : a.x;
  int64_t majorDelta = xMajor ? b.x - a.x : b.y - a.y, minorDelta = xMajor ? b.y - a.y : b.x - a.x;
  int64_t n = std::llabs(majorDelta), m = std::llabs(minorDelta);
  int64_t step = majorDelta > 0 ? 1 : -1, minorStep = minorDelta > 0 ? 1 : -1;
  int64_t lo = xMajor ? box.left : box.top, hi = (xMajor ? box.right : box.bottom) - 1;
  int64_t kFirst = step > 0 ? lo - major0 : major0 - hi, kLast = step > 0 ? hi - major0 : major0 - lo;
  kFirst = std::max<int64_t>(kFirst, 0);
  kLast = std::min(kLast, n);
  if (kFirst % 2) ++kFirst;
  for (int64_t k = kFirst; k <= kLast; k += 2) {
    __int128 num = static_cast<__int128>(2) * m * k + n;
    int64_t minor = minor0 + minorStep * static_cast<int64_t>(num / (static_cast<__int128>(2) * n));
    int64_t major = major0 + step * k;
    if (xMajor)
      pixel(dc, gc, major, minor);
    else
      pixel(dc, gc, minor, major);
  }
}

void segment(HDC dc, const TGC* gc, Point a, Point b) {
  if (gc->lineAttribute == 1)
    dottedSegment(dc, gc, a, b);
  else
    solidSegment(dc, gc, a, b);
}

// 1024 sin and cos of each whole degree, rounded.
struct Trig {
  int sin[360], cos[360];
  Trig() {
    for (int i = 0; i < 360; ++i) {
      long double r = i * 3.14159265358979323846264338327950288L / 180;
      sin[i] = static_cast<int>(std::lround(1024 * std::sin(r)));
      cos[i] = static_cast<int>(std::lround(1024 * std::cos(r)));
    }
  }
};

const Trig& trig() {
  static const Trig t;
  return t;
}

struct Ellipse {
  int64_t x, y, w, h;
  int64_t cx() const { return x + w / 2; }
  int64_t cy() const { return y + h / 2; }
};

// Start and end angle of an arc, whole degrees, as the arc is walked; false when nothing is drawn.
bool arcAngles(int start, int arc, int& from, int& to) {
  if (arc == 0 || start < -360 || start > 360 || arc < -360 || arc > 360) return false;
  if (start < 0 || (start == 0 && arc < 0)) start += 360;
  if (arc == 360 || arc == -360) start = 0, arc = 360;
  int end;
  if (arc > 0) {
    end = start + arc;
  } else {
    end = start;
    start += arc;
    if (start < 0) start += 360;
  }
  if (end <= 0)
    end += 360;
  else if (end > 360)
    end %= 360;
  from = start;
  to = end;
  return true;
}

Point arcPoint(const Ellipse& e, int angle, bool centreForNegative) {
  const Trig& t = trig();
  int64_t rx = e.w / 2, ry = e.h / 2;
  Point p{e.cx() + ((t.cos[angle] * rx + 512) >> 10), e.cy() - ((t.sin[angle] * ry + 512) >> 10)};
  if ((angle < 90 || angle >= 271) && (e.w & 1)) ++p.x;
  if (angle > 180 && (e.h & 1)) ++p.y;
  if (centreForNegative && (p.x < 0 || p.y < 0)) p = Point{e.cx(), e.cy()};
  return p;
}

// Walks the arc; its first and last points go to `first` and `last`. With
// `chords` false only the segments that a point replaced by the centre makes
// are drawn (the others lie clear of the surface).
void walkArc(HDC dc, const TGC* gc, const Ellipse& e, int from, int to, bool chords, Point* first, Point* last) {
  bool centre = to < 360;
  Point c{e.cx(), e.cy()};
  int steps = to >= from ? to - from + 1 : to + 360 - from + 1;
  Point prev = arcPoint(e, from % 360, centre);
  *first = prev;
  for (int i = 0; i < steps; ++i) {
    int next = ((from + i) % 360 + 1) % 360;
    Point p = arcPoint(e, next, centre);
    if (p != prev && (chords || !(p != c) || !(prev != c))) segment(dc, gc, prev, p);
    prev = p;
  }
  *last = prev;
}

bool arcRefused(const TFB* fb, const Ellipse& e) { return e.w < 1 || e.h < 1 || e.x > fb->width || e.y > fb->height; }

// Where a box lies against the arc of inset i: inside the 360-gon that walks
// the ellipse (which holds the ellipse shrunk by cos 0.5 degrees), outside
// the ellipse, or across; with a margin of two pixels for rounding.
enum class Place { Inside, Across, Outside };

Place placeOf(const RECT& box, const Ellipse& e, int64_t i) {
  long double rx = static_cast<long double>(e.w / 2 - i), ry = static_cast<long double>(e.h / 2 - i);
  long double cx = static_cast<long double>(e.cx()), cy = static_cast<long double>(e.cy());
  auto norm = [&](long double dx, long double dy, long double grow) {
    long double a = dx / (rx + grow), b = dy / (ry + grow);
    return a * a + b * b;
  };
  long double nx = std::clamp<long double>(cx, box.left, box.right - 1) - cx;
  long double ny = std::clamp<long double>(cy, box.top, box.bottom - 1) - cy;
  if (norm(nx, ny, 2) > 1) return Place::Outside;
  long double fx = std::max(std::fabs(box.left - cx), std::fabs(box.right - 1 - cx));
  long double fy = std::max(std::fabs(box.top - cy), std::fabs(box.bottom - 1 - cy));
  constexpr long double kChordDepth = 0.99996192306417128874L;  // cos 0.5 degrees
  long double sx = rx * kChordDepth - 2, sy = ry * kChordDepth - 2;
  if (sx > 0 && sy > 0 && (fx / sx) * (fx / sx) + (fy / sy) * (fy / sy) < 1) return Place::Inside;
  return Place::Across;
}

// The first inset in [lo, hi) for which `holds` is false (it holds for a prefix).
template <typename Holds>
int64_t prefixEnd(int64_t lo, int64_t hi, Holds holds) {
  while (lo < hi) {
    int64_t mid = lo + (hi - lo) / 2;
    if (holds(mid))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

void insetArc(HDC dc, const TGC* gc, const TFB* fb, const Ellipse& outer, int64_t i, int from, int to, bool chords) {
  Ellipse e{outer.x + i, outer.y + i, outer.w - 2 * i, outer.h - 2 * i};
  if (arcRefused(fb, e)) return;
  Point first, last;
  walkArc(dc, gc, e, from, to, chords, &first, &last);
  Point c{e.cx(), e.cy()};
  segment(dc, gc, c, first);
  segment(dc, gc, c, last);
}

}  // namespace

HDC beginDrawing(TFB* fb, TGC* gc) {
  if (!liveFrameBuffer(fb) || !liveContext(gc)) return nullptr;
  HDC dc = frameBufferSurface(fb);
  if (dc) applyClip(gc, dc);
  return dc;
}

bool hiddenByTransparent(const TGC* gc) { return gc->transparent != -1 && gc->transparent == currentColour(); }

void putPixel(TFB* fb, int x, int y, TGC* gc) {
  if (HDC dc = beginDrawing(fb, gc)) pixel(dc, gc, x, y);
}

void drawLine(TFB* fb, int x1, int y1, int x2, int y2, TGC* gc) {
  if (HDC dc = beginDrawing(fb, gc)) segment(dc, gc, Point{x1, y1}, Point{x2, y2});
}

void drawRect(TFB* fb, int x, int y, int width, int height, TGC* gc) {
  HDC dc = beginDrawing(fb, gc);
  if (!dc || hiddenByTransparent(gc)) return;
  CallPen pen(dc, gc, x, y);
  HGDIOBJ oldPen = SelectObject(dc, pen.pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  Rectangle(dc, x, y, offsetBy(x, width), offsetBy(y, height));
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
}

void fillRect(TFB* fb, int x, int y, int width, int height, TGC* gc) {
  HDC dc = beginDrawing(fb, gc);
  if (!dc || hiddenByTransparent(gc)) return;
  RECT r{x, y, offsetBy(x, width), offsetBy(y, height)};
  if (blends(gc)) {
    HBRUSH brush = CreateSolidBrush(gdiColour(colourAt(dc, gc, x, y)));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  } else {
    FillRect(dc, &r, currentBrush());
  }
}

void drawPolygon(TFB* fb, const int* xs, const int* ys, int count, TGC* gc, bool fill) {
  HDC dc = beginDrawing(fb, gc);
  if (!dc || !xs || !ys || count < 1) return;
  std::vector<POINT> points;
  try {
    points.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return;
  }
  for (int i = 0; i < count; ++i) points[static_cast<size_t>(i)] = POINT{xs[i], ys[i]};
  CallPen pen(dc, gc, xs[0], ys[0]);
  HGDIOBJ oldPen = SelectObject(dc, pen.pen);
  if (fill) {
    bool made = blends(gc);
    HBRUSH brush = made ? CreateSolidBrush(gdiColour(colourAt(dc, gc, xs[0], ys[0]))) : currentBrush();
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Polygon(dc, points.data(), count);
    SelectObject(dc, oldBrush);
    if (made) DeleteObject(brush);
  } else {
    Polyline(dc, points.data(), count);
    segment(dc, gc, Point{xs[count - 1], ys[count - 1]}, Point{xs[0], ys[0]});
  }
  SelectObject(dc, oldPen);
}

void drawArc(TFB* fb, int x, int y, int width, int height, int start, int arc, TGC* gc) {
  HDC dc = beginDrawing(fb, gc);
  Ellipse e{x, y, width, height};
  int from, to;
  if (!dc || hiddenByTransparent(gc) || arcRefused(fb, e) || !arcAngles(start, arc, from, to)) return;
  Point first, last;
  walkArc(dc, gc, e, from, to, true, &first, &last);
}

void fillArc(TFB* fb, int x, int y, int width, int height, int start, int arc, TGC* gc) {
  HDC dc = beginDrawing(fb, gc);
  Ellipse e{x, y, width, height};
  int from, to;
  RECT box{};
  if (!dc || hiddenByTransparent(gc) || arcRefused(fb, e) || !arcAngles(start, arc, from, to)) return;
  if (GetClipBox(dc, &box) != SIMPLEREGION) return;
  int thickness = gc->thickness;
  setLineThickness(gc, 1);
  // Only insets at least one pixel wide that start inside the buffer draw
  // anything; a narrow but tall ellipse must not walk its empty insets.
  int64_t count = std::min({e.h / 2, (e.w + 1) / 2, int64_t{fb->width} - e.x + 1, int64_t{fb->height} - e.y + 1});
  if (count < 1) count = 0;
  // Insets whose arc holds the whole box show only their lines through the
  // centre; insets whose ellipse lies clear of it show nothing.
  int64_t across = prefixEnd(0, count, [&](int64_t i) { return placeOf(box, e, i) == Place::Inside; });
  int64_t clear = prefixEnd(across, count, [&](int64_t i) { return placeOf(box, e, i) != Place::Outside; });
  // The lines of neighbouring insets through the centre all but coincide: a
  // huge arc draws a bounded sample of them.
  constexpr int64_t kRadiusSample = 4096;
  int64_t stride = across > kRadiusSample ? across / kRadiusSample : 1;
  for (int64_t i = 0; i < across; i += stride) insetArc(dc, gc, fb, e, i, from, to, false);
  if (across > 0 && (across - 1) % stride) insetArc(dc, gc, fb, e, across - 1, from, to, false);
  for (int64_t i = across; i < clear; ++i) insetArc(dc, gc, fb, e, i, from, to, true);
  setLineThickness(gc, thickness);
}

}  // namespace varn
