// The process's colour cache of the graphics contexts: up to nine colours with
// their pens and brushes; the current entry is the drawing colour of every context.
#pragma once
#include "windows.h"

namespace varn {

constexpr int kColourCacheSize = 9;

// Makes the cache (one entry of colour 0) when it does not exist.
void ensureColourCache();
// Deletes every pen and brush and the cache itself.
void releaseColourCache();

void makeColourCurrent(int colour);
// The current colour; 0 without a cache.
int currentColour();
// The current entry's pen (made with that width when it has none) and brush.
HPEN currentPen(int width);
HBRUSH currentBrush();
// Gives every entry that has a pen a new pen of that width, and every entry
// that has a brush a new brush.
void remakePensAndBrushes(int width);

// For tests: the entries' colours in order, the current index and the replacement index.
struct ColourCacheState {
  int count;
  int colours[kColourCacheSize];
  bool pens[kColourCacheSize];
  int current;
  int replace;
};
ColourCacheState colourCacheState();

}  // namespace varn
