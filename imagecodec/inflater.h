// The decoder's own inflater: zlib streams whose dynamic blocks use the stream's shared codes.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int kInflateMaxLiteralCodes = 286;
constexpr int kInflateMaxDistanceCodes = 30;

constexpr int kInflateFastBits = 9;

// Canonical Huffman code: how many codes of each length, and the symbols in code order; codes
// of up to kInflateFastBits bits are also found in one look-up by the next input bits (entry:
// length << 9 | symbol, 0 for a longer code).
struct HuffmanCode {
    int16_t count[16];
    int16_t symbol[288];
    uint16_t fast[1 << kInflateFastBits];
};

struct Inflater {
    HuffmanCode fixedLiterals;
    HuffmanCode fixedDistances;
    HuffmanCode sharedLiterals;
    HuffmanCode sharedDistances;
    bool haveShared;
};

enum {
    kInflateDone = 0,
    kInflateNeedInput = 1,     // the data ended before the zlib stream did
    kInflateDataEnded = -1,    // a shared-table description was cut short
    kInflateDataError = -2,
    kInflateNoMemory = -3,
    kInflateOtherError = -4,
};

// Re-initialises the fixed codes and forgets the shared ones.
void resetInflater(Inflater* inf);

// Installs the shared codes from a dynamic-code description that starts at the first bit of data.
int inflateFrame(Inflater* inf, const uint8_t* data, size_t length);

// Inflates one zlib stream into out (at most room bytes). kInflateDone when the stream ended
// with a correct checksum; produced receives the bytes written.
int inflatePayload(const Inflater* inf, const uint8_t* data, size_t length, uint8_t* out, size_t room,
                   size_t* produced);
