// My page's store reaches the store as my page's tests use it: the home screen's chain runs on it.
#include "mypage_fixture.h"

namespace store_mypage_test {
namespace {

TEST_F(StoreMyPageTest, HomeRunsOnMyPageStore) {
  startHome();
  if (HasFatalFailure()) return;
  EXPECT_TRUE(waitForRequest([](const Request& r) { return r.isPost(2); })) << describe(requests());
}

}  // namespace
}  // namespace store_mypage_test
