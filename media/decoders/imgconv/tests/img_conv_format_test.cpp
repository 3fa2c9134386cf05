// Pixel-format codes, format words, orientation codes and the interface's argument checks.
#include <gtest/gtest.h>

#include "conversion_plan.h"
#include "img_conv.h"

using namespace imgconv;

namespace {

// Creates a converter from the source and target codes at the same size, with a zero reserved word
// and the fixed options {1, 0, 3, 0, 0, 0, 0}, and returns Create's result. It also checks the
// handle: on success it must be non-null and must destroy cleanly, and on refusal it must have
// been set back to null.
int32_t CreateWith(uint32_t sourceFormat, uint32_t targetFormat, uint32_t w = 16, uint32_t h = 16) {
    const ImgConvDescriptor src{sourceFormat, w, h, 0}, dst{targetFormat, w, h, 0};
    const ImgConvOptions options{1, 0, 3, 0, 0, 0, 0};
    // The handle starts as a non-null value, so a refused Create that leaves it untouched fails
    // the null check below instead of passing by chance.
    ImgConvHandle* handle = reinterpret_cast<ImgConvHandle*>(1);
    const int32_t result = ImgConv_Create(&src, &dst, &options, &handle);
    if (result == kImgConvOk) {
        EXPECT_NE(handle, nullptr);
        EXPECT_EQ(ImgConv_Destroy(handle), kImgConvOk);
    } else {
        EXPECT_EQ(handle, nullptr);
    }
    return result;
}

}  // namespace

// For each code, ImgConv_FormatWord must give the listed word, and Create must accept or refuse it
// as listed. Unknown codes such as 0, 16, 38 and 42 come back unchanged, raw words pass through as
// they are, and several codes share one word (17 and 33; 18 and 29; 35 to 37).
TEST(ImgConvFormats, CodesGiveTheirWordsAndCreateAcceptsOrRefusesThem) {
    struct Case {
        uint32_t code, word;
        bool accepted;
    };
    // Palette codes (22, 24, 25) are refused: the interface passes no palette.
    const Case cases[] = {
        {1, 0x16001777, true},  {2, 0x16000777, true},  {3, 0x16000555, true},  {4, 0x16001555, true},
        {5, 0x15000454, true},  {6, 0x15001454, true},  {7, 0x50000210, true},  {8, 0x50000010, true},
        {9, 0x50000410, true},  {10, 0x50000610, true}, {11, 0x50001210, true}, {12, 0x50001010, true},
        {13, 0x50001610, true}, {14, 0x50001410, true}, {15, 0x50000811, true}, {16, 16, false},
        {17, 0x15001333, true}, {18, 0x64000000, true}, {19, 0x50000801, true}, {20, 0x50000810, true},
        {21, 0x50000800, true}, {22, 0x41000000, false}, {23, 0x42000000, false}, {24, 0x43000000, false},
        {25, 0x44000000, false}, {26, 0x61000000, false}, {27, 0x62000000, false}, {28, 0x63000000, false},
        {29, 0x64000000, true}, {30, 0x65000000, false}, {31, 0x15001444, true}, {32, 0x15000444, true},
        {33, 0x15001333, true}, {34, 0x37000777, false}, {35, 0x37001777, false}, {36, 0x37001777, false},
        {37, 0x37001777, false}, {38, 38, false},        {39, 0x50000a11, true}, {40, 0x50000510, true},
        {41, 0x50000710, true},
        // Raw words: a packed 4:4:4 layout and a general planar layout are accepted.
        {0x50000000, 0x50000000, true}, {0x50000833, 0x50000833, true}, {0, 0, false}, {42, 42, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ImgConv_FormatWord(c.code), c.word);
        // Code 5 is an accepted target in the table, so the result here depends only on the source
        // code.
        EXPECT_EQ(CreateWith(c.code, 5), c.accepted ? kImgConvOk : kImgConvRefused);
    }
}

// NormaliseDescriptor reduces a format word to a class code, a depth-or-matrix value and per-plane
// factors. It keeps the 8 by 4 size as given.
TEST(ImgConvFormats, NormalisedDescriptors) {
    struct Case {
        uint32_t word;
        int32_t classCode, depthOrMatrix;
        uint32_t a[3], b[3];
    };
    const Case cases[] = {
        {0x16001777, 256, 24, {0xFF0000, 0x00FF00, 0x0000FF}, {0, 0, 0}},  // blue, green, red masks
        {0x15000454, 256, 16, {0x001F, 0x07E0, 0xF800}, {0, 0, 0}},
        {0x16000555, 256, 24, {0x00003F, 0x000FC0, 0x03F000}, {0, 0, 0}},
        {0x15001333, 256, 16, {0x0F00, 0x00F0, 0x000F}, {0, 0, 0}},
        {0x15000444, 256, 16, {0x001F, 0x03E0, 0x7C00}, {0, 0, 0}},
        {0x50001210, 512, 0x10002, {1, 0, 0}, {1, 0, 0}},
        {0x50000710, 531, 0x10001, {1, 0, 0}, {1, 0, 0}},
        {0x50003600, 579, 0x20002, {1, 0, 0}, {1, 0, 0}},
        {0x50000811, 1025, 0x10001, {1, 2, 2}, {1, 2, 2}},
        {0x50002a01, 770, 0x20001, {1, 1, 1}, {1, 2, 2}},
        {0x50000810, 1027, 0x10001, {1, 2, 2}, {1, 1, 1}},
        {0x50000833, 1024, 0x10001, {1, 4, 4}, {1, 4, 4}},
        {0x50000a13, 768, 0x10001, {1, 2, 2}, {1, 4, 4}},
        {0x64001000, 640, 0x10002, {0, 0, 0}, {0, 0, 0}},
        {0x70000002, 0x70000002, 0x10001, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        PlannerDescriptor d;
        ASSERT_EQ(NormaliseDescriptor({c.word, 8, 4, 0}, d), kPlanOk);
        EXPECT_EQ(d.classCode, c.classCode);
        EXPECT_EQ(d.depthOrMatrix, c.depthOrMatrix);
        EXPECT_EQ(d.width, 8);
        EXPECT_EQ(d.height, 4);
        // The first factor array is checked only for class 256 and planar classes, and the
        // vertical factors only for planar classes. Other classes leave those fields unchecked.
        if (c.classCode == 256 || IsPlanar(c.classCode)) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(d.maskOrHFactor[i], c.a[i]) << i;
        }
        if (IsPlanar(c.classCode)) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(d.vFactor[i], c.b[i]) << i;
        }
    }
    // Refused: class 3, unknown sizes, masks wider than the pixel, packed class-5 words outside the
    // table, semi-planar words other than the one, and sides too large for 16.16 positions.
    PlannerDescriptor d;
    // Each of these words must be refused at the same 8 by 4 size, so the refusal comes from the
    // word alone.
    for (uint32_t word : {0x37000777u, 0x14000454u, 0x15000777u, 0x50000910u, 0x50000c11u, 0x70000001u,
                          0x63000000u, 0x43000000u, 0x80000000u}) {
        EXPECT_EQ(NormaliseDescriptor({word, 8, 4, 0}, d), kPlanRefused) << std::hex << word;
    }
    EXPECT_EQ(NormaliseDescriptor({5, 8, 4, 0}, d), kPlanRefused);  // codes are mapped by the interface
    // This is the side limit for 16.16 positions. 32768 × 65536 = 2^31 does not fit a signed
    // 32-bit value, but 32767 × 65536 = 2147418112 does, so 32767 is the widest side accepted.
    EXPECT_EQ(NormaliseDescriptor({0x15000454, 32768, 4, 0}, d), kPlanRefused);
    EXPECT_EQ(NormaliseDescriptor({0x15000454, 32767, 4, 0}, d), kPlanOk);
}

// Options 0 to 5 map through the table below, and any option outside that range, on either side,
// gives 0.
TEST(ImgConvFormats, OrientationCodes) {
    const int32_t flags[] = {0, 5, 3, 6, 2, 4};
    for (int32_t option = 0; option < 6; ++option) EXPECT_EQ(ImgConv_RotationCode(option), flags[option]);
    EXPECT_EQ(ImgConv_RotationCode(6), 0);
    EXPECT_EQ(ImgConv_RotationCode(-1), 0);
}

// Every null pointer argument gives kImgConvNullArgument, and a refused Create still nulls the
// caller's handle. A zero width or height is refused rather than reported as a null argument.
TEST(ImgConvInterface, NullArgumentsAndZeroSizes) {
    const ImgConvDescriptor src{15, 16, 16, 0}, dst{5, 16, 16, 0};
    const ImgConvOptions options{1, 0, 3, 0, 0, 0, 0};
    ImgConvHandle* handle = reinterpret_cast<ImgConvHandle*>(1);
    EXPECT_EQ(ImgConv_Create(nullptr, &dst, &options, &handle), kImgConvNullArgument);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(ImgConv_Create(&src, nullptr, &options, &handle), kImgConvNullArgument);
    EXPECT_EQ(ImgConv_Create(&src, &dst, nullptr, &handle), kImgConvNullArgument);
    EXPECT_EQ(ImgConv_Create(&src, &dst, &options, nullptr), kImgConvNullArgument);
    EXPECT_EQ(ImgConv_CreateRotated(&src, &dst, 0, nullptr), kImgConvNullArgument);
    EXPECT_EQ(CreateWith(15, 5, 0, 16), kImgConvRefused);
    EXPECT_EQ(CreateWith(15, 5, 16, 0), kImgConvRefused);
    EXPECT_EQ(ImgConv_Convert(nullptr, nullptr, nullptr), kImgConvNullArgument);
    EXPECT_EQ(ImgConv_Destroy(nullptr), kImgConvNullArgument);

    // The reserved word has no effect.
    const ImgConvDescriptor odd{15, 16, 16, 0xDEADBEEF};
    // Creation succeeds with a non-zero reserved word. Rotation option 2 uses CreateRotated, which
    // takes no options record.
    ASSERT_EQ(ImgConv_CreateRotated(&odd, &dst, 2, &handle), kImgConvOk);
    ImgConvBuffer buffer{};
    // Even with a valid handle, a missing target buffer is a null argument. The handle is still
    // destroyed afterwards.
    EXPECT_EQ(ImgConv_Convert(handle, &buffer, nullptr), kImgConvNullArgument);
    EXPECT_EQ(ImgConv_Destroy(handle), kImgConvOk);
}
