// Rectangle arithmetic. Edges are summed in 64 bits, so rectangles near the ends of the int range compare right.
#include "geometry.h"

#include <algorithm>

namespace {
// Edges are formed in 64 bits: x 2147483000 with width 1000 gives 2147484000 rather than a
// negative number.
int64_t right(const TRectangle& r) { return static_cast<int64_t>(r.getX()) + r.getWidth(); }
int64_t bottom(const TRectangle& r) { return static_cast<int64_t>(r.getY()) + r.getHeight(); }
int narrow(int64_t v) { return static_cast<int>(v); }
// Pixel sums wrap like the handset's 32-bit arithmetic instead of overflowing.
int add(int64_t a, int64_t b) { return narrow(a + b); }

// The offset that an alignment field gives to a length placed in a span: centre or far end, else 0.
int offsetIn(int field, int centre, int farEnd, int span, int length) {
  // Each length is halved before subtracting: span 9, length 4 gives 4 - 2 = 2.
  if (field == centre) return span / 2 - length / 2;
  if (field == farEnd) return narrow(static_cast<int64_t>(span) - length);
  return 0;
}
}  // namespace

// Half-open: for (0,0,10,10), (9,9) is inside and (10,0) is not. A zero size excludes every point
// through the strict bound.
bool TRectangle::contains(const CJepPoint& p) const {
  if (getWidth() < 0 || getHeight() < 0) return false;
  return p.x >= getX() && p.x < right(*this) && p.y >= getY() && p.y < bottom(*this);
}

#ifdef ROTEL_STORE_BUILD
// The store's build asks for both corners of r as points of this rectangle: the top-left one and the far one,
// (x + width - 1, y + height - 1), summed in 64 bits like the edges.
bool TRectangle::contains(const TRectangle& r) const {
  auto holds = [this](int64_t px, int64_t py) {
    return getWidth() >= 0 && getHeight() >= 0 && px >= getX() && px < right(*this) && py >= getY() &&
           py < bottom(*this);
  };
  // For example, r = (2,3,4,5) is inside when both (2,3) and (5,7) are.
  return r.isValid() && holds(r.getX(), r.getY()) && holds(right(r) - 1, bottom(r) - 1);
}
#else
// The edge tests alone force this rectangle's sizes to be at least r's, so an invalid this never
// contains anything.
bool TRectangle::contains(const TRectangle& r) const {
  return r.isValid() && r.getX() >= getX() && r.getY() >= getY() && right(r) <= right(*this) &&
         bottom(r) <= bottom(*this);
}
#endif

// An invalid r leaves this unchanged. Otherwise the result is the bounding box: (0,0,10,10) with
// (5,5,10,2) gives (0,0,15,10).
bool TRectangle::unionWith(const TRectangle& r) {
  if (!r.isValid()) return false;
  if (!isValid()) {
    *this = r;
    return true;
  }
  int nx = std::min(getX(), r.getX());
  int ny = std::min(getY(), r.getY());
  int64_t nr = std::max(right(*this), right(r));
  int64_t nb = std::max(bottom(*this), bottom(r));
  setBounds(nx, ny, narrow(nr - nx), narrow(nb - ny));
  return true;
}

TRectangle TRectangle::getUnion(const TRectangle& r) const {
  TRectangle u(*this);
  u.unionWith(r);
  return u;
}

// All values are read before setBounds, so this may be a or b itself. Edges that only touch, like
// (0,0,5,5) and (5,0,5,5), give width 0 and leave this unchanged.
bool TRectangle::intersection(const TRectangle& a, const TRectangle& b) {
  if (!a.isValid() || !b.isValid()) return false;
  int nx = std::max(a.getX(), b.getX());
  int ny = std::max(a.getY(), b.getY());
  int64_t w = std::min(right(a), right(b)) - nx;
  int64_t h = std::min(bottom(a), bottom(b)) - ny;
  if (w < 1 || h < 1) return false;
  setBounds(nx, ny, narrow(w), narrow(h));
  return true;
}

// Sizes may go negative: (0,0,10,10) less (1,2,3,4) becomes (1,2,6,4).
void TRectangle::shrink(const TMargin& m) {
  setBounds(add(getX(), m.left), add(getY(), m.top), add(getWidth(), -(int64_t{m.left} + m.right)),
            add(getHeight(), -(int64_t{m.top} + m.bottom)));
}

void TRectangle::grow(const TMargin& m) {
  setBounds(add(getX(), -int64_t{m.left}), add(getY(), -int64_t{m.top}), add(getWidth(), int64_t{m.left} + m.right),
            add(getHeight(), int64_t{m.top} + m.bottom));
}

// this (10,10,100,50) with r 20x10 and HCENTER|BOTTOM puts r's corner at (50,50).
bool TRectangle::align(TRectangle& r, TAlignment alignment) const {
  if (!r.isValid()) return false;
  int nx = add(getX(), offsetIn(alignment.horizontal(), TAlignment::HCENTER, TAlignment::RIGHT, getWidth(), r.getWidth()));
  int ny = add(getY(), offsetIn(alignment.vertical(), TAlignment::VCENTER, TAlignment::BOTTOM, getHeight(), r.getHeight()));
  r.moveTo(CJepPoint(nx, ny));
  return true;
}

void TRectangle::alignIn(const TRectangle& area, TAlignment alignment, TRectangle& placed, const TMargin* margin) {
  if (area.getWidth() < 0 || area.getHeight() < 0) return;
  placed = area;
  if (margin) placed.shrink(*margin);
  int dx = 0, dy = 0;
  // placed keeps the area's size less the margin; only its corner moves. A negative spare gives a
  // negative offset, and halving rounds toward zero, so -5 centres by -2.
  int64_t spareX = int64_t{placed.getWidth()} - getWidth();
  int64_t spareY = int64_t{placed.getHeight()} - getHeight();
  if (alignment.horizontal() == TAlignment::HCENTER) dx = narrow(spareX / 2);
  if (alignment.horizontal() == TAlignment::RIGHT) dx = narrow(spareX);
  if (alignment.vertical() == TAlignment::VCENTER) dy = narrow(spareY / 2);
  if (alignment.vertical() == TAlignment::BOTTOM) dy = narrow(spareY);
  placed.moveTo(CJepPoint(add(placed.getX(), dx), add(placed.getY(), dy)));
  setX(dx);
  setY(dy);
}

bool TRectangle::placeBeside(TRectangle& r, int side, TAlignment further) const {
  if (!r.isValid()) return false;
  TRectangle strip;
  int own = TAlignment::LEFT;
  switch (side) {
    case TAlignment::LEFT:
      // The strip lies against the side, and r is aligned to its edge that touches this. Left of
      // (100,0,50,40), a 20-wide r lands at x 80.
      strip = TRectangle(add(getX(), -int64_t{r.getWidth()}), getY(), r.getWidth(), getHeight());
      own = TAlignment::RIGHT;
      break;
    case TAlignment::RIGHT:
      strip = TRectangle(narrow(right(*this)), getY(), r.getWidth(), getHeight());
      own = TAlignment::LEFT;
      break;
    case TAlignment::TOP:
      strip = TRectangle(getX(), add(getY(), -int64_t{r.getHeight()}), getWidth(), r.getHeight());
      own = TAlignment::BOTTOM;
      break;
    case TAlignment::BOTTOM:
      strip = TRectangle(getX(), narrow(bottom(*this)), getWidth(), r.getHeight());
      own = TAlignment::TOP;
      break;
    // An unknown side leaves the empty strip at the origin, so r is aligned against (0,0).
    default:
      break;
  }
  // Bits of further on own's axis merge with it: RIGHT|HCENTER is field 6, which moves nothing.
  return strip.align(r, own | further.value);
}
