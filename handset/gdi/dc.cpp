// Device contexts: the screen's, a window's part of the screen, and memory
// contexts holding a bitmap; what is selected into them, their one-rectangle
// clip and their drawing state.
#include <algorithm>
#include <unordered_set>
#include <vector>

#include "gdi.h"
#include "internal.h"
#include "region.h"
#include "screen.h"

namespace hs {
namespace gdi {
namespace {

// Holds every Dc that newDc made and freeDc has not yet erased. dcOf checks each handle against
// this set, so an HDC that was never issued or was already freed resolves to nullptr instead of
// being dereferenced.
std::unordered_set<Dc*>& live() {
  static auto* s = new std::unordered_set<Dc*>;
  return *s;
}

// Puts o into slot and keeps the selected counts right. The new object is counted before the old
// one goes through unselect. Choosing the object already in the slot changes nothing, and a null o
// only empties the slot.
template <typename T>
void choose(T*& slot, T* o) {
  if (slot == o) return;
  if (o) ++o->selected;
  T* old = slot;
  slot = o;
  unselect(old);
}

// Every context starts with the default pen, brush and font, and a memory context also gets the
// default bitmap. Drawing code therefore reads dc->pen, dc->brush, dc->font and a memory context's
// dc->bitmap without null checks.
HDC newDc(DcKind kind, HWND hwnd) {
  auto* dc = new Dc;
  dc->kind = kind;
  dc->hwnd = hwnd;
  choose(dc->pen, defaultPen());
  choose(dc->brush, defaultBrush());
  choose(dc->font, defaultFont());
  if (kind == DcKind::Memory) choose(dc->bitmap, defaultBitmap());
  live().insert(dc);
  return reinterpret_cast<HDC>(dc);
}

// The Dc is erased from live first so its handle stops resolving. Then every slot is emptied so
// each selected object is unselected before the Dc is deleted.
void freeDc(Dc* dc) {
  live().erase(dc);
  choose(dc->pen, static_cast<Pen*>(nullptr));
  choose(dc->brush, static_cast<Brush*>(nullptr));
  choose(dc->font, static_cast<Font*>(nullptr));
  choose(dc->bitmap, static_cast<Bitmap*>(nullptr));
  delete dc;
}

}  // namespace

// Returns false when there is no screen. Only a depth of 32 gets channel masks here (0xFF0000,
// 0xFF00, 0xFF); other depths keep the masks of a default Format.
bool screenSurface(Surface& s) {
  Screen* sc = screen();
  if (!sc) return false;
  s.bits = sc->pixels;
  s.width = sc->header->width;
  s.height = sc->header->height;
  s.stride = sc->header->stride;
  s.format = Format{};
  s.format.bpp = sc->header->depth;
  if (s.format.bpp == 32) s.format.setMasks(0xFF0000, 0xFF00, 0xFF);
  return true;
}

Dc* dcOf(HDC hdc) {
  auto* dc = reinterpret_cast<Dc*>(hdc);
  return dc && live().count(dc) ? dc : nullptr;
}

// Works out where a context may draw, in surface coordinates. A memory context uses its bitmap's
// whole surface and the screen context uses the whole screen. A window context also gets its
// offset in ox/oy and is cut to its window. When drawing, it uses the visible part, which may come
// as several pieces. Returns false when nothing is left.
bool target(Dc* dc, Target& out, bool source) {
  out = Target{};
  Box area;
  const std::vector<Box>* pieces = nullptr;
  if (dc->kind == DcKind::Memory) {
    out.surface = dc->bitmap->surface;
    area = out.surface.bounds();
  } else {
    if (!screenSurface(out.surface)) return false;
    out.screen = true;
    area = out.surface.bounds();
    if (dc->kind == DcKind::Window) {
      Box win;
      // A source is read wherever the window has pixels, covered or not.
      if (source) {
        if (!windowArea(dc->hwnd, out.ox, out.oy, win)) return false;
      } else if (!visibleArea(dc->hwnd, out.ox, out.oy, win, pieces)) {
        return false;
      }
      area = area.intersect(win);
    }
  }
  // A source is read wherever it has pixels; its clip limits drawing only.
  if (dc->clipped && !source) area = area.intersect(out.toSurface(dc->clip));
  // Clamping to the surface bounds keeps every later write inside bits, whatever the window or
  // clip box says.
  out.clip = area.intersect(out.surface.bounds());
  if (out.clip.empty()) return false;
  if (!pieces) return true;
  // The pieces are cut to the clip, and the clip becomes the bounding box of those that survive.
  // For example, pieces {0,0,10,10} and {20,0,30,10} give the clip {0,0,30,10}, with both pieces
  // kept for holds and eachPiece.
  Box bounds;
  for (const Box& p : *pieces) {
    Box b = p.intersect(out.clip);
    if (b.empty()) continue;
    bounds = out.pieces.empty() ? b : Box{std::min(bounds.l, b.l), std::min(bounds.t, b.t), std::max(bounds.r, b.r),
                                          std::max(bounds.b, b.b)};
    out.pieces.push_back(b);
  }
  out.clip = bounds;
  // One surviving piece is the same as the bounding box, so the list is dropped and callers see a
  // plain single-rectangle target.
  if (out.pieces.size() == 1) out.pieces.clear();
  return !out.clip.empty();
}

// A point counts only when it is inside the clip and, if there are pieces, inside at least one of
// them.
bool Target::holds(int64_t x, int64_t y) const {
  auto in = [x, y](const Box& b) { return x >= b.l && x < b.r && y >= b.t && y < b.b; };
  if (!in(clip)) return false;
  return pieces.empty() || std::any_of(pieces.begin(), pieces.end(), in);
}

void drewOn(const Target& t) {
  if (t.screen) screenChanged();
}

// Accepts either a device context or a bitmap handle. A bitmap is read over its whole surface with
// zero offsets.
bool sourceOf(HANDLE handle, Target& out) {
  if (Dc* dc = dcOf(static_cast<HDC>(handle))) return target(dc, out, true);
  if (auto* bm = objectAs<Bitmap>(handle, Kind::Bitmap)) {
    out = Target{};
    out.surface = bm->surface;
    out.clip = out.surface.bounds();
    return true;
  }
  return false;
}

}  // namespace gdi
}  // namespace hs

using namespace hs::gdi;

extern "C" {

// A null hwnd gives the whole-screen context. This fails when no screen exists.
HDC GetDC(HWND hwnd) {
  Guard g(lock());
  if (hwnd && !hs::windowOf(hwnd)) {
    hs::setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  if (!hs::screen()) {
    hs::setError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return newDc(hwnd ? DcKind::Window : DcKind::Screen, hwnd);
}

// Memory contexts return 0 here and can only be freed by DeleteDC. The window argument is not
// used.
int ReleaseDC(HWND, HDC hdc) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc || dc->kind == DcKind::Memory) return 0;
  freeDc(dc);
  return 1;
}

// The given hdc is only validated. The new context is always a memory context holding the default
// bitmap.
HDC CreateCompatibleDC(HDC hdc) {
  Guard g(lock());
  if (hdc && !dcOf(hdc)) {
    hs::setError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return newDc(DcKind::Memory, nullptr);
}

BOOL DeleteDC(HDC hdc) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  freeDc(dc);
  return TRUE;
}

// Unlisted indexes, an unknown hdc or a missing screen all give 0.
int GetDeviceCaps(HDC hdc, int index) {
  Guard g(lock());
  hs::Screen* sc = hs::screen();
  if (!dcOf(hdc) || !sc) return 0;
  switch (index) {
    case HORZRES:
      return sc->header->width;
    case VERTRES:
      return sc->header->height;
    case BITSPIXEL:
      return sc->header->depth;
    case PLANES:
      return 1;
    case LOGPIXELSX:
    case LOGPIXELSY:
      return 192;
    default:
      return 0;
  }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ handle) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  Object* o = objectOf(handle);
  if (!dc || !o) {
    hs::setError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  HGDIOBJ old = nullptr;
  switch (o->kind) {
    case Kind::Pen:
      old = handleOf(dc->pen);
      choose(dc->pen, static_cast<Pen*>(o));
      break;
    case Kind::Brush:
      old = handleOf(dc->brush);
      choose(dc->brush, static_cast<Brush*>(o));
      break;
    case Kind::Font:
      old = handleOf(dc->font);
      choose(dc->font, static_cast<Font*>(o));
      break;
    case Kind::Bitmap: {
      // A bitmap lives in one memory context at a time.
      auto* bm = static_cast<Bitmap*>(o);
      // This fails for a context that is not a memory context, or for a non-stock bitmap that is
      // selected somewhere else. Reselecting the bitmap this context already holds is allowed.
      if (dc->kind != DcKind::Memory || (bm != dc->bitmap && bm->selected > 0 && !bm->stock)) {
        hs::setError(ERROR_INVALID_PARAMETER);
        return nullptr;
      }
      old = handleOf(dc->bitmap);
      choose(dc->bitmap, bm);
      break;
    }
    // A region is handed to SelectClipRgn. What comes back is its region-kind integer cast to a
    // handle, not an object handle.
    case Kind::Region:
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(SelectClipRgn(hdc, static_cast<HRGN>(handle))));
  }
  // The object given back may have been deleted meanwhile: its handle is gone.
  return objectOf(old) ? old : nullptr;
}

// A null region removes the clip. Otherwise only the region's rect is kept, as one rectangle.
int SelectClipRgn(HDC hdc, HRGN region) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc) return ERROR;
  if (!region) {
    dc->clipped = false;
    return SIMPLEREGION;
  }
  auto* r = objectAs<Region>(region, Kind::Region);
  if (!r) return ERROR;
  dc->clipped = true;
  dc->clip = Box{r->rect.left, r->rect.top, r->rect.right, r->rect.bottom};
  return dc->clip.empty() ? NULLREGION : SIMPLEREGION;
}

// The first call sets the clip, and later calls narrow it. For example, {0,0,100,100} followed by
// (50,50,200,200) leaves {50,50,100,100}.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc) return ERROR;
  Box b{left, top, right, bottom};
  dc->clip = dc->clipped ? dc->clip.intersect(b) : (b.empty() ? Box{} : b);
  dc->clipped = true;
  return dc->clip.empty() ? NULLREGION : SIMPLEREGION;
}

// This reports the drawing clip moved back into the context's own coordinates by subtracting
// ox/oy. With several visible pieces, it is their bounding box.
int GetClipBox(HDC hdc, RECT* rect) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc || !rect) return ERROR;
  Target t;
  if (!target(dc, t)) {
    *rect = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  Box b = t.clip.moved(-t.ox, -t.oy);
  *rect = RECT{static_cast<LONG>(b.l), static_cast<LONG>(b.t), static_cast<LONG>(b.r), static_cast<LONG>(b.b)};
  return SIMPLEREGION;
}

// Only the low 24 bits of the colour are stored.
COLORREF SetTextColor(HDC hdc, COLORREF color) { return exchange(hdc, &Dc::textColor, color & 0xFFFFFF, CLR_INVALID); }
COLORREF GetTextColor(HDC hdc) { return read(hdc, &Dc::textColor, CLR_INVALID); }
COLORREF SetBkColor(HDC hdc, COLORREF color) { return exchange(hdc, &Dc::bkColor, color & 0xFFFFFF, CLR_INVALID); }
COLORREF GetBkColor(HDC hdc) { return read(hdc, &Dc::bkColor, CLR_INVALID); }

// A mode other than OPAQUE or TRANSPARENT returns 0 and leaves the context unchanged.
int SetBkMode(HDC hdc, int mode) {
  if (mode != OPAQUE && mode != TRANSPARENT) return 0;
  return exchange(hdc, &Dc::bkMode, mode, 0);
}

int GetBkMode(HDC hdc) { return read(hdc, &Dc::bkMode, 0); }

// The position set here is where the next LineTo starts.
BOOL MoveToEx(HDC hdc, int x, int y, POINT* previous) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc) return FALSE;
  if (previous) *previous = dc->pos;
  dc->pos = POINT{x, y};
  return TRUE;
}

}  // extern "C"
