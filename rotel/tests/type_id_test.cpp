// Value-type descriptors: get and set of every storage form.
#include <gtest/gtest.h>

#include <cstring>

#include "geometry.h"
#include "object_ref.h"
#include "type_id.h"

namespace {

// Every test of this fixture starts the descriptor table and stops it again, and fails at once
// when starting does not report 1.
class TypeIds : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(initTypeIDs(), 1); }
  void TearDown() override { EXPECT_EQ(finalizeTypeIDs(), 1); }
};

TEST_F(TypeIds, LookupRange) {
  EXPECT_EQ(getTypeID(13), nullptr);
  EXPECT_EQ(getTypeID(-1), nullptr);
  // Ids 0 to 12 each resolve to a descriptor that reports its own id; 13 and -1 fall outside and
  // give null.
  for (int id = 0; id < 13; ++id) {
    ASSERT_NE(getTypeID(id), nullptr);
    EXPECT_EQ(getTypeID(id)->getId(), id);
  }
  // Starting again inside a test must still give a full table; TearDown then stops it once.
  EXPECT_EQ(initTypeIDs(), 1);  // a second start replaces the descriptors
  EXPECT_EQ(getTypeID(12)->getId(), 12);
}

TEST_F(TypeIds, PlainStorageIsCopiedByItsSize) {
  // Each case pairs an id with the byte count its set must copy; id 5, which the rectangle below
  // uses, copies 16 bytes.
  struct Case {
    int id;
    size_t size;
  } cases[] = {{0, 4}, {1, 1}, {3, 4}, {4, 4}, {5, 16}, {6, 8}, {7, 16}};
  for (const Case& c : cases) {
    // The source bytes are 1 to 20 and the destination is filled with 0xEE, so for a size of 4,
    // dst[4] must still read 0xEE after set.
    unsigned char src[20], dst[20];
    for (int i = 0; i < 20; ++i) {
      src[i] = static_cast<unsigned char>(i + 1);
      dst[i] = 0xEE;
    }
    TTypeID* t = getTypeID(c.id);
    EXPECT_EQ(t->get(src), static_cast<void*>(src));
    t->set(dst, src);
    EXPECT_EQ(std::memcmp(dst, src, c.size), 0) << c.id;
    EXPECT_EQ(dst[c.size], 0xEE) << c.id << ": wrote past the value";
  }
  TRectangle from(1, 2, 3, 4), to;
  getTypeID(5)->set(&to, &from);
  EXPECT_TRUE(to == from);
}

TEST_F(TypeIds, StringsShareTheirBuffer) {
  TString a("skin"), b("old");
  getTypeID(2)->set(&b, &a);
  EXPECT_EQ(b.buffer(), a.buffer());
  b += "!";
  EXPECT_STREQ(a.c_str(), "skin");
  EXPECT_EQ(getTypeID(2)->get(&a), static_cast<void*>(&a));
}

TEST_F(TypeIds, ReferencesAreCountedAssignments) {
  // For each reference id, set on an empty slot raises the image's count from 1 to 2 and get
  // leaves it there; setting null empties the slot and drops the count back to 1.
  for (int id = 8; id <= 12; ++id) {
    TObjectRef<IObject> slot;
    TObjectRef<TObject> image(new TObject());
    TTypeID* t = getTypeID(id);
    t->set(&slot, image.get());
    EXPECT_EQ(image->refCount(), 2) << id;
    EXPECT_EQ(t->get(&slot), static_cast<void*>(static_cast<IObject*>(image.get())));
    EXPECT_EQ(image->refCount(), 2) << id;  // get adds no reference
    t->set(&slot, nullptr);
    EXPECT_TRUE(slot.isNull());
    EXPECT_EQ(image->refCount(), 1) << id;
  }
}

// Without the fixture nothing starts the table, so lookups give null before initTypeIDs and again
// after finalizeTypeIDs.
TEST(TypeIdsLifecycle, EmptyBeforeStartAndAfterStop) {
  EXPECT_EQ(getTypeID(0), nullptr);
  initTypeIDs();
  EXPECT_NE(getTypeID(0), nullptr);
  finalizeTypeIDs();
  EXPECT_EQ(getTypeID(0), nullptr);
}

}  // namespace
