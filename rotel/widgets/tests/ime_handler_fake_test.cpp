// The input-method key bridge over a scripted input method that this program puts in place of the platform's:
// the probe's classification of Korean, lower-case, digit and other modes, the exact calls of a mode switch, the
// Korean outputs and texts longer than the bridge's 5-byte outputs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "main_window.h"
#include "object_ref.h"
#include "t_ime_handler.h"

namespace {

// What each mode composes for a key, and every call made.
struct Script {
  int current = 0;
  std::vector<std::string> composeFor = {"\xB0\xA1", "j", "5", "5"};  // mode -> composed text for '5'
  int digitMode = 2;          // the mode that commits a digit at once instead of composing
  std::string committedNext;  // committed text handed out with the next key
  std::vector<std::string> calls;
};
Script g_script;

}  // namespace

extern "C" {
int TIM_GetSupportModeCount(void) { return 4; }
const char* const* TIM_GetSupportedModes(void) {
  static const char* const kModes[] = {"KO", "en", "DIGIT", "SYM"};
  return kModes;
}
int TIM_SetCurrentMode(intptr_t, int mode) {
  g_script.calls.push_back("mode " + std::to_string(mode));
  if (mode < 0 || mode > 3) return -1;
  g_script.current = mode;
  return 1;
}
int TIM_GetCurrentMode(intptr_t) { return g_script.current; }
int TIM_HandleInput(intptr_t, int key, int flags, char* committed, int* committedLength, char* composing,
                    int* composingLength) {
  g_script.calls.push_back("key " + std::to_string(key));
  EXPECT_EQ(flags, 0x401);
  EXPECT_EQ(*committedLength, 5);
  EXPECT_EQ(*composingLength, 5);
  if (key == -30) {
    *committedLength = 0;
    return 1;
  }
  if (key < 0) return -1;
  // The digit mode commits the key at once; the others compose.
  bool digits = g_script.current == g_script.digitMode;
  std::string composed = digits ? "" : g_script.composeFor[static_cast<size_t>(g_script.current)];
  std::string done = digits ? std::string(1, static_cast<char>(key)) : g_script.committedNext;
  g_script.committedNext.clear();
  std::memcpy(committed, done.c_str(), done.size() + 1);
  *committedLength = static_cast<int>(done.size());
  std::memcpy(composing, composed.c_str(), composed.size() + 1);
  *composingLength = static_cast<int>(composed.size());
  return 1;
}
}

namespace {

class ImeBridgeScripted : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    setMainWindowHandle(hs_test::plainWindow(u"ime-main", u"main"));
    g_script = Script{};
  }
  void TearDown() override { setMainWindowHandle(nullptr); }
};

TEST_F(ImeBridgeScripted, ProbeSortsTheModesAndCallsAsItShould) {
  g_script.composeFor = {"5", "j", "\xB0\xA1", "5"};
  g_script.digitMode = -1;
  TObjectRef<TImeHandler> h(new TImeHandler);
  EXPECT_EQ(TImeHandler::kindMode(TImeHandler::KIND_DIGITS), -1);  // no mode commits the digit here
  EXPECT_EQ(TImeHandler::kindMode(TImeHandler::KIND_OTHER), 3);    // the last of modes 0 and 3
  EXPECT_EQ(TImeHandler::kindMode(TImeHandler::KIND_LOWER), 1);
  EXPECT_EQ(TImeHandler::kindMode(TImeHandler::KIND_KOREAN), 2);
  // Per mode: a flush in the handler's mode, the mode, the probe key, the flush.
  ASSERT_GE(g_script.calls.size(), 4u);
  EXPECT_EQ(g_script.calls[0], "key -30");
  EXPECT_EQ(g_script.calls[1], "mode 0");
  EXPECT_EQ(g_script.calls[2], "key 53");
  EXPECT_EQ(g_script.calls[3], "key -30");
  // A Korean mode found: the next handler does not probe.
  g_script.calls.clear();
  TObjectRef<TImeHandler> next(new TImeHandler);
  EXPECT_TRUE(g_script.calls.empty());
}

TEST_F(ImeBridgeScripted, EachKeyOfAnotherHandlerSwitchesTheModeAndFlushesFirst) {
  // Mode 0 composes Korean, mode 1 lower-case letters (more than five bytes of them), mode 2 commits digits.
  g_script.composeFor = {"\xB0\xA1", "jklmnopq", "5", "?"};
  TObjectRef<TImeHandler> digits(new TImeHandler), korean(new TImeHandler), lower(new TImeHandler);
  ASSERT_EQ(TImeHandler::kindMode(TImeHandler::KIND_DIGITS), 2);
  ASSERT_EQ(TImeHandler::kindMode(TImeHandler::KIND_KOREAN), 0);
  digits->setKind(TImeHandler::KIND_DIGITS);
  lower->setKind(TImeHandler::KIND_LOWER);
  g_script.current = 3;
  TImeHandler* k = korean.get();
  k->setKind(TImeHandler::KIND_KOREAN);
  g_script.calls.clear();
  char first[8], second[8];
  int firstLength = 0, secondLength = 0;
  ASSERT_EQ(digits->handleKey('7', 1, first, &firstLength, second, &secondLength), 1);
  EXPECT_EQ((std::vector<std::string>{"mode 2", "key -30", "key 55"}), g_script.calls);
  EXPECT_EQ(firstLength, 0);  // the digits kind hands back the composition, and nothing is composed
  EXPECT_EQ(secondLength, 0);
  g_script.calls.clear();
  ASSERT_EQ(k->handleKey('8', 1, first, &firstLength, nullptr, nullptr), 1);
  EXPECT_EQ((std::vector<std::string>{"mode 0", "key -30", "key 56"}), g_script.calls);
  EXPECT_EQ(std::string(first, static_cast<size_t>(firstLength)), "\xB0\xA1");
  // Same mode again: no switch, no flush.
  g_script.calls.clear();
  ASSERT_EQ(k->handleKey('9', 1, first, &firstLength, nullptr, nullptr), 1);
  EXPECT_EQ((std::vector<std::string>{"key 57"}), g_script.calls);
  // A composition longer than the output is cut to its five bytes.
  std::memset(first, '#', sizeof first);
  ASSERT_EQ(lower->handleKey('5', 1, first, &firstLength, second, &secondLength), 1);
  EXPECT_EQ(std::string(first, static_cast<size_t>(firstLength)), "jklmn");
  EXPECT_EQ(first[5], '#');
}

TEST_F(ImeBridgeScripted, KoreanModeHandsBackBothTextsCutToFiveBytes) {
  g_script.composeFor = {"5", "j", "5", "\xB0\xA1\xB3\xAA\xB4\xD9"};  // three syllables composed in mode 3
  TObjectRef<TImeHandler> h(new TImeHandler);
  h->setKind(TImeHandler::KIND_KOREAN);
  ASSERT_EQ(TImeHandler::kindMode(TImeHandler::KIND_KOREAN), 3);
  g_script.committedNext = "0123456789";
  char first[8], second[8];
  std::memset(first, '#', sizeof first);
  std::memset(second, '#', sizeof second);
  int firstLength = 0, secondLength = 0;
  ASSERT_EQ(h->handleKey('5', 1, first, &firstLength, second, &secondLength), 1);
  EXPECT_EQ(firstLength, 5);
  EXPECT_EQ(std::string(first, 5), "01234");
  EXPECT_EQ(first[5], '#');  // nothing beyond the five bytes
  EXPECT_EQ(secondLength, 5);
  EXPECT_EQ(std::string(second, 5), "\xB0\xA1\xB3\xAA\xB4");
  EXPECT_EQ(second[5], '#');
}

}  // namespace
