// Conversions of ffmpeg test pictures compared byte for byte with the independent model
// (imgconv_model.py), and the buffer checks of the conversion run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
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

// Natural plane layout of a side: strides, plane sizes, and where each plane starts.
struct Layout {
    int32_t strides[3] = {};
    size_t sizes[3] = {};
    size_t starts[3] = {};
};

Layout TargetLayout(uint32_t format, uint32_t w, uint32_t h) {
    Layout l;
    PlannerDescriptor d;
    EXPECT_EQ(NormaliseDescriptor({ImgConv_FormatWord(format), w, h, 0}, d), kPlanOk);
    size_t rows[3] = {h, 0, 0};
    if (d.classCode == kClassRgb) {
        l.strides[0] = static_cast<int32_t>(w) * d.depthOrMatrix / 8;
    } else if (IsPacked422(d.classCode)) {
        l.strides[0] = static_cast<int32_t>((w + 1) / 2 * 4);
    } else if (IsPlanar(d.classCode)) {
        l.strides[0] = static_cast<int32_t>(w);
        for (int c = 1; c < 3; ++c) {
            l.strides[c] = static_cast<int32_t>((w + d.maskOrHFactor[c] - 1) / d.maskOrHFactor[c]);
            rows[c] = (h + d.vFactor[c] - 1) / d.vFactor[c];
        }
    } else if (d.classCode == kClassSemiPlanar) {
        l.strides[0] = static_cast<int32_t>(w);
        l.strides[1] = static_cast<int32_t>((w + 1) / 2 * 2);
        rows[1] = (h + 1) / 2;
    } else {
        l.strides[0] = static_cast<int32_t>(w);
    }
    for (int c = 0; c < 3; ++c) {
        l.sizes[c] = static_cast<size_t>(l.strides[c]) * rows[c];
        if (c > 0) l.starts[c] = l.starts[c - 1] + l.sizes[c - 1];
    }
    if (d.classCode == kClassSemiPlanar) {  // U and V interleaved in plane 1
        l.strides[2] = l.strides[1];
        l.starts[2] = l.starts[1] + 1;
    }
    return l;
}

size_t TotalSize(const Layout& l) { return l.sizes[0] + l.sizes[1] + l.sizes[2]; }

ImgConvBuffer BufferOf(std::vector<uint8_t>& bytes, const Layout& l) {
    return {bytes.data() + l.starts[0], l.strides[0], bytes.data() + l.starts[1], l.strides[1],
            bytes.data() + l.starts[2], l.strides[2]};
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
        int32_t orientation, tier, quality, fit, brightness, contrast, saturation;
        fields >> expectedName >> sourceName >> srcWord >> dstWord >> w >> h >> orientation >> tier >> quality >> fit >>
            brightness >> contrast >> saturation;
        SCOPED_TRACE(line);
        std::vector<uint8_t> source = ReadFile(dir + "/" + sourceName);
        const Layout sl = TargetLayout(srcWord, 64, 48);
        ASSERT_EQ(source.size(), TotalSize(sl));
        const std::vector<uint8_t> expected = ReadFile(dir + "/" + expectedName);
        const ImgConvDescriptor src{srcWord, 64, 48, 0}, dst{dstWord, w, h, 0};
        const ImgConvOptions options{quality, orientation, tier, fit, brightness, contrast, saturation};
        ImgConvHandle* handle = nullptr;
        ASSERT_EQ(ImgConv_Create(&src, &dst, &options, &handle), kImgConvOk);
        const Layout l = TargetLayout(dstWord, w, h);
        ASSERT_EQ(expected.size(), TotalSize(l));
        std::vector<uint8_t> target(expected.size(), 0);
        const ImgConvBuffer in = BufferOf(source, sl);
        const ImgConvBuffer out = BufferOf(target, l);
        ASSERT_EQ(ImgConv_Convert(handle, &in, &out), kImgConvOk);
        ImgConv_Destroy(handle);
        size_t mismatches = 0, first = 0;
        for (size_t i = 0; i < target.size(); ++i)
            if (target[i] != expected[i] && mismatches++ == 0) first = i;
        EXPECT_EQ(mismatches, 0u) << "first at byte " << first << ": " << int(target[first]) << " against "
                                  << int(expected[first]);
        ++cases;
    }
    EXPECT_GT(cases, 1200);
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

namespace {

const std::string kModelDir = IMGCONV_MODEL_DIR;

// Creates, converts and destroys as the decoder filters do; one-plane buffers.
void ConvertOnce(uint32_t srcFormat, uint32_t sw, uint32_t sh, const ImgConvBuffer& in, uint32_t dstFormat,
                 uint32_t dw, uint32_t dh, int32_t orientation, const ImgConvBuffer& out) {
    const ImgConvDescriptor src{srcFormat, sw, sh, 0}, dst{dstFormat, dw, dh, 0};
    const ImgConvOptions options{1, orientation, 3, 0, 0, 0, 0};
    ImgConvHandle* handle = nullptr;
    ASSERT_EQ(ImgConv_Create(&src, &dst, &options, &handle), kImgConvOk);
    EXPECT_EQ(ImgConv_Convert(handle, &in, &out), kImgConvOk);
    EXPECT_EQ(ImgConv_Destroy(handle), kImgConvOk);
}

}  // namespace

TEST(ConversionRun, OrientationsEqualImageMagick) {
    std::vector<uint8_t> picture = ReadFile(kModelDir + "/rgb320.rgb");
    ASSERT_EQ(picture.size(), 320u * 240u * 3u);
    const ImgConvBuffer in{picture.data(), 960, nullptr, 0, nullptr, 0};
    for (int32_t orientation = 1; orientation <= 5; ++orientation) {
        SCOPED_TRACE(orientation);
        const std::vector<uint8_t> expected = ReadFile(kModelDir + "/rotate" + std::to_string(orientation) + ".rgb");
        ASSERT_EQ(expected.size(), picture.size());
        const bool turned = orientation <= 2;
        const uint32_t w = turned ? 240 : 320, h = turned ? 320 : 240;
        std::vector<uint8_t> target(picture.size());
        const ImgConvBuffer out{target.data(), static_cast<int32_t>(w * 3), nullptr, 0, nullptr, 0};
        ConvertOnce(1, 320, 240, in, 1, w, h, orientation, out);
        EXPECT_TRUE(target == expected);
    }
}

TEST(ConversionRun, DecoderCallsGiveTheModelPicture) {
    std::vector<uint8_t> frame = ReadFile(kModelDir + "/frame320.yuv");
    ASSERT_EQ(frame.size(), 320u * 240u * 3u / 2u);
    const std::vector<uint8_t> expected = ReadFile(kModelDir + "/decoder480x800.rgb565");
    ASSERT_EQ(expected.size(), 480u * 800u * 2u);
    std::vector<uint8_t> intermediate(expected.size()), output(expected.size());
    const ImgConvBuffer decoded{frame.data(), 320, frame.data() + 320 * 240, 160,
                                frame.data() + 320 * 240 + 160 * 120, 160};
    const ImgConvBuffer middle{intermediate.data(), 960, nullptr, 0, nullptr, 0};
    const ImgConvBuffer last{output.data(), 960, nullptr, 0, nullptr, 0};
    ConvertOnce(15, 320, 240, decoded, 5, 480, 800, 2, middle);
    ConvertOnce(5, 480, 800, middle, 5, 480, 800, 5, last);
    EXPECT_TRUE(output == expected);
}

TEST(ConversionRun, MirroredOddTargetsKeepChromaInsideTheirRows) {
    // Packed 4:2:2 of an odd width, turned and mirrored, in split mode: every chroma sample of
    // every region lands inside the target's rows (exact-size planes; the sanitizer build checks).
    const ImgConvDescriptor src{0x50000800, 25, 32, 0}, dst{12, 37, 64, 0};
    const ImgConvOptions options{2, 2, 256, 2, 0, 0, 0};
    ImgConvHandle* handle = nullptr;
    ASSERT_EQ(ImgConv_Create(&src, &dst, &options, &handle), kImgConvOk);
    std::vector<uint8_t> y(25 * 32, 128), u(25 * 32, 128), v(25 * 32, 128), out(19 * 4 * 64, 0);
    const ImgConvBuffer in{y.data() + 25 * 31, -25, u.data() + 25 * 31, -25, v.data() + 25 * 31, -25};
    const ImgConvBuffer target{out.data(), 19 * 4, nullptr, 0, nullptr, 0};
    EXPECT_EQ(ImgConv_Convert(handle, &in, &target), kImgConvOk);
    ImgConv_Destroy(handle);
    EXPECT_NE(std::count(out.begin(), out.end(), 0), static_cast<long>(out.size()));
}

// A turned conversion runs in bands of 32 target rows, 64 with cache mode 4, the last band taking the rest; the
// bands meet exactly, so both modes give the same picture (the quarter turn of the decoders, 4:2:0 to RGB565).
namespace {

std::vector<std::vector<int32_t>> g_bands;
RoutineEntry g_realEntry = nullptr;

void RecordBand(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine) {
    g_bands.push_back({rect[0], rect[1], rect[2], rect[3]});
    g_realEntry(rect, dstStrides, srcStrides, dst, src, routine);
}

}  // namespace

TEST(ConversionRun, CacheModeFourTurnsInBandsOf64Rows) {
    const int32_t sw = 150, sh = 100;
    std::vector<uint8_t> planes(sw * sh * 3 / 2);
    for (size_t i = 0; i < planes.size(); ++i) planes[i] = static_cast<uint8_t>(i * 37 + i / sw);
    uint8_t* const src[3] = {planes.data(), planes.data() + sw * sh, planes.data() + sw * sh * 5 / 4};
    const int32_t srcStrides[3] = {sw, sw / 2, sw / 2};
    const int32_t dstStrides[3] = {sh * 2, 0, 0};
    std::vector<uint8_t> pictures[2];
    const std::vector<std::vector<int32_t>> expected[2] = {
        {{0, 0, 32, 100}, {32, 0, 64, 100}, {64, 0, 96, 100}, {96, 0, 128, 100}, {128, 0, 150, 100}},
        {{0, 0, 64, 100}, {64, 0, 128, 100}, {128, 0, 150, 100}}};
    for (int mode = 0; mode < 2; ++mode) {
        int32_t words[kOptionWords] = {};
        words[kOptQuality] = 1;
        words[kOptOrientation] = ImgConv_RotationCode(2);
        words[kOptTier] = 3;
        words[kOptCacheMode] = mode == 0 ? 0 : 4;
        ImgConvHandle* handle = nullptr;
        ASSERT_EQ(CreateConversion({ImgConv_FormatWord(5), sh, sw, 0}, {ImgConv_FormatWord(15), sw, sh, 0}, words,
                                   &handle),
                  kPlanOk);
        g_realEntry = handle->routine1->entry;
        handle->routine1->entry = RecordBand;
        g_bands.clear();
        pictures[mode].assign(sw * sh * 2, 0);
        uint8_t* const dst[3] = {pictures[mode].data(), nullptr, nullptr};
        EXPECT_EQ(RunConversion(handle, dst, nullptr, dstStrides, src, srcStrides), kPlanOk);
        FreeConversion(handle);
        // The kernel's rectangles are in the source's axes: the target's rows are its columns.
        EXPECT_EQ(g_bands, expected[mode]) << "cache mode " << words[kOptCacheMode];
    }
    EXPECT_TRUE(pictures[0] == pictures[1]);
    EXPECT_NE(std::count(pictures[0].begin(), pictures[0].end(), 0), static_cast<long>(pictures[0].size()));
}

namespace {

// Pixels of a 4:2:0 picture (sw x sh, made from a formula) that the block path, converting it at unity into a 16-bit
// target in the planner's orientation `flags` with the picture adjustments given, puts other than the planner's table
// form does; the target's rows start `offset` bytes past a cache line. -1 when the plan is not the block routine's.
int32_t BlockPathMismatches(int32_t sw, int32_t sh, uint32_t target, const int32_t adjust[3], int32_t flags,
                            size_t offset) {
    std::vector<uint8_t> planes(sw * sh * 3 / 2);
    for (size_t i = 0; i < planes.size(); ++i) planes[i] = static_cast<uint8_t>(i * 113 + i / 7);
    const uint8_t* y = planes.data();
    const uint8_t* u = y + sw * sh;
    const uint8_t* v = u + sw * sh / 4;
    const bool turned = (flags & kTranspose) != 0;
    const int32_t dw = turned ? sh : sw, dh = turned ? sw : sh;
    const ImgConvDescriptor src{15, static_cast<uint32_t>(sw), static_cast<uint32_t>(sh), 0},
        dst{target, static_cast<uint32_t>(dw), static_cast<uint32_t>(dh), 0};
    const ImgConvOptions options{1, 0, 3, 0, adjust[0], adjust[1], adjust[2]};
    ImgConvHandle* handle = nullptr;
    if (ImgConv_CreateFlagged(&src, &dst, &options, flags, &handle) != kImgConvOk) return -1;
    const ConversionRoutine& r = *handle->routine1;
    int32_t mismatches = -1;
    if (r.kernel.kind == kBlockRoutine) {
        std::vector<uint8_t> memory(size_t(dw) * dh * 2 + 128, 0);
        uint8_t* out = memory.data() + (64 - reinterpret_cast<uintptr_t>(memory.data()) % 64) + offset;
        const ImgConvBuffer in{planes.data(), sw, planes.data() + sw * sh, sw / 2, planes.data() + sw * sh * 5 / 4,
                               sw / 2};
        const ImgConvBuffer picture{out, dw * 2, nullptr, 0, nullptr, 0};
        EXPECT_EQ(ImgConv_Convert(handle, &in, &picture), kImgConvOk);
        mismatches = 0;
        for (int32_t row = 0; row < sh; ++row) {
            for (int32_t col = 0; col < sw; ++col) {
                int32_t rgb[3];
                TableRgb(r.code->base, r.kernel.tableIndex, 16, r.kernel.dstMasks.width, y[row * sw + col],
                         u[row / 2 * (sw / 2) + col / 2], v[row / 2 * (sw / 2) + col / 2], rgb);
                uint32_t word = 0;
                for (int c = 0; c < 3; ++c) word |= static_cast<uint32_t>(rgb[c]) << r.kernel.dstMasks.shift[c];
                // Transposed, then mirrored on the target's axes.
                int32_t x = turned ? row : col, yAt = turned ? col : row;
                if (flags & kMirrorH) x = dw - 1 - x;
                if (flags & kMirrorV) yAt = dh - 1 - yAt;
                uint16_t pixel = 0;
                std::memcpy(&pixel, out + (size_t(yAt) * dw + x) * 2, 2);
                if (pixel != static_cast<uint16_t>(word)) ++mismatches;
            }
        }
    }
    ImgConv_Destroy(handle);
    return mismatches;
}

}  // namespace

// 4:2:0 at unity into a 16-bit target in each of the eight orientations the planner's flags give (the decoders' block
// path: as it is, mirrored either way, turned a quarter and mirrored either way), equals the planner's table form
// pixel for pixel for every 16-bit layout, with and without picture adjustments, on sizes whose rows and columns do
// not fill whole groups of sixteen pixels, blocks of eight rows or tiles of thirty-two.
TEST(ConversionRun, BlockPathEqualsTheTableForm) {
    const uint32_t targets[] = {5, 6, 17, 31, 32, 0x15000345};
    const int32_t adjustments[][3] = {{0, 0, 0}, {40, -70, 90}, {-128, 128, -128}, {128, 30, 0}};
    for (uint32_t target : targets)
        for (const auto& adjust : adjustments)
            for (int32_t flags = 0; flags < 8; ++flags)
                EXPECT_EQ(BlockPathMismatches(44, 76, target, adjust, flags, 0), 0)
                    << std::hex << target << std::dec << " flags " << flags << " adjustments " << adjust[0] << " "
                    << adjust[1] << " " << adjust[2];
}

// Where the target lies decides only how its lines are written (a turned picture whose tiles fill whole cache lines
// goes straight to memory; one off the lines through the cache): the picture is the table form's at every placement,
// on a size whose tiles and target lines are whole.
TEST(ConversionRun, BlockPathGivesThePictureWhereverTheTargetLies) {
    const int32_t none[3] = {0, 0, 0};
    for (size_t offset : {0, 16, 32, 48})
        for (int32_t flags = 0; flags < 8; ++flags)
            EXPECT_EQ(BlockPathMismatches(64, 96, 5, none, flags, offset), 0) << "offset " << offset << " flags " << flags;
}

namespace {

// A 4:2:0 picture converted into RGB565 by the block routine with the dither word given (orientation 0 or 2), with
// the plan's colour tables and kernel settings.
struct BlockRun {
    std::vector<uint16_t> picture;
    std::vector<uint8_t> tables;
    KernelSettings kernel{};
};

BlockRun BlockPicture(const std::vector<uint8_t>& planes, int32_t sw, int32_t sh, int orientation, int32_t dither) {
    const bool turned = orientation == 2;
    const int32_t dw = turned ? sh : sw, dh = turned ? sw : sh;
    int32_t words[kOptionWords] = {};
    words[kOptQuality] = 1;
    words[kOptOrientation] = ImgConv_RotationCode(orientation);
    words[kOptTier] = 3;
    words[kOptDither] = dither;
    BlockRun run;
    run.picture.assign(dw * dh, 0);
    ImgConvHandle* handle = nullptr;
    EXPECT_EQ(CreateConversion({ImgConv_FormatWord(5), uint32_t(dw), uint32_t(dh), 0},
                               {ImgConv_FormatWord(15), uint32_t(sw), uint32_t(sh), 0}, words, &handle),
              kPlanOk);
    if (handle == nullptr) return run;
    const ConversionRoutine& r = *handle->routine1;
    EXPECT_EQ(r.kernel.kind, kBlockRoutine);
    EXPECT_EQ(r.generated == nullptr, dither == 1);  // generated loops do not dither
    uint8_t* base = const_cast<uint8_t*>(planes.data());
    uint8_t* const src[3] = {base, base + sw * sh, base + sw * sh * 5 / 4};
    const int32_t srcStrides[3] = {sw, sw / 2, sw / 2}, dstStrides[3] = {dw * 2, 0, 0};
    uint8_t* const dst[3] = {reinterpret_cast<uint8_t*>(run.picture.data()), nullptr, nullptr};
    EXPECT_EQ(RunConversion(handle, dst, nullptr, dstStrides, src, srcStrides), kPlanOk);
    run.tables.assign(r.code->base, r.code->base + r.kernel.tableBytes);
    run.kernel = r.kernel;
    FreeConversion(handle);
    return run;
}

}  // namespace

// Dithering carries each component's dropped bits into the next pixel. On a flat picture the dithered components
// take the two levels around the exact value and average to it over a row of steps, where the undithered ones all
// truncate; without the dither word the picture is the undithered one.
TEST(ConversionRun, DitheringAveragesToTheExactValue) {
    const int32_t sw = 48, sh = 4;
    std::vector<uint8_t> planes(sw * sh * 3 / 2, 128);
    const BlockRun grey = BlockPicture(planes, sw, sh, 0, 0);
    ASSERT_GE(grey.tables.size(), 480u + 3 * 1024u);
    const KernelSettings& k = grey.kernel;
    const auto* words = reinterpret_cast<const uint32_t*>(grey.tables.data());
    // The exact value of each component in its own units, from the bits of the sum that dithering sees; a luma whose
    // three exact values all fall between two levels, well inside the range.
    double exact[3] = {};
    auto exactValues = [&](int32_t luma) {
        const uint32_t Y = words[k.tableIndex[2] + luma], U = words[k.tableIndex[0] + 90],
                       V = words[k.tableIndex[1] + 170];
        const uint32_t sums[3] = {Y + V, Y + ((U + V) << 16), Y + U};
        bool between = true;
        for (int c = 0; c < 3; ++c) {
            const int32_t width = k.dstMasks.width[c];
            exact[c] = (sums[c] >> 20) / double(1 << (8 - width)) - (width == 5 ? 64 : 288);
            between = between && exact[c] > 1.0 && exact[c] < (1 << width) - 2.0 && exact[c] != std::floor(exact[c]);
        }
        return between;
    };
    int32_t luma = 60;
    while (luma < 200 && !exactValues(luma)) ++luma;
    ASSERT_LT(luma, 200);
    std::fill(planes.begin(), planes.begin() + sw * sh, uint8_t(luma));
    std::fill(planes.begin() + sw * sh, planes.begin() + sw * sh * 5 / 4, 90);
    std::fill(planes.begin() + sw * sh * 5 / 4, planes.end(), 170);
    const std::vector<uint16_t> plain = BlockPicture(planes, sw, sh, 0, 0).picture;
    const std::vector<uint16_t> dithered = BlockPicture(planes, sw, sh, 0, 1).picture;
    for (int c = 0; c < 3; ++c) {
        const int32_t shift = k.dstMasks.shift[c], mask = (1 << k.dstMasks.width[c]) - 1;
        const int32_t below = int32_t(std::floor(exact[c]));
        double total = 0;
        for (int32_t i = 0; i < sw * 2; ++i) {
            const int32_t value = (dithered[i] >> shift) & mask;
            EXPECT_TRUE(value == below || value == below + 1) << c << " " << value;
            EXPECT_EQ((plain[i] >> shift) & mask, below) << c;
            total += value;
        }
        EXPECT_NEAR(total / (sw * 2), exact[c], 1.0 / (sw * 2)) << c;
    }
    // Each row of steps starts afresh; a dither word other than 1 dithers nothing.
    EXPECT_TRUE(std::equal(dithered.begin(), dithered.begin() + sw * 2, dithered.begin() + sw * 2));
    EXPECT_TRUE(BlockPicture(planes, sw, sh, 0, 2).picture == plain);
}

// The carries run through a row of steps block by block, each block top left, top right, bottom left, bottom right
// in the source's axes, also when the picture is turned.
TEST(ConversionRun, DitheringFollowsTheBlockOrder) {
    const int32_t sw = 20, sh = 12;
    std::vector<uint8_t> planes(sw * sh * 3 / 2);
    for (size_t i = 0; i < planes.size(); ++i) planes[i] = static_cast<uint8_t>(i * 89 + i / 5);
    for (int orientation : {0, 2}) {
        const BlockRun run = BlockPicture(planes, sw, sh, orientation, 1);
        const std::vector<uint16_t>& out = run.picture;
        const KernelSettings& k = run.kernel;
        ASSERT_GE(run.tables.size(), 480u + 3 * 1024u);
        const int32_t dw = orientation == 2 ? sh : sw;
        int32_t mismatches = 0;
        for (int32_t y = 0; y < sh; y += 2) {
            uint32_t carries[3];
            for (int c = 0; c < 3; ++c) carries[c] = DitherStart(k.dstMasks.width[c]);
            for (int32_t x = 0; x < sw; x += 2) {
                for (int p = 0; p < 4; ++p) {
                    const int32_t col = x + (p & 1), row = y + (p >> 1);
                    int32_t rgb[3];
                    TableRgb(run.tables.data(), k.tableIndex, 16, k.dstMasks.width, planes[row * sw + col],
                             planes[sw * sh + row / 2 * (sw / 2) + col / 2],
                             planes[sw * sh * 5 / 4 + row / 2 * (sw / 2) + col / 2], rgb, carries);
                    uint32_t word = 0;
                    for (int c = 0; c < 3; ++c) word |= uint32_t(rgb[c]) << k.dstMasks.shift[c];
                    const size_t at = orientation == 2 ? size_t(col) * dw + (sh - 1 - row) : size_t(row) * dw + col;
                    if (out[at] != uint16_t(word)) ++mismatches;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << "orientation " << orientation;
        EXPECT_FALSE(out == BlockPicture(planes, sw, sh, orientation, 0).picture);
    }
}

// Doubling with dithering converts each source pixel once: its four target pixels stay equal.
TEST(ConversionRun, DitheredDoublingKeepsEachSourcePixelWhole) {
    const int32_t sw = 12, sh = 8, dw = 24, dh = 16;
    std::vector<uint8_t> planes(sw * sh * 3 / 2);
    for (size_t i = 0; i < planes.size(); ++i) planes[i] = static_cast<uint8_t>(i * 59 + 7);
    std::vector<uint16_t> pictures[2];
    for (int32_t dither = 0; dither < 2; ++dither) {
        int32_t words[kOptionWords] = {};
        words[kOptQuality] = 1;
        words[kOptTier] = 3;
        words[kOptDither] = dither;
        ImgConvHandle* handle = nullptr;
        ASSERT_EQ(CreateConversion({ImgConv_FormatWord(5), dw, dh, 0}, {ImgConv_FormatWord(15), sw, sh, 0}, words,
                                   &handle),
                  kPlanOk);
        EXPECT_EQ(handle->routine1->kernel.kind, kBlockRoutine);
        EXPECT_TRUE(handle->routine1->kernel.doubleSize);
        pictures[dither].assign(dw * dh, 0);
        uint8_t* const src[3] = {planes.data(), planes.data() + sw * sh, planes.data() + sw * sh * 5 / 4};
        const int32_t srcStrides[3] = {sw, sw / 2, sw / 2}, dstStrides[3] = {dw * 2, 0, 0};
        uint8_t* const dst[3] = {reinterpret_cast<uint8_t*>(pictures[dither].data()), nullptr, nullptr};
        EXPECT_EQ(RunConversion(handle, dst, nullptr, dstStrides, src, srcStrides), kPlanOk);
        FreeConversion(handle);
    }
    const std::vector<uint16_t>& out = pictures[1];
    for (int32_t y = 0; y < dh; y += 2)
        for (int32_t x = 0; x < dw; x += 2) {
            const uint16_t p = out[y * dw + x];
            EXPECT_TRUE(out[y * dw + x + 1] == p && out[(y + 1) * dw + x] == p && out[(y + 1) * dw + x + 1] == p)
                << x << " " << y;
        }
    EXPECT_FALSE(out == pictures[0]);
}

// Whole 16-bit pixels moved one to one (the decoders' mirror) take the row copy, which gives the general kernel's
// bytes, target margins included, for every size, orientation and stride, odd or upward; turns, a changed layout,
// positions held at the source's edge and a picture converted onto itself stay on the general kernel.
namespace {

int g_copies = 0;

void CopyOrGeneral(const int32_t rect[4], const int32_t dstStrides[3], const int32_t srcStrides[3],
                   uint8_t* const dst[3], uint8_t* const src[3], const ConversionRoutine* routine) {
    if (CopyWhole16(rect, dstStrides, srcStrides, dst, src, *routine)) {
        ++g_copies;
        return;
    }
    GeneralKernel(rect, dstStrides, srcStrides, dst, src, routine);
}

}  // namespace

TEST(ConversionRun, WholePixelCopiesEqualTheGeneralKernel) {
    struct Case {
        uint32_t srcFormat, dstFormat;
        int32_t w, h, srcPad, dstPad;  // pads: bytes past a row, odd ones included
        int32_t tier, quality, srcOriginX;
        bool upwards, inPlace;
    };
    const Case cases[] = {
        {5, 5, 1, 1, 0, 0, 3, 1, 0, false, false},   {5, 5, 3, 2, 1, 3, 3, 1, 0, false, false},
        {5, 5, 17, 5, 5, 1, 3, 1, 0, false, false},  {5, 5, 64, 9, 0, 7, 3, 1, 0, true, false},
        {6, 6, 33, 16, 3, 0, 3, 1, 0, false, false}, {17, 17, 12, 7, 0, 0, 1, 2, 0, false, false},
        {5, 5, 20, 11, 2, 2, 256, 1, 0, false, false}, {5, 6, 9, 4, 0, 0, 3, 1, 0, false, false},
        {5, 5, 16, 6, 0, 0, 3, 1, 3, false, false},  {5, 5, 16, 16, 0, 0, 3, 1, 0, false, true},
    };
    for (const Case& c : cases) {
        for (int orientation = 0; orientation <= 5; ++orientation) {
            const bool turned = orientation == 1 || orientation == 2;
            if (c.inPlace && turned) continue;
            SCOPED_TRACE(::testing::Message() << c.srcFormat << "->" << c.dstFormat << " " << c.w << "x" << c.h
                                              << " pads " << c.srcPad << "/" << c.dstPad << " tier " << c.tier
                                              << " orientation " << orientation);
            const int32_t dw = turned ? c.h : c.w, dh = turned ? c.w : c.h;
            int32_t words[kOptionWords] = {};
            words[kOptQuality] = c.quality;
            words[kOptOrientation] = ImgConv_RotationCode(orientation);
            words[kOptTier] = c.tier;
            words[kOptSrcOriginX] = c.srcOriginX;
            ImgConvHandle* handle = nullptr;
            ASSERT_EQ(CreateConversion({ImgConv_FormatWord(c.dstFormat), uint32_t(dw), uint32_t(dh), 0},
                                       {ImgConv_FormatWord(c.srcFormat), uint32_t(c.w), uint32_t(c.h), 0}, words,
                                       &handle),
                      kPlanOk);
            const int32_t srcStride = c.w * 2 + c.srcPad, dstStride = c.inPlace ? srcStride : dw * 2 + c.dstPad;
            std::vector<uint8_t> source(size_t(srcStride) * c.h);
            for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 131 + i / 7);
            std::vector<uint8_t> targets[2];
            for (int run = 0; run < 2; ++run) {
                std::vector<uint8_t> from = source;
                targets[run].assign(size_t(dstStride) * dh, 0xA5);
                std::vector<uint8_t>& to = c.inPlace ? from : targets[run];
                uint8_t* const src[3] = {c.upwards ? from.data() + size_t(srcStride) * (c.h - 1) : from.data(),
                                         nullptr, nullptr};
                const int32_t srcStrides[3] = {c.upwards ? -srcStride : srcStride, 0, 0};
                uint8_t* const dst[3] = {to.data(), nullptr, nullptr};
                const int32_t dstStrides[3] = {dstStride, 0, 0};
                for (ConversionRoutine* r : {handle->routine1, handle->routine2, handle->routine3})
                    if (r) r->entry = run == 0 ? CopyOrGeneral : GeneralKernel;
                g_copies = 0;
                EXPECT_EQ(RunConversion(handle, dst, nullptr, dstStrides, src, srcStrides), kPlanOk);
                if (c.inPlace) targets[run] = from;
                if (run == 0) {
                    const bool copied = !turned && c.srcFormat == c.dstFormat && c.srcOriginX == 0 && !c.inPlace;
                    EXPECT_EQ(g_copies > 0, copied);
                }
            }
            FreeConversion(handle);
            EXPECT_TRUE(targets[0] == targets[1]);
        }
    }
}
