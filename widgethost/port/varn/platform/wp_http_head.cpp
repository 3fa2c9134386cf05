// URL parts, the response head reader and the lookups of the HTTP/1.0 client.
#include "wp_http_head.h"

#include <cstdlib>
#include <cstring>

namespace {

// Folds only the ASCII capitals A to Z, so any other byte, including bytes of 0x80 and above,
// compares as it stands.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A text that ends before n bytes never matches, because its terminator fails the test first; the
// key must hold at least n bytes.
bool startsWithAnyCase(const char* text, const char* key, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (!text[i] || lower(text[i]) != lower(key[i])) return false;
  return true;
}

// Copies at most size - 1 bytes of [from, from + n) and a zero; the count copied.
int copyOut(const char* from, size_t n, char* out, int size) {
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(out, from, n);
  out[n] = 0;
  return static_cast<int>(n);
}

}  // namespace

bool wphttp_split_url(const char* url, WphttpUrl* parts) {
  if (!url || !parts) return false;
  size_t length = std::strlen(url);
  if (length >= static_cast<size_t>(kWphttpUrlSize)) return false;
  const char* rest = url;
  if (startsWithAnyCase(rest, "http://", 7)) rest += 7;
  size_t hostEnd = std::strcspn(rest, ":/");
  std::memcpy(parts->host, rest, hostEnd);
  parts->host[hostEnd] = 0;
  const char* slash = std::strchr(rest, '/');
  parts->port = 80;
  if (rest[hostEnd] == ':') {
    // The port's digits up to the path, further colons skipped; at most 11 kept.
    char digits[12] = {};
    size_t kept = 0;
    for (const char* p = rest + hostEnd + 1; *p && *p != '/' && kept < 11; ++p)
      if (*p != ':') digits[kept++] = *p;
    // A port that reads as 0, as when no digits follow the colon, leaves the default of 80 in
    // place.
    auto port = static_cast<uint16_t>(std::strtol(digits, nullptr, 10));
    if (port != 0) parts->port = port;
  }
  if (slash) {
    std::memcpy(parts->path, slash, std::strlen(slash) + 1);
  } else {
    std::memcpy(parts->path, "/", 2);
  }
  return true;
}

bool wphttp_host_is_literal(const char* host) {
  if (!host || !*host) return false;
  for (const char* p = host; *p; ++p)
    if (!(*p == '.' || (*p >= '0' && *p <= '9'))) return false;
  return true;
}

bool wphttp_text_is_clean(const char* text) {
  if (!text) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p <= ' ' || *p == 0x7F) return false;
  return true;
}

// The head "HTTP/1.0 200 OK\r\n\r\n" fills slot 0 with the status line. The second CR then sits at
// column 0 of slot 1, so the LF after it arrives at column 1 and ends the head. A bare LF at
// column 0 is counted as a line.
int wphttp_head_take(WphttpLines* head, uint8_t byte) {
  // The line being received needs room for this byte and its zero.
  if (head->lineCount >= kWphttpLines || head->column >= kWphttpLineSize - 1) return -1;
  char* line = head->lines[head->lineCount];
  line[head->column] = static_cast<char>(byte);
  line[head->column + 1] = 0;
  if (byte != '\n') {
    ++head->column;
    return 0;
  }
  // The blank line stays in its slot, uncounted.
  if (head->column == 1) return 1;
  ++head->lineCount;
  head->column = 0;
  return 0;
}

// Reads the text between the first and second blank of the status line. "HTTP/1.0 404 Not Found"
// gives 404, which this still answers as -1.
int wphttp_head_status_code(const WphttpLines* head) {
  const char* line = head->lines[0];
  const char* first = std::strchr(line, ' ');
  if (!first) return -1;
  ++first;
  size_t n = std::strcspn(first, " ");
  char code[12] = {};
  std::memcpy(code, first, n < 11 ? n : 11);
  int value = static_cast<int>(std::strtol(code, nullptr, 10));
  return value == 200 || value == 400 ? value : -1;
}

// "HTTP/1.0 200 OK\r\n" gives "OK\r\n" and 4. "Not Found" comes out as "NotFound" because blanks
// are dropped. The terminator is always written, so size must be at least 1.
int wphttp_head_status_text(const WphttpLines* head, char* out, int size) {
  const char* line = head->lines[0];
  const char* first = std::strchr(line, ' ');
  const char* second = first ? std::strchr(first + 1, ' ') : nullptr;
  int n = 0;
  if (second) {
    for (const char* p = second + 1; *p && n < size - 1; ++p)
      if (*p != ' ') out[n++] = *p;
  }
  out[n] = 0;
  return n;
}

// Slot 0, the status line, is skipped. The match is on the name's start only, so the key "Content"
// takes the first of "Content-Type" or "Content-Length". Colons and blanks after the key are
// skipped before the value.
int wphttp_head_field(const WphttpLines* head, const char* key, char* out, int size) {
  size_t keyLength = std::strlen(key);
  for (int i = 1; i < head->lineCount && i < kWphttpLines; ++i) {
    const char* line = head->lines[i];
    if (!startsWithAnyCase(line, key, keyLength)) continue;
    const char* value = line + keyLength;
    while (*value == ':' || *value == ' ') ++value;
    return copyOut(value, std::strcspn(value, "\r\n"), out, size);
  }
  return 0;
}

// The cap is tested after each digit, so the value never grows past 4 MiB plus one digit's worth.
// "  1024 " gives 1024; "-5", "" and "12a" give -1.
int wphttp_parse_length(const char* text) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  long long value = 0;
  int digits = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + (*p - '0');
    if (value > kWphttpBodyCap) return -1;
    ++digits;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (digits == 0 || *p) return -1;
  return static_cast<int>(value);
}

// Request lines are stored as "Key: value\r\n", so the value's length is the line's length less
// the key, ": " and CR LF. For "Host: a.b\r\n" and the key "Host" that is 11 - 4 - 4 = 3, giving
// "a.b".
int wphttp_request_field(const WphttpLines* request, const char* key, char* out, int size) {
  size_t keyLength = std::strlen(key);
  for (int i = 1; i < request->lineCount && i < kWphttpLines; ++i) {
    const char* line = request->lines[i];
    size_t lineLength = std::strlen(line);
    if (std::strncmp(line, key, keyLength) != 0 || lineLength < keyLength + 4) continue;
    // After the key its ": ", and the line's CR LF left off.
    size_t n = lineLength - keyLength - 4;
    if (static_cast<size_t>(size) <= n) return -18;
    std::memcpy(out, line + keyLength + 2, n);
    out[n] = 0;
    return static_cast<int>(n);
  }
  return -1;
}
