// Setting a file's times through its handle.
#include <sys/stat.h>

#include "ce_files.h"
#include "handles.h"
#include "internal.h"

namespace {

constexpr uint64_t kEpochDelta = 116444736000000000ull;  // 1601-01-01 to 1970-01-01, in 100 ns

// Division truncates toward zero, so a negative rest is carried into the seconds. Example: rel -5
// gives tv_sec -1 and tv_nsec 999999500.
struct timespec toTimespec(const FILETIME* ft) {
  uint64_t v = (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime;
  int64_t rel = static_cast<int64_t>(v - kEpochDelta);  // before 1970 is negative
  struct timespec ts;
  ts.tv_sec = static_cast<time_t>(rel / 10000000);
  long rest = static_cast<long>(rel % 10000000);
  if (rest < 0) {
    rest += 10000000;
    --ts.tv_sec;
  }
  ts.tv_nsec = rest * 100;
  return ts;
}

}  // namespace

// The creation time is not used: futimens has slots only for access and modification.
extern "C" BOOL SetFileTime(HANDLE file, const FILETIME*, const FILETIME* accessed, const FILETIME* written) {
  int fd = hs::fileDescriptor(file);
  if (fd < 0) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  struct timespec times[2];
  // UTIME_OMIT leaves that time as it is, so a null pointer keeps the file's current value.
  times[0].tv_nsec = times[1].tv_nsec = UTIME_OMIT;
  if (accessed) times[0] = toTimespec(accessed);
  if (written) times[1] = toTimespec(written);
  if (futimens(fd, times) != 0) {
    hs::setError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}
