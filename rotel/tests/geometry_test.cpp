// Rectangle operations: hit tests, union, intersection, margins, alignment and placement.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "geometry.h"
#include "rectangle_contains_cases.h"

namespace {

::testing::AssertionResult Is(const TRectangle& r, int x, int y, int w, int h) {
  // On a mismatch the failure message prints the rectangle actually produced as (x,y,w,h), so a
  // failed EXPECT_TRUE(Is(...)) shows it beside the expected numbers.
  if (r == TRectangle(x, y, w, h)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << r.getX() << "," << r.getY() << "," << r.getWidth() << ","
                                       << r.getHeight() << ")";
}

// (10, 20, 5, 4) covers x 10..14 and y 20..23. The left and top edges are inside; x = 15 and y =
// 24 are outside. A zero or negative width or height contains no point, not even its own origin.
TEST(Rectangle, ContainsPoint) {
  struct Case {
    TRectangle r;
    CJepPoint p;
    bool inside;
  } cases[] = {
      {{10, 20, 5, 4}, {10, 20}, true},   {{10, 20, 5, 4}, {14, 23}, true},  {{10, 20, 5, 4}, {15, 20}, false},
      {{10, 20, 5, 4}, {10, 24}, false},  {{10, 20, 5, 4}, {9, 20}, false},  {{0, 0, 0, 5}, {0, 0}, false},
      {{0, 0, -1, 5}, {-1, 1}, false},    {{0, 0, 5, -1}, {1, -1}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.r.contains(c.p), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_FALSE(TRectangle(0, 0, 0, 5).isValid());
  EXPECT_TRUE(TRectangle(0, 0, 1, 1).isValid());
}

// The cases come from the shared table kRectangleContainsCases. Each failure names the outer
// origin and the inner rectangle.
TEST(Rectangle, ContainsRectangle) {
  for (const RectangleContainsCase& c : kRectangleContainsCases)
    EXPECT_EQ(c.outer.contains(c.inner), c.inside)
        << c.outer.getX() << "," << c.outer.getY() << " holds " << c.inner.getX() << "," << c.inner.getY() << " "
        << c.inner.getWidth() << "x" << c.inner.getHeight();
}

TEST(Rectangle, UnionAndIntersection) {
  TRectangle a(0, 0, 10, 10), touching(10, 0, 5, 10);
  TRectangle target(1, 2, 3, 4);
  // The two rectangles share only the edge x = 10, so there is no overlap. The failed call leaves
  // target as it was, as the next check shows.
  EXPECT_FALSE(target.intersection(a, touching));
  EXPECT_TRUE(Is(target, 1, 2, 3, 4));
  EXPECT_TRUE(Is(a.getUnion(touching), 0, 0, 15, 10));

  // (0,0,10,10) and (5,-5,10,10) overlap on x 5..10 and y 0..5, giving (5,0,5,5).
  EXPECT_TRUE(target.intersection(TRectangle(0, 0, 10, 10), TRectangle(5, -5, 10, 10)));
  EXPECT_TRUE(Is(target, 5, 0, 5, 5));
  EXPECT_FALSE(target.intersection(TRectangle(0, 0, 0, 10), a));

  TRectangle invalid(3, 3, 0, 0);
  // A receiver with zero size takes the other rectangle whole and reports true. An invalid
  // argument, as on the next lines, gives false and keeps the receiver.
  EXPECT_TRUE(invalid.unionWith(TRectangle(7, 8, 2, 2)));
  EXPECT_TRUE(Is(invalid, 7, 8, 2, 2));
  TRectangle keep(1, 1, 2, 2);
  EXPECT_FALSE(keep.unionWith(TRectangle(5, 5, -1, 2)));
  EXPECT_TRUE(Is(keep, 1, 1, 2, 2));
  // Left is min(-5,0) = -5 and top is 0. The right edges are -3 and 1, so the width is 6; the
  // bottoms are 6 and 1, so the height is 6.
  EXPECT_TRUE(Is(TRectangle(-5, 4, 2, 2).getUnion(TRectangle(0, 0, 1, 1)), -5, 0, 6, 6));

  // Edges near the ends of the int range are compared without overflow.
  TRectangle far(2147483000, 0, 600, 10);
  // x + width is 2147483600, past INT_MAX, yet the point near that edge still counts as inside.
  EXPECT_TRUE(far.contains(CJepPoint(2147483599, 5)));
}

TEST(Rectangle, MarginsMovesAndViews) {
  TRectangle r(10, 20, 100, 50);
  TMargin m(1, 2, 3, 4);
  // TMargin(1, 2, 3, 4) acts as left, top, right, bottom: x 10→11, y 20→22, width 100-1-3 = 96,
  // height 50-2-4 = 44. grow undoes it exactly.
  r.shrink(m);
  EXPECT_TRUE(Is(r, 11, 22, 96, 44));
  r.grow(m);
  EXPECT_TRUE(Is(r, 10, 20, 100, 50));
  r.move(CJepPoint(-3, 4));
  EXPECT_TRUE(Is(r, 7, 24, 100, 50));
  r.moveTo(CJepPoint(0, 0));
  // getSize and getLocation return references into r, so these writes change r itself.
  r.getSize().setSize(8, 9);
  r.getLocation().x = 5;
  EXPECT_TRUE(Is(r, 5, 0, 8, 9));
  EXPECT_TRUE(Is(TRectangle(CJepPoint(1, 2), TDimension(3, 4)), 1, 2, 3, 4));
  // A move past the end of the int range wraps as the other pixel sums do.
  TRectangle edge(INT_MAX - 1, INT_MIN + 1, 4, 4);
  // INT_MAX-1+3 wraps to INT_MIN+1, and INT_MIN+1-3 wraps to INT_MAX-1.
  edge.move(CJepPoint(3, -3));
  EXPECT_TRUE(Is(edge, INT_MIN + 1, INT_MAX - 1, 4, 4));
}

TEST(Rectangle, Align) {
  TRectangle area(0, 0, 10, 20);
  struct Case {
    int alignment;
    int x, y;
  } cases[] = {
      {TAlignment::HCENTER, 3, 0},  {TAlignment::RIGHT, 5, 0},   {TAlignment::LEFT, 0, 0},
      {TAlignment::VCENTER, 0, 8},  {TAlignment::BOTTOM, 0, 15}, {TAlignment::HCENTER | TAlignment::LEFT, 0, 0},
      {TAlignment::RIGHT | TAlignment::BOTTOM, 5, 15},
  };
  // A 5x5 box in the 10x20 area: HCENTER gives (10-5)/2 = 2.5, rounded up to 3; VCENTER gives 7.5
  // → 8. RIGHT gives 5 and BOTTOM gives 15. LEFT wins over HCENTER. An axis with no flag goes to
  // 0.
  for (const Case& c : cases) {
    TRectangle r(100, 100, 5, 5);
    EXPECT_TRUE(area.align(r, c.alignment));
    EXPECT_TRUE(Is(r, c.x, c.y, 5, 5)) << c.alignment;
  }
  TRectangle bad(1, 1, 0, 5);
  EXPECT_FALSE(area.align(bad, TAlignment::HCENTER));
  EXPECT_TRUE(Is(bad, 1, 1, 0, 5));
}

TEST(Rectangle, AlignInGivesOffsetsInTheArea) {
  TRectangle size(0, 0, 4, 6);
  TRectangle placed;
  TMargin margin(1, 1, 1, 1);
  // The margin makes the inner area (11,11,18,18). size gets the offsets inside it: HCENTER
  // (18-4)/2 = 7, BOTTOM 18-6 = 12. placed gets the absolute spot (18,23) with the inner area's
  // 18x18 size.
  size.alignIn(TRectangle(10, 10, 20, 20), TAlignment::HCENTER | TAlignment::BOTTOM, placed, &margin);
  EXPECT_TRUE(Is(size, 7, 12, 4, 6));
  EXPECT_TRUE(Is(placed, 18, 23, 18, 18));
  TRectangle untouched(1, 1, 1, 1);
  untouched.alignIn(TRectangle(0, 0, -1, 5), TAlignment::RIGHT, placed, nullptr);
  EXPECT_TRUE(Is(untouched, 1, 1, 1, 1));
}

TEST(Rectangle, PlaceBeside) {
  TRectangle icon(100, 100, 20, 10);
  struct Case {
    int side, further;
    int x, y;
  } cases[] = {
      {TAlignment::RIGHT, TAlignment::VCENTER, 120, 103}, {TAlignment::LEFT, TAlignment::TOP, 96, 100},
      {TAlignment::TOP, TAlignment::HCENTER, 108, 96},    {TAlignment::BOTTOM, 0, 100, 110},
      {TAlignment::HCENTER, 0, 0, 0},
  };
  // Icon (100,100,20,10) with a 4x4 box: RIGHT puts x at 120 and VCENTER y at 100+3. TOP puts y at
  // 96 and HCENTER x at 108. A side of HCENTER still returns true and leaves r at (0,0).
  for (const Case& c : cases) {
    TRectangle r(0, 0, 4, 4);
    EXPECT_TRUE(icon.placeBeside(r, c.side, c.further));
    EXPECT_TRUE(Is(r, c.x, c.y, 4, 4)) << c.side;
  }
  TRectangle bad(0, 0, 0, 4);
  EXPECT_FALSE(icon.placeBeside(bad, TAlignment::RIGHT, 0));
}

// A colour word lies in a 32-bit surface as blue, green, red, alpha bytes: each channel must land in its own byte,
// whatever its value (channels from 0x80 up must neither spread into the others nor overflow the shift), and a
// word given whole keeps every bit.
TEST(Colour, ChannelsLandInTheirSurfaceBytes) {
  struct Case {
    uint8_t r, g, b, a;
  } cases[] = {{0xFF, 0, 0, 0}, {0, 0xFF, 0, 0}, {0, 0, 0xFF, 0}, {0, 0, 0, 0xFF},
               {0x80, 0x81, 0x82, 0x83}, {0x12, 0x34, 0x56, 0x78}, {0, 0, 0, 0}};
  for (const Case& c : cases) {
    uint32_t word = TColor(c.r, c.g, c.b, c.a).getValue();
    uint8_t bytes[4];
    std::memcpy(bytes, &word, 4);
    EXPECT_EQ(bytes[0], c.b) << std::hex << word;
    EXPECT_EQ(bytes[1], c.g) << std::hex << word;
    EXPECT_EQ(bytes[2], c.r) << std::hex << word;
    EXPECT_EQ(bytes[3], c.a) << std::hex << word;
    // A word passed to the constructor whole comes back unchanged, including 0 and all bits set.
    EXPECT_EQ(TColor(word).getValue(), word);
  }
  EXPECT_EQ(TColor().getValue(), 0u);
  EXPECT_EQ(TColor(0xFFFFFFFFu).getValue(), 0xFFFFFFFFu);
}

}  // namespace
