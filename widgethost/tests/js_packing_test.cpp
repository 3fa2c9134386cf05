// What the engine layer packs into engine words: an emulated property's description and object ids come back
// whole, every field independent of the others.
#include <gtest/gtest.h>

#include <cstdint>

#include "js_engine_packing.h"

namespace {

using varnjs_engine::AccessorInfo;
using varnjs_engine::ObjectIdTag;

TEST(EnginePacking, AccessorDescriptionsRoundTrip) {
    struct Case {
        int8_t tinyid;
        bool hasTinyId;
        unsigned attrs;
        int pair;
        bool shared;
    } cases[] = {
        {0, false, 0, 0, false},     {-128, true, 0xFF, AccessorInfo::kMaxPairs - 1, true},
        {-1, false, 0x80, 1, true},  {127, true, 0x01, 0x800, false},
        {0, true, 0x40, 0, true},    {-1, true, 0xFF, AccessorInfo::kMaxPairs - 1, false},
    };
    for (const Case& c : cases) {
        AccessorInfo info;
        info.tinyid = c.tinyid;
        info.hasTinyId = c.hasTinyId;
        info.attrs = c.attrs;
        info.pair = c.pair;
        info.shared = c.shared;
        int32_t word = info.pack();
        EXPECT_GE(word, 0) << int(c.tinyid);  // an int32 slot value, never negative
        AccessorInfo back = AccessorInfo::unpack(word);
        EXPECT_EQ(back.tinyid, c.tinyid) << word;
        EXPECT_EQ(back.hasTinyId, c.hasTinyId) << word;
        EXPECT_EQ(back.attrs, c.attrs) << word;
        EXPECT_EQ(back.pair, c.pair) << word;
        EXPECT_EQ(back.shared, c.shared) << word;
    }
}

TEST(EnginePacking, ObjectIdsKeepTheAddressAndAreTagged) {
    alignas(8) static char objects[3][16];
    for (auto& o : objects) {
        uint64_t id = ObjectIdTag::make(o);
        EXPECT_TRUE(ObjectIdTag::is(id));
        EXPECT_EQ(ObjectIdTag::object(id), static_cast<void*>(o));
    }
    // Integer, string, void and symbol keys are never taken for object ids.
    for (uint64_t key : {uint64_t(0x1), uint64_t(0xF), uint64_t(0x1000), uint64_t(0x2), uint64_t(0x1004)}) {
        EXPECT_FALSE(ObjectIdTag::is(key)) << key;
    }
}

}  // namespace
