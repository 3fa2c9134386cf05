// The protocol with the device values of the store's utilities on a fresh
// handset: the phone and model from the developer's files, the operator's
// carrier when the package has none, the order id the utilities made.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "golden.h"
#include "qv_messages.h"
#include "qvutil.h"
#include "store_test_support.h"

namespace {

std::string written(QVMessage* m) {
  QVWriteBuffer buffer;
  const int n = m->writeRequest(&buffer);
  return n < 0 ? "refused" : std::string(reinterpret_cast<const char*>(buffer.data()), buffer.size());
}

TEST(ProtocolDevice, RequestsCarryTheUtilitiesValues) {
  std::string home = store_test::makeRootWithHome();
  QVUtil::makeInfoFolder();
  std::ofstream(home + "/info/mdn.dat") << "01012345678";
  std::ofstream(home + "/info/model.dat") << "SSMF";

  std::unique_ptr<QVMessage> status(QVMessageFactory::create(0));
  EXPECT_EQ(written(status.get()), bytesOf("req0"));
  std::unique_ptr<QVMessage> join(QVMessageFactory::create(1));
  EXPECT_EQ(written(join.get()), bytesOf("req1"));

  std::unique_ptr<QVMessage> pay(QVMessageFactory::create(17));
  auto* p = static_cast<QVPaymentMessage*>(pay.get());
  const std::string orderId = QVUtil::makeOrderId();
  p->stampOrder();
  EXPECT_EQ(std::string(p->getOrderId()), orderId);
  EXPECT_EQ(std::string(p->getDateText()).size(), 8u);
  EXPECT_EQ(std::string(p->getTimeText()).size(), 6u);
}

}  // namespace
