// Exported text conversions, numeric and formatting helpers, and the time.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "clock.h"
#include "text_convert.h"
#include "varn_container.h"
#include "varn_util.h"
#include "windows.h"

namespace {

// Counts UTF-16 units up to the terminating zero; text must not be null.
size_t wideLength(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

extern "C" {

int TUTL_Utf8StrLen(const char* text) {
  // An empty text fails like a null one instead of giving 0.
  if (!text || !*text) return VARN_FAILURE;
  return static_cast<int>(TUtf8_strlen(text, -1));
}

int TUTL_Utf8StrnCpy(char* destination, const char* source, int count) {
  if (!source || !destination || count < 1) return VARN_ERR_INVALID;
  return TUtf8_strncpy(destination, source, static_cast<gsize>(count)) ? VARN_SUCCESS : VARN_FAILURE;
}

// The unnamed length argument is not used: the text is read up to its zero, and any conversion
// failure, out of memory included, comes back as VARN_FAILURE.
int TUTL_ConvertLocalCodeToUniCode(const char* text, int, TWCHAR* destination, int size) {
  if (!text || !destination) return VARN_ERR_INVALID;
  varn::WideText wide = varn::wideFromNarrow(text);
  if (!wide) return VARN_FAILURE;
  size_t length = wideLength(wide.get());
  if (size < 0 || static_cast<size_t>(size) < length) return VARN_ERR_BUFFER_SMALL;
  // The copy takes the terminating zero too, length + 1 units.
  std::memcpy(destination, wide.get(), (length + 1) * sizeof(TWCHAR));
  return VARN_SUCCESS;
}

int TUTL_ConvertUniCodeToLocalCode(const TWCHAR* text, int, char* destination, int size) {
  if (!text || !destination) return VARN_ERR_INVALID;
  varn::NarrowText narrow = varn::narrowFromWide(text);
  if (!narrow) return VARN_FAILURE;
  size_t length = std::strlen(narrow.get());
  if (size < 0 || static_cast<size_t>(size) < length) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(destination, narrow.get(), length + 1);
  return VARN_SUCCESS;
}

int TUTL_ConvertUTF8ToUCS2(const char* text, int length, TWCHAR* destination, int size) {
  // length may not exceed size; on success the result is utf8ToUcs2's unit count rather than a
  // status code.
  if (!destination || !text || size < 1 || length < 1 || length > size) return VARN_ERR_INVALID;
  return varn::utf8ToUcs2(text, length, destination);
}

int TUTL_ConvertUCS2ToUTF8(const TWCHAR* text, int length, char* destination, int size) {
  if (!text || !destination || length < 1 || size < 1) return VARN_ERR_INVALID;
  // Returns the byte count, or -1 when the converted text does not fit in size bytes.
  return varn::ucs2ToUtf8(text, length, destination, size);
}

// Halves round up: 2.5 gives 3, and -2.5 gives floor(-2.0) = -2.
double TRoundf(double x) { return std::floor(x + 0.5); }

double TInvsqrtf(double x) {
  // Zero returns -1.0 instead of a result.
  if (x == 0) return -1.0;
  float f = static_cast<float>(x);
  uint32_t i;
  std::memcpy(&i, &f, sizeof i);
  // The integer step on the float's bits gives a first estimate, which the return line refines
  // with one Newton step.
  i = 0x5F3759DFu - (i >> 1);
  float y;
  std::memcpy(&y, &i, sizeof y);
  return y * (1.5f - 0.5f * f * y * y);
}

int TSnprintf(char* destination, int size, const char* format, ...) {
  if (!destination || size < 1 || !format) return 0;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(destination, static_cast<size_t>(size), format, args);
  va_end(args);
  // A cut text reports what was written.
  return n < 0 ? 0 : (n >= size ? size - 1 : n);
}

int TSprintf(char* destination, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // There is no size limit: destination must hold the whole formatted text and its zero.
  int n = std::vsprintf(destination, format, args);
  va_end(args);
  return n;
}

int64_t TGetTime(void) {
  SYSTEMTIME now;
  GetSystemTime(&now);
  FILETIME ft;
  // The time is UTC from GetSystemTime; 0 stands for a failed conversion.
  if (!SystemTimeToFileTime(&now, &ft)) return 0;
  return varn::tenthsSince1970(ft);
}

}  // extern "C"
