// The main of every benchmark program: runs Google Benchmark as usual, then
// prints, for each declared pair, how the system's time compares with its
// peer's measured in the same run.
#include "bench_pairs.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <vector>

namespace varn_bench {
namespace {

struct Pair {
  std::string system;
  std::string peer;
  double goal;
};

std::vector<Pair>& pairs() {
  static std::vector<Pair> p;
  return p;
}

// Keeps every run's real time per iteration (in nanoseconds) by name.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
        times_[r.benchmark_name()] = r.GetAdjustedRealTime() *
            benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
            benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times_;
};

}  // namespace

bool addPair(const std::string& system, const std::string& peer, double goal) {
  pairs().push_back({system, peer, goal});
  return true;
}

const std::string& scratchDir(const std::string& name) {
  struct Folder {
    std::string path;
    explicit Folder(const std::string& name) {
      std::error_code ignored;
      std::string pattern = (std::filesystem::temp_directory_path(ignored) / (name + ".XXXXXX")).string();
      if (mkdtemp(pattern.data())) path = pattern;
    }
    ~Folder() {
      std::error_code ignored;
      if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
  };
  static const Folder folder(name);
  return folder.path;
}

}  // namespace varn_bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  varn_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool first = true;
  for (const auto& p : varn_bench::pairs()) {
    auto s = reporter.times_.find(p.system);
    auto q = reporter.times_.find(p.peer);
    if (s == reporter.times_.end() || q == reporter.times_.end() || q->second <= 0) continue;
    if (first) std::printf("\nratio (time of the system / time of its peer):\n");
    first = false;
    double ratio = s->second / q->second;
    if (p.goal > 0)
      std::printf("  %-48s %-40s %6.2fx  goal <= %.2fx  %s\n", p.system.c_str(), p.peer.c_str(), ratio,
                  p.goal, ratio <= p.goal ? "met" : "NOT MET");
    else
      std::printf("  %-48s %-40s %6.2fx\n", p.system.c_str(), p.peer.c_str(), ratio);
  }
  return 0;
}
