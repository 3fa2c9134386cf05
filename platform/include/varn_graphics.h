/* Graphics of the platform library: frame buffers, graphics contexts, drawing primitives and the display's facts. */
#ifndef VARN_GRAPHICS_H
#define VARN_GRAPHICS_H

#include "varn_font.h"
#include "varn_window.h"

VARN_BEGIN_DECLS

/* Colours are RGB565 values in signed 32-bit integers; -1 means none. */

/* Pixel formats. */
#define TGRP_FORMAT_RGB565 1002
#define TGRP_FORMAT_RGB24 1003
#define TGRP_FORMAT_RGB32 1004
#define TGRP_FORMAT_OFFSCREEN16 1005
#define TGRP_FORMAT_OFFSCREEN32 1006

/* The drawing state a program draws with; released with TGC_DestroyGC. */
typedef struct TGC TGC;

/* Six words: bits per pixel (twice), width, height, bytes per line, pixel format. */
typedef struct TGRP_DisplayInfo {
  /* The fields follow the six words in order, so inserting or reordering fields would shift every
     later value. */
  int bitsPerPixel;
  int depth;
  int width;
  int height;
  int bytesPerLine;
  int pixelFormat;
} TGRP_DisplayInfo;

/* Flags of TGRP_DrawStringInArea. */
#define TGRP_ALIGN_RIGHT 2
/* Each flag is a separate bit, so flags combine with |: TGRP_ALIGN_RIGHT | TGRP_ALIGN_BOTTOM gives
   2 + 8 = 10. */
#define TGRP_ALIGN_BOTTOM 8
#define TGRP_ALIGN_CENTER 16
#define TGRP_ALIGN_MIDDLE 32

TFB* TFB_CreateOffScreenFrameBuffer(int width, int height);
/* pixelFormat takes one of the TGRP_FORMAT_ values above, 1002 to 1006; the plain variant takes
   only a size. */
TFB* TFB_CreateOffScreenFrameBufferEx(int width, int height, int pixelFormat);
void TFB_DestroyOffScreenFrameBuffer(TFB* fb);
int TFB_GetWidth(TFB* fb);
int TFB_GetHeight(TFB* fb);
int TFB_GetBPP(TFB* fb);
int TFB_GetBPL(TFB* fb);
void* TFB_GetData(TFB* fb);
/* Copies between two frame buffers, from src at srcX, srcY to dst at x, y; TFB_CopyArea below
   takes a single buffer, so its source coordinates lie in dst itself. */
int TFB_CopyFrameBuffer(TFB* dst, int x, int y, int width, int height, TFB* src, int srcX, int srcY, TGC* gc);
void TFB_CopyArea(TFB* dst, int x, int y, int width, int height, int srcX, int srcY, TGC* gc);

TGC* TGC_CreateGC(TWIN_Handle window);
void TGC_DestroyGC(TGC* gc);
TGC* TGC_CopyGC(TGC* gc);
/* Colours are RGB565: 5 bits red, 6 green, 5 blue, so pure red is 0xF800 (63488) and pure green
   0x07E0 (2016). */
int TGC_SetForeGroundColor(TGC* gc, int colour);
int TGC_GetForeGroundColor(TGC* gc);
int TGC_SetBackGroundColor(TGC* gc, int colour);
int TGC_GetBackGroundColor(TGC* gc);
/* The getter returns uint8_t, so whatever it reports lies in 0 to 255 even though the setter
   accepts any int. */
int TGC_SetBackGroundColorUse(TGC* gc, int use);
uint8_t TGC_GetBackGroundColorUse(TGC* gc);
int TGC_SetAlpha(TGC* gc, int alpha);
int TGC_GetAlpha(TGC* gc);
int TGC_SetTransColor(TGC* gc, int colour);
int TGC_GetTransColor(TGC* gc);
int TGC_SetLineAttribute(TGC* gc, int attribute);
int TGC_GetLineAttribute(TGC* gc);
int TGC_SetLineThickness(TGC* gc, int thickness);
int TGC_GetLineThickness(TGC* gc);
int TGC_SetClip(TGC* gc, int x, int y, int width, int height);
/* Writes the clip rectangle through four pointers in the same order TGC_SetClip takes its
   arguments. */
int TGC_GetClip(TGC* gc, int* x, int* y, int* width, int* height);
int TGC_SetOutlineFontColor(TGC* gc, int colour);
int TGC_GetOutlineFontColor(TGC* gc);
int TGC_SetFont(TGC* gc, TFONT* font);
TFONT* TGC_GetFont(TGC* gc);

void TGRP_PutPixel(TFB* fb, int x, int y, TGC* gc);
void TGRP_DrawLine(TFB* fb, int x1, int y1, int x2, int y2, TGC* gc);
void TGRP_DrawRect(TFB* fb, int x, int y, int width, int height, TGC* gc);
void TGRP_FillRect(TFB* fb, int x, int y, int width, int height, TGC* gc);
void TGRP_DrawArc(TFB* fb, int x, int y, int width, int height, int startAngle, int arcAngle, TGC* gc);
void TGRP_FillArc(TFB* fb, int x, int y, int width, int height, int startAngle, int arcAngle, TGC* gc);
/* xs and ys are parallel arrays: vertex i is (xs[i], ys[i]), and each array holds count entries. */
void TGRP_DrawPolygon(TFB* fb, const int* xs, const int* ys, int count, TGC* gc);
void TGRP_FillPolygon(TFB* fb, const int* xs, const int* ys, int count, TGC* gc);
void TGRP_DrawString(TFB* fb, int x, int y, const char* text, int length, TGC* gc);
void TGRP_DrawUTF8String(TFB* fb, int x, int y, const char* text, int length, TGC* gc);
/* flags is a bitwise OR of the TGRP_ALIGN_ values above; unlike TGRP_DrawString, this call returns
   an int. */
int TGRP_DrawStringInArea(TFB* fb, int x, int y, int width, int height, const char* text, int length, int flags,
                          TGC* gc);
void TGRP_DrawStringOnMemory(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f, intptr_t g,
                             intptr_t h, intptr_t i);
void TGRP_DrawStringOnMemory2(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f, intptr_t g);
int TGRP_GetDisplayInfo(int screen, TGRP_DisplayInfo* info);

VARN_END_DECLS

#endif
