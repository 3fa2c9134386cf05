// Time functions of the toolkit's runtime layer, over the handset's system clock and time-zone bias.
#pragma once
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
