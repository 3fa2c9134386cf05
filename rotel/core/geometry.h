// Geometry values of the toolkit: points, sizes, rectangles, margins, alignment flags and colours.
#pragma once
#include <cstdint>

class CJepPoint {
 public:
  CJepPoint() : x(0), y(0) {}
  CJepPoint(int px, int py) : x(px), y(py) {}
  int getX() const { return x; }
  int getY() const { return y; }
  void setX(int v) { x = v; }
  void setY(int v) { y = v; }
  bool operator==(const CJepPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CJepPoint& o) const { return !(*this == o); }

  int x;
  int y;
};

class TDimension {
 public:
  TDimension() : width(0), height(0) {}
  TDimension(int w, int h) : width(w), height(h) {}
  int getWidth() const { return width; }
  int getHeight() const { return height; }
  void setSize(int w, int h) {
    width = w;
    height = h;
  }
  bool operator==(const TDimension& o) const { return width == o.width && height == o.height; }
  bool operator!=(const TDimension& o) const { return !(*this == o); }

  int width;
  int height;
};

// Four sides: left, top, right, bottom.
class TMargin {
 public:
  TMargin() : left(0), top(0), right(0), bottom(0) {}
  TMargin(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

  int left;
  int top;
  int right;
  int bottom;
};

// Flags: horizontal field 1 left, 2 centre, 4 right; vertical field 8 top, 16 middle, 32 bottom. Only 2 and 4, and
// 16 and 32, move anything; any other value of a field means left or top.
class TAlignment {
 public:
  enum { LEFT = 1, HCENTER = 2, RIGHT = 4, TOP = 8, VCENTER = 16, BOTTOM = 32, HMASK = 7, VMASK = 56 };
  TAlignment() : value(0) {}
  TAlignment(int flags) : value(flags) {}  // NOLINT: flags are passed as plain ints
  operator int() const { return value; }
  int horizontal() const { return value & HMASK; }
  int vertical() const { return value & VMASK; }

  int value;
};

// One word: bits 24-31 alpha, 16-23 red, 8-15 green, 0-7 blue.
class TColor {
 public:
  TColor() : m_value(0) {}
  explicit TColor(uint32_t packed) : m_value(packed) {}
  TColor(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
      : m_value(static_cast<uint32_t>(alpha) << 24 | static_cast<uint32_t>(red) << 16 |
                static_cast<uint32_t>(green) << 8 | blue) {}
  uint32_t getValue() const { return m_value; }

 private:
  uint32_t m_value;
};

// A rectangle covers x <= px < x + width, y <= py < y + height; it is valid when both sizes are at least 1. Its
// four ints lie in the order x, y, width, height.
class TRectangle {
 public:
  TRectangle() = default;
  TRectangle(int px, int py, int w, int h) : m_loc(px, py), m_size(w, h) {}
  TRectangle(const CJepPoint& p, const TDimension& d) : m_loc(p), m_size(d) {}

  int getX() const { return m_loc.x; }
  int getY() const { return m_loc.y; }
  int getWidth() const { return m_size.width; }
  int getHeight() const { return m_size.height; }
  int getRight() const { return m_loc.x + m_size.width; }
  int getBottom() const { return m_loc.y + m_size.height; }
  void setX(int v) { m_loc.x = v; }
  void setY(int v) { m_loc.y = v; }
  void setWidth(int v) { m_size.width = v; }
  void setHeight(int v) { m_size.height = v; }
  void setBounds(int px, int py, int w, int h) {
    m_loc = CJepPoint(px, py);
    m_size = TDimension(w, h);
  }
  // Views of the rectangle's own corner and size; writing through them changes the rectangle.
  CJepPoint& getLocation() { return m_loc; }
  const CJepPoint& getLocation() const { return m_loc; }
  TDimension& getSize() { return m_size; }
  const TDimension& getSize() const { return m_size; }

  void moveTo(const CJepPoint& p) { m_loc = p; }
  // Wraps like the other pixel sums of the rectangle rather than overflowing.
  void move(const CJepPoint& offset) {
    m_loc.x = static_cast<int>(static_cast<uint32_t>(m_loc.x) + static_cast<uint32_t>(offset.x));
    m_loc.y = static_cast<int>(static_cast<uint32_t>(m_loc.y) + static_cast<uint32_t>(offset.y));
  }
  bool isValid() const { return m_size.width >= 1 && m_size.height >= 1; }
  bool contains(const CJepPoint& p) const;
  bool contains(const TRectangle& r) const;
  bool unionWith(const TRectangle& r);
  TRectangle getUnion(const TRectangle& r) const;
  bool intersection(const TRectangle& a, const TRectangle& b);
  bool operator==(const TRectangle& o) const { return m_loc == o.m_loc && m_size == o.m_size; }
  bool operator!=(const TRectangle& o) const { return !(*this == o); }
  void shrink(const TMargin& m);
  void grow(const TMargin& m);
  // Moves r inside this rectangle by the alignment; false (r unchanged) when r is not valid.
  bool align(TRectangle& r, TAlignment alignment) const;
  // Places this rectangle's size inside the area (less the margin): `placed` gets the placed rectangle and this
  // rectangle's corner the offsets from the area's corner.
  void alignIn(const TRectangle& area, TAlignment alignment, TRectangle& placed, const TMargin* margin);
  // Moves r next to this rectangle on a side (1 left, 4 right, 8 above, 32 below), aligned along it by `further`.
  bool placeBeside(TRectangle& r, int side, TAlignment further) const;

 private:
  CJepPoint m_loc;
  TDimension m_size;
};
