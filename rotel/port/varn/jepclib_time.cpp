// Runtime time functions: the handset clock and zone through the platform, our own calendar arithmetic for the
// fields. The widget runtime's time functions use the same calendar and the same local time.
#include "jepclib_time.h"

#include <climits>

#include "windows.h"

namespace {
constexpr int64_t kFileTimeEpoch = 116444736000000000LL;  // 1601-01-01 to 1970-01-01 in 100 ns
constexpr int64_t kDay = 86400;
// Days from 1970-01-01 of the first and last day a system time can hold (1601-01-01, 30827-12-31).
constexpr int64_t kFirstDay = -134774;
constexpr int64_t kLastDay = 10540828;

struct tm g_record;

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

bool isLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int64_t y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && isLeap(y) ? 29 : kDays[m - 1];
}

struct tm* fillInRange(int64_t seconds) {
  int64_t days = floorDiv(seconds, kDay);
  if (days < kFirstDay || days > kLastDay) return nullptr;
  return jepBreakDown(seconds, &g_record) ? &g_record : nullptr;
}
}  // namespace

int64_t jepDaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void jepCivilFromDays(int64_t z, int64_t* y, int* m, int* d) {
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

bool jepBreakDown(int64_t seconds, struct tm* out) {
  // Days as far as the year field can go keep every step below within 64 bits.
  constexpr int64_t kMaxDays = int64_t(INT_MAX) * 366;
  int64_t days = floorDiv(seconds, kDay);
  if (!out || days > kMaxDays || days < -kMaxDays) return false;
  int64_t secs = seconds - days * kDay;
  int64_t year;
  int month, day;
  jepCivilFromDays(days, &year, &month, &day);
  if (year - 1900 > INT_MAX || year - 1900 < INT_MIN) return false;
  *out = {};
  out->tm_sec = static_cast<int>(secs % 60);
  out->tm_min = static_cast<int>(secs / 60 % 60);
  out->tm_hour = static_cast<int>(secs / 3600);
  out->tm_mday = day;
  out->tm_mon = month - 1;
  out->tm_year = static_cast<int>(year - 1900);
  out->tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out->tm_yday = static_cast<int>(days - jepDaysFromCivil(year, 1, 1));
  out->tm_isdst = 0;
  return true;
}

int64_t jepSecondsOf(const struct tm* r) {
  if (!r) return -1;
  int64_t year = static_cast<int64_t>(r->tm_year) + 1900;
  if (year < 1601 || year > 30827 || r->tm_mon < 0 || r->tm_mon > 11 || r->tm_mday < 1 ||
      r->tm_mday > daysInMonth(year, r->tm_mon + 1) || r->tm_hour < 0 || r->tm_hour > 23 || r->tm_min < 0 ||
      r->tm_min > 59 || r->tm_sec < 0 || r->tm_sec > 59)
    return -1;
  int64_t days = jepDaysFromCivil(year, r->tm_mon + 1, r->tm_mday);
  return ((days * 24 + r->tm_hour) * 60 + r->tm_min) * 60 + r->tm_sec;
}

int jepStandardBiasMinutes() {
  TIME_ZONE_INFORMATION tz;
  if (GetTimeZoneInformation(&tz) == TIME_ZONE_ID_UNKNOWN) return 0;
  return static_cast<int>(tz.Bias + tz.StandardBias);
}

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
  // UTC = local + bias: local time is the instant less the bias.
  return fillInRange(static_cast<int64_t>(*t) - static_cast<int64_t>(jepStandardBiasMinutes()) * 60);
}

struct tm* JEPCLIB_gmtime(const time_t* t) { return t ? fillInRange(static_cast<int64_t>(*t)) : nullptr; }

time_t JEPCLIB_mktime(struct tm* r) { return static_cast<time_t>(jepSecondsOf(r)); }
}
