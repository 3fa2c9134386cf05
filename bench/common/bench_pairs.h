// Pairs of benchmarks compared in one run: the system's path and its peer.
#pragma once

#include <string>

namespace varn_bench {

// Registers a pair by benchmark names (as Google Benchmark reports them, for
// example "BM_Roundtrip/1"); after the run the ratio system/peer of their real
// times is printed with the goal (the largest acceptable ratio, 0 for none); a
// ratio above its goal makes the program exit 1.
bool addPair(const std::string& system, const std::string& peer, double goal);

// A folder for the program's media, made under the system's temporary folder on first use
// (named after `name`) and removed with everything in it when the program ends; "" when it
// cannot be made.
const std::string& scratchDir(const std::string& name);

}  // namespace varn_bench

#define VARN_BENCH_CAT2(a, b) a##b
#define VARN_BENCH_CAT(a, b) VARN_BENCH_CAT2(a, b)
#define VARN_BENCH_PAIR(system, peer, goal) \
  static const bool VARN_BENCH_CAT(varn_bench_pair_, __LINE__) = ::varn_bench::addPair(system, peer, goal)
