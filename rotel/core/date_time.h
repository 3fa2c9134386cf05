// Date/time values: seconds since 1900 UTC, with their own Gregorian and Korean lunar calendars for 1900-2099.
#pragma once
#include <cstdint>
#include <ctime>

#include "jeppl_memory.h"
#include "time_span.h"

class TDateTime {
 public:
  JEP_TOOLKIT_ALLOCATION

  static constexpr int64_t kUnixEpoch = 2208988800LL;  // 1970-01-01 in seconds since 1900-01-01

  TDateTime() : m_seconds(0) {}
  explicit TDateTime(int64_t seconds) : m_seconds(seconds) {}
  TDateTime(const TDateTime& other) = default;
  // Local time (month 1-12); the daylight-saving flag (-1: not stated) does not enter the arithmetic. Fields are
  // not validated.
  TDateTime(int year, int month, int day, int hour, int minute, int second, int daylightSaving = -1);
  virtual ~TDateTime() = default;

  static TDateTime now();
  int64_t getValue() const { return m_seconds; }
  TDateTime& operator=(const TDateTime& other) = default;
  TDateTime& operator=(int64_t seconds) {
    m_seconds = seconds;
    return *this;
  }

  // Local broken-down time; false for a null record or a value before 1900-01-01 local time. Sets the nine
  // standard fields only.
  bool getTm(struct tm* record) const;
  int getYear() const;
  int getMonth() const;
  int getDay() const;
  int getHour() const;
  int getMinute() const;
  int getSecond() const;
  int getDayOfWeek() const;
  // Offset (0-6) from the first of the month to the last day of the month's first week, for weeks that start on
  // Sunday and on Monday.
  int getFirstWeekLastDay() const;
  int getFirstWeekLastDayMonday() const;

  TDateTime operator+(const TTimeSpan& span) const;
  TDateTime operator-(const TTimeSpan& span) const;
  TTimeSpan operator-(const TDateTime& other) const;
  TDateTime& operator+=(const TTimeSpan& span);
  TDateTime& operator-=(const TTimeSpan& span);
  // The counts compared as unsigned 64-bit numbers.
  bool operator==(const TDateTime& o) const { return m_seconds == o.m_seconds; }
  bool operator!=(const TDateTime& o) const { return m_seconds != o.m_seconds; }
  bool operator<(const TDateTime& o) const { return u() < o.u(); }
  bool operator>(const TDateTime& o) const { return u() > o.u(); }
  bool operator<=(const TDateTime& o) const { return u() <= o.u(); }
  bool operator>=(const TDateTime& o) const { return u() >= o.u(); }

  // The lunar date of this value's local day (local years 1900-2099).
  bool toLunarDate(int* year, int* month, int* day, bool* leap) const;
  // Local midnight of a lunar date (lunar years 1900-2099, months 1-12; with `leap` the month must have a leap
  // month after it). The day is not checked against the month's length.
  static bool fromLunarDate(int year, int month, int day, bool leap, TDateTime* out);

  static int getDaysInMonth(int year, int month);
  static bool isValidDateTime(int year, int month, int day, int hour, int minute, int second);

  // Seconds since 1900-01-01 of a broken-down record's own clock; -1 outside the years 1900-2099.
  static int64_t tmToSeconds(const struct tm& record);
  // UTC minus local time in seconds (-32400 for UTC+9), computed at the first conversion after program start or
  // after a reset.
  static int32_t localOffset();
  static void resetLocalOffset();

 private:
  uint64_t u() const { return static_cast<uint64_t>(m_seconds); }
  static bool utcToLocalTm(int64_t seconds, struct tm* out);
  int64_t m_seconds;
};
