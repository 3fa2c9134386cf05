// The toolkit's byte string.
#include "t_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// Share count of the static empty buffer; share and drop recognise that buffer by its address and
// never change its count.
constexpr uint16_t kPermanent = 65535;
// Set when the buffer was allocated while the system heap was active, so drop frees it under the
// same heap.
constexpr uint16_t kFlagSystemHeap = 1;
// Set once copyFrom has moved the text into a block of its own, which drop and setCharAt then
// treat apart from the header.
constexpr uint16_t kFlagSeparateText = 2;

char g_emptyText[1] = {0};
// The buffer every empty string points to; its text is a single zero byte.
TStringBuffer g_emptyBuffer = {g_emptyText, kPermanent, 0, 0, 0};

// Rounds a length up to 32, 64, 128, 256 or 512, and keeps longer lengths exact: 33 gives 64, 600
// gives 600.
int capacityClass(int n) {
  for (int c = 32; c <= 512; c *= 2)
    if (n <= c) return c;
  return n;
}

bool isLead(char c) { return (static_cast<unsigned char>(c) & 0x80) != 0; }

// Length of the character at pos: two bytes for a lead byte that has a byte after it, else one. A lead byte at the
// very end stands alone, so no walk steps past the text.
int charSize(const char* text, int len, int pos) { return isLead(text[pos]) && pos + 1 < len ? 2 : 1; }

// The first character boundary at or after pos (len when there is none before the end).
int boundaryAtOrAfter(const char* text, int len, int pos) {
  // With the text A, a double-byte character, then B, pos 2 (the second byte) walks 0, 1, 3 and
  // returns 3.
  int p = 0;
  while (p < pos && p < len) p += charSize(text, len, p);
  return p < len ? p : len;
}

// The start of the character that holds byte pos (pos itself when it is a boundary).
int boundaryAtOrBefore(const char* text, int len, int pos) {
  // For the same text, pos 2 gives 1: from 0 the next start 1 is not past pos, from 1 the next
  // start 3 is.
  int p = 0;
  for (;;) {
    int next = p + charSize(text, len, p);
    if (next > pos || next >= len) return p;
    p = next;
  }
}

// Whether the m bytes at the boundary p cover whole characters of the text.
bool endsOnBoundary(const char* text, int len, int p, int m) {
  // A last character whose second byte lies outside the m bytes makes the walk overshoot end, so a
  // pattern ending on a lead byte never matches half a character.
  int end = p + m;
  while (p < end) p += charSize(text, len, p);
  return p == end;
}

// Position of the first whole-character match of the pattern at a boundary at or after `start`, which must itself
// be a boundary; -1 when none.
int findFromBoundary(const char* text, int len, const char* pat, int m, int start) {
  // Stepping by whole characters keeps every candidate on a boundary, so a match never starts on a
  // second byte.
  for (int p = start; p + m <= len; p += charSize(text, len, p)) {
    if (std::memcmp(text + p, pat, static_cast<size_t>(m)) == 0 && endsOnBoundary(text, len, p, m)) return p;
    if (p >= len) break;
  }
  return -1;
}

int findAt(const char* text, int len, const char* pat, int m, int from) {
  if (from < 0) from = 0;
  if (from > len) return -1;
  return findFromBoundary(text, len, pat, m, boundaryAtOrAfter(text, len, from));
}

int foldByte(unsigned char b) { return b >= 97 && b <= 127 ? b - 32 : b; }
}  // namespace

TStringBuffer* TString::emptyBuffer() { return &g_emptyBuffer; }

// Header and text come in one block, with the text straight after the header and one extra byte
// for the terminator; n of 0 or less gives the shared empty buffer, never an allocation.
TStringBuffer* TString::allocate(int n) {
  if (n <= 0) return emptyBuffer();
  if (n > kMaxLength) return nullptr;
  int cap = capacityClass(n);
  void* block = jepAlloc(sizeof(TStringBuffer) + static_cast<size_t>(cap) + 1);
  if (!block) return nullptr;
  TStringBuffer* b = static_cast<TStringBuffer*>(block);
  b->text = reinterpret_cast<char*>(b + 1);
  b->shareCount = 1;
  b->length = static_cast<uint16_t>(n);
  b->capacity = static_cast<uint16_t>(cap);
  b->flags = JEPPL_memGetCppSysHeap() ? kFlagSystemHeap : 0;
  return b;
}

void TString::drop(TStringBuffer* b) {
  // Only the last holder frees the buffer, under the heap it was allocated in.
  if (b == &g_emptyBuffer || --b->shareCount > 0) return;
  TSystemHeapChecker scope((b->flags & kFlagSystemHeap) != 0);
  if (b->flags & kFlagSeparateText) jepFree(b->text);
  jepFree(b);
}

void TString::share(TStringBuffer* b) {
  if (b != &g_emptyBuffer && b->shareCount >= kMaxShares) {
    // The 16-bit count is full: this string takes a copy of its own rather than wrapping the count.
    TStringBuffer* own = allocate(b->length);
    if (own) std::memcpy(own->text, b->text, b->length);
    // When the copy cannot be allocated the string becomes empty rather than sharing the full
    // buffer.
    m_buf = own ? own : emptyBuffer();
    return;
  }
  if (b != &g_emptyBuffer) ++b->shareCount;
  m_buf = b;
}

TString::TString() : m_buf(emptyBuffer()) {}

TString::TString(char c) : m_buf(emptyBuffer()) {
  // A zero character gives an empty string.
  if (c) setBytes(&c, 1);
}

TString::TString(const char* text) : m_buf(emptyBuffer()) {
  if (text) {
    size_t n = std::strlen(text);
    // A text longer than kMaxLength leaves the string empty.
    if (n <= static_cast<size_t>(kMaxLength)) setBytes(text, static_cast<int>(n));
  }
}

TString::TString(const TString& other) : m_buf(emptyBuffer()) { share(other.m_buf); }

TString::~TString() { drop(m_buf); }

TString& TString::operator=(const TString& other) {
  if (other.m_buf == m_buf) return *this;
  TStringBuffer* old = m_buf;
  share(other.m_buf);
  drop(old);
  return *this;
}

TString& TString::operator=(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  // Null counts as empty; a text that is too long leaves the string unchanged.
  if (n <= static_cast<size_t>(kMaxLength)) setBytes(text, static_cast<int>(n));
  return *this;
}

void TString::prepare(int n) {
  // A private buffer that is large enough is reused as it stands; otherwise a new one replaces it
  // without copying, because every caller overwrites the text, and a failed allocation leaves the
  // empty buffer.
  bool privateBuffer = m_buf == &g_emptyBuffer || m_buf->shareCount == 1;
  if (privateBuffer && n <= m_buf->capacity) return;
  TStringBuffer* fresh = allocate(n);
  drop(m_buf);
  m_buf = fresh ? fresh : emptyBuffer();
}

bool TString::setBytes(const char* bytes, int n) {
  if (n < 0 || n > kMaxLength || (!bytes && n > 0)) return false;
  if (n == 0) {
    // A private buffer is emptied in place, keeping its capacity for later writes.
    if (m_buf != &g_emptyBuffer && m_buf->shareCount == 1) {
      m_buf->length = 0;
      m_buf->text[0] = 0;
    } else {
      clear();
    }
    return true;
  }
  prepare(n);
  // A failed allocation leaves the string empty and reports false.
  if (m_buf == &g_emptyBuffer) return false;
  std::memmove(m_buf->text, bytes, static_cast<size_t>(n));
  m_buf->length = static_cast<uint16_t>(n);
  m_buf->text[n] = 0;
  return true;
}

char TString::charAt(int index) const {
  return index < 0 || index >= m_buf->length ? 0 : m_buf->text[index];
}

void TString::setCharAt(int index, char c) {
  if (index < 0 || index >= m_buf->length) return;
  // A shared buffer is copied before the write so the other holders keep their text; a
  // separate-text buffer is copied too, into one whose text is inline.
  if (m_buf->shareCount != 1 || (m_buf->flags & kFlagSeparateText)) {
    TStringBuffer* own = allocate(m_buf->length);
    if (!own) return;
    std::memcpy(own->text, m_buf->text, m_buf->length);
    drop(m_buf);
    m_buf = own;
  }
  m_buf->text[index] = c;
}

void TString::clear() {
  drop(m_buf);
  m_buf = emptyBuffer();
}

char* TString::getBuffer(int n) {
  if (n < 0 || n > kMaxLength) return nullptr;
  if (n == 0) {
    clear();
    return m_buf->text;
  }
  TStringBuffer* fresh = allocate(n);
  if (!fresh) return nullptr;
  // The old text is kept as far as the new length reaches, so the text stays terminated at its length.
  int keep = m_buf->length < n ? m_buf->length : n;
  std::memcpy(fresh->text, m_buf->text, static_cast<size_t>(keep));
  drop(m_buf);
  m_buf = fresh;
  return m_buf->text;
}

bool TString::copyFrom(const TString& other) {
  const TStringBuffer* src = other.m_buf;
  if (src == m_buf) return true;
  if (isEmpty()) {
    if (src->length == 0) return true;
    TStringBuffer* fresh = allocate(src->length);
    if (!fresh) return false;
    drop(m_buf);
    m_buf = fresh;
  }
  // Text that fits, with room for the terminator, is copied in place with memmove; otherwise a
  // separate block of the source's capacity takes it, e.g. capacity 32 and a 40-byte source with
  // capacity 64 give a 65-byte block.
  if (m_buf->capacity > src->length) {
    std::memmove(m_buf->text, src->text, src->length);
    m_buf->length = src->length;
    m_buf->text[src->length] = 0;
    return true;
  }
  char* block = static_cast<char*>(jepAlloc(static_cast<size_t>(src->capacity) + 1));
  if (!block) return false;
  std::memcpy(block, src->text, src->length);
  block[src->length] = 0;
  if (m_buf->flags & kFlagSeparateText) jepFree(m_buf->text);
  m_buf->text = block;
  m_buf->capacity = src->capacity;
  m_buf->flags |= kFlagSeparateText;
  m_buf->length = src->length;
  return true;
}

// A null text compares greater, as 1.
int TString::compareTo(const char* text) const { return text ? std::strcmp(c_str(), text) : 1; }

int TString::compareToIgnoreCase(const char* text) const {
  if (!text) return 1;
  const char* a = c_str();
  int la = length();
  int lb = static_cast<int>(std::strlen(text));
  // Only the common length is compared byte by byte; when it agrees, la - lb orders the shorter
  // text first.
  int n = la < lb ? la : lb;
  // Both texts are walked in step while they agree, so they share their character boundaries; the second byte of
  // a double-byte character is compared as it is, never folded like a letter.
  for (int i = 0; i < n; ++i) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(text[i]);
    // A pair counts as one double-byte character when both lead bytes are equal and the second
    // byte lies inside the compared length.
    if (isLead(a[i]) && ca == cb && i + 1 < n) {
      ++i;
      if (a[i] != text[i]) return static_cast<signed char>(a[i]) - static_cast<signed char>(text[i]);
      continue;
    }
    int fa = foldByte(ca), fb = foldByte(cb);
    if (fa != fb) return static_cast<signed char>(fa) - static_cast<signed char>(fb);
  }
  return la - lb;
}

bool TString::startsWith(const char* text) const {
  if (!text) return false;
  size_t n = std::strlen(text);
  // An empty text is a prefix of every string.
  return n <= static_cast<size_t>(length()) && std::memcmp(c_str(), text, n) == 0;
}

bool TString::endsWith(const char* text) const {
  if (!text) return false;
  size_t n = std::strlen(text);
  size_t len = static_cast<size_t>(length());
  return n <= len && std::memcmp(c_str() + (len - n), text, n) == 0;
}

int TString::indexOf(char c, int from) const {
  int len = length();
  if (from < 0) from = 0;
  if (from > len) return -1;
  // A zero character is found at the terminator, so "abc" gives 3.
  if (c == 0) return len;
  return findAt(c_str(), len, &c, 1, from);
}

int TString::indexOf(const TString& pattern, int from) const {
  return findAt(c_str(), length(), pattern.c_str(), pattern.length(), from);
}

// Matches end on character boundaries, so each search goes on from the end of the last match without walking the
// text from its start again.
int TString::count(char c) const {
  // A zero character counts nothing.
  if (c == 0) return 0;
  int n = 0;
  for (int p = findFromBoundary(c_str(), length(), &c, 1, 0); p >= 0;
       p = findFromBoundary(c_str(), length(), &c, 1, p + 1))
    ++n;
  return n;
}

int TString::count(const TString& pattern) const {
  int m = pattern.length();
  // Matches do not overlap: "aaaa" holds "aa" twice, and an empty pattern counts nothing.
  if (m == 0) return 0;
  int n = 0;
  for (int p = findFromBoundary(c_str(), length(), pattern.c_str(), m, 0); p >= 0;
       p = findFromBoundary(c_str(), length(), pattern.c_str(), m, p + m))
    ++n;
  return n;
}

int TString::charCount() const {
  const char* t = c_str();
  int len = length(), n = 0;
  // A lone lead byte at the end counts as one character.
  for (int p = 0; p < len; p += charSize(t, len, p)) ++n;
  return n;
}

TString TString::substring(int begin, int end) const {
  const char* t = c_str();
  int len = length();
  if (begin < 0) begin = 0;
  if (end > len) end = len;
  // The start moves forward to a boundary and the stop below stays at or before end, so no
  // character is cut: for A, a double-byte character, then B, substring(2, 4) gives "B" and
  // substring(0, 2) gives "A".
  int start = boundaryAtOrAfter(t, len, begin);
  if (start >= len || start >= end) return TString();
  int stop = start;
  while (stop < end) {
    int size = charSize(t, len, stop);
    if (stop + size > end) break;
    stop += size;
  }
  // The whole text shares this string's buffer rather than copying it.
  if (start == 0 && stop == len) return *this;
  TString r;
  r.setBytes(t + start, stop - start);
  return r;
}

TString TString::remove(int begin, int count) const {
  int len = length();
  if (begin < 0) begin = 0;
  if (count < 0) count = 0;
  if (begin >= len || count == 0) return *this;
  int end = count > len - begin ? len : begin + count;
  // A character the range covers in part goes whole, so no half of it is left behind.
  const char* t = c_str();
  // For A, a double-byte character, then B, remove(2, 1) widens the range to bytes 1 to 3 and
  // gives "AB".
  int from = boundaryAtOrBefore(t, len, begin);
  int to = boundaryAtOrAfter(t, len, end);
  if (to < end) to = end;
  return joined(t, from, t + to, len - to);
}

TString TString::replace(const TString& from, const TString& to) const {
  if (isEmpty()) return TString();
  int m = from.length();
  if (m == 0) return *this;
  // Hits are counted first so that the result is allocated once at its exact size: "a-b-c" with
  // "-" replaced by "--" has 2 hits and a total of 7.
  int hits = count(from);
  if (hits == 0) return *this;
  long total = static_cast<long>(length()) + static_cast<long>(hits) * (to.length() - m);
  // The total is worked out in long so that many growing hits cannot wrap; a result that would be
  // too long returns the string unchanged.
  if (total > kMaxLength) return *this;
  const TString pattern(from), replacement(to);
  TString r;
  char* out = r.getBuffer(static_cast<int>(total));
  if (total > 0 && !out) return *this;
  int pos = 0, w = 0;
  for (int p = findFromBoundary(c_str(), length(), pattern.c_str(), m, 0); p >= 0;
       p = findFromBoundary(c_str(), length(), pattern.c_str(), m, pos)) {
    std::memcpy(out + w, c_str() + pos, static_cast<size_t>(p - pos));
    w += p - pos;
    std::memcpy(out + w, replacement.c_str(), static_cast<size_t>(replacement.length()));
    w += replacement.length();
    pos = p + m;
  }
  std::memcpy(out + w, c_str() + pos, static_cast<size_t>(length() - pos));
  return r;
}

TString TString::caseMapped(char lowest, char highest, int delta) const {
  const char* t = c_str();
  int len = length();
  TString r;
  char* out = nullptr;
  for (int p = 0; p < len; p += charSize(t, len, p)) {
    // Only single-byte characters inside the range change; double-byte characters, second bytes
    // included, are stepped over whole.
    if (t[p] < lowest || t[p] > highest || isLead(t[p])) continue;
    // The copy is made at the first change only, so a string with nothing to map returns itself,
    // sharing its buffer.
    if (!out) {
      out = r.getBuffer(len);
      if (!out) return *this;
      std::memcpy(out, t, static_cast<size_t>(len));
    }
    out[p] = static_cast<char>(t[p] + delta);
  }
  return out ? r : *this;
}

TString TString::toLowerCase() const { return caseMapped('A', 'Z', 32); }
TString TString::toUpperCase() const { return caseMapped('a', 'z', -32); }

TString TString::trimLeft() const {
  const char* t = c_str();
  int b = 0;
  while (b < length() && t[b] == ' ') ++b;
  return substring(b);
}

TString TString::trimRight() const {
  const char* t = c_str();
  int len = length(), end = 0;
  for (int p = 0; p < len; p += charSize(t, len, p))
    if (t[p] != ' ') end = p + charSize(t, len, p);
  return substring(0, end);
}

TString TString::trim() const { return trimLeft().trimRight(); }

TString TString::extractDigits() const {
  const char* t = c_str();
  int len = length(), n = 0;
  // A first pass counts the digits so that the result is allocated once; walking by character
  // keeps second bytes that look like digits out of it.
  for (int p = 0; p < len; p += charSize(t, len, p))
    if (t[p] >= '0' && t[p] <= '9') ++n;
  TString r;
  if (n == 0) return r;
  char* out = r.getBuffer(n);
  if (!out) return TString();
  int w = 0;
  for (int p = 0; p < len; p += charSize(t, len, p))
    if (t[p] >= '0' && t[p] <= '9') out[w++] = t[p];
  return r;
}

bool TString::append(const char* bytes, int n) {
  // A negative count fails and zero succeeds without change.
  if (n <= 0) return n == 0;
  int len = length();
  if (n > kMaxLength - len) return false;
  if (len == 0) return setBytes(bytes, n);
  // A private buffer with room is appended to in place; memmove allows bytes that come from this
  // string's own text.
  if (m_buf->shareCount == 1 && len + n <= m_buf->capacity) {
    std::memmove(m_buf->text + len, bytes, static_cast<size_t>(n));
    m_buf->length = static_cast<uint16_t>(len + n);
    m_buf->text[len + n] = 0;
    return true;
  }
  // The old buffer stays alive until the copy is made: the bytes may come from it.
  TStringBuffer* old = m_buf;
  TStringBuffer* fresh = allocate(len + n);
  if (!fresh) return false;
  std::memcpy(fresh->text, old->text, static_cast<size_t>(len));
  std::memcpy(fresh->text + len, bytes, static_cast<size_t>(n));
  m_buf = fresh;
  drop(old);
  return true;
}

TString& TString::operator+=(const char* text) {
  if (text) {
    size_t n = std::strlen(text);
    if (n <= static_cast<size_t>(kMaxLength)) append(text, static_cast<int>(n));
  }
  return *this;
}

TString& TString::operator+=(char c) {
  if (c) append(&c, 1);
  return *this;
}

TString& TString::operator+=(const TString& other) {
  append(other.c_str(), other.length());
  return *this;
}

TString TString::joined(const char* a, int na, const char* b, int nb) {
  TString r;
  // The test is written as a subtraction so that adding the two lengths cannot overflow.
  if (na > kMaxLength - nb) {
    r.setBytes(a, na);  // the sum does not fit: the append is refused
    return r;
  }
  char* out = r.getBuffer(na + nb);
  if (!out) return r;
  std::memcpy(out, a, static_cast<size_t>(na));
  std::memcpy(out + na, b, static_cast<size_t>(nb));
  return r;
}

namespace {
int cappedLength(const char* text) {
  size_t n = text ? std::strlen(text) : 0;
  // A text longer than the limit is reported as kMaxLength + 1, so the size_t length never has to
  // fit in an int.
  return n > static_cast<size_t>(TString::kMaxLength) ? TString::kMaxLength + 1 : static_cast<int>(n);
}
}  // namespace

TString operator+(const TString& a, const TString& b) { return TString::joined(a.c_str(), a.length(), b.c_str(), b.length()); }
TString operator+(const char* a, const TString& b) {
  int na = cappedLength(a);
  // A left text that is too long gives an empty string, while a right text that is too long below
  // leaves a unchanged.
  if (na > TString::kMaxLength) return TString();
  return TString::joined(a ? a : "", na, b.c_str(), b.length());
}
TString operator+(const TString& a, const char* b) {
  int nb = cappedLength(b);
  if (nb > TString::kMaxLength) return a;
  return TString::joined(a.c_str(), a.length(), b ? b : "", nb);
}
// A zero character adds nothing.
TString operator+(char a, const TString& b) { return TString::joined(&a, a ? 1 : 0, b.c_str(), b.length()); }
TString operator+(const TString& a, char b) { return TString::joined(a.c_str(), a.length(), &b, b ? 1 : 0); }

TString TString::valueOf(int value) {
  // 16 bytes hold any 32-bit int, the longest being "-2147483648" with its terminator.
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return TString(text);
}

// Follows atoi, so a text that does not start with a number gives 0.
int TString::toInt() const { return std::atoi(c_str()); }
