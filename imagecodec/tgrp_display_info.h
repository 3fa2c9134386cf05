// Display query of the platform library that PICTA resolves at load time (defined in libVARN).
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Six-word display record of a screen.
typedef struct TGRP_DisplayInfo {
    int bitsPerPixel;   // word 0
    int depth;          // word 1: bits per pixel again; the only word the decoder reads
    int width;
    int height;
    int bytesPerLine;
    int pixelFormat;    // 1002 for 16 bits, 1003 for 24, 1004 for 32
} TGRP_DisplayInfo;

// Fills info for the screen; 1, -1 for a null record or an unsupported depth, -16 for a screen other than 0.
int TGRP_GetDisplayInfo(int screen, TGRP_DisplayInfo* info);

#ifdef __cplusplus
}
#endif
