// Script dates in zones away from UTC: the port's texts against values computed with python's zoneinfo, at both
// ends of the engine's range, before 1601, and in a summer of a zone with daylight saving.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine_fixture.h"

namespace {

struct ZoneDate {
    const char* zone;
    double ms;
    const char* text;
};

const ZoneDate kZoneDates[] = {
#include "zone_dates.inc"
};

class ZoneTest : public EngineTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The handset's zone, set before any local time is asked for; the engine itself is not asked here.
        setenv("TZ", GetParam(), 1);
    }
};

TEST_P(ZoneTest, DateTextsShowTheZonesStandardTime) {
    int compared = 0;
    for (const ZoneDate& d : kZoneDates) {
        if (std::string(d.zone) != GetParam()) continue;
        char script[64];
        std::snprintf(script, sizeof script, "new Date(%.17g).toString()", d.ms);
        EXPECT_EQ(Run(script), d.text) << d.ms;
        compared++;
    }
    EXPECT_GE(compared, 6);
    // Just past either end the engine has no date.
    EXPECT_EQ(Run("new Date(8.64e15 + 1).toString()"), "Invalid Date");
    EXPECT_EQ(Run("new Date(-8.64e15 - 1).toString()"), "Invalid Date");
    EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneTest, ::testing::Values("Asia/Seoul", "America/New_York"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '/') c = '_';
                             }
                             return name;
                         });

}  // namespace
