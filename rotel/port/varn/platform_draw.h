// The thin drawing port between the toolkit's graphics and images and the platform library: the toolkit's
// 0x00RRGGBB colours against the platform's RGB565, clips clamped to the frame, 0 for success and -1 for failure,
// the copy of a graphics frame buffer to the window, and text without its trailing newlines. It keeps no state:
// the main window and its GC come from the port bootstrap. Also the intrusive circular list of the timer registry.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "varn_graphics.h"
#include "varn_image.h"

// Colour forms.
inline int colorToRgb565(uint32_t rgb) {
  return static_cast<int>(((rgb >> 16 & 0xF8) << 8) | ((rgb >> 8 & 0xFC) << 3) | ((rgb & 0xFF) >> 3));
}
// Expanded: each channel back in the top bits of its byte (white reads 248, 252, 248).
inline uint32_t rgb565ToExpanded(int v) {
  uint32_t p = static_cast<uint32_t>(v);
  return (p & 0xF800) << 8 | (p & 0x07E0) << 5 | (p & 0x1F) << 3;
}
// Raw: each channel's own bits in its byte (white reads 31, 63, 31).
inline uint32_t rgb565ToRaw(int v) {
  uint32_t p = static_cast<uint32_t>(v);
  return (p & 0xF800) << 5 | (p & 0x07E0) << 3 | (p & 0x1F);
}

// Window and frame buffers.
int getPlatformWindowSize(int screen, TDimension* size);
TFB* getPlatformWindowFrameBuffer();
TGC* getPlatformGC(int screen);
// A new GC of a window, and a duplicate of the main window's GC (null without one).
TGC* createPlatformGC(TWIN_Handle window);
TGC* copyPlatformGC();
void destroyPlatformGC(TGC* gc);
void flushPlatformFrameBuffer(int screen, TFB* fb, int x, int y, int width, int height);
TFB* createPlatformFrameBuffer(int width, int height);
void destroyPlatformFrameBuffer(TFB* fb);
void getPlatformFrameBufferSize(TFB* fb, TDimension* size);
int getPlatformFrameBufferBpp(TFB* fb);
void* getPlatformFrameBufferData(TFB* fb);
// The 16-bit pixel at (x, y) in raw form; 0 outside the frame or without pixels.
uint32_t getPlatformPixel(TFB* fb, int x, int y);

// Graphics-context state; setters answer 0 when the platform accepts, else -1.
int setPlatformAlpha(TGC* gc, int alpha);
int getPlatformAlpha(TGC* gc);
int setPlatformForegroundColor(TGC* gc, uint32_t colour);
uint32_t getPlatformForegroundColor(TGC* gc);
int setPlatformBackgroundColor(TGC* gc, uint32_t colour);
uint32_t getPlatformBackgroundColor(TGC* gc);
int setPlatformTransColor(TGC* gc, uint32_t colour);
uint32_t getPlatformTransColor(TGC* gc);
int setPlatformOutlineFontColor(TGC* gc, uint32_t colour);
uint32_t getPlatformOutlineFontColor(TGC* gc);
// A width or height of -1 stands for the frame's; the clip is cut at the frame's right and bottom edges; a
// negative size left over refuses (-1) and keeps the clip.
int setPlatformClip(TGC* gc, int x, int y, int width, int height, int frameWidth, int frameHeight);
int getPlatformClip(TGC* gc, int* x, int* y, int* width, int* height);
int setPlatformFont(TGC* gc, TFONT* font);

// Primitives: target frame buffer first, GC last.
void putPlatformPixel(TFB* fb, int x, int y, TGC* gc);
void drawPlatformLine(TFB* fb, int x1, int y1, int x2, int y2, TGC* gc);
void drawPlatformRect(TFB* fb, int x, int y, int width, int height, TGC* gc);
void fillPlatformRect(TFB* fb, int x, int y, int width, int height, TGC* gc);
void drawPlatformArc(TFB* fb, int x, int y, int width, int height, int start, int arc, TGC* gc);
void fillPlatformArc(TFB* fb, int x, int y, int width, int height, int start, int arc, TGC* gc);
// Drops trailing newline bytes; draws nothing when none are left. The text goes on as given.
void drawPlatformString(TFB* fb, int x, int y, const char* text, int length, TGC* gc);
// The part (source x, y, width, height) of the image at (x, y).
void drawPlatformImage(TFB* fb, int x, int y, int width, int height, TIMG* image, int srcX, int srcY, TGC* gc);
int getPlatformIndicatorHeight();
// Width and height of screen 0; 0.
int getPlatformDisplaySize(TDimension* size);

// Images and memory.
TIMG* createPlatformImage(const void* data, int length);
void destroyPlatformImage(TIMG* image);
int getPlatformImageWidth(TIMG* image);
int getPlatformImageHeight(TIMG* image);
TFB* getPlatformImageFrameBuffer(TIMG* image);
int getPlatformImageFrameCount(TIMG* image);
int decodePlatformNextImage(TIMG* image);
int getPlatformImageDelayTime(TIMG* image);
TIMG* resizePlatformImage(TIMG* image, int width, int height);
void* allocPlatformMemory(int size);
void freePlatformMemory(void* block);
// The pixels of the image's frame buffer, with its bits per pixel; null without them.
void* getPlatformImagePixels(TIMG* image, int* bitsPerPixel);

// Intrusive circular list: a node lies inside the record listed; an empty head points to itself both ways.
struct TPlatformListNode {
  TPlatformListNode* next;
  TPlatformListNode* previous;
};
void initPlatformList(TPlatformListNode* head);
void prependPlatformList(TPlatformListNode* head, TPlatformListNode* node);
void appendPlatformList(TPlatformListNode* head, TPlatformListNode* node);
// Unlinks the node when both its links are set and clears them, so a second removal is harmless.
void removePlatformList(TPlatformListNode* node);
