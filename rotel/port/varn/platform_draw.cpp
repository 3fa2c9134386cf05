/*
 * Passes the toolkit's window, GC, frame-buffer, image and memory calls on to the platform
 * library. It turns the platform's 1-for-success answers into 0 or -1, and its RGB565 colours into
 * the header's 0x00RRGGBB forms. The main window and its GC come from the port bootstrap on each
 * call, so the window queries answer -1 or null until the window exists. flushPlatformFrameBuffer
 * combines these: it copies an off-screen frame into the window's own buffer under a temporary
 * clip, then flushes the window. The list functions keep a circular doubly linked ring whose head
 * is a node of its own.
 */
#include "platform_draw.h"

#include "port_bootstrap.h"
#include "varn_memory.h"
#include "varn_window.h"

namespace {
// The platform answers 1 for success; any other value, 0 included, becomes -1.
int accepted(int platformResult) { return platformResult == 1 ? 0 : -1; }
}  // namespace

// The screen argument is ignored and the main window is always asked. The answer is -1 without a
// window or when the platform refuses its info, and size is left untouched then. A null size still
// answers 0 on success.
int getPlatformWindowSize(int, TDimension* size) {
  TWIN_Handle window = getPlatformMainWindow();
  TWIN_Info info{};
  if (!window || TWIN_GetWindowInfo(window, &info) != 1) return -1;
  if (size) size->setSize(info.width, info.height);
  return 0;
}

TFB* getPlatformWindowFrameBuffer() {
  TWIN_Handle window = getPlatformMainWindow();
  return window ? TWIN_GetFrameBuffer(window) : nullptr;
}

TGC* getPlatformGC(int) { return getWindowGC(); }
TGC* createPlatformGC(TWIN_Handle window) { return TGC_CreateGC(window); }
TGC* copyPlatformGC() {
  TGC* main = getWindowGC();
  return main ? TGC_CopyGC(main) : nullptr;
}
void destroyPlatformGC(TGC* gc) { TGC_DestroyGC(gc); }

// Only screen 0 with non-negative sizes is handled. When fb is not the window's own buffer, the
// region is first copied into the window's buffer through the main GC. The GC's clip is narrowed
// to the region (cut at the window size) just before the copy, and the earlier clip is put back
// only if it could be read. When fb is the window's buffer, or the window has none, only the flush
// runs.
void flushPlatformFrameBuffer(int screen, TFB* fb, int x, int y, int width, int height) {
  if (screen != 0 || width < 0 || height < 0) return;
  TWIN_Handle window = getPlatformMainWindow();
  if (!window) return;
  TFB* back = TWIN_GetFrameBuffer(window);
  if (back && back != fb) {
    TDimension size;
    getPlatformWindowSize(0, &size);
    TGC* gc = getWindowGC();
    int cx = 0, cy = 0, cw = 0, ch = 0;
    bool hadClip = TGC_GetClip(gc, &cx, &cy, &cw, &ch) == 1;
    setPlatformClip(gc, x, y, width, height, size.width, size.height);
    TFB_CopyFrameBuffer(back, x, y, width, height, fb, x, y, gc);
    if (hadClip) TGC_SetClip(gc, cx, cy, cw, ch);
  }
  TWIN_Flush(window, x, y, width, height);
}

// Sizes below 1 give null without asking the platform.
TFB* createPlatformFrameBuffer(int width, int height) {
  return width < 1 || height < 1 ? nullptr : TFB_CreateOffScreenFrameBuffer(width, height);
}
void destroyPlatformFrameBuffer(TFB* fb) { TFB_DestroyOffScreenFrameBuffer(fb); }
void getPlatformFrameBufferSize(TFB* fb, TDimension* size) {
  if (size) size->setSize(TFB_GetWidth(fb), TFB_GetHeight(fb));
}
int getPlatformFrameBufferBpp(TFB* fb) { return TFB_GetBPP(fb); }
void* getPlatformFrameBufferData(TFB* fb) { return TFB_GetData(fb); }

// The offset is y rows of bytes-per-line plus x pixels of BPP/8 bytes. At 16 bits, (3, 2) with 480
// bytes per line is byte 966. The two bytes there are joined little-endian into an RGB565 value
// and answered in raw form.
uint32_t getPlatformPixel(TFB* fb, int x, int y) {
  auto* data = static_cast<const uint8_t*>(TFB_GetData(fb));
  if (!data || x < 0 || y < 0 || x >= TFB_GetWidth(fb) || y >= TFB_GetHeight(fb)) return 0;
  const uint8_t* p = data + static_cast<size_t>(y) * TFB_GetBPL(fb) + static_cast<size_t>(x) * (TFB_GetBPP(fb) / 8);
  int value = p[0] | p[1] << 8;
  return rgb565ToRaw(value);
}

// Alpha is clamped before the platform sees it: -5 sets 0 and 300 sets 255.
int setPlatformAlpha(TGC* gc, int alpha) { return accepted(TGC_SetAlpha(gc, alpha < 0 ? 0 : alpha > 255 ? 255 : alpha)); }
int getPlatformAlpha(TGC* gc) { return TGC_GetAlpha(gc); }
// Colours are stored as RGB565, so the low bits are lost. The foreground reads back in expanded
// form, so white gives 0xF8FCF8. Background, transparent and outline colours read back in raw
// form, so white gives 0x1F3F1F.
int setPlatformForegroundColor(TGC* gc, uint32_t c) { return accepted(TGC_SetForeGroundColor(gc, colorToRgb565(c))); }
uint32_t getPlatformForegroundColor(TGC* gc) { return rgb565ToExpanded(TGC_GetForeGroundColor(gc)); }
int setPlatformBackgroundColor(TGC* gc, uint32_t c) { return accepted(TGC_SetBackGroundColor(gc, colorToRgb565(c))); }
uint32_t getPlatformBackgroundColor(TGC* gc) { return rgb565ToRaw(TGC_GetBackGroundColor(gc)); }
int setPlatformTransColor(TGC* gc, uint32_t c) { return accepted(TGC_SetTransColor(gc, colorToRgb565(c))); }
uint32_t getPlatformTransColor(TGC* gc) { return rgb565ToRaw(TGC_GetTransColor(gc)); }
int setPlatformOutlineFontColor(TGC* gc, uint32_t c) { return accepted(TGC_SetOutlineFontColor(gc, colorToRgb565(c))); }
uint32_t getPlatformOutlineFontColor(TGC* gc) { return rgb565ToRaw(TGC_GetOutlineFontColor(gc)); }

// Example on a 240 by 320 frame: x 200 with width 100 keeps width 40, and width -1 first becomes
// 240. x 300 with width -1 gives 240, is cut to -60 and is refused. The sums are taken in 64 bits
// so that a large x plus width cannot overflow. Negative x or y are passed on uncut.
int setPlatformClip(TGC* gc, int x, int y, int width, int height, int frameWidth, int frameHeight) {
  if (width == -1) width = frameWidth;
  if (height == -1) height = frameHeight;
  if (static_cast<int64_t>(x) + width > frameWidth) width = frameWidth - x;
  if (static_cast<int64_t>(y) + height > frameHeight) height = frameHeight - y;
  if (width < 0 || height < 0) return -1;
  return accepted(TGC_SetClip(gc, x, y, width, height));
}
int getPlatformClip(TGC* gc, int* x, int* y, int* width, int* height) {
  return accepted(TGC_GetClip(gc, x, y, width, height));
}
int setPlatformFont(TGC* gc, TFONT* font) { return accepted(TGC_SetFont(gc, font)); }

void putPlatformPixel(TFB* fb, int x, int y, TGC* gc) { TGRP_PutPixel(fb, x, y, gc); }
void drawPlatformLine(TFB* fb, int x1, int y1, int x2, int y2, TGC* gc) { TGRP_DrawLine(fb, x1, y1, x2, y2, gc); }
void drawPlatformRect(TFB* fb, int x, int y, int w, int h, TGC* gc) { TGRP_DrawRect(fb, x, y, w, h, gc); }
void fillPlatformRect(TFB* fb, int x, int y, int w, int h, TGC* gc) { TGRP_FillRect(fb, x, y, w, h, gc); }
void drawPlatformArc(TFB* fb, int x, int y, int w, int h, int start, int arc, TGC* gc) {
  TGRP_DrawArc(fb, x, y, w, h, start, arc, gc);
}
void fillPlatformArc(TFB* fb, int x, int y, int w, int h, int start, int arc, TGC* gc) {
  TGRP_FillArc(fb, x, y, w, h, start, arc, gc);
}
// Only '\n' bytes are dropped, so a text ending in "\r\n" keeps its '\r'. The text need not be
// terminated, because length bounds every read.
void drawPlatformString(TFB* fb, int x, int y, const char* text, int length, TGC* gc) {
  if (!text) return;
  while (length > 0 && text[length - 1] == '\n') --length;
  if (length > 0) TGRP_DrawString(fb, x, y, text, length, gc);
}
// A negative height from the platform becomes 0.
int getPlatformIndicatorHeight() {
  int h = TWIN_GetIndicatorHeight();
  return h < 0 ? 0 : h;
}
// The info starts zeroed and the platform's answer is not checked, so a failed query reports 0 by
// 0.
int getPlatformDisplaySize(TDimension* size) {
  TGRP_DisplayInfo display{};
  TGRP_GetDisplayInfo(0, &display);
  if (size) *size = TDimension(display.width, display.height);
  return 0;
}
void drawPlatformImage(TFB* fb, int x, int y, int width, int height, TIMG* image, int srcX, int srcY, TGC* gc) {
  TIMG_DrawImage(fb, x, y, width, height, image, srcX, srcY, gc);
}

TIMG* createPlatformImage(const void* data, int length) { return TIMG_CreateImageFromBuffer(data, length); }
void destroyPlatformImage(TIMG* image) { TIMG_DestroyImage(image); }
int getPlatformImageWidth(TIMG* image) { return TIMG_GetWidth(image); }
int getPlatformImageHeight(TIMG* image) { return TIMG_GetHeight(image); }
TFB* getPlatformImageFrameBuffer(TIMG* image) { return TIMG_GetFrameBuffer(image); }
int getPlatformImageFrameCount(TIMG* image) { return TIMG_GetFrameCount(image); }
int decodePlatformNextImage(TIMG* image) { return TIMG_DecodeNextImage(image); }
int getPlatformImageDelayTime(TIMG* image) { return TIMG_GetDelayTime(image); }
TIMG* resizePlatformImage(TIMG* image, int width, int height) { return TIMG_ResizeImage(image, width, height); }
// The block is one zeroed element of size bytes; null for sizes below 1.
void* allocPlatformMemory(int size) { return size < 1 ? nullptr : TMEM_Calloc(1, static_cast<size_t>(size)); }
void freePlatformMemory(void* block) { TMEM_Free(block); }
// bitsPerPixel is set to 0 when the image has no frame buffer.
void* getPlatformImagePixels(TIMG* image, int* bitsPerPixel) {
  TFB* fb = TIMG_GetFrameBuffer(image);
  if (bitsPerPixel) *bitsPerPixel = fb ? TFB_GetBPP(fb) : 0;
  return fb ? TFB_GetData(fb) : nullptr;
}

// An empty ring is a head linked to itself both ways, so the insert functions need no empty case.
void initPlatformList(TPlatformListNode* head) { head->next = head->previous = head; }
// This links node right after head. head->next must be read into node->next before head->next is
// overwritten; the last store then fixes the old first node's back link.
void prependPlatformList(TPlatformListNode* head, TPlatformListNode* node) {
  node->previous = head;
  node->next = head->next;
  head->next = node;
  node->next->previous = node;
}
// This mirrors prepend at the tail: node goes just before head, that is after the old last node.
void appendPlatformList(TPlatformListNode* head, TPlatformListNode* node) {
  node->next = head;
  node->previous = head->previous;
  head->previous = node;
  node->previous->next = node;
}
// A node whose links are already cleared is left alone. A node that was never initialised must not
// be passed.
void removePlatformList(TPlatformListNode* node) {
  if (!node->next || !node->previous) return;
  node->previous->next = node->next;
  node->next->previous = node->previous;
  node->next = node->previous = nullptr;
}
