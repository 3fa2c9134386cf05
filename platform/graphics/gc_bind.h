// Graphics contexts: the drawing state of a program's window, RGB565 colours
// for GDI, the clip and the display's facts; the drawing primitives and text.
#pragma once
#include <cstdint>

#include "varn_graphics.h"
#include "windows.h"

struct TGC {
  int32_t transparent = -1;  // -1: none
  TWIN_Handle window = 0;    // whose back-buffer surface takes the state
  int32_t background = 0xFFFF;
  int32_t outline = -1;  // -1: none
  uint8_t backgroundUse = 0;
  TFONT* font = nullptr;
  int32_t lineAttribute = 0;  // 0 solid, 1 dotted
  int32_t alpha = 255;
  int32_t thickness = 1;
  int32_t clipX = -1, clipY = 0, clipWidth = 0, clipHeight = 0;  // clipX -1: no clip
};

namespace varn {

// A coordinate plus a distance, held to the range of an int (GDI takes ints).
int offsetBy(int v, int64_t d);

// RGB565 -> GDI colour, and back.
COLORREF gdiColour(int colour);
int colourOf(COLORREF colour);
// Source over destination with an alpha of 0..255, channel by channel.
int blendColour(int source, int destination, int alpha);

bool liveContext(const TGC* gc);
// The back-buffer surface of the context's window; null when the window is gone.
HDC contextSurface(const TGC* gc);

// The window's own context, or a new one with the default font; null for an unknown window.
TGC* createContext(TWIN_Handle window);
// A new context on the window (the window's own one, for the loading animation).
TGC* newContext(TWIN_Handle window);
TGC* copyContext(TGC* gc);
void destroyContext(TGC* gc);

int setForeground(TGC* gc, int colour);
int setBackground(TGC* gc, int colour);
int setBackgroundUse(TGC* gc, int use);
int setTransparent(TGC* gc, int colour);
int setLineThickness(TGC* gc, int thickness);
int setOutline(TGC* gc, int colour);
int setFont(TGC* gc, TFONT* font);
// The context's font while it lives, else the default font.
TFONT* contextFont(const TGC* gc);

// Puts the context's clip on the surface (nothing when it has none).
void applyClip(const TGC* gc, HDC surface);

int displayInfo(int screen, TGRP_DisplayInfo* info);

// The surface a primitive draws on, with the context's clip put on it; null
// for a frame buffer or context that is not live, or no surface.
HDC beginDrawing(TFB* fb, TGC* gc);
// Set transparent colour equal to the current colour: some primitives draw nothing.
bool hiddenByTransparent(const TGC* gc);

// Primitives: nothing for a frame buffer or context that is not live.
void putPixel(TFB* fb, int x, int y, TGC* gc);
void drawLine(TFB* fb, int x1, int y1, int x2, int y2, TGC* gc);
void drawRect(TFB* fb, int x, int y, int width, int height, TGC* gc);
void fillRect(TFB* fb, int x, int y, int width, int height, TGC* gc);
void drawArc(TFB* fb, int x, int y, int width, int height, int start, int arc, TGC* gc);
void fillArc(TFB* fb, int x, int y, int width, int height, int start, int arc, TGC* gc);
void drawPolygon(TFB* fb, const int* xs, const int* ys, int count, TGC* gc, bool fill);

// Text: multibyte text of `length` bytes (-1: all), UTF-8 text of `length` characters.
void drawString(TFB* fb, int x, int y, const char* text, int length, TGC* gc);
void drawUtf8String(TFB* fb, int x, int y, const char* text, int length, TGC* gc);
int drawStringInArea(TFB* fb, int x, int y, int width, int height, const char* text, int length, int flags, TGC* gc);

}  // namespace varn
