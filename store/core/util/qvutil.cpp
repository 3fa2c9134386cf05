// The store's utilities but the store-lock record (qvutil_lock.cpp) and the
// main loop (qvutil_loop.cpp).
#include "qvutil.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qvlstd.h"

namespace {

// The store id passed to the system command that saveVersion sends.
constexpr const char* kStoreId = "m100s00301";
// A URL longer than 1023 characters is refused by the host, path and port operations.
constexpr size_t kUrlLimit = 1023;

// Four characters and the zero; getModelCode counts only exactly four characters as cached.
char g_modelCode[5];
char g_phoneNumber[128];
int g_ssmModel = -1;  // -1 until settled
// Settled on the first call to isOtherCarrier, like g_ssmModel, and kept for the run.
int g_otherCarrier = -1;
// "M", nine digits, ten digits and the zero: 21 bytes.
char g_orderId[21];

// A small file's first bytes (at most size - 1) as text; the count read, or a negative result.
int readSmallFile(const char* path, char* buffer, int size) {
  // Emptied first so that a file that cannot be opened leaves the empty text.
  buffer[0] = 0;
  int f = QVLStd_fopen(path, QVLSTD_READ, QVLSTD_AREA_HOME);
  if (f < 0) return f;
  // One byte is kept back for the zero; a negative read count ends the text at 0.
  int n = QVLStd_fread(f, buffer, size - 1);
  QVLStd_fclose(f);
  buffer[n > 0 ? n : 0] = 0;
  return n;
}

// The URL without a leading "http://" or "https://" (any case).
const char* afterScheme(const char* url) {
  if (QVUtil::isHttpsUrl(url)) return url + 8;
  if (QVUtil::isHttpUrl(url)) return url + 7;
  return url;
}

bool startsWithIgnoringCase(const char* text, const char* prefix) {
  if (!text) return false;
  for (; *prefix; ++prefix, ++text) {
    // Only the text is lowered, so the prefix must be given in lower case; a shorter text stops at
    // its zero, which matches no prefix character.
    char c = *text >= 'A' && *text <= 'Z' ? static_cast<char>(*text - 'A' + 'a') : *text;
    if (c != *prefix) return false;
  }
  return true;
}

// The text between the first opening tag and the first closing tag after it,
// when it has at most `limit` characters.
bool between(const char* text, const char* open, const char* close, size_t limit, std::string* out) {
  if (!text) return false;
  const char* start = std::strstr(text, open);
  // The closing tag is searched from the start of the text, not after the opening tag.
  const char* end = std::strstr(text, close);
  // A closing tag before the opening one leaves the value undefined.
  if (!start || !end || end < start + std::strlen(open)) return false;
  start += std::strlen(open);
  // For "<code>0</code>" the value runs from the '0' to the closing tag, one character, which must
  // not exceed the limit.
  if (static_cast<size_t>(end - start) > limit) return false;
  out->assign(start, end);
  return true;
}

bool allDigits(const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// Callers check that both characters are digits first: "85" gives 85.
int twoDigits(const char* text) { return (text[0] - '0') * 10 + (text[1] - '0'); }

}  // namespace

// ---- device and account values ----

const char* QVUtil::getModelCode() {
  if (std::strlen(g_modelCode) == 4) return g_modelCode;
  char file[5];
  // A five-byte buffer reads at most four bytes, the cached length.
  if (readSmallFile("info/model.dat", file, sizeof file) > 0) {
    QVLStd_copyText(g_modelCode, sizeof g_modelCode, file);
    return g_modelCode;
  }
  char profile[128];
  // When the profile cannot be read the result is null and the cache stays as it was.
  if (QVLStd_getPackageInfo("PROFILEURI", profile, sizeof profile) != QVLSTD_OK) return nullptr;
  g_modelCode[0] = 0;
  // The model code is the profile's text after its first five characters; a profile of five or
  // fewer leaves the empty text, which is read again on the next call.
  if (std::strlen(profile) > 5) QVLStd_copyText(g_modelCode, sizeof g_modelCode, profile + 5);
  return g_modelCode;
}

const char* QVUtil::getPhoneNumber() {
  size_t held = std::strlen(g_phoneNumber);
  // Ten or eleven characters count as cached; any other length is looked up again.
  if (held == 10 || held == 11) return g_phoneNumber;
  // The file is read straight into the cache, up to 127 bytes.
  if (readSmallFile("info/mdn.dat", g_phoneNumber, sizeof g_phoneNumber) > 0) return g_phoneNumber;
  if (QVLStd_getPackageInfo("PHONENUMBER", g_phoneNumber, sizeof g_phoneNumber) != QVLSTD_OK) return nullptr;
  return g_phoneNumber;
}

const char* QVUtil::getDeviceModelName() { return QVLStd_getModelName(QVLStd_getDeviceModelId()); }

const char* QVUtil::getCarrierName() {
  static char carrier[32];
  // A missing or empty carrier reads as "MRX" and "KT" as "KTF"; the static buffer is shared by
  // every call.
  if (QVLStd_getPackageInfo("CARRIER", carrier, sizeof carrier) != QVLSTD_OK || !carrier[0])
    QVLStd_copyText(carrier, sizeof carrier, "MRX");
  else if (std::strcmp(carrier, "KT") == 0)
    QVLStd_copyText(carrier, sizeof carrier, "KTF");
  return carrier;
}

bool QVUtil::isSsmModel() {
  if (g_ssmModel < 0) {
    const char* code = getModelCode();
    // A null model code counts as not SSM; the answer is kept, so a later model code does not
    // change it.
    g_ssmModel = code && (std::strcmp(code, "SSMF") == 0 || std::strcmp(code, "SSMD") == 0) ? 1 : 0;
  }
  return g_ssmModel == 1;
}

bool QVUtil::isOtherCarrier() {
  if (g_otherCarrier < 0) {
    char carrier[32];
    g_otherCarrier =
        QVLStd_getPackageInfo("CARRIER", carrier, sizeof carrier) == QVLSTD_OK && carrier[0] && std::strcmp(carrier, "MRX") != 0
            ? 1
            : 0;
  }
  return g_otherCarrier == 1;
}

const char* QVUtil::getVersion() { return "1.18.00"; }

const char* QVUtil::getPlatformName() { return "WM"; }

void QVUtil::saveVersion(const char* text) {
  char file[64];
  // A non-empty version file takes the place of the given text.
  const char* version = readSmallFile("info/version.dat", file, sizeof file) > 0 ? file : text;
  QVLStd_systemCommand(kStoreId, 8, version, 0);
}

// ---- formatting ----

const char* QVUtil::formatNumber(int number) {
  static char out[32];
  char digits[16];
  // Negating in unsigned keeps the smallest int: -2147483648 gives the magnitude 2147483648.
  unsigned magnitude = number < 0 ? 0u - static_cast<unsigned>(number) : static_cast<unsigned>(number);
  int length = QVLStd_sprintf(digits, "%u", magnitude);
  std::string text = number < 0 ? "-" : "";
  // The first group takes length % 3 digits: 1234567 has 7 digits, so "1" then ",234" and ",567";
  // 123456 has head 0 and no leading comma because i starts at 0.
  int head = length % 3;
  text.append(digits, static_cast<size_t>(head));
  for (int i = head; i < length; i += 3) {
    if (i > 0) text += ',';
    text.append(digits + i, 3);
  }
  QVLStd_copyText(out, sizeof out, text.c_str());
  return out;
}

const char* QVUtil::formatSize(int bytes) {
  static char out[16];
  if (bytes < 1024) {
    QVLStd_sprintf(out, "%d Byte", bytes);
  } else if (bytes < 1048576) {
    // The tenth is cut, not rounded: 1536 bytes give "1.5 KB".
    QVLStd_sprintf(out, "%d.%d KB", bytes / 1024, bytes % 1024 * 10 / 1024);
  } else {
    int k = bytes / 1024;
    // Dividing by 1024 first keeps k % 1024 * 10 small; 1048576 bytes give "1.0 MB".
    QVLStd_sprintf(out, "%d.%d MB", k / 1024, k % 1024 * 10 / 1024);
  }
  return out;
}

const char* QVUtil::formatPhoneNumber(const char* text) {
  static char out[14];
  size_t n = text ? std::strlen(text) : 0;
  if (n != 10 && n != 11) return nullptr;
  // Ten digits split 3-3-4 and eleven 3-4-4, at most 13 characters and the zero.
  int middle = n == 10 ? 3 : 4;
  QVLStd_sprintf(out, "%.3s-%.*s-%.4s", text, middle, text + 3, text + 3 + middle);
  return out;
}

const char* QVUtil::formatCardNumber(const char* text) {
  static char out[20];
  if (!text || std::strlen(text) != 16) return nullptr;
  // Nineteen characters and the zero fill the 20-byte buffer.
  QVLStd_sprintf(out, "%.4s-%.4s-%.4s-%.4s", text, text + 4, text + 8, text + 12);
  return out;
}

const char* QVUtil::formatDate(const char* date, char separator) {
  static char out[11];
  out[0] = 0;
  // Any other length gives the empty text, not null.
  if (!date || std::strlen(date) != 8) return out;
  QVLStd_sprintf(out, "%.4s%c%.2s%c%.2s", date, separator, date + 4, separator, date + 6);
  return out;
}

const char* QVUtil::formatUntilDate(const char* text) {
  static char out[10];
  if (!text) return nullptr;
  out[0] = 0;
  // Takes characters 5-6 and 8-9, as a YYYY-MM-DD text holds month and day, as "(~MM/DD)"; any
  // other length gives the empty text, while null gives null.
  if (std::strlen(text) == 10) QVLStd_sprintf(out, "(~%.2s/%.2s)", text + 5, text + 8);
  return out;
}

const char* QVUtil::getTodayText() {
  static char out[12];
  QVLStd_tm* t = QVLStd_localtime(QVLStd_time());
  // Eight digits: the year and a zero-padded month and day.
  QVLStd_sprintf(out, "%d%02d%02d", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday);
  return out;
}

const char* QVUtil::getNowText() {
  static char out[8];
  QVLStd_tm* t = QVLStd_localtime(QVLStd_time());
  QVLStd_sprintf(out, "%02d%02d%02d", t->tm_hour, t->tm_min, t->tm_sec);
  return out;
}

int QVUtil::getAge(const char* text) {
  QVLStd_tm* t = QVLStd_localtime(QVLStd_time());
  return getAgeOn(text, t->tm_year + 1900, t->tm_mon + 1, t->tm_mday);
}

int QVUtil::getAgeOn(const char* text, int year, int month, int day) {
  if (!text) return 0;
  size_t n = std::strlen(text);
  // Only the first six characters must be digits; the 13-character form's seventh is the century
  // digit.
  if ((n != 6 && n != 13) || !allDigits(text, 6)) return 0;
  int yy = twoDigits(text), birthMonth = twoDigits(text + 2), birthDay = twoDigits(text + 4);
  if (birthMonth < 1 || birthMonth > 12 || birthDay < 1 || birthDay > 31) return 0;
  int birthYear;
  if (n == 13) {
    // '1' or '2' give the 1900s and '3' or '4' the 2000s; any other digit gives age 0.
    char century = text[6];
    if (century == '1' || century == '2')
      birthYear = 1900 + yy;
    else if (century == '3' || century == '4')
      birthYear = 2000 + yy;
    else
      return 0;
  } else {
    // The century that keeps the birth year out of the future.
    birthYear = 2000 + yy <= year ? 2000 + yy : 1900 + yy;
  }
  // One year less before the birthday: "850615" on month 6, day 14 of 2025 puts the birth in 1985
  // (2085 would be in the future) and gives 2025 - 1985 - 1 = 39.
  int age = year - birthYear - (month < birthMonth || (month == birthMonth && day < birthDay) ? 1 : 0);
  // A birth date after the given day gives 0, not a negative age.
  return age < 0 ? 0 : age;
}

int QVUtil::indexOf(const char* text, int start, char c) {
  // A start at or past the end finds nothing and gives -1.
  if (!text || start < 0) return -1;
  size_t n = std::strlen(text);
  for (size_t i = static_cast<size_t>(start); i < n; ++i)
    if (text[i] == c) return static_cast<int>(i);
  return -1;
}

// ---- URLs and replies ----

bool QVUtil::isHttpUrl(const char* text) { return startsWithIgnoringCase(text, "http://"); }

bool QVUtil::isHttpsUrl(const char* text) { return startsWithIgnoringCase(text, "https://"); }

const char* QVUtil::getUrlHost(const char* url) {
  static char out[32];
  if (!url || std::strlen(url) > kUrlLimit) return nullptr;
  const char* host = afterScheme(url);
  // The host ends at the first ':' or '/'; a host of 32 or more characters is refused.
  size_t n = std::strcspn(host, ":/");
  if (n >= sizeof out) return nullptr;
  std::memcpy(out, host, n);
  out[n] = 0;
  return out;
}

bool QVUtil::getUrlPath(const char* url, char* out, size_t size) {
  if (!out || size == 0) return false;
  out[0] = 0;
  if (!url || std::strlen(url) > kUrlLimit) return false;
  const char* path = std::strchr(afterScheme(url), '/');
  // A URL with no '/' after the scheme has the empty path, which is a success.
  if (!path) return true;
  size_t n = std::strlen(path);
  // The path and its zero must fit in the caller's buffer.
  if (n >= size) return false;
  std::memcpy(out, path, n + 1);
  return true;
}

int QVUtil::getUrlPort(const char* url) {
  if (!url || std::strlen(url) > kUrlLimit) return 0;
  const char* rest = afterScheme(url);
  size_t hostEnd = std::strcspn(rest, "/");
  // The colon is looked for only in the host part, so a ':' in the path is no port.
  const char* colon = static_cast<const char*>(std::memchr(rest, ':', hostEnd));
  if (!colon) return 0;
  std::string digits;
  for (const char* c = colon + 1; c < rest + hostEnd; ++c)
    if (*c != ':') digits += *c;
  if (digits.empty() || digits.size() > 11 || !allDigits(digits.c_str(), digits.size())) return 0;
  long port = std::strtol(digits.c_str(), nullptr, 10);
  // A URL without a port gives 0, not the scheme's usual port; so does anything outside 1 to
  // 65535.
  return port >= 1 && port <= 65535 ? static_cast<int>(port) : 0;
}

const char* QVUtil::getRequestPath(const char* url) {
  static char out[128];
  out[0] = 0;
  if (!url) return out;
  size_t n = std::strlen(url);
  // The search for '/' starts at index 9, past either scheme and the first characters of the host;
  // a URL of nine or fewer characters gives the empty text.
  if (n <= 9) return out;
  const char* path = std::strchr(url + 9, '/');
  if (!path) return out;
  // A path too long for the buffer gives null, unlike the other misses, which give the empty text.
  if (std::strlen(path) >= sizeof out) return nullptr;
  QVLStd_copyText(out, sizeof out, path);
  return out;
}

const char* QVUtil::getFileNameFromUrl(const char* url) {
  static char out[32];
  if (!url) return nullptr;
  size_t n = std::strlen(url);
  if (n < 4 || n > 255) return nullptr;
  // The last '/' that stands at least four characters before the end.
  for (size_t i = n - 4 + 1; i-- > 0;) {
    if (url[i] != '/') continue;
    const char* name = url + i + 1;
    // A name of 32 or more characters is refused.
    if (std::strlen(name) >= sizeof out) return nullptr;
    QVLStd_copyText(out, sizeof out, name);
    return out;
  }
  return nullptr;
}

int QVUtil::getHttpStatusCode(const char* statusLine) {
  if (!statusLine) return -1;
  const char* first = std::strchr(statusLine, ' ');
  const char* second = first ? std::strchr(first + 1, ' ') : nullptr;
  if (!second) return -1;
  size_t n = static_cast<size_t>(second - first - 1);
  // The code sits between the first two spaces and has 1 to 7 digits: "HTTP/1.1 200 OK" gives 200,
  // and a line with no second space gives -1.
  if (n == 0 || n > 7 || !allDigits(first + 1, n)) return -1;
  return std::atoi(std::string(first + 1, n).c_str());
}

const char* QVUtil::extractDdUrl(const char* reply) {
  static char out[128];
  std::string url;
  // At most 127 characters, so the value and its zero fit the buffer.
  if (!between(reply, "<dd_url>", "</dd_url>", sizeof out - 1, &url)) return nullptr;
  std::memcpy(out, url.c_str(), url.size() + 1);
  return out;
}

bool QVUtil::isCodeOk(const char* reply) {
  std::string code;
  if (!between(reply, "<code>", "</code>", 31, &code) || code.empty()) return false;
  // The number as atoi reads it: blanks, a sign, digits.
  char* end = nullptr;
  long value = std::strtol(code.c_str(), &end, 10);
  // Text after the number is ignored, so "0abc" and " +0" count as success; text with no number
  // does not.
  return end != code.c_str() && value == 0;
}

const char* QVUtil::skipLeadingLineBreaks(const char* data, int* length) {
  if (!data || !length) return data;
  // The length shrinks with the pointer so the caller's count still matches the data.
  while (*length > 0 && (*data == '\r' || *data == '\n')) {
    ++data;
    --*length;
  }
  return data;
}

// ---- small files ----

void QVUtil::makeInfoFolder() { QVLStd_mkdir("info", QVLSTD_AREA_HOME); }

int QVUtil::writeTextFile(const char* path, const char* text) {
  if (!path || !text) return QVLSTD_INVALID;
  // Written beside the file and put in its place at the end, so that a cut
  // leaves the old file or the new one, never an empty or partial one.
  std::string temporary = std::string(path) + ".new";
  QVLStd_remove(temporary.c_str(), QVLSTD_AREA_HOME);
  int f = QVLStd_fopen(temporary.c_str(), QVLSTD_WRITE, QVLSTD_AREA_HOME);
  if (f < 0) return f;
  int length = static_cast<int>(std::strlen(text));
  // An empty text writes nothing and still replaces the file with an empty one.
  int written = length > 0 ? QVLStd_fwrite(f, text, length) : 0;
  int closed = QVLStd_fclose(f);
  if (written != length || closed != QVLSTD_OK) {
    QVLStd_remove(temporary.c_str(), QVLSTD_AREA_HOME);
    // The temporary file is removed; a failed write's own error is returned, otherwise
    // QVLSTD_FAIL.
    return written < 0 ? written : QVLSTD_FAIL;
  }
  // The old file is removed before the rename, and the rename's result is the result.
  if (QVLStd_access(path, QVLSTD_AREA_HOME) == QVLSTD_OK) QVLStd_remove(path, QVLSTD_AREA_HOME);
  return QVLStd_rename(temporary.c_str(), path, QVLSTD_AREA_HOME);
}

int QVUtil::writeNumberFile(const char* path, int number) {
  char text[16];
  QVLStd_sprintf(text, "%d", number);
  return writeTextFile(path, text);
}

int QVUtil::saveUpdateCount(int count) {
  char path[64];
  // The path is "info/UpdateCount.dat".
  QVLStd_sprintf(path, "%s/%s", "info", "UpdateCount.dat");
  return writeNumberFile(path, count);
}

void QVUtil::saveChargeGuideChoice(bool showAgain) {
  // Only declining to show the guide again writes the file; true leaves any earlier choice as it
  // is.
  if (showAgain) return;
  int f = QVLStd_fopen("info/QVChargeGuide.dat", QVLSTD_WRITE, QVLSTD_AREA_HOME);
  if (f < 0) return;
  static const char kChoice[] = "Don't Show ChargeGuide";  // 22 characters and the zero
  // All 23 bytes are written, the zero included, straight to the file with no temporary copy.
  QVLStd_fwrite(f, kChoice, sizeof kChoice);
  QVLStd_fclose(f);
}

// ---- order id ----

const char* QVUtil::makeOrderId() {
  const char* phone = getPhoneNumber();
  // The phone number's first two characters are dropped: "0101234567" leaves "01234567".
  std::string digits = phone && std::strlen(phone) >= 3 ? std::string(phone + 2) : std::string();
  // Nine characters: filled on the left with '0', or the last nine of a longer number.
  digits = digits.size() > 9 ? digits.substr(digits.size() - 9) : std::string(9 - digits.size(), '0') + digits;
  // The time is written as an unsigned number padded to ten digits with zeros.
  QVLStd_sprintf(g_orderId, "M%s%010u", digits.c_str(), static_cast<unsigned>(QVLStd_time()));
  return g_orderId;
}

// Empty until makeOrderId runs.
const char* QVUtil::getOrderId() { return g_orderId; }

// ---- launch target ----

int QVUtil::getLaunchTarget(int argc, const char* const* argv) {
  // Fewer than three arguments give no target.
  if (argc < 3 || !argv) return 0;
  static const struct {
    const char* word;
    int target;
  } kWords[] = {{"SEARCH", 1}, {"PRODUCT", 2}, {"INSTANCE", 3}, {"UPDATE", 4}};
  // Every argument is searched, argv[0] too; the first argument holding one of the words wins, and
  // within it the table's order decides, matching case exactly.
  for (int i = 0; i < argc; ++i) {
    if (!argv[i]) continue;
    for (const auto& w : kWords)
      if (std::strstr(argv[i], w.word)) return w.target;
  }
  return 0;
}
