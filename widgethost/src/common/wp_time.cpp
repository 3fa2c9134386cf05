// Widget port run-time: the clock, broken-down times in UTC and in the handset's standard time. The calendar and
// the local time are the toolkit port's, so widgets and the toolkit never disagree on a date.
#include <climits>

#include "jepclib_time.h"
#include "wp_platform.h"
#include "wp_runtime.h"

namespace {

struct tm timeRecord;  // filled by wp_localtime and wp_gmtime
int64_t lastMktimeMs;

// Any instant of the engine's range breaks down; one so far off that its year does not fit the record gives null.
struct tm* Split(int64_t seconds) { return jepBreakDown(seconds, &timeRecord) ? &timeRecord : nullptr; }

}  // namespace

int64_t wp_now_ms(void) {
    int64_t seconds = 0;
    int ms = 0;
    wpplat_system_time(&seconds, &ms);
    // Clocks that keep whole seconds only get a millisecond field from the ticks.
    if (ms == 0) ms = int(wpplat_tick_count() % 100);
    return seconds * 1000 + ms;
}

int64_t wp_now(void) { return wp_now_ms() / 1000; }

// Taken as UTC and not normalised: fields the platform's conversion would refuse give -1.
int64_t wp_mktime(const struct tm* t) { return jepSecondsOf(t); }

int64_t wp_mktime_ms(const struct tm* t) {
    lastMktimeMs = wp_mktime(t) * 1000;
    return lastMktimeMs;
}

int64_t wp_last_mktime_ms(void) { return lastMktimeMs; }

int wp_local_offset_minutes(int64_t) { return -wpplat_zone_bias_minutes(); }

struct tm* wp_localtime(int64_t seconds) {
    // Local standard time: daylight saving is not applied.
    int64_t offset = int64_t(wp_local_offset_minutes(seconds)) * 60;
    if ((offset > 0 && seconds > INT64_MAX - offset) || (offset < 0 && seconds < INT64_MIN - offset)) return nullptr;
    return Split(seconds + offset);
}

struct tm* wp_localtime_ms(int64_t ms) { return wp_localtime(ms / 1000); }

struct tm* wp_gmtime(int64_t seconds) { return Split(seconds); }

struct tm* wp_gmtime_ms(int64_t ms) { return wp_gmtime(ms / 1000); }

double wp_difftime(int64_t a, int64_t b) { return double(a) - double(b); }

float wp_difftime_float(int32_t a, int32_t b) { return float(a) - float(b); }

int64_t wp_time_to_filetime(int64_t seconds) { return (seconds + 11644473600LL) * 10000000LL; }

int wp_day_of_year(int year, int month, int day) {
    if (month < 1 || month > 12) return 0;
    return int(jepDaysFromCivil(year, month, day) - jepDaysFromCivil(year, 1, 1));
}
