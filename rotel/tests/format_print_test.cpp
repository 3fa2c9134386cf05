// The toolkit's printf engine: its own rules, the cases where it agrees with the C library, and the bounds.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "format_print.h"
#include "jeppl_cstdlib.h"

namespace {

std::string fmt(const char* format, ...) {
  char out[256];
  va_list args;
  va_start(args, format);
  int n = formatPrint(out, sizeof out, format, args);
  va_end(args);
  EXPECT_EQ(static_cast<size_t>(n), std::string(out).size()) << format;
  return out;
}

TEST(FormatPrint, TheEnginesOwnRules) {
  EXPECT_EQ(fmt("%05d", -42), "-0042");
  EXPECT_EQ(fmt("%-4s|", "ab"), "ab  |");
  EXPECT_EQ(fmt("%x %b %o %c", 255, 5, 8, 65), "FF 101 10 A");
  EXPECT_EQ(fmt("%3s", "abcdef"), "abc");  // a field with a width is exactly that wide
  EXPECT_EQ(fmt("%2d", 123), "12");
  EXPECT_EQ(fmt("%08X", 255), "000000FF");
  EXPECT_EQ(fmt("%5d", -3), "-   3");  // the sign comes first and counts against the width
  EXPECT_EQ(fmt("%-05d|", 42), "42000|");
  EXPECT_EQ(fmt("%1d", -7), "-7");
  // An unknown conversion prints itself and takes one double; the argument after it is read correctly.
  EXPECT_EQ(fmt("[now: %.0f] %d", 1234.5, 7), "[now: .0f] 7");
  EXPECT_EQ(fmt("%q%s", 2.0, "x"), "qx");
  EXPECT_EQ(fmt("100%% %d", 3), "100% 3");  // "%%" takes nothing
  EXPECT_EQ(fmt("%s|%5s|", static_cast<const char*>(nullptr), static_cast<const char*>(nullptr)), "|     |");
  EXPECT_EQ(fmt("%d %b", INT_MIN, 0), "-2147483648 0");
  EXPECT_EQ(fmt("@0x%08X", 0x1234ABu), "@0x001234AB");
  EXPECT_EQ(fmt("ends in %"), "ends in ");
  EXPECT_EQ(fmt("ends in %-05"), "ends in ");
}

TEST(FormatPrint, AgreesWithTheCLibraryWhereBothDefineTheResult) {
  const int values[] = {0, 1, -1, 7, 42, -42, 255, 4096, 65535, INT_MAX, INT_MIN, 123456789};
  const char* formats[] = {"%d", "%u", "%X", "%o", "%12d", "%012u", "%-12d|", "%08X", "%-9X|", "%c"};
  for (const char* f : formats) {
    for (int v : values) {
      char expected[64];
      int n = std::snprintf(expected, sizeof expected, f, v);
      std::string format(f);
      bool rightAligned = format.find('-') == std::string::npos && format.size() > 2 && format != "%c";
      if (rightAligned && v < 0 && format.find('d') != std::string::npos) continue;  // the sign goes first here
      if (format == "%c" && (v & 0xFF) == 0) continue;
      char out[64];
      int m = formatPrintf(out, sizeof out, f, v);
      EXPECT_EQ(std::string(out), std::string(expected)) << f << " " << v;
      EXPECT_EQ(m, n) << f << " " << v;
    }
  }
  const char* texts[] = {"", "a", "hello", "안녕"};
  const char* textFormats[] = {"%s", "%8s", "%-8s|", "%08s"};
  for (const char* f : textFormats)
    for (const char* t : texts) {
      if (std::string(f) == "%08s") continue;  // zero fill of text is undefined in the C library
      char expected[64], out[64];
      std::snprintf(expected, sizeof expected, f, t);
      formatPrintf(out, sizeof out, f, t);
      EXPECT_EQ(std::string(out), std::string(expected)) << f << " " << t;
    }
}

TEST(FormatPrint, StaysInsideItsBuffer) {
  char out[8];
  std::memset(out, '#', sizeof out);
  EXPECT_EQ(formatPrintf(out, 6, "%s%d", "abcdefgh", 12), 5);
  EXPECT_EQ(std::string(out), "abcde");
  EXPECT_EQ(out[6], '#');
  EXPECT_EQ(formatPrintf(out, 4, "%20d", 5), 3);
  EXPECT_EQ(std::string(out), "   ");
  EXPECT_EQ(formatPrintf(out, 1, "x"), 0);
  EXPECT_EQ(out[0], '\0');
  // A width beyond any buffer is cut by the buffer, not by arithmetic.
  std::string big(2000, '\0');
  EXPECT_EQ(formatPrintf(&big[0], big.size(), "%99999999999d", 1), 1999);
}

TEST(FormatPrint, RuntimeEntries) {
  char buffer[32];
  EXPECT_EQ(JEPCLIB_sprintf(buffer, "%05d", -42), 5);
  EXPECT_STREQ(buffer, "-0042");
  testing::internal::CaptureStderr();
  EXPECT_EQ(JEPCLIB_printf("v=%d %s", 3, "%d%s"), 8);  // the text is printed, never formatted again
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[jeppl_cstdlib.cpp:174] v=3 %d%s");
  std::string longText(3000, 'x');
  testing::internal::CaptureStderr();
  EXPECT_EQ(JEPCLIB_printf("%s", longText.c_str()), 1023);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[jeppl_cstdlib.cpp:174] " + std::string(1023, 'x'));
}

}  // namespace
