// The port clock: the wall clock once, then the tick counter, so intervals never jump with clock changes.
#include "port_bootstrap.h"

namespace {

constexpr int64_t kNotTaken = -100;
constexpr int64_t kEpochHundredNs = 116444736000000000LL;

int64_t g_baseMs = 0;
int64_t g_baseTick = kNotTaken;

int64_t currentTimeMs() {
  SYSTEMTIME st{};
  GetSystemTime(&st);
  FILETIME ft{};
  if (!SystemTimeToFileTime(&st, &ft)) return 0;
  int64_t t = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return (t - kEpochHundredNs) / 10000;
}

}  // namespace

int64_t portClockMsAt(uint32_t tickCount) {
  int64_t tick = static_cast<int64_t>(tickCount);
  if (g_baseTick == kNotTaken || g_baseTick > tick) {
    g_baseMs = currentTimeMs();
    g_baseTick = tick;
  }
  return g_baseMs + (tick - g_baseTick);
}

int64_t portClockMs() { return portClockMsAt(GetTickCount()); }
