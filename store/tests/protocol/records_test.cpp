// Records and their setter rule, the record list, the factory and the
// completeness of a message by kind and state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qv_messages.h"
#include "test_device.h"

namespace {

// Each case first stores "old", then a text of the given length; a text that does not fit is
// refused and "old" stays, so the getter shows which texts were taken.
TEST(Records, TextSetterCopiesOnlyWhatFits) {
  struct Case {
    const char* name;
    int length;
    bool stored;
  };
  // The lengths straddle the id's room: 0 and 10 characters are stored, and 11 is refused.
  const Case cases[] = {{"empty", 0, true}, {"ten characters", 10, true}, {"eleven characters", 11, false}};
  for (const Case& c : cases) {
    QVItemInfo item;
    item.setId("old");
    item.setId(std::string(c.length, 'x').c_str());
    EXPECT_STREQ(item.getId(), c.stored ? std::string(c.length, 'x').c_str() : "old") << c.name;
  }
  QVItemInfo item;
  item.setId("old");
  // A null text is refused in the same way and leaves the old id.
  item.setId(nullptr);
  EXPECT_STREQ(item.getId(), "old");

  // A notice's id has more room: 16 characters fit, so the 17-character text is refused and the
  // sixteen 'n' remain, read straight from the field.
  QVNoticeInfo notice;
  notice.setId(std::string(16, 'n').c_str());
  notice.setId(std::string(17, 'm').c_str());
  EXPECT_EQ(std::string(notice.id), std::string(16, 'n'));
}

TEST(Records, NewMemberAndProductDefaults) {
  QVMemberInfo member;
  EXPECT_STREQ(member.getName(), "\xc0\xcc\xb8\xa7\xbe\xf8\xc0\xbd");
  EXPECT_EQ(member.m_nationality, 1);
  EXPECT_EQ(member.m_userStatus, 0);

  QVProductInfo listProduct;
  listProduct.setDescription(std::string(200, 'd').c_str());
  EXPECT_EQ(std::string(listProduct.getDescription()), std::string(200, 'd'));
  // A detail product built with 4000 gets a long description block; getDescription returns that
  // block, and its size 4001 is the 4000 plus the terminator.
  QVProductInfo detail(4000);
  EXPECT_EQ(detail.getDescription(), detail.longDescription());
  EXPECT_EQ(detail.longDescriptionSize(), 4001);
}

TEST(Records, ImageItemWithoutDataHasNoImage) {
  QVItemInfo from;
  from.setImageUrl("http://img/a.png");
  from.setItemKind(kItemPreview);
  QVImageItem item(from);
  EXPECT_STREQ(item.getImageUrl(), "http://img/a.png");
  EXPECT_EQ(item.getItemKind(), kItemPreview);
  // With no size set there is nothing to allocate, so the item has neither data nor an image.
  EXPECT_FALSE(item.allocateData());
  EXPECT_EQ(item.getImage(), nullptr);
  EXPECT_EQ(item.getData(), nullptr);
  ASSERT_TRUE(item.setData(8));
  EXPECT_NE(item.getData(), nullptr);
  // The value follows the latest size: 8, then 3.
  ASSERT_TRUE(item.setData(3)) << "a new size replaces the block";
  EXPECT_EQ(item.getValue(), 3);
}

TEST(RecordList, GrowsInsertsAndRefusesBeyondTheCount) {
  // The capacity starts at 5; the sixth append grows it to 10.
  QVRecordList list(5);
  int records[11];
  for (int i = 0; i < 5; i++) EXPECT_EQ(list.append(&records[i]), i);
  EXPECT_EQ(list.getCapacity(), 5);
  EXPECT_EQ(list.append(&records[5]), 5);
  EXPECT_EQ(list.getCapacity(), 10);
  EXPECT_EQ(list.getCount(), 6);
  for (int i = 0; i < 6; i++) EXPECT_EQ(list.elementAt(i), &records[i]);

  // Index 8 lies past the count of 6 and -1 lies before the start: both return -1 and leave the
  // count at 6.
  EXPECT_EQ(list.insertAt(8, &records[8]), -1);
  EXPECT_EQ(list.insertAt(-1, &records[8]), -1);
  EXPECT_EQ(list.getCount(), 6);

  // Inserting at 1 moves the later entries up one: records[1] goes to index 2, records[5] to index
  // 6, and index 7 is out of range.
  EXPECT_EQ(list.insertAt(1, &records[10]), 1);
  EXPECT_EQ(list.elementAt(1), &records[10]);
  EXPECT_EQ(list.elementAt(2), &records[1]);
  EXPECT_EQ(list.elementAt(6), &records[5]);
  EXPECT_EQ(list.elementAt(7), nullptr);
  EXPECT_EQ(list.elementAt(-1), nullptr);

  // Emptying sets the count to 0 and brings the capacity back to its starting 5.
  list.empty();
  EXPECT_EQ(list.getCount(), 0);
  EXPECT_EQ(list.getCapacity(), 5);
}

TEST(Factory, KindsAndChannels) {
  // The range -1..35 covers both ends outside 0..33 and the gap at kind 16.
  for (int kind = -1; kind <= 35; kind++) {
    std::unique_ptr<QVMessage> m(QVMessageFactory::create(kind));
    const bool none = kind < 0 || kind == 16 || kind > 33;
    ASSERT_EQ(m == nullptr, none) << "kind " << kind;
    if (none) continue;
    EXPECT_EQ(m->kind, kind);
    // Every new message starts with status 1000 and state 0.
    EXPECT_EQ(m->status, 1000);
    EXPECT_EQ(m->state, 0);
    const bool secure = kind == 0 || kind == 17 || kind == 18 || kind == 20 || kind == 21;
    const bool alternate = kind == 10 || kind == 17 || kind == 31;
    EXPECT_EQ(m->useSecureChannel(), secure) << "kind " << kind;
    EXPECT_EQ(m->useAlternatePath(), alternate) << "kind " << kind;
    EXPECT_EQ(m->useFreePort(), kind == 26) << "kind " << kind;
    // isSecure holds for every kind, even where useSecureChannel is false.
    EXPECT_TRUE(m->isSecure());
    EXPECT_EQ(m->writeRequest(nullptr), -1);
  }
}

TEST(Message, IncompleteByKindAndState) {
  // Two messages are reused and their kind is rewritten; kinds 14 and 15 need the image message.
  std::unique_ptr<QVMessage> list(QVMessageFactory::create(5));
  std::unique_ptr<QVMessage> image(QVMessageFactory::create(14));
  for (int kind = 0; kind <= 33; kind++) {
    QVMessage* m = kind == 14 || kind == 15 ? image.get() : list.get();
    m->kind = kind;
    for (int state : {0, 1, 2, 3, 4, 6}) {
      m->state = state;
      bool complete;
      // Kind 16 is never complete, 14 and 15 complete at state 4, and every other kind at state 3.
      if (kind == 16)
        complete = false;
      else if (kind == 14 || kind == 15)
        complete = state == 4;
      else
        complete = state == 3;
      EXPECT_EQ(m->isIncomplete(), !complete) << "kind " << kind << " state " << state;
    }
  }
}

// Reset puts back the factory values and drops the copied items and their kind counts.
TEST(Message, ResetClearsReplyFieldsAndLists) {
  std::unique_ptr<QVMessage> m(QVMessageFactory::create(14));
  auto* images = static_cast<QVImageMessage*>(m.get());
  QVBannerInfo banner("http://a/b.png", "B1", 3);
  EXPECT_TRUE(images->addItem(&banner));
  m->status = 1002;
  m->result = 5;
  m->state = 4;
  m->reset();
  EXPECT_EQ(m->status, 1000);
  EXPECT_EQ(m->result, 0);
  EXPECT_EQ(m->state, 0);
  EXPECT_EQ(m->getItemList()->getCount(), 0);
  EXPECT_EQ(images->getKindCount(kItemBanner), 0);
}

}  // namespace
