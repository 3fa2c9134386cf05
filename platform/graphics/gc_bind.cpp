// Graphics contexts: their state, the colours and the clip they put on a
// surface, and the display's facts.
#include "gc_bind.h"

#include <algorithm>
#include <new>

#include "font_bind.h"
#include "gc_colour_cache.h"
#include "gc_handle_set.h"
#include "window_list.h"

namespace varn {

namespace {

HandleSet<TGC>& live() {
  // Never destroyed: live objects stay reachable until the very end.
  static auto* set = new HandleSet<TGC>;
  return *set;
}

// Contexts that copied their font, and release it with themselves.
HandleSet<TGC>& ownsFont() {
  static auto* set = new HandleSet<TGC>;
  return *set;
}

}  // namespace

int offsetBy(int v, int64_t d) {
  // Summed in 64 bits and clamped: INT32_MAX - 10 plus 100 gives INT32_MAX instead of wrapping.
  return static_cast<int>(std::min<int64_t>(std::max<int64_t>(v + d, INT32_MIN), INT32_MAX));
}

// RGB565 to GDI: 0xF800 gives red 0xF8, green 0, blue 0; the low bits of each channel stay zero.
COLORREF gdiColour(int colour) { return RGB((colour >> 8) & 0xF8, (colour >> 3) & 0xFC, (colour << 3) & 0xFF); }

int colourOf(COLORREF colour) {
  // Keeps 5, 6 and 5 bits, so gdiColour followed by colourOf gives back the same RGB565 value.
  return (GetRValue(colour) & 0xF8) << 8 | (GetGValue(colour) & 0xFC) << 3 | GetBValue(colour) >> 3;
}

int blendColour(int source, int destination, int alpha) {
  auto channels = [](int v, int out[3]) {
    out[0] = (v >> 8) & 0xF8;
    out[1] = (v >> 3) & 0xFC;
    out[2] = (v & 0x1F) << 3;
  };
  int s[3], d[3], m[3];
  channels(source, s);
  channels(destination, d);
  // Example: red 0xF800 over black at alpha 128 gives 248*128/255 = 124, masked to 120, so 0x7800.
  for (int i = 0; i < 3; ++i) m[i] = (s[i] * alpha + d[i] * (255 - alpha)) / 255;
  return (m[0] & 0xF8) << 8 | (m[1] & 0xFC) << 3 | m[2] >> 3;
}

bool liveContext(const TGC* gc) { return live().has(gc); }

HDC contextSurface(const TGC* gc) {
  WindowObject* w = gc ? ownWindow(gc->window) : nullptr;
  return w ? w->surface : nullptr;
}

TGC* newContext(TWIN_Handle window) {
  WindowObject* w = ownWindow(window);
  if (!w) return nullptr;
  // The colour cache exists before any context can set a colour.
  ensureColourCache();
  TGC* gc = new (std::nothrow) TGC;
  if (!gc) return nullptr;
  gc->window = window;
  // The default font is selected into the window's surface so text draws with it from the start.
  gc->font = defaultFont();
  if (gc->font && gc->font->gdi && w->surface) SelectObject(w->surface, gc->font->gdi);
  live().add(gc);
  return gc;
}

TGC* createContext(TWIN_Handle window) {
  WindowObject* w = ownWindow(window);
  if (!w) return nullptr;
  // The window's own context is reused while it lives; newContext does not set w->gc.
  if (w->gc && liveContext(w->gc)) return w->gc;
  return newContext(window);
}

TGC* copyContext(TGC* gc) {
  if (!ownWindow(gc->window)) return nullptr;
  // Every field is copied, the font pointer included.
  TGC* copy = new (std::nothrow) TGC(*gc);
  if (!copy) return nullptr;
  TFONT* font = gc->font;
  // The default font, or a font that is not live, stays shared. Any other is remade with the same
  // face, size, style, window and spacing, so destroying one context never releases the other's
  // font.
  if (font != defaultFont() && liveFont(font)) {
    TFONT* twin = newFont(font->face, font->size, font->style, font->window);
    if (twin) {
      if (font->spacing) setCharSpacing(twin, font->spacing);
      HDC surface = contextSurface(gc);
      // replaced is what destroyContext selects back before it releases the twin.
      if (surface && twin->gdi) twin->replaced = SelectObject(surface, twin->gdi);
      copy->font = twin;
      ownsFont().add(copy);
    }
  }
  live().add(copy);
  return copy;
}

void destroyContext(TGC* gc) {
  // Only a live context is destroyed, so a second destroy does nothing.
  if (!live().remove(gc)) return;
  WindowObject* w = ownWindow(gc->window);
  // Clearing the window's pointer lets createContext make a fresh context later.
  if (w && w->gc == gc) w->gc = nullptr;
  if (ownsFont().remove(gc) && liveFont(gc->font)) {
    // The surface must not keep a font that is going away.
    HDC surface = contextSurface(gc);
    if (surface && gc->font->gdi && gc->font->replaced) SelectObject(surface, gc->font->replaced);
    releaseFont(gc->font);
  }
  delete gc;
}

int setForeground(TGC* gc, int colour) {
  if (colour < 0) return -9;
  if (colour == gc->transparent) return 1;
  makeColourCurrent(colour);
  return 1;
}

int setBackground(TGC* gc, int colour) {
  if (colour < 0) return -9;
  // SetBkColor runs only when the colour changes.
  if (colour != gc->background) {
    gc->background = colour;
    if (HDC surface = contextSurface(gc)) SetBkColor(surface, gdiColour(colour));
  }
  return 1;
}

int setBackgroundUse(TGC* gc, int use) {
  if (use != 0 && use != 1) return -9;
  gc->backgroundUse = static_cast<uint8_t>(use);
  // 1 fills behind text with the background colour (OPAQUE); 0 leaves what is there (TRANSPARENT).
  if (HDC surface = contextSurface(gc)) SetBkMode(surface, use ? OPAQUE : TRANSPARENT);
  return 1;
}

int setTransparent(TGC* gc, int colour) {
  // -1 clears the transparent colour; a colour equal to the current or background colour gives -9.
  if (colour < -1 || colour == currentColour() || colour == gc->background) return -9;
  gc->transparent = colour;
  return 1;
}

int setLineThickness(TGC* gc, int thickness) {
  if (thickness > 40) return -16;
  if (thickness < 0) return -9;
  if (thickness == gc->thickness) return 1;
  gc->thickness = thickness;
  remakePensAndBrushes(thickness);
  return 1;
}

int setOutline(TGC* gc, int colour) {
  if (colour < 0) return -1;
  if (colour == currentColour() || colour == gc->transparent) return -9;
  gc->outline = colour;
  return 1;
}

int setFont(TGC* gc, TFONT* font) {
  HDC surface = contextSurface(gc);
  // replaced is overwritten each time a font is selected here.
  if (surface && font->gdi) font->replaced = SelectObject(surface, font->gdi);
  // A font the context copied for itself goes when another takes its place:
  // the context must not release the program's font with itself later.
  if (font != gc->font && ownsFont().remove(gc) && liveFont(gc->font)) releaseFont(gc->font);
  gc->font = font;
  return 1;
}

TFONT* contextFont(const TGC* gc) { return liveFont(gc->font) ? gc->font : defaultFont(); }

void applyClip(const TGC* gc, HDC surface) {
  if (gc->clipX == -1) return;
  HRGN region =
      CreateRectRgn(gc->clipX, gc->clipY, offsetBy(gc->clipX, gc->clipWidth), offsetBy(gc->clipY, gc->clipHeight));
  SelectClipRgn(surface, region);
  // SelectClipRgn uses a copy of the region, so it can be deleted at once.
  DeleteObject(region);
}

int displayInfo(int screen, TGRP_DisplayInfo* info) {
  if (screen != 0) return -16;
  if (!info) return -1;
  HDC dc = GetDC(nullptr);
  int bits = GetDeviceCaps(dc, BITSPIXEL);
  info->bitsPerPixel = bits;
  info->depth = bits;
  info->width = GetDeviceCaps(dc, HORZRES);
  info->height = GetDeviceCaps(dc, VERTRES);
  // Example: 32 bits across 1920 pixels gives 7680 bytes per line.
  info->bytesPerLine = bits * info->width / 8;
  ReleaseDC(nullptr, dc);
  switch (bits) {
    case 16:
      info->pixelFormat = TGRP_FORMAT_RGB565;
      return 1;
    case 24:
      info->pixelFormat = TGRP_FORMAT_RGB24;
      return 1;
    case 32:
      info->pixelFormat = TGRP_FORMAT_RGB32;
      return 1;
    // Other depths give -1 with the other fields already filled.
    default:
      return -1;
  }
}

}  // namespace varn
