// Turns decoded frames into the display's pixel form and scales them to the requested size.
#pragma once

#include <cstddef>
#include <cstdint>

// Display forms: depth 16 = little-endian RGB565 words; depths 24 and 32 = 0x00RRGGBB words.
bool isSupportedDisplayDepth(int displayDepth);
size_t displayBytesPerPixel(int displayDepth);

// A frame at 1, 2 or 8 (RGB332) bits, or 16 (RGB565), pixels most significant bits first.
void convertToDisplayDepth(const uint8_t* source, void* destination, size_t sourceBytes, int sourceDepth,
                           int displayDepth);

// 8-bit palette indexes through a 256-entry palette of red, green, blue bytes.
void convertPalettedToDisplay(const uint8_t* palette, const uint8_t* indexes, void* destination, size_t count,
                              int displayDepth);

// Bilinear scaling of a display-form picture.
void scaleToSize(int displayDepth, const void* source, void* destination, int sourceWidth, int sourceHeight,
                 int destinationWidth, int destinationHeight);
