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

// Draw routines of packed frames (1, 2 and 4 bits a pixel, positions in whole pixels), and the
// colour-keyed one of 4-bit frames: a nibble equal to the object's key colour is left out.
void drawObjectPacked(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                      const SafObject* o, const SafRect* visible);
void drawObject4Keyed(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                      const SafObject* o, const SafRect* visible);

// A colour of a packed frame spread over a byte: 1 bit 0xFF unless 0; 2 bits 1, 2, 3 as 0x55,
// 0xAA, 0xFF (other values as they are); 4 bits colour x 17.
uint8_t expandPackedColour(uint32_t colour, int depth);

// Every pixel of a packed frame outside the inclusive rectangle (corners sorted and clamped to
// the frame; nothing when it collapses to one column or row) takes the expanded colour.
void fillOutsideRectPacked(uint8_t* frame, int width, int height, const SafRect* r, uint32_t colour, int depth);

// After an object was drawn into work plane A at 1 or 2 bits a pixel: draw mode 1 fills its
// silhouette into plane B, clears it in the frame and puts the object in; draw mode 3 ORs the
// object into the frame.
void combineWorkPlanes(SafDecoder* d, uint8_t* frame, const SafPlacement* p, const SafObject* o,
                       const SafRect* visible, const SafRect* placement);

// Silhouettes of 1- and 2-bit objects in work plane B: seeds where the frame or the clip
// rectangle cuts the object, then the inside of its outline.
void seedSilhouette(SafDecoder* d, const SafPlacement* p, const SafObject* o, const SafRect* visible,
                    const SafRect* placement);
void fillSilhouette(SafDecoder* d, const SafPlacement* p, const SafObject* o, const SafRect* visible,
                    const SafRect* placement);
// 1 when frame point (x, y) lies inside the placed object's outline, 0 outside it, -1 outside
// its bitmap.
int hitTestObject(const SafDecoder* d, const SafPlacement* p, const SafObject* o, int x, int y);
