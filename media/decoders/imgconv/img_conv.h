// Picture converter: turns a picture of one pixel format, size and orientation into another.
// Creating a converter plans the conversion once; converting runs the plan over any picture.
#pragma once

#include <cstdint>

extern "C" {

// One picture side. format: a pixel-format code 1-41 or directly a 32-bit format word.
struct ImgConvDescriptor {
    uint32_t format;
    uint32_t width;
    uint32_t height;
    uint32_t reserved;  // ignored
};

struct ImgConvOptions {
    int32_t quality;      // 2: interpolating scaling; anything else: nearest sample
    int32_t orientation;  // 0-5
    int32_t tier;         // 1-4, or 256 for split mode
    int32_t fit;          // 1: fit inside (letterbox), 2: fill (crop), 0: stretch
    int32_t brightness;   // -128..128
    int32_t contrast;     // -128..128
    int32_t saturation;   // -128..128
};

// The memory of one picture: three planes, each an address and a signed row stride in bytes.
struct ImgConvBuffer {
    uint8_t* plane0;
    int32_t stride0;
    uint8_t* plane1;
    int32_t stride1;
    uint8_t* plane2;
    int32_t stride2;
};

struct ConversionRoutine;

struct ImgConvHandle {
    int32_t mode;  // the tier option (256: split mode)
    ConversionRoutine* routine1;
    ConversionRoutine* routine2;  // split mode only
    ConversionRoutine* routine3;  // split mode only
};

enum : int32_t {
    kImgConvOk = 0,
    kImgConvNullArgument = 2,
    kImgConvRefused = 3,
};

uint32_t ImgConv_FormatWord(uint32_t code);
int32_t ImgConv_RotationCode(int32_t orientation);
int32_t ImgConv_Create(const ImgConvDescriptor* source, const ImgConvDescriptor* target,
                       const ImgConvOptions* options, ImgConvHandle** handle);
// ImgConv_Create with the orientation given as the planner's flags (OrientationFlag: a transpose and
// the two mirrors) in place of the option's number: every combination, also a quarter turn that is
// mirrored as well, which no orientation number names.
int32_t ImgConv_CreateFlagged(const ImgConvDescriptor* source, const ImgConvDescriptor* target,
                              const ImgConvOptions* options, int32_t flags, ImgConvHandle** handle);
int32_t ImgConv_CreateRotated(const ImgConvDescriptor* source, const ImgConvDescriptor* target,
                              int32_t orientation, ImgConvHandle** handle);
int32_t ImgConv_Convert(ImgConvHandle* handle, const ImgConvBuffer* source, const ImgConvBuffer* target);
int32_t ImgConv_Destroy(ImgConvHandle* handle);

}  // extern "C"
