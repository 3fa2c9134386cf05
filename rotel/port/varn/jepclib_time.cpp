// Runtime time functions: the handset clock for now, our own calendar arithmetic for the fields.
#include "jepclib_time.h"

#include <cstdint>

#include "windows.h"

namespace {
constexpr int64_t kFileTimeEpoch = 116444736000000000LL;  // 1601-01-01 to 1970-01-01 in 100 ns
constexpr int64_t kDay = 86400;
// Days from 1970-01-01 of the first and last day a system time can hold (1601-01-01, 30827-12-31).
constexpr int64_t kFirstDay = -134774;
constexpr int64_t kLastDay = 10540828;

struct tm g_record;

// Days since 1970-01-01 of a Gregorian date, and back (the civil calendar extended both ways).
int64_t daysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t* y, int* m, int* d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

struct tm* fill(int64_t seconds) {
  int64_t days = seconds >= 0 ? seconds / kDay : -((-seconds + kDay - 1) / kDay);
  if (days < kFirstDay || days > kLastDay) return nullptr;
  int64_t secs = seconds - days * kDay;
  int64_t year;
  int month, day;
  civilFromDays(days, &year, &month, &day);
  g_record = {};
  g_record.tm_sec = static_cast<int>(secs % 60);
  g_record.tm_min = static_cast<int>(secs / 60 % 60);
  g_record.tm_hour = static_cast<int>(secs / 3600);
  g_record.tm_mday = day;
  g_record.tm_mon = month - 1;
  g_record.tm_year = static_cast<int>(year - 1900);
  g_record.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  g_record.tm_yday = static_cast<int>(days - daysFromCivil(year, 1, 1));
  g_record.tm_isdst = 0;
  return &g_record;
}
}  // namespace

extern "C" {
time_t JEPCLIB_time(time_t* out) {
  SYSTEMTIME st;
  FILETIME ft;
  GetSystemTime(&st);
  if (!SystemTimeToFileTime(&st, &ft)) return out ? *out : 0;
  int64_t v = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  time_t t = static_cast<time_t>((v - kFileTimeEpoch) / 10000000);
  if (out) *out = t;
  return t;
}

struct tm* JEPCLIB_localtime(const time_t* t) {
  if (!t) return nullptr;
  TIME_ZONE_INFORMATION tz;
  GetTimeZoneInformation(&tz);
  // UTC = local + bias: local time is the instant less the bias.
  return fill(static_cast<int64_t>(*t) - static_cast<int64_t>(tz.Bias) * 60);
}

struct tm* JEPCLIB_gmtime(const time_t* t) { return t ? fill(static_cast<int64_t>(*t)) : nullptr; }

time_t JEPCLIB_mktime(struct tm* r) {
  if (!r) return -1;
  int64_t year = static_cast<int64_t>(r->tm_year) + 1900;
  if (year < 1601 || year > 30827 || r->tm_mon < 0 || r->tm_mon > 11 || r->tm_mday < 1 || r->tm_mday > 31 ||
      r->tm_hour < 0 || r->tm_hour > 23 || r->tm_min < 0 || r->tm_min > 59 || r->tm_sec < 0 || r->tm_sec > 59)
    return -1;
  int64_t days = daysFromCivil(year, r->tm_mon + 1, r->tm_mday);
  return static_cast<time_t>(((days * 24 + r->tm_hour) * 60 + r->tm_min) * 60 + r->tm_sec);
}
}
