// JPEG-coded SAF object payloads with the compact "MLS" header, decoded by libjpeg to RGB565.
#pragma once

#include <cstddef>
#include <cstdint>

// Quantisation tables in natural order; they carry over from one payload to the next.
struct MlsTables {
    uint8_t quant[2][64];
    bool quantSet;
};

// The reference luminance and chrominance tables scaled for quality 1..100 the usual way.
void mlsQualityTables(int quality, uint8_t out[2][64]);

// Work memory the decoder asks for in the arena, by picture width.
size_t mlsWorkBytes(unsigned width);

// Decodes a payload (an "MLS" APP1 segment then entropy-coded data, or a stream starting
// with SOI) into width x height RGB565 pixels. Returns 0 on success, -1 on failure.
int decodeMlsPayload(MlsTables* tables, const uint8_t* payload, size_t length, uint8_t* out, unsigned width,
                     unsigned height);
