// The process's colour cache of the graphics contexts.
#include "gc_colour_cache.h"

#include <mutex>
#include <vector>

#include "gc_bind.h"

namespace varn {

namespace {

// A colour with its pen and brush, each made on first need.
struct Entry {
  int colour;
  HPEN pen;
  HBRUSH brush;
};

// current indexes the colour in use; once the cache is full, replace is the next slot overwritten,
// round robin.
struct Cache {
  std::vector<Entry> entries;
  size_t current = 0;
  size_t replace = 0;
};

// Recursive because current() calls ensureColourCache, which locks again while the caller holds
// the lock.
std::recursive_mutex g_lock;
Cache* g_cache = nullptr;

using Guard = std::lock_guard<std::recursive_mutex>;

void dropObjects(Entry& e) {
  if (e.pen) DeleteObject(e.pen);
  if (e.brush) DeleteObject(e.brush);
  e.pen = nullptr;
  e.brush = nullptr;
}

Entry* current() {
  ensureColourCache();
  return &g_cache->entries[g_cache->current];
}

}  // namespace

void ensureColourCache() {
  Guard g(g_lock);
  if (g_cache) return;
  g_cache = new Cache;
  // Starts with colour 0 current.
  g_cache->entries.push_back(Entry{0, nullptr, nullptr});
}

void releaseColourCache() {
  Guard g(g_lock);
  if (!g_cache) return;
  for (Entry& e : g_cache->entries) dropObjects(e);
  delete g_cache;
  g_cache = nullptr;
}

void makeColourCurrent(int colour) {
  Guard g(g_lock);
  ensureColourCache();
  Cache& c = *g_cache;
  for (size_t i = 0; i < c.entries.size(); ++i)
    if (c.entries[i].colour == colour) {
      c.current = i;
      return;
    }
  // Below the cap a new colour is appended; at the cap, the slot at replace loses its pen and
  // brush and takes the colour.
  if (c.entries.size() < kColourCacheSize) {
    c.entries.push_back(Entry{colour, nullptr, nullptr});
    c.current = c.entries.size() - 1;
    return;
  }
  Entry& e = c.entries[c.replace];
  dropObjects(e);
  e.colour = colour;
  c.current = c.replace;
  c.replace = (c.replace + 1) % kColourCacheSize;
}

int currentColour() {
  Guard g(g_lock);
  return g_cache ? g_cache->entries[g_cache->current].colour : 0;
}

HPEN currentPen(int width) {
  Guard g(g_lock);
  Entry* e = current();
  // The width counts only when the pen is made; remakePensAndBrushes changes it later.
  if (!e->pen) e->pen = CreatePen(PS_SOLID, width, gdiColour(e->colour));
  return e->pen;
}

HBRUSH currentBrush() {
  Guard g(g_lock);
  Entry* e = current();
  if (!e->brush) e->brush = CreateSolidBrush(gdiColour(e->colour));
  return e->brush;
}

void remakePensAndBrushes(int width) {
  Guard g(g_lock);
  if (!g_cache) return;
  for (Entry& e : g_cache->entries) {
    // Only pens and brushes already made are remade, the pens at the new width.
    if (e.pen) {
      DeleteObject(e.pen);
      e.pen = CreatePen(PS_SOLID, width, gdiColour(e.colour));
    }
    if (e.brush) {
      DeleteObject(e.brush);
      e.brush = CreateSolidBrush(gdiColour(e.colour));
    }
  }
}

// A copy taken under the lock; pens[i] tells whether that entry's pen has been made.
ColourCacheState colourCacheState() {
  Guard g(g_lock);
  ColourCacheState s{};
  if (!g_cache) return s;
  s.count = static_cast<int>(g_cache->entries.size());
  for (int i = 0; i < s.count; ++i) {
    s.colours[i] = g_cache->entries[i].colour;
    s.pens[i] = g_cache->entries[i].pen != nullptr;
  }
  s.current = static_cast<int>(g_cache->current);
  s.replace = static_cast<int>(g_cache->replace);
  return s;
}

}  // namespace varn
