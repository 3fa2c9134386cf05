// The input-method key bridge over the platform's real input method: the modes the probe finds, the keys the
// bridge sends and what comes back, the platform mode following each handler, and the port without a main window.
#include <gtest/gtest.h>

#include <cstring>

#include "handset_testkit.h"
#include "ime_port.h"
#include "main_window.h"
#include "object_ref.h"
#include "t_event.h"
#include "t_ime_handler.h"

namespace {

class ImeBridge : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    setMainWindowHandle(hs_test::plainWindow(u"ime-main", u"main"));
    ASSERT_NE(getMainWindowHandle(), nullptr);
  }
  void TearDown() override { setMainWindowHandle(nullptr); }
};

TEST_F(ImeBridge, ProbeFindsThatEveryPlatformModeComposesTheDigit) {
  // The platform's three modes all compose '5' themselves: only the other-characters kind is found, at the
  // last mode, and the Korean kind stays unknown, so the next handler probes again.
  TObjectRef<TImeHandler> h(new TImeHandler);
  EXPECT_EQ(TImeHandler::kindMode(TImeHandler::KIND_DIGITS), -1);
  EXPECT_EQ(TImeHandler::kindMode(TImeHandler::KIND_OTHER), 2);
  EXPECT_EQ(TImeHandler::kindMode(TImeHandler::KIND_LOWER), -1);
  EXPECT_EQ(TImeHandler::kindMode(TImeHandler::KIND_KOREAN), -1);
  EXPECT_EQ(h->getModeCount(), 3);
  EXPECT_EQ(h->getKind(), TImeHandler::KIND_COUNT);  // mode 0 serves no kind
  h->setKind(TImeHandler::KIND_OTHER);
  EXPECT_EQ(h->getKind(), TImeHandler::KIND_OTHER);
  EXPECT_STREQ(h->getSupportedModes(TImeHandler::KIND_OTHER), "EN/L");
  EXPECT_EQ(h->getSupportedModes(TImeHandler::KIND_KOREAN), nullptr);
}

TEST_F(ImeBridge, KeysAreRemappedAndOnlyTheBridgesKeysReachTheInputMethod) {
  TObjectRef<TImeHandler> h(new TImeHandler);
  h->setKind(TImeHandler::KIND_OTHER);  // mode 2
  struct Case {
    int key;
    int result;
    const char* composed;  // null: outputs untouched
  } cases[] = {
      {JEP_KEY_NUM0, 1, "0"},     {'7', 1, "7"},           {JEP_KEY_NUM9, 1, "9"},
      {JEP_KEY_CLEAR, -1, nullptr}, {JEP_KEY_LEFT, -1, nullptr}, {JEP_KEY_RIGHT, -1, nullptr},
      {JEP_KEY_POUND, -1, nullptr}, {JEP_KEY_STAR, -1, nullptr},  {JEP_KEY_SELECT, 0, nullptr},
      {JEP_KEY_UP, 0, nullptr},     {JEP_KEY_SOFT1, 0, nullptr},  {'a', 0, nullptr},
  };
  for (const Case& c : cases) {
    imeSetCurrentMode(0);
    char first[8] = "xxxxxxx", second[8] = "yyyyyyy";
    int firstLength = 77, secondLength = 88;
    EXPECT_EQ(h->handleKey(c.key, 1, first, &firstLength, second, &secondLength), c.result) << c.key;
    if (c.composed) {
      EXPECT_EQ(std::string(first, static_cast<size_t>(firstLength)), c.composed) << c.key;
      EXPECT_EQ(secondLength, 0) << c.key;
    } else {
      EXPECT_EQ(firstLength, 77) << c.key;
      EXPECT_EQ(secondLength, 88) << c.key;
      EXPECT_STREQ(first, "xxxxxxx") << c.key;
    }
    // A key the bridge does not send leaves the platform's mode alone.
    EXPECT_EQ(imeGetCurrentMode(), c.result == 0 ? 0 : 2) << c.key;
  }
}

TEST_F(ImeBridge, HandlersTakeThePlatformToTheirModeInTurn) {
  TObjectRef<TImeHandler> a(new TImeHandler), b(new TImeHandler);
  b->setKind(TImeHandler::KIND_OTHER);
  char out[8];
  int length = 0;
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(a->handleKey('1', 1, out, &length, nullptr, nullptr), 1);
    EXPECT_EQ(imeGetCurrentMode(), 0);
    ASSERT_EQ(b->handleKey('2', 1, out, &length, nullptr, nullptr), 1);
    EXPECT_EQ(imeGetCurrentMode(), 2);
    EXPECT_EQ(std::string(out, static_cast<size_t>(length)), "2");
  }
  // The flush leaves nothing composed: a backspace finds nothing to remove.
  b->flush();
  char c[10], d[10];
  int cl = 10, dl = 10;
  EXPECT_EQ(imeHandleInput(8, c, &cl, d, &dl), -1);
}

TEST(ImeBridgeWithoutWindow, PortAnswersItsFailureValues) {
  hs_test::makeRoot();
  setMainWindowHandle(nullptr);
  char c[10], d[10];
  int cl = 10, dl = 10;
  EXPECT_EQ(imeGetCurrentMode(), -1);
  EXPECT_EQ(imeSetCurrentMode(1), 0);
  EXPECT_EQ(imeHandleInput('1', c, &cl, d, &dl), -1);
  EXPECT_EQ(imeGetSupportModeCount(), 3);
  TObjectRef<TImeHandler> h(new TImeHandler);
  EXPECT_EQ(h->handleKey('1', 1, c, &cl, d, &dl), -1);
  EXPECT_EQ(cl, 10);
}

}  // namespace
