// Worked values of the decoder's parts, one table: pixels, sizes and orders that the format
// defines for its conversions, run codes, inflater, JPEG tables, shapes, placements and records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "decode_context.h"
#include "display_stub.h"
#include "display_convert.h"
#include "inflater.h"
#include "mls_jpeg.h"
#include "picta.h"
#include "saf_blit.h"
#include "saf_decoder.h"
#include "saf_shapes.h"
#include "sis_bit_decoder.h"
#include "sis_byte_decoder.h"
#include "trig_q14.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Joins the values with commas and no trailing comma, so {2, 3, 0} gives "2,3,0" and an empty
// vector gives an empty string.
std::string join(const std::vector<long>& v) {
    std::string s;
    for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + std::to_string(v[i]);
    return s;
}

// An 8-bit frame for the rasterisers, 0 everywhere.
struct Canvas {
    // Width in pixels; with height it sets how many bytes pixels holds, one byte per pixel in
    // row-major order.
    int width;
    int height;
    Bytes pixels;
    // The product is taken in size_t, and the vector constructor zero-fills, so every pixel starts
    // at 0.
    Canvas(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    // The frame points at this canvas's own buffer, so drawing through it writes into pixels. The
    // canvas must outlive the frame, and pixels must not be resized while the frame is in use.
    ShapeFrame frame() { return ShapeFrame{pixels.data(), width, height, false}; }
    // No bounds check is made; callers keep x below width and y below height.
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // Rows holding any set pixel.
    std::string rows() const {
        // Row indices in ascending order, since y is visited from 0 upwards.
        std::vector<long> r;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y)) {
                    r.push_back(y);
                    // Stops scanning the row at its first set pixel, so each row is listed once
                    // however many pixels it holds.
                    break;
                }
        return join(r);
    }
    // Counts pixels by being non-zero, not by value, so a fill of 3 and a line of 7 count alike.
    long count() const {
        long n = 0;
        for (uint8_t p : pixels) n += p != 0;
        return n;
    }
    // Set pixels by quadrant around (cx, cy): right-below, left-below, left-above, right-above.
    std::string quadrants(int cx, int cy) const {
        // The four tests split the plane without overlap, so each set pixel lands in exactly one
        // counter. Pixels on column cx or row cy count as right or below.
        long q[4] = {0, 0, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (at(x, y)) {
                    if (x >= cx && y >= cy) ++q[0];
                    if (x < cx && y >= cy) ++q[1];
                    if (x < cx && y < cy) ++q[2];
                    if (x >= cx && y < cy) ++q[3];
                }
        // Each position is "+" if that quadrant has any set pixel, so "+000" means pixels only
        // right of and below the centre.
        return std::string(q[0] ? "+" : "0") + (q[1] ? "+" : "0") + (q[2] ? "+" : "0") + (q[3] ? "+" : "0");
    }
};

// Rows covered by a horizontal line on row 10 with caps.
std::string lineRows(int x0, int x1, int thickness) {
    // A fresh 24 x 24 canvas per call, so results from one call never leak into the next.
    Canvas c(24, 24);
    drawThickLine(c.frame(), x0, 10, x1, 10, thickness, 1, 1);
    return c.rows();
}

// Builds the aggregate in field order: flags, horizontal and vertical scale, degrees, then the
// pivot x and y.
ShapeTransform transform(uint8_t flags, int sx, int sy, int degrees, int px, int py) {
    return ShapeTransform{flags, sx, sy, degrees, px, py};
}

// Formats each value as four upper-case hex digits separated by single spaces, so {0xFFFF, 0}
// gives "FFFF 0000".
std::string hex16(const std::vector<uint16_t>& v) {
    std::string s;
    // Room for a space, four digits and the terminator.
    char buf[8];
    for (size_t i = 0; i < v.size(); ++i) {
        std::snprintf(buf, sizeof buf, "%s%04X", i ? " " : "", v[i]);
        s += buf;
    }
    return s;
}

// Turns a string of '0' and '1' into a 12-bit window with the code's first bit at the top. The
// string must hold at most 12 characters.
std::string runCode(const char* bits, bool black) {
    unsigned window = 0, n = 0;
    for (; bits[n]; ++n) window = window << 1 | (bits[n] == '1');
    // Left-aligns the code in the window: "11011" is 5 bits, so it is shifted left by 7 and the
    // unused low bits stay 0.
    window <<= 12 - n;
    unsigned length = 0;
    unsigned v = decodeRunCode(window, black, &length);
    return v == 0 ? "none" : std::to_string(v >> 1) + (v & 1 ? " black" : " white") + "/" + std::to_string(length);
}

// Decodes into a buffer of room bytes and copies only the produced bytes into out. It returns
// inflatePayload's own result: 0 done, 1 wants more input, -2 data error in the cases below.
int inflateBytes(const Inflater& inf, const Bytes& data, size_t room, std::string* out) {
    Bytes buffer(room);
    size_t produced = 0;
    int r = inflatePayload(&inf, data.data(), data.size(), buffer.data(), buffer.size(), &produced);
    out->assign(buffer.begin(), buffer.begin() + static_cast<long>(produced));
    return r;
}

// A stored-block zlib stream of "hello".
const Bytes kStoredHello = {0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF, 'h', 'e', 'l', 'l', 'o', 0x06, 0x2C, 0x02, 0x15};

// Second-encoding SAF stream of one information block (and an end block).
Bytes safWithInformation(const Bytes& records) {
    // The record length goes into bytes 12 and 13, high byte first, ahead of the records
    // themselves.
    Bytes s = {'S', 'A', 'F', 0, 0x10, 0, 0, 0, 0, 7, 0, 2, static_cast<uint8_t>(records.size() >> 8),
               static_cast<uint8_t>(records.size())};
    s.insert(s.end(), records.begin(), records.end());
    s.insert(s.end(), {8, 0, 0});
    // Byte 8 is written last, once the end block has been appended, so it holds the finished
    // stream's length cut to one byte.
    s[8] = static_cast<uint8_t>(s.size());
    return s;
}

const Bytes kHeader8 = {1, 12, 0, 10, 0, 6, 8, 0, 0, 0, 0, 0, 0, 0};   // 10 x 6 at 8 bits
const Bytes kThreeFrames = {3, 3, 3, 0, 0};

// A fresh context is built and initialised for each call. Only a readStreamInfo result of 1 counts
// as success; anything else gives "refused". what picks three frame delays, the colour key count,
// or width and height.
std::string streamInfo(const Bytes& stream, const char* what) {
    ImageDecodeContext* ctx = new ImageDecodeContext();
    initDecodeContext(ctx);
    StreamInfo info;
    std::string r = "refused";
    if (readStreamInfo(ctx, stream.data(), stream.size(), &info) == 1) {
        if (std::strcmp(what, "delays") == 0)
            r = join({static_cast<long>(info.delays[0]), static_cast<long>(info.delays[1]),
                      static_cast<long>(info.delays[2])});
        else if (std::strcmp(what, "keys") == 0)
            r = std::to_string(info.keyCount);
        else
            r = join({static_cast<long>(info.width), static_cast<long>(info.height)});
    }
    // The context is freed on both paths, success and refusal.
    delete ctx;
    return r;
}

// Appends the parts in the order given, so the order of records in a stream is the order of the
// list.
Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Runs one frame block's first record on an 8-bit 8 x 4 frame filled with 0x22; returns the
// record result and the frame.
int runRecord(const Bytes& frameBlock, Bytes* frame, bool placeObject) {
    // Builds a decoder for an 8-bit, 8 x 4 first-encoding frame. It copies the block in and runs
    // prepare then decode on it.
    SafDecoder* d = new SafDecoder();
    // A 2 x 2 object's pixels, values 1 to 4, which frameRows shows as 'o' because they are
    // neither 0x22 nor 0x99.
    static uint8_t pixels[4] = {1, 2, 3, 4};
    // The reset comes before the fields are set, so depth, size and encoding below override
    // whatever it left.
    resetSafDecoder(d, nullptr, 0, nullptr, 0);
    d->depth = 8;
    d->width = 8;
    d->height = 4;
    d->secondEncoding = false;
    // Only slot 127 gets an object, and only when asked, so records that name other slots find
    // nothing placed.
    if (placeObject) d->objects[127] = SafObject{2, 2, 127, false, 1, false, 0, pixels, 4, 0};
    // The block is copied into the decoder's own storage, so frameBlock must fit there.
    std::memcpy(d->block, frameBlock.data(), frameBlock.size());
    d->blockLength = static_cast<uint32_t>(frameBlock.size());
    // The frame starts as 32 zero bytes. The 0x22 that frameRows shows as '.' is written by
    // decoding the block, not here.
    frame->assign(32, 0);
    d->frameBuffer = frame->data();
    int r = prepareSafFrame(d);
    // Decoding runs only if preparation returned a non-negative value, so a failing prepare result
    // is returned as is.
    if (r >= 0) r = decodeSafFrame(d);
    delete d;
    return r;
}

// Draws the 8 x 4 frame as text: '.' for 0x22, '#' for 0x99, 'o' for any other byte, with '|'
// between rows.
std::string frameRows(const Bytes& frame) {
    std::string s;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) s += frame[y * 8 + x] == 0x22 ? '.' : frame[y * 8 + x] == 0x99 ? '#' : 'o';
        if (y < 3) s += '|';
    }
    return s;
}

// Gives the object a size, calls computeVisibleRect with 100 and 100 and the placement, and
// reports the placed rectangle followed by the placement's position. The position is read after
// the call, which can change it (10,20 comes back as 11,20 below). A non-zero result means
// "nothing".
std::string visible(SafPlacement p, uint16_t w, uint16_t h) {
    SafObject o{};
    o.width = w;
    o.height = h;
    SafRect v{}, place{};
    if (computeVisibleRect(100, 100, &p, &v, &place, &o) != 0) return "nothing";
    return join({place.x0, place.y0, place.x1, place.y1}) + " at " + join({p.x, p.y});
}

// An 8 x 8 byte-aligned SIS stream of one frame with no objects: just its background.
Bytes tinySis(uint8_t invertFlag, uint8_t frameFlags, uint8_t background) {
    // The three parameters land at offsets 8, 18 and 19. Bit 0x20 is always set in byte 18,
    // whatever frameFlags holds.
    return {'S', 'I', 'S', 0, 0, 0, 8, 8, invertFlag, 1, 0, 0, 3, 1, 0, 2, 1, 0,
            static_cast<uint8_t>(frameFlags | 0x20), background, 0};
}

// First pixel of frame 0 on a display of the given depth, or the call's error.
std::string firstPixel(const Bytes& stream, int depth, int frame = 0) {
    // Decodes one frame at the chosen display depth into an 8 x 8 buffer of 32-bit words. It then
    // sets the depth back to 16, so later cases start from 16.
    setTestDisplayDepth(depth);
    uint32_t pixels[64] = {};
    int delay = 0;
    int r = varn_grpDecodeAnimation(stream.data(), static_cast<int>(stream.size()), &delay, 8, 8, pixels,
                                    static_cast<unsigned short>(frame));
    setTestDisplayDepth(16);
    // Any result other than PICTA_OK is returned as its number, so a refused frame index reads
    // "-54".
    if (r != PICTA_OK) return std::to_string(r);
    char buf[16];
    // At depth 16 only the low 16 bits of the first word are printed; other depths print the whole
    // word.
    std::snprintf(buf, sizeof buf, "%X", depth == 16 ? pixels[0] & 0xFFFF : pixels[0]);
    return buf;
}

std::string info(const Bytes& stream, int mimeSize) {
    // "untouched" and the transparent value 7 are markers. If they come back unchanged, the call
    // did not write them, as the -18 case shows for the MIME buffer.
    char mime[16] = "untouched";
    int w = 0, h = 0, transparent = 7;
    unsigned short frames = 0;
    int r = varn_grpGetImageInfo(stream.data(), static_cast<int>(stream.size()), mime, mimeSize, &w, &h, &frames,
                                 &transparent);
    // The result code, then width, height, frame count and transparent colour, then the MIME text.
    return std::to_string(r) + " " + join({w, h, frames, transparent}) + " " + mime;
}

// what is the failure message, actual runs the case only when the test calls it, and expected is
// the exact string it must return.
struct WorkedValue {
    const char* what;
    std::function<std::string()> actual;
    std::string expected;
};

// Every entry is checked by one test in table order; each builds its own state, so no entry
// depends on another.
const WorkedValue kWorkedValues[] = {
    // The library calls.
    {"MIME buffer of 8 bytes: -18, the size already written", [] { return info(tinySis(0, 0, 0), 8); },
     "-18 8,8,1,7 untouched"},
    {"MIME buffer of 9 bytes; a SIS stream has no transparent colour", [] { return info(tinySis(0, 0, 0), 9); },
     "1 8,8,1,-1 anim/sis"},
    {"frame index equal to the frame count: -54; count - 1 decodes",
     [] { return firstPixel(tinySis(0, 0, 0), 16, 1) + " " + firstPixel(tinySis(0, 0, 0), 16, 0); }, "-54 FFFF"},
    {"a 32-bit display gets 0x00RRGGBB words, not zeros", [] { return firstPixel(tinySis(0, 0, 1), 32); },
     "AAAAAA"},
    {"background byte 4 or more leaves the frame white", [] { return firstPixel(tinySis(0, 0, 4), 24); },
     "FFFFFF"},
    {"header byte 8: 1 inverts plain frames, 2 never inverts",
     [] { return firstPixel(tinySis(1, 0, 0), 16) + " " + firstPixel(tinySis(2, 0x80, 0), 16); }, "0 FFFF"},

    // Display conversion and scaling.
    {"2-bit byte 0x1B on a 16-bit display",
     [] {
         uint8_t src = 0x1B;
         std::vector<uint16_t> out(4);
         // 0x1B holds the 2-bit pixels 0, 1, 2, 3, highest pair first. The expected words show 0
         // as white (FFFF) and 3 as black (0000), with 1 and 2 as the grey steps between.
         convertToDisplayDepth(&src, out.data(), 1, 2, 16);
         return hex16(out);
     },
     "FFFF AD55 52AA 0000"},
    {"1-bit byte 0x80: black then white",
     [] {
         uint8_t src = 0x80;
         std::vector<uint16_t> out(8);
         // 0x80 is a set bit followed by clear bits, and the expected words show a set bit as
         // black and a clear bit as white.
         convertToDisplayDepth(&src, out.data(), 1, 1, 16);
         return hex16({out[0], out[1]});
     },
     "0000 FFFF"},
    {"RGB332 0xFF on 16- and 24-bit displays",
     [] {
         uint8_t src = 0xFF;
         uint16_t narrow;
         uint32_t wide;
         // The expected E718 and E0E0C0 fit channel values 7, 7 and 3 shifted to the top of each
         // field without filling the low bits. That is why 0xFF becomes E0E0C0 rather than white.
         convertToDisplayDepth(&src, &narrow, 1, 8, 16);
         convertToDisplayDepth(&src, &wide, 1, 8, 24);
         char buf[32];
         std::snprintf(buf, sizeof buf, "%04X %06X", narrow, wide);
         return std::string(buf);
     },
     "E718 E0E0C0"},
    {"scaling a 16-bit picture to its own size clears bit 5",
     [] {
         std::vector<uint16_t> src = {0xFFFF, 0x0020}, dst(2);
         // Even with no change in size, bit 5 (0x0020) is cleared, so 0xFFFF becomes 0xFFDF and
         // 0x0020 becomes 0.
         scaleToSize(16, src.data(), dst.data(), 2, 1, 2, 1);
         return hex16(dst);
     },
     "FFDF 0000"},
    {"enlarging repeats the last row and column",
     [] {
         std::vector<uint32_t> src = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000}, dst(16);
         // dst[0], dst[3], dst[12] and dst[15] are the corners of the 4 x 4 result, and each
         // equals the source corner it grew from.
         scaleToSize(24, src.data(), dst.data(), 2, 2, 4, 4);
         return join({static_cast<long>(dst[0]), static_cast<long>(dst[3]), static_cast<long>(dst[12]),
                      static_cast<long>(dst[15])});
     },
     "0,255,65280,16711680"},
    {"sine table entries 64 and 1, cosine 0",
     [] { return join({sineQ14(64), sineQ14(1), cosineQ14(0), cosineQ14(128)}); }, "16384,402,16384,-16384"},

    // Bit-packed SIS run codes.
    {"white make-up code alone fills a block", [] { return runCode("11011", false); }, "64 white/5"},
    {"black 64 has its own code", [] { return runCode("000001111", true); }, "64 black/9"},
    {"black 14 is 00000001", [] { return runCode("00000001", true); }, "14 black/8"},
    {"black 17 is 0000001000", [] { return runCode("0000001000", true); }, "17 black/10"},
    {"fax black 0 is not a code here", [] { return runCode("000011011111", true); }, "none"},
    {"white run 0 ends the block", [] { return runCode("00110101", false); }, "none"},

    // Byte-aligned SIS.
    {"width byte 0 is a 256-pixel frame",
     [] {
         const Bytes s = {'S', 'I', 'S', 0, 0, 0, 0, 0x40, 0, 1, 0, 0, 5, 1, 0, 2, 1, 0};
         // The header is read into a separate StreamInfo, so the decoder can be deleted before the
         // result is built.
         SisByteDecoder* d = new SisByteDecoder();
         StreamInfo info{};
         bool ok = readSisByteHeader(d, s.data(), s.size(), &info, nullptr);
         delete d;
         return ok ? join({static_cast<long>(info.width), static_cast<long>(info.height), info.delays[0]}) : "refused";
     },
     "256,64,5"},
    {"run code value 0 is an immediate mismatch; a 0 bit a match",
     [] {
         std::string r;
         // Each first byte decodes one 8-pixel row into a fresh buffer. The top bit of rows[0] is
         // the first pixel: 0x80 gives 1, 0x00 gives 0, hence "10".
         for (uint8_t first : {0x80, 0x00}) {
             uint8_t data[4] = {first, 0, 0, 0};
             uint8_t rows[2] = {0, 0};
             MsbBitReader reader;
             initBitReader(&reader, data, sizeof data);
             decodePlane(&reader, rows, 8, 1, 0);
             r += std::to_string(rows[0] >> 7);
         }
         return r;
     },
     "10"},

    // Inflater and shared codes.
    {"stored blocks need no shared table",
     [] {
         Inflater inf;
         resetInflater(&inf);
         std::string out;
         // 16 bytes of room is more than the 5 bytes the stream holds, so output space never
         // limits the result.
         int r = inflateBytes(inf, kStoredHello, 16, &out);
         return std::to_string(r) + " " + out;
     },
     "0 hello"},
    {"a payload cut before its end asks for more input",
     [] {
         Inflater inf;
         resetInflater(&inf);
         std::string out;
         // The same stream ending two bytes short gets 1 rather than an error.
         return std::to_string(inflateBytes(inf, Bytes(kStoredHello.begin(), kStoredHello.end() - 2), 16, &out));
     },
     "1"},
    {"a wrong checksum is a data error",
     [] {
         Inflater inf;
         resetInflater(&inf);
         Bytes bad = kStoredHello;
         // Flips the lowest bit of the last byte only, so just the check value differs.
         bad.back() ^= 1;
         std::string out;
         return std::to_string(inflateBytes(inf, bad, 16, &out));
     },
     "-2"},
    {"a dynamic block before any shared table is a data error",
     [] {
         Inflater inf;
         resetInflater(&inf);
         std::string out;
         return std::to_string(inflateBytes(inf, {0x78, 0x01, 0x05, 0x00}, 16, &out));
     },
     "-2"},
    {"shared table with HLIT 30 fails, cut short reports the end",
     [] {
         Inflater inf;
         resetInflater(&inf);
         const uint8_t hlit30[4] = {0x1E, 0x00, 0x00, 0x00};
         const uint8_t shortTable[1] = {0x00};
         // Both calls share one inflater, in this order, and each result is reported on its own:
         // -2 for the first input, -1 for the one-byte input.
         return join({inflateFrame(&inf, hlit30, sizeof hlit30), inflateFrame(&inf, shortTable, 1)});
     },
     "-2,-1"},

    // JPEG tables.
    {"quality 50 gives the reference tables",
     [] {
         uint8_t t[2][64];
         mlsQualityTables(50, t);
         return join({t[0][0], t[0][1], t[0][63], t[1][0], t[1][63]});
     },
     "16,11,99,17,99"},
    {"quality 30 and 75 scale the reference tables",
     [] {
         uint8_t a[2][64], b[2][64];
         mlsQualityTables(30, a);
         mlsQualityTables(75, b);
         // The expected values fit the usual quality scaling, 5000/q below 50 and 200 - 2q above,
         // with rounding. At 30 the factor is 166, so 16 becomes 27 and 99 becomes 164. At 75 the
         // factor is 50, so 16 becomes 8 and 99 becomes 50.
         return join({a[0][0], a[1][63], b[0][0], b[1][63]});
     },
     "27,164,8,50"},
    {"quality byte 200 reads as -56 and counts as 1",
     [] {
         MlsTables tables{};
         const uint8_t payload[10] = {0xFF, 0xE1, 0x00, 0x10, 'M', 'L', 'S', 200, 0, 0};
         uint8_t out[2];
         // tables starts zeroed and ends with 255 entries, so the tables are written even though
         // the call returns -1.
         int r = decodeMlsPayload(&tables, payload, sizeof payload, out, 1, 1);
         return join({r, tables.quant[0][0], tables.quant[1][63]});
     },
     "-1,255,255"},
    {"a progressive picture far larger than its object is refused before any decoding",
     [] {
         MlsTables tables{};
         const uint8_t payload[] = {0xFF, 0xD8,
                                    // progressive frame of 65000 x 65000 pixels, three components
                                    0xFF, 0xC2, 0x00, 0x11, 8, 0xFD, 0xE8, 0xFD, 0xE8, 3, 1, 0x11, 0, 2, 0x11, 1, 3,
                                    0x11, 1,
                                    // DC tables 0 and 1, so that libjpeg would go on to fill its coefficients
                                    0xFF, 0xC4, 0x00, 0x1F, 0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                    0xFF, 0xC4, 0x00, 0x1F, 0x01, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                    // first DC scan
                                    0xFF, 0xDA, 0x00, 0x0C, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 0, 0,
                                    0x00, 0x00, 0xFF, 0xD9};
         // out fits only an 8 x 8 object at two bytes per pixel, and the call is given 8 x 8 as
         // its last two arguments.
         uint8_t out[8 * 8 * 2];
         return join({decodeMlsPayload(&tables, payload, sizeof payload, out, 8, 8)});
     },
     "-1"},
    {"JPEG work memory by width", [] { return join({static_cast<long>(mlsWorkBytes(1)), static_cast<long>(mlsWorkBytes(48))}); },
     "9300,10820"},

    // Shapes.
    {"a line from (5,5) to (5,5) draws nothing",
     [] {
         Canvas c(16, 16);
         // Start and end are the same point, so even a thickness of 5 leaves the canvas empty.
         drawThickLine(c.frame(), 5, 5, 5, 5, 5, 1, 1);
         return std::to_string(c.count());
     },
     "0"},
    {"thickness 1 is the one-pixel line",
     [] {
         Canvas a(16, 16), b(16, 16);
         drawThickLine(a.frame(), 1, 2, 13, 7, 1, 1, 1);
         drawLine1(b.frame(), 1, 2, 13, 7, 1);
         // Thickness 1 must give the same bytes as drawLine1. The 13 pixels are one per column
         // from x = 1 to 13, since the line runs further across than down.
         return std::to_string(a.pixels == b.pixels) + " " + std::to_string(a.count());
     },
     "1 13"},
    {"thickness 3 covers rows 9-11", [] { return lineRows(0, 20, 3); }, "9,10,11"},
    {"thickness 4 left to right covers rows 8-11", [] { return lineRows(0, 20, 4); }, "8,9,10,11"},
    {"thickness 4 right to left covers rows 9-12", [] { return lineRows(20, 0, 4); }, "9,10,11,12"},
    {"thick outlines keep the rows of the offset lines: 9 covers 6-14", [] { return lineRows(2, 20, 9); },
     "6,7,8,9,10,11,12,13,14"},
    {"thickness 10 reaches one row further on the walk's side", [] { return lineRows(2, 20, 10) + " " + lineRows(20, 2, 10); },
     "5,6,7,8,9,10,11,12,13,14 6,7,8,9,10,11,12,13,14,15"},
    {"a thick slanted line covers what lies within half its thickness of the segment, and no more",
     [] {
         Canvas c(64, 64);
         drawThickLine(c.frame(), 12, 30, 50, 42, 31, 1, 1);
         // Half of thickness 31 is 15.5. Pixels within 14 must be set and those beyond 16.5 must
         // be clear; the band between is left unchecked for rounding.
         long missing = 0, extra = 0;
         for (int y = 0; y < 64; ++y)
             for (int x = 0; x < 64; ++x) {
                 // Distance to the segment (12, 30)-(50, 42).
                 const double dx = 38, dy = 12, t = std::max(0.0, std::min(1.0, ((x - 12) * dx + (y - 30) * dy) / (dx * dx + dy * dy)));
                 const double d = std::hypot(x - 12 - t * dx, y - 30 - t * dy);
                 missing += d <= 14 && !c.at(x, y);
                 extra += d > 16.5 && c.at(x, y);
             }
         return join({missing, extra});
     },
     "0,0"},
    {"thickness 3 caps reach one pixel past the ends; thickness 2 has none",
     [] {
         Canvas a(24, 24), b(24, 24);
         drawThickLine(a.frame(), 2, 10, 20, 10, 3, 1, 1);
         drawThickLine(b.frame(), 2, 10, 20, 10, 2, 1, 1);
         // Columns 1 and 21 sit one pixel outside the ends at x = 2 and x = 20.
         return join({a.at(1, 10), a.at(21, 10), b.at(1, 10), b.at(21, 10)});
     },
     "1,1,0,0"},
    {"an ellipse with rx 0 draws nothing",
     [] {
         Canvas c(32, 32);
         // A zero radius on one axis gives no pixels, even with the other radius at 5.
         drawEllipse(c.frame(), 16, 16, 0, 5, 0, 0, 1, 1, 1, false);
         return std::to_string(c.count());
     },
     "0"},
    {"arc from 0 to 64 is the lower right quarter",
     [] {
         Canvas c(32, 32);
         // The last argument selects the arc, and the expected "+000" means only right of and
         // below the centre, with y growing downwards.
         drawEllipse(c.frame(), 16, 16, 10, 6, 0, 64, 1, 1, 1, true);
         return c.quadrants(16, 16);
     },
     "+000"},
    {"filled ellipse: fill inside, line on the outline",
     [] {
         Canvas c(32, 32);
         drawEllipse(c.frame(), 16, 16, 8, 5, 0, 0, 1, 7, 3, false);
         // (16,16) is the centre and reads the fill 3. (16,11) and (24,16) lie on the outline at
         // cy - ry and cx + rx and read the line value 7. (16,9) lies outside and stays 0.
         return join({c.at(16, 16), c.at(16, 11), c.at(24, 16), c.at(16, 9)});
     },
     "3,7,7,0"},
    {"rectangle corners given right to left are normalised",
     [] {
         Canvas a(16, 16), b(16, 16);
         drawRectangle(a.frame(), 12, 3, 2, 9, 1, 1, 2, false);
         drawRectangle(b.frame(), 2, 3, 12, 9, 1, 1, 2, false);
         // The corners differ only in order, and the interior point (7,6) reads 2 in the result.
         return std::to_string(a.pixels == b.pixels) + " " + std::to_string(a.at(7, 6));
     },
     "1 2"},
    {"a polygon of equal points draws nothing",
     [] {
         Canvas c(16, 16);
         int64_t xs[3] = {4, 4, 4}, ys[3] = {5, 5, 5};
         // All three vertices coincide, so the polygon has no area or length to draw.
         drawPolygon(c.frame(), 3, xs, ys, 2, 1, 1, false);
         return std::to_string(c.count());
     },
     "0"},
    {"half-plane (0,0)-(10,0) fills nothing, (10,0)-(0,0) every row from 1",
     [] {
         Canvas a(8, 8), b(8, 8);
         fillHalfPlane(a.frame(), 0, 0, 10, 0, 1);
         // The same line with its ends swapped: the first direction fills nothing on this canvas,
         // the second fills every row below row 0, and row 0 itself stays clear.
         fillHalfPlane(b.frame(), 10, 0, 0, 0, 1);
         return std::to_string(a.count()) + " " + b.rows();
     },
     "0 1,2,3,4,5,6,7"},
    {"second-encoding ellipse point counts",
     [] {
         const ShapeTransform none = transform(0, 0, 0, 0, 0, 0);
         return join({ellipsePointCount(100, 1, 0, 0, none), ellipsePointCount(2, 2, 0, 0, none),
                      ellipsePointCount(10, 10, 0, 64, none)});
     },
     "128,8,17"},
    {"rectangle turned 360 degrees equals 0; -90 equals 270",
     [] {
         Canvas a(32, 32), b(32, 32), c(32, 32), d(32, 32);
         // The a != c check makes sure the quarter turn changed the picture, so the two equalities
         // are not met merely because rotation did nothing.
         drawRectangleT(a.frame(), 6, 8, 20, 14, 1, 1, 2, false, transform(4, 0, 0, 0, 12, 12));
         drawRectangleT(b.frame(), 6, 8, 20, 14, 1, 1, 2, false, transform(4, 0, 0, 360, 12, 12));
         drawRectangleT(c.frame(), 6, 8, 20, 14, 1, 1, 2, false, transform(4, 0, 0, -90, 12, 12));
         drawRectangleT(d.frame(), 6, 8, 20, 14, 1, 1, 2, false, transform(4, 0, 0, 270, 12, 12));
         return std::to_string(a.pixels == b.pixels) + std::to_string(c.pixels == d.pixels) +
                std::to_string(a.pixels != c.pixels);
     },
     "111"},
    {"scale -50 and 50 percent agree",
     [] {
         Canvas a(32, 32), b(32, 32);
         drawRectangleT(a.frame(), 2, 2, 28, 20, 1, 1, 2, false, transform(3, -50, 50, 0, 4, 4));
         drawRectangleT(b.frame(), 2, 2, 28, 20, 1, 1, 2, false, transform(3, 50, 50, 0, 4, 4));
         return std::to_string(a.pixels == b.pixels);
     },
     "1"},

    // Placements.
    {"rotation step 64 puts pixel (0,0) at the top right of its box",
     [] {
         SafPlacement p{};
         p.x = 10;
         p.y = 20;
         p.rotation = 64;
         // A 4 x 2 object turned a quarter turn needs a box 2 wide and 4 tall: x 10 to 11 and y 20
         // to 23, inclusive. Its pixel (0,0) lands at (11,20).
         return visible(p, 4, 2);
     },
     "10,20,11,23 at 11,20"},
    {"scale mode 1 factor 128 halves, mode 2 doubles, factor 0 is 1:1",
     [] {
         SafPlacement half{}, twice{}, plain{};
         half.horizontalMode = half.verticalMode = 1;
         half.horizontalFactor = half.verticalFactor = 128;
         twice.horizontalMode = twice.verticalMode = 2;
         twice.horizontalFactor = twice.verticalFactor = 128;
         plain.horizontalMode = 2;
         // The expected rectangles fit a last index of 8 scaled by the factor: 8 / 2 = 4, 8 * 2 =
         // 16, and 8 with factor 0.
         return visible(half, 9, 9) + " / " + visible(twice, 9, 9) + " / " + visible(plain, 9, 9);
     },
     "0,0,4,4 at 0,0 / 0,0,16,16 at 0,0 / 0,0,8,8 at 0,0"},
    {"a clip rectangle that misses the object shows nothing",
     [] {
         SafPlacement p{};
         p.hasClip = true;
         p.clipLeft = 50;
         p.clipRight = 60;
         p.clipTop = 0;
         p.clipBottom = 60;
         // The object spans columns 0 to 9, and the clip starts at column 50.
         return visible(p, 10, 10);
     },
     "nothing"},
    {"a placement wholly outside the frame shows nothing; one column still shows",
     [] {
         SafPlacement out{}, edge{};
         out.x = -20;
         edge.x = -9;
         // At x = -20 a 10-wide object ends at column -11; at x = -9 it ends at column 0, which is
         // inside the frame.
         return visible(out, 10, 10) + " / " + visible(edge, 10, 10);
     },
     "nothing / -9,0,0,9 at -9,0"},
    {"alpha 255 blends to the layer's own colour",
     [] {
         uint8_t layer[2] = {0x00, 0xFF}, frame[2] = {0xFF, 0x00};
         SafPlacement p{};
         p.alpha = 255;
         SafObject o{};
         o.key = 0x55;
         // Both bytes of frame end equal to layer, the opposite of what they held before.
         blendObject332(layer, frame, &p, &o, 2);
         return join({frame[0], frame[1]});
     },
     "0,255"},

    // Frame records.
    {"object index 127 is drawn, 128 fails the frame",
     [] {
         Bytes frame;
         // The two blocks differ only in the object index byte, 127 against 128. The first draws
         // the 2 x 2 object at rows 1 and 2, columns 1 and 2.
         int ok = runRecord({6, 0, 10, 0x22, 1, 0, 5, 127, 0, 0, 1, 1}, &frame, true);
         std::string drawn = frameRows(frame);
         int bad = runRecord({6, 0, 10, 0x22, 1, 0, 5, 128, 0, 0, 1, 1}, &frame, true);
         return std::to_string(ok > 0) + " " + drawn + " " + std::to_string(bad);
     },
     "1 ........|.oo.....|.oo.....|........ -2"},
    {"fill outside the whole frame changes nothing; x1 past the frame is clamped",
     [] {
         Bytes frame;
         runRecord({6, 0, 10, 0x22, 1, 19, 5, 0, 0, 7, 3, 0x99}, &frame, false);
         std::string whole = frameRows(frame);
         // runRecord reassigns the frame, so this result does not build on the first call's
         // picture.
         runRecord({6, 0, 10, 0x22, 1, 19, 5, 1, 1, 200, 2, 0x99}, &frame, false);
         return whole + " " + frameRows(frame);
     },
     "........|........|........|........ ########|#.......|#.......|########"},
    {"a record running past its frame block fails",
     [] {
         Bytes frame;
         // The result is the record result alone; the frame is not inspected.
         return std::to_string(runRecord({6, 0, 6, 0x22, 1, 20, 9, 0}, &frame, false));
     },
     "-2"},

    // Stream information.
    {"no delay record: every frame 0",
     [] { return streamInfo(safWithInformation(concat({kHeader8, kThreeFrames})), "delays"); }, "0,0,0"},
    {"per-frame delays are reported in hundreds",
     [] {
         // The expected 2,3,0 fit truncating division by 100 of the listed delays 250, 300 and 99.
         return streamInfo(safWithInformation(concat({kHeader8, kThreeFrames, {10, 8, 0, 0, 0, 250, 1, 44, 0, 99}})),
                           "delays");
     },
     "2,3,0"},
    {"a delay list before the frame record reads no delays",
     [] {
         // The same delay record as above, placed before the frame record; only the order differs.
         return streamInfo(safWithInformation(concat({kHeader8, {10, 8, 0, 0, 0, 250, 1, 44, 0, 99}, kThreeFrames})),
                           "delays");
     },
     "0,0,0"},
    {"25 two-byte colour keys at 8 bits: the first 20 are kept",
     [] {
         // Three lead bytes, then 50 bytes of 7, that is 25 two-byte keys, of which keyCount
         // reports 20.
         Bytes keys = {9, 51, 25};
         keys.resize(3 + 50, 7);
         return streamInfo(safWithInformation(concat({kHeader8, kThreeFrames, keys})), "keys");
     },
     "20"},
    {"a palette record longer than the palette is refused",
     [] {
         Bytes palette = {2, 2, 0, 0x20, 0x03, 0x03};
         palette.resize(6 + 771, 1);
         return streamInfo(safWithInformation(concat({kHeader8, palette})), "size");
     },
     "refused"},
};

// Packed SAF frames at the stream's own depth, before any display conversion, against the
// fixture encoder's pictures: pixel by pixel, drawn as text where they differ.
TEST(PictaPackedFrames, DecodeToTheEncodersPictures) {
    // Each manifest line holds kind, name, depth, frame index and expected file. Only "raw" lines
    // are checked.
    std::ifstream manifest(std::string(PICTA_FIXTURE_DIR) + "/manifest.txt");
    std::string line;
    int checked = 0;
    // Reads a whole fixture file as bytes; a file that cannot be opened gives an empty vector.
    auto read = [](const std::string& name) {
        std::ifstream in(std::string(PICTA_FIXTURE_DIR) + "/" + name, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string kind, name, file;
        int depth = 0, index = 0;
        fields >> kind >> name >> depth >> index >> file;
        if (kind != "raw") continue;
        SCOPED_TRACE(name + " frame " + std::to_string(index));
        const Bytes stream = read(name + ".saf"), expected = read(file);
        ImageDecodeContext* ctx = new ImageDecodeContext();
        initDecodeContext(ctx);
        StreamInfo info;
        // The stream's information must be read before work buffers are bound and before any frame
        // is decoded.
        ASSERT_EQ(1, readStreamInfo(ctx, stream.data(), stream.size(), &info));
        ASSERT_EQ(depth, info.depth);
        // The arena and aux buffers outlive the context, which is deleted before they go out of
        // scope.
        Bytes arena(kSafArenaBytes), aux(kSafAuxBytes);
        bindWorkBuffers(ctx, arena.data(), kSafArenaBytes, aux.data(), kSafAuxBytes);
        // The frame is pre-filled with 0x5A, so bytes the decoder never writes show up as
        // mismatches instead of matching zeros.
        Bytes frame(expected.size(), 0x5A);
        const int ok = decodeStreamFrame(ctx, stream.data(), stream.size(), frame.data(), static_cast<unsigned>(index), info);
        // The context is freed before the assertion below, so a failure that returns early does
        // not leak it.
        delete ctx;
        ASSERT_NE(0, ok);
        std::string picture;
        bool same = true;
        // Pixels are packed highest bits first, depth bits each, and the shift assumes none
        // straddles a byte. With depth 4, pixel x = 1 of row 0 is bit 4 of byte 0, shift 0, the
        // low nibble.
        const unsigned mask = (1u << depth) - 1;
        for (uint32_t y = 0; y < info.height; ++y) {
            for (uint32_t x = 0; x < info.width; ++x) {
                const size_t bit = (static_cast<size_t>(y) * info.width + x) * depth;
                const unsigned got = (frame[bit / 8] >> (8 - depth - bit % 8)) & mask;
                const unsigned want = (expected[bit / 8] >> (8 - depth - bit % 8)) & mask;
                same &= got == want;
                // A match prints the pixel as a hex digit and a mismatch prints '*', so the
                // message draws the frame with the errors marked.
                picture += got == want ? "0123456789abcdef"[got] : '*';
            }
            picture += '\n';
        }
        EXPECT_TRUE(same) << picture;
        ++checked;
    }
    // The manifest must yield 16 raw frames, so a missing or short manifest fails here and is not
    // skipped.
    EXPECT_EQ(16, checked);
}

TEST(PictaWorkedValues, MatchTheFormat) {
    // Each case's text goes with its failure, so one wrong value names itself and the loop goes on
    // to the rest.
    for (const WorkedValue& v : kWorkedValues) EXPECT_EQ(v.expected, v.actual()) << v.what;
}

// The classifier reads only the stream's first bytes, and never past its end.
TEST(PictaClassifier, CodesByFirstBytes) {
    // One stream's bytes and the code the classifier must return for them.
    struct Case {
        Bytes stream;
        int code;
    } cases[] = {
        {{'X', 'I', 'S'}, 0},
        {{'S', 'I', 'X', 0, 0}, 0},
        {{'S', 'I', 'S', 0x08, 0x81}, 2},
        {{'S', 'I', 'S', 0x08, 0x00}, 3},
        {{'S', 'I', 'S', 0x01, 0x00}, 4},
        {{'S', 'I', 'S', 0x01, 0x08}, 5},
        {{'S', 'I', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1}, 1},
        {{'S', 'I', 'S', 0, 0, 0, 0, 0, 0, 200, 0, 0, 0x80}, -1},
        {{'S', 'A', 'F', 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 8}, 100},
        {{'S', 'A', 'F', 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 4}, 13},
        {{'S', 'A', 'F', 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 8}, 200},
        {{'S', 'A', 'F', 0, 2, 0, 0, 0, 0xFF, 0xFF}, -2},
        {{'S', 'A', 'F', 0, 0x13}, 303},
    };
    // The exact vector size is passed, so a three-byte stream such as "XIS" tests that nothing
    // past the end is read. That stream and "SIX" both give 0.
    for (const Case& c : cases) EXPECT_EQ(c.code, classifyAnimationStream(c.stream.data(), c.stream.size()));
}

}  // namespace
