// Script dates with the handset in UTC, in a zone with an offset and in one with daylight saving: the port's texts,
// and against values computed with python's zoneinfo at both ends of the engine's range, before 1601 and in summer.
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
    const char* Zone() const override { return GetParam(); }
};

TEST_P(ZoneTest, DatesGiveThePortTexts) {
    // 2010-03-05 12:00:00 local time: the engine makes it, the port shows it (no daylight saving in any of the
    // zones on that day).
    std::string script = "var d = new Date(2010, 2, 5, 12, 0, 0);";
    EXPECT_EQ(Run(script + "d.toLocaleDateString()"), "03/05/2010");
    EXPECT_EQ(Run(script + "d.toLocaleTimeString()"), "12:00:00");
    EXPECT_EQ(Run(script + "d.toLocaleFormat('%Y-%d-%e')"), "2010-05-5");
    EXPECT_EQ(Run(script + "d.toLocaleString()"), "2010\xB3\xE2 3\xBF\xF9 5\xC0\xCF 12:00:00 (KST)");
    EXPECT_NE(Run(script + "d.toString()").find("(KST)"), std::string::npos);
    EXPECT_EQ(Run("new Date(NaN).toString()"), "Invalid Date");
    // A local format whose text does not fit gives the full text, not a cut one.
    EXPECT_EQ(Run(script + "d.toLocaleFormat(new Array(200).join('%Y')) == d.toString()"), "true");
    EXPECT_GT(js_now(), int64(1262304000) * 1000000);  // after 2010
    // Noon of a summer day as the engine's own local time: the port shows standard time, an hour earlier where
    // daylight saving was in effect.
    bool summerTime = std::string(GetParam()) == "America/New_York";
    EXPECT_EQ(Run("new Date(2010, 6, 5, 12, 0, 0).toLocaleTimeString()"), summerTime ? "11:00:00" : "12:00:00");
}

TEST_P(ZoneTest, DateTextsShowTheZonesStandardTime) {
    int compared = 0;
    for (const ZoneDate& d : kZoneDates) {
        if (std::string(d.zone) != GetParam()) continue;  // no table for UTC
        char script[64];
        std::snprintf(script, sizeof script, "new Date(%.17g).toString()", d.ms);
        EXPECT_EQ(Run(script), d.text) << d.ms;
        compared++;
    }
    EXPECT_GE(compared, std::string(GetParam()) == "UTC" ? 0 : 6);
    // Just past either end the engine has no date.
    EXPECT_EQ(Run("new Date(8.64e15 + 1).toString()"), "Invalid Date");
    EXPECT_EQ(Run("new Date(-8.64e15 - 1).toString()"), "Invalid Date");
    EXPECT_TRUE(reports.empty());
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneTest, ::testing::Values("UTC", "Asia/Seoul", "America/New_York"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '/') c = '_';
                             }
                             return name;
                         });

}  // namespace
