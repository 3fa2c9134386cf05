// The ZIP reader's raw DEFLATE inflater: stored, fixed and dynamic Huffman blocks.
//
// Codes decode through two-level tables of 16-bit entries {symbol: bits 0-10,
// subtable flag: bit 11, code length: bits 12-15}; a primary table is indexed by
// 9 bits (literals and lengths) or 6 bits (distances, code-length codes). A
// primary entry with the flag names its subtable's offset and index width. An
// entry of length 0 is no code (an incomplete code's hole). The fixed code's
// tables are made once; a dynamic block's tables live in one block per call.
#include <cstring>

#include "db_engine.h"
#include "zip.h"

namespace {

constexpr unsigned kLitRoot = 9;
constexpr unsigned kDistRoot = 6;
constexpr unsigned kTableCapacity = 2048;  // offsets fit the entry's 11-bit symbol field
constexpr uint16_t kSubtable = 0x0800;

constexpr uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                      31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr uint8_t kCodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

uint16_t entryOf(unsigned symbol, unsigned length) { return uint16_t(symbol | length << 12); }

unsigned reverseBits(unsigned code, unsigned length) {
  unsigned r = 0;
  for (unsigned i = 0; i < length; ++i, code >>= 1) r = (r << 1) | (code & 1);
  return r;
}

// Builds the decoding table of a canonical code from its lengths (0: unused symbol).
// Refuses an over-subscribed code and an incomplete one, except a code of lengths
// at most 1 (a lone code, or none at all), which the format allows for literals and
// distances; a code-length code must be complete.
bool buildTable(const uint8_t* lengths, unsigned count, unsigned root, uint16_t* table, bool loneCode = true) {
  unsigned perLength[16] = {0};
  for (unsigned s = 0; s < count; ++s) ++perLength[lengths[s]];
  unsigned longest = 15;
  while (longest > 0 && perLength[longest] == 0) --longest;
  int left = 1;
  for (unsigned l = 1; l <= 15; ++l) {
    left = (left << 1) - int(perLength[l]);
    if (left < 0) return false;
  }
  if (left > 0 && (longest > 1 || !loneCode)) return false;
  unsigned next[16] = {0};
  unsigned code = 0;
  perLength[0] = 0;
  for (unsigned l = 1; l <= 15; ++l) {
    code = (code + perLength[l - 1]) << 1;
    next[l] = code;
  }
  std::memset(table, 0, sizeof(uint16_t) << root);
  // Widest code under each primary index, so that each subtable is sized once.
  uint8_t widest[1 << kLitRoot] = {0};
  unsigned codes[288];
  for (unsigned t = 0; t < count; ++t) {
    unsigned l = lengths[t];
    if (!l) continue;
    codes[t] = reverseBits(next[l]++, l);
    if (l > root) {
      unsigned prefix = codes[t] & ((1u << root) - 1);
      if (l > widest[prefix]) widest[prefix] = uint8_t(l);
    }
  }
  unsigned used = 1u << root;
  for (unsigned s = 0; s < count; ++s) {
    unsigned l = lengths[s];
    if (!l) continue;
    unsigned c = codes[s];
    if (l <= root) {
      for (unsigned i = c; i < (1u << root); i += 1u << l) table[i] = entryOf(s, l);
      continue;
    }
    unsigned prefix = c & ((1u << root) - 1);
    unsigned subBits = widest[prefix] - root;
    if (!(table[prefix] & kSubtable)) {
      if (used + (1u << subBits) > kTableCapacity) return false;
      table[prefix] = uint16_t(used | kSubtable | subBits << 12);
      std::memset(table + used, 0, sizeof(uint16_t) << subBits);
      used += 1u << subBits;
    }
    uint16_t* sub = table + (table[prefix] & 0x7FF);
    for (unsigned i = c >> root; i < (1u << subBits); i += 1u << (l - root)) sub[i] = entryOf(s, l);
  }
  return true;
}

struct FixedTables {
  uint16_t lit[kTableCapacity];
  uint16_t dist[kTableCapacity];
};

const FixedTables& fixedTables() {
  static const FixedTables* tables = [] {
    static FixedTables t;
    uint8_t lengths[288];
    for (unsigned s = 0; s < 288; ++s) lengths[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    buildTable(lengths, 288, kLitRoot, t.lit);
    // 32 distance codes, of which 30 and 31 are refused when met.
    for (unsigned s = 0; s < 32; ++s) lengths[s] = 5;
    buildTable(lengths, 32, kDistRoot, t.dist);
    return &t;
  }();
  return *tables;
}

class Inflater {
 public:
  Inflater(const uint8_t* input, size_t inputLength, uint8_t* output, size_t capacity)
      : start_(input), in_(input), end_(input + inputLength), out_(output), outAt_(output), outEnd_(output + capacity) {}

  int run(uint16_t* scratch, size_t* written) {
    bool last = false;
    while (!last) {
      refill();
      if (overrun_ > 8) return -1;  // ran out of input
      last = take(1);
      unsigned type = take(2);
      bool ok;
      if (type == 0) {
        ok = stored();
      } else if (type == 1) {
        ok = codes(fixedTables().lit, fixedTables().dist);
      } else if (type == 2) {
        ok = dynamicHeader(scratch) && codes(scratch, scratch + kTableCapacity);
      } else {
        ok = false;
      }
      if (!ok) return -1;
    }
    // The stream must end exactly with the input: every byte used, none needed beyond it.
    uint64_t loaded = uint64_t(in_ - start_) + overrun_;
    uint64_t usedBits = loaded * 8 - bits_;
    if ((usedBits + 7) / 8 != uint64_t(end_ - start_)) return -1;
    *written = size_t(outAt_ - out_);
    return 0;
  }

 private:
  // Tops the bit buffer up to at least 57 bits; zero bytes stand in beyond the input.
  void refill() {
    if (end_ - in_ >= 8) {
      uint64_t word;
      std::memcpy(&word, in_, 8);
      buffer_ |= word << bits_;
      in_ += (63 - bits_) >> 3;
      bits_ |= 56;
      return;
    }
    while (bits_ <= 56) {
      if (in_ < end_) {
        buffer_ |= uint64_t(*in_++) << bits_;
      } else {
        ++overrun_;
      }
      bits_ += 8;
    }
  }
  unsigned take(unsigned n) {
    unsigned v = unsigned(buffer_ & ((uint64_t(1) << n) - 1));
    buffer_ >>= n;
    bits_ -= n;
    return v;
  }
  // The next symbol of a table, or -1 for no code; needs at least 15 bits buffered.
  int decode(const uint16_t* table, unsigned root) {
    unsigned e = table[buffer_ & ((1u << root) - 1)];
    if (e & kSubtable) e = table[(e & 0x7FF) + ((buffer_ >> root) & ((1u << (e >> 12)) - 1))];
    unsigned length = e >> 12;
    if (!length) return -1;
    buffer_ >>= length;
    bits_ -= length;
    return int(e & 0x7FF);
  }

  bool stored() {
    take(bits_ & 7);
    unsigned length = take(16), complement = take(16);
    if ((length ^ 0xFFFF) != complement) return false;
    // Where the next unread byte lies: bytes still buffered go back to the input.
    uint64_t at = uint64_t(in_ - start_) + overrun_ - bits_ / 8;
    uint64_t inputLength = uint64_t(end_ - start_);
    if (at > inputLength || inputLength - at < length || size_t(outEnd_ - outAt_) < length) return false;
    std::memcpy(outAt_, start_ + at, length);
    outAt_ += length;
    in_ = start_ + at + length;
    buffer_ = 0;
    bits_ = 0;
    overrun_ = 0;
    return true;
  }

  bool dynamicHeader(uint16_t* tables) {
    refill();
    unsigned literals = take(5) + 257, distances = take(5) + 1, codeLengthCount = take(4) + 4;
    if (literals > 286 || distances > 30) return false;
    uint8_t lengths[288 + 32] = {0};
    for (unsigned i = 0; i < codeLengthCount; ++i) {
      if (bits_ < 3) refill();
      lengths[kCodeLengthOrder[i]] = uint8_t(take(3));
    }
    uint16_t* lengthTable = tables + 2 * kTableCapacity;
    if (!buildTable(lengths, 19, kDistRoot, lengthTable, false)) return false;
    std::memset(lengths, 0, sizeof lengths);
    unsigned total = literals + distances;
    for (unsigned i = 0; i < total;) {
      refill();
      if (overrun_ > 8) return false;
      int symbol = decode(lengthTable, kDistRoot);
      if (symbol < 0) return false;
      if (symbol < 16) {
        lengths[i++] = uint8_t(symbol);
        continue;
      }
      unsigned repeat;
      uint8_t value = 0;
      if (symbol == 16) {
        if (i == 0) return false;
        value = lengths[i - 1];
        repeat = 3 + take(2);
      } else if (symbol == 17) {
        repeat = 3 + take(3);
      } else {
        repeat = 11 + take(7);
      }
      if (total - i < repeat) return false;
      while (repeat--) lengths[i++] = value;
    }
    if (lengths[256] == 0) return false;  // a block must be able to end
    uint8_t distanceLengths[30] = {0};
    std::memcpy(distanceLengths, lengths + literals, distances);
    return buildTable(lengths, literals, kLitRoot, tables) &&
           buildTable(distanceLengths, 30, kDistRoot, tables + kTableCapacity);
  }

  // Copies a match of `length` bytes from `distance` back.
  bool copy(unsigned length, unsigned distance) {
    if (distance > size_t(outAt_ - out_) || length > size_t(outEnd_ - outAt_)) return false;
    const uint8_t* from = outAt_ - distance;
    uint8_t* to = outAt_;
    outAt_ += length;
    // Whole words where the match does not overlap within a word; up to 15 bytes past
    // the match are written (and later overwritten), inside the capacity only.
    if (distance >= 16 && size_t(outEnd_ - to) >= length + 16) {
      for (;;) {
        uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + 8, &b, 8);
        if (length <= 16) break;
        from += 16;
        to += 16;
        length -= 16;
      }
    } else if (distance >= 8 && size_t(outEnd_ - to) >= length + 8) {
      for (;;) {
        uint64_t word;
        std::memcpy(&word, from, 8);
        std::memcpy(to, &word, 8);
        if (length <= 8) break;
        from += 8;
        to += 8;
        length -= 8;
      }
    } else {
      while (length--) *to++ = *from++;
    }
    return true;
  }

  bool codes(const uint16_t* lit, const uint16_t* dist) {
    for (;;) {
      refill();
      if (overrun_ > 8) return false;
      int symbol = decode(lit, kLitRoot);
      if (symbol < 0) return false;
      if (symbol < 256) {
        if (outAt_ == outEnd_) return false;
        *outAt_++ = uint8_t(symbol);
        continue;
      }
      if (symbol == 256) return true;
      symbol -= 257;
      if (symbol >= 29) return false;
      unsigned length = kLengthBase[symbol] + take(kLengthExtra[symbol]);
      int d = decode(dist, kDistRoot);
      if (d < 0 || d >= 30) return false;
      unsigned distance = kDistBase[d] + take(kDistExtra[d]);
      if (!copy(length, distance)) return false;
    }
  }

  const uint8_t* start_;
  const uint8_t* in_;
  const uint8_t* end_;
  uint8_t* out_;
  uint8_t* outAt_;
  uint8_t* outEnd_;
  uint64_t buffer_ = 0;
  unsigned bits_ = 0;
  uint64_t overrun_ = 0;  // zero bytes fed beyond the input
};

}  // namespace

int zip_inflate(const uint8_t* input, size_t inputLength, uint8_t* output, size_t capacity, size_t* written) {
  if (!written || (!input && inputLength) || (!output && capacity)) return -1;
  *written = 0;
  // Literal/length, distance and code-length tables of a dynamic block.
  auto* scratch = static_cast<uint16_t*>(dbport_malloc(3 * kTableCapacity * sizeof(uint16_t)));
  if (!scratch) return -1;
  Inflater inflater(input, inputLength, output, capacity);
  int result = inflater.run(scratch, written);
  dbport_mfree(scratch);
  return result;
}
