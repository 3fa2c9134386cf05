// The start-up helper every program links: the start word taken off the
// arguments, and the application manager counted as there only once it takes
// connections.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handset_testkit.h"
#include "varn_startup.h"
#include "windows.h"

namespace {

TEST(StartArgs, SplitsAtBlanksAndDropsTheStartWord) {
  struct Case {
    const char16_t* line;
    int launched, empty;
    std::vector<std::string> words;
  } cases[] = {
      {u"VARN_NORMAL_ m100s00302 DEFAULT_ACTION", 1, 0, {"m100s00302", "DEFAULT_ACTION"}},
      {u"VARN_EMPTY_ m100s00302", 1, 1, {"m100s00302"}},
      {u"  a   b ", 0, 0, {"a", "b"}},
      {u"x VARN_EMPTY_", 0, 0, {"x", "VARN_EMPTY_"}},
      {u"\uD55C\uAE00 z", 0, 0, {"\xC7\xD1\xB1\xDB", "z"}},
      {u"", 0, 0, {}},
      {nullptr, 0, 0, {}},
  };
  for (const auto& c : cases) {
    VARN_StartArgs args;
    ASSERT_EQ(VARN_ParseStartArgs(c.line, &args), 1);
    EXPECT_EQ(args.launched, c.launched);
    EXPECT_EQ(args.empty, c.empty);
    std::vector<std::string> got(args.argv, args.argv + args.argc);
    EXPECT_EQ(got, c.words);
    ASSERT_NE(args.argv, nullptr);
    EXPECT_EQ(args.argv[args.argc], nullptr);
    VARN_FreeStartArgs(&args);
    EXPECT_EQ(args.argv, nullptr);
  }
  EXPECT_EQ(VARN_ParseStartArgs(u"a", nullptr), VARN_ERR_INVALID);
}

// Another program has just started the manager: its window is up, its socket not yet.
TEST(EnsureAppManager, AWindowThatTakesNoConnectionsIsNoManager) {
  hs_test::makeRoot();
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"VARNAPPMGR";
  ASSERT_NE(RegisterClassW(&wc), 0);
  HWND window = CreateWindowExW(0, u"VARNAPPMGR", u"AppMgr", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(VARN_EnsureAppManager(200), -1);
  DestroyWindow(window);
}

}  // namespace
