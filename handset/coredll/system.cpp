// Last error, system parameters and metrics, debug output, and time.
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ce_system.h"
#include "ce_time.h"
#include "handset.h"
#include "internal.h"
#include "region.h"
#include "screen.h"

namespace {
// Each thread has its own last error. setError and SetLastError both write here.
thread_local DWORD t_lastError = 0;

constexpr uint64_t kEpochDelta = 116444736000000000ull;  // 1601-01-01 to 1970-01-01, in 100 ns

std::once_flag g_tzOnce;
// Sets the zone once per process. A TZ variable that is already set wins over the profile's
// timezone.
void useHandsetZone() {
  // The handset keeps its own zone; programs read local time in it.
  std::call_once(g_tzOnce, [] {
    if (!std::getenv("TZ")) setenv("TZ", hs::profile("timezone").c_str(), 1);
    tzset();
  });
}

// struct tm counts years from 1900 and months from 0. Example: tm_mon 11 gives wMonth 12.
void fromTm(const struct tm& t, int ms, SYSTEMTIME* st) {
  st->wYear = static_cast<WORD>(t.tm_year + 1900);
  st->wMonth = static_cast<WORD>(t.tm_mon + 1);
  st->wDayOfWeek = static_cast<WORD>(t.tm_wday);
  st->wDay = static_cast<WORD>(t.tm_mday);
  st->wHour = static_cast<WORD>(t.tm_hour);
  st->wMinute = static_cast<WORD>(t.tm_min);
  st->wSecond = static_cast<WORD>(t.tm_sec);
  st->wMilliseconds = static_cast<WORD>(ms);
}

// Joins the two 32-bit halves into one count of 100 ns units.
uint64_t fileTime(const FILETIME* ft) { return (static_cast<uint64_t>(ft->dwHighDateTime) << 32) | ft->dwLowDateTime; }
void setFileTime(FILETIME* ft, uint64_t v) {
  ft->dwLowDateTime = static_cast<DWORD>(v);
  ft->dwHighDateTime = static_cast<DWORD>(v >> 32);
}
// Returns the offset in effect now, daylight saving included. The two FILETIME conversions use it
// whatever date the FILETIME holds.
long zoneOffsetSeconds() {
  useHandsetZone();
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  return t.tm_gmtoff;
}
}  // namespace

namespace hs {
void setError(DWORD code) { t_lastError = code; }

// Returns an empty string when HsProfileGet reports failure with a negative result.
std::string profile(const char* key) {
  char buf[512];
  return HsProfileGet(key, buf, sizeof buf) >= 0 ? std::string(buf) : std::string();
}

// The whole value must be decimal. "42" gives 42, while "42px" or an empty value gives fallback.
int profileInt(const char* key, int fallback) {
  std::string v = profile(key);
  if (v.empty()) return fallback;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 10);
  return end && *end == 0 ? static_cast<int>(n) : fallback;
}
}  // namespace hs

extern "C" {

DWORD GetLastError(void) { return t_lastError; }
void SetLastError(DWORD code) { t_lastError = code; }

BOOL SystemParametersInfoW(UINT action, UINT param, LPVOID data, UINT) {
  if (!data) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // SPI_GETWORKAREA ignores param and fills a RECT.
  if (action == SPI_GETWORKAREA) {
    *static_cast<RECT*>(data) = hs::workArea();
    return TRUE;
  }
  std::string text;
  if (action == SPI_GETOEMINFO)
    text = hs::profile("model");
  else if (action == SPI_GETPLATFORMTYPE)
    text = hs::profile("platform");
  else if (action == SPI_GETPLATFORMNAME)
    text = hs::profile("platform.name");
  else {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::u16string w = hs::utf8ToUtf16(text);
  // param is the buffer size in bytes. Example: 20 bytes holds 10 units, so at most 9 characters
  // plus the terminator fit.
  size_t chars = param / sizeof(WCHAR);
  if (chars < w.size() + 1) {
    hs::setError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  hs::u16copy(static_cast<char16_t*>(data), chars, w.c_str());
  return TRUE;
}

int GetSystemMetrics(int index) {
  switch (index) {
    // The screen as it is now: a turned screen swaps its sides.
    case SM_CXSCREEN:
      if (hs::Screen* s = hs::screen()) return s->header->width;
      // These profile values, then the fixed defaults, apply only when there is no screen.
      return hs::profileInt("screen.width", 480);
    case SM_CYSCREEN:
      if (hs::Screen* s = hs::screen()) return s->header->height;
      return hs::profileInt("screen.height", 800);
    // Every other index returns 0.
    default:
      return 0;
  }
}

// The handset's debug output: the root's debug log, which `handsetctl log` shows. Every
// process of the handset appends to it, each text in one write at the file's end, so texts of
// different processes never mix. A process of no handset keeps the old way: standard error.
void OutputDebugStringW(LPCWSTR text) {
  // Null or empty text writes nothing.
  if (!text) return;
  const std::string bytes = hs::utf16ToUtf8(text);
  if (bytes.empty()) return;
  const char* root = HsRoot();
  // The log is opened for each call with O_APPEND so each write lands at the current end.
  int fd = root ? open((std::string(root) + "/" HS_DEBUG_LOG).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600)
                : -1;
  if (fd < 0) {
    std::fprintf(stderr, "%s", bytes.c_str());
    return;
  }
  ssize_t n;
  do {
    // One write call, repeated only when interrupted by a signal.
    n = write(fd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  close(fd);
}

void Sleep(DWORD milliseconds) {
  struct timespec ts;
  ts.tv_sec = milliseconds / 1000;
  ts.tv_nsec = (milliseconds % 1000) * 1000000L;
  // nanosleep stores the time still left in ts, so an interrupted sleep continues for only the
  // remainder.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

DWORD GetTickCount(void) { return hs::ticks(); }

void GetSystemTime(SYSTEMTIME* st) {
  if (!st) return;
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t;
  // UTC time; milliseconds come from the nanosecond part.
  gmtime_r(&ts.tv_sec, &t);
  fromTm(t, static_cast<int>(ts.tv_nsec / 1000000), st);
}

void GetLocalTime(SYSTEMTIME* st) {
  if (!st) return;
  useHandsetZone();
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t;
  // Local time in the handset zone set by useHandsetZone.
  localtime_r(&ts.tv_sec, &t);
  fromTm(t, static_cast<int>(ts.tv_nsec / 1000000), st);
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION* tz) {
  // A null pointer returns TIME_ZONE_ID_UNKNOWN without touching anything.
  if (!tz) return TIME_ZONE_ID_UNKNOWN;
  std::memset(tz, 0, sizeof *tz);
  useHandsetZone();
  tzset();  // a zone changed since the last call counts
  time_t now = time(nullptr);
  struct tm t;
  localtime_r(&now, &t);
  // Bias is the zone's standard bias whatever the season; daylight time adds DaylightBias to it. The shift is the
  // one in effect now, else the first found in the coming year.
  tz->Bias = static_cast<LONG>(timezone / 60);
  // timezone is in seconds west of UTC. Example: UTC+9 has timezone -32400, so Bias is -540.
  struct tm d = t;
  // Looks up to twelve months ahead, and only while the zone has daylight time and no daylight
  // month has been found yet.
  for (int month = 1; daylight && d.tm_isdst <= 0 && month <= 12; ++month) {
    time_t later = now + month * 2629746;  // a twelfth of a year
    localtime_r(&later, &d);
  }
  // Example: a UTC-5 zone has timezone 18000 and a daylight offset of -14400, giving -(3600)/60 =
  // -60.
  if (d.tm_isdst > 0) tz->DaylightBias = static_cast<LONG>(-(d.tm_gmtoff + timezone) / 60);
  // Names are cut to 31 units plus the terminator.
  std::u16string name = hs::utf8ToUtf16(tzname[0] ? tzname[0] : "");
  hs::u16copy(tz->StandardName, 32, name.c_str());
  std::u16string dname = hs::utf8ToUtf16(tzname[1] ? tzname[1] : "");
  hs::u16copy(tz->DaylightName, 32, dname.c_str());
  // Reports the season in effect now, not the one found by the loop.
  return t.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  // wDayOfWeek is not read, and the day is checked only against 31.
  if (!st || !ft || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 || st->wDay > 31 || st->wHour > 23 ||
      st->wMinute > 59 || st->wSecond > 59 || st->wMilliseconds > 999 || st->wYear < 1601) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  struct tm t {};
  t.tm_year = st->wYear - 1900;
  t.tm_mon = st->wMonth - 1;
  t.tm_mday = st->wDay;
  t.tm_hour = st->wHour;
  t.tm_min = st->wMinute;
  t.tm_sec = st->wSecond;
  time_t secs = timegm(&t);
  // Each second is 10000000 units and each millisecond 10000. Example: second zero of the Unix
  // epoch gives exactly kEpochDelta.
  int64_t v = static_cast<int64_t>(secs) * 10000000 + st->wMilliseconds * 10000ll + static_cast<int64_t>(kEpochDelta);
  setFileTime(ft, static_cast<uint64_t>(v));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
  if (!ft || !st) return FALSE;
  uint64_t v = fileTime(ft);
  // Division truncates toward zero, so negative values are moved down one second. Example: rel
  // -5000000 gives secs -1 and ms 500.
  int64_t rel = static_cast<int64_t>(v - kEpochDelta);
  time_t secs = static_cast<time_t>((static_cast<int64_t>(v) - static_cast<int64_t>(kEpochDelta)) / 10000000);
  if (rel < 0 && rel % 10000000) --secs;
  int ms = static_cast<int>(((static_cast<int64_t>(v) - static_cast<int64_t>(kEpochDelta)) - secs * 10000000ll) / 10000);
  struct tm t;
  gmtime_r(&secs, &t);
  fromTm(t, ms, st);
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* ft, FILETIME* local) {
  if (!ft || !local) return FALSE;
  // Adds the current offset in 100 ns units. Example: +9 hours adds 324000000000.
  setFileTime(local, fileTime(ft) + static_cast<uint64_t>(zoneOffsetSeconds() * 10000000ll));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* ft) {
  if (!ft || !local) return FALSE;
  // Subtracts the same current offset that FileTimeToLocalFileTime adds.
  setFileTime(ft, fileTime(local) - static_cast<uint64_t>(zoneOffsetSeconds() * 10000000ll));
  return TRUE;
}

}  // extern "C"
