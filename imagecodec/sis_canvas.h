// Sprite canvases of the SIS decoders and the rotate, flip, silhouette and draw steps.
#pragma once

#include <cstdint>
#include <cstring>

// A canvas is 4,096 bytes: 32 columns of bytes, 128 rows each. Pixel (x, y) lives in byte
// (x / pixels-per-byte) * 128 + y, leftmost pixel in the top bits.
constexpr int kSisCanvasBytes = 4096;
constexpr int kSisCanvasRows = 128;

template <int Bits>
struct SisCanvas {
    static constexpr int kPixelsPerByte = 8 / Bits;
    static constexpr int kWidth = 32 * kPixelsPerByte;
    static constexpr unsigned kMask = (1u << Bits) - 1;

    static unsigned get(const uint8_t* c, int x, int y) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kSisCanvasRows) return 0;
        int shift = 8 - Bits * (x % kPixelsPerByte + 1);
        return (c[(x / kPixelsPerByte) * kSisCanvasRows + y] >> shift) & kMask;
    }
    static void put(uint8_t* c, int x, int y, unsigned v) {
        if (x < 0 || y < 0 || x >= kWidth || y >= kSisCanvasRows) return;
        int shift = 8 - Bits * (x % kPixelsPerByte + 1);
        uint8_t& b = c[(x / kPixelsPerByte) * kSisCanvasRows + y];
        b = static_cast<uint8_t>((b & ~(kMask << shift)) | ((v & kMask) << shift));
    }
};

// Frame rows of width * Bits / 8 bytes, leftmost pixel in the top bits.
template <int Bits>
inline void putFramePixel(uint8_t* frame, int frameWidth, int x, int y, unsigned v) {
    constexpr int ppb = 8 / Bits;
    constexpr unsigned mask = (1u << Bits) - 1;
    int shift = 8 - Bits * (x % ppb + 1);
    uint8_t& b = frame[static_cast<size_t>(y) * (frameWidth / ppb) + x / ppb];
    b = static_cast<uint8_t>((b & ~(mask << shift)) | ((v & mask) << shift));
}

// Quarter turn counter-clockwise of the w x h sprite in canvas, through work and back:
// work(y', w - 1 - x') = canvas(x', y') for y' < maxWidth and x' < maxHeight. The new size is
// maxWidth x maxHeight (the callers pass limits no larger than h and w).
template <int Bits>
void rotateSisCanvas(uint8_t* canvas, uint8_t* work, int w, int maxWidth, int maxHeight) {
    std::memset(work, 0, kSisCanvasBytes);
    for (int yy = 0; yy < maxWidth; ++yy)
        for (int xx = 0; xx < maxHeight; ++xx)
            SisCanvas<Bits>::put(work, yy, w - 1 - xx, SisCanvas<Bits>::get(canvas, xx, yy));
    std::memcpy(canvas, work, kSisCanvasBytes);
}

// Copies the w x h sprite from canvas into work, mirrored as asked.
template <int Bits>
void flipSisCanvas(const uint8_t* canvas, uint8_t* work, int w, int h, bool vertical, bool horizontal) {
    std::memset(work, 0, kSisCanvasBytes);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sx = horizontal ? w - 1 - x : x;
            int sy = vertical ? h - 1 - y : y;
            SisCanvas<Bits>::put(work, x, y, SisCanvas<Bits>::get(canvas, sx, sy));
        }
}

// The sprite's silhouette: each row filled between its outermost set pixels, then each column
// cut above its topmost and below its bottommost set pixel. Mask pixels are all ones.
template <int Bits>
void buildSisSilhouette(const uint8_t* sprite, uint8_t* mask, int w, int h) {
    using C = SisCanvas<Bits>;
    std::memset(mask, 0, kSisCanvasBytes);
    for (int y = 0; y < h; ++y) {
        int left = 0;
        while (left < w - 1 && !C::get(sprite, left, y)) ++left;
        int right = w - 1;
        while (right > 0 && !C::get(sprite, right, y)) --right;
        for (int x = left; x <= right; ++x) C::put(mask, x, y, C::kMask);
    }
    for (int x = 0; x < w; ++x) {
        int top = 0;
        while (top < h - 1 && !C::get(sprite, x, top)) ++top;
        int bottom = h - 1;
        while (bottom > 0 && !C::get(sprite, x, bottom)) --bottom;
        if (bottom == 0) top = 0;
        for (int y = 0; y < h; ++y)
            if (y < top || y > bottom) C::put(mask, x, y, 0);
    }
}

enum class SisDrawMode { kSetPixels, kCopy, kMasked };

// Draws the w x h sprite of work at (x, y) on the frame, clipped to the frame: kSetPixels sets
// the frame pixels where the sprite has set pixels, kCopy copies every pixel, kMasked copies the
// pixels under the mask.
template <int Bits>
void drawSisCanvas(const uint8_t* work, const uint8_t* mask, SisDrawMode mode, uint8_t* frame,
                   int frameWidth, int frameHeight, int x, int y, int w, int h) {
    using C = SisCanvas<Bits>;
    int r0 = y < 0 ? -y : 0;
    int r1 = (y + h < frameHeight) ? h : frameHeight - y;
    int c0 = x < 0 ? -x : 0;
    int c1 = (x + w < frameWidth) ? w : frameWidth - x;
    for (int row = r0; row < r1; ++row)
        for (int col = c0; col < c1; ++col) {
            unsigned v = C::get(work, col, row);
            switch (mode) {
                case SisDrawMode::kSetPixels:
                    if (v) putFramePixel<Bits>(frame, frameWidth, x + col, y + row, v);
                    break;
                case SisDrawMode::kCopy:
                    putFramePixel<Bits>(frame, frameWidth, x + col, y + row, v);
                    break;
                case SisDrawMode::kMasked:
                    if (C::get(mask, col, row)) putFramePixel<Bits>(frame, frameWidth, x + col, y + row, v);
                    break;
            }
        }
}
