// Zigzag scan order of an 8x8 block, shared by SIS blocks and JPEG tables.
#pragma once

#include <cstdint>

// Element k of the zigzag scan sits at natural (row-major) position kZigzagToNatural[k].
extern const uint8_t kZigzagToNatural[64];
