// Fuzz target: converters created from arbitrary descriptors and options, run over buffers of
// exactly the declared sizes (each plane its own allocation, so any write or read past a plane
// is caught), with rows running downwards or upwards.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "conversion_plan.h"
#include "img_conv.h"

using namespace imgconv;

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    uint32_t Byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    uint32_t Word() { return Byte() | Byte() << 8 | Byte() << 16 | Byte() << 24; }
};

// A format: a code byte 1-41, or (high bit set) a raw word.
uint32_t Format(Reader& in) {
    const uint32_t b = in.Byte();
    return (b & 0x80) ? in.Word() : b % 42;
}

struct Side {
    std::vector<std::vector<uint8_t>> planes;
    ImgConvBuffer buffer{};
};

// Planes of the minimal natural size for a normalised side; upwards rows start at the last row.
bool MakeSide(const ImgConvDescriptor& d, bool upwards, Side& side) {
    PlannerDescriptor p;
    if (NormaliseDescriptor(d, p) != kPlanOk) return false;
    const int32_t w = p.width, h = p.height;
    int32_t strides[3] = {}, rows[3] = {h, 0, 0};
    int planes = 1;
    if (p.classCode == kClassRgb) strides[0] = w * ((p.depthOrMatrix + 7) / 8);
    else if (IsPacked422(p.classCode)) strides[0] = (w + 1) / 2 * 4;
    else if (IsPacked444(p.classCode)) strides[0] = 3 * w;
    else strides[0] = w;
    if (IsPlanar(p.classCode)) {
        planes = 3;
        for (int c = 1; c < 3; ++c) {
            const int32_t hf = static_cast<int32_t>(p.maskOrHFactor[c]), vf = static_cast<int32_t>(p.vFactor[c]);
            strides[c] = (w + hf - 1) / hf;
            rows[c] = (h + vf - 1) / vf;
        }
    } else if (p.classCode == kClassSemiPlanar) {
        planes = 2;
        strides[1] = (w + 1) / 2 * 2;
        rows[1] = (h + 1) / 2;
    }
    side.planes.resize(planes);
    uint8_t* bases[3] = {};
    for (int c = 0; c < planes; ++c) {
        side.planes[c].assign(static_cast<size_t>(strides[c]) * rows[c], 0x5A);
        bases[c] = side.planes[c].data();
        if (upwards) {
            bases[c] += static_cast<size_t>(strides[c]) * (rows[c] - 1);
            strides[c] = -strides[c];
        }
    }
    if (p.classCode == kClassSemiPlanar) {
        bases[2] = bases[1] + 1;
        strides[2] = strides[1];
    }
    side.buffer = {bases[0], strides[0], bases[1], strides[1], bases[2], strides[2]};
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader in{data, size};
    ImgConvDescriptor src{Format(in), in.Byte() % 80, in.Byte() % 80, 0};
    ImgConvDescriptor dst{Format(in), in.Byte() % 80, in.Byte() % 80, 0};
    const uint32_t tiers[] = {1, 2, 3, 4, 256, 0};
    ImgConvOptions options{static_cast<int32_t>(in.Byte() % 3), static_cast<int32_t>(in.Byte() % 7),
                           static_cast<int32_t>(tiers[in.Byte() % 6]), static_cast<int32_t>(in.Byte() % 4),
                           static_cast<int32_t>(in.Byte()) - 128, static_cast<int32_t>(in.Byte()) - 128,
                           static_cast<int32_t>(in.Byte()) - 128};
    const uint32_t flags = in.Byte();
    ImgConvHandle* handle = nullptr;
    if (ImgConv_Create(&src, &dst, &options, &handle) != kImgConvOk) return 0;
    Side source, target;
    if (MakeSide({ImgConv_FormatWord(src.format), src.width, src.height, 0}, flags & 1, source) &&
        MakeSide({ImgConv_FormatWord(dst.format), dst.width, dst.height, 0}, flags & 2, target))
        ImgConv_Convert(handle, &source.buffer, &target.buffer);
    ImgConv_Destroy(handle);
    return 0;
}
