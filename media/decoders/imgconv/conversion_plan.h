// Picture converter internals: the planner's records, the routine record that a conversion runs
// through, and the planning, table-building and conversion-run functions.
//
// Records keep the field order of the system's 32-bit layout; addresses are widened to pointers
// (they never leave the process). On a host that is not an ARM processor the routine's entry is a
// reference kernel computing what the generated routine computes; the kernel reads the plan's
// decisions that the generated code would carry as constants from `KernelSettings`.
#pragma once

#include <cstdint>

#include "codec_port_layer.h"
#include "img_conv.h"

namespace imgconv {

// Class codes of a normalised side.
enum : int32_t {
    kClassRgb = 256,
    kClassGrey = 640,
    kClassSemiPlanar = 0x70000002,
};

inline bool IsPacked422(int32_t c) { return (c >= 512 && c <= 515) || (c >= 528 && c <= 531); }
inline bool IsPacked444(int32_t c) { return c >= 576 && c <= 581; }
inline bool IsPackedYuv(int32_t c) { return IsPacked422(c) || IsPacked444(c); }
inline bool IsPlanar(int32_t c) { return (c >= 768 && c <= 772) || (c >= 1024 && c <= 1028); }

enum ConversionClass : int32_t { kYuvToYuv = 0, kYuvToRgb = 1, kRgbToRgb = 2, kRgbToYuv = 3 };

// Planner options: seventeen words.
enum OptionWord {
    kOptQuality, kOptOrientation, kOptCacheMode, kOptTier, kOptFit, kOptDither,
    kOptBrightness, kOptContrast, kOptSaturation, kOptSrcOriginX, kOptSrcOriginY,
    kOptDstOriginX, kOptDstOriginY, kOptClipLeft, kOptClipTop, kOptClipRight, kOptClipBottom,
    kOptionWords
};

enum OrientationFlag : int32_t { kTranspose = 1, kMirrorH = 2, kMirrorV = 4 };

struct PlannerDescriptor {
    int32_t classCode;
    int32_t width;
    int32_t height;
    int32_t depthOrMatrix;  // bits per pixel of RGB/palette sides, colour matrix of the others
    uint32_t maskOrHFactor[3];  // RGB: blue, green, red masks; planar: horizontal factors
    uint32_t vFactor[3];        // planar: vertical factors
    const uint32_t* palette;    // palette sides (held in the middle vertical word on the handset)
};

struct FormatInfo {
    int32_t classCode;
    int32_t step[3];
    int32_t stride[3];
    uint8_t* address[3];
    int32_t packed;
    int32_t planar;
    int32_t planeMode;
    int32_t offset[3];
    int32_t bits;
};

struct Subsampling {
    int32_t h[3];
    int32_t v[3];
};

struct MaskRecord {
    int32_t width[3];  // red, green, blue
    int32_t shift[3];
};

using RoutineEntry = void (*)(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                              uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine);

// Which routine the planner chose; the reference kernel follows that routine's sampling.
enum RoutineKind : int32_t {
    kBlockRoutine, kUnscaledRoutine, kScaledRgbRoutine, kScaledYuvRoutine,
    kScaled1x1Routine, kScaled2x2Routine, kScalePlanar420, kScalePlanar420TurnRight, kScalePlanar420TurnLeft,
};

// What a generated routine carries as constants and literal data.
struct KernelSettings {
    RoutineKind kind;
    ConversionClass conversionClass;
    int32_t doubleSize, unity, smooth, notShrinking;
    int32_t interpolateAcross, interpolateDown;
    int32_t adjust;     // YUV to YUV through the range maps
    int32_t srcMatrix, dstMatrix;
    Subsampling srcSub, dstSub;  // dstSub in the plan's axes (exchanged when transposing)
    MaskRecord srcMasks, dstMasks;
    int32_t reduce;     // components need reduction to target widths
    int32_t tableIndex[3];  // word indices of the U, V and Y tables
    uint32_t tableBytes;
    const uint32_t* palette;
    int32_t srcWidth, srcHeight, dstWidth, dstHeight;  // the whole pictures, for checking buffers
};

}  // namespace imgconv

// One planned routine; declared by the interface, defined here.
struct ConversionRoutine {
    int32_t takesRecord;
    imgconv::RoutineEntry entry;
    int32_t srcOrigin[2];
    int32_t dstOrigin[2];
    int32_t cacheMode;
    int32_t srcSize[2];
    int32_t dstSize[2];
    int32_t orientation;
    int32_t quality;
    imgconv::FormatInfo src;
    imgconv::FormatInfo dst;
    int32_t dstStep[3];
    int32_t dstHFactor[3];
    int32_t dstVFactor[3];
    CodeBuffer* code;  // the colour tables live here as the generated routine's literal data
    int32_t transpose, mirrorH, mirrorV;
    uint32_t ratioX, ratioY, inverseX, inverseY;
    int32_t dstOriginT[2];
    int32_t srcOriginK[2];
    int32_t clip[4];
    int32_t interior[4];
    int32_t dither;
    imgconv::KernelSettings kernel;
    CodeBuffer* generated;       // the generated ARM routine, its colour tables appended
    int32_t generatedWords;      // words of the buffer
    int32_t generatedCodeWords;  // words before the appended tables
};

namespace imgconv {

struct ConversionPlan {
    uint32_t tableBytes;
    uint8_t* tables;
    int32_t tableIndex[3];  // U, V, Y
    int32_t adjust;
    int32_t reduce;
    ConversionClass conversionClass;
    int32_t doubleSize, unity, smooth, smoothRgb[2];
    int32_t tier, prefetch, notShrinking;
    Subsampling srcSub;
    MaskRecord srcMasks;
    Subsampling dstSub;
    MaskRecord dstMasks;
    PlannerDescriptor dst, src;
    int32_t options[kOptionWords];
    int32_t interpolateAcross, interpolateDown;
    ConversionRoutine* routine;
};

// Result codes of planning.
enum : int32_t {
    kPlanOk = 0, kPlanUnhandled = 1, kPlanBadArgument = 2, kPlanRefused = 3, kPlanNoMemory = 4,
    kPlanNoCode = -1, kPlanNotWritable = -2,
};

// Planning.
int32_t CreateConversion(const ImgConvDescriptor& target, const ImgConvDescriptor& source,
                         const int32_t options[kOptionWords], ImgConvHandle** handle);
int32_t PlanConversion(const ImgConvDescriptor& target, const ImgConvDescriptor& source,
                       const int32_t* options, ConversionRoutine** routine);
// The plan up to (not including) the routine choice; exposed so tests can read its decisions.
int32_t PlanGeometry(const ImgConvDescriptor& target, const ImgConvDescriptor& source,
                     const int32_t options[kOptionWords], ConversionPlan& plan, ConversionRoutine& routine);
void FreePlan(ConversionPlan& plan);
int32_t NormaliseDescriptor(const ImgConvDescriptor& in, PlannerDescriptor& out);
void FreeRoutine(ConversionRoutine* routine);
void FreeConversion(ImgConvHandle* handle);

// Colour tables.
int32_t MulFix8(int32_t a, int32_t v);
void BuildYuvToRgbTables(ConversionPlan& plan, int32_t targetBits);
void BuildRangeTables(ConversionPlan& plan);
struct Yuv { int32_t y, u, v; };
Yuv RgbToYuv(int32_t matrix, int32_t r, int32_t g, int32_t b);
void ClampRange(int32_t targetBits, int32_t width, uint32_t& first, uint32_t& last);
// Red, green and blue through the tables, each reduced to its clamp table's width. With carries (dithering), each
// sum first adds its component's carry, which then becomes the sum's bits below the component's width.
void TableRgb(const uint8_t* tables, const int32_t tableIndex[3], int32_t targetBits, const int32_t widths[3],
              int32_t y, int32_t u, int32_t v, int32_t rgb[3], uint32_t* carries = nullptr);
// The carry a dithered row starts with: just under half a target step.
uint32_t DitherStart(int32_t width);

// The conversion run.
int32_t RunConversion(ImgConvHandle* handle, uint8_t* const dstAddresses[3], const int32_t* rect,
                      const int32_t dstStrides[3], uint8_t* const srcAddresses[3], const int32_t srcStrides[3]);
int32_t RunRoutine(ConversionRoutine* routine, uint8_t* const dstAddresses[3], const int32_t* rect,
                   const int32_t dstStrides[3], uint8_t* const srcAddresses[3], const int32_t srcStrides[3]);
void RunRoutineBand(ConversionRoutine* routine, const int32_t rect[4]);
void BindPlanes(int32_t classCode, FormatInfo& info, uint8_t* const addresses[3], const int32_t strides[3]);

// Reference kernels: the entries of routines on a host that is not an ARM processor. ReferenceKernel takes a
// shorter path where the plan has one and the general kernel otherwise; every path gives the same bytes.
void ReferenceKernel(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                     uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine);
// The general kernel: any plan, pixel by pixel.
void GeneralKernel(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                   uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine);
// Whole 16-bit pixels of one layout moved one to one without a turn: each target row a source row, in order or
// mirrored. False, with nothing written, when the plan or the rectangle is not of that kind (a turn, a scale,
// positions held at the source's edges, or the two pictures sharing memory).
bool CopyWhole16(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                 uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine& routine);
void ScalePlanar420(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                    uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine);
void ScalePlanar420TurnRight(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                             uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine);
void ScalePlanar420TurnLeft(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                            uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine);

}  // namespace imgconv
