// Exported graphics contexts, drawing primitives and the display query.
#include "font_bind.h"
#include "gc_bind.h"
#include "gc_colour_cache.h"
#include "varn_graphics.h"

using varn::liveContext;

extern "C" {

TGC* TGC_CreateGC(TWIN_Handle window) { return varn::createContext(window); }

void TGC_DestroyGC(TGC* gc) { varn::destroyContext(gc); }

// Null for a context that is not live or whose window is gone; the copy gets its own font unless
// it uses the default one.
TGC* TGC_CopyGC(TGC* gc) { return liveContext(gc) ? varn::copyContext(gc) : nullptr; }

// The foreground is the process's current colour in the colour cache, shared by every context; a
// colour equal to this context's transparent colour is ignored.
int TGC_SetForeGroundColor(TGC* gc, int colour) { return liveContext(gc) ? varn::setForeground(gc, colour) : -1; }

// Reads that shared current colour, not a field of this context.
int TGC_GetForeGroundColor(TGC* gc) { return liveContext(gc) ? varn::currentColour() : -9; }

int TGC_SetBackGroundColor(TGC* gc, int colour) { return liveContext(gc) ? varn::setBackground(gc, colour) : -1; }

int TGC_GetBackGroundColor(TGC* gc) { return liveContext(gc) ? gc->background : -9; }

int TGC_SetBackGroundColorUse(TGC* gc, int use) { return liveContext(gc) ? varn::setBackgroundUse(gc, use) : -1; }

// For a context that is not live this is -9 cast to uint8_t, which is 247.
uint8_t TGC_GetBackGroundColorUse(TGC* gc) { return liveContext(gc) ? gc->backgroundUse : static_cast<uint8_t>(-9); }

int TGC_SetAlpha(TGC* gc, int alpha) {
  if (!liveContext(gc)) return -1;
  // Only stored here; blendColour weighs the source by alpha/255, so 255 is opaque.
  if (alpha < 0 || alpha > 255) return -9;
  gc->alpha = alpha;
  return 1;
}

int TGC_GetAlpha(TGC* gc) { return liveContext(gc) ? gc->alpha : -9; }

int TGC_SetTransColor(TGC* gc, int colour) { return liveContext(gc) ? varn::setTransparent(gc, colour) : -1; }

int TGC_GetTransColor(TGC* gc) { return liveContext(gc) ? gc->transparent : -9; }

int TGC_SetLineAttribute(TGC* gc, int attribute) {
  if (!liveContext(gc)) return -1;
  // 0 is solid, 1 dotted; anything else gives -9.
  if (attribute != 0 && attribute != 1) return -9;
  gc->lineAttribute = attribute;
  return 1;
}

int TGC_GetLineAttribute(TGC* gc) { return liveContext(gc) ? gc->lineAttribute : -9; }

int TGC_SetLineThickness(TGC* gc, int thickness) {
  // Over 40 gives -16 and below 0 gives -9; a change remakes every cached pen, for all contexts.
  return liveContext(gc) ? varn::setLineThickness(gc, thickness) : -9;
}

int TGC_GetLineThickness(TGC* gc) { return liveContext(gc) ? gc->thickness : -9; }

int TGC_SetClip(TGC* gc, int x, int y, int width, int height) {
  // Negative sizes give -9. applyClip reads a clipX of -1 as no clip, so setting it removes the
  // clip.
  if (!liveContext(gc) || width < 0 || height < 0) return -9;
  gc->clipX = x;
  gc->clipY = y;
  gc->clipWidth = width;
  gc->clipHeight = height;
  return 1;
}

int TGC_GetClip(TGC* gc, int* x, int* y, int* width, int* height) {
  if (!liveContext(gc)) return -1;
  // Null out-pointers are skipped.
  if (x) *x = gc->clipX;
  if (y) *y = gc->clipY;
  if (width) *width = gc->clipWidth;
  if (height) *height = gc->clipHeight;
  return 1;
}

// Rejected when equal to the current colour or the transparent colour.
int TGC_SetOutlineFontColor(TGC* gc, int colour) { return liveContext(gc) ? varn::setOutline(gc, colour) : -1; }

int TGC_GetOutlineFontColor(TGC* gc) { return liveContext(gc) ? gc->outline : -1; }

int TGC_SetFont(TGC* gc, TFONT* font) {
  // -9 unless both the context and the font are live; setFont selects the font into the window's
  // surface.
  if (!liveContext(gc) || !varn::liveFont(font)) return -9;
  return varn::setFont(gc, font);
}

TFONT* TGC_GetFont(TGC* gc) { return liveContext(gc) ? gc->font : nullptr; }

void TGRP_PutPixel(TFB* fb, int x, int y, TGC* gc) { varn::putPixel(fb, x, y, gc); }

void TGRP_DrawLine(TFB* fb, int x1, int y1, int x2, int y2, TGC* gc) { varn::drawLine(fb, x1, y1, x2, y2, gc); }

void TGRP_DrawRect(TFB* fb, int x, int y, int width, int height, TGC* gc) {
  varn::drawRect(fb, x, y, width, height, gc);
}

void TGRP_FillRect(TFB* fb, int x, int y, int width, int height, TGC* gc) {
  varn::fillRect(fb, x, y, width, height, gc);
}

void TGRP_DrawArc(TFB* fb, int x, int y, int width, int height, int startAngle, int arcAngle, TGC* gc) {
  varn::drawArc(fb, x, y, width, height, startAngle, arcAngle, gc);
}

void TGRP_FillArc(TFB* fb, int x, int y, int width, int height, int startAngle, int arcAngle, TGC* gc) {
  varn::fillArc(fb, x, y, width, height, startAngle, arcAngle, gc);
}

void TGRP_DrawPolygon(TFB* fb, const int* xs, const int* ys, int count, TGC* gc) {
  varn::drawPolygon(fb, xs, ys, count, gc, false);
}

void TGRP_FillPolygon(TFB* fb, const int* xs, const int* ys, int count, TGC* gc) {
  // The same routine as TGRP_DrawPolygon, with fill set.
  varn::drawPolygon(fb, xs, ys, count, gc, true);
}

void TGRP_DrawString(TFB* fb, int x, int y, const char* text, int length, TGC* gc) {
  varn::drawString(fb, x, y, text, length, gc);
}

void TGRP_DrawUTF8String(TFB* fb, int x, int y, const char* text, int length, TGC* gc) {
  varn::drawUtf8String(fb, x, y, text, length, gc);
}

int TGRP_DrawStringInArea(TFB* fb, int x, int y, int width, int height, const char* text, int length, int flags,
                          TGC* gc) {
  return varn::drawStringInArea(fb, x, y, width, height, text, length, flags, gc);
}

void TGRP_DrawStringOnMemory(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
}

void TGRP_DrawStringOnMemory2(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {}

// Only screen 0 is known; any other gives -16.
int TGRP_GetDisplayInfo(int screen, TGRP_DisplayInfo* info) { return varn::displayInfo(screen, info); }

}  // extern "C"
