// The image request (kind 14) and batch (kind 15): copies of list items counted
// by kind, one reply's bytes into the current item, the image made from them
// on demand, and which lists still wait for images.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "qv_messages.h"
#include "qvutil.h"
#include "t_image.h"

namespace {

// A PNG signature and header chunk for a 3 x 2 picture: enough for the toolkit to make an image object.
const std::string kPng = std::string("\x89PNG\r\n\x1a\n", 8) + std::string("\0\0\0\x0dIHDR", 8) +
                         std::string("\0\0\0\x03\0\0\0\x02\x08\x06\0\0\0", 13) + std::string(4, '\0');

std::unique_ptr<QVImageMessage> imageRequest() {
  return std::unique_ptr<QVImageMessage>(static_cast<QVImageMessage*>(QVMessageFactory::create(14)));
}

TEST(ImageMessage, CopiesItemsAndCountsThemByKind) {
  QVBannerInfo banner("http://img/b.png", "B1", 4);
  QVProductInfo first, second;
  first.setImageUrl("http://img/p1.png");
  first.setItemKind(kItemList);
  second.setImageUrl("http://img/p2.png");
  second.setItemKind(kItemList);
  QVItemInfo odd;
  odd.setItemKind(7);
  auto m = imageRequest();
  const QVItemInfo* list[] = {&banner, &first, nullptr, &second, &odd};
  for (const QVItemInfo* item : list) m->addItem(item);
  ASSERT_EQ(m->getItemList()->getCount(), 3);
  EXPECT_EQ(m->getKindCount(kItemBanner), 1);
  EXPECT_EQ(m->getKindCount(kItemList), 2);
  EXPECT_EQ(m->getKindCount(kItemDetail), 0);
  auto* copy = m->getItemList()->at<QVImageItem>(0);
  EXPECT_NE(static_cast<QVItemInfo*>(copy), &banner);
  EXPECT_STREQ(copy->getImageUrl(), "http://img/b.png");
  EXPECT_STREQ(copy->getId(), "B1");
  EXPECT_EQ(copy->getValue(), 0) << "the copy holds no image yet";
}

TEST(ImageMessage, ReplyFillsTheCurrentItemAndPendingFollows) {
  QVItemInfo a, b;
  a.setImageUrl("http://img/a.png");
  b.setImageUrl("http://img/b.png");
  auto m = imageRequest();
  m->addItem(&a);
  m->addItem(&b);
  m->kind = 15;
  EXPECT_TRUE(QVUtil::hasPendingImages(m->getItemList()));

  m->setPageCount(1);
  QVReadBuffer png(kPng.data(), static_cast<int>(kPng.size()));
  ASSERT_EQ(m->readReply(&png), 0);
  EXPECT_EQ(m->getImagesReceived(), 1);
  auto* item = m->getItemList()->at<QVImageItem>(1);
  EXPECT_EQ(item->getValue(), static_cast<int>(kPng.size()));
  ASSERT_NE(item->getData(), nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(item->getData()), kPng.size()), kPng);
  EXPECT_TRUE(QVUtil::hasPendingImages(m->getItemList())) << "the first image has not arrived";

  // A failed fetch (an empty reply) leaves the item to be asked for again.
  m->setPageCount(0);
  QVReadBuffer empty(kPng.data(), 0);
  ASSERT_EQ(m->readReply(&empty), 0);
  EXPECT_TRUE(QVUtil::hasPendingImages(m->getItemList()));
  // A second fetch of another length gets room of its own length.
  QVReadBuffer small(kPng.data(), 4);
  ASSERT_EQ(m->readReply(&small), 0);
  QVReadBuffer again(kPng.data(), 20);
  ASSERT_EQ(m->readReply(&again), 0);
  EXPECT_EQ(m->getItemList()->at<QVImageItem>(0)->getValue(), 20);
  EXPECT_FALSE(QVUtil::hasPendingImages(m->getItemList()));

  // The image is made once, the bytes go.
  TImage* image = item->getImage();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getWidth(), 3);
  EXPECT_EQ(item->getData(), nullptr);
  EXPECT_EQ(item->getImage(), image);

  m->setPageCount(2);
  QVReadBuffer nothing(kPng.data(), 4);
  EXPECT_EQ(m->readReply(&nothing), -1) << "no item at the index";
}

TEST(ImageMessage, PendingImagesOfOddLists) {
  EXPECT_TRUE(QVUtil::hasPendingImages(nullptr));
  QVRecordList list;
  EXPECT_FALSE(QVUtil::hasPendingImages(&list));
  list.append(nullptr);
  EXPECT_TRUE(QVUtil::hasPendingImages(&list));
  list.empty();
  QVItemInfo pathless;
  QVImageItem item(pathless);
  list.append(&item);
  EXPECT_FALSE(QVUtil::hasPendingImages(&list)) << "an item without a path waits for nothing";
}

}  // namespace
