// Where a window may draw: the part of the screen where it is seen, inside
// itself and its parents and outside every shown window above it. Worked
// out again only after the windows' places or order changed, so a window
// drawing many times between two changes pays for it once.
#include <algorithm>
#include <unordered_map>

#include "gdi.h"
#include "region.h"
#include "screen.h"

namespace hs {
namespace gdi {
namespace {

constexpr int kDepth = 16;  // deeper chains of parents draw nothing
constexpr size_t kMostPieces = 512;  // past this a region stops being cut (it only draws a little more)

// The window and its parents, the window first; false when one of them is
// hidden or gone, or the chain is too deep.
bool chainOf(HWND hwnd, WindowRec* (&chain)[kDepth], int& n) {
  n = 0;
  for (HWND h = hwnd; h; ++n) {
    if (n == kDepth) return false;
    WindowRec* w = windowOf(h);
    if (!w || !w->visible) return false;
    chain[n] = w;
    h = reinterpret_cast<HWND>(static_cast<uintptr_t>(w->parent));
  }
  return n > 0;
}

Box rectOf(const WindowRec& w, int64_t ox, int64_t oy) {
  return Box{ox + w.x, oy + w.y, ox + w.x + std::max(w.w, 0), oy + w.y + std::max(w.h, 0)};
}

// Cuts `cut` out of the rectangles of `pieces`.
void subtract(std::vector<Box>& pieces, const Box& cut) {
  if (pieces.size() > kMostPieces) return;
  std::vector<Box> out;
  out.reserve(pieces.size() + 4);
  for (const Box& b : pieces) {
    Box c = b.intersect(cut);
    if (c.empty()) {
      out.push_back(b);
      continue;
    }
    if (b.t < c.t) out.push_back(Box{b.l, b.t, b.r, c.t});
    if (c.b < b.b) out.push_back(Box{b.l, c.b, b.r, b.b});
    if (b.l < c.l) out.push_back(Box{b.l, c.t, c.l, c.b});
    if (c.r < b.r) out.push_back(Box{c.r, c.t, b.r, c.b});
  }
  pieces.swap(out);
}

struct Seen {
  uint32_t layout = 0;
  bool shown = false;
  int64_t ox = 0, oy = 0;
  Box area;
  std::vector<Box> pieces;  // empty: all of `area`
};

void workOut(HWND hwnd, Seen& s) {
  s.shown = false;
  s.pieces.clear();
  WindowRec* chain[kDepth];
  int n = 0;
  if (!windowArea(hwnd, s.ox, s.oy, s.area) || !chainOf(hwnd, chain, n)) return;
  s.shown = true;
  // Each level's origin on the screen: where its children's places count from.
  int64_t inner[kDepth + 1], innerY[kDepth + 1];
  inner[n] = innerY[n] = 0;
  for (int i = n - 1; i >= 0; --i) {
    inner[i] = inner[i + 1] + chain[i]->x;
    innerY[i] = innerY[i + 1] + chain[i]->y;
  }
  RegionHeader* r = region();
  if (!r) return;
  WindowRec* self = chain[0];
  WindowRec* top = chain[n - 1];
  uint64_t topKey = stackKey(*top);
  std::vector<Box> pieces{s.area};
  for (auto& c : r->windows) {
    if (!c.used || !c.visible || &c == self) continue;
    if (!c.parent) {
      // A top-level window above the window's own.
      if (&c != top && isTopLevel(*top) && isTopLevel(c) && stackKey(c) > topKey) subtract(pieces, rectOf(c, 0, 0));
      continue;
    }
    if (c.parent == addr32(self) && (self->style & WS_CLIPCHILDREN)) {
      subtract(pieces, rectOf(c, inner[0], innerY[0]));
      continue;
    }
    // A sibling above the window, or above a parent, at a level that keeps clear of its siblings.
    for (int i = 0; i + 1 < n; ++i)
      if (c.parent == chain[i]->parent && &c != chain[i] && (chain[i]->style & WS_CLIPSIBLINGS) &&
          stackKey(c) > stackKey(*chain[i])) {
        subtract(pieces, rectOf(c, inner[i + 1], innerY[i + 1]));
        break;
      }
  }
  if (pieces.size() == 1 && pieces[0].l == s.area.l && pieces[0].t == s.area.t && pieces[0].r == s.area.r &&
      pieces[0].b == s.area.b)
    return;
  if (pieces.empty()) {
    s.shown = false;
    return;
  }
  s.pieces.swap(pieces);
}

}  // namespace

bool windowArea(HWND hwnd, int64_t& ox, int64_t& oy, Box& area) {
  WindowRec* chain[kDepth];
  int n = 0;
  if (!chainOf(hwnd, chain, n)) return false;
  ox = oy = 0;
  area = Box{INT64_MIN / 4, INT64_MIN / 4, INT64_MAX / 4, INT64_MAX / 4};
  for (int i = n - 1; i >= 0; --i) {
    area = area.intersect(rectOf(*chain[i], ox, oy));
    ox += chain[i]->x;
    oy += chain[i]->y;
  }
  Screen* sc = screen();
  if (sc && sc->header->statusBar) area.t = std::max<int64_t>(area.t, sc->header->statusBarHeight);
  return !area.empty();
}

bool visibleArea(HWND hwnd, int64_t& ox, int64_t& oy, Box& area, const std::vector<Box>*& pieces) {
  static auto* seen = new std::unordered_map<HWND, Seen>;
  RegionHeader* r = region();
  if (!r) return false;
  uint32_t layout = __atomic_load_n(&r->layout, __ATOMIC_ACQUIRE);
  auto it = seen->find(hwnd);
  if (it == seen->end() || it->second.layout != layout) {
    if (it == seen->end()) {
      // Windows that went leave their entries behind: start again now and then.
      if (seen->size() >= 256) seen->clear();
      it = seen->emplace(hwnd, Seen{}).first;
    }
    workOut(hwnd, it->second);
    it->second.layout = layout;
  }
  const Seen& s = it->second;
  if (!s.shown) return false;
  ox = s.ox;
  oy = s.oy;
  area = s.area;
  pieces = s.pieces.empty() ? nullptr : &s.pieces;
  return true;
}

}  // namespace gdi
}  // namespace hs
