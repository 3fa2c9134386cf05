// The toolkit's runtime functions and the port's console.
#include "jeppl_cstdlib.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "format_print.h"
#include "windows.h"

namespace {

// One buffer serves every debugPrint call, so each call overwrites the text the previous call
// printed.
constexpr size_t kConsoleBuffer = 1024;
char g_console[kConsoleBuffer];

// Where the formatter's own console lines say they come from.
constexpr const char* kCstdlibSource = "jeppl_cstdlib.cpp";
// The prefix is fixed: every line printed through JEPCLIB_printf names this source and this
// number, not where its caller is.
constexpr int kCstdlibLine = 174;

// Converts from code page 949 in two passes. The first pass has no buffer and returns the length,
// which includes the terminator because the -1 input length makes the terminator part of the
// input. The second pass fills the string. Text that fails to convert prints nothing.
void printNarrow(const char* text) {
  int n = MultiByteToWideChar(949, 0, text, -1, nullptr, 0);
  if (n <= 0) return;
  std::u16string wide(static_cast<size_t>(n), u'\0');
  if (MultiByteToWideChar(949, 0, text, -1, &wide[0], n) > 0) OutputDebugStringW(wide.c_str());
}

}  // namespace

// Returns a pointer into path itself: "a/b\c.txt" gives "c.txt", and "dir/" gives the empty tail
// after the last separator. Null gives a literal empty string.
const char* baseName(const char* path) {
  if (!path) return "";
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

int debugPrint(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = formatPrint(g_console, sizeof g_console, format, args);
  va_end(args);
  printNarrow(g_console);
  return n;
}

extern "C" {

// Formats into its own stack buffer first, because the two debugPrint calls that follow reuse the
// shared console buffer. The count returned is that of the caller's text alone, without the
// prefix.
int JEPCLIB_printf(const char* format, ...) {
  char text[kConsoleBuffer];
  va_list args;
  va_start(args, format);
  int n = formatPrint(text, sizeof text, format, args);
  va_end(args);
  debugPrint("[%s:%d] ", kCstdlibSource, kCstdlibLine);
  debugPrint("%s", text);
  return n;
}

int JEPCLIB_sprintf(char* buffer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The bound passed is the largest size_t, so the formatter never stops for lack of room; only
  // the caller's buffer limits the text.
  int n = formatPrint(buffer, static_cast<size_t>(-1), format, args);
  va_end(args);
  return n;
}

// Each of these forwards to the standard function with the same contract, including strtok's state
// kept between calls.
int JEPCLIB_atoi(const char* text) { return std::atoi(text); }
size_t JEPCLIB_strlen(const char* text) { return std::strlen(text); }
char* JEPCLIB_strcpy(char* to, const char* from) { return std::strcpy(to, from); }
char* JEPCLIB_strncpy(char* to, const char* from, size_t count) { return std::strncpy(to, from, count); }
int JEPCLIB_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }
int JEPCLIB_strncmp(const char* a, const char* b, size_t count) { return std::strncmp(a, b, count); }
const char* JEPCLIB_strstr(const char* text, const char* part) { return std::strstr(text, part); }
const char* JEPCLIB_strchr(const char* text, int c) { return std::strchr(text, c); }
char* JEPCLIB_strtok(char* text, const char* separators) { return std::strtok(text, separators); }
void* JEPCLIB_memcpy(void* to, const void* from, size_t count) { return std::memcpy(to, from, count); }
int JEPCLIB_memcmp(const void* a, const void* b, size_t count) { return std::memcmp(a, b, count); }
void* JEPCLIB_memset(void* to, int value, size_t count) { return std::memset(to, value, count); }
void* JEPCLIB_memmove(void* to, const void* from, size_t count) { return std::memmove(to, from, count); }

}  // extern "C"
