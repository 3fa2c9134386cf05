// The conversion run: binds the caller's planes to a routine, mirrors and turns each band into the
// routine's own axes and calls the routine's entry, band by band and, in split mode, region by region.
#include <algorithm>
#include <cstdlib>

#include "conversion_plan.h"

namespace imgconv {

namespace {

// Rounds the quotient towards negative infinity when b is positive, unlike plain division, so
// alignment of negative coordinates stays correct: FloorDiv(-3, 4) gives -((3 + 3) / 4) = -1, and
// FloorDiv(5, 4) gives 1.
int32_t FloorDiv(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Bytes one row of component c of a side must span.
int64_t RowBytes(const FormatInfo& info, const Subsampling& sub, int32_t width, int c) {
    // Samples of component c in one row, rounded up: a width of 5 with a factor of 2 gives 3.
    const int64_t units = (int64_t{width} + sub.h[c] - 1) / sub.h[c];
    // A single plane holds every component, so the row length comes from the whole pixel and not
    // from component c.
    if (info.planeMode == 1) {
        // Packed 4:2:2 stores two pixels in 4 bytes and rounds an odd width up: a width of 5 needs
        // 3 * 4 = 12 bytes.
        if (IsPacked422(info.classCode)) return (int64_t{width} + 1) / 2 * 4;
        return int64_t{width} * std::abs(info.step[0]);
    }
    // The last sample's start plus its one byte: 3 samples at a step of 2 need 2 * 2 + 1 = 5
    // bytes.
    return (units - 1) * std::abs(info.step[c]) + 1;
}

// The caller's planes must exist and their strides must span a row of the picture.
bool PlanesFit(const FormatInfo& info, const Subsampling& sub, int32_t width, uint8_t* const addresses[3],
               const int32_t strides[3]) {
    // Only the three-plane mode checks planes 1 and 2; every other mode checks plane 0 alone.
    const int planes = info.planeMode == 3 ? 3 : 1;
    for (int c = 0; c < planes; ++c) {
        if (addresses[c] == nullptr) return false;
        // Only the stride's magnitude counts, so a negative stride that walks rows upward passes
        // as long as it spans a row.
        if (std::abs(int64_t{strides[c]}) < RowBytes(info, sub, width, c)) return false;
    }
    return true;
}

// The source is checked with the kernel's subsampling and width; the target's subsampling is built
// from the routine's per-component target factors.
bool BuffersFit(const ConversionRoutine& r, uint8_t* const dst[3], const int32_t dstStrides[3],
                uint8_t* const src[3], const int32_t srcStrides[3]) {
    Subsampling dstSub;
    for (int c = 0; c < 3; ++c) { dstSub.h[c] = r.dstHFactor[c]; dstSub.v[c] = r.dstVFactor[c]; }
    return PlanesFit(r.src, r.kernel.srcSub, r.kernel.srcWidth, src, srcStrides) &&
           PlanesFit(r.dst, dstSub, r.kernel.dstWidth, dst, dstStrides);
}

}  // namespace

void BindPlanes(int32_t classCode, FormatInfo& info, uint8_t* const addresses[3], const int32_t strides[3]) {
    if (info.planeMode == 3) {
        for (int c = 0; c < 3; ++c) {
            info.stride[c] = strides[c];
            info.address[c] = addresses[c];
        }
        // For class codes 768-772 the caller's second and third planes are bound to components 2
        // and 1.
        if (classCode >= 768 && classCode <= 772) std::swap(info.address[1], info.address[2]);
    } else {
        for (int c = 0; c < 3; ++c) {
            info.stride[c] = strides[0];
            // Each component sits at its offset inside the one plane and shares its stride; a null
            // plane stays null instead of becoming an offset from null.
            info.address[c] = addresses[0] == nullptr ? nullptr : addresses[0] + info.offset[c];
        }
    }
}

void RunRoutineBand(ConversionRoutine* r, const int32_t band[4]) {
    uint8_t* dst[3] = {};
    int32_t dstStrides[3];
    int32_t srcStrides[3];
    // Packed YUV targets get three component addresses even though they lie in one plane.
    const int planes = r->dst.planeMode == 3 ? 3 : (IsPackedYuv(r->dst.classCode) ? 3 : 1);
    for (int c = 0; c < 3; ++c) {
        srcStrides[c] = r->src.stride[c];
        // A vertical mirror negates the strides, so the kernel walks upward from the band's last
        // row.
        dstStrides[c] = r->mirrorV ? -r->dst.stride[c] : r->dst.stride[c];
        if (c >= planes || r->dst.address[c] == nullptr) continue;
        // A mirrored axis starts at the band's last column or row, for example band[2] - 1.
        const int32_t x = r->mirrorH ? band[2] - 1 : band[0];
        const int32_t y = r->mirrorV ? band[3] - 1 : band[1];
        // Coordinates are divided by the subsampling factor before scaling: x = 7 with a factor of
        // 2 and a step of 1 gives a byte offset of 3.
        dst[c] = r->dst.address[c] + static_cast<intptr_t>(x / r->dstHFactor[c]) * r->dstStep[c] +
                 static_cast<intptr_t>(y / r->dstVFactor[c]) * r->dst.stride[c];
    }
    int32_t rect[4] = {band[0], band[1], band[2], band[3]};
    const int32_t areaLeft = r->dstOrigin[0], areaRight = r->dstOrigin[0] + r->dstSize[0];
    const int32_t areaTop = r->dstOrigin[1], areaBottom = r->dstOrigin[1] + r->dstSize[1];
    if (r->mirrorV) {
        // Reflects the band inside the area: with area rows 0-100 and band rows 20-30, the routine
        // sees rows 70-80.
        rect[1] = areaTop + areaBottom - band[3];
        rect[3] = areaTop + areaBottom - band[1];
    }
    if (r->mirrorH) {
        rect[0] = areaLeft + areaRight - band[2];
        rect[2] = areaLeft + areaRight - band[0];
    }
    // Swaps x and y of both corners, so the rectangle is given in the routine's own axes.
    if (r->transpose) {
        const int32_t turned[4] = {rect[1], rect[0], rect[3], rect[2]};
        std::copy(turned, turned + 4, rect);
    }
    // A routine without an entry does nothing, and the call still counts as done.
    if (r->entry != nullptr) r->entry(rect, dstStrides, srcStrides, dst, r->src.address, r);
}

// Planes are bound again on every call, so one routine can run over different buffers. A null rect
// means the routine's whole target area.
int32_t RunRoutine(ConversionRoutine* r, uint8_t* const dstAddresses[3], const int32_t* rect,
                   const int32_t dstStrides[3], uint8_t* const srcAddresses[3], const int32_t srcStrides[3]) {
    if (r == nullptr || dstAddresses == nullptr || dstStrides == nullptr || srcAddresses == nullptr ||
        srcStrides == nullptr)
        return kPlanBadArgument;
    int32_t area[4] = {r->dstOrigin[0], r->dstOrigin[1], r->dstOrigin[0] + r->dstSize[0],
                       r->dstOrigin[1] + r->dstSize[1]};
    if (rect != nullptr) std::copy(rect, rect + 4, area);
    BindPlanes(r->src.classCode, r->src, srcAddresses, srcStrides);
    BindPlanes(r->dst.classCode, r->dst, dstAddresses, dstStrides);
    if (!r->transpose) {
        RunRoutineBand(r, area);
        return kPlanOk;
    }
    // Turned conversions run in horizontal bands of 64 rows when cacheMode is 4, otherwise 32.
    // With 32 rows, rows 0-100 run as 0-32, 32-64, 64-96 and 96-100.
    const int32_t rows = r->cacheMode == 4 ? 64 : 32;
    for (int32_t top = area[1]; top < area[3]; top += rows) {
        const int32_t band[4] = {area[0], top, area[2], std::min(top + rows, area[3])};
        RunRoutineBand(r, band);
    }
    return kPlanOk;
}

int32_t RunConversion(ImgConvHandle* handle, uint8_t* const dst[3], const int32_t* rect, const int32_t dstStrides[3],
                      uint8_t* const src[3], const int32_t srcStrides[3]) {
    if (handle == nullptr || handle->routine1 == nullptr || dst == nullptr || dstStrides == nullptr ||
        src == nullptr || srcStrides == nullptr)
        return kPlanBadArgument;
    ConversionRoutine* r1 = handle->routine1;
    if (!BuffersFit(*r1, dst, dstStrides, src, srcStrides)) return kPlanBadArgument;
    // Any mode other than 256 (split mode) runs routine1 over the whole request.
    if (handle->mode != 256) return RunRoutine(r1, dst, rect, dstStrides, src, srcStrides);

    int32_t area[4] = {r1->dstOrigin[0], r1->dstOrigin[1], r1->dstOrigin[0] + r1->dstSize[0],
                       r1->dstOrigin[1] + r1->dstSize[1]};
    if (rect != nullptr) std::copy(rect, rect + 4, area);
    ConversionRoutine* r3 = handle->routine3;
    const auto aligned4 = [](const void* p, int32_t s) {
        return reinterpret_cast<uintptr_t>(p) % 4 == 0 && s % 4 == 0;
    };
    // The 4-granular routine3 is used only when both plane-0 addresses and strides are multiples
    // of 4 and routine3 mirrors neither axis; otherwise routine2 is used with 2-pixel granularity.
    const bool four = aligned4(dst[0], dstStrides[0]) && aligned4(src[0], srcStrides[0]) && !r3->mirrorH &&
                      !r3->mirrorV;
    const int32_t g = four ? 4 : 2;
    ConversionRoutine* inner = four ? r3 : handle->routine2;
    // Rounds the area inward to multiples of g: with columns 3-17 and g = 4, the interior is 4-16.
    int32_t interior[4] = {FloorDiv(area[0] + g - 1, g) * g, FloorDiv(area[1] + g - 1, g) * g,
                           FloorDiv(area[2], g) * g, FloorDiv(area[3], g) * g};
    // An area narrower than one granule would round the right edge before the left; this collapses
    // the interior to empty so the inner routine is skipped.
    interior[2] = std::max(interior[2], interior[0]);
    interior[3] = std::max(interior[3], interior[1]);
    if (interior[2] > interior[0] && interior[3] > interior[1])
        RunRoutine(inner, dst, interior, dstStrides, src, srcStrides);
    // Full-width top and bottom strips plus left and right strips between the interior rows cover
    // the area without overlapping the interior.
    const int32_t edges[4][4] = {
        {area[0], area[1], area[2], interior[1]},
        {area[0], interior[3], area[2], area[3]},
        {area[0], interior[1], interior[0], interior[3]},
        {interior[2], interior[1], area[2], interior[3]},
    };
    for (const auto& edge : edges) {
        // Strips are clipped to the area and empty ones are skipped; routine1 converts the
        // unaligned edges at any alignment.
        const int32_t clipped[4] = {std::max(edge[0], area[0]), std::max(edge[1], area[1]),
                                    std::min(edge[2], area[2]), std::min(edge[3], area[3])};
        if (clipped[2] > clipped[0] && clipped[3] > clipped[1])
            RunRoutine(handle->routine1, dst, clipped, dstStrides, src, srcStrides);
    }
    // The inner and edge runs' results are not checked.
    return kPlanOk;
}

}  // namespace imgconv
