// Placing SAF objects on a frame: the visible rectangle of a placement, the 8- and 16-bit
// blitters for every combination of key, mirrors, rotation and scaling, and the 8-bit alpha blend.
#include "saf_blit.h"

#include <cstring>

#include "trig_q14.h"

namespace {

int64_t scaledExtent(int64_t extent, uint8_t mode, uint8_t factor) {
    if (mode == 2) return extent * 256 / factor;
    if (mode == 1) return extent * factor / 256;
    return extent;
}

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
                u = (dx * s.stepX) >> 8;
                r = (dy * s.stepY) >> 8;
            } else if (T == Transform::kRotated) {
                u = (s.cosine * dx + s.sine * dy + 8192) >> 14;
                r = (s.cosine * dy - s.sine * dx + 8192) >> 14;
            } else {
                u = (s.stepX * (s.cosine * dx + s.sine * dy + 8192)) >> 22;
                r = (s.stepY * (s.cosine * dy - s.sine * dx + 8192)) >> 22;
            }
            if (u < 0 || u >= w || r < 0 || r >= h) {
                if (rotated && entered) break;  // a rotated row leaves the bitmap only once
                continue;
            }
            entered = true;
            if (MirrorX) u = w - 1 - u;
            if (MirrorY) r = h - 1 - r;
            const typename P::Value pixel = P::load(src, r * w + u);
            if (Keyed && pixel == key) continue;
            P::store(dst, y * s.frameWidth + x, pixel);
        }
    }
}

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

template <typename P>
void drawObject(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                const SafObject* o, const SafRect* visible) {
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
    if (p->drawMode == 2)
        blitByMirror<P, true>(t, pixels, destination, p, o, visible, s);
    else
        blitByMirror<P, false>(t, pixels, destination, p, o, visible, s);
}

}  // namespace

int32_t sourceStep(uint8_t mode, uint8_t factor) {
    if (mode == 0 || factor == 0) return 256;
    if (mode == 1) return 65536 / factor;
    if (mode == 2) return factor;
    return 256;
}

int computeVisibleRect(int frameWidth, int frameHeight, SafPlacement* p, SafRect* visible, SafRect* placement,
                       const SafObject* o) {
    if (o->width == 0 || o->height == 0) return 1;
    // A factor of 0 with a non-zero mode counts as 256, which is 1:1.
    const uint8_t hMode = p->horizontalFactor ? p->horizontalMode : 0;
    const uint8_t vMode = p->verticalFactor ? p->verticalMode : 0;
    const int64_t X = p->x, Y = p->y;
    int64_t x0, y0, x1, y1;
    if (p->rotation == 0) {
        x0 = X;
        y0 = Y;
        x1 = X + scaledExtent(o->width - 1, hMode, p->horizontalFactor);
        y1 = Y + scaledExtent(o->height - 1, vMode, p->verticalFactor);
    } else {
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
        p->x = clampTo(2 * X - xmin, INT32_MIN / 2, INT32_MAX / 2);
        p->y = clampTo(2 * Y - ymin, INT32_MIN / 2, INT32_MAX / 2);
        x0 = X;
        y0 = Y;
        x1 = xmax - xmin + X;
        y1 = ymax - ymin + Y;
    }
    if (placement) *placement = {clampTo(x0, INT32_MIN, INT32_MAX), clampTo(y0, INT32_MIN, INT32_MAX),
                                 clampTo(x1, INT32_MIN, INT32_MAX), clampTo(y1, INT32_MIN, INT32_MAX)};
    // Nothing shows when the placement lies wholly outside the frame; a single visible column or
    // row is still drawn.
    if (x1 < 0 || y1 < 0 || x0 > frameWidth - 1 || y0 > frameHeight - 1) return 1;
    SafRect v = {clampTo(x0, 0, frameWidth - 1), clampTo(y0, 0, frameHeight - 1), clampTo(x1, 0, frameWidth - 1),
                 clampTo(y1, 0, frameHeight - 1)};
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

void drawObject8(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                 const SafObject* o, const SafRect* visible) {
    drawObject<Pixel8>(d, pixels, destination, p, o, visible);
}

void drawObject16(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                  const SafObject* o, const SafRect* visible) {
    drawObject<Pixel16>(d, pixels, destination, p, o, visible);
}

void blendObject332(const uint8_t* layer, uint8_t* frame, const SafPlacement* p, const SafObject* o,
                    uint32_t count) {
    static const int kLevels3[8] = {0, 32, 64, 96, 128, 160, 192, 255};
    static const int kLevels2[4] = {0, 64, 128, 255};
    const int wl = p->alpha + 1, wf = 256 - wl;
    const uint8_t key = static_cast<uint8_t>(o->key);
    auto clamp = [](int v) { return v > 255 ? 255 : v; };
    for (uint32_t i = 0; i < count; ++i) {
        const int l = layer[i], f = frame[i];
        if (l == key) continue;
        int r = clamp(((kLevels3[f >> 5] * wf + kLevels3[l >> 5] * wl) >> 8) + 16);
        int g = clamp(((kLevels3[(f >> 2) & 7] * wf + kLevels3[(l >> 2) & 7] * wl) >> 8) + 16);
        int b = clamp(((kLevels2[f & 3] * wf + kLevels2[l & 3] * wl) >> 8) + 32);
        frame[i] = static_cast<uint8_t>((r & 0xE0) | ((g >> 3) & 0x1C) | (b >> 6));
    }
}
