// The platform's clock.
#include "clock.h"

namespace varn {

int64_t tenthsSince1970(const FILETIME& time) {
  constexpr uint64_t kUnixEpoch = 116444736000000000ull;  // 1970 in 100-ns units since 1601
  uint64_t since1601 = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // The whole count, not only its low 32 bits.
  return static_cast<int64_t>((since1601 - kUnixEpoch) / 1000000ull);
}

}  // namespace varn
