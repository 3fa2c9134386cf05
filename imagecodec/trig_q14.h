// Q14 sine and cosine of 256 steps a turn, used by rotation and the shape rasterisers.
#pragma once

#include <cstdint>

extern const int16_t kSineQ14[256];

inline int32_t sineQ14(unsigned step) { return kSineQ14[step & 255]; }
inline int32_t cosineQ14(unsigned step) { return kSineQ14[(step + 64) & 255]; }
