// Screen transition frames on a 480 x 800 RGB565 screen beside memcpy of the same bytes: a push frame must reach
// half the speed of memcpy and a cross-fade frame a fifth of it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench_pairs.h"
#include "transition_effects.h"

namespace {

constexpr int kW = 480, kH = 800;

struct Frames {
  std::vector<uint16_t> screen = std::vector<uint16_t>(kW * kH, 0);
  std::vector<uint16_t> next = std::vector<uint16_t>(kW * kH, 0x07E0);
  std::vector<uint16_t> old = std::vector<uint16_t>(kW * kH, 0xF81F);
};

void BM_TransitionMemcpy(benchmark::State& state) {
  Frames f;
  for (auto _ : state) {
    std::memcpy(f.screen.data(), f.next.data(), f.screen.size() * 2);
    benchmark::DoNotOptimize(f.screen.data());
  }
}

// A middle frame of the kind given as the argument.
void BM_TransitionFrame(benchmark::State& state) {
  Frames f;
  TTransitionEffect* effect = builtinTransitionEffect(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    effect->draw(f.screen.data(), f.next.data(), f.old.data(), kW, kH, 5, 10);
    benchmark::DoNotOptimize(f.screen.data());
  }
}

BENCHMARK(BM_TransitionMemcpy);
BENCHMARK(BM_TransitionFrame)->Arg(12)->Arg(14)->Arg(28);

VARN_BENCH_PAIR("BM_TransitionFrame/12", "BM_TransitionMemcpy", 2.0);
VARN_BENCH_PAIR("BM_TransitionFrame/14", "BM_TransitionMemcpy", 0);
VARN_BENCH_PAIR("BM_TransitionFrame/28", "BM_TransitionMemcpy", 5.0);

}  // namespace
