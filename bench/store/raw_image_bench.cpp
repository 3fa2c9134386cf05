// A whole-screen "RAW0" image (480 x 800, the picture the store's lists keep of their rows and panes) drawn onto a
// 480 x 800 RGB565 frame by the store's row copy, beside memcpy of the same bytes: it must reach half of memcpy's
// bandwidth. The same image at an odd offset under a clip that cuts every row is reported beside it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "pixel_paths.h"

namespace {

constexpr int kW = 480, kH = 800;

void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Scene {
  Scene() {
    std::memcpy(record.data(), "RAW0", 4);
    putLe32(record.data() + 4, kW);
    putLe32(record.data() + 8, kH);
    putLe32(record.data() + 12, static_cast<uint32_t>(record.size()));
    for (size_t i = 16; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 7);
    parsed = parseRawBlock(record.data(), static_cast<int>(record.size()), &raw) > 0;
  }
  std::vector<uint8_t> record = std::vector<uint8_t>(16 + kW * kH * 2);
  std::vector<uint16_t> frame = std::vector<uint16_t>(kW * kH, 0x5555);
  TPixelFrame f{reinterpret_cast<uint8_t*>(frame.data()), kW, kH, kW * 2, 16};
  TRawView raw;
  bool parsed = false;
};

void BM_Memcpy(benchmark::State& state) {
  Scene s;
  for (auto _ : state) {
    std::memcpy(s.frame.data(), s.record.data() + 16, s.frame.size() * 2);
    benchmark::DoNotOptimize(s.frame.data());
  }
}

void BM_RawRows(benchmark::State& state) {
  Scene s;
  if (!s.parsed) {
    state.SkipWithError("the record does not parse");
    return;
  }
  bool cut = state.range(0) != 0;
  TPixelClip clip = cut ? TPixelClip{3, 5, kW - 7, kH - 9} : TPixelClip{0, 0, kW, kH};
  int x = cut ? 1 : 0, y = cut ? -3 : 0;
  for (auto _ : state) {
    if (!copyRawRows(s.f, clip, x, y, s.raw, 0, 0, kW, kH)) state.SkipWithError("refused");
    benchmark::DoNotOptimize(s.frame.data());
  }
}

}  // namespace

BENCHMARK(BM_Memcpy);
BENCHMARK(BM_RawRows)->Arg(0)->Arg(1);
VARN_BENCH_PAIR("BM_RawRows/0", "BM_Memcpy", 2.0);
VARN_BENCH_PAIR("BM_RawRows/1", "BM_Memcpy", 0);
