// Time functions of the toolkit's runtime layer, over the handset's system clock and time-zone bias, and the one
// civil calendar and notion of local time that the toolkit and the widget runtime share.
#pragma once
#include <cstdint>
#include <ctime>

extern "C" {
// Seconds since 1970-01-01 UTC; also stored through `out` when it is not null. When the clock cannot be read the
// value already at `out` is returned (0 without one).
time_t JEPCLIB_time(time_t* out);
// Broken-down time in local standard time (the device's bias, no daylight saving) and in UTC, in one static record
// that each call overwrites; null for a null argument or a time outside the years 1601-30827.
struct tm* JEPCLIB_localtime(const time_t* t);
struct tm* JEPCLIB_gmtime(const time_t* t);
// A broken-down time taken as UTC, neither normalised nor zone-adjusted; -1 for fields the clock cannot hold.
time_t JEPCLIB_mktime(struct tm* record);
}

// Days since 1970-01-01 of a date of the Gregorian calendar extended both ways (month 1-12), and back.
int64_t jepDaysFromCivil(int64_t year, int month, int day);
void jepCivilFromDays(int64_t days, int64_t* year, int* month, int* day);
// Breaks seconds since 1970 into `out` (all nine fields, daylight flag 0), for any instant whose year fits the
// record; false, `out` untouched, for one that does not.
bool jepBreakDown(int64_t seconds, struct tm* out);
// Seconds since 1970 of a broken-down time taken as UTC, or -1 when a field lies outside what the handset's clock
// can hold (years 1601-30827, no day past its month's end): no field is normalised.
int64_t jepSecondsOf(const struct tm* record);
// The handset's local time: the bias of its time zone in minutes (UTC = local + bias), standard time. The handset
// keeps one set of rules for its zone, so every instant, however far off, has this one standard bias.
int jepStandardBiasMinutes();
