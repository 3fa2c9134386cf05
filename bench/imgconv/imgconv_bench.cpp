// Planar 4:2:0 frames of 800x480 turned a quarter clockwise into 480x800 RGB565 pictures: the
// picture converter against libswscale's conversion plus a transpose of the same frames.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <vector>

#include "bench_pairs.h"
#include "img_conv.h"

namespace {

// The source frame is 800 wide and 480 tall; the turned picture is 480 wide and 800 tall, so both
// sides hold 384000 pixels.
constexpr int kWidth = 800, kHeight = 480;

// Chroma planes hold a quarter of the luma samples (400 x 240 = 96000 bytes each) because 4:2:0
// halves both width and height.
struct Frame {
    std::vector<uint8_t> y, u, v;
    Frame() : y(kWidth * kHeight), u(kWidth * kHeight / 4), v(kWidth * kHeight / 4) {
        // Sample values wrap to 8 bits, and the row index is added so rows differ: i = 801 gives
        // 5607 + 1 = 5608, stored as 232.
        for (size_t i = 0; i < y.size(); ++i) y[i] = static_cast<uint8_t>(i * 7 + i / kWidth);
        for (size_t i = 0; i < u.size(); ++i) {
            u[i] = static_cast<uint8_t>(i * 3);
            // The unsigned subtraction wraps as well, so i = 52 gives 251 rather than a negative
            // value.
            v[i] = static_cast<uint8_t>(255 - i * 5);
        }
    }
};

void BM_ImgConvTurn(benchmark::State& state) {
    Frame frame;
    std::vector<uint16_t> out(kWidth * kHeight);
    // The target descriptor swaps width and height, which gives the quarter-turned shape.
    const ImgConvDescriptor src{15, kWidth, kHeight, 0}, dst{5, kHeight, kWidth, 0};
    const ImgConvOptions options{1, 2, 3, 0, 0, 0, 0};
    ImgConvHandle* handle = nullptr;
    // On failure the benchmark is skipped and there is no handle to destroy.
    if (ImgConv_Create(&src, &dst, &options, &handle) != 0) {
        state.SkipWithError("create failed");
        return;
    }
    // Luma stride is 800 bytes and each chroma stride is 400 bytes.
    const ImgConvBuffer in{frame.y.data(), kWidth, frame.u.data(), kWidth / 2, frame.v.data(), kWidth / 2};
    // The target is one packed plane of two-byte pixels, 480 per row, so its stride is 960 bytes.
    const ImgConvBuffer target{reinterpret_cast<uint8_t*>(out.data()), kHeight * 2, nullptr, 0, nullptr, 0};
    for (auto _ : state) {
        ImgConv_Convert(handle, &in, &target);
        benchmark::DoNotOptimize(out.data());
    }
    ImgConv_Destroy(handle);
}
BENCHMARK(BM_ImgConvTurn)->Unit(benchmark::kMillisecond);

void BM_SwscaleTurn(benchmark::State& state) {
    Frame frame;
    std::vector<uint16_t> rgb(kWidth * kHeight), out(kWidth * kHeight);
    // The sizes are the same on both sides, so this only converts the pixel format, without
    // scaling or rotation.
    SwsContext* context = sws_getContext(kWidth, kHeight, AV_PIX_FMT_YUV420P, kWidth, kHeight, AV_PIX_FMT_RGB565LE,
                                         SWS_POINT, nullptr, nullptr, nullptr);
    const uint8_t* planes[3] = {frame.y.data(), frame.u.data(), frame.v.data()};
    const int strides[3] = {kWidth, kWidth / 2, kWidth / 2};
    uint8_t* target[1] = {reinterpret_cast<uint8_t*>(rgb.data())};
    // 800 two-byte pixels give 1600 bytes per landscape row.
    const int targetStride[1] = {kWidth * 2};
    for (auto _ : state) {
        // The conversion and the transpose below are both timed. For example, r = 0, c = 0 lands
        // at out[479], the end of the first target row, and r = 479, c = 799 lands at out[383520].
        sws_scale(context, planes, strides, 0, kHeight, target, targetStride);
        // A quarter turn clockwise: source row r becomes target column kHeight - 1 - r.
        for (int r = 0; r < kHeight; ++r)
            for (int c = 0; c < kWidth; ++c) out[c * kHeight + (kHeight - 1 - r)] = rgb[r * kWidth + c];
        benchmark::DoNotOptimize(out.data());
    }
    sws_freeContext(context);
}
BENCHMARK(BM_SwscaleTurn)->Unit(benchmark::kMillisecond);

// Pairs the converter with the swscale path using a factor of 2.0.
VARN_BENCH_PAIR("BM_ImgConvTurn", "BM_SwscaleTurn", 2.0);

}  // namespace
