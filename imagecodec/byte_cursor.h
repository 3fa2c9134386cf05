// Bounds-checked big-endian reader over a byte range; a read past the end fails and sticks.
#pragma once

#include <cstddef>
#include <cstdint>

struct ByteCursor {
    const uint8_t* data;
    size_t length;
    size_t pos;
    bool ok;

    ByteCursor(const uint8_t* d, size_t n, size_t at = 0) : data(d), length(n), pos(at), ok(at <= n) {}

    bool has(size_t n) const { return ok && pos <= length && length - pos >= n; }
    uint8_t u8() {
        if (!has(1)) { ok = false; return 0; }
        return data[pos++];
    }
    uint16_t be16() {
        if (!has(2)) { ok = false; return 0; }
        uint16_t v = static_cast<uint16_t>(data[pos] << 8 | data[pos + 1]);
        pos += 2;
        return v;
    }
    uint32_t be32() {
        uint32_t hi = be16();
        return hi << 16 | be16();
    }
    bool skip(size_t n) {
        if (!has(n)) { ok = false; return false; }
        pos += n;
        return true;
    }
};

// Field readers at an offset of a record already known to be long enough.
inline uint16_t loadBe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
inline uint16_t loadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[1] << 8 | p[0]); }
inline uint32_t loadBe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 | p[3];
}
