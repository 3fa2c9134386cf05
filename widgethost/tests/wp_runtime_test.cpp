// Tests of the widget port run-time and the engine port entries.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>

#include "jspl_port.h"
#include "wp_runtime.h"

namespace {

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
    EXPECT_EQ(wp_atoll("  -12345678901x"), -12345678901LL);
    EXPECT_EQ(wp_atoll("\t+42"), 42);
    EXPECT_EQ(wp_atoll("-"), 0);
    EXPECT_EQ(wp_atoll(""), 0);
    EXPECT_EQ(wp_abs(-3), 3);
    EXPECT_FALSE(std::signbit(wp_fabs(-0.0)));
    EXPECT_EQ(wp_fabs(-2.5), 2.5);
    for (int c = 0; c < 256; c++) {
        EXPECT_EQ(wp_isspace(c) != 0, (c >= 9 && c <= 13) || c == 32) << c;
        EXPECT_EQ(wp_isprint(c) != 0, c >= 32 && c <= 126) << c;
    }
    EXPECT_EQ(wp_tolower(0xC7), 0xC7);  // no locale: bytes of Korean text stay
    EXPECT_EQ(wp_toupper('q'), 'Q');
    const char block[] = {'a', '\0', 'b'};
    EXPECT_EQ(wp_memchr(block, 'b', 3), block + 2);
    EXPECT_EQ(wp_memchr(block, 'b', 2), nullptr);
}

TEST(WpRuntime, MemoryIsZeroFilledAndLargeProductsFail) {
    auto* p = static_cast<unsigned char*>(wp_malloc(64));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 64; i++) EXPECT_EQ(p[i], 0);
    wp_free(p);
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
    EXPECT_EQ(wp_printf("hidden %d\n", 1), -1);
    wp_set_debug_output(1);
    EXPECT_EQ(wp_printf("shown %d\n", 2), 8);
    wp_set_debug_output(0);
    char out[16];
    EXPECT_EQ(wp_sprintf(out, "%s-%d", "ab", 5), 4);
    EXPECT_STREQ(out, "ab-5");
    std::string longText(6000, 'x');
    std::string big(6000, '\0');
    EXPECT_EQ(wp_sprintf(&big[0], "%s", longText.c_str()), 5119);  // cut at the staging buffer
}

TEST(WpRuntime, BrokenDownTimes) {
    struct tm* t = wp_gmtime(0);
    EXPECT_EQ(t->tm_year, 70);
    EXPECT_EQ(t->tm_mday, 1);
    EXPECT_EQ(t->tm_wday, 4);
    EXPECT_EQ(t->tm_yday, 0);
    for (int64_t seconds : {int64_t(0), int64_t(951782400), int64_t(1267790400), int64_t(-86400)}) {
        struct tm copy = *wp_gmtime(seconds);
        EXPECT_EQ(wp_mktime(&copy), seconds);
    }
    struct tm bad = *wp_gmtime(0);
    bad.tm_mon = 12;
    EXPECT_EQ(wp_mktime(&bad), -1);
    bad = *wp_gmtime(0);
    bad.tm_mday = 0;
    EXPECT_EQ(wp_mktime(&bad), -1);
    EXPECT_EQ(wp_time_to_filetime(0), 116444736000000000LL);
    EXPECT_EQ(wp_day_of_year(2000, 3, 1), 60);
    EXPECT_EQ(wp_difftime(10, 4), 6.0);
    EXPECT_GT(wp_now_ms(), int64_t(1262304000000));

    setenv("TZ", "KST-9", 1);
    EXPECT_EQ(wp_localtime(0)->tm_hour, 9);
    EXPECT_EQ(jspl_localtime(0)->tm_isdst, 0);
    setenv("TZ", "UTC", 1);
    EXPECT_EQ(wp_localtime(0)->tm_hour, 0);
}

TEST(JsplPort, KoreanStrftime) {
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
    t.tm_isdst = 1;
    char out[8];
    EXPECT_EQ(jspl_strftime(out, sizeof out, "%Z", &t), 3u);
    EXPECT_STREQ(out, "KDT");
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(jspl_strftime(out, 4, "%Y", &t), 0u);  // no room for the terminator
    EXPECT_STREQ(out, "");                           // and no cut text left unterminated
    std::memset(out, 'X', sizeof out);
    EXPECT_EQ(jspl_strftime(out, sizeof out, "ab%Y%Y", &t), 0u);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(jspl_strftime(out, 5, "%Y", &t), 4u);
}

}  // namespace
