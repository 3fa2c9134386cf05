// Pixels, lines, rectangles and polygons with the selected pen and brush.
// Every call works out which of its pixels fall inside its target's clip
// first, so huge or negative coordinates cost nothing and write nothing
// outside the target.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gdi.h"

namespace hs {
namespace gdi {
namespace {

int64_t sign(int64_t v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// The points of a polyline in surface coordinates.
std::vector<std::pair<int64_t, int64_t>> toSurface(const Target& t, const POINT* points, int count) {
  // Adding the target's offset in int64_t means large int points plus the offset cannot overflow.
  std::vector<std::pair<int64_t, int64_t>> out;
  out.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) out.emplace_back(points[i].x + t.ox, points[i].y + t.oy);
  return out;
}

// Fills the inside of a polygon (even-odd rule) on pixel centres.
void fillPolygon(const Target& t, const std::vector<std::pair<int64_t, int64_t>>& p, uint32_t pixel) {
  // Only the rows between the polygon's top and bottom that are also inside the clip are scanned.
  // Each row is sampled at its centre, y + 0.5.
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  for (const auto& v : p) top = std::min(top, v.second), bottom = std::max(bottom, v.second);
  int64_t y0 = std::max(top, t.clip.t), y1 = std::min(bottom + 1, t.clip.b);
  std::vector<double> xs;
  for (int64_t y = y0; y < y1; ++y) {
    double yc = static_cast<double>(y) + 0.5;
    xs.clear();
    for (size_t i = 0; i < p.size(); ++i) {
      const auto& a = p[i];
      const auto& b = p[(i + 1) % p.size()];
      // Horizontal edges never cross a row centre. The half-open test [min, max) counts a vertex
      // shared by two edges once, which keeps crossings paired for the even-odd rule.
      if (a.second == b.second) continue;
      double ya = static_cast<double>(a.second), yb = static_cast<double>(b.second);
      if (yc < std::min(ya, yb) || yc >= std::max(ya, yb)) continue;
      xs.push_back(static_cast<double>(a.first) +
                   (yc - ya) * static_cast<double>(b.first - a.first) / (yb - ya));
    }
    std::sort(xs.begin(), xs.end());
    for (size_t i = 0; i + 1 < xs.size(); i += 2) {
      // A pixel is filled when its centre px + 0.5 lies in [from, to). For example, crossings 2.0
      // and 5.0 give ceil(1.5)=2 to ceil(4.5)=5, so pixels 2, 3 and 4.
      double from = std::max(std::ceil(xs[i] - 0.5), static_cast<double>(t.clip.l));
      double to = std::min(std::ceil(xs[i + 1] - 0.5), static_cast<double>(t.clip.r));
      if (from < to)
        t.surface.fill(t.clip, Box{static_cast<int64_t>(from), y, static_cast<int64_t>(to), y + 1}, pixel);
    }
  }
}

void outline(const Target& t, const std::vector<std::pair<int64_t, int64_t>>& p, bool closed, const Pen* pen) {
  if (pen->style == PS_NULL) return;
  uint32_t pixel = t.surface.pixelOf(pen->color);
  // A closed shape adds the edge from the last point back to the first, using the modulo below.
  size_t segments = closed ? p.size() : p.size() - 1;
  for (size_t i = 0; i < segments; ++i) {
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    drawLine(t, a.first, a.second, b.first, b.second, pixel, pen->width);
  }
}

// The surface pixel of a device context's point, when it lies inside the clip.
bool pixelAt(HDC hdc, int x, int y, Target& t, int64_t& sx, int64_t& sy) {
  Dc* dc = dcOf(hdc);
  if (!dc || !target(dc, t)) return false;
  sx = x + t.ox;
  sy = y + t.oy;
  return t.holds(sx, sy);
}

// An open polyline, or a closed polygon filled with the brush.
BOOL poly(HDC hdc, const POINT* points, int count, bool closed) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc || !points || count < 2) return FALSE;
  Target t;
  if (!target(dc, t)) return TRUE;
  auto p = toSurface(t, points, count);
  eachPiece(t, [&] {
    if (closed && !dc->brush->hollow) fillPolygon(t, p, t.surface.pixelOf(dc->brush->color));
    outline(t, p, closed, dc->pen);
  });
  drewOn(t);
  return TRUE;
}

}  // namespace

// Steps along the major axis. The minor offset is i*rise/steps rounded to the nearest value, in
// 128-bit arithmetic. With steps 4 and rise 1, i = 0..3 gives offsets 0, 0, 1, 1. Step i = steps
// is never drawn, so the end point is left out, and a zero-length line draws nothing.
void drawLine(const Target& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t pixel, int width) {
  int64_t dx = x1 - x0, dy = y1 - y0;
  if (!dx && !dy) return;
  bool xMajor = std::llabs(dx) >= std::llabs(dy);
  int64_t m0 = xMajor ? x0 : y0, n0 = xMajor ? y0 : x0;
  int64_t dm = xMajor ? dx : dy, dn = xMajor ? dy : dx;
  int64_t steps = std::llabs(dm), along = sign(dm), across = sign(dn), rise = std::llabs(dn);
  int64_t half = width > 1 ? width / 2 : 0, reach = width > 1 ? width : 1;
  // Steps whose major coordinate can touch the clip.
  int64_t lo = (xMajor ? t.clip.l : t.clip.t) - reach, hi = (xMajor ? t.clip.r : t.clip.b) + reach;
  int64_t first = along > 0 ? lo - m0 : m0 - hi + 1;
  int64_t last = along > 0 ? hi - m0 : m0 - lo + 1;
  first = std::max<int64_t>(first, 0);
  last = std::min(last, steps);
  for (int64_t i = first; i < last; ++i) {
    int64_t m = m0 + along * i;
    auto offset = static_cast<int64_t>((static_cast<__int128>(2) * i * rise + steps) / (2 * static_cast<__int128>(steps)));
    int64_t n = n0 + across * offset;
    int64_t x = xMajor ? m : n, y = xMajor ? n : m;
    // A thin line puts single clipped pixels. A wider pen fills a width-by-width square starting
    // half a width up and to the left of each point.
    if (width <= 1) {
      if (x >= t.clip.l && x < t.clip.r && y >= t.clip.t && y < t.clip.b) t.surface.put(x, y, pixel);
    } else {
      t.surface.fill(t.clip, Box{x - half, y - half, x - half + width, y - half + width}, pixel);
    }
  }
}

}  // namespace gdi
}  // namespace hs

using namespace hs::gdi;

extern "C" {

// Returns the colour that was actually stored, after converting it to the surface's pixel format
// and back.
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Guard g(lock());
  Target t;
  int64_t sx, sy;
  if (!pixelAt(hdc, x, y, t, sx, sy)) return CLR_INVALID;
  uint32_t p = t.surface.pixelOf(color);
  t.surface.put(sx, sy, p);
  drewOn(t);
  return t.surface.colorOf(p);
}

COLORREF GetPixel(HDC hdc, int x, int y) {
  Guard g(lock());
  Target t;
  int64_t sx, sy;
  if (!pixelAt(hdc, x, y, t, sx, sy)) return CLR_INVALID;
  return t.surface.colorOf(t.surface.get(sx, sy));
}

// The current position moves to the end point even when nothing is drawn because of a null pen or
// no target.
BOOL LineTo(HDC hdc, int x, int y) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc) return FALSE;
  POINT from = dc->pos;
  dc->pos = POINT{x, y};
  Target t;
  if (dc->pen->style == PS_NULL || !target(dc, t)) return TRUE;
  eachPiece(t, [&] {
    drawLine(t, from.x + t.ox, from.y + t.oy, x + t.ox, y + t.oy, t.surface.pixelOf(dc->pen->color), dc->pen->width);
  });
  drewOn(t);
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) { return poly(hdc, points, count, false); }
BOOL Polygon(HDC hdc, const POINT* points, int count) { return poly(hdc, points, count, true); }

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc) return FALSE;
  Target t;
  if (!target(dc, t)) return TRUE;
  // Corners are put in order first. Right and bottom are exclusive, so the outline runs along
  // r.r-1 and r.b-1.
  Box r = t.toSurface(Box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)});
  if (r.empty()) return TRUE;
  bool pen = dc->pen->style != PS_NULL;
  eachPiece(t, [&] {
    if (!dc->brush->hollow) {
      // Without a pen the rectangle is one pixel smaller on the right and at the bottom.
      Box inside = pen ? Box{r.l + 1, r.t + 1, r.r - 1, r.b - 1} : Box{r.l, r.t, r.r - 1, r.b - 1};
      t.surface.fill(t.clip, inside, t.surface.pixelOf(dc->brush->color));
    }
    if (pen) outline(t, {{r.l, r.t}, {r.r - 1, r.t}, {r.r - 1, r.b - 1}, {r.l, r.b - 1}}, true, dc->pen);
  });
  drewOn(t);
  return TRUE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  auto* b = objectAs<Brush>(brush, Kind::Brush);
  if (!dc || !rect || !b) return 0;
  Target t;
  // A hollow brush reports success without drawing anything.
  if (b->hollow || !target(dc, t)) return 1;
  eachPiece(t, [&] {
    t.surface.fill(t.clip, t.toSurface(Box{rect->left, rect->top, rect->right, rect->bottom}),
                   t.surface.pixelOf(b->color));
  });
  drewOn(t);
  return 1;
}

}  // extern "C"
