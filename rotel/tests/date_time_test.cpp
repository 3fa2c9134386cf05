// Date/time and time span values: the toolkit's own calendar against the system's time functions under
// TZ=Asia/Seoul, the lunar calendar against a table of published Lunar New Year dates, and the edge cases.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "date_time.h"
#include "jepclib_time.h"

namespace {

// The order matters: tzset makes the C library reread TZ, and only after that is the toolkit's
// offset reset, so the offset it takes next comes from the new zone rather than the old one.
void useZone(const char* zone) {
  setenv("TZ", zone, 1);
  tzset();
  TDateTime::resetLocalOffset();
}

// Each test in this fixture starts under Asia/Seoul, a fixed +9 hours with no daylight saving over
// most of the tested range.
class Seoul : public ::testing::Test {
 protected:
  void SetUp() override { useZone("Asia/Seoul"); }
};

class Utc : public ::testing::Test {
 protected:
  // "UTC0" is a POSIX zone string with zero offset, so local and universal times coincide here.
  void SetUp() override { useZone("UTC0"); }
};

// Formats as YYYY-MM-DD; the 16-byte buffer also holds the -1 sentinel year, printed as "-001".
std::string ymd(const TDateTime& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.getYear(), d.getMonth(), d.getDay());
  return text;
}

// The count is in seconds from 1900-01-01 00:00 UTC, and tm_year counts from 1900, so a count of 0
// is tm_year 0, January 1st, which was a Monday.
TEST_F(Utc, CountsFromNineteenHundred) {
  EXPECT_EQ(TDateTime::localOffset(), 0);
  struct tm r;
  ASSERT_TRUE(TDateTime(0).getTm(&r));
  EXPECT_EQ(r.tm_year, 0);
  EXPECT_EQ(r.tm_mon, 0);
  EXPECT_EQ(r.tm_mday, 1);
  EXPECT_EQ(r.tm_hour, 0);
  EXPECT_EQ(r.tm_wday, 1);  // a Monday
  EXPECT_EQ(r.tm_yday, 0);
  TDateTime unix(TDateTime::kUnixEpoch);
  EXPECT_EQ(ymd(unix), "1970-01-01");
  // The Unix epoch, 1970-01-01, was a Thursday, which is weekday 4 with Sunday as 0.
  EXPECT_EQ(unix.getDayOfWeek(), 4);
  EXPECT_EQ(TDateTime(1970, 1, 1, 0, 0, 0).getValue(), TDateTime::kUnixEpoch);
  EXPECT_FALSE(TDateTime(0).getTm(nullptr));
  // Under UTC a count of -1 is a second before 1900, outside the calendar, and getYear reports
  // that as -1.
  EXPECT_EQ(TDateTime(-1).getYear(), -1);
  // Counts far past any year the record can hold are refused, not overflowed.
  for (int64_t count : {INT64_MAX, INT64_MAX - 1000, INT64_MAX / 2}) {
    EXPECT_FALSE(TDateTime(count).getTm(&r)) << count;
    EXPECT_EQ(TDateTime(count).getYear(), -1) << count;
    EXPECT_FALSE(TDateTime(count).toLunarDate(nullptr, nullptr, nullptr, nullptr)) << count;
  }
}

TEST_F(Seoul, LocalMidnightOfNineteenHundredIsBeforeTheEpoch) {
  // The offset is seconds to add to local time to reach UTC: Seoul is 9 × 3600 = 32400 seconds
  // ahead, hence -32400.
  EXPECT_EQ(TDateTime::localOffset(), -32400);
  TDateTime first(1900, 1, 1, 0, 0, 0);
  EXPECT_EQ(first.getValue(), -32400);
  EXPECT_EQ(first.getYear(), 1900);
  EXPECT_EQ(first.getHour(), 0);
  // -32400 read as an unsigned count is near 2^64, so it sorts after both 0 and the 2100 count.
  EXPECT_TRUE(first > TDateTime(0));  // compared as unsigned counts
  EXPECT_TRUE(first > TDateTime(INT64_C(4102444800)));
  // One second before local midnight of 1900 falls before the calendar, so the year is -1.
  EXPECT_EQ(TDateTime(-32401).getYear(), -1);
}

TEST_F(Seoul, AgreesWithTheSystemTimeFunctions) {
  // Every 3 days and 3,607 seconds from 1900 to 2099, wherever the zone database gives Seoul +9 without daylight
  // saving (the toolkit takes one offset for the whole life of the program).
  int compared = 0;
  // -2208988800 and 4102444800 are 1900-01-01 and 2100-01-01 UTC in Unix seconds. The step of 3
  // days plus 3607 s (1 h 0 m 7 s) shifts the time of day each time, so the hours, minutes and
  // seconds all vary.
  for (int64_t t = -2208988800LL; t < 4102444800LL; t += 3 * 86400 + 3607) {
    time_t tt = static_cast<time_t>(t);
    struct tm sys;
    ASSERT_NE(localtime_r(&tt, &sys), nullptr);
    if (sys.tm_gmtoff != 32400 || sys.tm_isdst) continue;
    ++compared;
    // Unix seconds become the toolkit's 1900-based count by adding kUnixEpoch.
    TDateTime d(t + TDateTime::kUnixEpoch);
    struct tm ours;
    ASSERT_TRUE(d.getTm(&ours)) << t;
    ASSERT_EQ(ours.tm_year, sys.tm_year) << t;
    ASSERT_EQ(ours.tm_mon, sys.tm_mon) << t;
    ASSERT_EQ(ours.tm_mday, sys.tm_mday) << t;
    ASSERT_EQ(ours.tm_hour, sys.tm_hour) << t;
    ASSERT_EQ(ours.tm_min, sys.tm_min) << t;
    ASSERT_EQ(ours.tm_sec, sys.tm_sec) << t;
    ASSERT_EQ(ours.tm_wday, sys.tm_wday) << t;
    ASSERT_EQ(ours.tm_yday, sys.tm_yday) << t;
    // The way back: rebuilding from the system's fields must give the same instant as mktime.
    TDateTime back(sys.tm_year + 1900, sys.tm_mon + 1, sys.tm_mday, sys.tm_hour, sys.tm_min, sys.tm_sec);
    ASSERT_EQ(back.getValue() - TDateTime::kUnixEpoch, static_cast<int64_t>(mktime(&sys))) << t;
    struct tm* port = JEPCLIB_localtime(&tt);
    ASSERT_NE(port, nullptr);
    ASSERT_EQ(port->tm_mday, sys.tm_mday) << t;
    ASSERT_EQ(port->tm_hour, sys.tm_hour) << t;
  }
  // About 73,049 days ÷ 3.0418 days a step is roughly 24,015 steps, so at most about 4,000 may be
  // skipped for other offsets or daylight saving.
  EXPECT_GT(compared, 20000);

  // Bracketed by the precise clock the handset reads: time() reads a coarse one that may lag a tick behind.
  auto seconds = [] {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  };
  // Both bounds are whole seconds from the system clock, so now() must fall between the two
  // readings.
  int64_t before = seconds();
  int64_t now = TDateTime::now().getValue() - TDateTime::kUnixEpoch;
  EXPECT_GE(now, before);
  EXPECT_LE(now, static_cast<int64_t>(seconds()));
}

// No fixture sets a zone here; the check on mktime is that it turns gmtime's own record for 0 back
// into 0.
TEST(PortTime, BrokenDownRecords) {
  time_t zero = 0;
  struct tm* g = JEPCLIB_gmtime(&zero);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->tm_year, 70);
  EXPECT_EQ(g->tm_wday, 4);
  EXPECT_EQ(g->tm_yday, 0);
  struct tm copy = *g;
  EXPECT_EQ(JEPCLIB_mktime(&copy), 0);
  // 951782400 is 2000-02-29 UTC; tm_yday is 31 + 28 = 59, counted from 0.
  time_t leapDay = 951782400;  // 2000-02-29
  struct tm* l = JEPCLIB_gmtime(&leapDay);
  EXPECT_EQ(l->tm_mon, 1);
  EXPECT_EQ(l->tm_mday, 29);
  EXPECT_EQ(l->tm_yday, 59);
  struct tm bad = {};
  bad.tm_year = 100;
  bad.tm_mon = 12;
  bad.tm_mday = 1;
  // Month 12 is past December: JEPCLIB_mktime refuses it with -1 instead of carrying it into the
  // next year.
  EXPECT_EQ(JEPCLIB_mktime(&bad), -1);
  EXPECT_EQ(JEPCLIB_gmtime(nullptr), nullptr);
  time_t stored = 0;
  // The time is both stored through the pointer and returned.
  EXPECT_EQ(JEPCLIB_time(&stored), stored);
  EXPECT_GT(stored, 0);
}

TEST(Calendar, DaysInMonthAndValidity) {
  struct Case {
    int year, month, days;
  } cases[] = {{1900, 2, 28}, {2000, 2, 29}, {2004, 2, 29}, {2001, 4, 30}, {2001, 12, 31}, {2100, 2, 28}};
  for (const Case& c : cases) EXPECT_EQ(TDateTime::getDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
  EXPECT_TRUE(TDateTime::isValidDateTime(2024, 2, 29, 23, 59, 59));
  EXPECT_FALSE(TDateTime::isValidDateTime(2023, 2, 29, 0, 0, 0));
  // isValidDateTime refuses years 1969 and 2039 and hour 24, although getDaysInMonth accepts 1900
  // and 2100.
  EXPECT_FALSE(TDateTime::isValidDateTime(1969, 12, 31, 0, 0, 0));
  EXPECT_FALSE(TDateTime::isValidDateTime(2039, 1, 1, 0, 0, 0));
  EXPECT_FALSE(TDateTime::isValidDateTime(2020, 1, 1, 24, 0, 0));
}

TEST_F(Utc, FirstWeekOffsetsAndArithmetic) {
  TDateTime d(2024, 5, 15, 12, 0, 0);  // May 2024 starts on a Wednesday
  EXPECT_EQ(d.getDayOfWeek(), 3);
  EXPECT_EQ(d.getFirstWeekLastDay(), 3);        // Saturday the 4th
  EXPECT_EQ(d.getFirstWeekLastDayMonday(), 4);  // Sunday the 5th
  // 1 day, 2 h, 3 m, 4 s is 86400 + 7200 + 180 + 4 = 93784 seconds.
  TDateTime later = d + TTimeSpan(1, 2, 3, 4);
  EXPECT_EQ((later - d).getValue(), 93784);
  later -= TTimeSpan(93784);
  EXPECT_TRUE(later == d);
  later += TTimeSpan(-1);
  EXPECT_TRUE(later < d);
  // 15 × 86400 seconds back from May 15 lands on April 30.
  EXPECT_EQ(ymd(d - TTimeSpan(15 * 86400)), "2024-04-30");
  EXPECT_EQ(TDateTime::tmToSeconds(tm{}), -86400);  // day 0 of January 1900 is the day before it
  // tmToSeconds carries an out-of-range month: month -1 of 1999 is December 1998.
  struct tm wrap = {};
  wrap.tm_year = 99;
  wrap.tm_mon = -1;
  wrap.tm_mday = 1;
  struct tm dec = {};
  dec.tm_year = 98;
  dec.tm_mon = 11;
  dec.tm_mday = 1;
  EXPECT_EQ(TDateTime::tmToSeconds(wrap), TDateTime::tmToSeconds(dec));
  // tm_year 200 is the year 2100, past the range, so the result is -1.
  wrap.tm_year = 200;
  EXPECT_EQ(TDateTime::tmToSeconds(wrap), -1);
}

TEST(TimeSpan, Fields) {
  // -90 s splits with truncation toward zero: -1 whole minute and -30 seconds, both negative, and
  // no hours or days.
  TTimeSpan s(-90);
  EXPECT_EQ(s.getTotalMinutes(), -1);
  EXPECT_EQ(s.getSeconds(), -30);
  EXPECT_EQ(s.getMinutes(), -1);
  EXPECT_EQ(s.getHours(), 0);
  EXPECT_EQ(s.getDays(), 0);
  TTimeSpan t(1, 2, 3, 4);
  EXPECT_EQ(t.getValue(), 93784);
  EXPECT_EQ(t.getDays(), 1);
  EXPECT_EQ(t.getHours(), 2);
  EXPECT_EQ(t.getMinutes(), 3);
  EXPECT_EQ(t.getSeconds(), 4);
  EXPECT_EQ(t.getTotalHours(), 26);
  // 30000 × 86400 = 2,592,000,000, which wraps in 32 bits to 2,592,000,000 − 4,294,967,296 =
  // −1,702,967,296.
  EXPECT_EQ(TTimeSpan(30000, 0, 0, 0).getValue(), -1702967296);  // the 32-bit product wraps, then widens
  EXPECT_TRUE(TTimeSpan(-1) > TTimeSpan(1));                      // unsigned comparison
  EXPECT_EQ((TTimeSpan(5) - TTimeSpan(7)).getValue(), -2);
  TTimeSpan u(INT64_MAX);
  u += TTimeSpan(1);
  // Adding spans wraps like two's-complement, without saturating.
  EXPECT_EQ(u.getValue(), INT64_MIN);
}

// A solar date (y, m, d), whether the conversion should succeed, and the lunar year, month, day
// and leap-month flag.
struct LunarCase {
  int y, m, d;
  bool ok;
  int ly, lm, ld;
  bool leap;
};

// The lunar table covers 1900-01-31 (lunar 1900-1-1) through 2099; 2001 has a leap fourth month
// starting 2001-05-23, and the dates just outside the table fail.
TEST_F(Seoul, ToLunarDate) {
  const LunarCase cases[] = {
      {1900, 1, 1, true, 1899, 12, 1, false},  {1900, 1, 30, true, 1899, 12, 30, false},
      {1900, 1, 31, true, 1900, 1, 1, false},  {2000, 2, 5, true, 2000, 1, 1, false},
      {2001, 5, 22, true, 2001, 4, 29, false}, {2001, 5, 23, true, 2001, 4, 1, true},
      {2001, 6, 21, true, 2001, 5, 1, false},  {2099, 12, 31, true, 2099, 11, 20, false},
      {1899, 12, 31, false, 0, 0, 0, false},   {2100, 1, 1, false, 0, 0, 0, false},
  };
  for (const LunarCase& c : cases) {
    int ly = 0, lm = 0, ld = 0;
    bool leap = false;
    // 13:00 local time puts the instant well inside the Seoul day.
    TDateTime d(c.y, c.m, c.d, 13, 0, 0);
    ASSERT_EQ(d.toLunarDate(&ly, &lm, &ld, &leap), c.ok) << c.y << "-" << c.m << "-" << c.d;
    if (!c.ok) continue;
    EXPECT_EQ(ly, c.ly) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(lm, c.lm) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(ld, c.ld) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(leap, c.leap) << c.y << "-" << c.m << "-" << c.d;
  }
}

TEST_F(Seoul, FromLunarDate) {
  const LunarCase cases[] = {
      {2001, 5, 23, true, 2001, 4, 1, true},  {2001, 4, 24, true, 2001, 4, 1, false},
      {2000, 2, 5, true, 2000, 1, 1, false},  {0, 0, 0, false, 2000, 4, 1, true},
      {2001, 6, 21, true, 2001, 5, 1, false}, {0, 0, 0, false, 1899, 12, 1, false},
      {0, 0, 0, false, 2100, 1, 1, false},    {0, 0, 0, false, 2000, 13, 1, false},
      {0, 0, 0, false, 2000, 0, 1, false},
  };
  for (const LunarCase& c : cases) {
    // 7 is a marker: a failed conversion must leave the output untouched.
    TDateTime out(7);
    ASSERT_EQ(TDateTime::fromLunarDate(c.ly, c.lm, c.ld, c.leap, &out), c.ok) << c.ly << "/" << c.lm;
    if (!c.ok) {
      EXPECT_EQ(out.getValue(), 7);
      continue;
    }
    // A successful conversion yields local midnight of the solar day.
    EXPECT_EQ(out, TDateTime(c.y, c.m, c.d, 0, 0, 0)) << c.ly << "/" << c.lm << " -> " << ymd(out);
  }
}

// Each data line is "lunarYear,YYYY-MM-DD", and lines that are empty or start with # are skipped.
// Each New Year is checked both ways, along with the day before it.
TEST_F(Seoul, LunarNewYearMatchesThePublishedTable) {
  std::ifstream in(ROTEL_TEST_DATA "/lunar_new_year.csv");
  ASSERT_TRUE(in.good());
  std::string line;
  int years = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    int year = 0, y = 0, m = 0, d = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%d-%d-%d", &year, &y, &m, &d), 4) << line;
    TDateTime newYear;
    ASSERT_TRUE(TDateTime::fromLunarDate(year, 1, 1, false, &newYear)) << year;
    EXPECT_EQ(newYear, TDateTime(y, m, d, 0, 0, 0)) << year << ": " << ymd(newYear);
    int ly = 0, lm = 0, ld = 0;
    // leap starts true so that the check below proves the conversion clears it.
    bool leap = true;
    ASSERT_TRUE(TDateTime(y, m, d, 12, 0, 0).toLunarDate(&ly, &lm, &ld, &leap)) << line;
    EXPECT_TRUE(ly == year && lm == 1 && ld == 1 && !leap) << line;
    ASSERT_TRUE((TDateTime(y, m, d, 12, 0, 0) - TTimeSpan(86400)).toLunarDate(&ly, &lm, &ld, &leap)) << line;
    // The eve of New Year is the last day of month 12 of the year before, the 29th or the 30th.
    EXPECT_TRUE(ly == year - 1 && lm == 12 && ld >= 29) << line;
    ++years;
  }
  // 200 rows, one for each year from 1900 to 2099.
  EXPECT_EQ(years, 200);
}

TEST_F(Seoul, EveryDayRoundTripsThroughTheLunarCalendar) {
  TDateTime day(1900, 1, 31, 0, 0, 0);
  TDateTime end(2099, 12, 31, 0, 0, 0);
  int prevDay = 0;
  // Adding 86400 s keeps each step at local midnight because the offset is fixed.
  for (; day <= end; day += TTimeSpan(86400)) {
    int ly, lm, ld;
    bool leap;
    ASSERT_TRUE(day.toLunarDate(&ly, &lm, &ld, &leap)) << ymd(day);
    // The lunar day goes up by one or starts a new month at 1, and never passes 30.
    ASSERT_TRUE(ld == prevDay + 1 || ld == 1) << ymd(day);
    ASSERT_LE(ld, 30);
    prevDay = ld;
    TDateTime back;
    ASSERT_TRUE(TDateTime::fromLunarDate(ly, lm, ld, leap, &back));
    ASSERT_EQ(back, day) << ymd(day);
  }
}

}  // namespace
