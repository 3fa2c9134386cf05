// Conversions of ffmpeg test pictures compared byte for byte with the independent model
// (imgconv_model.py), and the buffer checks of the conversion run.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "conversion_plan.h"
#include "img_conv.h"

using namespace imgconv;

namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Natural plane layout of a target: strides and plane sizes.
struct Layout {
    int32_t strides[3] = {};
    size_t sizes[3] = {};
};

Layout TargetLayout(uint32_t word, uint32_t w, uint32_t h) {
    Layout l;
    const uint32_t cls = word >> 28;
    if (cls == 1) {
        const int bytes = ((word >> 24) & 0xF) == 5 ? 2 : ((word >> 24) & 0xF) == 6 ? 3 : 4;
        l.strides[0] = static_cast<int32_t>(w) * bytes;
    } else if (cls == 6) {
        l.strides[0] = static_cast<int32_t>(w);
    } else if ((word & 0x800) != 0) {
        l.strides[0] = static_cast<int32_t>(w);
        l.strides[1] = l.strides[2] = static_cast<int32_t>((w + 1) / 2);
        l.sizes[1] = l.sizes[2] = static_cast<size_t>(l.strides[1]) * ((h + 1) / 2);
    } else {
        l.strides[0] = static_cast<int32_t>((w + 1) / 2 * 4);
    }
    l.sizes[0] = static_cast<size_t>(l.strides[0]) * h;
    return l;
}

}  // namespace

TEST(ConversionRun, TestPicturesEqualTheModel) {
    const std::string dir = IMGCONV_MODEL_DIR;
    std::ifstream manifest(dir + "/manifest.txt");
    ASSERT_TRUE(manifest) << "no model pictures in " << dir;
    std::string line;
    int cases = 0;
    while (std::getline(manifest, line)) {
        std::istringstream fields(line);
        std::string expectedName, sourceName;
        uint32_t srcWord, dstWord, w, h;
        int32_t orientation, tier, quality, fit;
        fields >> expectedName >> sourceName >> srcWord >> dstWord >> w >> h >> orientation >> tier >> quality >> fit;
        SCOPED_TRACE(line);
        std::vector<uint8_t> source = ReadFile(dir + "/" + sourceName);
        ASSERT_EQ(source.size(), 64u * 48u * 3u / 2u);
        const std::vector<uint8_t> expected = ReadFile(dir + "/" + expectedName);
        const ImgConvDescriptor src{srcWord, 64, 48, 0}, dst{dstWord, w, h, 0};
        const ImgConvOptions options{quality, orientation, tier, fit, 0, 0, 0};
        ImgConvHandle* handle = nullptr;
        ASSERT_EQ(ImgConv_Create(&src, &dst, &options, &handle), kImgConvOk);
        const Layout l = TargetLayout(dstWord, w, h);
        ASSERT_EQ(expected.size(), l.sizes[0] + l.sizes[1] + l.sizes[2]);
        std::vector<uint8_t> target(expected.size(), 0);
        const ImgConvBuffer in{source.data(), 64, source.data() + 64 * 48, 32, source.data() + 64 * 48 + 32 * 24, 32};
        const ImgConvBuffer out{target.data(), l.strides[0], target.data() + l.sizes[0], l.strides[1],
                                target.data() + l.sizes[0] + l.sizes[1], l.strides[2]};
        ASSERT_EQ(ImgConv_Convert(handle, &in, &out), kImgConvOk);
        ImgConv_Destroy(handle);
        size_t mismatches = 0, first = 0;
        for (size_t i = 0; i < target.size(); ++i)
            if (target[i] != expected[i] && mismatches++ == 0) first = i;
        EXPECT_EQ(mismatches, 0u) << "first at byte " << first << ": " << int(target[first]) << " against "
                                  << int(expected[first]);
        ++cases;
    }
    EXPECT_GT(cases, 500);
}

TEST(ConversionRun, BuffersThatCannotHoldThePictureAreRefused) {
    const ImgConvDescriptor src{15, 16, 16, 0}, dst{5, 16, 16, 0};
    ImgConvHandle* handle = nullptr;
    ASSERT_EQ(ImgConv_CreateRotated(&src, &dst, 0, &handle), kImgConvOk);
    std::vector<uint8_t> y(256), u(64), v(64), out(512);
    const ImgConvBuffer good{y.data(), 16, u.data(), 8, v.data(), 8};
    const ImgConvBuffer target{out.data(), 32, nullptr, 0, nullptr, 0};
    EXPECT_EQ(ImgConv_Convert(handle, &good, &target), kImgConvOk);
    const ImgConvBuffer shortLuma{y.data(), 15, u.data(), 8, v.data(), 8};
    const ImgConvBuffer noChroma{y.data(), 16, nullptr, 8, v.data(), 8};
    const ImgConvBuffer shortChroma{y.data(), 16, u.data(), 7, v.data(), 8};
    const ImgConvBuffer shortTarget{out.data(), 31, nullptr, 0, nullptr, 0};
    const ImgConvBuffer noTarget{nullptr, 32, nullptr, 0, nullptr, 0};
    EXPECT_EQ(ImgConv_Convert(handle, &shortLuma, &target), kImgConvNullArgument);
    EXPECT_EQ(ImgConv_Convert(handle, &noChroma, &target), kImgConvNullArgument);
    EXPECT_EQ(ImgConv_Convert(handle, &shortChroma, &target), kImgConvNullArgument);
    EXPECT_EQ(ImgConv_Convert(handle, &good, &shortTarget), kImgConvNullArgument);
    EXPECT_EQ(ImgConv_Convert(handle, &good, &noTarget), kImgConvNullArgument);
    // Negative strides count by their size.
    const ImgConvBuffer upwards{out.data() + 480, -32, nullptr, 0, nullptr, 0};
    EXPECT_EQ(ImgConv_Convert(handle, &good, &upwards), kImgConvOk);
    ImgConv_Destroy(handle);
}
