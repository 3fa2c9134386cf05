// Base64 encoding and the four-state lenient decoder.
#include "base64_codec.h"

#include <cstddef>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char kForeign = 0xFF;

// The value of each 7-bit character, kForeign outside the alphabet; built once, shared by every codec.
struct DecodingTable {
  unsigned char value[128];
  constexpr DecodingTable() : value() {
    for (unsigned char& v : value) v = kForeign;
    for (int i = 0; i < 64; ++i) value[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  }
};
constexpr DecodingTable kDecoding;

}  // namespace

int Base64Codec::encode(const unsigned char* bytes, int length, char** result) const {
  *result = nullptr;
  if (length < 0 || (length > 0 && !bytes)) return 0;
  size_t groups = (size_t(length) + 2) / 3;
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
  auto* out = static_cast<unsigned char*>(jepAlloc(size_t(capacity)));
  if (!out) return 0;
  int n = 0;
  int state = 0;
  unsigned previous = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p && n < capacity; ++p) {
    if (*p >= 128) continue;
    unsigned value = kDecoding.value[*p];
    if (value == kForeign) continue;
    switch (state) {
      case 0:
        break;
      case 1:
        out[n++] = static_cast<unsigned char>(previous << 2 | value >> 4);
        break;
      case 2:
        out[n++] = static_cast<unsigned char>(previous << 4 | value >> 2);
        break;
      default:
        out[n++] = static_cast<unsigned char>(previous << 6 | value);
        break;
    }
    previous = value;
    state = (state + 1) & 3;
  }
  *result = out;
  return n;
}
