// The decoder's own inflater: zlib streams whose dynamic-code blocks carry no code description
// and use the codes installed by the stream's latest shared-table block.
#include "inflater.h"

#include <cstring>

#include "byte_cursor.h"

namespace {

// Longest code length the stream may use; it sizes the per-length counts and offsets and bounds
// the bit-by-bit decoding loop.
constexpr int kMaxBits = 15;

// Bits enter buffer lowest first, and count says how many of them are still unread; once ended is
// set, callers treat the stream as cut short.
struct BitInput {
    const uint8_t* data;
    size_t length;
    size_t pos;
    uint32_t buffer;
    int count;
    bool ended;  // a read went past the data
};

// Tops the buffer up a whole byte at a time and hands back its lowest n bits. Example: with count
// 3 and n 5, one byte is shifted in above the 3 held bits, the low 5 of the 11 are returned and 6
// stay. When the data runs out it sets ended and returns 0.
uint32_t bits(BitInput* in, int n) {
    uint32_t v = in->buffer;
    while (in->count < n) {
        if (in->pos >= in->length) {
            in->ended = true;
            return 0;
        }
        v |= static_cast<uint32_t>(in->data[in->pos++]) << in->count;
        in->count += 8;
    }
    in->buffer = v >> n;
    in->count -= n;
    return v & ((1u << n) - 1);
}

// Drops the rest of the current byte; whole bytes read ahead go back to the input.
void alignToByte(BitInput* in) {
    // Example: count 11 means one whole byte sits unread in the buffer, so pos steps back one; the
    // 3 leftover bits of the partly read byte are dropped.
    in->pos -= static_cast<size_t>(in->count / 8);
    in->buffer = 0;
    in->count = 0;
}

// Builds a canonical code from lengths; 0 complete, > 0 incomplete, < 0 over-subscribed.
int buildCode(HuffmanCode* h, const int16_t* lengths, int n) {
    int16_t offsets[kMaxBits + 1];
    std::memset(h->count, 0, sizeof h->count);
    std::memset(h->fast, 0, sizeof h->fast);
    // count[0] counts unused symbols, which get no code.
    for (int s = 0; s < n; ++s) h->count[lengths[s]]++;
    // A code with no symbols counts as complete; any later decode against it ends in -2.
    if (h->count[0] == n) return 0;
    // left is how many codes of the current length are still free. Doubling it per length and
    // subtracting that length's uses goes negative as soon as more codes are claimed than exist.
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left <<= 1;
        left -= h->count[len];
        if (left < 0) return left;
    }
    // offsets[len] is where the first symbol of that length goes, so symbol ends up sorted by
    // length and then by symbol value.
    offsets[1] = 0;
    for (int len = 1; len < kMaxBits; ++len) offsets[len + 1] = static_cast<int16_t>(offsets[len] + h->count[len]);
    for (int s = 0; s < n; ++s)
        if (lengths[s] != 0) h->symbol[offsets[lengths[s]]++] = static_cast<int16_t>(s);
    // Short codes in the look-up table, under every continuation of their bits (the stream
    // holds a code's first bit lowest).
    int code = 0, index = 0;
    // code walks the canonical codes in order and index walks symbol in step. Example: a 2-bit
    // code 01 is stored reversed as 10 = 2 and fills fast[2], fast[6], fast[10] and so on, one
    // entry every 4.
    for (int len = 1; len <= kInflateFastBits; ++len) {
        for (int k = 0; k < h->count[len]; ++k, ++code, ++index) {
            int reversed = 0;
            for (int b = 0; b < len; ++b) reversed |= ((code >> b) & 1) << (len - 1 - b);
            for (int fill = reversed; fill < (1 << kInflateFastBits); fill += 1 << len)
                h->fast[fill] = static_cast<uint16_t>(len << 9 | h->symbol[index]);
        }
        // The first code of the next length is the one after the last code of this length, shifted
        // left by one.
        code <<= 1;
    }
    // Example: the fixed distance code's 30 five-bit codes leave 2 of 32 unused, so a positive
    // value comes back.
    return left;
}

// One symbol, -1 past the data, -2 for a code not in the table.
int decodeSymbol(BitInput* in, const HuffmanCode* h) {
    // Fast path: the next bits are at hand and name a short code.
    while (in->count < kInflateFastBits && in->pos < in->length) {
        in->buffer |= static_cast<uint32_t>(in->data[in->pos++]) << in->count;
        in->count += 8;
    }
    // Near the end of the data fewer than kInflateFastBits bits may be left; those symbols go
    // through the slow path.
    if (in->count >= kInflateFastBits) {
        const uint16_t entry = h->fast[in->buffer & ((1u << kInflateFastBits) - 1)];
        // A zero entry marks a bit pattern that only begins a longer code.
        if (entry != 0) {
            const int len = entry >> 9;
            in->buffer >>= len;
            in->count -= len;
            return entry & 0x1FF;
        }
    }
    // code holds the bits read so far, first bit highest; first is the first canonical code of
    // length len and index is that code's position in symbol.
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        code |= static_cast<int>(bits(in, 1));
        if (in->ended) return -1;
        int count = h->count[len];
        // The code belongs to this length exactly when it lies in first to first + count - 1.
        if (code - count < first) return h->symbol[index + (code - first)];
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return -2;
}

// Reads the code counts, then 3-bit lengths for the code-length code in kOrder order, then the
// run-coded lengths of both codes, and builds the literal and distance codes from them.
int readCodeDescription(BitInput* in, HuffmanCode* literals, HuffmanCode* distances) {
    static const uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    int16_t lengths[kInflateMaxLiteralCodes + kInflateMaxDistanceCodes];
    int nlen = static_cast<int>(bits(in, 5)) + 257;
    int ndist = static_cast<int>(bits(in, 5)) + 1;
    int ncode = static_cast<int>(bits(in, 4)) + 4;
    if (in->ended) return kInflateDataEnded;
    // nlen can be 257 to 288 and ndist 1 to 32, so both need checking against the arrays.
    if (nlen > kInflateMaxLiteralCodes || ndist > kInflateMaxDistanceCodes) return kInflateDataError;
    for (int i = 0; i < 19; ++i) lengths[i] = 0;
    for (int i = 0; i < ncode; ++i) lengths[kOrder[i]] = static_cast<int16_t>(bits(in, 3));
    if (in->ended) return kInflateDataEnded;
    HuffmanCode lengthCode;
    // The code-length code has to be complete; an incomplete one is refused here.
    if (buildCode(&lengthCode, lengths, 19) != 0) return kInflateDataError;
    int index = 0;
    while (index < nlen + ndist) {
        int symbol = decodeSymbol(in, &lengthCode);
        if (symbol == -1) return kInflateDataEnded;
        if (symbol < 0) return kInflateDataError;
        if (symbol < 16) {
            lengths[index++] = static_cast<int16_t>(symbol);
            continue;
        }
        int16_t repeat = 0;
        int times;
        // 16 repeats the previous length 3 to 6 times, 17 writes 3 to 10 zeros and 18 writes 11 to
        // 138 zeros.
        if (symbol == 16) {
            if (index == 0) return kInflateDataError;
            repeat = lengths[index - 1];
            times = 3 + static_cast<int>(bits(in, 2));
        } else if (symbol == 17) {
            times = 3 + static_cast<int>(bits(in, 3));
        } else {
            times = 11 + static_cast<int>(bits(in, 7));
        }
        if (in->ended) return kInflateDataEnded;
        if (index + times > nlen + ndist) return kInflateDataError;
        while (times--) lengths[index++] = repeat;
    }
    // The end-of-block symbol must have a code, or no block using this code could ever end.
    if (lengths[256] == 0) return kInflateDataError;
    int err = buildCode(literals, lengths, nlen);
    // An incomplete code is only allowed when it is a single one-bit code.
    if (err < 0 || (err > 0 && nlen != literals->count[0] + literals->count[1])) return kInflateDataError;
    err = buildCode(distances, lengths + nlen, ndist);
    if (err < 0 || (err > 0 && ndist != distances->count[0] + distances->count[1])) return kInflateDataError;
    return kInflateDone;
}

// Output buffer: room is its capacity and used is how many bytes have been written.
struct Output {
    uint8_t* data;
    size_t room;
    size_t used;
};

// Decodes literals and copies until the end-of-block symbol. A copy's length and distance come
// from a base value plus extra bits, indexed by symbol.
int inflateCodes(BitInput* in, Output* out, const HuffmanCode* literals, const HuffmanCode* distances) {
    static const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                             31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                             2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,
                                               33,  49,  65,  97,  129, 193,  257,  385,  513,  769,
                                               1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                               6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    for (;;) {
        int symbol = decodeSymbol(in, literals);
        if (symbol == -1) return kInflateNeedInput;
        if (symbol < 0) return kInflateDataError;
        if (symbol < 256) {
            // Output that is already full is treated as bad data rather than as a wait for more
            // input.
            if (out->used == out->room) return kInflateDataError;
            out->data[out->used++] = static_cast<uint8_t>(symbol);
            continue;
        }
        if (symbol == 256) return kInflateDone;
        symbol -= 257;
        // Catches symbols 286 and 287, which the fixed code can produce but which stand for no
        // length.
        if (symbol >= 29) return kInflateDataError;
        // Example: symbol 265 gives index 8, base 11 and one extra bit, so the length is 11 or 12.
        size_t len = kLengthBase[symbol] + bits(in, kLengthExtra[symbol]);
        int dsym = decodeSymbol(in, distances);
        if (dsym == -1 || in->ended) return kInflateNeedInput;
        if (dsym < 0 || dsym >= 30) return kInflateDataError;
        size_t dist = kDistanceBase[dsym] + bits(in, kDistanceExtra[dsym]);
        if (in->ended) return kInflateNeedInput;
        if (dist > out->used || len > out->room - out->used) return kInflateDataError;
        uint8_t* to = out->data + out->used;
        // Example: when dist is 1 and len is 4, the last byte is repeated four times. This only
        // works byte by byte, because the copy reads bytes it has just written.
        if (dist >= len) {
            std::memcpy(to, to - dist, len);  // the copy does not reach into itself
        } else {
            const uint8_t* from = to - dist;
            for (size_t i = 0; i < len; ++i) to[i] = from[i];
        }
        out->used += len;
    }
}

// Stored block: byte-aligned LEN and its ones' complement, both low byte first, then LEN raw
// bytes.
int inflateStored(BitInput* in, Output* out) {
    alignToByte(in);
    if (in->length - in->pos < 4) return kInflateNeedInput;
    unsigned len = in->data[in->pos] | in->data[in->pos + 1] << 8;
    unsigned complement = in->data[in->pos + 2] | in->data[in->pos + 3] << 8;
    in->pos += 4;
    // Example: a length of 5 must come with a complement of 0xFFFA.
    if (len != (~complement & 0xFFFFu)) return kInflateDataError;
    if (in->length - in->pos < len) return kInflateNeedInput;
    if (len > out->room - out->used) return kInflateDataError;
    std::memcpy(out->data + out->used, in->data + in->pos, len);
    in->pos += len;
    out->used += len;
    return kInflateDone;
}

// a is 1 plus the sum of the bytes, and b is the sum of every value a takes, both modulo 65521; b
// goes in the high half.
uint32_t adler32(const uint8_t* data, size_t n) {
    uint32_t a = 1, b = 0;
    // 5552 bytes is the longest run whose sums cannot overflow before the modulo.
    while (n > 0) {
        const size_t run = n < 5552 ? n : 5552;
        for (size_t i = 0; i < run; ++i) {
            a += data[i];
            b += a;
        }
        a %= 65521;
        b %= 65521;
        data += run;
        n -= run;
    }
    return b << 16 | a;
}

}  // namespace

void resetInflater(Inflater* inf) {
    int16_t lengths[288];
    int s = 0;
    for (; s < 144; ++s) lengths[s] = 8;
    for (; s < 256; ++s) lengths[s] = 9;
    for (; s < 280; ++s) lengths[s] = 7;
    for (; s < 288; ++s) lengths[s] = 8;
    // The fixed literal code uses all of its codes, so the result is not checked.
    buildCode(&inf->fixedLiterals, lengths, 288);
    for (s = 0; s < 30; ++s) lengths[s] = 5;
    buildCode(&inf->fixedDistances, lengths, 30);
    std::memset(&inf->sharedLiterals, 0, sizeof inf->sharedLiterals);
    std::memset(&inf->sharedDistances, 0, sizeof inf->sharedDistances);
    inf->haveShared = false;
}

// The description starts at the first bit, with no zlib header and no block header. Because the
// reset clears haveShared, a failed description leaves the inflater with no shared codes.
int inflateFrame(Inflater* inf, const uint8_t* data, size_t length) {
    resetInflater(inf);
    BitInput in = {data, length, 0, 0, 0, false};
    int r = readCodeDescription(&in, &inf->sharedLiterals, &inf->sharedDistances);
    if (r != kInflateDone) return r;
    inf->haveShared = true;
    return kInflateDone;
}

int inflatePayload(const Inflater* inf, const uint8_t* data, size_t length, uint8_t* out, size_t room,
                   size_t* produced) {
    Output o = {out, room, 0};
    *produced = 0;
    if (length < 2) return kInflateNeedInput;
    unsigned cmf = data[0], flg = data[1];
    // Needs method 8, a window field of at most 7, a header divisible by 31 and no preset
    // dictionary. Example: 0x78 0x9C gives 0x789C = 30876 = 31 x 996, which is accepted.
    if ((cmf & 0x0F) != 8 || (cmf >> 4) > 7 || (cmf << 8 | flg) % 31 != 0 || (flg & 0x20)) return kInflateDataError;
    BitInput in = {data, length, 2, 0, 0, false};
    int last;
    do {
        // Each block begins with its last-block flag and then its 2-bit type.
        last = static_cast<int>(bits(&in, 1));
        int type = static_cast<int>(bits(&in, 2));
        if (in.ended) return kInflateNeedInput;
        int r;
        if (type == 0) {
            r = inflateStored(&in, &o);
        } else if (type == 1) {
            r = inflateCodes(&in, &o, &inf->fixedLiterals, &inf->fixedDistances);
        } else if (type == 2) {
            // Dynamic blocks use the stream's shared codes; without them the data cannot be read.
            if (!inf->haveShared) return kInflateDataError;
            r = inflateCodes(&in, &o, &inf->sharedLiterals, &inf->sharedDistances);
        } else {
            return kInflateDataError;
        }
        *produced = o.used;
        if (r != kInflateDone) return r;
    } while (!last);
    // The Adler-32 trailer starts at the next byte boundary.
    alignToByte(&in);
    if (in.length - in.pos < 4) return kInflateNeedInput;
    if (loadBe32(in.data + in.pos) != adler32(out, o.used)) return kInflateDataError;
    return kInflateDone;
}
