// Rectangles inside and outside (10, 10, 20, 20) and a few others, with the answer of contains(const TRectangle&).
// Both builds of the toolkit answer this table: the store's, which asks whether the inner rectangle's top-left and
// far corners (x + width - 1, y + height - 1) are points of the outer one, and the widget host's, which compares
// the edges; the edges and the far corner are summed in 64 bits in both.
#pragma once
#include <climits>

#include "geometry.h"

struct RectangleContainsCase {
  TRectangle outer, inner;
  bool inside;
};

inline const RectangleContainsCase kRectangleContainsCases[] = {
    {{10, 10, 20, 20}, {10, 10, 20, 20}, true},    // an equal rectangle
    {{10, 10, 20, 20}, {9, 10, 20, 20}, false},
    {{10, 10, 20, 20}, {10, 9, 20, 20}, false},
    {{10, 10, 20, 20}, {11, 10, 20, 20}, false},   // the far corner one column past
    {{10, 10, 20, 20}, {10, 11, 20, 20}, false},
    {{10, 10, 20, 20}, {29, 29, 1, 1}, true},      // the last pixel
    {{10, 10, 20, 20}, {30, 29, 1, 1}, false},
    {{10, 10, 20, 20}, {15, 15, 1, 1}, true},
    {{10, 10, 20, 20}, {15, 15, 0, 0}, false},     // an empty one is in nothing
    {{10, 10, 20, 20}, {15, 15, -3, 4}, false},
    {{0, 0, -5, 10}, {-3, 0, 1, 1}, false},        // nothing is in a negative one
    {{0, 0, 0, 0}, {0, 0, 1, 1}, false},
    {{INT_MAX - 100, 0, 100, 10}, {INT_MAX - 50, 0, 50, 10}, true},   // up to the end of the int range
    {{INT_MAX - 100, 0, 100, 10}, {INT_MAX - 50, 0, 51, 10}, false},  // one past it, no wrap to the far left
    {{INT_MIN, INT_MIN, 10, 10}, {INT_MIN, INT_MIN, 10, 10}, true},
};
