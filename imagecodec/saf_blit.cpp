// Placing SAF objects on a frame: the visible rectangle of a placement, the 8- and 16-bit
// blitters for every combination of key, mirrors, rotation and scaling, and the 8-bit alpha blend.
#include "saf_blit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "trig_q14.h"

namespace {

// Inclusive extents grow or shrink by factor/256: mode 1 multiplies, mode 2 divides, and any other
// mode leaves the extent alone. An extent of 99 with factor 128 becomes 49 in mode 1 and 198 in
// mode 2. Because mode 2 divides by the factor, a caller must pass mode 0 when the factor is 0, as
// computeVisibleRect does.
int64_t scaledExtent(int64_t extent, uint8_t mode, uint8_t factor) {
    if (mode == 2) return extent * 256 / factor;
    if (mode == 1) return extent * factor / 256;
    return extent;
}

// Compares in 64 bits before narrowing, so values beyond the int32 range clamp instead of
// wrapping.
int32_t clampTo(int64_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : static_cast<int32_t>(v); }

enum class Transform { kNone, kScaled, kRotated, kRotatedScaled };

struct Pixel8 {
    typedef uint8_t Value;
    static Value load(const uint8_t* base, int64_t i) { return base[i]; }
    static void store(uint8_t* base, int64_t i, Value v) { base[i] = v; }
};

// Object pixels may sit at any arena offset, so 16-bit pixels are moved byte-wise.
struct Pixel16 {
    typedef uint16_t Value;
    static Value load(const uint8_t* base, int64_t i) {
        return static_cast<Value>(base[2 * i] | base[2 * i + 1] << 8);
    }
    static void store(uint8_t* base, int64_t i, Value v) {
        base[2 * i] = static_cast<uint8_t>(v);
        base[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
};

// Pixels of 1, 2 or 4 bits, most significant bits first, rows following each other without a
// gap: pixel i occupies the bits from i x Depth on. A store replaces exactly its own bits.
template <int Depth>
struct PixelBits {
    typedef uint8_t Value;
    static constexpr unsigned kMask = (1u << Depth) - 1;
    static Value load(const uint8_t* base, int64_t i) {
        const uint64_t bit = static_cast<uint64_t>(i) * Depth;
        // For Depth 2 and i = 5 the pixel starts at bit 10: byte 1, shifted right by 8 - 2 - 2 =
        // 4, so bits 5-4 of that byte.
        return static_cast<Value>((base[bit >> 3] >> (8 - Depth - (bit & 7))) & kMask);
    }
    static void store(uint8_t* base, int64_t i, Value v) {
        const uint64_t bit = static_cast<uint64_t>(i) * Depth;
        const unsigned shift = static_cast<unsigned>(8 - Depth - (bit & 7));
        uint8_t& b = base[bit >> 3];
        b = static_cast<uint8_t>((b & ~(kMask << shift)) | ((v & kMask) << shift));
    }
};

// Values worked out once per placement and shared by every pixel: the destination row length, the
// 8.8 source steps and the Q14 sine and cosine of the rotation.
struct BlitSetup {
    int frameWidth;
    int32_t stepX;
    int32_t stepY;
    int32_t sine;
    int32_t cosine;
};

// One blitter per combination; the compiler keeps every per-pixel loop free of mode tests.
template <typename P, bool Keyed, bool MirrorX, bool MirrorY, Transform T>
void blit(const uint8_t* src, uint8_t* dst, const SafPlacement* p, const SafObject* o, const SafRect* v,
          const BlitSetup& s) {
    // Walks each frame pixel of the visible rectangle and maps it back into the object, so every
    // destination pixel is written at most once and enlarging or rotating leaves no holes. Frame
    // pixels whose source lies off the bitmap are left untouched.
    const int64_t w = o->width, h = o->height;
    const typename P::Value key = static_cast<typename P::Value>(o->key);
    constexpr bool rotated = T == Transform::kRotated || T == Transform::kRotatedScaled;
    for (int64_t y = v->y0; y <= v->y1; ++y) {
        const int64_t dy = y - p->y;
        bool entered = false;
        for (int64_t x = v->x0; x <= v->x1; ++x) {
            const int64_t dx = x - p->x;
            int64_t u, r;
            if (T == Transform::kNone) {
                u = dx;
                r = dy;
            } else if (T == Transform::kScaled) {
                // Steps are 8.8: with stepX 512 (half size), frame offset 3 reads source column 6.
                u = (dx * s.stepX) >> 8;
                r = (dy * s.stepY) >> 8;
            } else if (T == Transform::kRotated) {
                // A Q14 rotation about the placement point; adding 8192, half of 2^14, rounds to
                // nearest before the shift.
                u = (s.cosine * dx + s.sine * dy + 8192) >> 14;
                r = (s.cosine * dy - s.sine * dx + 8192) >> 14;
            } else {
                // Rotation and scaling in one expression: the 14 fraction bits of the sine and
                // cosine and the 8 of the step are shifted out together by 22.
                u = (s.stepX * (s.cosine * dx + s.sine * dy + 8192)) >> 22;
                r = (s.stepY * (s.cosine * dy - s.sine * dx + 8192)) >> 22;
            }
            // Offsets past any edge of the bitmap draw nothing. entered is reset on each row, so
            // only a rotated row that has already hit the bitmap stops at its next miss.
            if (u < 0 || u >= w || r < 0 || r >= h) {
                if (rotated && entered) break;  // a rotated row leaves the bitmap only once
                continue;
            }
            entered = true;
            // Mirroring flips the bitmap coordinates after the mapping, so a mirrored object stays
            // in the same box.
            if (MirrorX) u = w - 1 - u;
            if (MirrorY) r = h - 1 - r;
            // Object rows are w pixels long with no padding. Keyed blits skip source pixels equal
            // to the key, which was cut to the pixel type's width.
            const typename P::Value pixel = P::load(src, r * w + u);
            if (Keyed && pixel == key) continue;
            P::store(dst, y * s.frameWidth + x, pixel);
        }
    }
}

// Turns the run-time transform into a template argument, so a single specialised loop runs.
template <typename P, bool Keyed, bool MirrorX, bool MirrorY>
void blitByTransform(Transform t, const uint8_t* src, uint8_t* dst, const SafPlacement* p, const SafObject* o,
                     const SafRect* v, const BlitSetup& s) {
    switch (t) {
        case Transform::kNone: blit<P, Keyed, MirrorX, MirrorY, Transform::kNone>(src, dst, p, o, v, s); break;
        case Transform::kScaled: blit<P, Keyed, MirrorX, MirrorY, Transform::kScaled>(src, dst, p, o, v, s); break;
        case Transform::kRotated: blit<P, Keyed, MirrorX, MirrorY, Transform::kRotated>(src, dst, p, o, v, s); break;
        case Transform::kRotatedScaled:
            blit<P, Keyed, MirrorX, MirrorY, Transform::kRotatedScaled>(src, dst, p, o, v, s);
            break;
    }
}

template <typename P, bool Keyed>
void blitByMirror(Transform t, const uint8_t* src, uint8_t* dst, const SafPlacement* p, const SafObject* o,
                  const SafRect* v, const BlitSetup& s) {
    if (p->mirrorLeftRight && p->mirrorTopBottom)
        blitByTransform<P, Keyed, true, true>(t, src, dst, p, o, v, s);
    else if (p->mirrorLeftRight)
        blitByTransform<P, Keyed, true, false>(t, src, dst, p, o, v, s);
    else if (p->mirrorTopBottom)
        blitByTransform<P, Keyed, false, true>(t, src, dst, p, o, v, s);
    else
        blitByTransform<P, Keyed, false, false>(t, src, dst, p, o, v, s);
}

// Any non-zero rotation picks a rotated loop, and any non-zero scale mode a scaled one. A mode
// whose factor is 0 still takes the scaled loop, where sourceStep's step of 256 maps 1:1.
template <typename P>
void drawObject(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                const SafObject* o, const SafRect* visible, bool keyed) {
    BlitSetup s;
    s.frameWidth = static_cast<int>(d->width);
    s.stepX = sourceStep(p->horizontalMode, p->horizontalFactor);
    s.stepY = sourceStep(p->verticalMode, p->verticalFactor);
    s.sine = sineQ14(p->rotation);
    s.cosine = cosineQ14(p->rotation);
    const bool rotated = p->rotation != 0;
    const bool scaled = p->horizontalMode != 0 || p->verticalMode != 0;
    Transform t = rotated ? (scaled ? Transform::kRotatedScaled : Transform::kRotated)
                          : (scaled ? Transform::kScaled : Transform::kNone);
    if (keyed)
        blitByMirror<P, true>(t, pixels, destination, p, o, visible, s);
    else
        blitByMirror<P, false>(t, pixels, destination, p, o, visible, s);
}

}  // namespace

// Source pixels advanced per frame pixel, in 8.8 fixed point. Mode 1 with factor 128 gives 512
// (half size), and mode 2 with factor 128 gives 128 (double size). Mode 0, factor 0 and unknown
// modes give 256, which is 1:1; mode 1 with factor 1 gives 65536.
int32_t sourceStep(uint8_t mode, uint8_t factor) {
    if (mode == 0 || factor == 0) return 256;
    if (mode == 1) return 65536 / factor;
    if (mode == 2) return factor;
    return 256;
}

int computeVisibleRect(int frameWidth, int frameHeight, SafPlacement* p, SafRect* visible, SafRect* placement,
                       const SafObject* o) {
    // An empty object returns 1 without writing visible or placement and without moving the
    // position.
    if (o->width == 0 || o->height == 0) return 1;
    // A factor of 0 with a non-zero mode counts as 256, which is 1:1.
    const uint8_t hMode = p->horizontalFactor ? p->horizontalMode : 0;
    const uint8_t vMode = p->verticalFactor ? p->verticalMode : 0;
    const int64_t X = p->x, Y = p->y;
    int64_t x0, y0, x1, y1;
    // Unrotated, the box starts at the placement point: an object 100 pixels wide at mode 1,
    // factor 128, spans X to X + 49.
    if (p->rotation == 0) {
        x0 = X;
        y0 = Y;
        x1 = X + scaledExtent(o->width - 1, hMode, p->horizontalFactor);
        y1 = Y + scaledExtent(o->height - 1, vMode, p->verticalFactor);
    } else {
        // For rotations, the Q14 projections of the scaled width and height give the rotated box.
        // The branches split rotation at 64, 128 and 192, and each takes every edge from the
        // corner that is extreme there.
        const int64_t sn = sineQ14(p->rotation), cs = cosineQ14(p->rotation);
        const int64_t xc = scaledExtent((o->width - 1) * cs, hMode, p->horizontalFactor);
        const int64_t xs = scaledExtent((o->width - 1) * sn, hMode, p->horizontalFactor);
        const int64_t yc = scaledExtent((o->height - 1) * cs, vMode, p->verticalFactor);
        const int64_t ys = scaledExtent((o->height - 1) * sn, vMode, p->verticalFactor);
        int64_t xmin, xmax, ymin, ymax;
        if (p->rotation < 64) {
            xmin = X + ((8192 - ys) >> 14);
            xmax = X + ((xc + 8192) >> 14);
            ymin = Y;
            ymax = Y + ((yc + xs + 8192) >> 14);
        } else if (p->rotation < 128) {
            xmin = X + ((xc - ys + 8192) >> 14);
            xmax = X;
            ymin = Y + ((yc + 8192) >> 14);
            ymax = Y + ((xs + 8192) >> 14);
        } else if (p->rotation < 192) {
            xmin = X + ((xc + 8192) >> 14);
            xmax = X + ((8192 - ys) >> 14);
            ymin = Y + ((yc + xs + 8192) >> 14);
            ymax = Y;
        } else {
            xmin = X;
            xmax = X + ((xc - ys + 8192) >> 14);
            ymin = Y + ((xs + 8192) >> 14);
            ymax = Y + ((yc + 8192) >> 14);
        }
        // The box is shifted so its left and top edges fall on the original point, and the
        // position moves by the same X - xmin and Y - ymin, so the blitters' offsets stay aligned
        // with the box. p is changed, so a second call on the same placement starts from the moved
        // position.
        p->x = clampTo(2 * X - xmin, INT32_MIN / 2, INT32_MAX / 2);
        p->y = clampTo(2 * Y - ymin, INT32_MIN / 2, INT32_MAX / 2);
        x0 = X;
        y0 = Y;
        x1 = xmax - xmin + X;
        y1 = ymax - ymin + Y;
    }
    // The placement box is stored before any visibility test and is clamped only to int32, so the
    // silhouette code can tell from it where the frame edges cut an object that overhangs them.
    if (placement) *placement = {clampTo(x0, INT32_MIN, INT32_MAX), clampTo(y0, INT32_MIN, INT32_MAX),
                                 clampTo(x1, INT32_MIN, INT32_MAX), clampTo(y1, INT32_MIN, INT32_MAX)};
    // Nothing shows when the placement lies wholly outside the frame; a single visible column or
    // row is still drawn.
    if (x1 < 0 || y1 < 0 || x0 > frameWidth - 1 || y0 > frameHeight - 1) return 1;
    SafRect v = {clampTo(x0, 0, frameWidth - 1), clampTo(y0, 0, frameHeight - 1), clampTo(x1, 0, frameWidth - 1),
                 clampTo(y1, 0, frameHeight - 1)};
    // The clip rectangle is inclusive and narrows the visible part further; a clip disjoint from
    // it shows nothing and leaves visible unwritten.
    if (p->hasClip) {
        if (p->clipLeft > v.x1 || p->clipRight < v.x0 || p->clipTop > v.y1 || p->clipBottom < v.y0) return 1;
        if (p->clipLeft > v.x0) v.x0 = p->clipLeft;
        if (p->clipRight < v.x1) v.x1 = p->clipRight;
        if (p->clipTop > v.y0) v.y0 = p->clipTop;
        if (p->clipBottom < v.y1) v.y1 = p->clipBottom;
    }
    *visible = v;
    return 0;
}

// Draw mode 2 selects the keyed blitter; every other mode copies all pixels.
void drawObject8(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                 const SafObject* o, const SafRect* visible) {
    drawObject<Pixel8>(d, pixels, destination, p, o, visible, p->drawMode == 2);
}

void drawObject16(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                  const SafObject* o, const SafRect* visible) {
    drawObject<Pixel16>(d, pixels, destination, p, o, visible, p->drawMode == 2);
}

// Packed blits are never keyed; a decoder depth other than 1, 2, 4 or 8 draws nothing.
void drawObjectPacked(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                      const SafObject* o, const SafRect* visible) {
    switch (d->depth) {
        case 1: drawObject<PixelBits<1>>(d, pixels, destination, p, o, visible, false); break;
        case 2: drawObject<PixelBits<2>>(d, pixels, destination, p, o, visible, false); break;
        case 4: drawObject<PixelBits<4>>(d, pixels, destination, p, o, visible, false); break;
        case 8: drawObject<Pixel8>(d, pixels, destination, p, o, visible, false); break;
        default: break;
    }
}

void drawObject4Keyed(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                      const SafObject* o, const SafRect* visible) {
    drawObject<PixelBits<4>>(d, pixels, destination, p, o, visible, true);
}

uint8_t expandPackedColour(uint32_t colour, int depth) {
    if (depth == 1) return colour ? 0xFF : 0;
    if (depth == 2) return colour == 1 ? 0x55 : colour == 2 ? 0xAA : colour == 3 ? 0xFF : static_cast<uint8_t>(colour);
    if (depth == 4) return static_cast<uint8_t>(colour * 17);
    return static_cast<uint8_t>(colour);
}

void fillOutsideRectPacked(uint8_t* frame, int width, int height, const SafRect* r, uint32_t colour, int depth) {
    int x0 = std::min(r->x0, r->x1), x1 = std::max(r->x0, r->x1);
    int y0 = std::min(r->y0, r->y1), y1 = std::max(r->y0, r->y1);
    x0 = clampTo(x0, 0, width - 1);
    x1 = clampTo(x1, 0, width - 1);
    y0 = clampTo(y0, 0, height - 1);
    y1 = clampTo(y1, 0, height - 1);
    if (x0 == x1 || y0 == y1) return;
    const uint8_t pattern = expandPackedColour(colour, depth);
    const unsigned mask = (1u << depth) - 1;
    // Each pixel takes the bits of the expanded colour byte at its own place in its byte.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (y >= y0 && y <= y1 && x >= x0 && x <= x1) continue;
            // With depth 2 and width 10, pixel (3, 1) starts at bit 26: byte 3, shift 8 - 2 - 2 =
            // 4.
            const uint64_t bit = (static_cast<uint64_t>(y) * width + x) * depth;
            const unsigned shift = static_cast<unsigned>(8 - depth - (bit & 7));
            uint8_t& b = frame[bit >> 3];
            // Only the pixel's own bits change; with depth 2 and colour 2, the pattern 0xAA gives
            // every pixel the bits 10.
            b = static_cast<uint8_t>((b & ~(mask << shift)) | (pattern & (mask << shift)));
        }
}

void combineWorkPlanes(SafDecoder* d, uint8_t* frame, const SafPlacement* p, const SafObject* o,
                       const SafRect* visible, const SafRect* placement) {
    // The byte count of a packed frame, rounded up; the planes are combined byte by byte over that
    // length.
    const uint64_t bytes = (static_cast<uint64_t>(d->width) * d->height * d->depth + 7) / 8;
    if (p->drawMode == 1) {
        fillSilhouette(d, p, o, visible, placement);
        // Frame bits under the silhouette in plane B are cleared before plane A's object bits are
        // ORed in. The object therefore hides what it covers, including the empty parts inside its
        // outline.
        for (uint64_t i = 0; i < bytes; ++i)
            frame[i] = static_cast<uint8_t>((frame[i] & ~d->planeB[i]) | d->planeA[i]);
    } else if (p->drawMode == 3) {
        for (uint64_t i = 0; i < bytes; ++i) frame[i] |= d->planeA[i];
    }
}

void blendObject332(const uint8_t* layer, uint8_t* frame, const SafPlacement* p, const SafObject* o,
                    uint32_t count) {
    static const int kLevels3[8] = {0, 32, 64, 96, 128, 160, 192, 255};
    static const int kLevels2[4] = {0, 64, 128, 255};
    // The weights sum to 256: alpha 255 gives the layer all of it, and alpha 0 gives it 1/256.
    const int wl = p->alpha + 1, wf = 256 - wl;
    const uint8_t key = static_cast<uint8_t>(o->key);
    auto clamp = [](int v) { return v > 255 ? 255 : v; };
    for (uint32_t i = 0; i < count; ++i) {
        const int l = layer[i], f = frame[i];
        if (l == key) continue;
        // Each field is expanded through its level table and averaged with the weights. It is then
        // lifted by half a step (16 for the 3-bit fields, 32 for the 2-bit blue) so it rounds when
        // cut back to its top bits, and held at 255. Alpha 255 over red field 3 gives 96 + 16 =
        // 112, whose top three bits are again 3.
        int r = clamp(((kLevels3[f >> 5] * wf + kLevels3[l >> 5] * wl) >> 8) + 16);
        int g = clamp(((kLevels3[(f >> 2) & 7] * wf + kLevels3[(l >> 2) & 7] * wl) >> 8) + 16);
        int b = clamp(((kLevels2[f & 3] * wf + kLevels2[l & 3] * wl) >> 8) + 32);
        frame[i] = static_cast<uint8_t>((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6));
    }
}

namespace {

// A pixel of a packed plane: set when its bits are not 0.
bool planeSet(const uint8_t* plane, int width, int depth, int x, int y) {
    const uint64_t bit = (static_cast<uint64_t>(y) * width + x) * depth;
    return ((plane[bit >> 3] >> (8 - depth - (bit & 7))) & ((1u << depth) - 1)) != 0;
}

// Sets or clears every bit of the pixel and leaves the byte's other pixels unchanged.
void planeWrite(uint8_t* plane, int width, int depth, int x, int y, bool on) {
    const uint64_t bit = (static_cast<uint64_t>(y) * width + x) * depth;
    const unsigned mask = ((1u << depth) - 1) << (8 - depth - (bit & 7));
    uint8_t& b = plane[bit >> 3];
    b = static_cast<uint8_t>(on ? (b | mask) : (b & ~mask));
}

// One pass of the silhouette fill, over rows (across = x) or over columns (across = y).
struct SilhouetteWalk {
    const SafDecoder* d;
    const SafPlacement* p;
    const SafObject* o;
    bool columns;

    int width() const { return static_cast<int>(d->width); }
    // Maps the walk's along and across coordinates back to x and y, so one fill loop serves both
    // rows and columns.
    bool object(int along, int across) const {
        return columns ? planeSet(d->planeA, width(), d->depth, along, across)
                       : planeSet(d->planeA, width(), d->depth, across, along);
    }
    // Only result 1 counts; a point off the bitmap (-1) is treated as outside.
    bool inside(int along, int across) const {
        return columns ? hitTestObject(d, p, o, along, across) == 1 : hitTestObject(d, p, o, across, along) == 1;
    }
};

}  // namespace

// Maps the frame point into the object: rotation first, then the 8.8 scale step, then the mirrors.
// It then searches the bitmap from that pixel, itself included, to the right, left, down and up
// for a set pixel. Only when all four searches meet one does the point count as inside, so the
// hole of a ring meets the ring on every side and returns 1.
int hitTestObject(const SafDecoder* d, const SafPlacement* p, const SafObject* o, int x, int y) {
    const int64_t w = o->width, h = o->height;
    const int64_t dx = x - p->x, dy = y - p->y;
    const int64_t sine = sineQ14(p->rotation), cosine = cosineQ14(p->rotation);
    int64_t u = dx, v = dy;
    if (p->rotation != 0) {
        u = (cosine * dx + sine * dy + 8192) >> 14;
        v = (cosine * dy - sine * dx + 8192) >> 14;
    }
    u = (u * sourceStep(p->horizontalMode, p->horizontalFactor)) >> 8;
    v = (v * sourceStep(p->verticalMode, p->verticalFactor)) >> 8;
    if (p->mirrorLeftRight) u = w - 1 - u;
    if (p->mirrorTopBottom) v = h - 1 - v;
    if (u < 0 || u >= w || v < 0 || v >= h) return -1;
    const int depth = d->depth;
    auto set = [&](int64_t a, int64_t b) { return planeSet(o->pixels, static_cast<int>(w), depth, static_cast<int>(a), static_cast<int>(b)); };
    // The row search looks at whole bytes only.
    const int64_t perByte = 8 / depth, rowEnd = (w / perByte) * perByte;
    bool right = false, left = false, below = false, above = false;
    for (int64_t a = u; a < rowEnd && !right; ++a) right = set(a, v);
    for (int64_t a = u; a >= 0 && !left; --a) left = set(a, v);
    for (int64_t b = v; b < h && !below; ++b) below = set(u, b);
    for (int64_t b = v; b >= 0 && !above; --b) above = set(u, b);
    return right && left && below && above ? 1 : 0;
}

// Seeds mark where the outline runs past the visible rectangle. An edge pixel is seeded only when
// the placement box extends beyond that frame edge, or a clip is set, and the point lies inside
// the outline.
void seedSilhouette(SafDecoder* d, const SafPlacement* p, const SafObject* o, const SafRect* v, const SafRect* pr) {
    const int w = static_cast<int>(d->width), h = static_cast<int>(d->height), depth = d->depth;
    const bool clip = p->hasClip;
    // Left and right edges: the seed's byte holds that pixel alone; top and bottom: ORed in.
    auto single = [&](int x, int y) {
        const uint64_t bit = (static_cast<uint64_t>(y) * w + x) * depth;
        d->planeB[bit >> 3] = static_cast<uint8_t>(((1u << depth) - 1) << (8 - depth - (bit & 7)));
    };
    for (int y = v->y0; y <= v->y1; ++y) {
        if ((pr->x0 < 0 || clip) && hitTestObject(d, p, o, v->x0, y) == 1) single(v->x0, y);
        if ((pr->x1 > w - 1 || clip) && hitTestObject(d, p, o, v->x1, y) == 1) single(v->x1, y);
    }
    for (int x = v->x0; x <= v->x1; ++x) {
        if ((pr->y0 < 0 || clip) && hitTestObject(d, p, o, x, v->y0) == 1) planeWrite(d->planeB, w, depth, x, v->y0, true);
        if ((pr->y1 > h - 1 || clip) && hitTestObject(d, p, o, x, v->y1) == 1) planeWrite(d->planeB, w, depth, x, v->y1, true);
    }
}

// Builds the silhouette in plane B from the outline in plane A in two passes. The row pass only
// sets the pixels between each row's bounds, and the column pass only clears those outside each
// column's bounds, so the pixels that survive lie inside both.
void fillSilhouette(SafDecoder* d, const SafPlacement* p, const SafObject* o, const SafRect* v, const SafRect* pr) {
    const int w = static_cast<int>(d->width), depth = d->depth;
    const bool clip = p->hasClip;
    // The seeds on the visible rectangle's edges, before the spans cover them.
    auto seedAt = [&](int x, int y) { return planeSet(d->planeB, w, depth, x, y); };
    std::vector<uint8_t> seedLeft, seedRight, seedTop, seedBottom;
    for (int y = v->y0; y <= v->y1; ++y) {
        seedLeft.push_back(seedAt(v->x0, y));
        seedRight.push_back(seedAt(v->x1, y));
    }
    for (int x = v->x0; x <= v->x1; ++x) {
        seedTop.push_back(seedAt(x, v->y0));
        seedBottom.push_back(seedAt(x, v->y1));
    }
    for (int pass = 0; pass < 2; ++pass) {
        const bool columns = pass == 1;
        const SilhouetteWalk walk = {d, p, o, columns};
        // Along: the walk's direction (rows: y; columns: x); across: the span's direction.
        const int a0 = columns ? v->x0 : v->y0, a1 = columns ? v->x1 : v->y1;
        const int c0 = columns ? v->y0 : v->x0, c1 = columns ? v->y1 : v->x1;
        const std::vector<uint8_t>& lowSeeds = columns ? seedTop : seedLeft;    // seeds at c0, by along
        const std::vector<uint8_t>& highSeeds = columns ? seedBottom : seedRight;
        const std::vector<uint8_t>& firstSeeds = columns ? seedLeft : seedTop;  // seeds at a0, by across
        const std::vector<uint8_t>& lastSeeds = columns ? seedRight : seedBottom;
        bool lastHasSeed = false;
        for (uint8_t s : lastSeeds) lastHasSeed |= s != 0;
        // last is the final line to fill. With seeds on the far edge it stops one line short of
        // that edge; otherwise it is the last line holding an object pixel. When no line holds
        // one, the row pass returns without touching plane B, and the column pass runs no line.
        int last = a1;
        if (lastHasSeed) {
            last = a1 - 1;
        } else {
            while (last >= a0) {
                bool any = false;
                for (int c = c0; c <= c1 && !any; ++c) any = walk.object(last, c);
                if (any) break;
                --last;
            }
            if (last < a0) {
                if (!columns) return;  // no object pixel: no silhouette
            }
        }
        bool haveBounds = false;
        int low = 0, high = 0;
        int start = a0;
        // When the placement box starts before the frame on this walk's first edge, or a clip is
        // set, that line is skipped. The bounds then start from the seeds on it, so a shape
        // entering through the edge is filled from its first visible line.
        const bool cut = columns ? pr->x0 < 0 : pr->y0 < 0;
        if (cut || clip) {
            start = a0 + 1;
            for (int c = c0; c <= c1; ++c)
                if (firstSeeds[c - c0]) {
                    if (!haveBounds) low = c;
                    high = c;
                    haveBounds = true;
                }
        }
        // A span whose from lies above its to, as in setSpan(a, 1, 0), is empty: the row pass
        // writes nothing and the column pass clears the whole column.
        auto setSpan = [&](int along, int from, int to) {
            for (int c = c0; c <= c1; ++c) {
                const bool in = c >= from && c <= to;
                const int x = columns ? along : c, y = columns ? c : along;
                if (!columns && in) planeWrite(d->planeB, w, depth, x, y, true);
                if (columns && !in) planeWrite(d->planeB, w, depth, x, y, false);
            }
        };
        for (int a = start; a <= a1; ++a) {
            if (a > last) break;  // lines past the last one are left as they are
            int first = -1, final = -1;
            for (int c = c0; c <= c1; ++c)
                if (walk.object(a, c)) {
                    if (first < 0) first = c;
                    final = c;
                }
            const bool lowSeed = lowSeeds[a - a0] != 0, highSeed = highSeeds[a - a0] != 0;
            if (first < 0 && (lowSeed || highSeed)) {
                // Only seeds on this line: the span runs from the seed to the other bound.
                if (!haveBounds || (lowSeed && highSeed)) {
                    // Seeds at both ends fill the whole line and set the bounds; a single seed
                    // with no bounds yet fills nothing.
                    if (lowSeed && highSeed) {
                        low = c0;
                        high = c1;
                        haveBounds = true;
                        setSpan(a, low, high);
                    } else if (columns) {
                        setSpan(a, 1, 0);
                    }
                    continue;
                }
                // With bounds from earlier lines, the seed's side moves out to the edge and the
                // other bound is kept.
                if (lowSeed) low = c0;
                else high = c1;
                setSpan(a, low, high);
                continue;
            }
            if (first < 0) {
                if (!haveBounds) {
                    if (columns) setSpan(a, 1, 0);
                    continue;
                }
                // The previous line filled all the way between the bounds closes the shape.
                bool closed = a > a0;
                for (int c = low; c <= high && closed; ++c) closed = walk.object(a - 1, c);
                // A closed shape drops its bounds, so the empty line stays empty; an open one
                // carries the previous bounds across the gap.
                if (closed) {
                    haveBounds = false;
                    if (columns) setSpan(a, 1, 0);
                    continue;
                }
                setSpan(a, low, high);
                continue;
            }
            // Seeds push the bounds to the edges, since the shape continues beyond them.
            if (lowSeed) first = c0;
            if (highSeed) final = c1;
            if (haveBounds) {
                // A bound that jumps inwards by more than 5 pixels is kept when the outline is
                // still around it.
                if (first > low + 5 && (walk.inside(a, first - 3) || walk.inside(a, low + 5))) first = low;
                if (final < high - 5 && (walk.inside(a, final + 3) || walk.inside(a, high - 5)))
                    final = high;
            }
            low = first;
            high = final;
            haveBounds = true;
            setSpan(a, low, high);
        }
    }
}
