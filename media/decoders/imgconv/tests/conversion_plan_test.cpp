// Planning: the worked values of ratios, fitting, tier choice, colour tables and split mode.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "conversion_plan.h"

using namespace imgconv;

namespace {

// Holds one planner run: the status code, the plan and the routine that PlanGeometry fills, so
// each test can check all three and then hand the plan to FreePlan.
struct Planned {
    int32_t result;
    ConversionPlan plan;
    ConversionRoutine routine;
};

// Runs the planner up to the routine choice; options as the interface fills them.
Planned Plan(uint32_t src, uint32_t sw, uint32_t sh, uint32_t dst, uint32_t dw, uint32_t dh, int32_t tier,
             int32_t quality = 1, int32_t orientationFlags = 0, int32_t fit = 0, int32_t brightness = 0,
             int32_t contrast = 0) {
    // Option words not set below stay zero, so every call starts from the same defaults apart from
    // the arguments given.
    int32_t words[kOptionWords] = {};
    words[kOptQuality] = quality;
    words[kOptOrientation] = orientationFlags;
    words[kOptTier] = tier;
    words[kOptFit] = fit;
    words[kOptBrightness] = brightness;
    words[kOptContrast] = contrast;
    Planned p{};
    // The routine is cleared byte by byte before planning, so any field the planner leaves alone
    // reads as zero in the checks.
    std::memset(&p.routine, 0, sizeof(p.routine));
    // The destination descriptor goes before the source; the last descriptor field is left at zero
    // in both.
    p.result = PlanGeometry({dst, dw, dh, 0}, {src, sw, sh, 0}, words, p.plan, p.routine);
    return p;
}

// Format codes handed to the planner as they stand; the tests only rely on which one names YUV
// 4:2:0, RGB565 or the packed 4:2:2 layout.
constexpr uint32_t kYuv420 = 0x50000811, kRgb565 = 0x15000454, kYuyv = 0x50000010;

// Stands in for a routine entry. It is a plain function pointer, so it cannot capture state and
// records into a static vector instead; each call keeps the routine it was given and the four
// rectangle corners.
struct RoutineRecorder {
    static std::vector<std::pair<const ConversionRoutine*, std::vector<int32_t>>> calls;
    static void Entry(const int32_t rect[4], const int32_t*, const int32_t*, uint8_t* const*, uint8_t* const*,
                      const ConversionRoutine* routine) {
        calls.push_back({routine, {rect[0], rect[1], rect[2], rect[3]}});
    }
};
std::vector<std::pair<const ConversionRoutine*, std::vector<int32_t>>> RoutineRecorder::calls;

}  // namespace

TEST(ConversionPlan, RatiosScaleFlagsAndTiers) {
    struct Case {
        const char* what;
        Planned p;
        uint32_t ratioX, ratioY;
        int32_t doubleSize, unity, tier;
    };
    // Ratios are source over target in 16.16 fixed point. For example 176/352 is one half, 0x8000,
    // and 176/180 is 0.9778, which truncates to 0xFA4F (64079).
    const Case cases[] = {
        {"176x144 to 352x288", Plan(kYuv420, 176, 144, kRgb565, 352, 288, 3), 0x8000, 0x8000, 1, 0, 3},
        {"equal sizes, tier 4 lowered", Plan(kYuv420, 64, 48, kYuv420, 64, 48, 4, 2), 0x10000, 0x10000, 0, 1, 3},
        {"YUV to YUV with brightness 10", Plan(kYuv420, 64, 48, kYuv420, 64, 48, 3, 1, 0, 0, 10), 0x10000,
         0x10000, 0, 1, 2},
        {"packed 4:2:2 scaled", Plan(kYuyv, 64, 48, kRgb565, 128, 96, 3), 0x8000, 0x8000, 1, 0, 2},
        {"tier 4 kept", Plan(kYuv420, 176, 144, kYuv420, 352, 288, 4, 2), 0x8000, 0x8000, 1, 0, 4},
        {"tier 4 with a packed extent of 180", Plan(kYuv420, 176, 144, kYuv420, 180, 144, 4, 2), 0xFA4F, 0x10000,
         0, 0, 2},
        {"tier 4 needs smooth", Plan(kYuv420, 176, 144, kYuv420, 352, 288, 4, 1), 0x8000, 0x8000, 1, 0, 3},
        {"tier 4 turned by a half", Plan(kYuv420, 176, 144, kYuv420, 352, 288, 4, 2, 6), 0x8000, 0x8000, 1, 0, 2},
        {"transpose: 320x240 into 240x320", Plan(kYuv420, 320, 240, kRgb565, 240, 320, 3, 1, 3), 0x10000, 0x10000,
         0, 1, 3},
        {"semi-planar", Plan(0x70000002, 64, 48, kRgb565, 64, 48, 3), 0x10000, 0x10000, 0, 1, 2},
        {"general planar forces tier 1", Plan(0x50000833, 64, 48, kRgb565, 64, 48, 3), 0x10000, 0x10000, 0, 1, 1},
        {"tier 3 that blocks cannot cover: 6x6", Plan(kYuv420, 12, 12, kRgb565, 6, 6, 3), 0x20000, 0x20000, 0, 0,
         2},
        {"tier 3 that blocks cannot cover: 5x5", Plan(kYuv420, 10, 10, kRgb565, 5, 5, 3), 0x20000, 0x20000, 0, 0,
         1},
        {"tier request 256 alone", Plan(kYuv420, 16, 16, kRgb565, 16, 16, 256), 0x10000, 0x10000, 0, 1, 1},
    };
    // SCOPED_TRACE tags any failure with the case name, since every case runs through the same
    // assertions.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.p.result, kPlanOk);
        EXPECT_EQ(c.p.routine.ratioX, c.ratioX);
        EXPECT_EQ(c.p.routine.ratioY, c.ratioY);
        EXPECT_EQ(c.p.plan.doubleSize, c.doubleSize);
        EXPECT_EQ(c.p.plan.unity, c.unity);
        EXPECT_EQ(c.p.plan.tier, c.tier);
        // Only tier 4 plans are expected to take a record, so the flag must follow the tier that
        // is finally chosen, not the one requested.
        EXPECT_EQ(c.p.routine.takesRecord, c.tier == 4 ? 1 : 0);
        // The cases are const, so the plan is copied before FreePlan releases what it owns.
        Planned copy = c.p;
        FreePlan(copy.plan);
    }
}

TEST(ConversionPlan, FitAndFill) {
    // Fit inside: the picture is limited by its width; the margin 30 rounds up to 32 at tier 3.
    Planned fit = Plan(kYuv420, 320, 240, kRgb565, 240, 240, 3, 1, 0, 1);
    ASSERT_EQ(fit.result, kPlanOk);
    // A 320x240 picture fitted to a width of 240 gives 240*240/320 = 180 rows. The 60 spare rows
    // split into margins of 30, rounded to 32, which leaves 240 - 64 = 176 rows.
    EXPECT_EQ(fit.routine.dstOrigin[0], 0);
    EXPECT_EQ(fit.routine.dstOrigin[1], 32);
    EXPECT_EQ(fit.routine.dstSize[0], 240);
    EXPECT_EQ(fit.routine.dstSize[1], 176);
    // 320/240 in 16.16 is 87381.33, which truncates to 0x15555; fitting keeps the same ratio on
    // both axes.
    EXPECT_EQ(fit.routine.ratioX, 0x15555u);
    EXPECT_EQ(fit.routine.ratioY, 0x15555u);
    EXPECT_EQ(fit.routine.inverseY, fit.routine.inverseX);
    FreePlan(fit.plan);

    // Fill: the source is cropped centred to 240 columns, which leaves the scale at unity.
    Planned fill = Plan(kYuv420, 320, 240, kRgb565, 240, 240, 3, 1, 0, 2);
    ASSERT_EQ(fill.result, kPlanOk);
    // Cropping 320 columns to 240 and centring the crop starts it at (320 - 240) / 2 = 40.
    EXPECT_EQ(fill.routine.srcOrigin[0], 40);
    EXPECT_EQ(fill.routine.srcSize[0], 240);
    EXPECT_EQ(fill.routine.srcSize[1], 240);
    EXPECT_EQ(fill.routine.ratioX, 0x10000u);
    EXPECT_TRUE(fill.plan.unity);
    FreePlan(fill.plan);

    // Both bits: only fit applies. Equal ratios: nothing moves.
    Planned both = Plan(kYuv420, 320, 240, kRgb565, 240, 240, 3, 1, 0, 3);
    EXPECT_EQ(both.routine.dstOrigin[1], 32);
    FreePlan(both.plan);
    // 320x240 into 160x120 halves both axes, so fitting adds no margin.
    Planned same = Plan(kYuv420, 320, 240, kRgb565, 160, 120, 3, 1, 0, 1);
    EXPECT_EQ(same.routine.dstOrigin[1], 0);
    EXPECT_EQ(same.routine.dstSize[1], 120);
    FreePlan(same.plan);

    // A fit that leaves no rows is refused.
    Planned none = Plan(kYuv420, 320, 2, kRgb565, 4, 4, 3, 1, 0, 1);
    EXPECT_EQ(none.result, kPlanRefused);
    FreePlan(none.plan);
}

TEST(ConversionPlan, AdjustmentsAndRangeTables) {
    // The brightness of 300 and contrast of -300 come back clamped to 128 and -128.
    Planned bright = Plan(kYuv420, 16, 16, kYuv420, 16, 16, 3, 1, 0, 0, 300, -300);
    EXPECT_EQ(bright.plan.options[kOptBrightness], 128);
    EXPECT_EQ(bright.plan.options[kOptContrast], -128);
    ASSERT_NE(bright.plan.tables, nullptr);
    for (int i = 1; i < 256; ++i) EXPECT_EQ(bright.plan.tables[i], bright.plan.tables[0]) << i;  // no luma step
    FreePlan(bright.plan);

    // Limited range into full range.
    Planned range = Plan(kYuv420, 16, 16, 0x50001811, 16, 16, 3);
    // Going from limited to full range needs the adjust step and its tables, and the expected tier
    // drops from the requested 3 to 2.
    ASSERT_TRUE(range.plan.adjust);
    ASSERT_NE(range.plan.tables, nullptr);
    // The luma table stretches 16..235 onto 0..255. The chroma table starts 256 entries further
    // on, maps 16 to 0 and leaves 128 at 128.
    EXPECT_EQ(range.plan.tables[16], 0);
    EXPECT_EQ(range.plan.tables[235], 255);
    EXPECT_EQ(range.plan.tables[256 + 16], 0);
    EXPECT_EQ(range.plan.tables[256 + 128], 128);
    EXPECT_EQ(range.plan.tier, 2);
    FreePlan(range.plan);

    // BT.601 and BT.709 of the same range need no adjustment.
    Planned same = Plan(kYuv420, 16, 16, 0x50002811, 16, 16, 3);
    // Same range on both sides: no adjust step is made and no tables are allocated.
    EXPECT_FALSE(same.plan.adjust);
    EXPECT_EQ(same.plan.tables, nullptr);
    FreePlan(same.plan);
}

TEST(ConversionPlan, YuvToRgbTablesGiveBlackAndWhite) {
    Planned p = Plan(kYuv420, 16, 16, kRgb565, 16, 16, 3);
    ASSERT_NE(p.plan.tables, nullptr);
    // tableIndex entries count in four-byte units; 120 * 4 is the 480 noted beside the Y entry.
    EXPECT_EQ(p.plan.tableBytes, 3552u);
    EXPECT_EQ(p.plan.tableIndex[2], 120);  // Y table at byte 480
    EXPECT_EQ(p.plan.tableIndex[0], 376);
    EXPECT_EQ(p.plan.tableIndex[1], 632);
    int32_t rgb[3];
    // Y 16 with neutral chroma must give black. Y 235 must give each channel's maximum, 31, 63 and
    // 31 for the 5, 6 and 5 bit fields of RGB565.
    TableRgb(p.plan.tables, p.plan.tableIndex, 16, p.plan.dstMasks.width, 16, 128, 128, rgb);
    EXPECT_EQ(rgb[0], 0); EXPECT_EQ(rgb[1], 0); EXPECT_EQ(rgb[2], 0);
    TableRgb(p.plan.tables, p.plan.tableIndex, 16, p.plan.dstMasks.width, 235, 128, 128, rgb);
    EXPECT_EQ(rgb[0], 31); EXPECT_EQ(rgb[1], 63); EXPECT_EQ(rgb[2], 31);
    FreePlan(p.plan);

    // With the 24-bit target the tables grow to 4352 bytes and the Y table moves, and white
    // reaches 255 on every channel.
    Planned wide = Plan(kYuv420, 16, 16, 0x16001777, 16, 16, 3);
    EXPECT_EQ(wide.plan.tableBytes, 4352u);
    EXPECT_EQ(wide.plan.tableIndex[2], 320);
    TableRgb(wide.plan.tables, wide.plan.tableIndex, 24, wide.plan.dstMasks.width, 235, 128, 128, rgb);
    EXPECT_EQ(rgb[0], 255); EXPECT_EQ(rgb[1], 255); EXPECT_EQ(rgb[2], 255);
    FreePlan(wide.plan);
}

TEST(ConversionPlan, InteriorOfAUnityPlan) {
    Planned p = Plan(kYuv420, 320, 240, kRgb565, 320, 240, 3);
    // At unity the interior runs from 1 to one past the picture extent, 321 and 241, on each axis.
    EXPECT_EQ(p.routine.interior[0], 1);
    EXPECT_EQ(p.routine.interior[1], 1);
    EXPECT_EQ(p.routine.interior[2], 321);
    EXPECT_EQ(p.routine.interior[3], 241);
    FreePlan(p.plan);
}

TEST(ConversionRun, SplitModeRegionsOfA6x5Target) {
    // The 6x5 target is not a whole number of blocks, so split mode has to cover it with more than
    // one routine.
    const ImgConvDescriptor src{kYuv420, 6, 5, 0}, dst{kRgb565, 6, 5, 0};
    int32_t words[kOptionWords] = {};
    words[kOptQuality] = 1;
    words[kOptTier] = 256;
    ImgConvHandle* handle = nullptr;
    ASSERT_EQ(CreateConversion(dst, src, words, &handle), kPlanOk);
    ASSERT_EQ(handle->mode, 256);
    for (ConversionRoutine* r : {handle->routine1, handle->routine2, handle->routine3})
        r->entry = RoutineRecorder::Entry;
    alignas(4) static uint8_t y[64], u[16], v[16], out[64];
    uint8_t* const srcPlanes[3] = {y, u, v};
    const int32_t srcStrides[3] = {8, 4, 4};
    uint8_t* const dstPlanes[3] = {out, nullptr, nullptr};
    // A stride of 12 bytes is exactly 6 two-byte RGB565 pixels.
    const int32_t dstStrides[3] = {12, 0, 0};
    RoutineRecorder::calls.clear();
    ASSERT_EQ(RunConversion(handle, dstPlanes, nullptr, dstStrides, srcPlanes, srcStrides), kPlanOk);
    using Call = std::pair<const ConversionRoutine*, std::vector<int32_t>>;
    const std::vector<Call> expected = {
        {handle->routine3, {0, 0, 4, 4}}, {handle->routine1, {0, 4, 6, 5}}, {handle->routine1, {4, 0, 6, 4}}};
    EXPECT_EQ(RoutineRecorder::calls, expected);

    // Unaligned strides take the 2-aligned interior and routine 2.
    const int32_t oddStrides[3] = {14, 0, 0};
    RoutineRecorder::calls.clear();
    ASSERT_EQ(RunConversion(handle, dstPlanes, nullptr, oddStrides, srcPlanes, srcStrides), kPlanOk);
    // With a stride of 14, routine 2 covers all 6 columns of rows 0 to 3, and routine 1 takes only
    // the last row.
    const std::vector<Call> second = {{handle->routine2, {0, 0, 6, 4}}, {handle->routine1, {0, 4, 6, 5}}};
    EXPECT_EQ(RoutineRecorder::calls, second);
    FreeConversion(handle);
}
