// New pixels made from pixels: scaled to a size and turned by quarter turns.
#pragma once
#include "pixels.h"

namespace hs {
namespace ole {

// Nearest pixel: the destination pixel's centre falls on the source pixel taken.
HRESULT resample(const Pixels& from, UINT width, UINT height, Pixels& out);

// A copy scaled as resample does, in `format` (PixelFormatDontCare: the same).
HRESULT reshape(const Pixels& from, UINT width, UINT height, PixelFormatID format, Pixels& out);

// Turned counter-clockwise by `quarters` quarter turns (0 to 3).
HRESULT rotate(const Pixels& from, int quarters, Pixels& out);

}  // namespace ole
}  // namespace hs
