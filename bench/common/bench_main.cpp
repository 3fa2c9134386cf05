// The main of every benchmark program: runs Google Benchmark as usual, then
// prints, for each declared pair, how the system's time compares with its
// peer's measured in the same run. One run of a short case is at the mercy of
// whatever else the machine does at that moment: each benchmark is repeated
// (five times unless --benchmark_repetitions says otherwise), the repetitions
// of all benchmarks interleaved, and a pair's ratio is the median of its
// repetitions' ratios.
#include "bench_pairs.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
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

// Keeps every repetition's real time per iteration (in nanoseconds) by name, in the order run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.error_occurred) failed_.insert(r.benchmark_name());
      if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred)
        times_[r.benchmark_name()].push_back(r.GetAdjustedRealTime() *
                                             benchmark::GetTimeUnitMultiplier(benchmark::kNanosecond) /
                                             benchmark::GetTimeUnitMultiplier(r.time_unit));
    }
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, std::vector<double>> times_;
  std::set<std::string> failed_;  // benchmarks that reported an error
};

// The median of the ratios of the system's and the peer's repetitions, taken in the order run (with the
// repetitions interleaved, the n-th of each ran close together); 0 when either has none.
double medianRatio(const std::vector<double>& system, const std::vector<double>& peer) {
  std::vector<double> ratios;
  for (size_t i = 0; i < system.size() && i < peer.size(); ++i)
    if (peer[i] > 0) ratios.push_back(system[i] / peer[i]);
  if (ratios.empty()) return 0;
  std::sort(ratios.begin(), ratios.end());
  size_t n = ratios.size();
  return n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
}

// The arguments with the repetitions' defaults added where the command line does not set them.
std::vector<char*> withRepetitions(int argc, char** argv) {
  static char repetitions[] = "--benchmark_repetitions=5";
  static char interleaved[] = "--benchmark_enable_random_interleaving=true";
  std::vector<char*> args(argv, argv + argc);
  auto given = [&](const char* flag) {
    return std::any_of(args.begin(), args.end(),
                       [&](const char* a) { return std::strncmp(a, flag, std::strlen(flag)) == 0; });
  };
  if (!given("--benchmark_repetitions")) args.push_back(repetitions);
  if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleaved);
  args.push_back(nullptr);
  return args;
}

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
  std::vector<char*> args = varn_bench::withRepetitions(argc, argv);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
  varn_bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  bool first = true;
  std::vector<std::string> misses;
  for (const auto& p : varn_bench::pairs()) {
    if (p.goal > 0 && (reporter.failed_.count(p.system) || reporter.failed_.count(p.peer))) {
      misses.push_back(p.system + " / " + p.peer + ": a benchmark failed");
      continue;
    }
    auto s = reporter.times_.find(p.system);
    auto q = reporter.times_.find(p.peer);
    if (s == reporter.times_.end() || q == reporter.times_.end()) continue;  // not selected
    double ratio = varn_bench::medianRatio(s->second, q->second);
    if (ratio <= 0) continue;
    if (first) std::printf("\nratio (time of the system / time of its peer, the median of the repetitions):\n");
    first = false;
    if (p.goal > 0) {
      bool met = ratio <= p.goal;
      std::printf("  %-48s %-40s %6.2fx  goal <= %.2fx  %s\n", p.system.c_str(), p.peer.c_str(), ratio,
                  p.goal, met ? "met" : "NOT MET");
      if (!met) {
        char line[64];
        std::snprintf(line, sizeof line, ": %.2fx, goal <= %.2fx", ratio, p.goal);
        misses.push_back(p.system + " / " + p.peer + line);
      }
    } else {
      std::printf("  %-48s %-40s %6.2fx\n", p.system.c_str(), p.peer.c_str(), ratio);
    }
  }
  if (misses.empty()) return 0;
  std::printf("\ngoals not met:\n");
  for (const std::string& m : misses) std::printf("  %s\n", m.c_str());
  return 1;
}
