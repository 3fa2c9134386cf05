// The layer's result codes, bounded formatting and local time on a fresh
// handset root, local time checked against Python's datetime in two zones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "qvlstd.h"
#include "store_test_support.h"

namespace {

// Each input goes through QVLStd_mapResult and must give its paired output: some codes pass
// unchanged (-84 stays -84), some are renamed (-27 becomes -84, 10035 becomes -98), and 5000, 2,
// 10039 and several negatives fall to -1.
TEST(StorePortResults, PlatformAndSocketCodesMap) {
  const struct {
    int in, out;
  } cases[] = {{1, 0},        {0, -1},          {-1, -1},      {-2, -2},       {-11, -11},     {-12, 0},
               {-13, -13},    {-26, -26},       {-27, -84},    {-28, -28},     {-29, -1},      {-31, -1},
               {-32, -32},    {-34, -1},        {-35, -35},    {-39, -39},     {-40, -1},      {-50, -1},
               {-51, -51},    {-54, -54},       {-55, -1},     {-84, -84},     {-85, -1},      {-1000, -1},
               {997, -98},    {10035, -98},     {10004, -94},  {10053, -94},   {10061, -94},   {10013, -24},
               {10014, -65},  {10049, -65},     {10022, -9},   {10024, -13},   {10036, -7},    {10037, -7},
               {10038, -63},  {10040, -11},     {10041, -6},   {10045, -6},    {10042, -92},   {10043, -16},
               {10044, -16},  {10047, -62},     {10048, -8},   {10050, -52},   {10051, -20},   {10060, -20},
               {10065, -20},  {10052, -14},     {10054, -14},  {10057, -14},   {10093, -14},   {10055, -18},
               {10056, -10},  {10058, -97},     {5000, -1},    {2, -1},        {10039, -1}};
  // Streaming c.in names the input whose mapping failed.
  for (const auto& c : cases) EXPECT_EQ(QVLStd_mapResult(c.in), c.out) << c.in;
}

TEST(StorePortText, FormattingIsBoundedByTheDestinationAndKeepsDoubleByteCharacters) {
  char small[6];
  // The destination has 6 bytes, so "abcdef-42" keeps 5 characters plus the terminator, and the
  // return is the 5 written.
  EXPECT_EQ(QVLStd_sprintf(small, "%s-%d", "abcdef", 42), 5);
  EXPECT_STREQ(small, "abcde");
  // "가" in the Korean code page is B0 A1: a cut at 4 bytes keeps "a" and one character, not half of the next.
  char korean[5];
  // Five bytes leave room for 4 after the terminator; "a" plus both characters needs 5, so the
  // second character goes whole and 3 bytes remain.
  EXPECT_EQ(QVLStd_sprintf(korean, "a%s", "\xB0\xA1\xB0\xA1"), 3);
  EXPECT_STREQ(korean, "a\xB0\xA1");
  // The layer formats at most 1023 bytes.
  char big[2048];
  std::string longText(1500, 'x');
  // The 2048-byte destination would hold all 1500 bytes, so the cut at 1023 comes from the layer,
  // not from the buffer.
  EXPECT_EQ(QVLStd_sprintf(big, "%s", longText.c_str()), 1023);
  char one[1];
  // A one-byte destination holds only the terminator: nothing is written and the result is 0.
  EXPECT_EQ(QVLStd_snprintf(one, sizeof one, "%d", 7), 0);
  EXPECT_EQ(one[0], 0);
}

// Seconds to local fields by Python's datetime in the zone's standard offset (the layer applies no daylight time).
std::string pythonLocal(const std::string& zone, const std::string& seconds) {
  // The script prints the fields in the struct tm convention: month and day of year from 0, year
  // less 1900, Sunday as 0, so Python's Sunday, weekday 6, becomes (6 + 1) % 7 = 0.
  std::string script =
      "import sys, datetime, zoneinfo\n"
      "z = zoneinfo.ZoneInfo(sys.argv[1]); now = datetime.datetime.now(z)\n"
      "off = now.utcoffset() - (now.dst() or datetime.timedelta(0))\n"
      "for s in sys.argv[2].split(\",\"):\n"
      "  d = datetime.datetime.fromtimestamp(int(s), datetime.timezone(off))\n"
      "  print(d.second, d.minute, d.hour, d.day, d.month - 1, d.year - 1900, (d.weekday() + 1) % 7,"
      " d.timetuple().tm_yday - 1)\n";
  std::string out;
  // The script travels inside single quotes and contains none; it prints one line per listed
  // second, in order.
  EXPECT_EQ(hs_test::run(std::string(VARN_PYTHON) + " -c '" + script + "' " + zone + " " + seconds, &out), 0);
  return out;
}

void expectLocalTimeMatchesPython(const std::string& zone) {
  // The list starts at 0 and ends at the largest signed and unsigned 32-bit values, which the
  // uint32_t argument must still take.
  const char* seconds = "0,1,86399,951782400,951868799,1330473600,1703980800,1704067199,1767225600,2147483647,"
                        "4102444800,4294967295";
  std::istringstream expected(pythonLocal(zone, seconds));
  std::istringstream list(seconds);
  std::string s;
  // Python's lines are read in step with the list, so the n-th line is compared with the n-th
  // second.
  while (std::getline(list, s, ',')) {
    QVLStd_tm* t = QVLStd_localtime(static_cast<uint32_t>(std::stoul(s)));
    std::ostringstream got;
    got << t->tm_sec << ' ' << t->tm_min << ' ' << t->tm_hour << ' ' << t->tm_mday << ' ' << t->tm_mon << ' '
        << t->tm_year << ' ' << t->tm_wday << ' ' << t->tm_yday;
    std::string line;
    std::getline(expected, line);
    EXPECT_EQ(got.str(), line) << zone << " at " << s;
    EXPECT_EQ(t->tm_isdst, 0);
  }
}

TEST(StorePortTime, LocalTimeInTheProfilesZone) {
  // With TZ unset, the zone comes from the handset profile, not from the host's environment.
  unsetenv("TZ");
  hs_test::makeRoot();
  QVLStd_tm* t = QVLStd_localtime(0);
  // Second 0 at 09:00 on the first day means an offset of +9 hours.
  EXPECT_EQ(t->tm_hour, 9);
  EXPECT_EQ(t->tm_mday, 1);
  EXPECT_EQ(t->tm_yday, 0);
  expectLocalTimeMatchesPython("Asia/Seoul");
}

TEST(StorePortTime, LocalTimeInAnotherZoneSetOnTheProfile) {
  unsetenv("TZ");
  hs_test::makeRoot();
  ASSERT_EQ(hs_test::ctl("profile set timezone America/St_Johns"), 0);
  expectLocalTimeMatchesPython("America/St_Johns");
}

TEST(StorePortTime, NowIsTheHostsClock) {
  hs_test::makeRoot();
  // Reading the host clock first means the layer's later value may only be equal or up to 5
  // seconds ahead.
  uint32_t before = static_cast<uint32_t>(time(nullptr));
  uint32_t now = QVLStd_time();
  EXPECT_GE(now, before);
  EXPECT_LE(now, before + 5);
  int64_t ms = QVLStd_currentTimeMillis();
  // The millisecond clock starts at another origin: whole seconds less 11644473600 must land
  // within 5 seconds of QVLStd_time.
  EXPECT_NEAR(static_cast<double>(ms / 1000 - 11644473600LL), static_cast<double>(now), 5.0);
}

TEST(StorePortMemory, AvailableMemorySaturates) {
  hs_test::makeRoot();
  const struct {
    const char* profile;
    uint32_t expected;
  } cases[] = {{"1048576", 1048576u}, {"4294967295", 0xFFFFFFFFu}, {"8589934592", 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    ASSERT_EQ(HsProfileSet("memory.available", c.profile), 0);
    EXPECT_EQ(QVLStd_getAvailableMemory(), c.expected) << c.profile;
  }
  void* block = QVLStd_calloc(16);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(block)[15], 0);
  QVLStd_free(block);
  // Freeing a null block is accepted.
  QVLStd_free(nullptr);
}

}  // namespace

namespace {

TEST(StorePortSplash, ThePictureIsLoadedGivesItsFrameBufferAndGoes) {
  std::string home = store_test::makeRootWithHome();
  // Before the picture exists, cycling, loading and the frame buffer each give -1.
  EXPECT_EQ(QVLStd_splashImageCycle(), -1);
  EXPECT_EQ(QVLStd_loadSplashImage(), -1);
  EXPECT_EQ(QVLStd_getSplashFrameBuffer(), -1);
  std::filesystem::copy_file(SPLASH_PICTURE, home + "/loading_bg.png");
  EXPECT_EQ(QVLStd_loadSplashImage(), 0);
  EXPECT_EQ(QVLStd_getSplashFrameBuffer(), 0);
  QVLStd_destroySplashImage();
  EXPECT_EQ(QVLStd_getSplashFrameBuffer(), -1);
  // After a load and destroy, the cycle gives 0 where it gave -1 before any load.
  EXPECT_EQ(QVLStd_splashImageCycle(), 0);
  QVLStd_destroySplashImage();  // nothing left to release
}

}  // namespace
