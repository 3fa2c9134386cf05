// Decodes the fixture encoder's SIS and SAF streams through PICTA's exports and compares every
// frame with the pictures they were made from, and checks the exports' argument and error paths.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "display_stub.h"
#include "picta.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A JPEG-coded region of an expected frame at (x, y). Its pixels come from stock libjpeg rather
// than from the expected file.
struct JpegPart {
    int x;
    int y;
    std::string file;
};

// One checked frame: its index, its expected delay, and the files of its expected 16-bit and
// 24-bit display pixels.
struct FrameCase {
    int index;
    int delay;
    std::string expected16;
    std::string expected24;
    std::vector<JpegPart> jpegs;
};

// One fixture stream with the size and frame count the info export must report.
struct StreamCase {
    std::string name;
    std::string file;
    int width;
    int height;
    int frames;
    std::vector<FrameCase> frameCases;
};

std::string fixturePath(const std::string& name) { return std::string(PICTA_FIXTURE_DIR) + "/" + name; }

// A missing file gives an empty vector, which the round-trip test asserts against.
Bytes readFile(const std::string& name) {
    std::ifstream in(fixturePath(name), std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Manifest lines are "stream name file width height frames", "frame index delay expected16
// expected24" and "jpeg x y file". A frame line attaches to the latest stream and a jpeg line to
// its latest frame, so they must follow one. Other lines are ignored.
std::vector<StreamCase> loadManifest() {
    std::vector<StreamCase> streams;
    std::ifstream in(fixturePath("manifest.txt"));
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "stream") {
            StreamCase s;
            fields >> s.name >> s.file >> s.width >> s.height >> s.frames;
            streams.push_back(s);
        } else if (kind == "frame") {
            FrameCase f;
            fields >> f.index >> f.delay >> f.expected16 >> f.expected24;
            streams.back().frameCases.push_back(f);
        } else if (kind == "jpeg") {
            JpegPart j;
            fields >> j.x >> j.y >> j.file;
            streams.back().frameCases.back().jpegs.push_back(j);
        }
    }
    return streams;
}

// Stock libjpeg on the same picture, with the settings the payload decoder uses: RGB565 out,
// merged upsampling, no dithering.
std::vector<uint16_t> stockJpeg565(const Bytes& jpeg, int* width, int* height) {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB565;
    cinfo.dither_mode = JDITHER_NONE;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    *width = static_cast<int>(cinfo.output_width);
    *height = static_cast<int>(cinfo.output_height);
    std::vector<uint16_t> out(static_cast<size_t>(*width) * *height);
    while (cinfo.output_scanline < cinfo.output_height) {
        // Each scanline is decoded straight into out, two bytes a pixel, width pixels a row.
        JSAMPROW row = reinterpret_cast<JSAMPROW>(&out[static_cast<size_t>(cinfo.output_scanline) * *width]);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

// Moves each 5-6-5 field to the top of its byte in 0x00RRGGBB, low bits zero. For example 0xF800
// becomes 0xF80000.
uint32_t widen565(uint16_t v) {
    return static_cast<uint32_t>(v >> 11) << 19 | static_cast<uint32_t>((v >> 5) & 0x3F) << 10 |
           static_cast<uint32_t>(v & 0x1F) << 3;
}

// The expected display pixels of one frame, JPEG parts filled in from stock libjpeg.
Bytes expectedFrame(const StreamCase& s, const FrameCase& f, int depth) {
    // The expected file's bytes are overwritten region by region. Offsets use the stream width,
    // two native-order bytes a pixel at depth 16 and a four-byte word otherwise.
    Bytes e = readFile(depth == 16 ? f.expected16 : f.expected24);
    const size_t bpp = depth == 16 ? 2 : 4;
    for (const JpegPart& part : f.jpegs) {
        int w = 0, h = 0;
        std::vector<uint16_t> pixels = stockJpeg565(readFile(part.file), &w, &h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t at = (static_cast<size_t>(part.y + y) * s.width + part.x + x) * bpp;
                uint16_t p = pixels[static_cast<size_t>(y) * w + x];
                if (depth == 16) {
                    std::memcpy(&e[at], &p, 2);
                } else {
                    uint32_t wide = widen565(p);
                    std::memcpy(&e[at], &wide, 4);
                }
            }
    }
    return e;
}

int decode(const Bytes& stream, int width, int height, Bytes* out, int frame, int* delay, int depth) {
    // Filling with 0xCD makes any pixel the export leaves unwritten show up as a mismatch.
    out->assign(static_cast<size_t>(width) * height * (depth == 16 ? 2 : 4), 0xCD);
    return varn_grpDecodeAnimation(stream.data(), static_cast<int>(stream.size()), delay, width, height, out->data(),
                                   static_cast<unsigned short>(frame));
}

// After recording a failure it returns the first stream so the test can go on. SetUp has already
// asserted that the list is not empty.
const StreamCase& streamNamed(const std::vector<StreamCase>& all, const std::string& name) {
    for (const StreamCase& s : all)
        if (s.name == name) return s;
    ADD_FAILURE() << "no fixture " << name;
    return all.front();
}

// The display depth lives in the stub's global, so SetUp and TearDown set it back to 16 and a
// test's depth never leaks into the next.
class PictaExports : public ::testing::Test {
protected:
    void SetUp() override {
        streams_ = loadManifest();
        ASSERT_FALSE(streams_.empty()) << "fixtures missing in " << PICTA_FIXTURE_DIR;
        setTestDisplayDepth(16);
    }
    void TearDown() override { setTestDisplayDepth(16); }

    std::vector<StreamCase> streams_;
};

class PictaRoundTrip : public PictaExports, public ::testing::WithParamInterface<int> {};

// Every fixture frame decodes to its source pixels with its delay, on 16-, 24- and 32-bit
// displays (a 32-bit display takes the same 0x00RRGGBB words as a 24-bit one).
TEST_P(PictaRoundTrip, FramesDecodeToTheirSourcePixels) {
    const int depth = GetParam();
    setTestDisplayDepth(depth);
    for (const StreamCase& s : streams_) {
        Bytes stream = readFile(s.file);
        ASSERT_FALSE(stream.empty()) << s.file;
        for (const FrameCase& f : s.frameCases) {
            SCOPED_TRACE(s.name + " frame " + std::to_string(f.index) + " depth " + std::to_string(depth));
            Bytes out;
            int delay = -1;
            ASSERT_EQ(PICTA_OK, decode(stream, s.width, s.height, &out, f.index, &delay, depth));
            EXPECT_EQ(f.delay, delay);
            // Expected files exist only for 16 and 24 bits, so the 32-bit run is checked against
            // the 24-bit data.
            Bytes expected = expectedFrame(s, f, depth == 16 ? 16 : 24);
            ASSERT_EQ(expected.size(), out.size());
            size_t mismatches = 0, first = 0;
            // Counts every differing byte and keeps the index of the first.
            for (size_t i = 0; i < out.size(); ++i)
                if (out[i] != expected[i] && mismatches++ == 0) first = i;
            EXPECT_EQ(0u, mismatches) << "first difference at byte " << first;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(DisplayDepths, PictaRoundTrip, ::testing::Values(16, 24, 32));

TEST_F(PictaExports, InfoReportsSizeFramesAndMime) {
    for (const StreamCase& s : streams_) {
        SCOPED_TRACE(s.name);
        Bytes stream = readFile(s.file);
        char mime[48];
        int w = 0, h = 0, transparent = 0;
        unsigned short frames = 0;
        ASSERT_EQ(PICTA_OK, varn_grpGetImageInfo(stream.data(), static_cast<int>(stream.size()), mime, sizeof mime, &w,
                                                 &h, &frames, &transparent));
        EXPECT_EQ(s.width, w);
        EXPECT_EQ(s.height, h);
        EXPECT_EQ(s.frames, frames);
        // Every fixture stream in the manifest is expected to report the same mime string.
        EXPECT_STREQ("anim/sis", mime);
    }
}

TEST_F(PictaExports, TransparentColourFollowsTheFirstKeyAndTheDisplay) {
    struct Case {
        const char* stream;
        int depth;
        int expected;
    } cases[] = {
        {"sis_bits", 16, -1},        // SIS streams have no colour key
        {"saf8_v10", 16, -1},        // no colour-key record
        {"saf16_v10", 16, 0xF81F},
        {"saf16_v10", 24, 0xF800F8},
        {"saf16_v10", 32, 0xF800F8},
        {"saf16_v01", 16, 0},        // key byte 1 is 0: reported as 0
        {"saf8_placed_v10", 16, 0xA510},   // the second key, RGB332 0xB6, widened
        {"saf8_placed_v10", 24, 0x606040}, // the first key, RGB332 0x6D, widened
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stream) + " at " + std::to_string(c.depth));
        setTestDisplayDepth(c.depth);
        Bytes stream = readFile(streamNamed(streams_, c.stream).file);
        char mime[16];
        // transparent starts at an unlikely value, so an export that never writes it fails the
        // check.
        int w, h, transparent = 12345;
        unsigned short frames;
        ASSERT_EQ(PICTA_OK, varn_grpGetImageInfo(stream.data(), static_cast<int>(stream.size()), mime, sizeof mime, &w,
                                                 &h, &frames, &transparent));
        EXPECT_EQ(c.expected, transparent);
    }
}

TEST_F(PictaExports, MissingArgumentsAndDisplayFailuresAreRefused) {
    const StreamCase& s = streamNamed(streams_, "sis_bytes");
    Bytes stream = readFile(s.file);
    const int n = static_cast<int>(stream.size());
    char mime[16];
    int w = 0, h = 0, transparent = 0, delay = 0;
    unsigned short frames = 0;
    std::vector<uint16_t> out(static_cast<size_t>(s.width) * s.height);

    // Each call leaves out exactly one required argument or gives a zero length.
    EXPECT_EQ(PICTA_ERR_ARGUMENT, varn_grpGetImageInfo(nullptr, n, mime, 16, &w, &h, &frames, &transparent));
    EXPECT_EQ(PICTA_ERR_ARGUMENT, varn_grpGetImageInfo(stream.data(), 0, mime, 16, &w, &h, &frames, &transparent));
    EXPECT_EQ(PICTA_ERR_ARGUMENT, varn_grpGetImageInfo(stream.data(), n, mime, 16, nullptr, &h, &frames, &transparent));
    EXPECT_EQ(PICTA_ERR_ARGUMENT, varn_grpGetImageInfo(stream.data(), n, mime, 16, &w, &h, &frames, nullptr));

    EXPECT_EQ(PICTA_ERR_ARGUMENT, varn_grpDecodeAnimation(stream.data(), 0, &delay, s.width, s.height, out.data(), 0));
    EXPECT_EQ(PICTA_ERR_ARGUMENT, varn_grpDecodeAnimation(stream.data(), n, &delay, 0, s.height, out.data(), 0));
    EXPECT_EQ(PICTA_ERR_ARGUMENT, varn_grpDecodeAnimation(stream.data(), n, &delay, s.width, s.height, nullptr, 0));
    EXPECT_EQ(PICTA_ERR_ARGUMENT, varn_grpDecodeAnimation(stream.data(), n, nullptr, s.width, s.height, out.data(), 0));

    setTestDisplayDepth(8);  // a depth the display query refuses
    EXPECT_EQ(PICTA_ERR_ARGUMENT, varn_grpDecodeAnimation(stream.data(), n, &delay, s.width, s.height, out.data(), 0));
    // With the display query failing, a stream with a colour key makes the info export fail with a
    // stream error.
    Bytes keyed = readFile(streamNamed(streams_, "saf16_v10").file);
    EXPECT_EQ(PICTA_ERR_STREAM, varn_grpGetImageInfo(keyed.data(), static_cast<int>(keyed.size()), mime, 16, &w, &h,
                                                     &frames, &transparent));
}

TEST_F(PictaExports, VersionByteDecidesWhatDecodes) {
    struct Case {
        const char* stream;
        uint8_t version;
        int decodeResult;
    } cases[] = {
        {"saf8_v10", 0x10, PICTA_OK},
        {"saf8_v10", 0x11, PICTA_ERR_STREAM},   // read, not decoded
        {"saf8_v02", 0x02, PICTA_OK},
        {"saf8_v02", 0x01, PICTA_ERR_STREAM},   // 8-bit first-encoding version 1 is refused
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stream) + " version " + std::to_string(c.version));
        const StreamCase& s = streamNamed(streams_, c.stream);
        Bytes stream = readFile(s.file);
        // Byte 4 holds the version. Info accepts every case, and only decoding depends on the
        // version.
        stream[4] = c.version;
        char mime[16];
        int w, h, transparent, delay;
        unsigned short frames;
        EXPECT_EQ(PICTA_OK, varn_grpGetImageInfo(stream.data(), static_cast<int>(stream.size()), mime, 16, &w, &h,
                                                 &frames, &transparent));
        Bytes out;
        EXPECT_EQ(c.decodeResult, decode(stream, s.width, s.height, &out, 0, &delay, 16));
    }
}

TEST_F(PictaExports, OtherSizesAreScaledFromTheDecodedFrame) {
    const StreamCase& s = streamNamed(streams_, "sis_bits");
    Bytes stream = readFile(s.file);
    Bytes exact, big;
    int delay;
    setTestDisplayDepth(24);
    ASSERT_EQ(PICTA_OK, decode(stream, s.width, s.height, &exact, 0, &delay, 24));
    // The output is more than twice the stream's size, with odd extra columns and rows, so scaling
    // is needed.
    ASSERT_EQ(PICTA_OK, decode(stream, 2 * s.width + 3, 2 * s.height + 1, &big, 0, &delay, 24));
    auto pixel = [](const Bytes& b, int w, int x, int y) {
        uint32_t v;
        std::memcpy(&v, &b[(static_cast<size_t>(y) * w + x) * 4], 4);
        return v;
    };
    const int bw = 2 * s.width + 3, bh = 2 * s.height + 1;
    // The top-left pixel must match the exact-size decode.
    EXPECT_EQ(pixel(exact, s.width, 0, 0), pixel(big, bw, 0, 0));
    // Enlarging repeats the last source row and column.
    EXPECT_EQ(pixel(exact, s.width, s.width - 1, s.height - 1), pixel(big, bw, bw - 1, bh - 1));
}

// A second-encoding stream of 70 ellipse outlines of thickness 255 per frame, each drawn as 128
// segments: its frames stay quick to draw, and the outline covers the ring of pixels within
// half the thickness of the ellipse, whatever the canvas size.
Bytes thickOutlines(int side, int frames) {
    // Appends v as two big-endian bytes.
    auto be16 = [](Bytes& b, int v) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    };
    Bytes info = {1, 8};
    be16(info, side);
    be16(info, side);
    info.insert(info.end(), {16, 0, 0, 0, 3, 3, static_cast<uint8_t>(frames), 0, 0});
    Bytes ellipse = {2, 27};
    for (int v : {side / 2, side / 2, side / 2 - 10, side / 2 - 10}) be16(ellipse, v);
    ellipse.insert(ellipse.end(), {0, 0, 0x00, 0xF8, 0xE0, 0x07, 255, 1});
    ellipse.resize(ellipse.size() + 11, 0);
    Bytes body = {7, 0, 2};
    // The first block carries the info bytes behind their big-endian length.
    be16(body, static_cast<int>(info.size()));
    body.insert(body.end(), info.begin(), info.end());
    // Each frame adds a block tagged 6 holding its program's length and 70 copies of the same
    // ellipse record.
    for (int f = 0; f < frames; ++f) {
        Bytes program = {0, 0, 70};
        for (int i = 0; i < 70; ++i) program.insert(program.end(), ellipse.begin(), ellipse.end());
        body.push_back(6);
        be16(body, static_cast<int>(program.size()));
        body.insert(body.end(), program.begin(), program.end());
    }
    body.insert(body.end(), {8, 0, 0});
    Bytes stream = {'S', 'A', 'F', 0, 0x10, 0, 0, 0, 0};
    const uint32_t total = static_cast<uint32_t>(9 + body.size());
    // Writes the total length big-endian into bytes 5 to 8, with byte 5 taking bits 31 to 24.
    for (int i = 0; i < 4; ++i) stream[5 + i] = static_cast<uint8_t>(total >> (24 - 8 * i));
    stream.insert(stream.end(), body.begin(), body.end());
    return stream;
}

TEST_F(PictaExports, ThickOutlinesDrawTheRingTheyCover) {
    for (int side : {256, 2048}) {
        const int frames = side == 256 ? 3 : 1;
        const Bytes stream = thickOutlines(side, frames);
        // With side 256 the centre is 128 and the radius 118, so the ring spans d from -9.5 to
        // 245.5 and every ray pixel is expected red. With side 2048 it spans 886.5 to 1141.5.
        const double c = side / 2, radius = side / 2 - 10, half = 127.5;
        for (int frame = 0; frame < frames; ++frame) {
            SCOPED_TRACE(std::to_string(side) + " frame " + std::to_string(frame));
            Bytes out;
            int delay;
            ASSERT_EQ(PICTA_OK, decode(stream, side, side, &out, frame, &delay, 16));
            size_t wrong = 0;
            // Rays from the centre, away from the ring's edges, where the 128-gon and the
            // round caps may differ from the exact ring by a pixel or two.
            for (int degrees = 0; degrees < 360; degrees += 15)
                for (double d = 0; d < side; d += 1) {
                    const double a = degrees * 3.14159265358979 / 180;
                    const int x = static_cast<int>(std::lround(c + d * std::cos(a)));
                    const int y = static_cast<int>(std::lround(c + d * std::sin(a)));
                    // A ray stops once it leaves the picture.
                    if (x < 0 || y < 0 || x >= side || y >= side) break;
                    // Distance from the nearer ring boundary. Points within 3 pixels of it are not
                    // checked.
                    const double edge = std::fabs(std::fabs(d - radius) - half);
                    if (edge < 3) continue;
                    const uint16_t expected = std::fabs(d - radius) < half ? 0xF800 : 0;
                    uint16_t pixel;
                    std::memcpy(&pixel, &out[(static_cast<size_t>(y) * side + x) * 2], 2);
                    wrong += pixel != expected;
                }
            EXPECT_EQ(0u, wrong);
        }
    }
}

// A stream of 130 frame blocks that declares 126 frames: the blocks past the 127th are passed
// over, the declared frames decode, and one past them is refused.
TEST_F(PictaExports, FrameBlocksPastTheTableArePassedOver) {
    Bytes body = {7, 0, 2, 0, 13, 1, 6, 8, 8, 8, 0, 0, 0, 3, 3, 126, 0, 0};
    // Frame block f carries f as its only payload byte after the 0.
    for (int f = 0; f < 130; ++f) body.insert(body.end(), {6, 0, 2, static_cast<uint8_t>(f), 0});
    body.insert(body.end(), {8, 0, 0});
    Bytes stream = {'S', 'A', 'F', 0, 0x02, 0, 0};
    stream.insert(stream.end(), body.begin(), body.end());
    // The total stream length goes big-endian into bytes 5 and 6.
    stream[5] = static_cast<uint8_t>(stream.size() >> 8);
    stream[6] = static_cast<uint8_t>(stream.size());
    for (int frame : {0, 77, 125}) {
        Bytes out;
        int delay;
        ASSERT_EQ(PICTA_OK, decode(stream, 8, 8, &out, frame, &delay, 16)) << frame;
        // Spreads the frame number's bits 7-5, 4-2 and 1-0 into the top of the 5-6-5 red, green
        // and blue fields. For frame 77 (0x4D) that gives 0x4000 | 0x0300 | 0x0008 = 0x4308.
        const uint16_t expected = static_cast<uint16_t>((frame & 0xE0) << 8 | (frame & 0x1C) << 6 | (frame & 3) << 3);
        uint16_t pixel;
        // Pixel 63 is the last pixel of the 8 x 8 frame.
        std::memcpy(&pixel, &out[2 * 63], 2);
        EXPECT_EQ(expected, pixel) << frame;
    }
    Bytes out;
    int delay;
    // Frame 126 is one past the declared count.
    EXPECT_EQ(PICTA_ERR_FRAME_INDEX, decode(stream, 8, 8, &out, 126, &delay, 16));
}

// Second-encoding 16-bit stream of 64 x 64 pixels, one frame block per record list.
Bytes wideStream(const std::vector<Bytes>& frames) {
    Bytes body = {7, 0, 2, 0, 19, 1, 12, 0, 64, 0, 64, 16, 0, 0, 0, 0, 0, 0, 0, 3, 3,
                  static_cast<uint8_t>(frames.size()), 0, 0};
    for (const Bytes& records : frames) {
        // The length covers the three bytes 0, 0, 1 written before the records.
        const size_t length = records.size() + 3;
        body.insert(body.end(), {6, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0, 0, 1});
        body.insert(body.end(), records.begin(), records.end());
    }
    body.insert(body.end(), {8, 0, 0});
    // The total length is 9 plus the body. Bytes 7 and 8 hold it big-endian and bytes 5 and 6 stay
    // zero.
    Bytes stream = {'S', 'A', 'F', 0, 0x10, 0, 0, 0, static_cast<uint8_t>(9 + body.size())};
    stream[7] = static_cast<uint8_t>((9 + body.size()) >> 8);
    stream.insert(stream.end(), body.begin(), body.end());
    return stream;
}

// Transformed second-encoding ellipses: a filled one turned by 90 degrees about its centre, and
// the fill outside one halved across. Pixels clearly inside or outside the transformed ellipse
// are checked; the outline band between is left to the polygon's exact edges.
TEST_F(PictaExports, TransformedEllipsesCoverTheirShape) {
    // cx, cy, rx, ry; start, end; line, fill (LE16); thickness, no-fill; tail: flags, scale x,
    // scale y, degrees, pivot x, pivot y.
    const Bytes turned = {2, 27, 0, 32, 0, 32, 0, 20, 0, 12, 0, 0, 0x00, 0xF8, 0xE0, 0x07, 1, 0,
                          0x04, 0, 0, 0, 0, 0, 90, 0, 32, 0, 32};
    const Bytes outside = {18, 21, 0, 32, 0, 32, 0, 20, 0, 12, 0x1F, 0x00,
                           0x01, 0, 50, 0, 0, 0, 0, 0, 32, 0, 32};
    const Bytes stream = wideStream({turned, outside});
    struct Case {
        int frame;
        double rx, ry;
        uint16_t inside, outside;
    } cases[] = {{0, 12, 20, 0x07E0, 0}, {1, 10, 12, 0, 0x001F}};
    for (const Case& c : cases) {
        SCOPED_TRACE("frame " + std::to_string(c.frame));
        Bytes out;
        int delay;
        ASSERT_EQ(PICTA_OK, decode(stream, 64, 64, &out, c.frame, &delay, 16));
        size_t wrong = 0, checked = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Normalised radius: 1 on the ellipse itself. Pixels with r between 0.8 and 1.25
                // are skipped as the outline band.
                const double r = std::hypot((x - 32) / c.rx, (y - 32) / c.ry);
                if (r > 0.8 && r < 1.25) continue;
                uint16_t pixel;
                std::memcpy(&pixel, &out[(static_cast<size_t>(y) * 64 + x) * 2], 2);
                wrong += pixel != (r <= 0.8 ? c.inside : c.outside);
                ++checked;
            }
        EXPECT_EQ(0u, wrong) << "of " << checked;
    }
}

// Every stream cut short, and every stream with a byte changed, decodes to an error or a
// picture: never a crash or an access outside a buffer (the sanitizers watch).
TEST_F(PictaExports, DamagedStreamsFailCleanly) {
    for (const StreamCase& s : streams_) {
        SCOPED_TRACE(s.name);
        const Bytes stream = readFile(s.file);
        // Large streams are sampled every 61 bytes, small ones every 7.
        const size_t stride = stream.size() > 2000 ? 61 : 7;
        // Two bytes a pixel, matching the 16-bit display depth SetUp leaves in place.
        Bytes out(static_cast<size_t>(s.width) * s.height * 2);
        // The length steps by stride until the last 64 bytes, then grows one byte at a time.
        for (size_t len = 1; len < stream.size(); len += (len + 64 < stream.size() ? stride : 1)) {
            int delay;
            int r = varn_grpDecodeAnimation(stream.data(), static_cast<int>(len), &delay, s.width, s.height, out.data(),
                                            0);
            EXPECT_TRUE(r == PICTA_OK || r == PICTA_ERR_STREAM || r == PICTA_ERR_FRAME_INDEX) << len << ": " << r;
        }
        Bytes damaged = stream;
        for (size_t at = 3; at < damaged.size(); at += stride * 3) {
            // XORing with 0xA5 changes the byte, and the second XOR below restores it before the
            // next position.
            damaged[at] ^= 0xA5;
            int delay;
            int r = varn_grpDecodeAnimation(damaged.data(), static_cast<int>(damaged.size()), &delay, s.width, s.height,
                                            out.data(), 0);
            EXPECT_TRUE(r == PICTA_OK || r == PICTA_ERR_STREAM || r == PICTA_ERR_FRAME_INDEX) << at << ": " << r;
            damaged[at] ^= 0xA5;
        }
    }
}

// Streams with a few bits flipped at seeded places, decoded frame by frame at their own size
// and at a small one, on both display depths: each call ends in a defined result.
TEST_F(PictaExports, StreamsWithFlippedBitsDecodeEveryFrameOrFail) {
    // A fixed seed makes every run flip the same bits.
    std::mt19937 random(20260214);
    const int results[] = {PICTA_OK, PICTA_ERR_STREAM, PICTA_ERR_FRAME_INDEX};
    for (const StreamCase& s : streams_) {
        SCOPED_TRACE(s.name);
        const Bytes stream = readFile(s.file);
        for (int variant = 0; variant < 40; ++variant) {
            Bytes damaged = stream;
            // Each variant flips between one and four bits.
            const int flips = 1 + variant % 4;
            for (int k = 0; k < flips; ++k) {
                // Headers are where sizes and counts live: half the flips land in the first 64 bytes.
                const size_t span = (k % 2 == 0 && damaged.size() > 64) ? 64 : damaged.size();
                damaged[random() % span] ^= static_cast<uint8_t>(1u << (random() % 8));
            }
            // Variants alternate between 16- and 24-bit displays.
            const int depth = variant % 2 ? 24 : 16;
            setTestDisplayDepth(depth);
            char mime[48];
            int w = 0, h = 0, transparent = 0;
            unsigned short frames = 0;
            const int n = static_cast<int>(damaged.size());
            int r = varn_grpGetImageInfo(damaged.data(), n, mime, sizeof mime, &w, &h, &frames, &transparent);
            ASSERT_TRUE(r == PICTA_OK || r == PICTA_ERR_STREAM) << "variant " << variant << ": " << r;
            if (r != PICTA_OK) continue;
            // Pictures above 512 x 512, or with no usable size, are decoded at 16 x 8 instead.
            const bool ownSize = w > 0 && h > 0 && static_cast<long>(w) * h <= 512 * 512;
            Bytes out;
            // Decodes up to and including one frame past the reported count, but never more than
            // 12 frames.
            for (int frame = 0; frame <= frames && frame < 12; ++frame) {
                int delay = 0;
                int d = decode(damaged, ownSize ? w : 16, ownSize ? h : 8, &out, frame, &delay, depth);
                EXPECT_NE(std::end(results), std::find(std::begin(results), std::end(results), d))
                    << "variant " << variant << " frame " << frame << ": " << d;
                d = decode(damaged, 7, 5, &out, frame, &delay, depth);
                EXPECT_NE(std::end(results), std::find(std::begin(results), std::end(results), d))
                    << "variant " << variant << " frame " << frame << " scaled: " << d;
            }
        }
    }
}

}  // namespace
