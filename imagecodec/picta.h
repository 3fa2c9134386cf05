// Public interface of PICTA, the decoder of the platform's SIS and SAF still images and animations.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define PICTA_EXPORT __attribute__((visibility("default")))

// Results shared by both calls.
enum {
    PICTA_OK = 1,
    PICTA_ERR_ARGUMENT = -9,
    PICTA_ERR_STREAM = -16,
    PICTA_ERR_MEMORY = -18,
    PICTA_ERR_FRAME_INDEX = -54
};

// Size, frame count and transparent colour (at the display's depth, -1 for none) of a stream.
// The MIME buffer receives "anim/sis" with its terminator.
PICTA_EXPORT int varn_grpGetImageInfo(const unsigned char* data, int length, char* mime, int mimeSize,
                                      int* width, int* height, unsigned short* frameCount,
                                      int* transparentColour);

// Decodes frame frameIndex into pixels, width x height at the display's depth (RGB565 words on a
// 16-bit display, 0x00RRGGBB words on a 24- or 32-bit one), and reports the frame's delay.
PICTA_EXPORT int varn_grpDecodeAnimation(const unsigned char* data, int length, int* delay, int width,
                                         int height, void* pixels, unsigned short frameIndex);

#ifdef __cplusplus
}
#endif
