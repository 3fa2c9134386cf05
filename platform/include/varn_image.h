/* Images of the platform library: decoded pictures drawn into frame buffers, animated, rotated, resized, measured and encoded. */
#ifndef VARN_IMAGE_H
#define VARN_IMAGE_H

#include "varn_graphics.h"

VARN_BEGIN_DECLS

/* A decoded picture; released with TIMG_DestroyImage. */
typedef struct TIMG TIMG;

/* Types reported by TIMG_GetImageInfo. */
#define TIMG_TYPE_BMP 0
#define TIMG_TYPE_PNG 1
#define TIMG_TYPE_JPEG 2
#define TIMG_TYPE_GIF 3
#define TIMG_TYPE_ANIMATED 4
#define TIMG_TYPE_PLATFORM 5

TIMG* TIMG_CreateImageFromBuffer(const void* data, int length);
TIMG* TIMG_CreateImageFromFile(const char* path);
/* Builds an image from uncompressed pixels, width by height at bitsPerPixel, rather than from
   encoded file bytes as the two calls above do. */
TIMG* TIMG_CreateImageFromRawData(const void* pixels, int width, int height, int bitsPerPixel);
void TIMG_DestroyImage(TIMG* image);
int TIMG_DecodeNextImage(TIMG* image);
void TIMG_DrawImage(TFB* fb, int x, int y, int width, int height, TIMG* image, int srcX, int srcY, TGC* gc);
TFB* TIMG_GetFrameBuffer(TIMG* image);
int TIMG_GetWidth(TIMG* image);
int TIMG_GetHeight(TIMG* image);
int TIMG_GetFrameCount(TIMG* image);
int TIMG_GetCurrentFrame(TIMG* image);
int TIMG_GetDelayTime(TIMG* image);
int TIMG_GetTransColor(TIMG* image);
int TIMG_GetImageBufferBPP(TIMG* image);
/* Takes encoded bytes and reports through five out pointers, without returning a TIMG. */
int TIMG_GetImageInfo(const void* data, int length, int* type, int* width, int* height, int* frameCount,
                      int* transparentColour, intptr_t reserved);
TIMG* TIMG_RotateImage(TIMG* image, int degrees);
TIMG* TIMG_ResizeImage(TIMG* image, int width, int height);
int TIMG_ResizeRawImage(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t e, intptr_t f, intptr_t g);
/* Encodes the width by height area at x, y of fb in the format named by mimeType into output,
   whose capacity is outputSize bytes; the encoded size comes back through encodedLength. */
int TIMG_EncodeImage(TFB* fb, const char* mimeType, int x, int y, int width, int height, intptr_t reserved,
                     void* output, int outputSize, int* encodedLength);

VARN_END_DECLS

#endif
