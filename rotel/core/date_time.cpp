// Gregorian arithmetic of the toolkit's date/time value and its Korean lunar calendar.
#include "date_time.h"

#include <climits>

#include "jepclib_time.h"
#include "lunar_calendar.h"

namespace {
// Row 1 holds leap years. Entry m is the number of days before 0-based month m, minus one, so
// adding a 1-based day of the month gives a 0-based day of the year; index 12 is the year's last
// day.
constexpr int kDaysBefore[2][13] = {
    {-1, 30, 58, 89, 119, 150, 180, 211, 242, 272, 303, 333, 364},
    {-1, 30, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365},
};
constexpr int64_t kDay = 86400;
constexpr int64_t kFourYears = 126230400;  // 1461 days
constexpr int64_t kLeapYear = 31622400;
constexpr int64_t kCommonYear = 31536000;
constexpr int kFirstLunarYear = 1900;
constexpr int kLastLunarYear = 2099;

// Seconds to add to local clock fields to get UTC; they are recomputed on the first localOffset
// call and again after each resetLocalOffset.
int32_t g_offset = 0;
bool g_offsetStale = true;

int64_t wrapAdd(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t wrapSub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }

// The first day of lunar 1900 at local midnight.
TDateTime lunarReference() { return TDateTime(1900, 1, 31, 0, 0, 0, -1); }
int yearIndex(int lunarYear) { return lunarYear - lunar_calendar::kFirstYear; }
}  // namespace

int64_t TDateTime::tmToSeconds(const struct tm& r) {
  int64_t y = r.tm_year;
  int64_t m = r.tm_mon;
  // Only tm_year 0 to 199 (1900 to 2099) is accepted. A month out of range is folded into the
  // year, so tm_mon -1 in tm_year 100 becomes tm_mon 11 of year 99, December 1999.
  if (y < 0 || y > 199) return -1;
  if (m < 0 || m > 11) {
    y += m / 12;
    m %= 12;
    if (m < 0) {
      m += 12;
      y -= 1;
    }
    if (y < 0 || y > 199) return -1;
  }
  // Leap days before year y are (y - 1) / 4, which keeps 1900 common, and the next line adds the
  // current year's leap day from March on. For 1900-03-01 this gives 58, then 59 days once the day
  // of the month is added.
  int64_t days = y * 365 + (y > 0 ? (y - 1) / 4 : 0) + kDaysBefore[0][m];
  if (y != 0 && y % 4 == 0 && m >= 2) ++days;
  return (((days + r.tm_mday) * 24 + r.tm_hour) * 60 + r.tm_min) * 60 + r.tm_sec;
}

int32_t TDateTime::localOffset() {
  if (g_offsetStale) {
    // Cleared before computing, so a failed conversion is also kept, as offset 0, until
    // resetLocalOffset.
    g_offsetStale = false;
    g_offset = 0;
    time_t t = JEPCLIB_time(nullptr);
    const struct tm* local = JEPCLIB_localtime(&t);
    if (local) {
      // localtime and gmtime may hand back the same static record, so the local fields are copied
      // before gmtime runs.
      struct tm localCopy = *local;
      const struct tm* utc = JEPCLIB_gmtime(&t);
      int64_t lt = tmToSeconds(localCopy);
      int64_t ut = utc ? tmToSeconds(*utc) : -1;
      // UTC fields minus local fields: a zone nine hours ahead of UTC gives -32400.
      if (lt >= 0 && ut >= 0) g_offset = static_cast<int32_t>(ut - lt);
    }
  }
  return g_offset;
}

void TDateTime::resetLocalOffset() { g_offsetStale = true; }

TDateTime::TDateTime(int year, int month, int day, int hour, int minute, int second, int daylightSaving) {
  struct tm r = {};
  r.tm_year = year - 1900;
  r.tm_mon = month - 1;
  r.tm_mday = day;
  r.tm_hour = hour;
  r.tm_min = minute;
  r.tm_sec = second;
  r.tm_isdst = daylightSaving;
  // Adding the offset turns local clock fields into UTC seconds since 1900; tm_isdst is filled in,
  // but tmToSeconds does not read it.
  m_seconds = wrapAdd(tmToSeconds(r), localOffset());
}

TDateTime TDateTime::now() { return TDateTime(static_cast<int64_t>(JEPCLIB_time(nullptr)) + kUnixEpoch); }

bool TDateTime::utcToLocalTm(int64_t seconds, struct tm* out) {
  int64_t t = wrapSub(seconds, localOffset());
  if (t < 0) return false;
  // A year the record cannot hold is refused before the cycle count is formed, so t + kDay cannot overflow.
  constexpr int64_t kLastCycle = (INT_MAX - 1900) / 4 - 1;
  if (t / kFourYears > kLastCycle) return false;
  // Each four-year block from 1904 on starts with a leap year, but 1900 to 1903 has no leap day,
  // so a day is added before dividing and taken back for q from 1. For example, t = 1460 days
  // gives q = 1 and r = 0 (1904-01-01), while t = 1459 days gives q = 0, year 3, day 364.
  int64_t q = (t + kDay) / kFourYears;
  if (q > kLastCycle) return false;
  int64_t r = t - q * kFourYears + (q >= 1 ? kDay : 0);
  int64_t year = 4 * q;
  int64_t first = q >= 1 ? kLeapYear : kCommonYear;
  bool leap = q >= 1;
  if (r >= first) {
    year += 1;
    r -= first;
    leap = false;
    for (int i = 0; i < 2 && r >= kCommonYear; ++i) {
      year += 1;
      r -= kCommonYear;
    }
  }
  int yday = static_cast<int>(r / kDay);
  int64_t secs = r % kDay;
  const int* table = kDaysBefore[leap ? 1 : 0];
  // The search stops at the first month whose last day of the year is at or after yday; yday 31 in
  // a common year stops at i = 2, which is February 1.
  int i = 1;
  while (i < 12 && table[i] < yday) ++i;
  struct tm rec = {};
  rec.tm_sec = static_cast<int>(secs % 60);
  rec.tm_min = static_cast<int>(secs / 60 % 60);
  rec.tm_hour = static_cast<int>(secs / 3600);
  rec.tm_mday = yday - table[i - 1];
  rec.tm_mon = i - 1;
  rec.tm_year = static_cast<int>(year);
  // Day 0, 1900-01-01, gives 1, so 0 is Sunday with 1900-01-01 a Monday.
  rec.tm_wday = static_cast<int>((t / kDay + 1) % 7);
  rec.tm_yday = yday;
  rec.tm_isdst = 0;
  *out = rec;
  return true;
}

bool TDateTime::getTm(struct tm* record) const {
  if (!record) return false;
  struct tm r;
  if (!utcToLocalTm(m_seconds, &r)) return false;
  // The fields are copied one by one, so any other members of the caller's record are left
  // untouched.
  record->tm_sec = r.tm_sec;
  record->tm_min = r.tm_min;
  record->tm_hour = r.tm_hour;
  record->tm_mday = r.tm_mday;
  record->tm_mon = r.tm_mon;
  record->tm_year = r.tm_year;
  record->tm_wday = r.tm_wday;
  record->tm_yday = r.tm_yday;
  record->tm_isdst = r.tm_isdst;
  return true;
}

namespace {
// One field of the local time, or -1.
template <class F>
int field(const TDateTime& d, F f) {
  struct tm r;
  return d.getTm(&r) ? f(r) : -1;
}
}  // namespace

int TDateTime::getYear() const { return field(*this, [](const tm& r) { return r.tm_year + 1900; }); }
int TDateTime::getMonth() const { return field(*this, [](const tm& r) { return r.tm_mon + 1; }); }
int TDateTime::getDay() const { return field(*this, [](const tm& r) { return r.tm_mday; }); }
int TDateTime::getHour() const { return field(*this, [](const tm& r) { return r.tm_hour; }); }
int TDateTime::getMinute() const { return field(*this, [](const tm& r) { return r.tm_min; }); }
int TDateTime::getSecond() const { return field(*this, [](const tm& r) { return r.tm_sec; }); }
int TDateTime::getDayOfWeek() const { return field(*this, [](const tm& r) { return r.tm_wday; }); }
int TDateTime::getFirstWeekLastDay() const {
  // Gives the zero-based day of the month of the first Saturday: a month that starts on a Sunday
  // gives 6, and one that starts on a Saturday gives 0.
  return field(*this, [](const tm& r) { return (r.tm_mday - r.tm_wday + 12) % 7; });
}
int TDateTime::getFirstWeekLastDayMonday() const {
  // The same with weeks that start on Monday and Sunday counted as 7: a month that starts on a
  // Monday gives 6.
  return field(*this, [](const tm& r) { return (r.tm_mday - (r.tm_wday == 0 ? 7 : r.tm_wday) + 13) % 7; });
}

TDateTime TDateTime::operator+(const TTimeSpan& span) const { return TDateTime(wrapAdd(m_seconds, span.getValue())); }
TDateTime TDateTime::operator-(const TTimeSpan& span) const { return TDateTime(wrapSub(m_seconds, span.getValue())); }
TTimeSpan TDateTime::operator-(const TDateTime& other) const { return TTimeSpan(wrapSub(m_seconds, other.m_seconds)); }
TDateTime& TDateTime::operator+=(const TTimeSpan& span) { return *this = *this + span; }
TDateTime& TDateTime::operator-=(const TTimeSpan& span) { return *this = *this - span; }

int TDateTime::getDaysInMonth(int year, int month) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  // Uses the full Gregorian rule, so February has 29 days in 2000 and 28 in 1900.
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

bool TDateTime::isValidDateTime(int year, int month, int day, int hour, int minute, int second) {
  return year >= 1970 && year <= 2038 && month >= 1 && month <= 12 && day >= 1 && day <= getDaysInMonth(year, month) &&
         hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

bool TDateTime::toLunarDate(int* year, int* month, int* day, bool* leap) const {
  struct tm r;
  if (!getTm(&r)) return false;
  int gy = r.tm_year + 1900;
  if (gy < kFirstLunarYear || gy > kLastLunarYear) return false;
  // Counting from local midnight of the same date keeps the hour of day from changing the day
  // count.
  TDateTime midnight(gy, r.tm_mon + 1, r.tm_mday, 0, 0, 0, -1);
  int days = (midnight - lunarReference()).getDays();
  int yi, slot, leapSlot = -1;
  if (days >= 0) {
    yi = yearIndex(kFirstLunarYear);
    while (yi < lunar_calendar::kYearCount && days >= lunar_calendar::yearLength(yi)) days -= lunar_calendar::yearLength(yi++);
    if (yi >= lunar_calendar::kYearCount) return false;
    for (slot = 0; slot < lunar_calendar::kSlots; ++slot) {
      if (lunar_calendar::isLeapSlot(yi, slot)) leapSlot = slot;
      int len = lunar_calendar::monthLength(yi, slot);
      if (len > days) break;
      days -= len;
    }
    if (slot == lunar_calendar::kSlots) return false;
  } else {
    // The first days of 1900 lie in the last month of lunar 1899.
    yi = yearIndex(kFirstLunarYear - 1);
    slot = lunar_calendar::isLeapSlot(yi, 12) ? 12 : 11;
    if (slot == 12) leapSlot = 12;
    while (slot > 0 && days + lunar_calendar::monthLength(yi, slot) < 0) days += lunar_calendar::monthLength(yi, slot--);
    days += lunar_calendar::monthLength(yi, slot);
  }
  // Once a leap slot has been passed, slots run one ahead of month numbers: with leap slot 5, slot
  // 4 is month 5, slot 5 is the leap month 5, and slot 6 is month 6.
  int m = leapSlot >= 0 ? slot : slot + 1;
  if (year) *year = yi + lunar_calendar::kFirstYear;
  if (month) *month = m;
  if (day) *day = days + 1;
  if (leap) *leap = m == leapSlot;
  return true;
}

bool TDateTime::fromLunarDate(int year, int month, int day, bool leap, TDateTime* out) {
  if (year < kFirstLunarYear || year > kLastLunarYear || month < 1 || month > 12) return false;
  int yi = yearIndex(year);
  if (leap && !lunar_calendar::isLeapSlot(yi, month)) return false;
  int64_t days = 0;
  for (int y = yearIndex(kFirstLunarYear); y < yi; ++y) days += lunar_calendar::yearLength(y);
  // n counts the slots to skip and grows by one for each leap slot passed: with leap slot 5 and
  // month 7, n goes from 6 to 7, so slots 0 to 6 are summed.
  int n = leap ? month : month - 1;
  for (int slot = 0; slot < n && slot < lunar_calendar::kSlots; ++slot) {
    days += lunar_calendar::monthLength(yi, slot);
    if (lunar_calendar::isLeapSlot(yi, slot)) ++n;  // a leap month is not a numbered month
  }
  // A leap slot just before the wanted month is skipped as well, so with leap slot 5, month 6 sums
  // slots 0 to 5.
  if (!leap && n < lunar_calendar::kSlots && lunar_calendar::isLeapSlot(yi, n)) days += lunar_calendar::monthLength(yi, n);
  days += static_cast<int64_t>(day) - 1;
  if (out) *out = lunarReference() + TTimeSpan(days * kDay);
  return true;
}
