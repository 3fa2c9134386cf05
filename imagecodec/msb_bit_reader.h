// Most-significant-bit-first reader over a bounded byte range, used by both SIS decoders.
#pragma once

#include <cstddef>
#include <cstdint>

struct MsbBitReader {
    const uint8_t* data;  // first byte of the range
    size_t bitPos;        // bits consumed from data
    size_t bitEnd;        // bits available
};

inline void initBitReader(MsbBitReader* r, const uint8_t* data, size_t byteLength) {
    r->data = data;
    r->bitPos = 0;
    r->bitEnd = byteLength * 8;
}

// The next n bits (n <= 24) without consuming them; bits past the end read as 0.
inline uint32_t peekBits(const MsbBitReader* r, unsigned n) {
    uint32_t v = 0;
    for (unsigned i = 0; i < n; ++i) {
        size_t p = r->bitPos + i;
        uint32_t bit = 0;
        if (p < r->bitEnd) bit = (r->data[p >> 3] >> (7 - (p & 7))) & 1u;
        v = (v << 1) | bit;
    }
    return v;
}

inline bool bitsLeft(const MsbBitReader* r, size_t n) { return r->bitEnd - r->bitPos >= n; }

// Consumes n bits (n <= 24); false, consuming nothing, when fewer are left.
inline bool readBits(MsbBitReader* r, unsigned n, uint32_t* out) {
    if (!bitsLeft(r, n)) return false;
    *out = peekBits(r, n);
    r->bitPos += n;
    return true;
}

inline bool skipBits(MsbBitReader* r, size_t n) {
    if (!bitsLeft(r, n)) return false;
    r->bitPos += n;
    return true;
}

inline void alignToByte(MsbBitReader* r) {
    r->bitPos = (r->bitPos + 7) & ~static_cast<size_t>(7);
    if (r->bitPos > r->bitEnd) r->bitPos = r->bitEnd;
}
