// The store's utilities: the formatters, ages, URL splitters, reply readers,
// launch targets and order ids as tables of cases; the small files and the
// device values on a fresh handset root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "store_test_support.h"

namespace {

// Turns a null result into "(null)", so null and text returns fit the same tables and print in
// failure messages.
std::string text(const char* s) { return s ? s : "(null)"; }

TEST(StoreUtilFormat, NumbersSizesPhoneAndCardNumbersDates) {
  const struct {
    int in;
    const char* out;
  } numbers[] = {{0, "0"},          {999, "999"},         {1000, "1,000"},         {12345, "12,345"},
                 {123456, "123,456"}, {1234567, "1,234,567"}, {-1234, "-1,234"}, {-123456, "-123,456"},
                 {2147483647, "2,147,483,647"}, {-2147483647 - 1, "-2,147,483,648"}};
  // Commas go every three digits from the right after the sign. INT_MIN must print in full as
  // -2,147,483,648.
  for (const auto& c : numbers) EXPECT_EQ(text(QVUtil::formatNumber(c.in)), c.out) << c.in;
  const struct {
    int in;
    const char* out;
  } sizes[] = {{0, "0 Byte"},       {1023, "1023 Byte"},  {1024, "1.0 KB"},     {1126, "1.0 KB"},
               {1127, "1.1 KB"},    {2047, "1.9 KB"},     {1048575, "1023.9 KB"}, {1048576, "1.0 MB"},
               {2097151, "1.9 MB"}, {2147483647, "2047.9 MB"}};
  // Sizes below 1024 print as bytes. Larger sizes show one decimal, truncated rather than rounded:
  // 1126/1024 = 1.0996 gives "1.0 KB", 1127/1024 = 1.1006 gives "1.1 KB", and 2047 gives "1.9 KB".
  // From 1048576 up, the unit is MB.
  for (const auto& c : sizes) EXPECT_EQ(text(QVUtil::formatSize(c.in)), c.out) << c.in;
  const struct {
    const char* in;
    const char* out;
  } phones[] = {{"0101234567", "010-123-4567"}, {"01012345678", "010-1234-5678"}, {"010123456", "(null)"},
                {"010123456789", "(null)"},     {"", "(null)"},                    {nullptr, "(null)"}};
  // Ten digits split 3-3-4 and eleven split 3-4-4. Any other length, an empty string or null gives
  // null.
  for (const auto& c : phones) EXPECT_EQ(text(QVUtil::formatPhoneNumber(c.in)), c.out) << text(c.in);
  // Card numbers need exactly 16 digits and are grouped in fours; 15 digits or null give null.
  EXPECT_EQ(text(QVUtil::formatCardNumber("1234567812345678")), "1234-5678-1234-5678");
  EXPECT_EQ(text(QVUtil::formatCardNumber("123456781234567")), "(null)");
  EXPECT_EQ(text(QVUtil::formatCardNumber(nullptr)), "(null)");
  EXPECT_EQ(text(QVUtil::formatDate("20120207", '.')), "2012.02.07");
  EXPECT_EQ(text(QVUtil::formatDate("20120207", '-')), "2012-02-07");
  // A date needs all eight digits; short or null input gives an empty string, not null.
  EXPECT_EQ(text(QVUtil::formatDate("2012020", '.')), "");
  EXPECT_EQ(text(QVUtil::formatDate(nullptr, '.')), "");
  // Only the zero-padded dashed form gives "(~MM/DD)". An unpadded date gives an empty string, and
  // null gives null.
  EXPECT_EQ(text(QVUtil::formatUntilDate("2012-02-07")), "(~02/07)");
  EXPECT_EQ(text(QVUtil::formatUntilDate("2012-2-7")), "");
  EXPECT_EQ(text(QVUtil::formatUntilDate(nullptr)), "(null)");
  // The search starts at the given index. A start past the last '/' or beyond the string's end
  // gives -1.
  EXPECT_EQ(QVUtil::indexOf("a/b/c", 0, '/'), 1);
  EXPECT_EQ(QVUtil::indexOf("a/b/c", 2, '/'), 3);
  EXPECT_EQ(QVUtil::indexOf("a/b/c", 4, '/'), -1);
  EXPECT_EQ(QVUtil::indexOf("a/b/c", 40, '/'), -1);
}

TEST(StoreUtilFormat, AgesCountCompletedYearsInTheCenturyThatIsNotInTheFuture) {
  const struct {
    const char* birth;
    int year, month, day;
    int age;
  } cases[] = {
      {"850101", 2012, 6, 1, 27},        {"050101", 2012, 6, 1, 7},          {"851231", 2012, 6, 1, 26},
      {"850601", 2012, 6, 1, 27},        {"850602", 2012, 6, 1, 26},         {"201231", 2012, 6, 1, 91},
      {"120601", 2012, 6, 1, 0},         {"120602", 2012, 6, 1, 0},          {"210301", 2026, 12, 15, 5},
      {"261216", 2026, 12, 15, 0},       {"271216", 2026, 12, 15, 98},       {"071215", 2026, 12, 15, 19},
      {"071216", 2026, 12, 15, 18},      {"121215", 2026, 12, 15, 14},       {"121216", 2026, 12, 15, 13},
      {"8501011234567", 2012, 6, 1, 27}, {"0501013234567", 2012, 6, 1, 7},   {"0501011234567", 2012, 6, 1, 107},
      {"1306014234567", 2012, 6, 1, 0},  {"8501015234567", 2012, 6, 1, 0},   {"851301", 2012, 6, 1, 0},
      {"850100", 2012, 6, 1, 0},         {"85a101", 2012, 6, 1, 0},          {"8501", 2012, 6, 1, 0},
      {"", 2012, 6, 1, 0},               {nullptr, 2012, 6, 1, 0},
  };
  // A two-digit year up to the given year's last two digits falls in that century, and a larger
  // one in the century before. On 2026-12-15, "271216" is 1927 (98) and "261216" is a later day of
  // 2026 (0). With a seventh digit, '1' puts "05" in 1905 (107) and '3' in 2005 (7). The birthday
  // itself counts: "850601" is 27 on 06-01, and "850602" is 26. A bad month, day 00, letters,
  // short input or null gives 0.
  for (const auto& c : cases)
    EXPECT_EQ(QVUtil::getAgeOn(c.birth, c.year, c.month, c.day), c.age)
        << text(c.birth) << " on " << c.year << "-" << c.month << "-" << c.day;
}

TEST(StoreUtilUrl, SplittersAndReplyReaders) {
  const struct {
    const char* url;
    const char* host;
    int port;
    const char* path;  // "(refused)": false
  } urls[] = {
      {"https://srv:444/a/b", "srv", 444, "/a/b"},
      {"HTTP://Srv.Kivo.mrx/a?b=c", "Srv.Kivo.mrx", 0, "/a?b=c"},
      {"http://srv", "srv", 0, ""},
      {"http://srv:", "srv", 0, ""},
      {"http://srv:8080", "srv", 8080, ""},
      {"http://srv:80:81/x", "srv", 8081, "/x"},
      {"http://srv:0/x", "srv", 0, "/x"},
      {"http://srv:65535/x", "srv", 65535, "/x"},
      {"http://srv:65536/x", "srv", 0, "/x"},
      {"http://srv:99999999999/x", "srv", 0, "/x"},
      {"http://srv:999999999999/x", "srv", 0, "/x"},
      {"http://srv:-5/x", "srv", 0, "/x"},
      {"http://srv:8a/x", "srv", 0, "/x"},
      {"srv/x:9", "srv", 0, "/x:9"},
      {"http://0123456789012345678901234567890/x", "0123456789012345678901234567890", 0, "/x"},
      {"http://01234567890123456789012345678901/x", "(null)", 0, "/x"},
  };
  // The scheme is matched without regard to case. Ports outside 0 to 65535, negative ports, digits
  // followed by letters, and an empty port all give 0. Without a scheme, the host ends at the
  // first '/', and a later ':' stays in the path. A 31-character host is kept; 32 characters give
  // a null host, yet the path is still found.
  for (const auto& c : urls) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(text(QVUtil::getUrlHost(c.url)), c.host);
    EXPECT_EQ(QVUtil::getUrlPort(c.url), c.port);
    // The buffer starts as "x" to show that each call overwrites it, leaving "" when there is no
    // path.
    char path[64] = "x";
    EXPECT_TRUE(QVUtil::getUrlPath(c.url, path, sizeof path));
    EXPECT_EQ(std::string(path), c.path);
  }
  std::string longUrl = "http://h/" + std::string(1015, 'p');  // 1024 characters
  // This URL is 9 + 1015 = 1024 characters, and at that length the host is null and the port is 0.
  EXPECT_EQ(QVUtil::getUrlHost(longUrl.c_str()), nullptr);
  EXPECT_EQ(QVUtil::getUrlPort(longUrl.c_str()), 0);
  char small[8] = "x";
  // "/abcdefgh" needs 10 bytes with its terminator, more than 8, so the call fails and empties the
  // buffer. "/abcdef" needs exactly 8.
  EXPECT_FALSE(QVUtil::getUrlPath("http://h/abcdefgh", small, sizeof small));
  EXPECT_STREQ(small, "");
  EXPECT_TRUE(QVUtil::getUrlPath("http://h/abcdef", small, sizeof small));
  EXPECT_STREQ(small, "/abcdef");
  EXPECT_EQ(QVUtil::getUrlHost(nullptr), nullptr);
  // Schemes.
  EXPECT_TRUE(QVUtil::isHttpUrl("HTTP://x"));
  EXPECT_TRUE(QVUtil::isHttpUrl("http://x"));
  EXPECT_FALSE(QVUtil::isHttpUrl("https://x"));
  EXPECT_TRUE(QVUtil::isHttpsUrl("HtTpS://x"));
  EXPECT_FALSE(QVUtil::isHttpsUrl("http://x"));
  EXPECT_FALSE(QVUtil::isHttpUrl("http:/"));
  EXPECT_FALSE(QVUtil::isHttpUrl(nullptr));
  // Request paths and file names.
  const struct {
    const char* url;
    const char* path;
  } requests[] = {{"http://srv:8080/a/b?c", "/a/b?c"}, {"http://s/ab", ""}, {"http://s/", ""},
                  {"https://s/a/b", "/a/b"},             {"http://sr/abc", "/abc"}, {nullptr, ""}};
  for (const auto& c : requests) EXPECT_EQ(text(QVUtil::getRequestPath(c.url)), c.path) << text(c.url);
  // "/" plus 126 'a' (127 characters) is returned, while one more character gives null.
  EXPECT_EQ(text(QVUtil::getRequestPath(("http://srv/" + std::string(127, 'a')).c_str())), "(null)");
  EXPECT_EQ(text(QVUtil::getRequestPath(("http://srv/" + std::string(126, 'a')).c_str())), "/" + std::string(126, 'a'));
  const struct {
    const char* url;
    const char* name;
  } names[] = {{"http://img.kivo.mrx/list/12345.png", "12345.png"}, {"http://img/a/b.png", "b.png"},
               {"abcd/ef", "(null)"},                                 {"a/bcd", "bcd"},
               {"abc", "(null)"},                                     {"http://x/abc/de/", "de/"},
               {"http://x/abcd/e/", "abcd/e/"},                       {"http://x/ab/c/d", "c/d"}};
  for (const auto& c : names) EXPECT_EQ(text(QVUtil::getFileNameFromUrl(c.url)), c.name) << c.url;
  // A 31-character name is returned, while 32 and 247 characters give null.
  EXPECT_EQ(QVUtil::getFileNameFromUrl(("http://x/" + std::string(32, 'n')).c_str()), nullptr);
  EXPECT_EQ(text(QVUtil::getFileNameFromUrl(("http://x/" + std::string(31, 'n')).c_str())), std::string(31, 'n'));
  EXPECT_EQ(QVUtil::getFileNameFromUrl(("http://x/" + std::string(247, 'n')).c_str()), nullptr);
  // Status lines.
  const struct {
    const char* line;
    int code;
  } statuses[] = {{"HTTP/1.1 200 OK", 200}, {"HTTP/1.0 404 Not Found", 404}, {"HTTP/1.1 200", -1},
                  {"HTTP/1.1", -1},         {"HTTP/1.1  200", -1},           {"HTTP/1.1 12345678 x", -1},
                  {"HTTP/1.1 1234567 x", 1234567}, {"HTTP/1.1 2x0 OK", -1},  {nullptr, -1}};
  // The code is the digits between the first and the second space: one to seven of them. A missing
  // second space, a doubled space, eight digits or a non-digit gives -1.
  for (const auto& c : statuses) EXPECT_EQ(QVUtil::getHttpStatusCode(c.line), c.code) << text(c.line);
  // Descriptor URLs and result codes.
  const std::string u127(127, 'u');
  const struct {
    std::string reply;
    const char* url;
  } replies[] = {{"<r><dd_url>http://dd/1</dd_url></r>", "http://dd/1"},
                 {"<dd_url></dd_url>", ""},
                 {"<dd_url>http://dd/1", "(null)"},
                 {"http://dd/1</dd_url>", "(null)"},
                 {"</dd_url>x<dd_url>http://dd/1</dd_url>", "(null)"},
                 {"<dd_url>" + u127 + "</dd_url>", u127.c_str()},
                 {"<dd_url>" + u127 + "u</dd_url>", "(null)"}};
  // The text must have an opening tag followed by a closing tag, and a closing tag before the
  // opening one gives null. Content of up to 127 characters is returned, 128 gives null, and empty
  // content gives "".
  for (const auto& c : replies) EXPECT_EQ(text(QVUtil::extractDdUrl(c.reply.c_str())), c.url) << c.reply;
  EXPECT_EQ(QVUtil::extractDdUrl(nullptr), nullptr);
  const struct {
    std::string reply;
    bool ok;
  } codes[] = {{"<code>0</code>", true},          {"<x><code> 0</code></x>", true}, {"<code>000</code>", true},
               {"<code>1</code>", false},         {"<code></code>", false},         {"<code>abc</code>", false},
               {"<code>0", false},                {"0</code>", false},              {"</code><code>0</code>", false},
               {"<code>" + std::string(31, '0') + "</code>", true},
               {"<code>" + std::string(32, '0') + "</code>", false}};
  // The text between the tags may start with spaces and must be all zeros, up to 31 of them. One,
  // 32 zeros, empty content, letters, or a closing tag first all fail.
  for (const auto& c : codes) EXPECT_EQ(QVUtil::isCodeOk(c.reply.c_str()), c.ok) << c.reply;
  EXPECT_FALSE(QVUtil::isCodeOk(nullptr));
  // Leading line breaks.
  const char data[] = "\r\n\r\nabc";
  int length = 7;
  // Each leading '\r' or '\n' advances the pointer and shortens the length: 7 bytes minus four
  // breaks leaves 3.
  EXPECT_STREQ(QVUtil::skipLeadingLineBreaks(data, &length), "abc");
  EXPECT_EQ(length, 3);
  const char breaks[] = "\n\n";
  length = 1;  // only the length counts
  // With length 1, only the first '\n' is skipped, so the result points one past the start and the
  // length drops to 0.
  EXPECT_EQ(QVUtil::skipLeadingLineBreaks(breaks, &length), breaks + 1);
  EXPECT_EQ(length, 0);
}

TEST(StoreUtilLaunch, TheFirstArgumentWithAWordChoosesTheScreen) {
  const struct {
    std::vector<const char*> args;
    int target;
  } cases[] = {
      {{"m100s00301", "PRODUCT", "123"}, 2},  {{"x", "y", "SEARCH_PRODUCT"}, 1}, {{"m100s00301", "PRODUCT"}, 0},
      {{"a", "UPDATE", "SEARCH"}, 4},         {{"INSTANCE", "b", "c"}, 3},       {{"a", "b", "c"}, 0},
      {{"a", "PRODUCT_UPDATE", "c"}, 2},      {{"a", "search", "c"}, 0},
  };
  // Arguments are searched from index 0, and the first one holding an uppercase word decides:
  // SEARCH 1, PRODUCT 2, INSTANCE 3, UPDATE 4. "SEARCH_PRODUCT" gives 1 and "PRODUCT_UPDATE" gives
  // 2. Lowercase words, two arguments and a null array give 0.
  for (const auto& c : cases)
    EXPECT_EQ(QVUtil::getLaunchTarget(static_cast<int>(c.args.size()), c.args.data()), c.target) << c.args[1];
  EXPECT_EQ(QVUtil::getLaunchTarget(3, nullptr), 0);
}

TEST(StoreUtilFiles, OrderIdsDeviceValuesAndSmallFiles) {
  std::string home = store_test::makeRootWithHome();
  QVUtil::makeInfoFolder();
  ASSERT_TRUE(std::filesystem::is_directory(home + "/info"));
  // Before any id is made, the stored order id is an empty string.
  EXPECT_STREQ(QVUtil::getOrderId(), "");
  // No phone number at all: nine '0' characters.
  uint32_t before = QVLStd_time();
  std::string id = text(QVUtil::makeOrderId());
  uint32_t after = QVLStd_time();
  ASSERT_EQ(id.size(), 20u) << id;
  EXPECT_EQ(id.substr(0, 10), "M000000000");
  // Characters 10 to 19 hold the clock value.
  uint32_t stamp = static_cast<uint32_t>(std::stoul(id.substr(10)));
  EXPECT_GE(stamp, before);
  EXPECT_LE(stamp, after);
  EXPECT_EQ(std::string(QVUtil::getOrderId()), id);
  // The developer's override of the number, read once it has 10 or 11 characters.
  const struct {
    const char* mdn;
    const char* digits;
  } numbers[] = {{"01", "000000000"}, {"010123456789", "123456789"}, {"0109876543210987", "543210987"},
                 {"0101234567", "001234567"}};
  // Each case rewrites mdn.dat before a new id is made. A two-character file still gives nine
  // zeros, and "0101234567" gives the zero-padded "001234567".
  for (const auto& c : numbers) {
    std::ofstream(home + "/info/mdn.dat", std::ios::trunc) << c.mdn;
    id = text(QVUtil::makeOrderId());
    EXPECT_EQ(id.size(), 20u) << c.mdn;
    EXPECT_EQ(id.substr(0, 10), std::string("M") + c.digits) << c.mdn;
  }
  std::ofstream(home + "/info/mdn.dat", std::ios::trunc) << "01099999999";
  EXPECT_STREQ(QVUtil::getPhoneNumber(), "0101234567");  // kept for the program's life
  // The model code override.
  std::ofstream(home + "/info/model.dat") << "SSMFxx";
  // The model code is the file's first four characters, and isSsmModel follows from it.
  EXPECT_STREQ(QVUtil::getModelCode(), "SSMF");
  EXPECT_TRUE(QVUtil::isSsmModel());
  // Files written whole.
  EXPECT_EQ(QVUtil::writeTextFile("info/t.dat", "first text"), 0);
  EXPECT_EQ(QVUtil::writeTextFile("info/t.dat", "2nd"), 0);
  EXPECT_EQ(hs_test::readFile(home + "/info/t.dat"), "2nd");
  EXPECT_EQ(QVUtil::writeTextFile("info/t.dat", ""), 0);
  EXPECT_EQ(hs_test::readFile(home + "/info/t.dat"), "");
  EXPECT_TRUE(std::filesystem::exists(home + "/info/t.dat"));
  EXPECT_LT(QVUtil::writeTextFile("nofolder/t.dat", "x"), 0);
  // Numbers are stored as bare decimal text, with no newline.
  EXPECT_EQ(QVUtil::saveUpdateCount(42), 0);
  EXPECT_EQ(hs_test::readFile(home + "/info/UpdateCount.dat"), "42");
  EXPECT_EQ(QVUtil::writeNumberFile("info/n.dat", -7), 0);
  EXPECT_EQ(hs_test::readFile(home + "/info/n.dat"), "-7");
  // Choosing true leaves no file. Choosing false writes the 22-character phrase and its NUL
  // terminator, 23 bytes in all.
  QVUtil::saveChargeGuideChoice(true);
  EXPECT_FALSE(std::filesystem::exists(home + "/info/QVChargeGuide.dat"));
  QVUtil::saveChargeGuideChoice(false);
  EXPECT_EQ(hs_test::readFile(home + "/info/QVChargeGuide.dat"), std::string("Don't Show ChargeGuide\0", 23));
  for (const auto& entry : std::filesystem::directory_iterator(home + "/info"))
    EXPECT_EQ(entry.path().extension(), ".dat") << entry.path();  // no temporary left behind
  // The version: the file's, else the given one.
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\Package' VERSION sz 0.0"), 0);
  // VERSION is reset to 0.0 first. With no version.dat, the stored package version becomes
  // 1.18.00; once version.dat holds 1.19.01, that value is stored instead.
  QVUtil::saveVersion(QVUtil::getVersion());
  char version[64];
  ASSERT_EQ(QVLStd_getPackageInfo("PACKAGE_VER", version, sizeof version), 0);
  EXPECT_STREQ(version, "1.18.00");
  std::ofstream(home + "/info/version.dat") << "1.19.01";
  QVUtil::saveVersion(QVUtil::getVersion());
  ASSERT_EQ(QVLStd_getPackageInfo("PACKAGE_VER", version, sizeof version), 0);
  EXPECT_STREQ(version, "1.19.01");
  EXPECT_STREQ(QVUtil::getPlatformName(), "WM");
}

TEST(StoreUtilFiles, CarrierNames) {
  // This root has no device files, so the values come from their defaults.
  store_test::makeRootWithHome();
  // No device values: the operator's own short form, and not another carrier.
  EXPECT_STREQ(QVUtil::getCarrierName(), "MRX");
  EXPECT_FALSE(QVUtil::isOtherCarrier());
  // Without model.dat there is no model code, and so the model is not SSM.
  EXPECT_EQ(QVUtil::getModelCode(), nullptr);
  EXPECT_FALSE(QVUtil::isSsmModel());
}

}  // namespace
