// The layer's result codes, memory, text and formatting, time and the small
// device values of the developer screens.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "qvlstd.h"
#include "varn_image.h"
#include "varn_memory.h"

namespace {

constexpr int kFormatBytes = 1024;

// Codes from -84 to -13 that the layer keeps as they are.
bool keptCode(int code) {
  // Three ranges and a list decide what is kept; anything else from -84 to -13 becomes -1 in
  // QVLStd_mapResult. For example, -40 lies outside every range and is not in the list, so it is
  // not kept.
  if (code >= -26 && code <= -13) return true;
  if (code >= -39 && code <= -35) return true;
  if (code >= -54 && code <= -51) return true;
  for (int kept : {-84, -83, -78, -76, -72, -71, -67, -66, -65, -63, -62, -60, -56, -49, -42, -33, -32, -28})
    if (code == kept) return true;
  return false;
}

// One row of the Winsock table: the error number and the layer code QVLStd_mapResult returns for
// it. Several errors share one code.
struct SocketError {
  int error;
  int code;
};
// Searched in order, and only for positive results other than 1 and 997. An error that is not in
// the table becomes -1.
const SocketError kSocketErrors[] = {
    {10035, -98}, {10004, -94}, {10053, -94}, {10061, -94}, {10013, -24}, {10014, -65}, {10049, -65},
    {10022, -9},  {10024, -13}, {10036, -7},  {10037, -7},  {10038, -63}, {10040, -11}, {10041, -6},
    {10045, -6},  {10042, -92}, {10043, -16}, {10044, -16}, {10047, -62}, {10048, -8},  {10050, -52},
    {10051, -20}, {10060, -20}, {10065, -20}, {10052, -14}, {10054, -14}, {10057, -14}, {10093, -14},
    {10055, -18}, {10056, -10}, {10058, -97},
};

// The one kept splash picture. QVLStd_loadSplashImage loads it at most once,
// QVLStd_keepSplashImage replaces it, and QVLStd_destroySplashImage leaves it null.
TIMG* g_splash = nullptr;
// The pictures the memory test replaced in the slot: kept, not released, so that memory use shows them.
std::vector<TIMG*>* g_setAside = nullptr;
const char kSplashFile[] = "loading_bg.png";

}  // namespace

// The tests run in order, so the earlier ones win. 1 is success, 0 and -1 are failure, and -2 to
// -11 pass through. -12 counts as success and -27 becomes -84 before the general negative rule.
// For example, -20 is kept, while -90 is below -84 and becomes -1.
int QVLStd_mapResult(int result) {
  if (result == 1) return QVLSTD_OK;
  if (result == 0 || result == -1) return QVLSTD_FAIL;
  if (result <= -2 && result >= -11) return result;
  if (result == -12) return QVLSTD_OK;
  if (result == -27) return -84;
  if (result < 0) return result >= -84 && keptCode(result) ? result : QVLSTD_FAIL;
  // 997 is checked before the table and turns into the pending code -98.
  if (result == 997) return QVLSTD_PENDING;
  for (const SocketError& e : kSocketErrors)
    if (e.error == result) return e.code;
  return QVLSTD_FAIL;
}

// ---- memory ----

void* QVLStd_malloc(int size) {
  // A negative size is refused without calling the allocator. A null result from either cause is
  // logged with the size that was asked for.
  void* block = size >= 0 ? TMEM_Malloc(static_cast<size_t>(size)) : nullptr;
  if (!block) QVLStd_debugPrint("[QVLStd_malloc] not enough memory for %d bytes.\n", size);
  return block;
}

void* QVLStd_calloc(int size) {
  void* block = size >= 0 ? TMEM_Calloc(1, static_cast<size_t>(size)) : nullptr;
  if (!block) QVLStd_debugPrint("[QVLStd_calloc] not enough memory for %d bytes.\n", size);
  return block;
}

// Null is ignored, so callers may free a block whose allocation failed.
void QVLStd_free(void* block) {
  if (block) TMEM_Free(block);
}

uint32_t QVLStd_getAvailableMemory() {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  // The record's words are 32 bits; a wider value never wraps into a small one.
  uint64_t available = status.dwAvailPhys;
  // Clamped rather than truncated. For example, 5 GiB reports 0xFFFFFFFF, where a plain cast would
  // give 1 GiB.
  return available > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(available);
}

// ---- text ----

void* QVLStd_memcpy(void* to, const void* from, size_t n) { return std::memcpy(to, from, n); }
int QVLStd_memcmp(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n); }
void* QVLStd_memset(void* to, int value, size_t n) { return std::memset(to, value, n); }
// Plain forwards to the C library with its rules: there are no null checks, and atoi and atol
// report no error for text that is not a number.
int QVLStd_atoi(const char* text) { return std::atoi(text); }
long QVLStd_atol(const char* text) { return std::atol(text); }
char* QVLStd_strcpy(char* to, const char* from) { return std::strcpy(to, from); }
char* QVLStd_strncpy(char* to, const char* from, size_t n) { return std::strncpy(to, from, n); }
char* QVLStd_strcat(char* to, const char* from) { return std::strcat(to, from); }
int QVLStd_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }
int QVLStd_strncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }
const char* QVLStd_strstr(const char* text, const char* word) { return std::strstr(text, word); }
size_t QVLStd_strlen(const char* text) { return std::strlen(text); }

// Text that already fits is returned whole without scanning. Otherwise the walk starts at the
// front, steps two bytes at a lead byte, and stops before a character that would cross the limit.
// For example, with limit 3 and the bytes 'A', lead, trail, lead, trail: 'A' takes 1, the pair
// brings it to 3, and the next pair would reach 5, so 3 is returned.
size_t QVLStd_fitText(const char* text, size_t length, size_t limit) {
  if (length <= limit) return length;
  size_t at = 0;
  // A lead byte of the Korean code page starts a two-byte character.
  while (at < limit) {
    // A lead byte that is the text's last byte counts as one byte, so a cut pair cannot step past
    // the end.
    size_t step = static_cast<unsigned char>(text[at]) >= 0x81 && at + 1 < length ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

// The limit is size - 1 to leave room for the zero. A null text gives an empty string. The
// destination gets its zero unless it is null or the size is 0.
size_t QVLStd_copyText(char* to, size_t size, const char* text) {
  if (!to || size == 0) return 0;
  size_t n = text ? QVLStd_fitText(text, std::strlen(text), size - 1) : 0;
  if (n) std::memcpy(to, text, n);
  to[n] = 0;
  return n;
}

namespace {

// Formats into a 1024-byte stack buffer first, where vsnprintf cuts longer output, then copies it
// on a character boundary. A formatting error yields an empty string.
int formatInto(char* to, size_t size, const char* format, va_list args) {
  char buffer[kFormatBytes];
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) buffer[0] = 0;
  return static_cast<int>(QVLStd_copyText(to, size, buffer));
}

}  // namespace

// Returns 0 and leaves the destination untouched for a null destination, a size of 0 or a null
// format. Otherwise it returns the length copied, not the full length vsnprintf would report.
int QVLStd_snprintf(char* to, size_t size, const char* format, ...) {
  if (!to || size == 0 || !format) return 0;
  va_list args;
  va_start(args, format);
  int n = formatInto(to, size, format, args);
  va_end(args);
  return n;
}

// The text is widened with the system code page (0). If the conversion fails, nothing is printed.
void QVLStd_debugPrint(const char* format, ...) {
  if (!format) return;
  char text[kFormatBytes];
  va_list args;
  va_start(args, format);
  formatInto(text, sizeof text, format, args);
  va_end(args);
  WCHAR wide[kFormatBytes];
  if (MultiByteToWideChar(0, 0, text, -1, wide, kFormatBytes) > 0) OutputDebugStringW(wide);
}

// ---- time ----

namespace {

constexpr int64_t kUnixEpochIn1601Ticks = 116444736000000000LL;  // 100 ns ticks

// Reads UTC as a tick count of 100 ns since 1601. Returns false when the conversion fails, so
// callers return 0.
bool systemTicks(int64_t* ticks) {
  SYSTEMTIME st{};
  GetSystemTime(&st);
  FILETIME ft{};
  if (!SystemTimeToFileTime(&st, &ft)) return false;
  *ticks = static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
  return true;
}

// The Julian day number of a date of the Gregorian calendar.
int64_t julianDay(int64_t year, int month, int day) {
  // Months are shifted so that March comes first and January and February belong to the year
  // before, which puts the leap day at the end of the counted year. a is 1 for January and
  // February and 0 otherwise.
  int64_t a = (14 - month) / 12;
  int64_t y = year + 4800 - a;
  int64_t m = month + 12 * a - 3;
  return day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

// The one static record that QVLStd_localtime fills and returns; each call overwrites it.
QVLStd_tm g_localTime;

}  // namespace

int64_t QVLStd_currentTimeMillis() {
  int64_t ticks = 0;
  // Ticks divided by 10000 give milliseconds since 1601; the result is 0 if the time cannot be
  // converted.
  return systemTicks(&ticks) ? ticks / 10000 : 0;
}

uint32_t QVLStd_time() {
  int64_t ticks = 0;
  // Times before 1970 also give 0, so the unsigned result never wraps.
  if (!systemTicks(&ticks) || ticks < kUnixEpochIn1601Ticks) return 0;
  return static_cast<uint32_t>((ticks - kUnixEpochIn1601Ticks) / 10000000);
}

QVLStd_tm* QVLStd_localtime(uint32_t seconds) {
  TIME_ZONE_INFORMATION zone{};
  GetTimeZoneInformation(&zone);
  // The bias is UTC minus local time in minutes.
  int64_t local = static_cast<int64_t>(seconds) - static_cast<int64_t>(zone.Bias) * 60;
  // Floor division, so a negative local time lands on the day before. For example, local = -1
  // gives days = -1 and rest = 86399, which is 23:59:59.
  int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
  int64_t rest = local - days * 86400;
  // Civil date of a day count since 1970-01-01.
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // The count runs from March: mp 0 to 9 are March to December, and 10 and 11 are January and
  // February, for which the year moves on by one.
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);
  QVLStd_tm& t = g_localTime;
  t.tm_sec = static_cast<int>(rest % 60);
  t.tm_min = static_cast<int>(rest / 60 % 60);
  t.tm_hour = static_cast<int>(rest / 3600);
  t.tm_mday = day;
  t.tm_mon = month - 1;
  t.tm_year = static_cast<int>(year - 1900);
  // Adding 11 keeps the sum positive for negative day counts: days = -1 gives 10 % 7 = 3, a
  // Wednesday.
  t.tm_wday = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  // The day of the year from 0, as a difference of Julian day numbers. For example, 1 March of a
  // leap year gives 60.
  t.tm_yday = static_cast<int>(julianDay(year, month, day) - julianDay(year, 1, 1));
  // Daylight saving is never applied; only the standard bias was used above.
  t.tm_isdst = 0;
  return &t;
}

// ---- other ----

int QVLStd_isNetworkBlocked() { return 0; }

int QVLStd_getNoticeLayoutValue() { return 26; }

int QVLStd_loadSplashImage() {
  // Loads only when no picture is held, so repeated calls reuse it. Success means that a picture
  // is held.
  if (!g_splash) g_splash = TIMG_CreateImageFromFile(kSplashFile);
  return g_splash ? QVLSTD_OK : QVLSTD_FAIL;
}

int QVLStd_keepSplashImage() {
  if (g_splash) {
    // The list is created on first use and kept for the program's life.
    if (!g_setAside) g_setAside = new std::vector<TIMG*>();
    g_setAside->push_back(g_splash);
  }
  // Loads anew even when a picture was held. If the load fails, the slot is null while the former
  // picture stays in the list.
  g_splash = TIMG_CreateImageFromFile(kSplashFile);
  return g_splash ? QVLSTD_OK : QVLSTD_FAIL;
}

// Fails when no picture is held or the platform gives no frame buffer.
int QVLStd_getSplashFrameBuffer() { return g_splash && TIMG_GetFrameBuffer(g_splash) ? QVLSTD_OK : QVLSTD_FAIL; }

void QVLStd_destroySplashImage() {
  // The slot is cleared after destroying, so a later load creates a fresh picture.
  TIMG_DestroyImage(g_splash);
  g_splash = nullptr;
}

// A picture of its own: the kept one is left as it is.
int QVLStd_splashImageCycle() {
  TIMG* image = TIMG_CreateImageFromFile(kSplashFile);
  // The result tells only whether this fresh picture loaded and gave a frame buffer. It is
  // destroyed before returning in both cases.
  int rc = image && TIMG_GetFrameBuffer(image) ? QVLSTD_OK : QVLSTD_FAIL;
  TIMG_DestroyImage(image);
  return rc;
}
