// GDI objects of a process: pens, brushes, bitmaps (DIB sections) and
// regions, the stock objects, and their handles, checked on every use.
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "gdi.h"
#include "internal.h"

namespace hs {
namespace gdi {
namespace {

// The set of every registered object; a handle is valid only while its object is in it. It is
// allocated and never freed, so lookups during exit still work.
std::unordered_set<Object*>& live() {
  static auto* s = new std::unordered_set<Object*>;
  return *s;
}

// Stock objects are registered like any other, but DeleteObject leaves them alone.
template <typename T>
T* stock(T* o) {
  o->stock = true;
  live().insert(o);
  return o;
}

Brush* solidBrush(COLORREF c, bool hollow = false) {
  auto* b = new Brush;
  b->color = c;
  b->hollow = hollow;
  return stock(b);
}

Pen* pen(int style, COLORREF c) {
  auto* p = new Pen;
  p->style = style;
  p->color = c;
  return stock(p);
}

// The largest bitmap the handset makes: far above any screen, far below
// what would overflow the size arithmetic.
constexpr int64_t kMaxBitmapBytes = 256ll << 20;

}  // namespace

// Never freed, so the exit handler that takes it, such as finishFontconfig, still finds it valid.
std::recursive_mutex& lock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

Bitmap::~Bitmap() { std::free(storage); }

// A handle is the object's address, accepted only while that address is in the live set; stale or
// foreign handles give null.
Object* objectOf(HGDIOBJ handle) {
  auto* o = static_cast<Object*>(handle);
  return o && live().count(o) ? o : nullptr;
}

HGDIOBJ handleOf(Object* o) { return o; }

HGDIOBJ adopt(Object* o) {
  live().insert(o);
  return o;
}

// Each selection into a device context adds to `selected`; when the last holder lets go of an
// object DeleteObject marked deleted, it is freed here.
void unselect(Object* o) {
  if (!o) return;
  --o->selected;
  if (o->deleted && o->selected <= 0) delete o;
}

Pen* defaultPen() {
  static Pen* p = pen(PS_SOLID, RGB(0, 0, 0));
  return p;
}

Brush* defaultBrush() {
  static Brush* b = solidBrush(RGB(255, 255, 255));
  return b;
}

Bitmap* defaultBitmap() {
  static Bitmap* b = [] {
    auto* bm = new Bitmap;
    // One pixel at 16 bits padded to a four-byte row, zeroed, so a new memory device context has a
    // valid 1x1 surface.
    bm->storage = static_cast<uint8_t*>(std::calloc(1, 4));
    bm->surface.bits = bm->storage;
    bm->surface.width = bm->surface.height = 1;
    bm->surface.stride = 4;
    // The header describes the same 1x1, 16-bit bitfield layout as the surface's default format,
    // with a four-byte image.
    bm->header = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 1, 1, 1, 16, BI_BITFIELDS, 4, 0, 0, 0, 0};
    return stock(bm);
  }();
  return b;
}

}  // namespace gdi
}  // namespace hs

using namespace hs::gdi;

extern "C" {

HGDIOBJ GetStockObject(int index) {
  Guard g(lock());
  // The stock objects are made once, under the lock; the white brush is the same object new device
  // contexts start with.
  static Brush* brushes[5] = {defaultBrush(), solidBrush(RGB(192, 192, 192)), solidBrush(RGB(128, 128, 128)),
                              solidBrush(RGB(64, 64, 64)), solidBrush(RGB(0, 0, 0))};
  static Brush* hollow = solidBrush(0, true);
  static Pen* white = pen(PS_SOLID, RGB(255, 255, 255));
  static Pen* none = pen(PS_NULL, 0);
  switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
      // WHITE_BRUSH through BLACK_BRUSH are 0 to 4 in the Windows headers, so the index picks the
      // array entry directly.
      return brushes[index];
    case NULL_BRUSH:
      return hollow;
    case WHITE_PEN:
      return white;
    case BLACK_PEN:
      return defaultPen();
    case NULL_PEN:
      return none;
    case SYSTEM_FONT:
    case DEFAULT_GUI_FONT:
      return defaultFont();
    default:
      return nullptr;
  }
}

BOOL DeleteObject(HGDIOBJ handle) {
  Guard g(lock());
  Object* o = objectOf(handle);
  if (!o) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Deleting a stock object reports success and changes nothing.
  if (o->stock) return TRUE;
  // The handle stops working at once; an object still selected somewhere lives until unselect
  // releases it.
  live().erase(o);
  o->deleted = true;
  if (o->selected <= 0) delete o;
  return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  Guard g(lock());
  auto* p = new Pen;
  // Every style other than PS_NULL is drawn solid, widths below 1 become 1, and the top byte of
  // the colour is dropped.
  p->style = style == PS_NULL ? PS_NULL : PS_SOLID;
  p->width = width < 1 ? 1 : width;
  p->color = color & 0xFFFFFF;
  return static_cast<HPEN>(adopt(p));
}

HBRUSH CreateSolidBrush(COLORREF color) {
  Guard g(lock());
  auto* b = new Brush;
  b->color = color & 0xFFFFFF;
  return static_cast<HBRUSH>(adopt(b));
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  Guard g(lock());
  auto* r = new Region;
  // The corners are put in order: (10, 20, 0, 5) becomes left 0, top 5, right 10, bottom 20.
  r->rect = RECT{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  return static_cast<HRGN>(adopt(r));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  if (!rect) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom);
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE, DWORD) {
  // Cleared first, so every failure leaves the caller's pointer null.
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const BITMAPINFOHEADER& h = info->bmiHeader;
  Format f;
  f.bpp = h.biBitCount;
  // INT32_MIN is excluded because its negation, needed for top-down heights, does not fit in 32
  // bits.
  bool ok = h.biWidth > 0 && h.biHeight != 0 && h.biHeight != INT32_MIN && h.biPlanes == 1;
  uint32_t masks[3];
  std::memcpy(masks, info->bmiColors, sizeof masks);
  if (ok && h.biCompression == BI_BITFIELDS && (f.bpp == 16 || f.bpp == 32)) {
    // Masks of 0 ask for the depth's usual layout.
    if (masks[0] || masks[1] || masks[2])
      ok = f.setMasks(masks[0], masks[1], masks[2]);
    else
      ok = f.bpp == 16 ? f.setMasks(0xF800, 0x07E0, 0x001F) : f.setMasks(0xFF0000, 0xFF00, 0xFF);
  } else if (ok && h.biCompression == BI_RGB && (f.bpp == 16 || f.bpp == 24 || f.bpp == 32)) {
    // BI_RGB has fixed layouts: 5-5-5 for 16 bits and 8-8-8 for 24 and 32.
    ok = f.bpp == 16 ? f.setMasks(0x7C00, 0x03E0, 0x001F) : f.setMasks(0xFF0000, 0xFF00, 0xFF);
  } else {
    ok = false;
  }
  if (!ok) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
  int64_t stride = rowBytes(h.biWidth, f.bpp);
  // The size is checked in 64 bits before allocating; for example, 240 pixels at 16 bits is 480
  // bytes a row, times 320 rows is 153600 bytes.
  if (stride * height > kMaxBitmapBytes) {
    hs::setError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* storage = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride * height), 1));
  if (!storage) {
    hs::setError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // The lock is taken only once the pixels exist; until then the call touches no shared state.
  Guard g(lock());
  auto* bm = new Bitmap;
  bm->storage = storage;
  bm->header = h;
  bm->header.biSize = sizeof(BITMAPINFOHEADER);
  bm->header.biSizeImage = static_cast<DWORD>(stride * height);
  Surface& s = bm->surface;
  s.format = f;
  s.width = h.biWidth;
  s.height = static_cast<int32_t>(height);
  // A negative height is top-down, with the first row at the start of storage; otherwise the top
  // row is the last one in storage and the stride steps backwards.
  s.stride = h.biHeight < 0 ? stride : -stride;
  s.bits = h.biHeight < 0 ? storage : storage + (height - 1) * stride;
  if (bits) *bits = storage;
  return static_cast<HBITMAP>(adopt(bm));
}

int GetObjectW(HGDIOBJ handle, int size, LPVOID out) {
  Guard g(lock());
  Object* o = objectOf(handle);
  if (!o) return 0;
  if (auto* bm = dynamic_cast<Bitmap*>(o)) {
    BITMAP b{0, bm->surface.width, bm->header.biHeight, static_cast<LONG>(rowBytes(bm->surface.width, bm->surface.format.bpp)),
             1, static_cast<WORD>(bm->surface.format.bpp), bm->storage};
    // With no buffer, a bitmap reports the DIBSECTION size; with a buffer, it gets a DIBSECTION if
    // that fits, else a BITMAP if that fits, else 0.
    if (!out) return sizeof(DIBSECTION);
    if (size >= static_cast<int>(sizeof(DIBSECTION))) {
      DIBSECTION ds{};
      ds.dsBm = b;
      ds.dsBmih = bm->header;
      for (int i = 0; i < 3; ++i) ds.dsBitfields[i] = bm->surface.format.mask[i];
      std::memcpy(out, &ds, sizeof ds);
      return sizeof ds;
    }
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    std::memcpy(out, &b, sizeof b);
    return sizeof b;
  }
  if (auto* f = dynamic_cast<Font*>(o)) {
    if (!out) return sizeof(LOGFONTW);
    if (size < static_cast<int>(sizeof(LOGFONTW))) return 0;
    std::memcpy(out, &f->logFont, sizeof(LOGFONTW));
    return sizeof(LOGFONTW);
  }
  // Pens, brushes and regions report nothing.
  return 0;
}

}  // extern "C"
