// Routine generators. A generated routine walks its rectangle row by row; each row's source rows
// come from the 16.16 row position, each pixel's source column from the 16.16 column position, so
// unity, doubling and scaling share one loop whose constants differ. Pixels are produced one or
// two per step; with two, the second takes the first one's chroma where the source's chroma is
// subsampled across, and a row takes its chroma row from the first row of its pair where it is
// subsampled down (the chroma plan of a 2x2 block).
//
// Registers inside the loops: r0-r2 source row addresses of components 0-2, r3 target address,
// r4 column position, r5 target row end, r6 column, r7 luma table word or source pixel, r8 and r9
// U and V table words, r10 and lr scratch, r11 the packed target pixel, r12 the colour tables.
#include "arm_generators.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "arm_emitter.h"

namespace imgconv {

namespace {

// Frame slots (byte offsets from sp).
enum Slot : int32_t {
    kRow = 0, kRows = 4, kRowPosition = 8, kColumnStart = 12, kTargetRow = 16, kRowLength = 20,
    kTargetRowStep = 24, kTargetStride = 28, kSourceBase = 32, kSourceStride = 44, kRowEnd = 56,
    kNextRowOffset = 60, kRowFraction = 64, kChromaStart = 68, kChromaRowStep = 76, kChromaColumnStep = 84,
    kChromaRowSkip = 92, kColumnX = 96, kColumnX0 = 100, kRowY0 = 104, kGroup0 = 108, kChromaRowBase = 116,
    kComponent = 124, kChromaCurrent = 136, kLumaBase = 144, kFrameBytes = 148,
};
constexpr uint32_t kSavedRegisters = 0x0FF8;  // r3-r11
constexpr int32_t kSavedBytes = 40;           // r3-r11 and the return address

enum { kR0, kR1, kR2, kR3, kR4, kR5, kR6, kR7, kR8, kR9, kR10, kR11, kR12 };

// Everything the loop depends on, fixed at generation time.
struct LoopPlan {
    int32_t perStep;          // target pixels per step: 1 or 2
    bool sharedChroma;        // chroma of a subsampled source read once per group of the step
    bool yuvSource;
    bool oneChromaPlane;      // grey: U = V = 128
    int32_t srcClass;
    int32_t srcStep[3];
    int32_t srcH[3], srcV[3];
    int32_t srcBytes;         // RGB source
    bool whole;               // RGB source copied as whole pixels
    MaskRecord srcMasks, dstMasks;
    int32_t dstBytes, dstBits;
    bool transpose;
    int32_t dstStep;          // bytes from one target pixel to the next along the row (signed)
    int32_t ratio[2];
    int32_t start[2];         // position = ratio * target coordinate + start
    const uint8_t* tables;
    uint32_t tableBytes;
    int32_t tableIndex[3];    // U, V, Y
    bool interpolate;         // luma from the four neighbours of the position
    bool fractionAcross, fractionDown;  // whether each axis interpolates
    int32_t first[2], limit[2];  // the readable source area: columns, rows
    // YUV and grey targets.
    bool yuvTarget, dstChroma, adjust;
    int32_t dstMatrix;
    int32_t dstH, dstV;           // chroma factors along the routine's x and y
    int32_t dstChromaStep[3];     // signed bytes between chroma samples of a target row
    // Single-pixel steps: every pixel writes its chroma sample, addressed from its place on the
    // target (routine axis a runs along target axis axisOf[a], mirrored about areaEnd when asked).
    bool mirrorAlong[2];
    int32_t areaEnd[2];
    bool swapLuma;                // packed target whose two luma samples of a unit trade places
    bool mirrorV;
    // Labels: counts recorded in the counting pass, reproduced by the writing pass.
    int32_t tableLabel, endLabel;
};

void Load(ArmEmitter& e, int32_t rt, int32_t rn, int32_t offset, int32_t flags = 0) {
    SetTransferFlags(flags, e);
    EmitLoadStore(kOpLdr, rt, rn, offset, e);
}

void Store(ArmEmitter& e, int32_t rt, int32_t rn, int32_t offset, int32_t flags = 0) {
    SetTransferFlags(flags, e);
    EmitLoadStore(kOpStr, rt, rn, offset, e);
}

bool PowerOfTwo(int32_t v) { return v > 0 && (v & (v - 1)) == 0; }
int32_t Log2(int32_t v) { return __builtin_ctz(static_cast<uint32_t>(v)); }

// rt = byte at rowReg + index * step (the index register unchanged; rt distinct from both).
void LoadByteAt(ArmEmitter& e, int32_t rt, int32_t rowReg, int32_t rIndex, int32_t step) {
    SetTransferFlags(kByte, e);
    if (PowerOfTwo(step)) {
        EmitLoadStoreReg(kOpLdr, rt, rowReg, rIndex, kLsl, Log2(step), e);
        return;
    }
    EmitConstantMultiply(rt, rIndex, kLr, step, e);
    SetTransferFlags(kByte, e);
    EmitLoadStoreReg(kOpLdr, rt, rowReg, rt, kLsl, 0, e);
}

// rt = luma sample at column rIndex of the row at rowReg; for the layouts whose two luma samples
// of a unit trade places the column is flipped for the load and restored after it.
void LoadLuma(const LoopPlan& p, ArmEmitter& e, int32_t rt, int32_t rowReg, int32_t rIndex) {
    const bool swapped = p.srcClass >= 528 && p.srcClass <= 531;
    if (swapped) EmitDataOpImm(kOpEor, rIndex, rIndex, 1, 0, e);
    LoadByteAt(e, rt, rowReg, rIndex, p.srcStep[0]);
    if (swapped) EmitDataOpImm(kOpEor, rIndex, rIndex, 1, 0, e);
}

// r7 = luma sample of the pixel: column r6, or, interpolating, columns r6 and r5 with the
// fraction in r11, rows r0 and r0 + the next-row offset with the row fraction in the frame.
void EmitLumaSample(const LoopPlan& p, ArmEmitter& e) {
    if (!p.interpolate) {
        LoadLuma(p, e, kR7, kR0, kR6);
    } else {
        LoadLuma(p, e, kR7, kR0, kR6);
        LoadLuma(p, e, kLr, kR0, kR5);
        EmitDataOp(kOpSub, kLr, kLr, kR7, e);
        EmitMultiply(kOpMul, kLr, kR11, kLr, 0, e);
        EmitDataOpShifted(kOpAdd, kR7, kR7, kLr, kAsr, 16, e);  // top
        Load(e, kR10, kSp, kNextRowOffset);
        EmitDataOp(kOpAdd, kR10, kR0, kR10, e);
        LoadLuma(p, e, kLr, kR10, kR6);
        LoadLuma(p, e, kR6, kR10, kR5);
        EmitDataOp(kOpSub, kR6, kR6, kLr, e);
        EmitMultiply(kOpMul, kR6, kR11, kR6, 0, e);
        EmitDataOpShifted(kOpAdd, kLr, kLr, kR6, kAsr, 16, e);  // bottom
        Load(e, kR6, kSp, kRowFraction);
        EmitDataOp(kOpSub, kLr, kLr, kR7, e);
        EmitMultiply(kOpMul, kLr, kR6, kLr, 0, e);
        EmitDataOpShifted(kOpAdd, kR7, kR7, kLr, kAsr, 16, e);
    }
}

void EmitLumaWord(const LoopPlan& p, ArmEmitter& e) {
    EmitLumaSample(p, e);
    EmitDataOpShifted(kOpAdd, kR7, kR12, kR7, kLsl, 2, e);
    Load(e, kR7, kR7, p.tableIndex[2] * 4);
}

// Holds the value in reg inside [low, high] (signed); lr is left holding high.
void EmitClamp(ArmEmitter& e, int32_t reg, int32_t low, int32_t high, int32_t alsoClear = -1) {
    EmitConstantLoad(kLr, low, e);
    EmitDataOp(kOpCmp, 0, reg, kLr, e);
    SetCondition(kLt, e);
    EmitDataOp(kOpMov, reg, 0, kLr, e);
    if (alsoClear >= 0) {
        SetCondition(kLt, e);
        EmitDataOpImm(kOpMov, alsoClear, 0, 0, 0, e);
    }
    EmitConstantLoad(kLr, high, e);
    EmitDataOp(kOpCmp, 0, reg, kLr, e);
    SetCondition(kGt, e);
    EmitDataOp(kOpMov, reg, 0, kLr, e);
    if (alsoClear >= 0) {
        SetCondition(kGt, e);
        EmitDataOpImm(kOpMov, alsoClear, 0, 0, 0, e);
    }
}

// r6 = the pixel's source column held inside the readable area; interpolating, also r11 = its
// fraction (0 where the column was held) and r5 = the neighbour column (r6 + 1 while the fraction
// is not 0 and a column is left, else r6).
void EmitColumn(const LoopPlan& p, ArmEmitter& e) {
    EmitDataOpShifted(kOpMov, kR6, 0, kR4, kAsr, 16, e);
    if (!p.interpolate) {
        EmitClamp(e, kR6, p.first[0], p.limit[0] - 1);
        return;
    }
    if (p.fractionAcross) {
        EmitDataOpShifted(kOpMov, kR11, 0, kR4, kLsl, 16, e);
        EmitDataOpShifted(kOpMov, kR11, 0, kR11, kLsr, 16, e);
    } else {
        EmitDataOpImm(kOpMov, kR11, 0, 0, 0, e);
    }
    EmitClamp(e, kR6, p.first[0], p.limit[0] - 1, kR11);
    EmitDataOp(kOpMov, kR5, 0, kR6, e);
    EmitDataOpImm(kOpCmp, 0, kR11, 0, 0, e);
    SetCondition(kNe, e);
    EmitDataOp(kOpCmp, 0, kR6, kLr, e);
    SetCondition(kLt, e);
    EmitDataOpImm(kOpAdd, kR5, kR6, 1, 0, e);
}

// r8, r9 = U and V table words of the chroma at column r6.
void EmitChromaWords(const LoopPlan& p, ArmEmitter& e) {
    const int32_t out[2] = {kR8, kR9};
    for (int c = 1; c < 3; ++c) {
        const int32_t rt = out[c - 1];
        if (p.oneChromaPlane) {
            EmitDataOpImm(kOpMov, rt, 0, 128, 0, e);
        } else {
            if (p.srcH[c] > 1) EmitConstantDivide(kR10, kR6, kLr, p.srcH[c], e);
            LoadByteAt(e, rt, c == 1 ? kR1 : kR2, p.srcH[c] == 1 ? kR6 : kR10, p.srcStep[c]);
        }
        EmitDataOpShifted(kOpAdd, rt, kR12, rt, kLsl, 2, e);
        Load(e, rt, rt, p.tableIndex[c - 1] * 4);
    }
}

// Width of a component's clamp table and the sum's shift, as the colour tables were built.
void ClampShape(int32_t targetBits, int32_t width, int32_t& tableBits, int32_t& shift) {
    if (targetBits != 16) { tableBits = 8; shift = 0; }
    else if (width == 5) { tableBits = 5; shift = 3; }
    else { tableBits = 6; shift = 2; }
}

// r11 = target pixel from r7 (luma word), r8 (U word), r9 (V word).
void EmitTableRgb(const LoopPlan& p, ArmEmitter& e) {
    for (int c = 0; c < 3; ++c) {
        if (c == 0) {
            EmitDataOp(kOpAdd, kR10, kR7, kR9, e);
        } else if (c == 1) {
            EmitDataOp(kOpAdd, kR10, kR8, kR9, e);
            EmitDataOpShifted(kOpAdd, kR10, kR7, kR10, kLsl, 16, e);
        } else {
            EmitDataOp(kOpAdd, kR10, kR7, kR8, e);
        }
        int32_t tableBits = 0, shift = 0;
        const int32_t width = p.dstMasks.width[c];
        ClampShape(p.dstBits, width, tableBits, shift);
        uint32_t first = 0, last = 0;
        ClampRange(p.dstBits, width, first, last);
        EmitDataOpShifted(kOpMov, kR10, 0, kR10, kLsr, 20 + shift, e);
        // Sums pushed past a clamp table by strong adjustments take its end entries.
        if (first != 0) {
            EmitConstantCompare(kR10, kLr, static_cast<int32_t>(first), e);
            SetCondition(kLo, e);
            EmitDataOpImm(kOpMov, kR10, 0, first, 0, e);
        }
        EmitConstantLoad(kLr, static_cast<int32_t>(last), e);
        EmitDataOp(kOpCmp, 0, kR10, kLr, e);
        SetCondition(kHi, e);
        EmitDataOp(kOpMov, kR10, 0, kLr, e);
        SetTransferFlags(kByte, e);
        EmitLoadStoreReg(kOpLdr, kR10, kR12, kR10, kLsl, 0, e);
        if (tableBits > width) EmitDataOpShifted(kOpMov, kR10, 0, kR10, kLsr, tableBits - width, e);
        if (c == 0)
            EmitDataOpShifted(kOpMov, kR11, 0, kR10, kLsl, p.dstMasks.shift[c], e);
        else
            EmitDataOpShifted(kOpOrr, kR11, kR11, kR10, kLsl, p.dstMasks.shift[c], e);
    }
}

// r7 = the whole RGB source pixel at column r6.
void EmitRgbLoad(const LoopPlan& p, ArmEmitter& e) {
    switch (p.srcBytes) {
        case 2:
            EmitDataOpShifted(kOpAdd, kR10, kR0, kR6, kLsl, 1, e);
            Load(e, kR7, kR10, 0, kHalfword);
            break;
        case 4:
            SetTransferFlags(0, e);
            EmitLoadStoreReg(kOpLdr, kR7, kR0, kR6, kLsl, 2, e);
            break;
        default:
            EmitDataOpShifted(kOpAdd, kR10, kR6, kR6, kLsl, 1, e);
            EmitDataOp(kOpAdd, kR10, kR0, kR10, e);
            Load(e, kR7, kR10, 0, kByte);
            Load(e, kLr, kR10, 1, kByte);
            EmitDataOpShifted(kOpOrr, kR7, kR7, kLr, kLsl, 8, e);
            Load(e, kLr, kR10, 2, kByte);
            EmitDataOpShifted(kOpOrr, kR7, kR7, kLr, kLsl, 16, e);
            break;
    }
}

// rd = rn AND mask, for masks of any span.
void EmitMask(ArmEmitter& e, int32_t rd, int32_t rn, uint32_t mask, int32_t scratch) {
    int32_t position = 0;
    if (ImmediateSplit(mask, &position) <= 8) {
        EmitConstantAnd(rd, rn, mask, e);
        return;
    }
    EmitConstantLoad(scratch, static_cast<int32_t>(mask), e);
    EmitDataOp(kOpAnd, rd, rn, scratch, e);
}

// r11 = target pixel from the RGB source pixel in r7: each component brought to 8 bits (its top bit
// on bit 7), then cut to the target's width (or widened when the target's is wider) and placed.
void EmitRgbRepack(const LoopPlan& p, ArmEmitter& e) {
    for (int c = 0; c < 3; ++c) {
        const int32_t width = p.srcMasks.width[c], shift = p.srcMasks.shift[c];
        const uint32_t mask = width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1) << shift;
        EmitMask(e, kR10, kR7, mask, kLr);
        const int32_t down = shift + width - 8;
        if (down > 0) EmitDataOpShifted(kOpMov, kR10, 0, kR10, kLsr, down, e);
        else if (down < 0) EmitDataOpShifted(kOpMov, kR10, 0, kR10, kLsl, -down, e);
        if (width > 8) EmitDataOpImm(kOpAnd, kR10, kR10, 0xFF, 0, e);
        const int32_t target = p.dstMasks.width[c];
        if (target < 8) EmitDataOpShifted(kOpMov, kR10, 0, kR10, kLsr, 8 - target, e);
        else if (target > 8) EmitDataOpShifted(kOpMov, kR10, 0, kR10, kLsl, target - 8, e);
        EmitDataOpShifted(c == 0 ? kOpMov : kOpOrr, kR11, c == 0 ? 0 : kR11, kR10, kLsl, p.dstMasks.shift[c], e);
    }
}

// Stores r11 (the pixel) at r3 by the target's depth and moves r3 to the next pixel of the row.
void EmitStoreAndAdvance(const LoopPlan& p, ArmEmitter& e, int32_t value) {
    switch (p.dstBytes) {
        case 2: Store(e, value, kR3, 0, kHalfword); break;
        case 4: Store(e, value, kR3, 0); break;
        default:
            Store(e, value, kR3, 0, kByte);
            EmitDataOpShifted(kOpMov, kR10, 0, value, kLsr, 8, e);
            Store(e, kR10, kR3, 1, kByte);
            EmitDataOpShifted(kOpMov, kR10, 0, value, kLsr, 16, e);
            Store(e, kR10, kR3, 2, kByte);
            break;
    }
    if (p.transpose) {
        Load(e, kLr, kSp, kTargetStride);
        EmitDataOp(kOpAdd, kR3, kR3, kLr, e);
    } else {
        EmitConstantAdd(kR3, kR3, p.dstStep, e);
    }
}

// rd = one component of the target's matrix from R, G, B in r8, r9, r10 (r6 and lr scratch).
void EmitRgbToYuv(const LoopPlan& p, ArmEmitter& e, int32_t rd, int component) {
    struct Formula {
        int32_t r, g, b, add, shift;
        bool limit;
    };
    static constexpr Formula k601[3] = {{65, 129, 25, 4096, 8, false}, {-19, -37, 56, 16384, 7, false},
                                        {56, -47, -9, 16384, 7, false}};
    static constexpr Formula k601Full[3] = {{77, 150, 29, 128, 8, true}, {-43, -85, 128, 32768, 8, true},
                                            {128, -107, -21, 32895, 8, true}};
    static constexpr Formula k709[3] = {{47, 157, 16, 4096, 8, false}, {-13, -43, 56, 16384, 7, false},
                                        {56, -51, -5, 16384, 7, false}};
    static constexpr Formula k709Full[3] = {{54, 183, 18, 128, 8, false}, {-29, -99, 128, 32768, 8, false},
                                            {32, -29, -3, 8192, 6, false}};
    const Formula& f = p.dstMatrix == 0x10002 ? k601Full[component]
                       : p.dstMatrix == 0x20001 ? k709[component]
                       : p.dstMatrix == 0x20002 ? k709Full[component] : k601[component];
    EmitConstantMultiply(rd, kR8, kR6, f.r, e);
    EmitConstantMultiply(kR6, kR9, kLr, f.g, e);
    EmitDataOp(kOpAdd, rd, rd, kR6, e);
    EmitConstantMultiply(kR6, kR10, kLr, f.b, e);
    EmitDataOp(kOpAdd, rd, rd, kR6, e);
    EmitConstantAdd(rd, rd, f.add, e);
    if (f.limit) {
        EmitConstantLoad(kLr, 65280, e);
        EmitDataOp(kOpCmp, 0, rd, kLr, e);
        SetCondition(kGt, e);
        EmitDataOp(kOpMov, rd, 0, kLr, e);
    }
    EmitDataOpShifted(kOpMov, rd, 0, rd, kLsr, f.shift, e);
}

// Stores the byte in value at the chroma target address in `target` on rows that write chroma.
void EmitChromaStore(ArmEmitter& e, int32_t value, int32_t target, int32_t scratch) {
    Load(e, scratch, kSp, kChromaRowSkip);
    EmitDataOpImm(kOpCmp, 0, scratch, 0, 0, e);
    SetCondition(kEq, e);
    Store(e, value, target, 0, kByte);
}

// reg = the chroma group along routine axis `axis` of the routine coordinate in reg (lr scratch):
// the coordinate's place on the target, divided by the target's subsampling along it.
void EmitTargetGroup(const LoopPlan& p, ArmEmitter& e, int axis, int32_t reg) {
    if (p.mirrorAlong[axis]) {
        EmitConstantLoad(kLr, p.areaEnd[axis], e);
        EmitDataOp(kOpSub, reg, kLr, reg, e);
    }
    EmitConstantDivide(reg, reg, kLr, axis == 0 ? p.dstH : p.dstV, e);
}

// R, G, B of the RGB source pixel in r7 into r8, r9, r10, each with its top bit on bit 7.
void EmitRgbComponents(const LoopPlan& p, ArmEmitter& e) {
    const int32_t out[3] = {kR8, kR9, kR10};
    for (int c = 0; c < 3; ++c) {
        const int32_t width = p.srcMasks.width[c], shift = p.srcMasks.shift[c];
        EmitMask(e, out[c], kR7, ((1u << width) - 1) << shift, kLr);
        const int32_t down = shift + width - 8;
        if (down > 0) EmitDataOpShifted(kOpMov, out[c], 0, out[c], kLsr, down, e);
        else if (down < 0) EmitDataOpShifted(kOpMov, out[c], 0, out[c], kLsl, -down, e);
        if (width > 8) EmitDataOpImm(kOpAnd, out[c], out[c], 0xFF, 0, e);
    }
}

// One pixel into a YUV or grey target: luma at r3, chroma at r5 (U) and r11 (V) for the pixels
// that write chroma (the first of each group of the target's subsampling, on its rows).
void EmitRgbInterpolatedComponents(const LoopPlan& p, ArmEmitter& e);

// r5, r11 = the U and V target addresses of the pixel's chroma: with single-pixel steps from the
// pixel's place on the target; interpolating with two-pixel steps from the frame (the registers
// hold the neighbour column and the fraction then).
void EmitChromaTargets(const LoopPlan& p, ArmEmitter& e) {
    const int32_t targets[2] = {kR5, kR11};
    if (p.perStep == 2) {
        for (int c = 0; c < 2; ++c) Load(e, targets[c], kSp, kChromaCurrent + 4 * c);
        return;
    }
    Load(e, kR10, kSp, kColumnX);
    EmitTargetGroup(p, e, 0, kR10);
    Load(e, kLr, kSp, kGroup0);
    EmitDataOp(kOpSub, kR10, kR10, kLr, e);
    for (int c = 0; c < 2; ++c) {
        Load(e, targets[c], kSp, kChromaRowBase + 4 * c);
        Load(e, kLr, kSp, kChromaColumnStep + 4 * c);
        EmitMultiply(kOpMla, targets[c], kR10, kLr, targets[c], e);
    }
}

// One pixel into a YUV or grey target: luma at r3, chroma at r5 (U) and r11 (V) for the pixels
// that write chroma (the first of each group of the target's subsampling, on its rows; every
// pixel with single-pixel steps).
void EmitYuvTargetPixel(const LoopPlan& p, ArmEmitter& e, int32_t k) {
    const bool chroma = p.dstChroma && (p.perStep == 1 || k == 0 || p.dstH == 1);
    // Whether r5 and r11 hold the chroma targets through the step or are placed per pixel.
    const bool placed = p.perStep == 1 || p.interpolate;
    if (p.yuvSource) {
        if (chroma) {
            const int32_t out[2] = {kR8, kR9};
            for (int c = 1; c < 3; ++c) {
                const int32_t rt = out[c - 1];
                if (p.oneChromaPlane) {
                    EmitDataOpImm(kOpMov, rt, 0, 128, 0, e);
                    continue;
                }
                if (p.srcH[c] > 1) EmitConstantDivide(kR10, kR6, kLr, p.srcH[c], e);
                LoadByteAt(e, rt, c == 1 ? kR1 : kR2, p.srcH[c] == 1 ? kR6 : kR10, p.srcStep[c]);
                if (p.adjust) {
                    EmitDataOpImm(kOpAdd, kR10, kR12, 1, 4, e);  // the chroma map, 256 bytes on
                    SetTransferFlags(kByte, e);
                    EmitLoadStoreReg(kOpLdr, rt, kR10, rt, kLsl, 0, e);
                }
            }
        }
        EmitLumaSample(p, e);
        if (p.adjust) {
            SetTransferFlags(kByte, e);
            EmitLoadStoreReg(kOpLdr, kR7, kR12, kR7, kLsl, 0, e);
        }
        if (chroma) {
            if (placed) EmitChromaTargets(p, e);
            EmitChromaStore(e, kR8, kR5, kLr);
            EmitChromaStore(e, kR9, kR11, kLr);
        }
    } else {
        if (p.interpolate)
            EmitRgbInterpolatedComponents(p, e);
        else
            EmitRgbLoad(p, e);
        if (chroma && placed) EmitChromaTargets(p, e);
        if (p.interpolate) {
            for (int c = 0; c < 3; ++c) Load(e, kR8 + c, kSp, kComponent + 4 * c);
        } else {
            EmitRgbComponents(p, e);
        }
        if (chroma) {
            EmitRgbToYuv(p, e, kR7, 1);
            EmitChromaStore(e, kR7, kR5, kLr);
            EmitRgbToYuv(p, e, kR7, 2);
            EmitChromaStore(e, kR7, kR11, kLr);
        }
        EmitRgbToYuv(p, e, kR7, 0);
    }
    if (p.swapLuma) {
        // The sample goes to its unit partner: offset from the plane's luma base XOR 2.
        Load(e, kLr, kSp, kLumaBase);
        EmitDataOp(kOpSub, kR10, kR3, kLr, e);
        EmitDataOpImm(kOpEor, kR10, kR10, 2, 0, e);
        EmitDataOp(kOpAdd, kR10, kLr, kR10, e);
        Store(e, kR7, kR10, 0, kByte);
    } else {
        Store(e, kR7, kR3, 0, kByte);
    }
    if (p.transpose) {
        Load(e, kLr, kSp, kTargetStride);
        EmitDataOp(kOpAdd, kR3, kR3, kLr, e);
    } else {
        EmitConstantAdd(kR3, kR3, p.dstStep, e);
    }
    if (p.dstChroma && p.perStep == 1) {
        Load(e, kR10, kSp, kColumnX);
        EmitDataOpImm(kOpAdd, kR10, kR10, 1, 0, e);
        Store(e, kR10, kSp, kColumnX);
    }
    if (p.dstChroma && p.perStep == 2 && (k == 1 || p.dstH == 1)) {
        const int32_t targets[2] = {kR5, kR11};
        for (int c = 0; c < 2; ++c) {
            if (p.interpolate) Load(e, targets[c], kSp, kChromaCurrent + 4 * c);
            Load(e, kLr, kSp, kChromaColumnStep + 4 * c);
            EmitDataOp(kOpAdd, targets[c], targets[c], kLr, e);
            if (p.interpolate) Store(e, targets[c], kSp, kChromaCurrent + 4 * c);
        }
    }
    EmitConstantAdd(kR4, kR4, p.ratio[0], e);
}

// rt = the RGB pixel at column rIndex of the row at rowReg; 24-bit pixels are addressed through
// addressTemp (which may be rowReg when the row is not needed afterwards; never rt).
void LoadRgbPixel(const LoopPlan& p, ArmEmitter& e, int32_t rt, int32_t rowReg, int32_t rIndex,
                  int32_t addressTemp) {
    if (p.srcBytes == 3) {
        EmitDataOpShifted(kOpAdd, kLr, rIndex, rIndex, kLsl, 1, e);
        EmitDataOp(kOpAdd, addressTemp, rowReg, kLr, e);
        Load(e, rt, addressTemp, 0, kByte);
        Load(e, kLr, addressTemp, 1, kByte);
        EmitDataOpShifted(kOpOrr, rt, rt, kLr, kLsl, 8, e);
        Load(e, kLr, addressTemp, 2, kByte);
        EmitDataOpShifted(kOpOrr, rt, rt, kLr, kLsl, 16, e);
    } else if (p.srcBytes == 2) {
        EmitDataOpShifted(kOpAdd, rt, rowReg, rIndex, kLsl, 1, e);
        Load(e, rt, rt, 0, kHalfword);
    } else {
        SetTransferFlags(0, e);
        EmitLoadStoreReg(kOpLdr, rt, rowReg, rIndex, kLsl, 2, e);
    }
}

// rt = component c of the pixel in rt, its top bit on bit 7.
void EmitComponent(const LoopPlan& p, ArmEmitter& e, int32_t rt, int c) {
    const int32_t width = p.srcMasks.width[c], shift = p.srcMasks.shift[c];
    EmitMask(e, rt, rt, ((1u << width) - 1) << shift, kLr);
    const int32_t down = shift + width - 8;
    if (down > 0) EmitDataOpShifted(kOpMov, rt, 0, rt, kLsr, down, e);
    else if (down < 0) EmitDataOpShifted(kOpMov, rt, 0, rt, kLsl, -down, e);
    if (width > 8) EmitDataOpImm(kOpAnd, rt, rt, 0xFF, 0, e);
}

// The frame's component slots = R, G, B interpolated from the four RGB source pixels around the
// position (columns r6 and r5, fraction r11; rows r0 and r0 + the next-row offset).
void EmitRgbInterpolatedComponents(const LoopPlan& p, ArmEmitter& e) {
    for (int c = 0; c < 3; ++c) {
        LoadRgbPixel(p, e, kR7, kR0, kR6, kR9);
        EmitComponent(p, e, kR7, c);
        LoadRgbPixel(p, e, kR8, kR0, kR5, kR9);
        EmitComponent(p, e, kR8, c);
        EmitDataOp(kOpSub, kR8, kR8, kR7, e);
        EmitMultiply(kOpMul, kR8, kR11, kR8, 0, e);
        EmitDataOpShifted(kOpAdd, kR7, kR7, kR8, kAsr, 16, e);  // top
        Load(e, kR10, kSp, kNextRowOffset);
        EmitDataOp(kOpAdd, kR10, kR0, kR10, e);
        LoadRgbPixel(p, e, kR8, kR10, kR6, kR9);
        EmitComponent(p, e, kR8, c);
        LoadRgbPixel(p, e, kR9, kR10, kR5, kR10);
        EmitComponent(p, e, kR9, c);
        EmitDataOp(kOpSub, kR9, kR9, kR8, e);
        EmitMultiply(kOpMul, kR9, kR11, kR9, 0, e);
        EmitDataOpShifted(kOpAdd, kR8, kR8, kR9, kAsr, 16, e);  // bottom
        Load(e, kR9, kSp, kRowFraction);
        EmitDataOp(kOpSub, kR8, kR8, kR7, e);
        EmitMultiply(kOpMul, kR8, kR9, kR8, 0, e);
        EmitDataOpShifted(kOpAdd, kR7, kR7, kR8, kAsr, 16, e);
        Store(e, kR7, kSp, kComponent + 4 * c);
    }
}

// r11 = target pixel interpolated from the four RGB source pixels around the position.
void EmitRgbInterpolated(const LoopPlan& p, ArmEmitter& e) {
    EmitRgbInterpolatedComponents(p, e);
    for (int c = 0; c < 3; ++c) {
        Load(e, kR10, kSp, kComponent + 4 * c);
        const int32_t target = p.dstMasks.width[c];
        if (target < 8) EmitDataOpShifted(kOpMov, kR10, 0, kR10, kLsr, 8 - target, e);
        else if (target > 8) EmitDataOpShifted(kOpMov, kR10, 0, kR10, kLsl, target - 8, e);
        EmitDataOpShifted(c == 0 ? kOpMov : kOpOrr, kR11, c == 0 ? 0 : kR11, kR10, kLsl, p.dstMasks.shift[c], e);
    }
}

void EmitPixel(const LoopPlan& p, ArmEmitter& e, int32_t k) {
    EmitColumn(p, e);
    if (p.yuvTarget) {
        EmitYuvTargetPixel(p, e, k);
        return;
    }
    if (p.yuvSource) {
        const bool reuse = k == 1 && p.sharedChroma && p.srcH[1] > 1;
        if (!reuse) EmitChromaWords(p, e);
        EmitLumaWord(p, e);
        EmitTableRgb(p, e);
        EmitStoreAndAdvance(p, e, kR11);
    } else if (p.interpolate) {
        EmitRgbInterpolated(p, e);
        EmitStoreAndAdvance(p, e, kR11);
    } else {
        EmitRgbLoad(p, e);
        if (p.whole) {
            EmitStoreAndAdvance(p, e, kR7);
        } else {
            EmitRgbRepack(p, e);
            EmitStoreAndAdvance(p, e, kR11);
        }
    }
    EmitConstantAdd(kR4, kR4, p.ratio[0], e);
}

// Row address of component c in its register: base + (row position >> 16) / vertical factor × stride.
void EmitRowAddress(const LoopPlan& p, ArmEmitter& e, int32_t c, int32_t rPosition) {
    EmitDataOpShifted(kOpMov, kR9, 0, rPosition, kAsr, 16, e);
    EmitConstantDivide(kR9, kR9, kR10, p.srcV[c], e);
    Load(e, kR10, kSp, kSourceStride + 4 * c);
    Load(e, kR11, kSp, kSourceBase + 4 * c);
    EmitMultiply(kOpMla, c, kR9, kR10, kR11, e);
}

bool EmitLoopRoutine(void* context, ArmEmitter& e) {
    LoopPlan& p = *static_cast<LoopPlan*>(context);
    const bool counting = e.cursor == nullptr;

    // Prologue: r0 rectangle, r1 target strides, r2 source strides, r3 target starts, and the
    // source planes on the stack above the saved registers.
    SetTransferFlags(kStackForm + kBlockWriteBack, e);
    EmitBlockTransfer(kOpStm, kSp, kSavedRegisters | (1u << kLr), e);
    EmitConstantSub(kSp, kSp, kFrameBytes, e);
    Load(e, kR4, kR0, 0);
    Load(e, kR5, kR0, 4);
    Load(e, kR6, kR0, 8);
    Load(e, kR7, kR0, 12);
    EmitDataOp(kOpSub, kR7, kR7, kR5, e);
    EmitDataOp(kOpSub, kR6, kR6, kR4, e);
    if (p.perStep == 2) EmitDataOpImm(kOpBic, kR6, kR6, 1, 0, e);  // whole steps only
    // Nothing to do for an empty rectangle: a forward branch to the epilogue.
    EmitDataOpImm(kOpCmp, 0, kR7, 0, 0, e);
    SetCondition(kLe, e);
    EmitBranch(kOpB, PcOffset(e.count, p.endLabel), e);
    EmitDataOpImm(kOpCmp, 0, kR6, 0, 0, e);
    SetCondition(kLe, e);
    EmitBranch(kOpB, PcOffset(e.count, p.endLabel), e);
    Store(e, kR7, kSp, kRows);
    EmitDataOpImm(kOpMov, kR8, 0, 0, 0, e);
    Store(e, kR8, kSp, kRow);
    EmitConstantMultiply(kR8, kR5, kR9, p.ratio[1], e);
    EmitConstantAdd(kR8, kR8, p.start[1], e);
    Store(e, kR8, kSp, kRowPosition);
    EmitConstantMultiply(kR8, kR4, kR9, p.ratio[0], e);
    EmitConstantAdd(kR8, kR8, p.start[0], e);
    Store(e, kR8, kSp, kColumnStart);
    Load(e, kR8, kR3, 0);
    Store(e, kR8, kSp, kTargetRow);
    Load(e, kR9, kR1, 0);
    Store(e, kR9, kSp, kTargetStride);
    if (p.transpose) {
        EmitMultiply(kOpMul, kR10, kR6, kR9, 0, e);
        EmitConstantLoad(kR11, p.dstStep, e);
        Store(e, kR11, kSp, kTargetRowStep);
    } else {
        EmitConstantMultiply(kR10, kR6, kR11, p.dstStep, e);
        Store(e, kR9, kSp, kTargetRowStep);
    }
    Store(e, kR10, kSp, kRowLength);
    if (p.dstChroma) {
        for (int c = 1; c < 3; ++c) {
            const int32_t slot = 4 * (c - 1);
            Load(e, kR8, kR3, 4 * c);
            Store(e, kR8, kSp, kChromaStart + slot);
            Load(e, kR8, kR1, 4 * c);
            int32_t step = p.dstChromaStep[c];
            if (p.perStep == 1) {
                // Steps per group of the target, in the direction of growing target positions.
                step = std::abs(step);
                if (p.mirrorAlong[p.transpose ? 0 : 1]) EmitDataOpImm(kOpRsb, kR8, kR8, 0, 0, e);
            }
            EmitConstantLoad(kR9, step, e);
            Store(e, p.transpose ? kR9 : kR8, kSp, kChromaRowStep + slot);
            Store(e, p.transpose ? kR8 : kR9, kSp, kChromaColumnStep + slot);
        }
        if (p.swapLuma) {
            // The plane's luma base: the first pixel's target less its place on the target.
            const int32_t place[2] = {kR10, kR11};
            for (int axis = 0; axis < 2; ++axis) {
                EmitDataOp(kOpMov, place[axis], 0, axis == 0 ? kR4 : kR5, e);
                if (p.mirrorAlong[axis]) {
                    EmitConstantLoad(kLr, p.areaEnd[axis], e);
                    EmitDataOp(kOpSub, place[axis], kLr, place[axis], e);
                }
            }
            const int32_t tx = p.transpose ? kR11 : kR10, ty = p.transpose ? kR10 : kR11;
            Load(e, kR8, kR1, 0);
            if (p.mirrorV) EmitDataOpImm(kOpRsb, kR8, kR8, 0, 0, e);
            EmitMultiply(kOpMul, kR9, ty, kR8, 0, e);
            EmitDataOpShifted(kOpAdd, kR9, kR9, tx, kLsl, 1, e);
            Load(e, kR8, kR3, 0);
            EmitDataOp(kOpSub, kR8, kR8, kR9, e);
            Store(e, kR8, kSp, kLumaBase);
        }
        if (p.perStep == 1) {
            Store(e, kR4, kSp, kColumnX0);
            Store(e, kR5, kSp, kRowY0);
            EmitDataOp(kOpMov, kR10, 0, kR4, e);
            EmitTargetGroup(p, e, 0, kR10);
            Store(e, kR10, kSp, kGroup0);
            EmitDataOp(kOpMov, kR10, 0, kR5, e);
            EmitTargetGroup(p, e, 1, kR10);
            Store(e, kR10, kSp, kGroup0 + 4);
        }
    }
    Load(e, kR10, kSp, kFrameBytes + kSavedBytes);
    const int32_t planes = p.yuvSource && !p.oneChromaPlane ? 3 : 1;
    for (int c = 0; c < planes; ++c) {
        Load(e, kR11, kR10, 4 * c);
        Store(e, kR11, kSp, kSourceBase + 4 * c);
        Load(e, kR11, kR2, 4 * c);
        Store(e, kR11, kSp, kSourceStride + 4 * c);
    }
    if (p.tableBytes != 0 && EmitPcRelativeAddress(kR12, PcOffset(e.count, p.tableLabel), 16, e) != 0) return false;

    // Row loop: row positions are held inside the readable rows.
    const int32_t rowLoop = e.count;
    const int32_t rowLow = p.first[1] * 65536, rowHigh = (p.limit[1] - 1) * 65536;
    Load(e, kR8, kSp, kRowPosition);
    EmitClamp(e, kR8, rowLow, rowHigh);
    EmitRowAddress(p, e, 0, kR8);
    if (p.interpolate) {
        if (p.fractionDown) {
            EmitDataOpShifted(kOpMov, kR9, 0, kR8, kLsl, 16, e);
            EmitDataOpShifted(kOpMov, kR9, 0, kR9, kLsr, 16, e);
        } else {
            EmitDataOpImm(kOpMov, kR9, 0, 0, 0, e);
        }
        Store(e, kR9, kSp, kRowFraction);
        // No row beyond the position is read: the next row is the same one at fraction 0.
        Load(e, kR10, kSp, kSourceStride);
        EmitDataOpImm(kOpCmp, 0, kR9, 0, 0, e);
        SetCondition(kEq, e);
        EmitDataOpImm(kOpMov, kR10, 0, 0, 0, e);
        Store(e, kR10, kSp, kNextRowOffset);
    }
    if (planes == 3) {
        Load(e, kR8, kSp, kRowPosition);
        if (p.sharedChroma && p.srcV[1] > 1) {
            // Odd rows of the rectangle take the chroma row of the row above.
            EmitConstantLoad(kR11, p.ratio[1], e);
            Load(e, kR10, kSp, kRow);
            EmitDataOpImm(kOpTst, 0, kR10, 1, 0, e);
            SetCondition(kNe, e);
            EmitDataOp(kOpSub, kR8, kR8, kR11, e);
        }
        EmitClamp(e, kR8, rowLow, rowHigh);
        EmitRowAddress(p, e, 1, kR8);
        EmitRowAddress(p, e, 2, kR8);
    }
    Load(e, kR3, kSp, kTargetRow);
    Load(e, kR5, kSp, kRowLength);
    EmitDataOp(kOpAdd, kR5, kR3, kR5, e);
    Store(e, kR5, kSp, kRowEnd);
    if (p.dstChroma && p.perStep == 1) {
        // Every row writes chroma, at the row of its group.
        EmitDataOpImm(kOpMov, kLr, 0, 0, 0, e);
        Store(e, kLr, kSp, kChromaRowSkip);
        Load(e, kR10, kSp, kColumnX0);
        Store(e, kR10, kSp, kColumnX);
        Load(e, kR10, kSp, kRow);
        Load(e, kLr, kSp, kRowY0);
        EmitDataOp(kOpAdd, kR10, kR10, kLr, e);
        EmitTargetGroup(p, e, 1, kR10);
        Load(e, kLr, kSp, kGroup0 + 4);
        EmitDataOp(kOpSub, kR10, kR10, kLr, e);
        for (int c = 0; c < 2; ++c) {
            Load(e, kLr, kSp, kChromaRowStep + 4 * c);
            Load(e, kR9, kSp, kChromaStart + 4 * c);
            EmitMultiply(kOpMla, kR8, kR10, kLr, kR9, e);
            Store(e, kR8, kSp, kChromaRowBase + 4 * c);
        }
    } else if (p.dstChroma) {
        // Chroma rows: the first row of each group of the target's subsampling writes chroma.
        Load(e, kR10, kSp, kRow);
        if (p.dstV == 2) {
            EmitDataOpImm(kOpAnd, kLr, kR10, 1, 0, e);
            EmitDataOpShifted(kOpMov, kR10, 0, kR10, kAsr, 1, e);
        } else {
            EmitDataOpImm(kOpMov, kLr, 0, 0, 0, e);
        }
        Store(e, kLr, kSp, kChromaRowSkip);
        const int32_t targets[2] = {kR5, kR11};
        for (int c = 0; c < 2; ++c) {
            Load(e, kLr, kSp, kChromaRowStep + 4 * c);
            Load(e, kR9, kSp, kChromaStart + 4 * c);
            EmitMultiply(kOpMla, targets[c], kR10, kLr, kR9, e);
            if (p.interpolate) Store(e, targets[c], kSp, kChromaCurrent + 4 * c);
        }
    }
    Load(e, kR4, kSp, kColumnStart);

    // Column loop: one step per pass, until the target address reaches the row end.
    const int32_t columnLoop = e.count;
    for (int32_t k = 0; k < p.perStep; ++k) EmitPixel(p, e, k);
    Load(e, kLr, kSp, kRowEnd);
    EmitDataOp(kOpCmp, 0, kR3, kLr, e);
    SetCondition(kNe, e);
    EmitBranch(kOpB, PcOffset(e.count, columnLoop), e);

    // Next row.
    Load(e, kR8, kSp, kRowPosition);
    EmitConstantAdd(kR8, kR8, p.ratio[1], e);
    Store(e, kR8, kSp, kRowPosition);
    Load(e, kR8, kSp, kTargetRow);
    Load(e, kR9, kSp, kTargetRowStep);
    EmitDataOp(kOpAdd, kR8, kR8, kR9, e);
    Store(e, kR8, kSp, kTargetRow);
    Load(e, kR8, kSp, kRow);
    EmitDataOpImm(kOpAdd, kR8, kR8, 1, 0, e);
    Store(e, kR8, kSp, kRow);
    Load(e, kR9, kSp, kRows);
    EmitDataOp(kOpCmp, 0, kR8, kR9, e);
    SetCondition(kLt, e);
    EmitBranch(kOpB, PcOffset(e.count, rowLoop), e);

    // Epilogue, then the colour tables as literal data.
    if (counting) p.endLabel = e.count;
    EmitConstantAdd(kSp, kSp, kFrameBytes, e);
    SetTransferFlags(kStackForm + kBlockWriteBack, e);
    EmitBlockTransfer(kOpLdm, kSp, kSavedRegisters | (1u << kPc), e);
    if (counting) p.tableLabel = e.count;
    if (p.tableBytes != 0) EmitWords(p.tables, p.tableBytes, e);
    return true;
}

int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }

bool RgbClass(int32_t c) { return c == kClassRgb; }

// Fills the loop plan from the planner's decisions; false when the loop does not cover the plan.
bool DescribeLoop(const ConversionPlan& plan, int32_t perStep, bool sharedChroma, LoopPlan& p) {
    const ConversionRoutine& r = *plan.routine;
    if (plan.src.palette != nullptr) return false;
    // Interpolating and centre-aligned sampling belong to the tier-1 and tier-2 routines.
    const bool scaled = r.kernel.kind == kScaled1x1Routine || r.kernel.kind == kScaled2x2Routine;
    const bool centre = scaled && plan.smooth;
    p = LoopPlan{};
    p.fractionAcross = scaled && plan.interpolateAcross;
    p.fractionDown = scaled && plan.interpolateDown;
    p.interpolate = p.fractionAcross || p.fractionDown;
    p.yuvTarget = !RgbClass(r.dst.classCode);
    p.perStep = perStep;
    p.sharedChroma = sharedChroma && !p.yuvTarget;
    p.yuvSource = !RgbClass(r.src.classCode);
    if (p.yuvTarget) {
        // YUV targets: steps of two pixels, nearest sampling, every layout but the packed ones
        // whose two luma samples trade places.
        p.swapLuma = r.dst.classCode >= 528 && r.dst.classCode <= 531;
        p.mirrorV = r.mirrorV != 0;
        p.dstChroma = r.dst.classCode != kClassGrey;
        p.dstH = plan.dstSub.h[1];
        p.dstV = plan.dstSub.v[1];
        const int32_t most = perStep == 2 ? 2 : 16;
        if (p.dstH < 1 || p.dstH > most || p.dstV < 1 || p.dstV > most || plan.dstSub.h[2] != p.dstH ||
            plan.dstSub.v[2] != p.dstV)
            return false;
        for (int axis = 0; axis < 2; ++axis) {
            const int target = (axis == 0) == (r.transpose == 0) ? 0 : 1;
            p.mirrorAlong[axis] = target == 0 ? r.mirrorH != 0 : r.mirrorV != 0;
            p.areaEnd[axis] = 2 * r.dstOrigin[target] + r.dstSize[target] - 1;
        }
        for (int c = 0; c < 3; ++c) p.dstChromaStep[c] = r.dst.step[c];
        p.adjust = plan.conversionClass == kYuvToYuv && plan.adjust;
        p.dstMatrix = plan.dst.depthOrMatrix;
    }
    p.srcClass = r.src.classCode;
    p.oneChromaPlane = p.yuvSource && r.src.planeMode == 1 && !r.src.packed;
    for (int c = 0; c < 3; ++c) {
        p.srcStep[c] = r.src.step[c];
        p.srcH[c] = plan.srcSub.h[c];
        p.srcV[c] = plan.srcSub.v[c];
        if (p.srcH[c] < 1 || p.srcV[c] < 1) return false;
    }
    p.srcBytes = r.src.bits / 8;
    p.dstBits = r.dst.bits;
    p.dstBytes = r.dst.bits / 8;
    if ((!p.yuvTarget && (p.dstBytes < 2 || p.dstBytes > 4)) || (!p.yuvSource && (p.srcBytes < 2 || p.srcBytes > 4)))
        return false;
    p.srcMasks = plan.srcMasks;
    p.dstMasks = plan.dstMasks;
    p.whole = !p.yuvSource && !p.yuvTarget && !p.interpolate && r.src.bits == r.dst.bits &&
              std::memcmp(p.srcMasks.width, p.dstMasks.width, sizeof(p.srcMasks.width)) == 0 &&
              std::memcmp(p.srcMasks.shift, p.dstMasks.shift, sizeof(p.srcMasks.shift)) == 0;
    p.transpose = r.transpose != 0;
    p.dstStep = r.dst.step[0];
    const uint32_t ratios[2] = {r.ratioX, r.ratioY};
    for (int axis = 0; axis < 2; ++axis) {
        p.ratio[axis] = static_cast<int32_t>(ratios[axis]);
        const int64_t s = ratios[axis], o = r.dstOriginT[axis], g = r.srcOriginK[axis];
        p.start[axis] = centre ? Wrap(s * (1 - o) - (s >> 1) - 32768 + g * 65536) : Wrap(g * 65536 - s * o);
        // The readable area: the clip rectangle inside the picture.
        const int32_t size = axis == 0 ? r.kernel.srcWidth : r.kernel.srcHeight;
        p.limit[axis] = std::clamp(r.clip[2 + axis], 1, size);
        p.first[axis] = std::clamp(r.clip[axis], 0, p.limit[axis] - 1);
    }
    p.tables = plan.tables;
    const bool tables = plan.conversionClass == kYuvToRgb || p.adjust;
    p.tableBytes = tables ? plan.tableBytes : 0;
    if (tables && p.tables == nullptr) return false;
    std::memcpy(p.tableIndex, plan.tableIndex, sizeof(p.tableIndex));
    return true;
}

int32_t GenerateLoop(ConversionPlan& plan, int32_t perStep, bool sharedChroma) {
    LoopPlan p;
    if (!DescribeLoop(plan, perStep, sharedChroma, p)) return kNotGenerated;
    ConversionRoutine& r = *plan.routine;
    CodeBuffer* code = nullptr;
    int32_t words = 0;
    const int32_t result = EmitRoutine(EmitLoopRoutine, &p, &code, &words);
    if (result != 0) return result;
    r.generated = code;
    r.generatedWords = words;
    r.generatedCodeWords = p.tableLabel;
    return 0;
}

}  // namespace

int32_t GenerateBlockRoutine(ConversionPlan& plan) {
    if (plan.conversionClass == kYuvToYuv) return kPlanUnhandled;
    return GenerateLoop(plan, 2, true);
}

int32_t GenerateScaledRgbRoutine(ConversionPlan& plan) {
    // Shrinking reads every pixel's own chroma: the pixels of a step are no neighbours then.
    return GenerateLoop(plan, 2, plan.notShrinking != 0);
}

int32_t GenerateScaledYuvRoutine(ConversionPlan& plan) { return GenerateLoop(plan, 2, true); }

int32_t GenerateUnscaledRoutine(ConversionPlan& plan) { return GenerateLoop(plan, 2, true); }

int32_t GenerateScaledRoutine(ConversionPlan& plan, int32_t rowsPerStep, int32_t columnsPerStep) {
    if (rowsPerStep != columnsPerStep || (rowsPerStep != 1 && rowsPerStep != 2)) return -1;
    return GenerateLoop(plan, columnsPerStep, columnsPerStep == 2);
}

int32_t GenerateRoutine(ConversionPlan& plan) {
    // The generated loops carry no dithering: a dithered plan keeps the reference kernel everywhere, so a picture
    // never depends on which of the two ran.
    if (plan.routine->dither == 1) return kNotGenerated;
    switch (plan.routine->kernel.kind) {
        case kBlockRoutine: return GenerateBlockRoutine(plan);
        case kUnscaledRoutine: return GenerateUnscaledRoutine(plan);
        case kScaledRgbRoutine: return GenerateScaledRgbRoutine(plan);
        case kScaledYuvRoutine: return GenerateScaledYuvRoutine(plan);
        case kScaled1x1Routine: return GenerateScaledRoutine(plan, 1, 1);
        case kScaled2x2Routine: return GenerateScaledRoutine(plan, 2, 2);
        default: return kNotGenerated;  // tier 4 runs fixed routines
    }
}

}  // namespace imgconv
