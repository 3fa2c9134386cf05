// Placing SAF objects on 8- and 16-bit frames: visible rectangles, blitters and the alpha blend.
#pragma once

#include <cstdint>

#include "saf_decoder.h"

// 0 when part of the placed object may be visible (visible receives that part), 1 when nothing
// is. Rotated placements get their position moved so that it names the top-left corner of the
// rotated object's box.
int computeVisibleRect(int frameWidth, int frameHeight, SafPlacement* p, SafRect* visible, SafRect* placement,
                       const SafObject* o);

// Source step of a scale mode and factor, 8.8 fixed point.
int32_t sourceStep(uint8_t mode, uint8_t factor);

// Draw routines of 8- and 16-bit frames; the destination is frame width pixels a row.
void drawObject8(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                 const SafObject* o, const SafRect* visible);
void drawObject16(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                  const SafObject* o, const SafRect* visible);

// Blends the RGB332 layer into the frame with the placement's alpha, where the layer is not the
// object's key colour.
void blendObject332(const uint8_t* layer, uint8_t* frame, const SafPlacement* p, const SafObject* o, uint32_t count);
