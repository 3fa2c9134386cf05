// Base64 encoding and the four-state lenient decoder.
#include "base64_codec.h"

#include <cstddef>
#include <cstring>

namespace {

// The 64 symbols in value order, so a six-bit group indexes its character directly; the decoding
// table below is this string inverted.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Any value of 64 or more fails the decoder's `< 64` test, so this mark covers '=', whitespace and
// the terminating zero alike.
constexpr unsigned char kForeign = 0xFF;

// The value of each character, kForeign outside the alphabet (bytes of 128 and above included); built once,
// shared by every codec.
struct DecodingTable {
  unsigned char value[256];
  constexpr DecodingTable() : value() {
    for (unsigned char& v : value) v = kForeign;
    // Only the 64 alphabet positions get a value, e.g. 'A' gets 0 and '/' gets 63; every other
    // byte keeps kForeign.
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  }
};
constexpr DecodingTable kDecoding;

}  // namespace

int Base64Codec::encode(const unsigned char* bytes, int length, char** result) const {
  *result = nullptr;
  if (length < 0 || (length > 0 && !bytes)) return 0;
  // Four characters for each started group of three bytes; e.g. 4 bytes give 2 groups and 8
  // characters, the last two being '='.
  size_t groups = (size_t(length) + 2) / 3;
  // The character count plus the zero must fit in int, because the return value carries it.
  if (groups * 4 + 1 > size_t(0x7FFFFFFF)) return 0;
  int size = int(groups * 4);
  auto* out = static_cast<char*>(jepAlloc(size_t(size) + 1));
  if (!out) return 0;
  char* o = out;
  int i = 0;
  for (; i + 3 <= length; i += 3) {
    unsigned v = unsigned(bytes[i]) << 16 | unsigned(bytes[i + 1]) << 8 | bytes[i + 2];
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = kAlphabet[(v >> 6) & 63];
    o[3] = kAlphabet[v & 63];
    o += 4;
  }
  // One leftover byte gives two characters and "==", two leftover bytes give three characters and
  // "=".
  if (int rest = length - i) {
    unsigned v = unsigned(bytes[i]) << 16 | (rest == 2 ? unsigned(bytes[i + 1]) << 8 : 0u);
    o[0] = kAlphabet[v >> 18];
    o[1] = kAlphabet[(v >> 12) & 63];
    o[2] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    o[3] = '=';
    o += 4;
  }
  *o = '\0';
  *result = out;
  return size + 1;
}

int Base64Codec::decode(const char* text, int capacity, unsigned char** result) const {
  *result = nullptr;
  if (!text || capacity < 1) return 0;
  // The output size is fixed by the caller's capacity; input that would decode beyond it is never
  // read.
  auto* out = static_cast<unsigned char*>(jepAlloc(size_t(capacity)));
  if (!out) return 0;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* value = kDecoding.value;
  int n = 0;
  int state = 0;
  unsigned previous = 0;
  while (*p && n < capacity) {
    // Whole groups of four alphabet characters go at once; the zero and every foreign character stop the group
    // before anything after them is read.
    if (state == 0 && capacity - n >= 3) {
      unsigned a = value[p[0]], b, c, d;
      if (a < 64 && (b = value[p[1]]) < 64 && (c = value[p[2]]) < 64 && (d = value[p[3]]) < 64) {
        unsigned v = a << 18 | b << 12 | c << 6 | d;
        out[n] = static_cast<unsigned char>(v >> 16);
        out[n + 1] = static_cast<unsigned char>(v >> 8);
        out[n + 2] = static_cast<unsigned char>(v);
        n += 3;
        p += 4;
        continue;
      }
    }
    // Per-character path: state counts the alphabet characters already seen in the current group
    // and previous holds the last value; e.g. in state 1 the byte is previous's six bits followed
    // by the top two bits of v.
    unsigned v = value[*p++];
    if (v == kForeign) continue;
    switch (state) {
      case 0:
        break;
      case 1:
        out[n++] = static_cast<unsigned char>(previous << 2 | v >> 4);
        break;
      case 2:
        out[n++] = static_cast<unsigned char>(previous << 4 | v >> 2);
        break;
      default:
        out[n++] = static_cast<unsigned char>(previous << 6 | v);
        break;
    }
    previous = v;
    // Wraps 3 back to 0, so four alphabet characters always complete one group of three bytes.
    state = (state + 1) & 3;
  }
  *result = out;
  return n;
}
