// JPEG-coded SAF object payloads: the compact "MLS" header stands in for the frame, table and
// scan headers; the pixels come out of libjpeg as RGB565.
#include "mls_jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "byte_cursor.h"
#include "zigzag_order.h"

namespace {

// Reference tables in natural order; mlsQualityTables scales them, and both go into every built
// header.
const uint8_t kLuminanceQuant[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};
const uint8_t kChrominanceQuant[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, 24, 26, 56, 99, 99, 99,
    99, 99, 47, 66, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};

// Reference Huffman tables: code counts by length 1..16, then the symbols.
const uint8_t kDcLuminanceBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const uint8_t kDcChrominanceBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
// Both DC tables share these twelve symbols.
const uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
const uint8_t kAcLuminanceBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
const uint8_t kAcLuminanceValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};
const uint8_t kAcChrominanceBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
const uint8_t kAcChrominanceValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
    0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
    0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
    0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
    0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa,
};

// Room for SOI, JFIF, two DQT, SOF0, four DHT and SOS segments.
constexpr size_t kHeaderRoom = 1024;

// Appends marker segments, big-endian, into a fixed buffer; put does no room check. buildHeaders
// writes 623 bytes (2 SOI, 18 JFIF, 2 x 69 DQT, 19 SOF0, 33 + 33 + 183 + 183 DHT, 14 SOS). The
// complete-stream path writes 140.
struct HeaderWriter {
    uint8_t bytes[kHeaderRoom];
    size_t size;

    void put(uint8_t b) { bytes[size++] = b; }
    void put16(unsigned v) {
        put(static_cast<uint8_t>(v >> 8));
        put(static_cast<uint8_t>(v));
    }
    void putAll(const uint8_t* p, size_t n) {
        std::memcpy(bytes + size, p, n);
        size += n;
    }
    // The length field counts itself, the class/id byte, the 16 counts and the n symbols.
    void huffman(unsigned classAndId, const uint8_t* counts, const uint8_t* values, size_t n) {
        put16(0xFFC4);
        put16(static_cast<unsigned>(2 + 1 + 16 + n));
        put(static_cast<uint8_t>(classAndId));
        putAll(counts, 16);
        putAll(values, n);
    }
    // An id byte with a zero high nibble declares 8-bit entries. The k-th byte written is
    // natural[kZigzagToNatural[k]], so the entries go out in zigzag order.
    void quantisation(unsigned id, const uint8_t* natural) {
        put16(0xFFDB);
        put16(2 + 1 + 64);
        put(static_cast<uint8_t>(id));
        for (int k = 0; k < 64; ++k) put(natural[kZigzagToNatural[k]]);
    }
};

// Taken from the "MLS" APP1 body. Each tables byte chooses tables per component: 0x10 the
// quantisation table, 0x04 the DC table and 0x01 the AC table.
struct MlsHeader {
    unsigned height;
    unsigned width;
    uint8_t sampling[3];
    uint8_t tables[3];
};

// Serves the built headers, then the payload's remaining bytes; past the end it reports
// exhaustion and hands libjpeg an end-of-image marker.
struct TwoPartSource {
    // pub comes first so that cinfo->src can be cast back to the whole struct.
    jpeg_source_mgr pub;
    const uint8_t* second;
    size_t secondLength;
    bool secondServed;
    bool exhausted;
};

void initSource(j_decompress_ptr) {}

// The first call hands over the payload data once; every later call, or the first one if the data
// is empty, serves a two-byte end-of-image marker and sets exhausted.
boolean fillInput(j_decompress_ptr cinfo) {
    static const JOCTET kEoi[2] = {0xFF, JPEG_EOI};
    TwoPartSource* src = reinterpret_cast<TwoPartSource*>(cinfo->src);
    if (!src->secondServed && src->secondLength > 0) {
        src->secondServed = true;
        src->pub.next_input_byte = src->second;
        src->pub.bytes_in_buffer = src->secondLength;
        return TRUE;
    }
    src->exhausted = true;
    src->pub.next_input_byte = kEoi;
    src->pub.bytes_in_buffer = 2;
    return TRUE;
}

// Skips across buffer refills. Each refill supplies at least two bytes, so the loop ends even
// after the data is used up.
void skipInput(j_decompress_ptr cinfo, long count) {
    while (count > 0) {
        long now = static_cast<long>(cinfo->src->bytes_in_buffer);
        if (count <= now) {
            cinfo->src->next_input_byte += count;
            cinfo->src->bytes_in_buffer -= static_cast<size_t>(count);
            return;
        }
        count -= now;
        cinfo->src->bytes_in_buffer = 0;
        fillInput(cinfo);
    }
}

void termSource(j_decompress_ptr) {}

// pub comes first so that cinfo->err can be cast back to reach jump.
struct ErrorTrap {
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// Never returns to libjpeg: control goes back to the setjmp in runDecoder, which frees the decoder
// and fails.
void errorExit(j_common_ptr cinfo) { longjmp(reinterpret_cast<ErrorTrap*>(cinfo->err)->jump, 1); }
void quietOutput(j_common_ptr) {}

// Builds a baseline header with 3 components, 8-bit samples and the four reference Huffman tables,
// ending with a scan header for a single full scan.
void buildHeaders(HeaderWriter* w, const MlsHeader& h, const MlsTables& t) {
    static const uint8_t kJfif[] = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    w->size = 0;
    w->put16(0xFFD8);
    w->putAll(kJfif, sizeof kJfif);
    w->quantisation(0, t.quant[0]);
    w->quantisation(1, t.quant[1]);
    w->put16(0xFFC0);
    // Segment length 8 plus 3 bytes per component, then 8-bit sample precision.
    w->put16(8 + 3 * 3);
    w->put(8);
    w->put16(h.height);
    w->put16(h.width);
    w->put(3);
    for (int c = 0; c < 3; ++c) {
        w->put(static_cast<uint8_t>(c + 1));
        w->put(h.sampling[c]);
        w->put((h.tables[c] & 0x10) ? 1 : 0);
    }
    w->huffman(0x00, kDcLuminanceBits, kDcValues, sizeof kDcValues);
    w->huffman(0x01, kDcChrominanceBits, kDcValues, sizeof kDcValues);
    w->huffman(0x10, kAcLuminanceBits, kAcLuminanceValues, sizeof kAcLuminanceValues);
    w->huffman(0x11, kAcChrominanceBits, kAcChrominanceValues, sizeof kAcChrominanceValues);
    w->put16(0xFFDA);
    w->put16(6 + 2 * 3);
    w->put(3);
    for (int c = 0; c < 3; ++c) {
        w->put(static_cast<uint8_t>(c + 1));
        // The DC choice goes to the high nibble and the AC choice to the low one. Example: a
        // tables byte of 0x15 gives quantisation table 1 and 0x11 here.
        w->put(static_cast<uint8_t>(((h.tables[c] & 0x04) ? 0x10 : 0) | ((h.tables[c] & 0x01) ? 1 : 0)));
    }
    // Spectral range 0 to 63 and no successive approximation.
    w->put(0);
    w->put(63);
    w->put(0);
}

// Runs libjpeg over the headers and the data; only plain old data lives across setjmp.
int runDecoder(const HeaderWriter* headers, const uint8_t* data, size_t dataLength, uint8_t* out, unsigned width,
               unsigned height) {
    jpeg_decompress_struct cinfo;
    ErrorTrap trap;
    TwoPartSource src;
    cinfo.err = jpeg_std_error(&trap.pub);
    trap.pub.error_exit = errorExit;
    trap.pub.output_message = quietOutput;
    // Reached a second time, with a nonzero value, only through errorExit.
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    jpeg_create_decompress(&cinfo);
    src.pub.init_source = initSource;
    src.pub.fill_input_buffer = fillInput;
    src.pub.skip_input_data = skipInput;
    src.pub.resync_to_restart = jpeg_resync_to_restart;
    src.pub.term_source = termSource;
    src.pub.next_input_byte = headers->bytes;
    src.pub.bytes_in_buffer = headers->size;
    src.second = data;
    src.secondLength = dataLength;
    src.secondServed = false;
    src.exhausted = false;
    cinfo.src = &src.pub;
    // Headers come from the built bytes first, then from whatever the payload still holds.
    jpeg_read_header(&cinfo, TRUE);
    // The picture must fill its object exactly. Checked before libjpeg sizes its buffers by the
    // frame header: a progressive picture claiming 65535 x 65535 pixels would otherwise have
    // gigabytes of coefficients allocated and cleared before anything is refused.
    if (cinfo.image_width != width || cinfo.image_height != height) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    // Each output pixel is one 2-byte RGB565 value.
    cinfo.out_color_space = JCS_RGB565;
    cinfo.dither_mode = JDITHER_NONE;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    // The row address below assumes exactly width pixels of 2 bytes per row.
    if (cinfo.output_width != width || cinfo.output_height != height) {
        jpeg_destroy_decompress(&cinfo);
        return -1;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out + static_cast<size_t>(cinfo.output_scanline) * width * 2;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Data that ran out before the picture did is a failure, not a grey tail.
    bool exhausted = src.exhausted || cinfo.err->num_warnings > 0;
    jpeg_destroy_decompress(&cinfo);
    return exhausted ? -1 : 0;
}

}  // namespace

// Example: quality 75 gives scale 50, so 16 becomes (800 + 50) / 100 = 8. Quality 50 leaves the
// tables as they are, and quality 100 gives scale 0, so every entry is clamped to 1.
void mlsQualityTables(int quality, uint8_t out[2][64]) {
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    long scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    const uint8_t* base[2] = {kLuminanceQuant, kChrominanceQuant};
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 64; ++i) {
            long v = (base[t][i] * scale + 50) / 100;
            out[t][i] = static_cast<uint8_t>(v < 1 ? 1 : v > 255 ? 255 : v);
        }
}

// Rounds the width up to a multiple of 8. Example: width 100 becomes 104, giving 104 x 38 + 8996 =
// 12948 bytes.
size_t mlsWorkBytes(unsigned width) { return static_cast<size_t>((width + 7u) & ~7u) * 38 + 8996; }

int decodeMlsPayload(MlsTables* tables, const uint8_t* payload, size_t length, uint8_t* out, unsigned width,
                     unsigned height) {
    // For a payload that opens with the "MLS" segment, byte 7 is the fourth body byte, right after
    // "MLS". A nonzero quality replaces the tables kept in tables, negative values count as
    // quality 1, and 0 keeps the earlier ones.
    if (length > 7) {
        int quality = static_cast<int8_t>(payload[7]);
        if (quality != 0) {
            mlsQualityTables(quality < 0 ? 1 : quality, tables->quant);
            tables->quantSet = true;
        }
    }
    if (!tables->quantSet) return -1;  // quality 0 with no earlier tables: nothing to dequantise with
    // Only payloads opening with SOI or with an APP1 segment are accepted.
    if (length < 2 || payload[0] != 0xFF || (payload[1] != 0xD8 && payload[1] != 0xE1)) return -1;
    HeaderWriter headers;
    size_t pos = payload[1] == 0xD8 ? 2 : 0;
    const bool startsWithSoi = pos == 2;
    // Walks marker segments until APP1 or SOS. Each length field counts its own two bytes, so a
    // segment can reach at most to the end of the payload.
    while (pos + 4 <= length && payload[pos] == 0xFF) {
        unsigned marker = payload[pos + 1];
        size_t segment = loadBe16(payload + pos + 2);
        if (segment < 2 || segment > length - pos - 2) return -1;
        if (marker == 0xE1) {
            const uint8_t* body = payload + pos + 4;
            // Any APP1 segment ends the headers; only an "MLS" one says what the scan holds.
            if (segment - 2 < 14 || std::memcmp(body, "MLS", 3) != 0) return -1;
            // Body layout: "MLS" and one more byte, then height and width at offsets 4 and 6, then
            // a sampling byte and a tables byte for each component, 14 bytes in all.
            MlsHeader h;
            h.height = loadBe16(body + 4);
            h.width = loadBe16(body + 6);
            for (int c = 0; c < 3; ++c) {
                h.sampling[c] = body[8 + 2 * c];
                h.tables[c] = body[9 + 2 * c];
            }
            if (h.width != width || h.height != height) return -1;  // the picture must fill its object
            buildHeaders(&headers, h, *tables);
            // The byte after the segment. Example: an APP1 of length 16 at position 0 leaves the
            // data starting at 18.
            size_t data = pos + 2 + segment;
            return runDecoder(&headers, payload + data, length - data, out, width, height);
        }
        // The payload's own scan header was reached without an "MLS" segment, so the
        // complete-stream path below decodes it.
        if (marker == 0xDA) break;
        pos += 2 + segment;
    }
    if (!startsWithSoi) return -1;
    // A complete stream: its own segments follow the tables the quality byte chose.
    headers.size = 0;
    // Only SOI and both quantisation tables; libjpeg then reads the payload from just after its
    // own SOI.
    headers.put16(0xFFD8);
    headers.quantisation(0, tables->quant[0]);
    headers.quantisation(1, tables->quant[1]);
    return runDecoder(&headers, payload + 2, length - 2, out, width, height);
}
