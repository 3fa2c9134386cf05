// The catalogue store reaches the store as the catalogue screens' tests use it: the home screen's chain shows the
// first ten of its thirty home products (their thumbnails asked for in order).
#include <string>
#include <vector>

#include "catalogue_fixture.h"

namespace store_catalogue_test {
namespace {

TEST_F(StoreCatalogueTest, HomeShowsTheCatalogueStore) {
  startHome();
  if (HasFatalFailure()) return;
  std::vector<std::string> thumbnails, expected;
  for (const Request& r : requests())
    if (r.method == "GET" && r.file().compare(0, 6, "/img/p") == 0) thumbnails.push_back(r.file());
  for (int n = 1; n <= 10; ++n) expected.push_back("/img/p" + std::string(n < 10 ? "0" : "") + std::to_string(n) + ".png");
  EXPECT_EQ(thumbnails, expected) << describe(requests());
}

}  // namespace
}  // namespace store_catalogue_test
