// Running a routine's generated code under the emulator: the bound source and target planes are
// mapped (the whole pictures, as the routine record describes them), the six arguments passed as
// the handset's calling convention passes them, and the planes copied back after the call.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "arm_emulator.h"
#include "arm_generators.h"

namespace imgconv {

namespace {

// Adds the memory of one side's planes: rows of each bound component from its address and stride.
void AddPlanes(ArmMachine& machine, const FormatInfo& info, const int32_t h[3], const int32_t v[3], int32_t width,
               int32_t height, bool writable) {
    const int planes = info.planeMode == 3 ? 3 : 1;
    for (int c = 0; c < planes; ++c) {
        uint8_t* base = info.address[c];
        if (base == nullptr || h[c] < 1 || v[c] < 1) continue;
        int64_t rowBytes;
        if (info.planeMode == 1) {
            base -= info.offset[c];
            rowBytes = IsPacked422(info.classCode) ? (int64_t{width} + 1) / 2 * 4 : int64_t{width} * std::abs(info.step[0]);
        } else {
            rowBytes = ((int64_t{width} + h[c] - 1) / h[c] - 1) * std::abs(info.step[c]) + 1;
        }
        const int64_t rows = (int64_t{height} + v[c] - 1) / v[c];
        const int64_t stride = info.stride[c];
        uint8_t* first = stride < 0 ? base + (rows - 1) * stride : base;
        machine.AddRegion(first, static_cast<size_t>((rows - 1) * std::llabs(stride) + rowBytes), writable);
    }
}

}  // namespace

void InstallGeneratedEntry(ConversionRoutine& r) {
    if (r.generated == nullptr) return;
#if defined(__arm__)
    // The generated routine follows the platform's calling convention for the six arguments.
    r.entry = reinterpret_cast<RoutineEntry>(reinterpret_cast<uintptr_t>(r.generated->base));
#else
    if (EmulateGeneratedRoutines()) r.entry = EmulatedEntry;
#endif
}

bool EmulateGeneratedRoutines() {
    const char* value = std::getenv("VARN_IMGCONV_EMULATE");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool CallGenerated(ArmMachine& machine, const ConversionRoutine& r, const int32_t rect[4],
                   const int32_t dstStrides[3], const int32_t srcStrides[3], uint8_t* const dst[3],
                   uint8_t* const src[3], std::string* error) {
    const uint32_t entry = machine.LoadCode(r.generated->base, static_cast<size_t>(r.generatedWords) * 4);
    if (entry == 0 || !machine.MapRegions()) {
        if (error != nullptr) *error = "the emulator could not map the routine's memory";
        return false;
    }
    uint32_t dstAt[3], srcAt[3];
    for (int c = 0; c < 3; ++c) {
        dstAt[c] = machine.Translate(dst[c]);
        srcAt[c] = machine.Translate(src[c]);
    }
    const uint32_t args[6] = {
        machine.PushData(rect, 16), machine.PushData(dstStrides, 12), machine.PushData(srcStrides, 12),
        machine.PushData(dstAt, 12), machine.PushData(srcAt, 12), 0,
    };
    if (!machine.Call(entry, args, 6, nullptr, error)) return false;
    machine.CopyBack();
    return true;
}

void EmulatedEntry(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                   uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine) {
    const ConversionRoutine& r = *routine;
    const KernelSettings& k = r.kernel;
    // One machine per thread, cleared between calls: starting an emulator costs more than a call.
    thread_local ArmMachine machine;
    machine.Clear();
    AddPlanes(machine, r.src, k.srcSub.h, k.srcSub.v, k.srcWidth, k.srcHeight, false);
    AddPlanes(machine, r.dst, r.dstHFactor, r.dstVFactor, k.dstWidth, k.dstHeight, true);
    std::string error;
    if (!CallGenerated(machine, r, rect, dstStrides, srcStrides, dst, src, &error))
        std::fprintf(stderr, "imgconv: generated routine under the emulator: %s\n", error.c_str());
}

}  // namespace imgconv
