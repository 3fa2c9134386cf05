// Turns decoded frames into the display's pixel form and scales them to the requested size.
#include "display_convert.h"

namespace {

// Moves the three red, three green and two blue bits to the top of each 565 field. For example,
// 0xFF gives 0xE000|0x0700|0x0018 = 0xE718.
uint16_t rgb332To565(uint8_t v) {
    return static_cast<uint16_t>((v & 0xE0) << 8 | (v & 0x1C) << 6 | (v & 0x03) << 3);
}
// Uses the same placement in 888 form. 0xFF gives 0xE0E0C0, so full brightness does not reach 0xFF
// in any channel.
uint32_t rgb332To888(uint8_t v) {
    return static_cast<uint32_t>(v & 0xE0) << 16 | static_cast<uint32_t>(v & 0x1C) << 11 |
           static_cast<uint32_t>(v & 0x03) << 6;
}
// Moves each 565 field to the top of its byte and leaves the low bits zero, so 0xFFFF gives
// 0xF8FCF8.
uint32_t rgb565To888(uint16_t v) {
    return static_cast<uint32_t>(v >> 11) << 19 | static_cast<uint32_t>((v >> 5) & 0x3F) << 10 |
           static_cast<uint32_t>(v & 0x1F) << 3;
}

}  // namespace

bool isSupportedDisplayDepth(int displayDepth) { return displayDepth == 16 || displayDepth == 24 || displayDepth == 32; }

// Any depth other than 16, including 24, uses four bytes per pixel.
size_t displayBytesPerPixel(int displayDepth) { return displayDepth == 16 ? 2 : 4; }

void convertToDisplayDepth(const uint8_t* source, void* destination, size_t sourceBytes, int sourceDepth,
                           int displayDepth) {
    // The grey tables run from white at index 0 to black at index 3.
    static const uint16_t kGrey565[4] = {0xFFFF, 0xAD55, 0x52AA, 0x0000};
    static const uint32_t kGrey888[4] = {0xFFFFFF, 0xAAAAAA, 0x555555, 0x000000};
    if (!isSupportedDisplayDepth(displayDepth)) return;
    const bool wide = displayDepth != 16;
    uint16_t* d16 = static_cast<uint16_t*>(destination);
    uint32_t* d32 = static_cast<uint32_t*>(destination);
    size_t out = 0;
    switch (sourceDepth) {
        case 1:
        case 2: {
            // Pixels are unpacked most significant bits first, so at depth 2 the byte 0x1B gives
            // 0, 1, 2, 3. sourceBytes counts bytes, so 8/sourceDepth pixels are written per byte.
            const int perByte = 8 / sourceDepth;
            const unsigned mask = (1u << sourceDepth) - 1;
            for (size_t i = 0; i < sourceBytes; ++i)
                for (int p = 0; p < perByte; ++p, ++out) {
                    unsigned v = (source[i] >> (8 - sourceDepth * (p + 1))) & mask;
                    if (sourceDepth == 1) v *= 3;  // bit 1 is black, the darkest grey level
                    if (wide)
                        d32[out] = kGrey888[v];
                    else
                        d16[out] = kGrey565[v];
                }
            break;
        }
        case 8:
            // Each source byte is one pixel, so sourceBytes is also the pixel count.
            for (size_t i = 0; i < sourceBytes; ++i) {
                if (wide)
                    d32[i] = rgb332To888(source[i]);
                else
                    d16[i] = rgb332To565(source[i]);
            }
            break;
        case 16:
            if (!wide) break;  // a 16-bit frame is decoded straight into a 16-bit display
            // 16-bit source pixels are little-endian. The bytes 0x1F 0x00 give 0x001F, pure blue,
            // which becomes 0x0000F8.
            for (size_t i = 0; i < sourceBytes / 2; ++i)
                d32[i] = rgb565To888(static_cast<uint16_t>(source[2 * i] | source[2 * i + 1] << 8));
            break;
        default:
            break;
    }
}

// Each index selects three palette bytes (red, green, blue). At depth 16 the top five, six and
// five bits are packed, so (255, 128, 0) gives 0xFC00.
void convertPalettedToDisplay(const uint8_t* palette, const uint8_t* indexes, void* destination, size_t count,
                              int displayDepth) {
    if (!isSupportedDisplayDepth(displayDepth)) return;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* rgb = palette + 3 * indexes[i];
        if (displayDepth == 16)
            static_cast<uint16_t*>(destination)[i] =
                static_cast<uint16_t>((rgb[0] & 0xF8) << 8 | (rgb[1] & 0xFC) << 3 | rgb[2] >> 3);
        else
            static_cast<uint32_t*>(destination)[i] =
                static_cast<uint32_t>(rgb[0]) << 16 | static_cast<uint32_t>(rgb[1]) << 8 | rgb[2];
    }
}

void scaleToSize(int displayDepth, const void* source, void* destination, int sourceWidth, int sourceHeight,
                 int destinationWidth, int destinationHeight) {
    // Any non-positive size makes the function return without writing.
    if (!isSupportedDisplayDepth(displayDepth) || destinationHeight < 1 || destinationWidth < 1 || sourceWidth < 1 ||
        sourceHeight < 1)
        return;
    const bool wide = displayDepth != 16;
    // 16-bit pixels scale as red, the upper five green bits and blue; 0x00RRGGBB as its three bytes.
    static const int kShift16[3] = {11, 6, 0};
    static const int kShift32[3] = {16, 8, 0};
    const int* shifts = wide ? kShift32 : kShift16;
    const uint32_t mask = wide ? 0xFF : 0x1F;
    // Coordinates are kept as exact fractions. A destination row y maps to source row
    // y*sourceHeight/H, split into an integer row y0 and a remainder fy out of H.
    const int64_t W = destinationWidth, H = destinationHeight;
    auto pixel = [&](int64_t x, int64_t y) -> uint32_t {
        int64_t i = y * sourceWidth + x;
        return wide ? static_cast<const uint32_t*>(source)[i] : static_cast<const uint16_t*>(source)[i];
    };
    for (int64_t y = 0; y < H; ++y) {
        int64_t s = y * sourceHeight;
        // With sourceHeight 4, H 6 and y = 1, s is 4, y0 is 0 and fy is 4, so row 0 weighs 2/6 and
        // row 1 weighs 4/6.
        int64_t y0 = s / H, fy = s - y0 * H;
        int64_t y1 = y0 + 1 < sourceHeight ? y0 + 1 : sourceHeight - 1;
        for (int64_t x = 0; x < W; ++x) {
            int64_t t = x * sourceWidth;
            int64_t x0 = t / W, fx = t - x0 * W;
            int64_t x1 = x0 + 1 < sourceWidth ? x0 + 1 : sourceWidth - 1;
            uint32_t p00 = pixel(x0, y0), p01 = pixel(x1, y0), p10 = pixel(x0, y1), p11 = pixel(x1, y1);
            uint32_t out = 0;
            for (int c = 0; c < 3; ++c) {
                int64_t k00 = (p00 >> shifts[c]) & mask, k01 = (p01 >> shifts[c]) & mask;
                int64_t k10 = (p10 >> shifts[c]) & mask, k11 = (p11 >> shifts[c]) & mask;
                // Bilinear blend with integer weights summing to W*H, truncated by the division.
                // At 16 bits green uses only its upper five bits, so the lowest green bit of the
                // output is always zero.
                int64_t v = ((k00 * (H - fy) + k10 * fy) * (W - fx) + (k01 * (H - fy) + k11 * fy) * fx) / (W * H);
                out |= static_cast<uint32_t>(v) << shifts[c];
            }
            if (wide)
                static_cast<uint32_t*>(destination)[y * W + x] = out;
            else
                static_cast<uint16_t*>(destination)[y * W + x] = static_cast<uint16_t>(out);
        }
    }
}
