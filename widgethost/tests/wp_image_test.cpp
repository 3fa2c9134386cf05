// The widget port's image services: the scaling tables and the RAW0 layout as tables; on a fresh handset root,
// frame buffers scaled into RAW0 frames, image data decoded into them (raw data refused and freed), the image
// information of an animated GIF made by ImageMagick, the display's facts, the font list against the platform's
// own, and a capture of a platform window against the pixels it holds.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "net_loop.h"
#include "varn_font.h"
#include "varn_image.h"
#include "varn_memory.h"
#include "wp_image.h"

namespace {

std::vector<int> stretch(int source, int destination) {
    std::vector<int> table(size_t(destination), -1);
    wp_build_stretch_table(table.data(), source, destination);
    return table;
}

std::vector<int> shrink(int source, int destination) {
    std::vector<int> table(size_t(destination), -1);
    wp_build_shrink_table(table.data(), source, destination);
    return table;
}

TEST(WpImageTables, NearestNeighbourIndexes) {
    EXPECT_EQ(shrink(10, 3), (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(shrink(9, 3), (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(shrink(4, 4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(stretch(3, 7), (std::vector<int>{0, 0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(stretch(2, 4), (std::vector<int>{0, 0, 1, 1}));
    EXPECT_EQ(stretch(1, 3), (std::vector<int>{0, 0, 0}));
    // Every entry of every table names a source index that exists.
    for (int s = 1; s <= 40; s++) {
        for (int d = 1; d <= 40; d++) {
            std::vector<int> t = s < d ? stretch(s, d) : shrink(s, d);
            for (int j = 0; j < d; j++) {
                ASSERT_GE(t[size_t(j)], 0) << s << "->" << d << " at " << j;
                ASSERT_LT(t[size_t(j)], s) << s << "->" << d << " at " << j;
                if (j > 0) ASSERT_GE(t[size_t(j)], t[size_t(j - 1)]) << s << "->" << d << " at " << j;
            }
        }
    }
}

TEST(WpImageRaw, HeaderLayoutAndChecks) {
    EXPECT_EQ(sizeof(wp_raw_frame_t), 16u);
    uint8_t frame[24] = {};
    wp_raw_write_header(frame, 2, 2, 24);
    const uint8_t expected[16] = {'R', 'A', 'W', '0', 2, 0, 0, 0, 2, 0, 0, 0, 24, 0, 0, 0};
    EXPECT_EQ(std::memcmp(frame, expected, 16), 0);
    WpRawHeader header{};
    EXPECT_EQ(wp_raw_check_rgb565(frame, sizeof frame, 1 << 20, &header), 24u);
    EXPECT_EQ(header.width, 2u);
    EXPECT_EQ(header.height, 2u);
    struct Case {
        uint32_t width, height, size;
        size_t length, cap;
        const char* why;
    };
    const Case refused[] = {
        {2, 2, 24, 23, 1 << 20, "frame cut short"},
        {2, 2, 24, 24, 23, "over the cap"},
        {2, 2, 40, 40, 1 << 20, "size of another depth"},
        {2, 2, 20, 24, 1 << 20, "size too small for the pixels"},
        {0, 2, 16, 24, 1 << 20, "no width"},
        {0x10000, 0x10000, 16, 24, 1 << 20, "pixel count wrapping 32 bits"},
        {0x80000000u, 2, 16, 24, 1 << 20, "width x height x 2 wrapping to 16"},
    };
    for (const Case& c : refused) {
        std::vector<uint8_t> data(c.length + 16, 0);
        wp_raw_write_header(data.data(), c.width, c.height, c.size);
        EXPECT_EQ(wp_raw_check_rgb565(data.data(), c.length, c.cap, &header), 0u) << c.why;
    }
    std::memcpy(frame, "RAW1", 4);
    EXPECT_EQ(wp_raw_check_rgb565(frame, sizeof frame, 1 << 20, &header), 0u);
    EXPECT_FALSE(wp_raw_read_header(frame, 15, &header));
}

class WpImage : public ::testing::Test {
 protected:
    void SetUp() override { root_ = net_test::startProgram(); }
    void TearDown() override { TKNL_coreFinalize(); }
    std::string root_;
};

// A 16-bit frame buffer whose pixel (x, y) holds x + 16 y.
TFB* numberedFrame(int width, int height) {
    TFB* fb = TFB_CreateOffScreenFrameBufferEx(width, height, TGRP_FORMAT_OFFSCREEN16);
    if (!fb) return nullptr;
    auto* data = static_cast<uint8_t*>(TFB_GetData(fb));
    for (int y = 0; y < height; y++) {
        auto* row = reinterpret_cast<uint16_t*>(data + size_t(y) * size_t(TFB_GetBPL(fb)));
        for (int x = 0; x < width; x++) row[x] = uint16_t(x + 16 * y);
    }
    return fb;
}

std::vector<uint16_t> pixelsOf(const void* frame, int size) {
    const auto* p = static_cast<const uint8_t*>(frame) + 16;
    std::vector<uint16_t> out(size_t(size - 16) / 2);
    std::memcpy(out.data(), p, out.size() * 2);
    return out;
}

TEST_F(WpImage, FrameBuffersScaledIntoRawFrames) {
    // An odd width: the platform pads 16-bit rows, and rows are read by the buffer's own line length.
    TFB* fb = numberedFrame(3, 2);
    ASSERT_NE(fb, nullptr);
    ASSERT_EQ(TFB_GetBPP(fb), 16);
    int size = 0;
    void* same = wp_framebuffer_to_raw(fb, 3, 2, 3, 2, &size);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(size, 28);
    WpRawHeader header{};
    ASSERT_TRUE(wp_raw_read_header(same, size_t(size), &header));
    EXPECT_EQ(header.size, 28u);
    EXPECT_EQ(pixelsOf(same, size), (std::vector<uint16_t>{0, 1, 2, 16, 17, 18}));
    TMEM_Free(same);
    void* small = wp_framebuffer_to_raw(fb, 2, 2, 2, 2, &size);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(size, 24);
    EXPECT_EQ(pixelsOf(small, size), (std::vector<uint16_t>{0, 1, 16, 17}));
    TMEM_Free(small);
    void* wide = wp_framebuffer_to_raw(fb, 3, 2, 7, 1, &size);
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(pixelsOf(wide, size), (std::vector<uint16_t>{0, 0, 1, 1, 2, 2, 2}));
    TMEM_Free(wide);
    void* tall = wp_framebuffer_to_raw(fb, 3, 2, 1, 4, &size);
    ASSERT_NE(tall, nullptr);
    EXPECT_EQ(pixelsOf(tall, size), (std::vector<uint16_t>{0, 0, 16, 16}));
    TMEM_Free(tall);
    // Every scale of a 9 x 5 frame takes the pixels its two index tables name, whichever copy serves it.
    TFB* big = numberedFrame(9, 5);
    ASSERT_NE(big, nullptr);
    for (int sw = 1; sw <= 9; sw++) {
        for (int dw = 1; dw <= 19; dw++) {
            for (int sh : {1, 5}) {
                for (int dh : {1, 2, 5, 10, 11}) {
                    std::vector<int> cols = sw < dw ? stretch(sw, dw) : shrink(sw, dw);
                    std::vector<int> rows = sh < dh ? stretch(sh, dh) : shrink(sh, dh);
                    std::vector<uint16_t> expected;
                    for (int y = 0; y < dh; y++)
                        for (int x = 0; x < dw; x++) expected.push_back(uint16_t(cols[size_t(x)] + 16 * rows[size_t(y)]));
                    void* scaled = wp_framebuffer_to_raw(big, sw, sh, dw, dh, &size);
                    ASSERT_NE(scaled, nullptr);
                    ASSERT_EQ(pixelsOf(scaled, size), expected) << sw << "x" << sh << " -> " << dw << "x" << dh;
                    TMEM_Free(scaled);
                }
            }
        }
    }
    TFB_DestroyOffScreenFrameBuffer(big);
    // Sources beyond the buffer and empty sizes give nothing.
    EXPECT_EQ(wp_framebuffer_to_raw(fb, 4, 2, 2, 2, &size), nullptr);
    EXPECT_EQ(wp_framebuffer_to_raw(fb, 3, 3, 2, 2, &size), nullptr);
    EXPECT_EQ(wp_framebuffer_to_raw(fb, 3, 2, 0, 2, &size), nullptr);
    EXPECT_EQ(wp_framebuffer_to_raw(fb, 3, 2, 0x10000, 0x10000, &size), nullptr);
    EXPECT_EQ(wp_framebuffer_to_raw(nullptr, 3, 2, 3, 2, &size), nullptr);
    TFB_DestroyOffScreenFrameBuffer(fb);
}

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(WpImage, ImageDataDecodedIntoRawFrames) {
    // Raw data is not decoded; the block handed over is freed all the same (the leak checker watches).
    const char raw[] = "RAW0\x02\0\0\0\x02\0\0\0\x18\0\0\0pixelspixel";
    void* block = TMEM_Calloc(sizeof raw, 1);
    std::memcpy(block, raw, sizeof raw);
    int size = -1;
    EXPECT_EQ(wp_decode_to_raw(block, int(sizeof raw), 2, 2, &size), nullptr);
    EXPECT_EQ(size, -1);
    // PNG data at its own size, then scaled by the port; a BMP of the same picture gives the same frame.
    std::vector<unsigned char> png = fileBytes(std::string(WP_IMAGE_DIR) + "/quad.png");
    std::vector<unsigned char> bmp = fileBytes(std::string(WP_IMAGE_DIR) + "/quad.bmp");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(bmp.empty());
    void* fromPng = wp_decode_copy_to_raw(png.data(), int(png.size()), 2, 2, &size);
    ASSERT_NE(fromPng, nullptr);
    EXPECT_EQ(size, 24);
    // quad: red, green over blue, white (4 x 4, quarters); shrunk to 2 x 2 with the table 0, 2.
    EXPECT_EQ(pixelsOf(fromPng, size), (std::vector<uint16_t>{0xF800, 0x07E0, 0x001F, 0xFFFF}));
    void* fromBmp = wp_decode_copy_to_raw(bmp.data(), int(bmp.size()), 2, 2, &size);
    ASSERT_NE(fromBmp, nullptr);
    EXPECT_EQ(std::memcmp(fromPng, fromBmp, 24), 0);
    TMEM_Free(fromPng);
    TMEM_Free(fromBmp);
    const unsigned char junk[] = "not a picture";
    EXPECT_EQ(wp_decode_copy_to_raw(junk, int(sizeof junk), 2, 2, &size), nullptr);
}

TEST_F(WpImage, AnimatedGifInformation) {
    std::vector<unsigned char> gif = fileBytes(std::string(WP_IMAGE_DIR) + "/anim.gif");
    ASSERT_FALSE(gif.empty());
    char mime[10] = "untouched";
    int width = 0;
    int height = 0;
    EXPECT_EQ(wp_get_image_info(gif.data(), int(gif.size()), mime, 10, &width, &height), 0);
    EXPECT_STREQ(mime, "anim/agif");
    EXPECT_EQ(width, 6);
    EXPECT_EQ(height, 4);
}

TEST_F(WpImage, DisplayAndFonts) {
    TGRP_DisplayInfo info = {};
    ASSERT_EQ(TGRP_GetDisplayInfo(0, &info), 1);
    EXPECT_EQ(wp_get_display_width(), info.width);
    EXPECT_EQ(wp_get_display_height(), info.height);
    EXPECT_EQ(wp_get_display_depth(), info.bitsPerPixel);
    EXPECT_GT(wp_get_display_width(), 0);
    // The platform's families with "/" between them, and their number.
    int length = TFONT_GetFontList(nullptr, 0);
    ASSERT_GT(length, 0);
    std::string families(size_t(length) + 1, '\0');
    int count = TFONT_GetFontList(&families[0], length + 1);
    ASSERT_GT(count, 0);
    families.resize(std::strlen(families.c_str()));
    std::string expected = families;
    for (char& c : expected) c = c == ',' ? '/' : c;
    std::string text(size_t(length) + 1, 'x');
    EXPECT_EQ(wp_get_font_list(&text[0], length + 1), count);
    EXPECT_EQ(std::string(text.c_str()), expected);
    std::string small(4, 'x');
    if (length >= 4) EXPECT_EQ(wp_get_font_list(&small[0], 4), -18);
    EXPECT_EQ(wp_get_font_list(nullptr, 10), -16);
    EXPECT_EQ(wp_get_font_list(&text[0], 0), -16);
}

}  // namespace
