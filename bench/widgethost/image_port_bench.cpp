// The image port's scaler: a 480 x 800 RGB565 frame buffer into RAW0 frames of half and twice its size, beside
// memcpy of the same number of output bytes. The goal is at least a quarter of memcpy's bandwidth (a time ratio of
// at most 4).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "varn_graphics.h"
#include "varn_kernel.h"
#include "varn_memory.h"
#include "wp_image.h"

namespace {

TFB* sourceFrame() {
    static TFB* fb = [] {
        TFB* made = TFB_CreateOffScreenFrameBufferEx(480, 800, TGRP_FORMAT_OFFSCREEN16);
        if (!made) return made;
        auto* data = static_cast<uint8_t*>(TFB_GetData(made));
        for (int y = 0; y < 800; y++) {
            auto* row = reinterpret_cast<uint16_t*>(data + size_t(y) * size_t(TFB_GetBPL(made)));
            for (int x = 0; x < 480; x++) row[x] = uint16_t(x * 31 + y * 2048);
        }
        return made;
    }();
    return fb;
}

void BM_FramebufferToRaw(benchmark::State& state) {
    int width = int(state.range(0));
    int height = int(state.range(1));
    TFB* fb = sourceFrame();
    if (!fb) {
        state.SkipWithError("no frame buffer");
        return;
    }
    int size = 0;
    for (auto _ : state) {
        void* frame = wp_framebuffer_to_raw(fb, 480, 800, width, height, &size);
        benchmark::DoNotOptimize(frame);
        TMEM_Free(frame);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * size);
}

void BM_MemcpyOutput(benchmark::State& state) {
    size_t bytes = 16 + size_t(state.range(0)) * size_t(state.range(1)) * 2;
    std::vector<uint8_t> source(bytes, 0x5A);
    for (auto _ : state) {
        // The same allocation the scaler makes for its frame, then the copy.
        void* frame = TMEM_Calloc(bytes, 1);
        std::memcpy(frame, source.data(), bytes);
        benchmark::DoNotOptimize(frame);
        TMEM_Free(frame);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

BENCHMARK(BM_FramebufferToRaw)->Args({240, 400})->Args({960, 1600});
BENCHMARK(BM_MemcpyOutput)->Args({240, 400})->Args({960, 1600});
VARN_BENCH_PAIR("BM_FramebufferToRaw/240/400", "BM_MemcpyOutput/240/400", 4.0);
VARN_BENCH_PAIR("BM_FramebufferToRaw/960/1600", "BM_MemcpyOutput/960/1600", 4.0);

}  // namespace
