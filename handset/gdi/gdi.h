// The drawing services' insides: pixel surfaces, GDI objects, device contexts
// and the target one drawing call writes into.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "windows.h"

namespace hs {
namespace gdi {

// A rectangle of pixels, right and bottom exclusive. 64-bit so that no
// argument of a drawing call overflows on its way to the clip.
struct Box {
  int64_t l = 0, t = 0, r = 0, b = 0;
  bool empty() const { return r <= l || b <= t; }
  Box intersect(const Box& o) const;
  Box moved(int64_t dx, int64_t dy) const { return Box{l + dx, t + dy, r + dx, b + dy}; }
};

// How pixels hold colours: depth and, for 16 and 32 bits, colour masks.
struct Format {
  int bpp = 16;
  uint32_t mask[3] = {0xF800, 0x07E0, 0x001F};  // red, green, blue
  int shift[3] = {11, 5, 0};
  int bits[3] = {5, 6, 5};
  // Fills shifts and widths from the masks; false for masks that are not
  // contiguous or overlap.
  bool setMasks(uint32_t red, uint32_t green, uint32_t blue);
  bool operator==(const Format& o) const;
};

// Pixels in memory: `bits` is the top row; `stride` goes one row down
// (negative for bottom-up bitmaps).
struct Surface {
  uint8_t* bits = nullptr;
  int32_t width = 0, height = 0;
  ptrdiff_t stride = 0;
  Format format;

  Box bounds() const { return Box{0, 0, width, height}; }
  uint8_t* row(int64_t y) const { return bits + y * stride; }
  uint32_t pixelOf(COLORREF color) const;
  COLORREF colorOf(uint32_t pixel) const;
  // Callers keep (x, y) inside the surface.
  uint32_t get(int64_t x, int64_t y) const;
  void put(int64_t x, int64_t y, uint32_t pixel) const;
  // Fills `area` (clipped to `clip` and the surface) with one pixel value.
  void fill(const Box& clip, Box area, uint32_t pixel) const;
  // Mixes `color` into the pixel at (x, y) with a coverage of 0..255.
  void blend(int64_t x, int64_t y, COLORREF color, int coverage) const;
};

// Bytes per row of a bitmap: rows are padded to four bytes.
int64_t rowBytes(int64_t width, int bpp);

enum class Kind { Pen, Brush, Font, Bitmap, Region };

struct RealFont;

// A GDI object. A deleted object that a device context still holds lives on
// until it is selected out; its handle is gone at once.
struct Object {
  explicit Object(Kind k) : kind(k) {}
  virtual ~Object() = default;
  const Kind kind;
  bool stock = false;
  bool deleted = false;
  int selected = 0;  // device contexts holding it
};

struct Pen : Object {
  Pen() : Object(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
};

struct Brush : Object {
  Brush() : Object(Kind::Brush) {}
  bool hollow = false;
  COLORREF color = 0;
};

struct Font : Object {
  Font() : Object(Kind::Font) {}
  LOGFONTW logFont{};
  std::shared_ptr<RealFont> real;
};

struct Bitmap : Object {
  Bitmap() : Object(Kind::Bitmap) {}
  ~Bitmap() override;
  Surface surface;
  BITMAPINFOHEADER header{};
  uint8_t* storage = nullptr;  // owned pixels
};

struct Region : Object {
  Region() : Object(Kind::Region) {}
  RECT rect{};
};

enum class DcKind { Screen, Window, Memory };

struct Dc {
  DcKind kind = DcKind::Screen;
  HWND hwnd = nullptr;
  Bitmap* bitmap = nullptr;  // memory device contexts
  Pen* pen = nullptr;
  Brush* brush = nullptr;
  Font* font = nullptr;
  bool clipped = false;
  Box clip;  // device coordinates, when clipped
  COLORREF textColor = 0;
  COLORREF bkColor = 0xFFFFFF;
  int bkMode = OPAQUE;
  int charExtra = 0;
  POINT pos{0, 0};
};

// What one drawing call writes into: the surface, where the device
// context's origin lies on it, and the clip in surface coordinates (inside
// the surface). `screen` marks the handset's screen. A window that other
// windows cover draws on several rectangles, `pieces` (their bounds are the
// clip); one at a time they become the clip (see eachPiece).
struct Target {
  Surface surface;
  int64_t ox = 0, oy = 0;
  Box clip;
  bool screen = false;
  std::vector<Box> pieces;
  // A rectangle of device coordinates in surface coordinates.
  Box toSurface(const Box& b) const { return b.moved(ox, oy); }
  // Whether the surface pixel (x, y) may be drawn.
  bool holds(int64_t x, int64_t y) const;
};

// Runs `draw` with each rectangle the target may draw on as its clip.
template <typename F>
void eachPiece(Target& t, F&& draw) {
  if (t.pieces.empty()) {
    draw();
    return;
  }
  Box whole = t.clip;
  for (const Box& p : t.pieces) {
    t.clip = p;
    draw();
  }
  t.clip = whole;
}

// Every GDI call of a process runs under this lock.
std::recursive_mutex& lock();
using Guard = std::lock_guard<std::recursive_mutex>;

// Live handles only; null for anything else.
Dc* dcOf(HDC hdc);
Object* objectOf(HGDIOBJ handle);
template <typename T>
T* objectAs(HGDIOBJ handle, Kind k) {
  Object* o = objectOf(handle);
  return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}
HGDIOBJ handleOf(Object* o);

// A device context's field: set (the old value back) or read; `none` for a
// handle that is not a live device context.
template <typename T>
T exchange(HDC hdc, T Dc::*field, T value, T none) {
  std::lock_guard<std::recursive_mutex> g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc) return none;
  T old = dc->*field;
  dc->*field = value;
  return old;
}
template <typename T>
T read(HDC hdc, T Dc::*field, T none) {
  std::lock_guard<std::recursive_mutex> g(lock());
  Dc* dc = dcOf(hdc);
  return dc ? dc->*field : none;
}
// Registers a new object and gives its handle.
HGDIOBJ adopt(Object* o);
// A selection ends: a deleted object whose last holder let go is freed.
void unselect(Object* o);

// The stock objects a new device context starts with.
Pen* defaultPen();
Brush* defaultBrush();
Font* defaultFont();
Bitmap* defaultBitmap();

// Resolves the device context for one call; false when there is nothing to
// draw on (a hidden or gone window, an empty clip). For a source the clip is
// where it has pixels to read, whatever clip the context has.
bool target(Dc* dc, Target& out, bool source = false);
// Where a window lies on the screen (its origin) and the part of the screen
// inside it and all its parents, all of them shown; false when there is none.
bool windowArea(HWND hwnd, int64_t& ox, int64_t& oy, Box& area);
// The same with the windows above it cut out: `pieces` null when none
// covers any of `area`, else the rectangles left (valid until the next call).
bool visibleArea(HWND hwnd, int64_t& ox, int64_t& oy, Box& area, const std::vector<Box>*& pieces);
// The screen's pixels as they are now (orientation included); false without a handset.
bool screenSurface(Surface& out);
// After a call drew on the screen.
void drewOn(const Target& t);
// The pixels to read from a device context or bitmap handle (TransparentImage takes either).
bool sourceOf(HANDLE handle, Target& out);

// Lines with the pen's width, the end point left out.
void drawLine(const Target& t, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t pixel, int width);

}  // namespace gdi
}  // namespace hs
