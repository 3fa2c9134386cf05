// The product store reaches the store as the product screens' tests use it: the home screen's chain shows the
// product store's six products (their thumbnails asked for in order), and the second tab asks for its own list.
#include <string>
#include <vector>

#include "product_fixture.h"

namespace store_product_test {
namespace {

TEST_F(StoreProductTest, HomeShowsTheProductStore) {
  startHome();
  if (HasFatalFailure()) return;
  std::vector<std::string> thumbnails;
  for (const Request& r : requests())
    if (r.method == "GET" && r.file().compare(0, 6, "/img/p") == 0) thumbnails.push_back(r.file());
  EXPECT_EQ(thumbnails, (std::vector<std::string>{"/img/p01.png", "/img/p02.png", "/img/p03.png", "/img/p04.png",
                                                  "/img/p05.png", "/img/p06.png"}))
      << describe(requests());
  EXPECT_EQ(chooseHomeTab(1).number("order"), 1) << describe(requests());
}

}  // namespace
}  // namespace store_product_test
