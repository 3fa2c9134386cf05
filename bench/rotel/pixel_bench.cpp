// The software pixel paths over a whole 480 x 800 RGB565 frame: the opaque fill and the unscaled 16-bit image
// must reach half the speed of memcpy of the same bytes; the alpha fill and the 32-bit alpha image are reported
// beside them.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "jeppl_memory.h"
#include "pixel_paths.h"

namespace {

constexpr int kW = 480, kH = 800;

struct Scene {
  std::vector<uint16_t> frame = std::vector<uint16_t>(kW * kH, 0x5555);
  std::vector<uint16_t> picture16 = std::vector<uint16_t>(kW * kH, 0x1234);
  std::vector<uint32_t> picture32 = std::vector<uint32_t>(kW * kH, 0x80336699u);
  TPixelFrame f{reinterpret_cast<uint8_t*>(frame.data()), kW, kH, kW * 2, 16};
  TPixelClip clip{0, 0, kW, kH};
};

void BM_Memcpy(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    std::memcpy(s.frame.data(), s.picture16.data(), s.frame.size() * 2);
    benchmark::DoNotOptimize(s.frame.data());
  }
}

void BM_Fill(benchmark::State& state) {
  Scene s;
  uint16_t* row = nullptr;
  int alpha = static_cast<int>(state.range(0));
  for (auto _ : state) {
    fillPixels(s.f, s.clip, 0, 0, kW, kH, 0x1234, alpha, &row);
    benchmark::DoNotOptimize(s.frame.data());
  }
  jepFree(row);
}

void BM_Image(benchmark::State& state) {
  Scene s;
  int bpp = static_cast<int>(state.range(0));
  TPixelImage image{bpp == 16 ? static_cast<const void*>(s.picture16.data()) : s.picture32.data(), bpp, kW, kH, kW,
                    false};
  for (auto _ : state) {
    drawPixelImage(s.f, s.clip, 0, 0, image, 0, 0, kW, kH, 255, false);
    benchmark::DoNotOptimize(s.frame.data());
  }
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_Fill)->Arg(255)->Arg(128);
BENCHMARK(BM_Image)->Arg(16)->Arg(32);
VARN_BENCH_PAIR("BM_Fill/255", "BM_Memcpy", 2.0);
VARN_BENCH_PAIR("BM_Image/16", "BM_Memcpy", 2.0);
VARN_BENCH_PAIR("BM_Fill/128", "BM_Memcpy", 0);
VARN_BENCH_PAIR("BM_Image/32", "BM_Memcpy", 0);
