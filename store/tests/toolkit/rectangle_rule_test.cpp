// The store build's rectangle-in-rectangle test, which asks for both corners of the inner rectangle as points of
// the outer one, over the table that the widget host's build answers too.
#include <gtest/gtest.h>

#include "rectangle_contains_cases.h"

TEST(StoreRectangle, ContainsByBothCorners) {
  for (const RectangleContainsCase& c : kRectangleContainsCases)
    EXPECT_EQ(c.outer.contains(c.inner), c.inside)
        << c.outer.getX() << "," << c.outer.getY() << " holds " << c.inner.getX() << "," << c.inner.getY() << " "
        << c.inner.getWidth() << "x" << c.inner.getHeight();
}
