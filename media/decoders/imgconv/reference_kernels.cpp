// Reference kernels: plain C++ routines computing, pixel for pixel, what the generated conversion
// routines compute (sampling positions, clamping, interpolation, chroma plan, colour tables,
// truncation, store layout). On a host that is not an ARM processor they are the routines' entries.
//
// Every sample position is clamped to the source's readable area before it is read, so a plan
// whose fixed-point positions stray cannot make a kernel read outside the source planes.
#include <algorithm>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "conversion_plan.h"

namespace imgconv {

namespace {

int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

uint32_t LoadLe(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint32_t{p[i]} << (8 * i);
    return v;
}

void StoreLe(uint8_t* p, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The readable source area: the clip rectangle inside the picture.
struct Area {
    int32_t first[2], limit[2];
};

Area ReadableArea(const ConversionRoutine& r) {
    Area a;
    const int32_t size[2] = {r.kernel.srcWidth, r.kernel.srcHeight};
    for (int i = 0; i < 2; ++i) {
        a.limit[i] = std::clamp(r.clip[2 + i], 1, size[i]);
        a.first[i] = std::clamp(r.clip[i], 0, a.limit[i] - 1);
    }
    return a;
}

// Column (or row), its neighbour and the fraction, clamped as the generated edge code clamps.
struct Tap {
    int32_t at, next, fraction;
};

Tap GeneratedColumn(int32_t pos, int32_t first, int32_t limit) {
    Tap t{pos >> 16, 0, pos & 0xFFFF};
    if (t.at < first) { t.at = first; t.fraction = 0; }
    if (t.at > limit - 1) { t.at = limit - 1; t.fraction = 0; }
    t.next = t.at < limit - 1 ? t.at + 1 : limit - 1;
    return t;
}

Tap GeneratedRow(int32_t pos, int32_t first, int32_t limit) {
    const int32_t clamped = std::clamp(pos, first * 65536, (limit - 1) * 65536);
    Tap t{clamped >> 16, 0, clamped & 0xFFFF};
    t.next = t.fraction != 0 ? t.at + 1 : t.at;
    return t;
}

// The fixed routines clamp a negative position to the first column and one at or past the last.
Tap FixedTap(int32_t pos, int32_t first, int32_t limit) {
    Tap t{pos >> 16, 0, pos & 0xFFFF};
    if (pos < 0 || t.at < first) t.at = t.next = first;
    else if (t.at >= limit - 1) t.at = t.next = limit - 1;
    else t.next = t.at + 1;
    return t;
}

int32_t GeneratedLerp(int32_t p, int32_t q, int32_t r, int32_t t, int32_t fx, int32_t fy) {
    const int32_t top = p + (((q - p) * fx) >> 16);
    const int32_t bottom = r + (((t - r) * fx) >> 16);
    return top + (((bottom - top) * fy) >> 16);
}

int32_t FixedLerp(int32_t p, int32_t q, int32_t r, int32_t t, int32_t fx, int32_t fy) {
    const int32_t top = p * 65536 + (q - p) * fx;
    const int32_t bottom = r * 65536 + (t - r) * fx;
    return (top + ((bottom >> 16) - (top >> 16)) * fy) >> 16;
}

// Reads samples of one side through its bound component addresses.
class SourceReader {
public:
    SourceReader(const ConversionRoutine& r, uint8_t* const* base, const int32_t* stride)
        : r_(r), info_(r.src), base_(base), stride_(stride) {}

    bool Rgb() const { return info_.classCode == kClassRgb; }
    bool OnePlane() const { return info_.planeMode == 1 && !info_.packed; }

    uint32_t Raw(int32_t col, int32_t row) const {
        const int bytes = info_.bits / 8;
        return LoadLe(base_[0] + static_cast<intptr_t>(row) * stride_[0] + static_cast<intptr_t>(col) * bytes, bytes);
    }

    // Component c (red, green, blue) of an RGB pixel, its top bit on bit 7.
    int32_t Component(uint32_t raw, int c) const {
        const MaskRecord& m = r_.kernel.srcMasks;
        const uint32_t mask = ((1u << m.width[c]) - 1) << m.shift[c];
        const int32_t down = m.shift[c] + m.width[c] - 8;
        const uint32_t v = raw & mask;
        return static_cast<int32_t>((down > 0 ? v >> down : v << -down) & 0xFF);
    }

    int32_t Luma(int32_t col, int32_t row) const {
        if (info_.classCode >= 528 && info_.classCode <= 531) col ^= 1;
        return base_[0][static_cast<intptr_t>(row) * stride_[0] + static_cast<intptr_t>(col) * info_.step[0]];
    }

    int32_t Chroma(int c, int32_t col, int32_t row) const {
        if (OnePlane() || base_[c] == nullptr) return 128;
        const Subsampling& sub = r_.kernel.srcSub;
        return base_[c][static_cast<intptr_t>(row / sub.v[c]) * stride_[c] +
                        static_cast<intptr_t>(col / sub.h[c]) * info_.step[c]];
    }

private:
    const ConversionRoutine& r_;
    const FormatInfo& info_;
    uint8_t* const* base_;
    const int32_t* stride_;
};

// One target pixel before packing: RGB components at the target widths, or Y, U, V.
struct Value {
    int32_t c[3];
    bool raw;  // c[0] holds a whole source pixel to copy unchanged
};

class TargetWriter {
public:
    TargetWriter(const ConversionRoutine& r, uint8_t* const* start, const int32_t* stride)
        : r_(r), info_(r.dst), start_(start), stride_(stride) {}

    // a, b: displacement from the rectangle's first pixel along the target's columns and rows,
    // already divided per component by the caller's rule in `Offset`.
    uint8_t* At(int c, int32_t a, int32_t b) const {
        return start_[c] + static_cast<intptr_t>(a) * info_.step[c] + static_cast<intptr_t>(b) * stride_[c];
    }

    void Pixel(const Value& v, int32_t a, int32_t b) const {
        if (info_.classCode == kClassRgb) {
            uint32_t word = static_cast<uint32_t>(v.c[0]);
            if (!v.raw) {
                const MaskRecord& m = r_.kernel.dstMasks;
                word = 0;
                for (int k = 0; k < 3; ++k) word |= static_cast<uint32_t>(v.c[k]) << m.shift[k];
            }
            StoreLe(At(0, a, b), word, info_.bits / 8);
            return;
        }
        uint8_t* luma = At(0, a, b);
        if (info_.classCode >= 528 && info_.classCode <= 531) luma = Swapped(luma);
        *luma = static_cast<uint8_t>(v.c[0]);
    }

    void Chroma(const Value& v, int32_t a, int32_t b) const {
        if (info_.classCode == kClassGrey || info_.classCode == kClassRgb) return;
        for (int c = 1; c < 3; ++c)
            if (start_[c] != nullptr) *At(c, a, b) = static_cast<uint8_t>(v.c[c]);
    }

private:
    // The two luma samples of a unit trade places: the sample at unit offset o moves to o ^ 2.
    uint8_t* Swapped(uint8_t* luma) const {
        const intptr_t fromBase = luma - (info_.address[0]);
        return info_.address[0] + (fromBase ^ 2);
    }

    const ConversionRoutine& r_;
    const FormatInfo& info_;
    uint8_t* const* start_;
    const int32_t* stride_;
};

// The 16-bit table path in arithmetic form. The luma table is a multiple of its index (the planner builds it so, and
// the kernel checks it), and each clamp table holds its index less the table's zero, held between 0 and the top
// value; the clamp range only keeps indexes inside the table, where the same holding happens. So a component is
// its sum shifted down, less the zero, held between 0 and the top, then moved to its place: arithmetic that runs on
// many pixels at once and equals the table lookups for every sum.
struct BlockArithmetic {
    const uint32_t* u;
    const uint32_t* v;
    uint32_t lumaStep;
    int32_t shift[3], zero[3], top[3], down[3], base[3];
};

// The clamp tables of a 16-bit target: 5-bit values from index 0 (zero 64), 6-bit ones from 160 (zero 288).
bool ClampTablesAreStandard(const uint8_t* clamp) {
    for (int32_t i = 0; i < 160; ++i)
        if (clamp[i] != std::clamp(i - 64, 0, 31)) return false;
    for (int32_t i = 160; i < 480; ++i)
        if (clamp[i] != std::clamp(i - 288, 0, 63)) return false;
    return true;
}

bool LumaTableIsLinear(const uint32_t* y) {
    for (uint32_t i = 0; i < 256; ++i)
        if (y[i] != i * y[1]) return false;
    return true;
}

#if defined(__x86_64__) || defined(__i386__)
// Rows of eight 16-bit pixels, eight of them, turned so that row i becomes column i.
__attribute__((target("avx2"))) inline void Transpose8x8(__m128i r[8]) {
    const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
    const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
    const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
    const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
    const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
    const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
    const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
    r[0] = _mm_unpacklo_epi64(b0, b4); r[1] = _mm_unpackhi_epi64(b0, b4);
    r[2] = _mm_unpacklo_epi64(b1, b5); r[3] = _mm_unpackhi_epi64(b1, b5);
    r[4] = _mm_unpacklo_epi64(b2, b6); r[5] = _mm_unpackhi_epi64(b2, b6);
    r[6] = _mm_unpacklo_epi64(b3, b7); r[7] = _mm_unpackhi_epi64(b3, b7);
}

// One component of sixteen pixels: the even pixels' sums in e, the odd ones' in o (32 bits each). The top halves
// of the two, interleaved, are the pixels' sums shifted by 16 in pixel order; the rest of the shift and the holding
// run on 16-bit values (indexes below 1024), the holding at 0 as a saturating subtraction of the zero.
template <bool kDown>
__attribute__((target("avx2"))) inline __m256i Component16(__m256i e, __m256i o, __m128i shift, __m256i zero,
                                                           __m256i top, __m128i down, __m128i base) {
    __m256i index = _mm256_blend_epi16(_mm256_srli_epi32(e, 16), o, 0xAA);
    index = _mm256_srl_epi16(index, shift);
    __m256i value = _mm256_min_epu16(_mm256_subs_epu16(index, zero), top);
    if (kDown) value = _mm256_srl_epi16(value, down);
    return _mm256_sll_epi16(value, base);
}

// Sixteen pixels of a row a step: luma bytes split into even and odd pixels, each pixel's sums from its luma
// multiple and the chroma words of its pair (cu, cv: one per pair, already looked up).
// With kStream the pixels go straight to memory (`out` 32-byte aligned): a picture written once is not read back
// by the conversion, and bypassing the cache spares reading each target line before it is overwritten.
template <bool kDown, bool kStream = false>
__attribute__((target("avx2"))) void BlockRowAvx2(const BlockArithmetic& a, const uint8_t* luma, const uint32_t* cu,
                                                  const uint32_t* cv, int32_t count, uint16_t* out) {
    const __m128i split = _mm_setr_epi8(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
    const __m256i step = _mm256_set1_epi32(static_cast<int32_t>(a.lumaStep));
    __m128i shift[3], down[3], base[3];
    __m256i zero[3], top[3];
    for (int c = 0; c < 3; ++c) {
        shift[c] = _mm_cvtsi32_si128(a.shift[c] - 16);
        down[c] = _mm_cvtsi32_si128(a.down[c]);
        base[c] = _mm_cvtsi32_si128(a.base[c]);
        zero[c] = _mm256_set1_epi16(static_cast<int16_t>(a.zero[c]));
        top[c] = _mm256_set1_epi16(static_cast<int16_t>(a.top[c]));
    }
    for (int32_t x = 0; x + 16 <= count; x += 16) {
        const __m128i bytes = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)), split);
        const __m256i le = _mm256_mullo_epi32(_mm256_cvtepu8_epi32(bytes), step);
        const __m256i lo = _mm256_mullo_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(bytes, 8)), step);
        const __m256i u = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cu + x / 2));
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cv + x / 2));
        const __m256i g = _mm256_slli_epi32(_mm256_add_epi32(u, v), 16);
        __m256i pixel = Component16<kDown>(_mm256_add_epi32(le, v), _mm256_add_epi32(lo, v), shift[0], zero[0],
                                           top[0], down[0], base[0]);
        pixel = _mm256_or_si256(pixel, Component16<kDown>(_mm256_add_epi32(le, g), _mm256_add_epi32(lo, g),
                                                          shift[1], zero[1], top[1], down[1], base[1]));
        pixel = _mm256_or_si256(pixel, Component16<kDown>(_mm256_add_epi32(le, u), _mm256_add_epi32(lo, u),
                                                          shift[2], zero[2], top[2], down[2], base[2]));
        // Each 128-bit half holds eight pixels in order: the low half pixels 0-7, the high half 8-15.
        if (kStream) _mm256_stream_si256(reinterpret_cast<__m256i*>(out + x), pixel);
        else _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), pixel);
    }
}

// The block path: each pair of rows converted sixteen pixels a step (the pixels past the last whole sixteen through
// `pixel`, the table form). A target that runs along the rows takes the pairs straight; otherwise they go into tiles
// of 32 rows by up to 64 columns, stored row by row backwards when the target runs the other way along the rows
// (mirrored), or turned eight by eight when it runs down the columns (a quarter turn).
template <bool kDown, typename Pixel>
__attribute__((target("avx2"))) void BlockTilesAvx2(const BlockArithmetic& a, int32_t width, int32_t height,
                                                    const uint8_t* luma, intptr_t lumaStride, const uint8_t* u,
                                                    intptr_t uStride, const uint8_t* v, intptr_t vStride,
                                                    uint8_t* out, intptr_t alongX, intptr_t alongY,
                                                    const Pixel& pixel) {
    // 32 rows: a quarter turn then writes each target line 64 bytes at a time.
    constexpr int32_t kRows = 32, kCols = 64;
    alignas(32) uint16_t tile[kRows][kCols];
    alignas(32) uint32_t cu[kCols / 2], cv[kCols / 2];
    auto store = [](uint8_t* p, uint16_t value) { std::memcpy(p, &value, 2); };
    auto chroma = [&](int32_t y, int32_t x0, int32_t cols) {
        const uint8_t* uRow = u + y / 2 * uStride + x0 / 2;
        const uint8_t* vRow = v + y / 2 * vStride + x0 / 2;
        for (int32_t k = 0; k < cols / 2; ++k) {
            cu[k] = a.u[uRow[k]];
            cv[k] = a.v[vRow[k]];
        }
    };
    if (alongX == 2) {
        // The target runs along the rows: each pair of rows goes straight into it, no tile between.
        for (int32_t y = 0; y < height; y += 2) {
            for (int32_t x0 = 0; x0 < width; x0 += kCols) {
                const int32_t cols = std::min(kCols, width - x0), wide = cols & ~15;
                chroma(y, x0, cols);
                for (int32_t i = 0; i < 2; ++i) {
                    const uint8_t* l = luma + (y + i) * lumaStride + x0;
                    uint8_t* row = out + x0 * 2 + (y + i) * alongY;
                    auto* pixels = reinterpret_cast<uint16_t*>(row);
                    if ((reinterpret_cast<uintptr_t>(row) & 31) == 0)
                        BlockRowAvx2<kDown, true>(a, l, cu, cv, wide, pixels);
                    else
                        BlockRowAvx2<kDown>(a, l, cu, cv, wide, pixels);
                    for (int32_t x = wide; x < cols; ++x) store(row + x * 2, pixel(l[x] * a.lumaStep, cu[x / 2], cv[x / 2]));
                }
            }
        }
        _mm_sfence();
        return;
    }
    for (int32_t y0 = 0; y0 < height; y0 += kRows) {
        const int32_t rows = std::min(kRows, height - y0);
        for (int32_t x0 = 0; x0 < width; x0 += kCols) {
            const int32_t cols = std::min(kCols, width - x0), wide = cols & ~15;
            for (int32_t i = 0; i < rows; i += 2) {
                const uint8_t* l0 = luma + (y0 + i) * lumaStride + x0;
                const uint8_t* l1 = l0 + lumaStride;
                chroma(y0 + i, x0, cols);
                BlockRowAvx2<kDown>(a, l0, cu, cv, wide, tile[i]);
                BlockRowAvx2<kDown>(a, l1, cu, cv, wide, tile[i + 1]);
                for (int32_t x = wide; x < cols; ++x) {
                    tile[i][x] = pixel(l0[x] * a.lumaStep, cu[x / 2], cv[x / 2]);
                    tile[i + 1][x] = pixel(l1[x] * a.lumaStep, cu[x / 2], cv[x / 2]);
                }
            }
            uint8_t* corner = out + x0 * alongX + y0 * alongY;
            const __m128i backwards = _mm_setr_epi8(14, 15, 12, 13, 10, 11, 8, 9, 6, 7, 4, 5, 2, 3, 0, 1);
            if (alongX == -2) {
                // Mirrored rows: eight pixels at a time stored backwards, from the lowest address of the eight.
                const int32_t eights = cols & ~7;
                for (int32_t i = 0; i < rows; ++i) {
                    uint8_t* row = corner + i * alongY;
                    for (int32_t x = 0; x < eights; x += 8)
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(row - (x + 7) * 2),
                                         _mm_shuffle_epi8(_mm_load_si128(reinterpret_cast<const __m128i*>(&tile[i][x])),
                                                          backwards));
                    for (int32_t x = eights; x < cols; ++x) store(row - x * 2, tile[i][x]);
                }
                continue;
            }
            // Turned eight by eight when the target's columns run one pixel apart, either way; the eight pixels of
            // a column stored backwards from its lowest address when they run towards lower addresses. The blocks
            // down a tile's column are stored one after another, so each target line gets 64 bytes at once, and
            // straight to memory when those are whole cache lines. A line only partly written that way is flushed
            // from the write-combining buffer piecemeal, which costs more than the cache's read of the line: on a
            // target 16 bytes off a line that made the turn twice as slow, depending only on where the buffer lay.
            const bool down = alongY == 2, up = alongY == -2;
            const int32_t blocks = down || up ? rows / 8 : 0, turned = blocks ? cols & ~7 : 0;
            const uint8_t* lowest = corner + (up ? (blocks * 8 - 1) * alongY : 0);
            const bool streamed = blocks == kRows / 8 && (reinterpret_cast<uintptr_t>(lowest) & 63) == 0 &&
                                  (alongX & 63) == 0;
            for (int32_t x = 0; x < turned; x += 8) {
                __m128i r[kRows / 8][8];
                for (int32_t b = 0; b < blocks; ++b) {
                    for (int i = 0; i < 8; ++i)
                        r[b][i] = _mm_load_si128(reinterpret_cast<const __m128i*>(&tile[b * 8 + i][x]));
                    Transpose8x8(r[b]);
                }
                for (int j = 0; j < 8; ++j) {
                    uint8_t* line = corner + (x + j) * alongX;
                    for (int32_t b = 0; b < blocks; ++b) {
                        const __m128i pixels = down ? r[b][j] : _mm_shuffle_epi8(r[b][j], backwards);
                        auto* at = reinterpret_cast<__m128i*>(line + (down ? b * 16 : (b * 8 + 7) * alongY));
                        if (streamed) _mm_stream_si128(at, pixels);
                        else _mm_storeu_si128(at, pixels);
                    }
                }
            }
            for (int32_t x = 0; x < cols; ++x)
                for (int32_t i = x < turned ? blocks * 8 : 0; i < rows; ++i)
                    store(corner + x * alongX + i * alongY, tile[i][x]);
        }
    }
    _mm_sfence();
}
#endif

// The decoders' path, unscaled planar 4:2:0 into a 16-bit RGB target in any orientation, with
// each 2x2 block on one chroma sample: the same arithmetic as the general kernel below, with the
// addressing reduced to two byte steps and the chroma taken once per block. Returns false when the
// rectangle does not fit that shape.
bool FastBlock420To16(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                      uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine& r) {
    const KernelSettings& k = r.kernel;
    if (k.kind != kBlockRoutine || !k.unity || r.dst.bits != 16 || r.code == nullptr || r.dither == 1 ||
        (r.src.classCode != 1025 && r.src.classCode != 769))
        return false;
    const int32_t x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    const int32_t sx0 = x0 - r.dstOriginT[0] + r.srcOriginK[0], sy0 = y0 - r.dstOriginT[1] + r.srcOriginK[1];
    const Area area = ReadableArea(r);
    if ((sx0 & 1) || (sy0 & 1) || ((x1 - x0) & 1) || ((y1 - y0) & 1) || sx0 < area.first[0] ||
        sy0 < area.first[1] || sx0 + (x1 - x0) > area.limit[0] || sy0 + (y1 - y0) > area.limit[1])
        return false;
    // Byte steps of the target along the routine's x and y.
    const intptr_t alongX = r.transpose ? dstStrides[0] : r.dst.step[0];
    const intptr_t alongY = r.transpose ? r.dst.step[0] : dstStrides[0];
    const auto* words = reinterpret_cast<const uint32_t*>(r.code->base);
    const uint32_t* Y = words + k.tableIndex[2];
    const uint32_t* U = words + k.tableIndex[0];
    const uint32_t* V = words + k.tableIndex[1];
    const uint8_t* clamp = r.code->base;
    int32_t shift[3], down[3], base[3];
    uint32_t first[3], last[3];
    for (int c = 0; c < 3; ++c) {
        ClampRange(16, k.dstMasks.width[c], first[c], last[c]);
        const int32_t tableBits = k.dstMasks.width[c] == 5 ? 5 : 6;
        shift[c] = k.dstMasks.width[c] == 5 ? 23 : 22;
        down[c] = std::max(0, tableBits - k.dstMasks.width[c]);
        base[c] = k.dstMasks.shift[c];
    }
    auto pixel = [&](uint32_t luma, uint32_t u, uint32_t v) {
        const uint32_t sums[3] = {luma + v, luma + ((u + v) << 16), luma + u};
        uint32_t word = 0;
        for (int c = 0; c < 3; ++c)
            word |= uint32_t{clamp[std::clamp(sums[c] >> shift[c], first[c], last[c])]} >> down[c] << base[c];
        return static_cast<uint16_t>(word);
    };
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2 && LumaTableIsLinear(Y) && ClampTablesAreStandard(clamp)) {
        BlockArithmetic a{U, V, Y[1], {}, {}, {}, {}, {}};
        bool anyDown = false;
        for (int c = 0; c < 3; ++c) {
            const bool five = k.dstMasks.width[c] == 5;
            a.shift[c] = shift[c];
            a.zero[c] = five ? 64 : 288;
            a.top[c] = five ? 31 : 63;
            a.down[c] = down[c];
            a.base[c] = base[c];
            anyDown = anyDown || down[c] != 0;
        }
        const uint8_t* luma = src[0] + intptr_t{sy0} * srcStrides[0] + sx0;
        const uint8_t* u = src[1] + intptr_t{sy0 / 2} * srcStrides[1] + sx0 / 2;
        const uint8_t* v = src[2] + intptr_t{sy0 / 2} * srcStrides[2] + sx0 / 2;
        if (anyDown)
            BlockTilesAvx2<true>(a, x1 - x0, y1 - y0, luma, srcStrides[0], u, srcStrides[1], v, srcStrides[2], dst[0],
                                 alongX, alongY, pixel);
        else
            BlockTilesAvx2<false>(a, x1 - x0, y1 - y0, luma, srcStrides[0], u, srcStrides[1], v, srcStrides[2],
                                  dst[0], alongX, alongY, pixel);
        return true;
    }
#endif
    auto store = [](uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); };
    for (int32_t y = 0; y < y1 - y0; y += 2) {
        const uint8_t* luma0 = src[0] + intptr_t{sy0 + y} * srcStrides[0] + sx0;
        const uint8_t* luma1 = luma0 + srcStrides[0];
        const intptr_t chromaRow = intptr_t{(sy0 + y) / 2};
        const uint8_t* u = src[1] + chromaRow * srcStrides[1] + sx0 / 2;
        const uint8_t* v = src[2] + chromaRow * srcStrides[2] + sx0 / 2;
        uint8_t* out = dst[0] + y * alongY;
        for (int32_t x = 0; x < x1 - x0; x += 2, out += 2 * alongX) {
            const uint32_t cu = U[u[x / 2]], cv = V[v[x / 2]];
            store(out, pixel(Y[luma0[x]], cu, cv));
            store(out + alongX, pixel(Y[luma0[x + 1]], cu, cv));
            store(out + alongY, pixel(Y[luma1[x]], cu, cv));
            store(out + alongX + alongY, pixel(Y[luma1[x + 1]], cu, cv));
        }
    }
    return true;
}

}  // namespace

bool CopyWhole16(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                 uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine& r) {
    const KernelSettings& k = r.kernel;
    if (r.src.classCode != kClassRgb || r.dst.classCode != kClassRgb || r.src.bits != 16 || r.dst.bits != 16 ||
        r.transpose || r.ratioX != 0x10000 || r.ratioY != 0x10000 ||
        !std::equal(k.srcMasks.width, k.srcMasks.width + 3, k.dstMasks.width) ||
        !std::equal(k.srcMasks.shift, k.srcMasks.shift + 3, k.dstMasks.shift) || src[0] == nullptr ||
        dst[0] == nullptr)
        return false;
    const int32_t x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    if (x1 <= x0 || y1 <= y0) return true;
    // At a ratio of one, target position t reads source position t - origin + source origin on either sampling
    // rule; every position must lie in the readable area, where the general path holds none at its edges, and
    // must fit the 16.16 position the general path computes.
    const Area area = ReadableArea(r);
    const int64_t sx0 = int64_t{x0} - r.dstOriginT[0] + r.srcOriginK[0], sx1 = sx0 + (x1 - x0) - 1;
    const int64_t sy0 = int64_t{y0} - r.dstOriginT[1] + r.srcOriginK[1], sy1 = sy0 + (y1 - y0) - 1;
    if (sx0 < area.first[0] || sx1 > area.limit[0] - 1 || sy0 < area.first[1] || sy1 > area.limit[1] - 1 ||
        sx0 < -32768 || sx1 > 32767 || sy0 < -32768 || sy1 > 32767)
        return false;
    const intptr_t srcStride = srcStrides[0], dstStride = dstStrides[0], step = r.dst.step[0];
    const intptr_t columns = x1 - x0, rows = y1 - y0;
    const uint8_t* from = src[0] + static_cast<intptr_t>(sy0) * srcStride + static_cast<intptr_t>(sx0) * 2;
    uint8_t* to = dst[0];
    // The general path reads and writes pixel by pixel: when the two pictures share memory its result depends
    // on that order, so such a conversion stays there.
    auto span = [rows, columns](uintptr_t first, intptr_t along, intptr_t down, uintptr_t range[2]) {
        const intptr_t across = (columns - 1) * along, below = (rows - 1) * down;
        range[0] = first + static_cast<uintptr_t>(std::min<intptr_t>(0, across) + std::min<intptr_t>(0, below));
        range[1] = first + static_cast<uintptr_t>(std::max<intptr_t>(0, across) + std::max<intptr_t>(0, below)) + 2;
    };
    uintptr_t read[2], written[2];
    span(reinterpret_cast<uintptr_t>(from), 2, srcStride, read);
    span(reinterpret_cast<uintptr_t>(to), step, dstStride, written);
    if (read[0] < written[1] && written[0] < read[1]) return false;
    for (intptr_t y = 0; y < rows; ++y, from += srcStride, to += dstStride) {
        if (step == 2) {
            std::memcpy(to, from, static_cast<size_t>(columns) * 2);
            continue;
        }
        for (intptr_t x = 0; x < columns; ++x) std::memcpy(to - 2 * x, from + 2 * x, 2);
    }
    return true;
}

void ReferenceKernel(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                     uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine) {
    const ConversionRoutine& r = *routine;
    if (FastBlock420To16(rect, dstStrides, srcStrides, dst, src, r)) return;
    if (CopyWhole16(rect, dstStrides, srcStrides, dst, src, r)) return;
    GeneralKernel(rect, dstStrides, srcStrides, dst, src, routine);
}

void GeneralKernel(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                   uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine) {
    const ConversionRoutine& r = *routine;
    const KernelSettings& k = r.kernel;
    const SourceReader in(r, src, srcStrides);
    const TargetWriter out(r, dst, dstStrides);
    const Area area = ReadableArea(r);
    const int32_t x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    const bool scaled = k.kind == kScaled1x1Routine || k.kind == kScaled2x2Routine;
    const bool single = k.kind == kScaled1x1Routine;
    const bool centre = scaled && k.smooth;
    const bool interpX = scaled && k.interpolateAcross, interpY = scaled && k.interpolateDown;
    // Chroma of a subsampled source is read once per group of the block, at its first pixel.
    const bool sharedChroma = !single && !(k.kind == kScaledRgbRoutine && !k.notShrinking);
    const bool dstRgb = r.dst.classCode == kClassRgb;
    const MaskRecord& dm = k.dstMasks;
    const bool whole = in.Rgb() && dstRgb && r.src.bits == r.dst.bits &&
                       std::equal(k.srcMasks.width, k.srcMasks.width + 3, dm.width) &&
                       std::equal(k.srcMasks.shift, k.srcMasks.shift + 3, dm.shift) && !interpX && !interpY;
    const uint8_t* tables = r.code != nullptr ? r.code->base : nullptr;

    auto position = [&](int32_t t, int axis) {
        const int64_t s = axis == 0 ? r.ratioX : r.ratioY;
        const int64_t o = r.dstOriginT[axis], g = r.srcOriginK[axis];
        if (centre) return Wrap(s * (t - o + 1) - (s >> 1) - 32768 + g * 65536);
        return Wrap(s * (t - o) + g * 65536);
    };
    auto nearest = [&](int32_t pos, int axis) {
        return std::clamp(pos >> 16, area.first[axis], area.limit[axis] - 1);
    };
    // Target displacement of a rectangle position, per component, in steps and strides from the
    // rectangle's first pixel. Subsampled planes are indexed from the pixel's place on the target
    // (mirrors undone), so a mirrored or odd-placed rectangle keeps each chroma sample in its plane.
    const int32_t areaEnd[2] = {2 * r.dstOrigin[0] + r.dstSize[0] - 1, 2 * r.dstOrigin[1] + r.dstSize[1] - 1};
    auto place = [&](int32_t x, int32_t y, int32_t& tx, int32_t& ty) {
        tx = r.transpose ? y : x;
        ty = r.transpose ? x : y;
        if (r.mirrorH) tx = areaEnd[0] - tx;
        if (r.mirrorV) ty = areaEnd[1] - ty;
    };
    int32_t startX, startY;
    place(x0, y0, startX, startY);
    auto offset = [&](int c, int32_t x, int32_t y, int32_t& a, int32_t& b) {
        int32_t tx, ty;
        place(x, y, tx, ty);
        const int32_t h = r.dstHFactor[c], v = r.dstVFactor[c];
        a = FloorDiv(tx, h) - FloorDiv(startX, h);
        b = FloorDiv(ty, v) - FloorDiv(startY, v);
        if (r.mirrorH) a = -a;
        if (r.mirrorV) b = -b;
    };

    // Dithering (YUV into RGB through the block and scaled RGB routines): the carries run through each row of 2x2
    // steps in the order a step converts its pixels (top left, top right, bottom left, bottom right), starting each
    // such row afresh. Doubling converts each source pixel once for its four target pixels.
    const bool dither = r.dither == 1 && dstRgb && !in.Rgb() &&
                        (k.kind == kBlockRoutine || k.kind == kScaledRgbRoutine);
    uint32_t carries[3] = {};
    uint32_t* carry = nullptr;
    Value last{};
    auto pixelAt = [&](int32_t x, int32_t y, bool convert) {
        const int32_t py = position(y, 1);
        const Tap row = GeneratedRow(py, area.first[1], area.limit[1]);
        const int32_t fy = interpY ? row.fraction : 0;
        const int32_t px = position(x, 0);
        const Tap col = GeneratedColumn(px, area.first[0], area.limit[0]);
        const int32_t fx = interpX ? col.fraction : 0;
        const int32_t sx = (interpX || interpY) ? col.at : nearest(px, 0);
        const int32_t sy = (interpX || interpY) ? row.at : nearest(py, 1);
        const int32_t nx = fx != 0 ? col.next : sx, ny = fy != 0 ? row.next : sy;

        // Does this pixel write target chroma, and from which source pixel is it taken?
        const bool dstChroma = !dstRgb && r.dst.classCode != kClassGrey;
        bool storeChroma = dstChroma;
        if (dstChroma && !single)
            storeChroma = (x - x0) % k.dstSub.h[1] == 0 && (y - y0) % k.dstSub.v[1] == 0;
        Value v{};
        if (in.Rgb()) {
            if (whole) {
                v.c[0] = static_cast<int32_t>(in.Raw(sx, sy));
                v.raw = true;
            } else {
                int32_t rgb[3];
                const uint32_t p = in.Raw(sx, sy), q = in.Raw(nx, sy), s = in.Raw(sx, ny), t = in.Raw(nx, ny);
                for (int c = 0; c < 3; ++c)
                    rgb[c] = GeneratedLerp(in.Component(p, c), in.Component(q, c), in.Component(s, c),
                                           in.Component(t, c), fx, fy);
                if (dstRgb) {
                    // Components wider than 8 bits keep the 8 bits at their top.
                    for (int c = 0; c < 3; ++c)
                        v.c[c] = dm.width[c] <= 8 ? rgb[c] >> (8 - dm.width[c]) : rgb[c] << (dm.width[c] - 8);
                } else {
                    const Yuv yuv = RgbToYuv(k.dstMatrix, rgb[0], rgb[1], rgb[2]);
                    v.c[0] = yuv.y; v.c[1] = yuv.u; v.c[2] = yuv.v;
                }
            }
        } else {
            const int32_t luma = GeneratedLerp(in.Luma(sx, sy), in.Luma(nx, sy), in.Luma(sx, ny),
                                               in.Luma(nx, ny), fx, fy);
            int32_t ux = sx, uy = sy;
            if (dstRgb && sharedChroma) {
                // The block's first pixel of the source's chroma group loads the chroma.
                const int32_t gx = k.srcSub.h[1] > 1 ? x0 + ((x - x0) & ~1) : x;
                const int32_t gy = k.srcSub.v[1] > 1 ? y0 + ((y - y0) & ~1) : y;
                ux = nearest(position(gx, 0), 0);
                uy = nearest(position(gy, 1), 1);
            }
            int32_t u = 128, w = 128;
            if (dstRgb || storeChroma) {
                u = in.Chroma(1, ux, uy);
                w = in.Chroma(2, ux, uy);
            }
            if (dstRgb && !convert) {
                v = last;
            } else if (dstRgb) {
                TableRgb(tables, k.tableIndex, r.dst.bits, dm.width, luma, u, w, v.c, carry);
                last = v;
            } else if (k.adjust) {
                v.c[0] = tables[luma];
                const bool mapChroma = !in.OnePlane();
                v.c[1] = mapChroma ? tables[256 + u] : u;
                v.c[2] = mapChroma ? tables[256 + w] : w;
            } else {
                v.c[0] = luma; v.c[1] = u; v.c[2] = w;
            }
        }
        int32_t a, b;
        offset(0, x, y, a, b);
        out.Pixel(v, a, b);
        if (storeChroma) {
            offset(1, x, y, a, b);
            out.Chroma(v, a, b);
        }
    };
    if (!dither) {
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) pixelAt(x, y, true);
        return;
    }
    carry = carries;
    const int32_t unit = k.doubleSize ? 2 : 1;
    for (int32_t y = y0; y < y1; y += 2 * unit) {
        for (int c = 0; c < 3; ++c) carries[c] = DitherStart(dm.width[c]);
        for (int32_t x = x0; x < x1; x += 2 * unit) {
            for (int32_t p = 0; p < 4; ++p) {
                const int32_t bx = x + (p & 1) * unit, by = y + (p >> 1) * unit;
                for (int32_t q = 0; q < unit * unit; ++q) {
                    const int32_t tx = bx + (q & 1), ty = by + (q >> 1);
                    if (tx < x1 && ty < y1) pixelAt(tx, ty, q == 0);
                }
            }
        }
    }
}

namespace {

// Tier-4 luma and chroma of planar 4:2:0 with interpolated luma and nearest chroma. turn: 0 none,
// 1 turn right (first row in the highest byte, words leftwards), 2 turn left (first row lowest).
void Planar420(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
               uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine& r, int turn) {
    const Area area = ReadableArea(r);
    const int64_t sx = r.ratioX, sy = r.ratioY;
    const int64_t ox = r.dstOriginT[0], oy = r.dstOriginT[1], gx = r.srcOriginK[0], gy = r.srcOriginK[1];
    const int32_t x0 = rect[0], y0 = rect[1], x1 = rect[2], y1 = rect[3];
    const int32_t startX = Wrap(sx * (x0 - ox) - (sx >> 1) - 32768 + gx * 65536);
    const int32_t startY = Wrap(sy * (y0 - oy) - (sy >> 1) - 32768 + gy * 65536);
    auto luma = [&](int32_t col, int32_t row) { return int32_t{src[0][intptr_t{row} * srcStrides[0] + col]}; };
    auto lumaAt = [&](int32_t px, int32_t py) {
        const Tap c = FixedTap(px, area.first[0], area.limit[0]);
        const Tap w = FixedTap(py, area.first[1], area.limit[1]);
        return FixedLerp(luma(c.at, w.at), luma(c.next, w.at), luma(c.at, w.next), luma(c.next, w.next),
                         c.fraction, w.fraction);
    };
    // Chroma positions: the top-left start halved, stepped by the whole luma step.
    const int32_t chromaX = Wrap((sx * (x0 - ox - 1) + gx * 65536) >> 1);
    const int32_t chromaY = Wrap((sy * (y0 - oy - 1) + gy * 65536) >> 1);
    const int32_t chromaCols = (area.limit[0] + 1) / 2, chromaRows = (area.limit[1] + 1) / 2;
    auto chroma = [&](int c, int32_t px, int32_t py) {
        const int32_t col = std::clamp(px >> 16, 0, chromaCols - 1), row = std::clamp(py >> 16, 0, chromaRows - 1);
        return int32_t{src[c][intptr_t{row} * srcStrides[c] + col]};
    };
    auto storeWord = [](uint8_t* p, const int32_t v[4], bool highFirst) {
        for (int i = 0; i < 4; ++i) p[highFirst ? 3 - i : i] = static_cast<uint8_t>(v[i]);
    };

    if (turn == 0) {
        for (int32_t j = 0; j < y1 - y0; ++j) {
            const int32_t py = Wrap(startY + int64_t{j + 1} * sy);
            uint8_t* line = dst[0] + intptr_t{j} * dstStrides[0];
            for (int32_t g = 0; g < (x1 - x0 + 3) / 4; ++g) {
                int32_t v[4];
                for (int i = 0; i < 4; ++i) v[i] = lumaAt(Wrap(startX + int64_t{4 * g + i + 1} * sx), py);
                storeWord(line + 4 * g, v, false);
            }
        }
        for (int c = 1; c < 3; ++c) {
            if (x1 - x0 <= 1) break;
            for (int32_t j = 0; j < (y1 - y0) / 2; ++j) {
                const int32_t py = Wrap(chromaY + int64_t{j + 1} * sy);
                uint8_t* line = dst[c] + intptr_t{j} * dstStrides[c];
                for (int32_t g = 0; g < ((x1 - x0) / 2 + 3) / 4; ++g) {
                    int32_t v[4];
                    for (int i = 0; i < 4; ++i) v[i] = chroma(c, Wrap(chromaX + int64_t{4 * g + i + 1} * sx), py);
                    storeWord(line + 4 * g, v, false);
                }
            }
        }
        return;
    }
    const bool right = turn == 1;
    for (int32_t g = 0; g < (y1 - y0 + 3) / 4; ++g) {
        int32_t py[4];
        for (int i = 0; i < 4; ++i) py[i] = Wrap(startY + int64_t{4 * g + i + 1} * sy);
        for (int32_t j = 0; j < x1 - x0; ++j) {
            const int32_t px = Wrap(startX + int64_t{j + 1} * sx);
            int32_t v[4];
            for (int i = 0; i < 4; ++i) v[i] = lumaAt(px, py[i]);
            uint8_t* column = dst[0] + intptr_t{j} * dstStrides[0];
            storeWord(right ? column - 4 * g - 3 : column + 4 * g, v, right);
        }
    }
    for (int c = 1; c < 3; ++c) {
        for (int32_t g = 0; g < ((y1 - y0) / 2 + 3) / 4; ++g) {
            int32_t py[4];
            for (int i = 0; i < 4; ++i) py[i] = Wrap(chromaY + int64_t{4 * g + i + 1} * sy);
            for (int32_t j = 0; j < (x1 - x0) / 2; ++j) {
                const int32_t px = Wrap(chromaX + int64_t{j + 1} * sx);
                int32_t v[4];
                for (int i = 0; i < 4; ++i) v[i] = chroma(c, px, py[i]);
                uint8_t* column = dst[c] + intptr_t{j} * dstStrides[c];
                storeWord(right ? column - 4 * g - 3 : column + 4 * g, v, right);
            }
        }
    }
}

}  // namespace

void ScalePlanar420(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                    uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine) {
    Planar420(rect, dstStrides, srcStrides, dst, src, *routine, 0);
}

void ScalePlanar420TurnRight(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                             uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine) {
    Planar420(rect, dstStrides, srcStrides, dst, src, *routine, 1);
}

void ScalePlanar420TurnLeft(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                            uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine) {
    Planar420(rect, dstStrides, srcStrides, dst, src, *routine, 2);
}

}  // namespace imgconv
