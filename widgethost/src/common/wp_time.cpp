// Widget port run-time: the clock, broken-down times in UTC and in the device's standard time.
#include "wp_platform.h"
#include "wp_runtime.h"

namespace {

struct tm timeRecord;   // filled by wp_localtime and wp_gmtime
int64_t lastMktimeMs;

// Days since 1970-01-01 of a proleptic Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    int64_t era = (y >= 0 ? y : y - 399) / 400;
    int64_t yoe = y - era * 400;
    int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

bool IsLeap(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

struct tm* Split(int64_t seconds) {
    int64_t days = seconds / 86400;
    int64_t rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        days--;
    }
    // Civil date from the day number.
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int d = int(doy - (153 * mp + 2) / 5 + 1);
    int m = int(mp < 10 ? mp + 3 : mp - 9);
    int64_t y = yoe + era * 400 + (m <= 2);
    timeRecord = tm{};
    timeRecord.tm_sec = int(rest % 60);
    timeRecord.tm_min = int(rest / 60 % 60);
    timeRecord.tm_hour = int(rest / 3600);
    timeRecord.tm_mday = d;
    timeRecord.tm_mon = m - 1;
    timeRecord.tm_year = int(y - 1900);
    timeRecord.tm_wday = int(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
    timeRecord.tm_yday = wp_day_of_year(int(y), m, d);
    timeRecord.tm_isdst = 0;
    return &timeRecord;
}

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

int64_t wp_mktime(const struct tm* t) {
    // Taken as UTC and not normalised: fields the platform's conversion would
    // refuse give -1.
    if (!t || t->tm_mon < 0 || t->tm_mon > 11 || t->tm_hour < 0 || t->tm_hour > 23 || t->tm_min < 0 ||
        t->tm_min > 59 || t->tm_sec < 0 || t->tm_sec > 59) {
        return -1;
    }
    int64_t year = int64_t(t->tm_year) + 1900;
    if (year < 1601 || year > 30827 || t->tm_mday < 1 || t->tm_mday > DaysInMonth(year, t->tm_mon + 1)) return -1;
    return DaysFromCivil(year, t->tm_mon + 1, t->tm_mday) * 86400 + t->tm_hour * 3600 + t->tm_min * 60 + t->tm_sec;
}

int64_t wp_mktime_ms(const struct tm* t) {
    lastMktimeMs = wp_mktime(t) * 1000;
    return lastMktimeMs;
}

int64_t wp_last_mktime_ms(void) { return lastMktimeMs; }

struct tm* wp_localtime(int64_t seconds) {
    // Local standard time: daylight saving is not applied.
    return Split(seconds - int64_t(wpplat_zone_bias_minutes()) * 60);
}

struct tm* wp_localtime_ms(int64_t ms) { return wp_localtime(ms / 1000); }

struct tm* wp_gmtime(int64_t seconds) { return Split(seconds); }

struct tm* wp_gmtime_ms(int64_t ms) { return wp_gmtime(ms / 1000); }

double wp_difftime(int64_t a, int64_t b) { return double(a - b); }

float wp_difftime_float(int32_t a, int32_t b) { return float(a) - float(b); }

int64_t wp_time_to_filetime(int64_t seconds) { return (seconds + 11644473600LL) * 10000000LL; }

int wp_day_of_year(int year, int month, int day) {
    if (month < 1 || month > 12) return 0;
    return int(DaysFromCivil(year, month, day) - DaysFromCivil(year, 1, 1));
}
