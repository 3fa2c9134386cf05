// Text of the graphics contexts: multibyte and UTF-8 text at a point, text
// laid out in a rectangle, each optionally outlined.
#include <cstdint>
#include <string>

#include "fb_bind.h"
#include "font_bind.h"
#include "gc_bind.h"
#include "gc_colour_cache.h"

namespace varn {

namespace {

// The eight neighbours of a point, for outlined text.
constexpr int kAround[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

// True only when the context has an outline colour (anything but -1) and a font whose style
// carries the outline bit; the callers then draw the text once at each of the eight offsets in
// kAround in the outline colour before the main pass.
bool outlined(const TGC* gc, const TFONT* font) {
  return gc->outline != -1 && font && (font->style & TFONT_STYLE_OUTLINE);
}

// The context's font, colours and background mode on the surface for one
// text call; the previous font and text colour come back afterwards, and the
// surface is left in opaque mode.
class TextState {
 public:
  // The font is selected only when it has a GDI object, so previousFont_ stays null otherwise and
  // the destructor leaves the surface's font alone.
  TextState(HDC dc, const TGC* gc) : dc_(dc), font_(contextFont(gc)) {
    if (font_ && font_->gdi) previousFont_ = SelectObject(dc, font_->gdi);
    previousText_ = GetTextColor(dc);
    previousBack_ = SetBkColor(dc, gdiColour(gc->background));
    SetBkMode(dc, gc->backgroundUse ? OPAQUE : TRANSPARENT);
  }
  // Restores background colour, text colour and font, but sets the background mode to opaque
  // rather than to its earlier value, which is never saved.
  ~TextState() {
    SetBkMode(dc_, OPAQUE);
    SetBkColor(dc_, previousBack_);
    SetTextColor(dc_, previousText_);
    if (previousFont_) SelectObject(dc_, previousFont_);
  }
  TextState(const TextState&) = delete;
  TextState& operator=(const TextState&) = delete;
  const TFONT* font() const { return font_; }

 private:
  HDC dc_;
  const TFONT* font_;
  HGDIOBJ previousFont_ = nullptr;
  COLORREF previousText_, previousBack_;
};

void drawWide(HDC dc, const TGC* gc, int x, int y, const std::u16string& text, int count) {
  // A negative count, or one beyond the converted text, draws the whole text: count -1 over five
  // UTF-16 units draws five.
  size_t n = count < 0 || static_cast<size_t>(count) > text.size() ? text.size() : static_cast<size_t>(count);
  TextState state(dc, gc);
  // The outline pass comes first so the main pass in the current colour lands on top of it.
  if (outlined(gc, state.font())) {
    SetTextColor(dc, gdiColour(gc->outline));
    for (const auto& d : kAround)
      ExtTextOutW(dc, offsetBy(x, d[0]), offsetBy(y, d[1]), 0, nullptr, text.data(), static_cast<UINT>(n), nullptr);
  }
  SetTextColor(dc, gdiColour(currentColour()));
  ExtTextOutW(dc, x, y, 0, nullptr, text.data(), static_cast<UINT>(n), nullptr);
}

// Word breaking is always on; right wins over centre and bottom over middle when both are set, and
// with no flags the text is laid out left and top.
UINT layoutFlags(int flags) {
  UINT format = DT_WORDBREAK;
  if (flags & TGRP_ALIGN_RIGHT)
    format |= DT_RIGHT;
  else if (flags & TGRP_ALIGN_CENTER)
    format |= DT_CENTER;
  if (flags & TGRP_ALIGN_BOTTOM)
    format |= DT_BOTTOM;
  else if (flags & TGRP_ALIGN_MIDDLE)
    format |= DT_VCENTER;
  return format;
}

}  // namespace

void drawString(TFB* fb, int x, int y, const char* text, int length, TGC* gc) {
  HDC dc = beginDrawing(fb, gc);
  if (!dc || !text || hiddenByTransparent(gc)) return;
  // The span limits how many bytes are converted, and its character count becomes the count that
  // drawWide caps to the converted length.
  TextSpan span = multibyteSpan(text, length);
  drawWide(dc, gc, x, y, wideOfMultibyte(text, span.bytes), span.characters);
}

void drawUtf8String(TFB* fb, int x, int y, const char* text, int length, TGC* gc) {
  HDC dc = beginDrawing(fb, gc);
  if (!dc || !text || hiddenByTransparent(gc)) return;
  // The length is not given to the conversion; it only caps how many UTF-16 units drawWide draws,
  // and a negative length draws them all.
  drawWide(dc, gc, x, y, wideOfUtf8(text), length);
}

int drawStringInArea(TFB* fb, int x, int y, int width, int height, const char* text, int length, int flags, TGC* gc) {
  HDC dc = beginDrawing(fb, gc);
  // Returns 1 when both handles are live but there is no surface, and -1 when either handle is not
  // live.
  if (!dc) return liveFrameBuffer(fb) && liveContext(gc) ? 1 : -1;
  if (!text) return 1;
  std::u16string wide = wideOfMultibyte(text, multibyteSpan(text, length).bytes);
  UINT format = layoutFlags(flags);
  // Each outline rectangle keeps this right and bottom and moves only its top-left corner, so the
  // offset (1, 1) makes it one pixel narrower and shorter.
  LONG right = offsetBy(x, width), bottom = offsetBy(y, height);
  TextState state(dc, gc);
  if (outlined(gc, state.font())) {
    SetTextColor(dc, gdiColour(gc->outline));
    for (const auto& d : kAround) {
      RECT r{offsetBy(x, d[0]), offsetBy(y, d[1]), right, bottom};
      DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, format);
    }
  }
  SetTextColor(dc, gdiColour(currentColour()));
  RECT r{x, y, right, bottom};
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r, format);
  return 1;
}

}  // namespace varn
