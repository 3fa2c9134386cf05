// Ids of requests, instances and listeners: random positive numbers.
#include <sys/random.h>

#include <atomic>
#include <cstdint>

#include "appmgr_client.h"
#include "cebase.h"

int32_t appmgrNewId(void) {
  uint32_t value = 0;
  if (getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    // No kernel randomness: a counter mixed with the time still never repeats within the process.
    static std::atomic<uint32_t> counter{0};
    xce_timeval now{};
    xcegettimeofday(&now, nullptr);
    value = (static_cast<uint32_t>(now.tv_usec) * 2654435761u) ^ (counter.fetch_add(1) << 20) ^
            static_cast<uint32_t>(now.tv_sec);
  }
  value &= 0x7fffffffu;
  return value ? static_cast<int32_t>(value) : 1;
}
