// The payment store reaches the store as the payment screens' tests use it: the home screen's chain shows the
// payment store's five products, their thumbnails asked for in order.
#include <string>
#include <vector>

#include "purchase_fixture.h"

namespace store_purchase_test {
namespace {

TEST_F(StorePurchaseTest, HomeShowsThePaymentStore) {
  startHome();
  if (HasFatalFailure()) return;
  std::vector<std::string> thumbnails;
  for (const Request& r : requests())
    if (r.method == "GET" && r.file().compare(0, 6, "/img/p") == 0) thumbnails.push_back(r.file());
  EXPECT_EQ(thumbnails,
            (std::vector<std::string>{"/img/p01.png", "/img/p02.png", "/img/p03.png", "/img/p04.png", "/img/p05.png"}))
      << describe(requests());
}

}  // namespace
}  // namespace store_purchase_test
