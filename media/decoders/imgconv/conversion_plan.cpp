// Conversion planning: normalises both picture sides, works out ratios, fitting, orientation and
// the routine tier, builds the colour tables, and installs the routine that runs the plan.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "conversion_plan.h"
#include "arm/arm_generators.h"

namespace imgconv {

namespace {

// Positions are signed 16.16 values: a side may not exceed what 16 integer bits hold.
constexpr uint32_t kMaxExtent = 32767;

// Bits 12 and 13 of the format word pick one of the four matrix codes; BuildRangeTables reads the
// low two bits of the code.
int32_t MatrixFromBits(uint32_t word) {
    static constexpr int32_t kMatrices[4] = {0x10001, 0x10002, 0x20001, 0x20002};
    return kMatrices[(word >> 12) & 3];
}

// Maps a YUV format word with its matrix bits cleared to a class code.
struct YuvLayout {
    uint32_t word;
    int32_t classCode;
};

// 512 to 531 are packed 4:2:2, 576 to 579 packed 4:4:4, 769 to 772 and 1025 to 1028 fixed planar
// layouts; the scan keeps the last match, and each word appears once.
constexpr YuvLayout kYuvLayouts[] = {
    {0x50000210, 512}, {0x50000010, 513}, {0x50000410, 514}, {0x50000610, 515},
    {0x50000310, 528}, {0x50000110, 529}, {0x50000510, 530}, {0x50000710, 531},
    {0x50000000, 576}, {0x50000200, 577}, {0x50000400, 578}, {0x50000600, 579},
    {0x50000811, 1025}, {0x50000801, 1026}, {0x50000810, 1027}, {0x50000800, 1028},
    {0x50000a11, 769}, {0x50000a01, 770}, {0x50000a10, 771}, {0x50000a00, 772},
};

// Chroma factors (across, down) of the fixed planar layouts.
void PlanarFactors(int32_t classCode, uint32_t& h, uint32_t& v) {
    // Only the low byte of the class counts, so 769 and 1025 share factors: 1 gives 2 by 2, 2
    // gives 1 by 2, 3 gives 2 by 1, 4 full size.
    switch (classCode % 256) {
        case 1: h = 2; v = 2; break;
        case 2: h = 1; v = 2; break;
        case 3: h = 2; v = 1; break;
        default: h = 1; v = 1; break;
    }
}

// Byte positions of Y, U and V inside a packed unit.
void PackedOffsets(int32_t classCode, int32_t offset[3]) {
    // Rows are byte positions of Y, U and V; for 4:2:2 the first Y is given, the second sits two
    // bytes after it.
    static constexpr int32_t k422[4][3] = {{0, 3, 1}, {0, 1, 3}, {1, 0, 2}, {1, 2, 0}};
    static constexpr int32_t k444[4][3] = {{0, 1, 2}, {0, 2, 1}, {2, 0, 1}, {2, 1, 0}};
    // 4:2:2 classes 16 apart share a row: 513 and 529 both take {0, 1, 3}.
    const int32_t(*row)[3] = IsPacked422(classCode) ? &k422[(classCode - 512) % 16] : &k444[classCode - 576];
    std::memcpy(offset, *row, sizeof(int32_t) * 3);
}

void DescribeFormat(const PlannerDescriptor& d, FormatInfo& info, Subsampling& sub) {
    info = FormatInfo{};
    info.classCode = d.classCode;
    for (int c = 0; c < 3; ++c) sub.h[c] = sub.v[c] = 1;
    if (d.classCode == kClassRgb) {
        // Bytes per RGB pixel, rounded up: 16 bits give 2, 24 give 3, 32 give 4.
        const int32_t bytes = (d.depthOrMatrix + 7) / 8;
        info.step[0] = info.step[1] = info.step[2] = bytes;
        info.planeMode = 1;
        info.bits = d.depthOrMatrix;
    } else if (IsPacked422(d.classCode)) {
        // Luma moves two bytes per pixel, chroma four, as one U and one V serve each two-pixel
        // unit.
        info.step[0] = 2; info.step[1] = info.step[2] = 4;
        info.planeMode = 1; info.packed = 1; info.bits = 16;
        sub.h[1] = sub.h[2] = 2;
    } else if (IsPacked444(d.classCode)) {
        info.step[0] = info.step[1] = info.step[2] = 3;
        info.planeMode = 1; info.packed = 1; info.bits = 24;
    } else if (d.classCode == kClassGrey) {
        // Grey is a single plane: planeMode 1 despite the planar flag.
        info.step[0] = info.step[1] = info.step[2] = 1;
        info.planeMode = 1; info.planar = 1; info.bits = 8;
    } else if (IsPlanar(d.classCode)) {
        info.step[0] = info.step[1] = info.step[2] = 1;
        info.planeMode = 3; info.planar = 1; info.bits = 8;
        for (int c = 1; c < 3; ++c) {
            sub.h[c] = static_cast<int32_t>(d.maskOrHFactor[c]);
            sub.v[c] = static_cast<int32_t>(d.vFactor[c]);
        }
    } else {  // semi-planar
        // Semi-planar chroma steps two bytes because U and V alternate in one plane.
        info.step[0] = 1; info.step[1] = info.step[2] = 2;
        info.planeMode = 3; info.planar = 1; info.bits = 8;
        sub.h[1] = sub.h[2] = sub.v[1] = sub.v[2] = 2;
    }
}

// Only packed YUV sides need byte positions; others keep the zeros DescribeFormat left.
void DescribeLayout(FormatInfo& info) {
    if (IsPackedYuv(info.classCode)) PackedOffsets(info.classCode, info.offset);
}

// Position of the lowest set bit: 0xF800 gives 11; a zero mask gives 0.
int32_t LowestBit(uint32_t mask) {
    int32_t shift = 0;
    while (mask != 0 && (mask & 1) == 0) { mask >>= 1; ++shift; }
    return shift;
}

int32_t BitCount(uint32_t mask) { return __builtin_popcount(mask); }

// Widths and shifts of red, green and blue.
void MeasureMasks(const PlannerDescriptor& d, MaskRecord& masks) {
    // The descriptor holds blue, green, red in slots 0 to 2; reversed here so index 0 is red.
    const uint32_t rgb[3] = {d.maskOrHFactor[2], d.maskOrHFactor[1], d.maskOrHFactor[0]};
    for (int c = 0; c < 3; ++c) {
        masks.width[c] = BitCount(rgb[c]);
        masks.shift[c] = LowestBit(rgb[c]);
    }
}

bool IsRgb(int32_t classCode) { return classCode == kClassRgb; }

// For non-negative v: RoundDown(37, 4) = 36, RoundUp(5, 4) = 8.
int32_t RoundDown(int32_t v, int32_t g) { return v / g * g; }
int32_t RoundUp(int32_t v, int32_t g) { return (v + g - 1) / g * g; }

int32_t Clamp128(int32_t v) { return std::clamp(v, -128, 128); }
// Negative values are halved, rounding down: -128 gives -64, -3 gives -2; positive values pass
// unchanged.
int32_t HalveNegative(int32_t v) { return v >= 0 ? v : (v >> 1); }  // towards minus infinity

// 4 × (x + 64) is 256 at x = 0, where MulFix8 leaves v as it is; at 64 it doubles v, at -64 it
// gives 0.
int32_t ScaleChroma(int32_t con, int32_t sat, int32_t v) {
    return MulFix8(4 * (con + 64), MulFix8(4 * (sat + 64), v));
}

// With con and sat both 0 this returns a; sat moves a by 2 × sat × k, and con = 64 gives 2 ×
// adjusted − p, pushing the value away from p.
int32_t AdjustOffset(int32_t con, int32_t sat, int32_t a, int32_t p, int32_t k) {
    const int32_t adjusted = a - 2 * sat * k;
    return adjusted + MulFix8(-4 * con, p - adjusted);
}

struct Coefficients {
    int32_t luma, vr, vg, ub, ug, redOff, greenOff, blueOff;
};

// Codes other than the three listed, 0x10001 included, take the last set.
Coefficients MatrixCoefficients(int32_t matrix) {
    switch (matrix) {
        case 0x10002: return {65536, 89850, 45744, 113508, 22020, 11500782, 8673821, 14529069};
        case 0x20001: return {76605, 117952, 35062, 138982, 14031, 16323497, 5058226, 19015401};
        case 0x20002: return {65536, 103206, 30677, 121609, 12275, 13210380, 5497894, 15565901};
        default: return {76605, 105048, 53510, 132796, 25788, 14671780, 8924535, 18223517};
    }
}

// Bytes of the clamp area in front of the Y, U and V tables.
uint32_t ClampBytes(int32_t targetBits) { return targetBits == 16 ? 480 : 1280; }

// Index base and extra shift of a component's clamp area: a 16-bit target's 5-bit component
// indexes value / 8 + 64 (200 gives 89, -40 gives 59, both inside 0 to 159), a 6-bit one value / 4
// + 288, an 8-bit one value + 512.
void ClampGeometry(int32_t targetBits, int32_t width, int32_t& shift, int32_t& base) {
    if (targetBits != 16) { shift = 0; base = 512; }
    else if (width == 5) { shift = 3; base = 64; }
    else { shift = 2; base = 288; }
}

// Zeroed; tableBytes is set only when the allocation succeeds, so FreePlan and InstallRoutine see
// 0 otherwise.
bool AllocTables(ConversionPlan& plan, uint32_t bytes) {
    plan.tables = static_cast<uint8_t*>(CodecPort_Alloc(nullptr, bytes));
    if (plan.tables == nullptr) return false;
    CodecPort_MemSet(plan.tables, 0, bytes);
    plan.tableBytes = bytes;
    return true;
}

}  // namespace

// Strong brightness and contrast push sums past the ends of a component's clamp table; such an
// index is held at the table's ends, which hold the component's black and full values.
void ClampRange(int32_t targetBits, int32_t width, uint32_t& first, uint32_t& last) {
    // Bounds of the areas BuildYuvToRgbTables fills: 0 to 159 for 5 bits, 160 to 479 for 6 bits, 0
    // to 1279 for 8 bits.
    if (targetBits != 16) { first = 0; last = 1279; }
    else if (width == 5) { first = 0; last = 159; }
    else { first = 160; last = 479; }
}

// a × v / 256, rounded half away from zero on the magnitude: 384 × 3 gives 5 and -384 × 3 gives
// -5; the 64-bit product avoids overflow.
int32_t MulFix8(int32_t a, int32_t v) {
    const int64_t magnitude = (std::llabs(int64_t{a}) * std::llabs(int64_t{v}) + 128) / 256;
    return static_cast<int32_t>(((a < 0) != (v < 0)) ? -magnitude : magnitude);
}

int32_t NormaliseDescriptor(const ImgConvDescriptor& in, PlannerDescriptor& out) {
    out = PlannerDescriptor{};
    // Sides wider or taller than 32767 are refused before anything is stored.
    if (in.width > kMaxExtent || in.height > kMaxExtent) return kPlanRefused;
    out.width = static_cast<int32_t>(in.width);
    out.height = static_cast<int32_t>(in.height);
    const uint32_t word = in.format;
    // The top nibble chooses the family: 1 RGB, 5 YUV, 6 grey, 7 semi-planar; every other value is
    // refused.
    switch (word >> 28) {
        case 1: {
            // Bits 24 to 27 give the pixel size: 5 is 16 bits, 6 is 24, 7 is 32.
            const uint32_t size = (word >> 24) & 0xF;
            if (size < 5 || size > 7) return kPlanRefused;
            const int32_t bits = size == 5 ? 16 : size == 6 ? 24 : 32;
            // Each nibble holds a channel width minus one: 0x17000777 gives three 8-bit channels
            // in 32 bits.
            const uint32_t b = (word & 0xF) + 1, g = ((word >> 4) & 0xF) + 1, r = ((word >> 8) & 0xF) + 1;
            // Masks that do not fit the pixel cannot be read from it.
            if (static_cast<int32_t>(b + g + r) > bits) return kPlanRefused;
            out.classCode = kClassRgb;
            out.depthOrMatrix = bits;
            const uint32_t bm = (1u << b) - 1, gm = (1u << g) - 1, rm = (1u << r) - 1;
            // With bit 12 clear blue is lowest and red highest (0x17000777: blue 0xFF, green
            // 0xFF00, red 0xFF0000); with it set the order is reversed.
            if ((word & 0x1000) == 0) {
                out.maskOrHFactor[0] = bm;
                out.maskOrHFactor[1] = gm << b;
                out.maskOrHFactor[2] = rm << (b + g);
            } else {
                out.maskOrHFactor[2] = rm;
                out.maskOrHFactor[1] = gm << r;
                out.maskOrHFactor[0] = bm << (g + r);
            }
            return kPlanOk;
        }
        case 5: {
            out.depthOrMatrix = MatrixFromBits(word);
            // Layouts are looked up with the matrix bits cleared: 0x50002811 and 0x50000811 both
            // give class 1025.
            const uint32_t layout = word & ~0x3000u;
            int32_t classCode = 0;
            for (const YuvLayout& entry : kYuvLayouts)
                if (entry.word == layout) classCode = entry.classCode;
            out.maskOrHFactor[0] = out.vFactor[0] = 1;
            if (classCode != 0) {
                out.classCode = classCode;
                if (IsPlanar(classCode)) {
                    PlanarFactors(classCode, out.maskOrHFactor[1], out.vFactor[1]);
                    out.maskOrHFactor[2] = out.maskOrHFactor[1];
                    out.vFactor[2] = out.vFactor[1];
                }
                return kPlanOk;
            }
            // A word not in the table is a general planar layout only with bit 11 set and bits 8
            // and 10 clear.
            if ((layout & 0x800) == 0 || (layout & 0x500) != 0) return kPlanRefused;
            out.classCode = (layout & 0x200) ? 768 : 1024;
            // Chroma factors are the two low nibbles plus one: 0x50000833 gives class 1024 with
            // chroma a quarter of the size each way.
            out.maskOrHFactor[1] = out.maskOrHFactor[2] = ((layout >> 4) & 0xF) + 1;
            out.vFactor[1] = out.vFactor[2] = (layout & 0xF) + 1;
            return kPlanOk;
        }
        // Grey needs 4 in bits 24 to 27.
        case 6:
            if (((word >> 24) & 0xF) != 4) return kPlanRefused;
            out.classCode = kClassGrey;
            out.depthOrMatrix = MatrixFromBits(word);
            return kPlanOk;
        case 7:
            // A single semi-planar word is accepted, always with matrix 0x10001.
            if (word != 0x70000002) return kPlanRefused;
            out.classCode = kClassSemiPlanar;
            out.depthOrMatrix = 0x10001;
            return kPlanOk;
        default:
            // Palette sides are refused too: the interface can pass no palette, so a routine
            // would read its colours through a null address.
            return kPlanRefused;
    }
}

// Builds the clamp area followed by three word tables of 256 entries each, one for Y, U and V;
// TableRgb shows how a pixel reads them.
void BuildYuvToRgbTables(ConversionPlan& plan, int32_t targetBits) {
    const bool grey = plan.src.classCode == kClassGrey;
    // Grey sources take brightness but neither contrast nor saturation.
    const int32_t con = grey ? 0 : HalveNegative(plan.options[kOptContrast]);
    const int32_t sat = grey ? 0 : HalveNegative(plan.options[kOptSaturation]);
    const int32_t b = plan.options[kOptBrightness];
    const Coefficients k = MatrixCoefficients(plan.src.depthOrMatrix);
    constexpr int32_t p = 0x800000;

    // Luma multiplier scaled by contrast; 256 × 4 / 4 leaves it unchanged at contrast 0.
    const int32_t m = MulFix8(4 * (con + 64), k.luma);
    const int32_t rFromV = ScaleChroma(con, sat, k.vr), gFromV = ScaleChroma(con, sat, -k.vg);
    const int32_t bFromU = ScaleChroma(con, sat, k.ub), gFromU = ScaleChroma(con, sat, -k.ug);
    // Green's offset carries its 0x8000 rounding here because it goes into a low half, where the
    // base below is added without it.
    int32_t offR = AdjustOffset(con, sat, k.luma * b - k.redOff, p, k.vr);
    int32_t offG = AdjustOffset(con, sat, k.luma * b + k.greenOff + 0x8000, p, -(k.vg + k.ug));
    int32_t offB = AdjustOffset(con, sat, k.luma * b - k.blueOff, p, k.ub);

    int32_t shift = 0, base = 0;
    ClampGeometry(targetBits, plan.dstMasks.width[0], shift, base);
    // The base moves each component's sum into its clamp area, so negative results land below the
    // area's zero entry and clamp to 0.
    offR += (base << (16 + shift)) + 0x8000;
    ClampGeometry(targetBits, plan.dstMasks.width[1], shift, base);
    offG += base << (16 + shift);
    ClampGeometry(targetBits, plan.dstMasks.width[2], shift, base);
    offB += (base << (16 + shift)) + 0x8000;
    // 16-bit targets already get 5- and 6-bit values from their clamp tables.
    if (targetBits == 16) plan.reduce = 0;

    const uint32_t clampBytes = ClampBytes(targetBits);
    // On failure tables stay null, which PlanGeometry reports as kPlanNoMemory.
    if (!AllocTables(plan, clampBytes + 3 * 1024)) return;
    uint8_t* clamp = plan.tables;
    if (targetBits == 16) {
        for (int32_t i = -64; i <= 95; ++i) clamp[64 + i] = static_cast<uint8_t>(std::clamp(i, 0, 31));
        for (int32_t i = -128; i <= 191; ++i) clamp[288 + i] = static_cast<uint8_t>(std::clamp(i, 0, 63));
    } else {
        for (int32_t i = -512; i <= 767; ++i) clamp[512 + i] = static_cast<uint8_t>(std::clamp(i, 0, 255));
    }
    // Word index of the Y table, just past the clamp area: 120 for 16-bit targets, 320 otherwise;
    // U and V follow 256 words apart.
    const int32_t yIndex = static_cast<int32_t>(clampBytes / 4);
    plan.tableIndex[2] = yIndex;
    plan.tableIndex[0] = yIndex + 256;
    plan.tableIndex[1] = yIndex + 512;
    auto* words = reinterpret_cast<uint32_t*>(plan.tables);
    for (uint32_t i = 0; i < 256; ++i) {
        const uint32_t ui = i;
        // Every table value is the 16.16 result times 16, so TableRgb's shift by 20 plus the
        // area's shift leaves the integer part.
        words[yIndex + i] = 16u * static_cast<uint32_t>(m) * ui;
        // The high half of a U word holds blue, of a V word red; the low halves hold green's share
        // from U and from V.
        const uint32_t uHigh = 16u * (static_cast<uint32_t>(offB) + ui * static_cast<uint32_t>(bFromU));
        // The arithmetic shift by 12 and TableRgb's shift by 16 together make the same ×16 scale
        // as the high halves, and keep a negative share negative.
        const uint32_t uLow = static_cast<uint32_t>(static_cast<int32_t>(ui * static_cast<uint32_t>(gFromU)) >> 12);
        words[yIndex + 256 + i] = (uHigh & 0xFFFF0000u) | (uLow & 0xFFFFu);
        const uint32_t vHigh = 16u * (static_cast<uint32_t>(offR) + ui * static_cast<uint32_t>(rFromV));
        const uint32_t vLow = static_cast<uint32_t>(
            static_cast<int32_t>(static_cast<uint32_t>(offG) + ui * static_cast<uint32_t>(gFromV)) >> 12);
        words[yIndex + 512 + i] = (vHigh & 0xFFFF0000u) | (vLow & 0xFFFFu);
    }
}

// Components of 8 bits or more drop nothing, so carry nothing.
static uint32_t DitherBits(int32_t width) { return width >= 8 ? 0 : ((1u << (8 - width)) - 1) << 20; }

// Starting carry: the carry mask's value, its lowest bit cleared, halved: 0x300000 for 5-bit
// components, 0x100000 for 6-bit, 0 for 8-bit.
uint32_t DitherStart(int32_t width) { return (DitherBits(width) >> 20 & ~1u) << 19; }

// Host-side reading of the BuildYuvToRgbTables layout for one pixel; a null carries runs without
// dithering.
void TableRgb(const uint8_t* tables, const int32_t tableIndex[3], int32_t targetBits, const int32_t widths[3],
              int32_t y, int32_t u, int32_t v, int32_t rgb[3], uint32_t* carries) {
    const auto* words = reinterpret_cast<const uint32_t*>(tables);
    const uint32_t Y = words[tableIndex[2] + y], U = words[tableIndex[0] + u], V = words[tableIndex[1] + v];
    // Red is Y plus V; green adds the low halves of U and V shifted into the top half; blue is Y
    // plus U.
    uint32_t sums[3] = {Y + V, Y + ((U + V) << 16), Y + U};
    for (int c = 0; c < 3; ++c) {
        if (carries != nullptr) {
            sums[c] += carries[c];
            carries[c] = sums[c] & DitherBits(widths[c]);
        }
        int32_t shift = 0, base = 0;
        ClampGeometry(targetBits, widths[c], shift, base);
        uint32_t first = 0, last = 0;
        ClampRange(targetBits, widths[c], first, last);
        // Sums past the area are held at its first or last entry instead of reading another
        // component's area.
        const uint32_t index = std::clamp(sums[c] >> (20 + shift), first, last);
        const int32_t tableBits = targetBits != 16 ? 8 : (widths[c] == 5 ? 5 : 6);
        // The table entry is dropped to the component's width: an 8-bit table value of 200 for a
        // 5-bit component gives 25.
        rgb[c] = tables[index] >> std::max(0, tableBits - widths[c]);
    }
}

// Builds a 512-byte table: 256 luma entries, then 256 chroma entries, each mapping an input sample
// to an output sample.
void BuildRangeTables(ConversionPlan& plan) {
    int32_t& s = plan.src.depthOrMatrix;
    int32_t& t = plan.dst.depthOrMatrix;
    const int32_t con = HalveNegative(plan.options[kOptContrast]);
    const int32_t sat = HalveNegative(plan.options[kOptSaturation]);
    const int32_t b = plan.options[kOptBrightness];
    int32_t lumaScale, lumaOffset, chromaScale, chromaOffset;
    // Codes with bit 1 into codes with bit 0 narrow luma (scale below 0x10000 plus an offset of
    // 16); the reverse widens it; any other pair maps one to one.
    if ((s & 2) && (t & 1)) {
        lumaScale = 0xDB02; lumaOffset = (b + 16) * 65536; chromaScale = 0xE000; chromaOffset = 0x100000;
    } else if ((s & 1) && (t & 2)) {
        lumaScale = 0x12B40; lumaOffset = b * 65536 - 0x12B400; chromaScale = 0x12495; chromaOffset = -1198372;
    } else {
        // The plan's matrix codes are rewritten through the references, so both sides read as the
        // same range from here on.
        s = (s & ~3) | 1;
        t = (t & ~3) | 1;
        lumaScale = 0x10000; lumaOffset = b * 65536; chromaScale = 0x10000; chromaOffset = 0;
    }
    lumaScale = MulFix8(4 * (con + 64), lumaScale);
    // k of 0: saturation never shifts luma.
    lumaOffset = AdjustOffset(con, sat, lumaOffset, 0x800000, 0);
    const int32_t rawChroma = chromaScale;
    chromaScale = ScaleChroma(con, sat, chromaScale);
    chromaOffset = AdjustOffset(con, sat, chromaOffset, 0x800000, rawChroma);
    if (!AllocTables(plan, 512)) return;
    for (int32_t i = 0; i < 256; ++i) {
        // 16.16 products rounded to the nearest integer and clamped to 0..255.
        plan.tables[i] = static_cast<uint8_t>(std::clamp((lumaOffset + 0x8000 + i * lumaScale) >> 16, 0, 255));
        plan.tables[256 + i] =
            static_cast<uint8_t>(std::clamp((chromaOffset + 0x8000 + i * chromaScale) >> 16, 0, 255));
    }
}

// Forward matrices of the four codes; each case returns Y, U and V from 8-bit r, g, b.
Yuv RgbToYuv(int32_t matrix, int32_t r, int32_t g, int32_t b) {
    auto lsr = [](int32_t v, int s) { return static_cast<int32_t>(static_cast<uint32_t>(v) >> s); };
    // Caps a sum at 65280, so after the shift by 8 the first case's results stay within 255.
    auto lim = [](int32_t v) { return std::min(v, 65280); };
    switch (matrix) {
        case 0x10002:
            return {lsr(lim(77 * r + 150 * g + 29 * b + 128), 8), lsr(lim(-43 * r - 85 * g + 128 * b + 32768), 8),
                    lsr(lim(128 * r - 107 * g - 21 * b + 32895), 8)};
        case 0x20001:
            return {lsr(47 * r + 157 * g + 16 * b + 4096, 8), lsr(-13 * r - 43 * g + 56 * b + 16384, 7),
                    lsr(56 * r - 51 * g - 5 * b + 16384, 7)};
        case 0x20002:
            return {lsr(54 * r + 183 * g + 18 * b + 128, 8), lsr(-29 * r - 99 * g + 128 * b + 32768, 8),
                    lsr(32 * r - 29 * g - 3 * b + 8192, 6)};
        default:
            return {lsr(65 * r + 129 * g + 25 * b + 4096, 8), lsr(-19 * r - 37 * g + 56 * b + 16384, 7),
                    lsr(56 * r - 47 * g - 9 * b + 16384, 7)};
    }
}

// Fills plan and routine from the two sides and the option words; a plan it returns kPlanOk for is
// ready for InstallRoutine.
int32_t PlanGeometry(const ImgConvDescriptor& target, const ImgConvDescriptor& source,
                     const int32_t options[kOptionWords], ConversionPlan& plan, ConversionRoutine& routine) {
    // The routine is linked before any early return, so the caller can free it on failure.
    plan = ConversionPlan{};
    plan.routine = &routine;
    // Zero extents are rejected here, before the ratios divide by them.
    if (options == nullptr || target.width == 0 || target.height == 0 || source.width == 0 || source.height == 0)
        return kPlanBadArgument;
    // Options are copied so the clamping below touches the plan's copy only.
    std::memcpy(plan.options, options, sizeof(plan.options));
    if (NormaliseDescriptor(target, plan.dst) != kPlanOk) return kPlanRefused;
    if (NormaliseDescriptor(source, plan.src) != kPlanOk) return kPlanRefused;
    int32_t* o = plan.options;

    // Geometry: W and H are the target's extents along the source's x and y.
    const int32_t orientation = o[kOptOrientation];
    const bool transpose = orientation & kTranspose;
    int32_t W = transpose ? plan.dst.height : plan.dst.width;
    int32_t H = transpose ? plan.dst.width : plan.dst.height;
    int32_t srcW = plan.src.width, srcH = plan.src.height;
    // 16.16 source pixels per target pixel: 352 to 176 gives 0x20000, 16 to 32 gives 0x8000;
    // inverse is target per source.
    uint32_t ratioX = (static_cast<uint32_t>(srcW) << 16) / static_cast<uint32_t>(W);
    uint32_t ratioY = (static_cast<uint32_t>(srcH) << 16) / static_cast<uint32_t>(H);
    uint32_t inverseX = (static_cast<uint32_t>(W) << 16) / static_cast<uint32_t>(srcW);
    uint32_t inverseY = (static_cast<uint32_t>(H) << 16) / static_cast<uint32_t>(srcH);
    o[kOptBrightness] = Clamp128(o[kOptBrightness]);
    o[kOptContrast] = Clamp128(o[kOptContrast]);
    o[kOptSaturation] = Clamp128(o[kOptSaturation]);
    // Quality 2 asks for interpolation; RGB sources mark both smoothRgb slots.
    plan.smooth = o[kOptQuality] == 2;
    if (IsRgb(plan.src.classCode)) plan.smoothRgb[0] = plan.smoothRgb[1] = plan.smooth;
    plan.prefetch = o[kOptCacheMode] == 4;
    // Set here for the tier choice and set again after fitting, which may change the ratios.
    plan.notShrinking = ratioX <= 0x10000 && ratioY <= 0x10000;
    plan.doubleSize = ratioX == 0x8000 && ratioY == 0x8000;
    plan.unity = ratioX == 0x10000 && ratioY == 0x10000;

    ConversionRoutine& r = *plan.routine;
    DescribeFormat(plan.src, r.src, plan.srcSub);
    DescribeFormat(plan.dst, r.dst, plan.dstSub);
    if (IsRgb(plan.src.classCode)) MeasureMasks(plan.src, plan.srcMasks);
    if (IsRgb(plan.dst.classCode)) MeasureMasks(plan.dst, plan.dstMasks);
    DescribeLayout(r.src);
    DescribeLayout(r.dst);

    // Origins (target origin held in the source's axes) and the source clip rectangle.
    int32_t srcX = o[kOptSrcOriginX], srcY = o[kOptSrcOriginY];
    int32_t dstX = transpose ? o[kOptDstOriginY] : o[kOptDstOriginX];
    int32_t dstY = transpose ? o[kOptDstOriginX] : o[kOptDstOriginY];
    // An all-zero clip means the whole source from its origin.
    if (o[kOptClipLeft] == 0 && o[kOptClipTop] == 0 && o[kOptClipRight] == 0 && o[kOptClipBottom] == 0) {
        r.clip[0] = srcX; r.clip[1] = srcY; r.clip[2] = srcX + srcW; r.clip[3] = srcY + srcH;
    } else {
        for (int i = 0; i < 4; ++i) r.clip[i] = o[kOptClipLeft + i];
    }
    // The routine keeps the unsigned steps and unswapped factors; mirroring and turning below
    // change only r.dst.step and plan.dstSub.
    for (int c = 0; c < 3; ++c) {
        r.dstStep[c] = r.dst.step[c];
        r.dstHFactor[c] = plan.dstSub.h[c];
        r.dstVFactor[c] = plan.dstSub.v[c];
    }

    const bool srcRgb = IsRgb(plan.src.classCode), dstRgb = IsRgb(plan.dst.classCode);
    plan.conversionClass = srcRgb ? (dstRgb ? kRgbToRgb : kRgbToYuv) : (dstRgb ? kYuvToRgb : kYuvToYuv);
    // Unknown codes on YUV and grey sides fall back to 0x10001.
    auto normaliseMatrix = [](PlannerDescriptor& d) {
        const int32_t m = d.depthOrMatrix;
        if (!IsRgb(d.classCode) && m != 0x10002 && m != 0x20001 && m != 0x20002) d.depthOrMatrix = 0x10001;
    };
    normaliseMatrix(plan.dst);
    normaliseMatrix(plan.src);
    plan.reduce = 1;
    // A YUV to YUV copy needs tables when any adjustment is set or the low two bits of the matrix
    // codes differ.
    if (plan.conversionClass == kYuvToYuv)
        plan.adjust = o[kOptBrightness] != 0 || o[kOptContrast] != 0 || o[kOptSaturation] != 0 ||
                      ((plan.src.depthOrMatrix ^ plan.dst.depthOrMatrix) & 3) != 0;

    // ChooseTier.
    int32_t tier = o[kOptTier];
    // Any other value, 256 included, means tier 1; CreateConversion passes 1 to 3 for tier-256
    // handles.
    if (tier != 2 && tier != 3 && tier != 4) tier = 1;
    const bool generalPlanar = plan.src.classCode == 768 || plan.src.classCode == 1024 ||
                               plan.dst.classCode == 768 || plan.dst.classCode == 1024;
    // General planar layouts and RGB with a palette are left to tier 1.
    if (generalPlanar || (srcRgb && plan.src.palette != nullptr)) tier = 1;
    // Tier 4 is kept only for smooth conversions between class 1025 sides with orientation 0, 3 or
    // 5.
    if (tier == 4) {
        if (plan.smooth && plan.src.classCode == 1025 && plan.dst.classCode == 1025 &&
            (orientation == 0 || orientation == 3 || orientation == 5))
            r.takesRecord = 1;
        else
            tier = 3;
    }
    const bool packed = IsPackedYuv(plan.src.classCode) || IsPackedYuv(plan.dst.classCode);
    const bool semi = plan.src.classCode == kClassSemiPlanar || plan.dst.classCode == kClassSemiPlanar;
    // Tier 3 drops to 2 for smooth or packed conversions that scale, and for any semi-planar side.
    if (tier == 3 && (((plan.smooth || packed) && !plan.unity) || semi)) tier = 2;

    // FitAspect.
    const int32_t fit = o[kOptFit];
    // Fitting runs only when the two ratios differ and fit asks for it; bit 0 wins when both bits
    // are set.
    if (ratioX != ratioY && (fit & 3) != 0) {
        // Margins and kept extents are multiples of the tier's group size: 2 at tier 2, 4 at tier
        // 3, 1 otherwise.
        const int32_t g = tier == 2 ? 2 : tier == 3 ? 4 : 1;
        // Bit 0 shrinks the target along one axis and centres it: 64x48 into 48x48 at tier 3 keeps
        // 36 rows, rounds the margin of 6 up to 8, so rows 8 to 39 are written and ratioY becomes
        // ratioX.
        if (fit & 1) {
            if (ratioX > ratioY) {
                const int32_t n = RoundDown(static_cast<int32_t>(int64_t{W} * srcH / srcW), g);
                const int32_t margin = RoundUp((H - n + 1) >> 1, g);
                dstY += margin; H -= 2 * margin;
                ratioY = ratioX; inverseY = inverseX;
            } else {
                const int32_t n = RoundDown(static_cast<int32_t>(int64_t{H} * srcW / srcH), g);
                const int32_t margin = RoundUp((W - n + 1) >> 1, g);
                dstX += margin; W -= 2 * margin;
                ratioX = ratioY; inverseX = inverseY;
            }
        } else if (ratioX < ratioY) {
            // Otherwise the source is cropped and centred along one axis: 64x48 filling 48x48
            // keeps 48 columns from column 8, and ratioX becomes 0x10000, making the plan unity;
            // the inverse ratios keep their values.
            const int32_t n = RoundDown(static_cast<int32_t>(int64_t{H} * srcW / W), g);
            const int32_t margin = RoundDown((srcH - n + 1) >> 1, g);
            srcY += margin; srcH -= 2 * margin;
            ratioY = ratioX;
        } else {
            const int32_t n = RoundDown(static_cast<int32_t>(int64_t{W} * srcH / H), g);
            const int32_t margin = RoundDown((srcW - n + 1) >> 1, g);
            srcX += margin; srcW -= 2 * margin;
            ratioX = ratioY;
        }
        // A picture too small to keep anything after fitting has nothing to convert.
        if (W <= 0 || H <= 0 || srcW <= 0 || srcH <= 0) return kPlanRefused;
    }

    // Colour tables.
    if (plan.conversionClass == kYuvToRgb) {
        BuildYuvToRgbTables(plan, plan.dst.depthOrMatrix);
        if (plan.tables == nullptr) return kPlanNoMemory;
    } else if (plan.conversionClass == kYuvToYuv && plan.adjust) {
        BuildRangeTables(plan);
        if (plan.tables == nullptr) return kPlanNoMemory;
    }

    // Ratios may have changed in fitting, so the three flags are set again.
    plan.doubleSize = ratioX == 0x8000 && ratioY == 0x8000;
    plan.unity = ratioX == 0x10000 && ratioY == 0x10000;
    plan.notShrinking = ratioX <= 0x10000 && ratioY <= 0x10000;
    // Unity plans never take the routine record; tier 4 drops to 3, and adjusted tier 3 to 2.
    if (plan.unity) {
        r.takesRecord = 0;
        if (tier == 4) tier = 3;
        if (plan.adjust && tier == 3) tier = 2;
    }
    // Block routines write whole groups and the sizes they cannot cover are left to the caller:
    // plan such sizes at a tier whose routine covers them whole.
    if (tier == 4 && ((transpose ? H : W) % 8) != 0) {
        tier = 3;
        if ((plan.smooth || packed) && !plan.unity) tier = 2;
    }
    // Each tier needs both extents to be multiples of its group: 4 at tier 3, 2 at tier 2; failing
    // that it drops one tier.
    if (tier == 3 && (W % 4 != 0 || H % 4 != 0)) tier = 2;
    if (tier == 2 && (W % 2 != 0 || H % 2 != 0)) tier = 1;
    if (tier != 4) r.takesRecord = 0;
    plan.tier = tier;

    r.transpose = transpose;
    r.mirrorH = (orientation & kMirrorH) != 0;
    r.mirrorV = (orientation & kMirrorV) != 0;
    // Mirrored across: the target's steps run backwards.
    if (r.mirrorH)
        for (int c = 0; c < 3; ++c) r.dst.step[c] = -r.dst.step[c];
    // When turned, the target's chroma factors swap so they read along the source's axes.
    if (transpose)
        for (int c = 0; c < 3; ++c) std::swap(plan.dstSub.h[c], plan.dstSub.v[c]);
    r.ratioX = ratioX; r.ratioY = ratioY; r.inverseX = inverseX; r.inverseY = inverseY;
    r.dstOriginT[0] = dstX; r.dstOriginT[1] = dstY;
    r.srcOriginK[0] = srcX; r.srcOriginK[1] = srcY;

    // Interior: target positions whose samples need no clamping.
    auto interior = [](int32_t origin, int32_t clip, int32_t srcOrigin, uint32_t ratio, bool low) {
        const int64_t rr = ratio;
        const int64_t num = (int64_t{clip} - srcOrigin) * 65536 + (low ? 32768 : -32768) + rr / 2;
        return static_cast<int32_t>(origin + num / rr + (low ? 0 : 1));
    };
    r.interior[0] = interior(dstX, r.clip[0], srcX, ratioX, true);
    r.interior[1] = interior(dstY, r.clip[1], srcY, ratioY, true);
    r.interior[2] = interior(dstX, r.clip[2], srcX, ratioX, false);
    r.interior[3] = interior(dstY, r.clip[3], srcY, ratioY, false);
    // Interpolation only along axes that enlarge; a ratio of exactly 0x10000 copies.
    if (plan.smooth) {
        plan.interpolateAcross = ratioX < 0x10000;
        plan.interpolateDown = ratioY < 0x10000;
    }

    // Routine record fields in target axes.
    r.srcOrigin[0] = srcX; r.srcOrigin[1] = srcY;
    // Target origin and size go back to the target's own axes.
    r.dstOrigin[0] = transpose ? dstY : dstX;
    r.dstOrigin[1] = transpose ? dstX : dstY;
    r.cacheMode = o[kOptCacheMode];
    r.srcSize[0] = srcW; r.srcSize[1] = srcH;
    r.dstSize[0] = transpose ? H : W;
    r.dstSize[1] = transpose ? W : H;
    r.orientation = orientation;
    r.quality = o[kOptQuality];
    r.dither = o[kOptDither];
    return kPlanOk;
}

// The plan's tables go; InstallRoutine has already copied them into the routine's buffer.
void FreePlan(ConversionPlan& plan) {
    CodecPort_Free(nullptr, plan.tables);
    plan.tables = nullptr;
}

namespace {

// Picks the kernel from tier, ratios and sides.
RoutineKind ChooseRoutine(const ConversionPlan& plan) {
    const bool packed = IsPackedYuv(plan.src.classCode) || IsPackedYuv(plan.dst.classCode);
    const ConversionClass k = plan.conversionClass;
    switch (plan.tier) {
        case 3:
            // At unity, block routines take everything except packed sides and YUV to YUV, which
            // go to the unscaled routine.
            if (plan.unity) return (!packed && k != kYuvToYuv) ? kBlockRoutine : kUnscaledRoutine;
            // Exact doubling from YUV into 16-bit RGB also takes the block routine.
            if (k == kYuvToRgb && plan.doubleSize && plan.dst.depthOrMatrix == 16) return kBlockRoutine;
            return (k == kYuvToRgb || k == kRgbToRgb) ? kScaledRgbRoutine : kScaledYuvRoutine;
        case 4: {
            const int32_t orientation = plan.options[kOptOrientation];
            // Orientation 3 and 5 have their own tier-4 kernels; 0, the only other orientation
            // tier 4 keeps, takes the plain one.
            return orientation == 3 ? kScalePlanar420TurnRight
                   : orientation == 5 ? kScalePlanar420TurnLeft : kScalePlanar420;
        }
        case 2:
            return plan.unity ? kUnscaledRoutine : kScaled2x2Routine;
        default:
            return kScaled1x1Routine;
    }
}

// Installs the routine: on this host its entry is the reference kernel, and the colour tables
// become the routine's literal data in its code buffer, as the generators place them.
int32_t InstallRoutine(ConversionPlan& plan) {
    // Copies every plan setting the kernel reads into the routine, since the plan is freed after
    // this call.
    ConversionRoutine& r = *plan.routine;
    KernelSettings& k = r.kernel;
    k.kind = ChooseRoutine(plan);
    k.conversionClass = plan.conversionClass;
    k.doubleSize = plan.doubleSize; k.unity = plan.unity; k.smooth = plan.smooth; k.notShrinking = plan.notShrinking;
    k.interpolateAcross = plan.interpolateAcross; k.interpolateDown = plan.interpolateDown;
    k.adjust = plan.adjust;
    k.srcMatrix = plan.src.depthOrMatrix; k.dstMatrix = plan.dst.depthOrMatrix;
    k.srcSub = plan.srcSub; k.dstSub = plan.dstSub;
    k.srcMasks = plan.srcMasks; k.dstMasks = plan.dstMasks;
    k.reduce = plan.reduce;
    std::memcpy(k.tableIndex, plan.tableIndex, sizeof(k.tableIndex));
    k.palette = plan.src.palette;
    k.srcWidth = plan.src.width; k.srcHeight = plan.src.height;
    k.dstWidth = plan.dst.width; k.dstHeight = plan.dst.height;
    // Tier-4 kinds have fixed entries and return before tables are copied or code generated.
    switch (k.kind) {
        case kScalePlanar420: r.entry = ScalePlanar420; return kPlanOk;
        case kScalePlanar420TurnRight: r.entry = ScalePlanar420TurnRight; return kPlanOk;
        case kScalePlanar420TurnLeft: r.entry = ScalePlanar420TurnLeft; return kPlanOk;
        default: break;
    }
    if (k.kind == kBlockRoutine && plan.conversionClass == kYuvToYuv) return kPlanUnhandled;
    r.entry = ReferenceKernel;
    // The table copy lives in the routine's code buffer, since FreePlan frees plan.tables after
    // this call.
    if (plan.tableBytes != 0) {
        r.code = CodecPort_CodeBufferCreate(plan.tableBytes);
        if (r.code == nullptr) return kPlanNoCode;
        uint8_t* literal = CodecPort_CodeBufferBeginWrite(r.code, plan.tableBytes);
        if (literal == nullptr) return kPlanNotWritable;
        CodecPort_MemCopy(literal, plan.tables, plan.tableBytes);
        CodecPort_CodeBufferEndWrite(r.code, plan.tableBytes);
        k.tableBytes = plan.tableBytes;
    }
    // The ARM routine of the plan: the entry on an ARM host, on this one only under the emulator.
    const int32_t generated = GenerateRoutine(plan);
    if (generated != kPlanOk && generated != kNotGenerated) return generated;
    InstallGeneratedEntry(r);
    return kPlanOk;
}

}  // namespace

// Accepts null; frees the generated code, the table buffer, then the record.
void FreeRoutine(ConversionRoutine* routine) {
    if (routine == nullptr) return;
    CodecPort_CodeBufferFree(routine->generated);
    CodecPort_CodeBufferFree(routine->code);
    CodecPort_Free(nullptr, routine);
}

int32_t PlanConversion(const ImgConvDescriptor& target, const ImgConvDescriptor& source,
                       const int32_t* options, ConversionRoutine** out) {
    *out = nullptr;
    if (options == nullptr) return kPlanBadArgument;
    auto* routine = static_cast<ConversionRoutine*>(CodecPort_Alloc(nullptr, sizeof(ConversionRoutine)));
    if (routine == nullptr) return kPlanNoMemory;
    // Zeroed, so buffers never created are null when FreeRoutine runs.
    CodecPort_MemSet(routine, 0, sizeof(ConversionRoutine));
    ConversionPlan plan;
    int32_t result = PlanGeometry(target, source, options, plan, *routine);
    if (result == kPlanOk) result = InstallRoutine(plan);
    // The plan's tables are freed on every path, success or not.
    FreePlan(plan);
    if (result != kPlanOk) {
        FreeRoutine(routine);
        return result;
    }
    *out = routine;
    return kPlanOk;
}

int32_t CreateConversion(const ImgConvDescriptor& target, const ImgConvDescriptor& source,
                         const int32_t options[kOptionWords], ImgConvHandle** out) {
    *out = nullptr;
    // Zeroed, so a routine slot never planned is null for FreeConversion.
    auto* handle = static_cast<ImgConvHandle*>(CodecPort_Alloc(nullptr, sizeof(ImgConvHandle)));
    if (handle == nullptr) return kPlanNoMemory;
    CodecPort_MemSet(handle, 0, sizeof(ImgConvHandle));
    handle->mode = options[kOptTier];
    int32_t result = kPlanOk;
    // Mode 256 plans three routines with tiers 1, 2 and 3, stopping at the first failure.
    if (handle->mode == 256) {
        ConversionRoutine** slots[3] = {&handle->routine1, &handle->routine2, &handle->routine3};
        int32_t words[kOptionWords];
        std::memcpy(words, options, sizeof(words));
        for (int i = 0; i < 3 && result == kPlanOk; ++i) {
            words[kOptTier] = i + 1;
            result = PlanConversion(target, source, words, slots[i]);
        }
    } else {
        result = PlanConversion(target, source, options, &handle->routine1);
    }
    // On failure whatever routines were made are freed with the handle, and *out stays null.
    if (result != kPlanOk) {
        FreeConversion(handle);
        return result;
    }
    *out = handle;
    return kPlanOk;
}

// Accepts null; frees each routine slot, null slots included, then the handle.
void FreeConversion(ImgConvHandle* handle) {
    if (handle == nullptr) return;
    FreeRoutine(handle->routine1);
    FreeRoutine(handle->routine2);
    FreeRoutine(handle->routine3);
    CodecPort_Free(nullptr, handle);
}

}  // namespace imgconv
