// The picture converter's outward face: pixel-format codes, orientation codes, and create,
// convert and destroy over the planner and the conversion run.
#include "img_conv.h"

#include "conversion_plan.h"

using namespace imgconv;

namespace {

// Format words of the pixel-format codes 1-41; 0 marks a code that passes through unchanged.
constexpr uint32_t kFormatWords[42] = {
    0,
    0x16001777, 0x16000777, 0x16000555, 0x16001555, 0x15000454, 0x15001454,           // 1-6
    0x50000210, 0x50000010, 0x50000410, 0x50000610,                                    // 7-10
    0x50001210, 0x50001010, 0x50001610, 0x50001410, 0x50000811, 0, 0x15001333,         // 11-17
    0x64000000, 0x50000801, 0x50000810, 0x50000800, 0x41000000, 0x42000000,            // 18-23
    0x43000000, 0x44000000, 0x61000000, 0x62000000, 0x63000000, 0x64000000,            // 24-29
    0x65000000, 0x15001444, 0x15000444, 0x15001333, 0x37000777, 0x37001777,            // 30-35
    0x37001777, 0x37001777, 0, 0x50000a11, 0x50000510, 0x50000710,                     // 36-41
};

}  // namespace

extern "C" {

// Codes 1-41 with a nonzero table entry become their format word; any other value, codes 16 and 38
// included, is returned unchanged and so must already be a format word.
uint32_t ImgConv_FormatWord(uint32_t code) {
    if (code >= 1 && code <= 41 && kFormatWords[code] != 0) return kFormatWords[code];
    return code;
}

// Orientations 1 and 2 combine the transpose with one mirror each, 3 mirrors both axes, 4 and 5
// mirror a single axis; any other number leaves the picture unturned.
int32_t ImgConv_RotationCode(int32_t orientation) {
    switch (orientation) {
        case 1: return kTranspose | kMirrorV;
        case 2: return kTranspose | kMirrorH;
        case 3: return kMirrorH | kMirrorV;
        case 4: return kMirrorH;
        case 5: return kMirrorV;
        default: return 0;
    }
}

int32_t ImgConv_Create(const ImgConvDescriptor* source, const ImgConvDescriptor* target,
                       const ImgConvOptions* options, ImgConvHandle** handle) {
    // Null options give flags of 0, but CreateFlagged then refuses the call for the null options
    // anyway.
    return ImgConv_CreateFlagged(source, target, options, options ? ImgConv_RotationCode(options->orientation) : 0,
                                 handle);
}

int32_t ImgConv_CreateFlagged(const ImgConvDescriptor* source, const ImgConvDescriptor* target,
                              const ImgConvOptions* options, int32_t flags, ImgConvHandle** handle) {
    if (source == nullptr || target == nullptr || options == nullptr || handle == nullptr) {
        // The caller's handle is cleared whenever it can be, so a failed create never leaves a
        // stale pointer.
        if (handle != nullptr) *handle = nullptr;
        return kImgConvNullArgument;
    }
    *handle = nullptr;
    // Format codes are normalised to format words and the reserved field is zeroed before
    // planning.
    const ImgConvDescriptor src{ImgConv_FormatWord(source->format), source->width, source->height, 0};
    const ImgConvDescriptor dst{ImgConv_FormatWord(target->format), target->width, target->height, 0};
    int32_t words[kOptionWords] = {};
    words[kOptQuality] = options->quality;
    // Only the transpose and the two mirror bits of the flags reach the planner.
    words[kOptOrientation] = flags & (kTranspose | kMirrorH | kMirrorV);
    words[kOptTier] = options->tier;
    words[kOptFit] = options->fit;
    words[kOptBrightness] = options->brightness;
    words[kOptContrast] = options->contrast;
    words[kOptSaturation] = options->saturation;
    // The planner takes the target before the source; any planner failure is reported as
    // kImgConvRefused.
    return CreateConversion(dst, src, words, handle) == kPlanOk ? kImgConvOk : kImgConvRefused;
}

int32_t ImgConv_CreateRotated(const ImgConvDescriptor* source, const ImgConvDescriptor* target,
                              int32_t orientation, ImgConvHandle** handle) {
    // Defaults to nearest-sample scaling, tier 3, fit inside, and no brightness, contrast or
    // saturation change.
    const ImgConvOptions options{1, orientation, 3, 1, 0, 0, 0};
    return ImgConv_Create(source, target, &options, handle);
}

int32_t ImgConv_Convert(ImgConvHandle* handle, const ImgConvBuffer* source, const ImgConvBuffer* target) {
    if (handle == nullptr || source == nullptr || target == nullptr) return kImgConvNullArgument;
    uint8_t* const srcAddresses[3] = {source->plane0, source->plane1, source->plane2};
    const int32_t srcStrides[3] = {source->stride0, source->stride1, source->stride2};
    uint8_t* const dstAddresses[3] = {target->plane0, target->plane1, target->plane2};
    const int32_t dstStrides[3] = {target->stride0, target->stride1, target->stride2};
    // A null rectangle converts the routine's whole target area.
    return RunConversion(handle, dstAddresses, nullptr, dstStrides, srcAddresses, srcStrides);
}

int32_t ImgConv_Destroy(ImgConvHandle* handle) {
    if (handle == nullptr) return kImgConvNullArgument;
    // The handle itself is freed by FreeConversion, so the caller must not use it after this call.
    FreeConversion(handle);
    return kImgConvOk;
}

}  // extern "C"
