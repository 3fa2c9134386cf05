// Code-page conversion through iconv: 949 (the active code page), UTF-8, UTF-7 and UTF-16.
#include <errno.h>
#include <iconv.h>

#include <cstring>
#include <string>
#include <vector>

#include "ce_text.h"
#include "internal.h"

namespace {

// Code pages 0, 1 and 949 all map to CP949. Any other page returns null, which the API functions
// report as ERROR_INVALID_PARAMETER.
const char* charsetOf(UINT cp) {
  switch (cp) {
    case CP_ACP:
    case CP_OEMCP:
    case 949:
      return "CP949";
    case CP_UTF8:
      return "UTF-8";
    case CP_UTF7:
      return "UTF-7";
    default:
      return nullptr;
  }
}

// Each thread keeps the converters it opened: every path and name goes through
// here, and opening a converter costs far more than a short conversion.
class Converters {
 public:
  // Closes the cached converters when the owning thread ends.
  ~Converters() {
    for (const Entry& e : open_) iconv_close(e.cd);
  }
  // The converter between the two charsets, in its initial state; (iconv_t)-1 when there is none.
  iconv_t get(const char* from, const char* to) {
    // Finds a cached converter by comparing both charset names.
    for (const Entry& e : open_)
      if (std::strcmp(e.from, from) == 0 && std::strcmp(e.to, to) == 0) {
        // Resets the converter so that a shift state left over from an earlier conversion does not
        // carry into this one.
        iconv(e.cd, nullptr, nullptr, nullptr, nullptr);
        return e.cd;
      }
    // iconv_open takes the target charset first.
    iconv_t cd = iconv_open(to, from);
    // A failed open is not cached, so the next call tries again.
    if (cd != reinterpret_cast<iconv_t>(-1)) open_.push_back({from, to, cd});
    return cd;
  }

 private:
  struct Entry {
    const char* from;  // the charset names are literals
    const char* to;
    iconv_t cd;
  };
  std::vector<Entry> open_;
};

// Converts with iconv. `strict` fails on the first invalid sequence; otherwise
// each invalid unit becomes `replacement` and conversion goes on.
bool convert(const char* from, const char* to, const char* in, size_t inLen, std::string& out, bool strict,
             const std::string& replacement, bool* replaced = nullptr) {
  // Each thread has its own cache, so a converter is never used by two threads at once.
  static thread_local Converters converters;
  iconv_t cd = converters.get(from, to);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  out.clear();
  // Output is drained from this buffer after every pass, so its size bounds only one pass.
  std::vector<char> buf(inLen * 4 + 16);
  char* src = const_cast<char*>(in);
  size_t left = inLen;
  bool ok = true;
  // After an invalid sequence the input is skipped by one unit: 2 bytes for UTF-16 input, 1 byte
  // otherwise.
  size_t unit = std::strncmp(from, "UTF-16", 6) == 0 ? 2 : 1;
  while (left > 0) {
    char* dst = buf.data();
    size_t room = buf.size();
    size_t rc = iconv(cd, &src, &left, &dst, &room);
    out.append(buf.data(), dst - buf.data());
    if (rc != static_cast<size_t>(-1)) continue;
    // E2BIG means the buffer filled; its contents are already appended, so the loop continues with
    // an empty buffer.
    if (errno == E2BIG) continue;
    // In strict mode the function returns false, and out keeps the text converted before the bad
    // sequence.
    if (strict) {
      ok = false;
      break;
    }
    out += replacement;
    if (replaced) *replaced = true;
    // Skips one unit after writing the replacement; a trailing unit cut short is replaced the same
    // way.
    size_t skip = left < unit ? left : unit;
    src += skip;
    left -= skip;
  }
  // Runs only on success, so a strict failure skips the flush.
  if (ok) {  // flush a pending shift state
    char* dst = buf.data();
    size_t room = buf.size();
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf.data(), dst - buf.data());
  }
  return ok;
}

}  // namespace

namespace hs {

// A null string has length 0.
size_t u16len(const char16_t* s) {
  size_t n = 0;
  if (s)
    while (s[n]) ++n;
  return n;
}

// n of npos means up to the terminator. Units that cannot convert become "?".
std::string utf16ToUtf8(const char16_t* s, size_t n) {
  if (!s) return std::string();
  if (n == std::string::npos) n = u16len(s);
  std::string out;
  convert("UTF-16LE", "UTF-8", reinterpret_cast<const char*>(s), n * 2, out, false, "?");
  return out;
}

std::u16string utf8ToUtf16(const std::string& s) {
  std::string out;
  convert("UTF-8", "UTF-16LE", s.data(), s.size(), out, false, std::string("\xfd\xff", 2));
  // Two bytes per UTF-16 unit.
  std::u16string r(out.size() / 2, u'\0');
  std::memcpy(&r[0], out.data(), r.size() * 2);
  return r;
}

std::string narrowToUtf8(const char* s) {
  if (!s) return std::string();
  std::string out;
  // Narrow strings are read as code page 949; bytes that cannot convert become "?".
  convert("CP949", "UTF-8", s, std::strlen(s), out, false, "?");
  return out;
}

// Only ASCII A to Z are folded to lower case.
bool u16equalNoCase(const char16_t* a, const char16_t* b) {
  auto lower = [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
  for (;; ++a, ++b) {
    if (lower(*a) != lower(*b)) return false;
    // Tested after the comparison, so true means both strings ended at the same place.
    if (!*a) return true;
  }
}

// Copies at most capacity - 1 units and always terminates; a null src gives an empty string.
// Example: capacity 4 and "hello" give "hel".
void u16copy(char16_t* dst, size_t capacity, const char16_t* src) {
  if (!capacity) return;
  size_t i = 0;
  if (src)
    for (; i + 1 < capacity && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
}

}  // namespace hs

extern "C" {

UINT GetACP(void) { return 949; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcLen, LPWSTR dst, int dstLen) {
  const char* cs = charsetOf(codePage);
  if (!cs || !src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // With -1 the terminator is converted too, so "ab" gives 3 units.
  size_t n = srcLen == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
  std::string out;
  // MB_ERR_INVALID_CHARS makes the conversion strict. Otherwise each invalid byte becomes the
  // two-byte replacement unit.
  if (!convert(cs, "UTF-16LE", src, n, out, (flags & MB_ERR_INVALID_CHARS) != 0, std::string("\xfd\xff", 2))) {
    hs::setError(ERROR_NO_UNICODE_TRANSLATION);
    return 0;
  }
  int units = static_cast<int>(out.size() / 2);
  // A dstLen of 0 returns the size needed and writes nothing.
  if (dstLen == 0) return units;
  // A buffer that is too small receives nothing.
  if (units > dstLen) {
    hs::setError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size());
  return units;
}

// The flags argument is not read.
int WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR src, int srcLen, LPSTR dst, int dstLen, LPCSTR defaultChar,
                        BOOL* usedDefault) {
  const char* cs = charsetOf(codePage);
  if (!cs || !src || srcLen == 0 || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  size_t n = srcLen == -1 ? hs::u16len(src) + 1 : static_cast<size_t>(srcLen);
  std::string out;
  bool replaced = false;
  convert("UTF-16LE", cs, reinterpret_cast<const char*>(src), n * 2, out, false,
          defaultChar && *defaultChar ? std::string(defaultChar, 1) : std::string("?"), &replaced);
  if (usedDefault) *usedDefault = replaced ? TRUE : FALSE;
  int bytes = static_cast<int>(out.size());
  if (dstLen == 0) return bytes;
  if (bytes > dstLen) {
    hs::setError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(dst, out.data(), out.size());
  return bytes;
}

// A null string has length 0.
int lstrlenW(LPCWSTR s) { return static_cast<int>(hs::u16len(s)); }

int lstrcmpW(LPCWSTR a, LPCWSTR b) {
  // A null string sorts before any non-null one, and two nulls are equal.
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  for (; *a && *a == *b; ++a, ++b) {
  }
  // Compares raw UTF-16 unit values.
  return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int lstrcmpiW(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  // Only ASCII A to Z are folded to lower case before comparing.
  auto lower = [](char16_t c) -> char16_t { return c >= u'A' && c <= u'Z' ? c + 32 : c; };
  for (; *a && lower(*a) == lower(*b); ++a, ++b) {
  }
  char16_t x = lower(*a), y = lower(*b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src) {
  // Either argument null returns null and copies nothing.
  if (!dst || !src) return nullptr;
  size_t i = 0;
  for (; src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

}  // extern "C"
