// The native text-entry dialog in this program, opened through the port's JEPPL_showOemKeypad over a main window
// that records what the dialog sends: the title and byte count, the byte limit with syllables and letters, the
// accept and cancel answers, password buffers wiped, the action key, and the openings that must fail.
#include <gtest/gtest.h>

#include <string>

#include "aygshell.h"
#include "handset.h"
#include "handset_testkit.h"
#include "jeppl_system.h"
#include "main_window.h"
#include "native_keypad.h"

namespace {

struct Answers {
  std::u16string text;
  DWORD bytes = 0;
  int copies = 0, cancels = 0;
};
Answers g_answers;

LRESULT mainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    g_answers.bytes = data->cbData;
    g_answers.text = static_cast<const char16_t*>(data->lpData);
    ++g_answers.copies;
    JEPPL_setKeypadExecuted(0);
    return TRUE;
  }
  if (msg == 75) {
    ++g_answers.cancels;
    JEPPL_setKeypadExecuted(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

std::u16string textOf(HWND edit) {
  char16_t buffer[1100];
  int n = GetWindowTextW(edit, buffer, 1100);
  return std::u16string(buffer, static_cast<size_t>(n));
}

// "문자 입력", "숫자 입력" and "비밀번호 입력" as the port hands them on.
class NativeKeypad : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    g_answers = Answers{};
    WNDCLASSW wc{};
    wc.lpfnWndProc = mainProc;
    wc.lpszClassName = u"keypad-main";
    RegisterClassW(&wc);
    main = CreateWindowExW(0, u"keypad-main", u"main", WS_VISIBLE, 0, 0, CW_USEDEFAULT, CW_USEDEFAULT, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(main, nullptr);
    setMainWindowHandle(main);
  }
  void TearDown() override {
    if (HWND d = nativeTextEntryWindow()) DestroyWindow(d);
    setMainWindowHandle(nullptr);
  }
  HWND open(int kind, int modeFlags, int maxLength, const char* text) {
    if (!JEPPL_showOemKeypad(kind, 0, modeFlags, maxLength, "", text)) return nullptr;
    return nativeTextEntryWindow();
  }
  HWND edit() { return GetFocus(); }
  void type(const std::u16string& s) {
    for (char16_t c : s) PostMessageW(edit(), WM_CHAR, c, 0);
  }
  void compose(char16_t syllable) {
    HWND e = edit();
    PostMessageW(e, WM_IME_STARTCOMPOSITION, 0, 0);
    PostMessageW(e, WM_IME_COMPOSITION, syllable, GCS_COMPSTR);
    PostMessageW(e, WM_IME_COMPOSITION, syllable, GCS_RESULTSTR);
    PostMessageW(e, WM_IME_ENDCOMPOSITION, 0, 0);
  }
  void key(unsigned vk) {
    PostMessageW(edit(), WM_KEYDOWN, vk, 1);
    PostMessageW(edit(), WM_KEYUP, vk, 0xC0000001);
  }
  HWND main = nullptr;
};

TEST_F(NativeKeypad, AcceptSendsWhatWasTypedWithItsRealLength) {
  HWND d = open(3, 0x80000000, 20, "ab");
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(JEPPL_isKeypadExecuted());
  EXPECT_TRUE(IsWindowVisible(d));
  ASSERT_NE(edit(), nullptr);
  EXPECT_EQ(GetParent(edit()), d);
  EXPECT_EQ(textOf(edit()), u"ab");
  compose(u'한');
  type(u"cde");
  ASSERT_TRUE(hs_test::pumpUntil([&] { return textOf(edit()) == u"ab한cde"; }));
  // The Enter key makes no line break; the soft key takes what is in the edit now, not what the header last showed.
  key(VK_RETURN);
  type(u"\rf");
  key(VK_TSOFT1);
  ASSERT_TRUE(hs_test::pumpUntil([] { return g_answers.copies == 1; }));
  EXPECT_EQ(g_answers.text, u"ab한cdef");
  EXPECT_EQ(g_answers.bytes, 8u * 2);  // seven characters and the terminator, not a fixed 2,048 bytes
  EXPECT_EQ(nativeTextEntryWindow(), nullptr);
  EXPECT_FALSE(IsWindow(d));
}

TEST_F(NativeKeypad, ByteLimitRefusesASyllableThatWouldPassItAndTakesALetter) {
  HWND d = open(3, 0x80000000, 10, "");
  ASSERT_NE(d, nullptr);
  type(u"abcdefghi");
  ASSERT_TRUE(hs_test::pumpUntil([&] { return textOf(edit()).size() == 9; }));
  compose(u'가');
  type(u"jk");
  ASSERT_TRUE(hs_test::pumpUntil([&] { return textOf(edit()).size() >= 10; }));
  hs_test::pumpUntil([] { return false; });  // whatever else was queued
  EXPECT_EQ(textOf(edit()), u"abcdefghij");
  // Replacing text that would pass the limit is cut on a whole character: 8 bytes and one syllable.
  SetWindowTextW(edit(), u"abcdefg");
  SendMessageW(edit(), EM_SETSEL, 7, 7);
  SendMessageW(edit(), EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(u"가나다"));
  EXPECT_EQ(textOf(edit()), u"abcdefg가");
}

TEST_F(NativeKeypad, CancelsReachTheMainWindowAsMessage75) {
  struct Case {
    const char* name;
    std::function<void(NativeKeypad*)> act;
  } cases[] = {
      {"soft2", [](NativeKeypad*) { PostMessageW(GetFocus(), WM_KEYDOWN, VK_TSOFT2, 1); }},
      {"command 1", [](NativeKeypad*) { PostMessageW(nativeTextEntryWindow(), WM_COMMAND, 1, 0); }},
  };
  int expected = 0;
  for (const Case& c : cases) {
    ASSERT_NE(open(3, 0x80000000, 20, "x"), nullptr) << c.name;
    c.act(this);
    ++expected;
    ASSERT_TRUE(hs_test::pumpUntil([&] { return g_answers.cancels == expected; })) << c.name;
    EXPECT_EQ(g_answers.copies, 0) << c.name;
    EXPECT_EQ(nativeTextEntryWindow(), nullptr) << c.name;
    EXPECT_FALSE(JEPPL_isKeypadExecuted()) << c.name;
  }
}

TEST_F(NativeKeypad, PasswordIsNumericWithoutMoakeyAndWipedOnceDelivered) {
  HWND d = open(5, 0x40000000, 2000, "12");
  ASSERT_NE(d, nullptr);
  DWORD style = static_cast<DWORD>(GetWindowLongPtrW(edit(), GWL_STYLE));
  EXPECT_TRUE(style & ES_PASSWORD);
  EXPECT_TRUE(style & ES_NUMBER);
  EXPECT_FALSE(style & ES_MULTILINE);
  EXPECT_EQ(SendMessageW(edit(), EM_GETLIMITTEXT, 0, 0), 1000);  // 2000 asked, 1000 at most
  char16_t title[32];
  GetWindowTextW(d, title, 32);
  EXPECT_EQ(std::u16string(title), u"비밀번호 입력");
  type(u"3a4");
  ASSERT_TRUE(hs_test::pumpUntil([&] { return textOf(edit()) == u"1234"; }));
  key(VK_TSOFT1);
  ASSERT_TRUE(hs_test::pumpUntil([] { return g_answers.copies == 1; }));
  EXPECT_EQ(g_answers.text, u"1234");
  EXPECT_EQ(keypadWideText()[0], 0);
  EXPECT_EQ(keypadInitialText()[0], 0);
  // With the panel's input method installed the field is no longer number-only.
  ASSERT_EQ(HsProfileSet("sip.moakey", "1"), 0);
  ASSERT_NE(open(5, 0x40000000, 20, ""), nullptr);
  EXPECT_FALSE(GetWindowLongPtrW(edit(), GWL_STYLE) & ES_NUMBER);
}

TEST_F(NativeKeypad, ActionKeyAcceptsAndLeavesThePanelUp) {
  ASSERT_NE(open(3, 0x80000000, 20, "ok"), nullptr);
  ASSERT_TRUE(hs_test::pumpUntil([] { return IsWindowVisible(FindWindowW(u"SipWndClass", nullptr)) != FALSE; }));
  key(VK_ACTION);
  ASSERT_TRUE(hs_test::pumpUntil([] { return g_answers.copies == 1; }));
  EXPECT_EQ(g_answers.text, u"ok");
  SIPINFO info{};
  info.cbSize = sizeof info;
  ASSERT_TRUE(SHSipInfo(SPI_GETSIPINFO, 0, &info, 0));
  EXPECT_TRUE(info.fdwFlags & SIPF_ON);
}

TEST_F(NativeKeypad, NoMainWindowOpensNothingAndLeavesTheFlagClear) {
  setMainWindowHandle(nullptr);
  EXPECT_EQ(JEPPL_showOemKeypad(3, 0, 0x80000000, 20, "", "x"), 0);
  EXPECT_FALSE(JEPPL_isKeypadExecuted());
  EXPECT_EQ(nativeTextEntryWindow(), nullptr);
  std::string shown = hs_test::readFile(std::string(HsRoot()) + "/shell/shown");
  EXPECT_NE(shown.find("Error: Main Hwnd is NULL"), std::string::npos) << shown;
}

}  // namespace
