// Tests of the widget port run-time and the engine port entries.
#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "jepclib_time.h"
#include "jspl_port.h"
#include "wp_runtime.h"

namespace {

// Comparison stops at the end of the shorter string, so a prefix compares equal, and the result is
// folded to -1, 0 or 1; a null string sorts before any other, and "b" against "A" is 1 because
// case is ignored.
TEST(WpRuntime, CaseInsensitiveCompareTreatsPrefixesAsEqual) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"JS", "json", 0}, {"abc", "abd", -1}, {"", "anything", 0}, {"Widget", "WIDGET", 0},
        {nullptr, "x", -1}, {"x", nullptr, 1}, {"b", "A", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(wp_stricmp(c.a, c.b), c.expected) << (c.a ? c.a : "null");
    EXPECT_EQ(wp_strnicmp("abX", "abY", 2), 0);
    EXPECT_EQ(wp_strnicmp("abX", "abY", 0), 0);
}

TEST(WpRuntime, NumbersAndCharacterClasses) {
    // Leading white space and one sign are skipped, digits are read into 64 bits and the first
    // other character ends the number; a sign with no digits gives 0.
    EXPECT_EQ(wp_atoll("  -12345678901x"), -12345678901LL);
    EXPECT_EQ(wp_atoll("\t+42"), 42);
    EXPECT_EQ(wp_atoll("-"), 0);
    EXPECT_EQ(wp_atoll(""), 0);
    EXPECT_EQ(wp_abs(-3), 3);
    // The sign bit is cleared, so -0.0 comes back as +0.0.
    EXPECT_FALSE(std::signbit(wp_fabs(-0.0)));
    EXPECT_EQ(wp_fabs(-2.5), 2.5);
    for (int c = 0; c < 256; c++) {
        EXPECT_EQ(wp_isspace(c) != 0, (c >= 9 && c <= 13) || c == 32) << c;
        EXPECT_EQ(wp_isprint(c) != 0, c >= 32 && c <= 126) << c;
    }
    EXPECT_EQ(wp_tolower(0xC7), 0xC7);  // no locale: bytes of Korean text stay
    EXPECT_EQ(wp_toupper('q'), 'Q');
    const char block[] = {'a', '\0', 'b'};
    // The search goes by the length given and not by the NUL at index 1.
    EXPECT_EQ(wp_memchr(block, 'b', 3), block + 2);
    EXPECT_EQ(wp_memchr(block, 'b', 2), nullptr);
}

// The engine port's character classes are ASCII only, each class its own: checked for every byte against the
// classes written out here, with a locale other than "C" in force.
TEST(JsplPort, CharacterClassesAreAsciiOnly) {
    // A UTF-8 locale is put in force so that any class that followed the locale would differ from
    // the ASCII sets below; "C" is put back at the end for later tests.
    std::setlocale(LC_CTYPE, "C.UTF-8");
    // Byte 0 is excluded because strchr finds a set's terminator for it.
    auto in = [](int c, const char* set) { return c > 0 && c < 128 && std::strchr(set, c) != nullptr; };
    const char* digits = "0123456789";
    const char* lower = "abcdefghijklmnopqrstuvwxyz";
    const char* upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int c = 0; c < 256; c++) {
        bool letter = in(c, lower) || in(c, upper);
        EXPECT_EQ(jspl_isdigit(c) != 0, in(c, digits)) << c;
        EXPECT_EQ(jspl_isalpha(c) != 0, letter) << c;
        EXPECT_EQ(jspl_isalnum(c) != 0, letter || in(c, digits)) << c;
        EXPECT_EQ(jspl_isxdigit(c) != 0, in(c, digits) || in(c, "abcdefABCDEF")) << c;
        EXPECT_EQ(jspl_isspace(c) != 0, in(c, "\t\n\v\f\r ")) << c;
        EXPECT_EQ(jspl_isprint(c) != 0, c >= 32 && c <= 126) << c;
        EXPECT_EQ(jspl_tolower(c), in(c, upper) ? lower[c - 'A'] : c) << c;
        EXPECT_EQ(jspl_toupper(c), in(c, lower) ? upper[c - 'a'] : c) << c;
    }
    std::setlocale(LC_CTYPE, "C");
}

// Each maths entry computes its own function (values an exchanged pair would not give).
TEST(JsplPort, MathsEntries) {
    struct Case {
        const char* name;
        double got, expected;
    } cases[] = {
        {"sin", jspl_sin(M_PI / 2), 1},          {"cos", jspl_cos(M_PI), -1},
        {"tan", jspl_tan(M_PI / 4), 1},          {"asin", jspl_asin(1), M_PI / 2},
        {"acos", jspl_acos(-1), M_PI},           {"atan", jspl_atan(1), M_PI / 4},
        {"atan2", jspl_atan2(1, -1), 3 * M_PI / 4}, {"pow", jspl_pow(2, 10), 1024},
        {"sqrt", jspl_sqrt(2.25), 1.5},          {"log10", jspl_log10(1000), 3},
        {"fmod", jspl_fmod(-7, 3), -1},          {"ceil", jspl_ceil(-1.5), -1},
        {"exp", jspl_exp(1), M_E},               {"floor", jspl_floor(-1.5), -2},
        {"log", jspl_log(M_E * M_E), 2},
    };
    // Each value must be within 1e-12 of its exact answer.
    for (const Case& c : cases) EXPECT_NEAR(c.got, c.expected, 1e-12) << c.name;
    jspl_srand(7);
    int first = jspl_rand();
    jspl_srand(7);
    EXPECT_EQ(jspl_rand(), first);
}

TEST(WpRuntime, MemoryIsZeroFilledAndLargeProductsFail) {
    auto* p = static_cast<unsigned char*>(wp_malloc(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; i++) EXPECT_EQ(p[i], 0);
    wp_free(p);
    // The product is 0x100000000 bytes (4 GiB), and the call gives null for it.
    EXPECT_EQ(jspl_calloc(0x10000, 0x10000), nullptr);
    void* q = jspl_calloc(4, 8);
    EXPECT_NE(q, nullptr);
    jspl_free(q);
    char* copy = wp_strdup("copy");
    EXPECT_STREQ(copy, "copy");
    wp_free(copy);
    EXPECT_GT(wp_get_total_memory(), 0u);
}

TEST(WpRuntime, DebugOutputIsSilentUntilSwitchedOn) {
    EXPECT_EQ(wp_get_debug_output(), 0);
    // While debug output is off, printing returns -1; once on, it returns the 8 characters of
    // "shown 2\n".
    EXPECT_EQ(wp_printf("hidden %d\n", 1), -1);
    wp_set_debug_output(1);
    EXPECT_EQ(wp_printf("shown %d\n", 2), 8);
    wp_set_debug_output(0);
    char out[16];
    EXPECT_EQ(wp_sprintf(out, "%s-%d", "ab", 5), 4);
    EXPECT_STREQ(out, "ab-5");
    std::string longText(6000, 'x');
    std::string big(6000, '\0');
    // Only 5119 of the 6000 characters are written and counted.
    EXPECT_EQ(wp_sprintf(&big[0], "%s", longText.c_str()), 5119);  // cut at the staging buffer
}

TEST(WpRuntime, BrokenDownTimes) {
    // The epoch is 1 January 1970, a Thursday (weekday 4).
    struct tm* t = wp_gmtime(0);
    EXPECT_EQ(t->tm_year, 70);
    EXPECT_EQ(t->tm_mday, 1);
    EXPECT_EQ(t->tm_wday, 4);
    EXPECT_EQ(t->tm_yday, 0);
    // The instants are the epoch, 29 February 2000, 5 March 2010 at noon and the day before the
    // epoch; each must survive gmtime and then mktime unchanged.
    for (int64_t seconds : {int64_t(0), int64_t(951782400), int64_t(1267790400), int64_t(-86400)}) {
        struct tm copy = *wp_gmtime(seconds);
        EXPECT_EQ(wp_mktime(&copy), seconds);
    }
    struct tm bad = *wp_gmtime(0);
    // A month of 12 or a day of 0 is refused with -1 rather than carried into the next field.
    bad.tm_mon = 12;
    EXPECT_EQ(wp_mktime(&bad), -1);
    bad = *wp_gmtime(0);
    bad.tm_mday = 0;
    EXPECT_EQ(wp_mktime(&bad), -1);
    // 11644473600 seconds from 1601 to 1970, in units of 100 ns.
    EXPECT_EQ(wp_time_to_filetime(0), 116444736000000000LL);
    // In the leap year 2000, 31 + 29 = 60 days come before 1 March.
    EXPECT_EQ(wp_day_of_year(2000, 3, 1), 60);
    EXPECT_EQ(wp_difftime(10, 4), 6.0);
    // 1262304000000 ms is the start of 2010 in UTC.
    EXPECT_GT(wp_now_ms(), int64_t(1262304000000));

    // "KST-9" is nine hours east of UTC, so the epoch reads as 09:00.
    setenv("TZ", "KST-9", 1);
    EXPECT_EQ(wp_localtime(0)->tm_hour, 9);
    EXPECT_EQ(jspl_localtime(0)->tm_isdst, 0);
    setenv("TZ", "UTC", 1);
    EXPECT_EQ(wp_localtime(0)->tm_hour, 0);
}

// Widgets and the toolkit read one local time, the handset's standard time: the same fields for every instant the
// toolkit can break down, and the same offset, in zones with a half-hour offset and with daylight saving (not
// applied, even while it is in effect).
TEST(WpRuntime, LocalTimeIsTheToolkits) {
    struct Zone {
        const char* tz;
        int offsetMinutes;
    } zones[] = {{"KST-9", 540}, {"Asia/Kolkata", 330}, {"America/New_York", -300},
                 {"KST-9KDT,0/0,J365/25", 540}, {"UTC", 0}};
    const int64_t instants[] = {0, -11644473600LL + 86400, 1626000000000LL / 1000, 951782400, 910692730085LL - 60};
    for (const Zone& z : zones) {
        setenv("TZ", z.tz, 1);
        for (int64_t t : instants) {
            // The offset is the standard one at every instant: New York stays at -300 even in
            // July, and the rule with daylight saving still gives 540.
            EXPECT_EQ(wp_local_offset_minutes(t), z.offsetMinutes) << z.tz;
            struct tm ours = *wp_localtime(t);
            time_t tt = time_t(t);
            const struct tm* toolkit = JEPCLIB_localtime(&tt);
            ASSERT_NE(toolkit, nullptr) << z.tz << " " << t;
            // The comparison covers struct tm from its start through tm_isdst, so that field too
            // must agree.
            EXPECT_EQ(std::memcmp(&ours, toolkit, offsetof(struct tm, tm_isdst) + sizeof(int)), 0) << z.tz << " " << t;
            // The local fields equal the UTC breakdown shifted by the zone's fixed offset.
            struct tm utc = *wp_gmtime(t + int64_t(z.offsetMinutes) * 60);
            EXPECT_EQ(std::memcmp(&ours, &utc, offsetof(struct tm, tm_isdst) + sizeof(int)), 0) << z.tz << " " << t;
        }
    }
    // Beyond the toolkit's years the widget side still breaks dates down; where the year field ends it stops.
    setenv("TZ", "KST-9", 1);
    // 8.64e12 seconds is 100 million days after the epoch, which falls in year 275760.
    ASSERT_NE(wp_localtime(int64_t(8.64e12)), nullptr);
    EXPECT_EQ(wp_localtime(int64_t(8.64e12))->tm_year + 1900, 275760);
    // At the ends of the 64-bit range the year no longer fits and null comes back.
    EXPECT_EQ(wp_localtime(INT64_MAX), nullptr);
    EXPECT_EQ(wp_localtime(INT64_MIN), nullptr);
}

TEST(JsplPort, KoreanStrftime) {
    // Friday 5 March 2010, 09:07:03.
    struct tm t{};
    t.tm_year = 110;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_wday = 5;
    t.tm_hour = 9;
    t.tm_min = 7;
    t.tm_sec = 3;
    struct Case {
        const char* format;
        const char* expected;
    } cases[] = {
        {"%Y", "2010"},
        {"%d", "05"},
        {"%e", "5"},
        {"%x", "03/05/10"},
        {"%X", "09:07:03"},
        {"%a", "\xB1\xDD"},        // Friday
        {"%b", "3\xBF\xF9"},       // March
        {"%Z %%", "KST %"},
        {"%#H:%M %q!", "09:07 !"},  // # is skipped, unknown conversions give nothing
        {"%c", "2010\xB3\xE2 3\xBF\xF9 5\xC0\xCF 09:07:03 (KST)"},
    };
    for (const Case& c : cases) {
        char out[64];
        EXPECT_EQ(jspl_strftime(out, sizeof out, c.format, &t), std::strlen(c.expected)) << c.format;
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    // With tm_isdst set, %Z gives the daylight name instead.
    t.tm_isdst = 1;
    char out[8];
    EXPECT_EQ(jspl_strftime(out, sizeof out, "%Z", &t), 3u);
    EXPECT_STREQ(out, "KDT");
    std::memset(out, 'X', sizeof out);
    // "2010" needs 5 bytes with its terminator; with 4 the result is 0 and an empty string.
    EXPECT_EQ(jspl_strftime(out, 4, "%Y", &t), 0u);  // no room for the terminator
    EXPECT_STREQ(out, "");                           // and no cut text left unterminated
    std::memset(out, 'X', sizeof out);
    // "ab20102010" needs 11 bytes, more than the 8 given.
    EXPECT_EQ(jspl_strftime(out, sizeof out, "ab%Y%Y", &t), 0u);
    EXPECT_STREQ(out, "");
    // Five bytes hold "2010" and its terminator, so all 4 characters are written.
    EXPECT_EQ(jspl_strftime(out, 5, "%Y", &t), 4u);
}

}  // namespace
