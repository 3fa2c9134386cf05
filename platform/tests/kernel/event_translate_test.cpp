// The two translation tables between native messages and platform events, and
// the registered message callbacks of the default processing.
#include <gtest/gtest.h>

#include "event_translate.h"
#include "varn_kernel.h"
#include "varn_window.h"

namespace {

struct MessageCase {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  int translated;
  uint32_t code;
  int32_t param1, param2;
};

TEST(EventTranslation, MessagesBecomeEvents) {
  // Rows pin down the forward rules. WM_CREATE and code 0x10001 swap the two parameters, and
  // WM_SHOWWINDOW turns wParam 2 into param1 0. Mouse messages put lParam in param1 and wParam in
  // param2, so MAKELPARAM(3, 4) gives 4 << 16 | 3. WM_USER, 0x405 and 0x40001 move up by 0x5FC00,
  // giving 0x60000, 0x60005 and 0x9FC01, while 2048, 32769 and 0x5FFFF keep their number.
  const MessageCase cases[] = {
      {WM_CREATE, 1, 2, 1, 0x10001, 2, 1},
      {WM_DESTROY, 1, 2, 1, 0x10002, 1, 2},
      {WM_MOVE, 1, 2, 1, 0x10007, 1, 2},
      {WM_SETFOCUS, 1, 2, 1, 0x10006, 1, 2},
      {WM_KILLFOCUS, 1, 2, 1, 0x10005, 1, 2},
      {WM_GETTEXT, 1, 2, 1, 13, 1, 2},
      {WM_PAINT, 0, 0, 1, 0x10004, 0, 0},
      {WM_CLOSE, 0, 0, 1, 16, 0, 0},
      {WM_QUIT, 3, 0, 1, 257, 3, 0},
      {WM_SHOWWINDOW, 1, 5, 1, 0x10003, 1, 5},
      {WM_SHOWWINDOW, 2, 5, 1, 0x10003, 0, 5},
      {WM_KEYDOWN, 0x41, 9, 1, 1025, 0x41, 9},
      {WM_KEYUP, 0x41, 9, 1, 1026, 0x41, 9},
      {WM_CHAR, 'a', 0, 1, 0x1000F, 'a', 0},
      {WM_IME_STARTCOMPOSITION, 1, 2, 1, 1032, 1, 2},
      {WM_IME_ENDCOMPOSITION, 1, 2, 1, 1040, 1, 2},
      {WM_IME_COMPOSITION, 1, 2, 1, 1033, 1, 2},
      {WM_TIMER, 7, 0, 1, 259, 7, 0},
      {WM_MOUSEMOVE, 1, MAKELPARAM(3, 4), 1, 515, 4 << 16 | 3, 1},
      {WM_LBUTTONDOWN, 1, MAKELPARAM(3, 4), 1, 513, 4 << 16 | 3, 1},
      {WM_LBUTTONUP, 1, MAKELPARAM(3, 4), 1, 514, 4 << 16 | 3, 1},
      {WM_IME_NOTIFY, 1, 2, 1, 642, 1, 2},
      {647, 1, 2, 1, 647, 1, 2},
      {1031, 1, 0, 1, 1031, 1, 0},
      {2048, 4, 6, 1, 2048, 4, 6},
      {16465, 50, 0, 1, 16465, 50, 0},
      {32769, 1, 2, 1, 32769, 1, 2},
      {0x10001, 1, 2, 1, 0x10001, 2, 1},
      {0x5FFFF, 9, 0, 1, 0x5FFFF, 9, 0},
      {WM_USER, 1, 2, 1, 0x60000, 1, 2},
      {0x405, 1, 2, 1, 0x60005, 1, 2},
      {0x40001, 0, 0, 1, 0x9FC01, 0, 0},
      {WM_SIZE, 1, 2, 0, 0, 1, 2},
      {WM_ACTIVATE, 1, 2, 0, 0, 1, 2},
      {WM_COPYDATA, 1, 2, 0, 0, 1, 2},
  };
  for (const auto& c : cases) {
    // Every MSG carries the same window, time and point. Each row, untranslated ones included,
    // therefore also checks that these reach the event unchanged.
    MSG msg{reinterpret_cast<HWND>(uintptr_t{0x1234}), c.message, c.wParam, c.lParam, 77, POINT{5, 6}};
    TKNL_Msg e{};
    EXPECT_EQ(varn::mapWindowMessageToEvent(msg, &e), c.translated) << c.message;
    EXPECT_EQ(e.code, c.code) << c.message;
    EXPECT_EQ(e.param1, c.param1) << c.message;
    EXPECT_EQ(e.param2, c.param2) << c.message;
    EXPECT_EQ(e.window, 0x1234u);
    EXPECT_EQ(e.time, 77u);
    EXPECT_EQ(e.x, 5);
    EXPECT_EQ(e.y, 6);
  }
}

// One row of the reverse table: the event fields first, then the expected return and native
// message.
struct EventCase {
  uint32_t code;
  int32_t param1, param2;
  int translated;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

TEST(EventTranslation, EventsBecomeMessages) {
  // Reverse rules: codes from 0x60000 up move down by 0x5FC00, and 0x10002 becomes WM_DESTROY with
  // both parameters cleared. 0x10003 turns param1 3 into wParam 0, and 0x10008 yields WM_COPYDATA
  // although the forward table leaves WM_COPYDATA untranslated. Rows returning 0 still copy code
  // and parameters.
  const EventCase cases[] = {
      {0x60000, 1, 2, 1, WM_USER, 1, 2},
      {0x60005, 1, 2, 1, 0x405, 1, 2},
      {0x9FC01, 1, 2, 1, 0x40001, 1, 2},
      {13, 1, 2, 1, WM_GETTEXT, 1, 2},
      {16, 1, 2, 1, WM_CLOSE, 1, 2},
      {257, 0, 0, 1, WM_QUIT, 0, 0},
      {259, 7, 0, 1, WM_TIMER, 7, 0},
      {513, 4 << 16 | 3, 1, 1, WM_LBUTTONDOWN, 1, 4 << 16 | 3},
      {514, 4 << 16 | 3, 1, 1, WM_LBUTTONUP, 1, 4 << 16 | 3},
      {515, 4 << 16 | 3, 1, 1, WM_MOUSEMOVE, 1, 4 << 16 | 3},
      {642, 1, 2, 1, WM_IME_NOTIFY, 1, 2},
      {647, 1, 2, 1, 647, 1, 2},
      {1025, 0x41, 9, 1, WM_KEYDOWN, 0x41, 9},
      {1026, 0x41, 9, 1, WM_KEYUP, 0x41, 9},
      {1031, 0, 0, 1, 1031, 0, 0},
      {1032, 1, 2, 1, WM_IME_STARTCOMPOSITION, 1, 2},
      {1033, 1, 2, 1, WM_IME_COMPOSITION, 1, 2},
      {1040, 1, 2, 1, WM_IME_ENDCOMPOSITION, 1, 2},
      {16465, 50, 0, 1, 16465, 50, 0},
      {0x10001, 1, 2, 1, 0x10001, 1, 2},
      {0x10002, 1, 2, 1, WM_DESTROY, 0, 0},
      {0x10003, 1, 2, 1, WM_SHOWWINDOW, 1, 2},
      {0x10003, 3, 2, 1, WM_SHOWWINDOW, 0, 2},
      {0x10004, 1, 2, 1, WM_PAINT, 1, 2},
      {0x10005, 1, 2, 1, WM_KILLFOCUS, 1, 2},
      {0x10006, 1, 2, 1, WM_SETFOCUS, 1, 2},
      {0x10007, 1, 2, 1, WM_MOVE, 1, 2},
      {0x10008, 1, 2, 1, WM_COPYDATA, 1, 2},
      {0x1000F, 'a', 0, 1, WM_CHAR, 'a', 0},
      {2048, 4, 6, 0, 2048, 4, 6},
      {32769, 1, 2, 0, 32769, 1, 2},
      {0x5FFFF, 9, 0, 0, 0x5FFFF, 9, 0},
      {0xFFFFFFFFu, -2, -3, 1, 0xFFFFFFFFu - 0x5FC00u, 0xFFFFFFFEu, -3},
  };
  for (const auto& c : cases) {
    // The braces fill window, code, param1, param2, time, x and y in that order, which the checks
    // on hwnd, time and pt rely on.
    TKNL_Msg e{0x1234, c.code, c.param1, c.param2, 77, 5, 6};
    MSG msg{};
    EXPECT_EQ(varn::mapEventToWindowMessage(e, &msg), c.translated) << c.code;
    EXPECT_EQ(msg.message, c.message) << c.code;
    EXPECT_EQ(msg.wParam, c.wParam) << c.code;
    EXPECT_EQ(msg.lParam, c.lParam) << c.code;
    EXPECT_EQ(msg.hwnd, reinterpret_cast<HWND>(uintptr_t{0x1234}));
    EXPECT_EQ(msg.time, 77u);
    EXPECT_EQ(msg.pt.x, 5);
    EXPECT_EQ(msg.pt.y, 6);
  }
}

// While 0xC005 is set as the status message, it translates to code 0xC005 with no shift, and the
// reverse mapping returns 0 with msg.message still 0xC005. Once the setting is cleared with 0, the
// same message takes the usual shift.
TEST(EventTranslation, RegisteredStatusMessageKeepsItsNumber) {
  varn::setConnectionStatusMessage(0xC005);
  MSG msg{nullptr, 0xC005, 0x20, 0, 0, POINT{0, 0}};
  TKNL_Msg e{};
  EXPECT_EQ(varn::mapWindowMessageToEvent(msg, &e), 1);
  EXPECT_EQ(e.code, 0xC005u);
  EXPECT_EQ(varn::mapEventToWindowMessage(e, &msg), 0);
  EXPECT_EQ(msg.message, 0xC005u);
  varn::setConnectionStatusMessage(0);
  EXPECT_EQ(varn::mapWindowMessageToEvent(msg, &e), 1);
  EXPECT_EQ(e.code, 0xC005u + 0x5FC00u);
}

// Each registration passes 0, 1 or 2 as user, so these counters show which record ran.
int g_calls[3];
int countCall(TKNL_Msg*, intptr_t user) { return ++g_calls[user]; }

TEST(MessageCallbacks, RegisterRunAndRemove) {
  // Codes 0 and -4 are refused with -9, and a null callback asks for removal, which gets -28 while
  // nothing matches.
  EXPECT_EQ(TKNL_RegisterMessageCallback(countCall, 0, 0), -9);
  EXPECT_EQ(TKNL_RegisterMessageCallback(countCall, -4, 0), -9);
  EXPECT_EQ(TKNL_RegisterMessageCallback(nullptr, 1, 0), -28);
  ASSERT_EQ(TKNL_RegisterMessageCallback(countCall, 0x60001, 0), 1);
  // Two records share code 0x60001, so the order between them can be observed.
  ASSERT_EQ(TKNL_RegisterMessageCallback(countCall, 0x60001, 1), 1);
  ASSERT_EQ(TKNL_RegisterMessageCallback(countCall, 0x60002, 2), 1);

  // Only the first record of a code runs.
  TKNL_Msg e{0, 0x60001, 0, 0, 0, 0, 0};
  EXPECT_EQ(TKNL_ProcessDefaultMessage(&e), 1);
  EXPECT_EQ(g_calls[0], 1);
  EXPECT_EQ(g_calls[1], 0);

  // Removal takes the first record sharing a bit with the code.
  EXPECT_EQ(TKNL_RegisterMessageCallback(nullptr, 0x1, 0), 1);
  EXPECT_EQ(TKNL_ProcessDefaultMessage(&e), 1);
  EXPECT_EQ(g_calls[1], 1);
  // 0x80000 shares no bit with 0x60001 or 0x60002.
  EXPECT_EQ(TKNL_RegisterMessageCallback(nullptr, 0x80000, 0), -28);

  // The quit event empties the list.
  TKNL_Msg quit{0, 257, 0, 0, 0, 0, 0};
  EXPECT_EQ(TKNL_ProcessDefaultMessage(&quit), 1);
  e.code = 0x60002;
  TKNL_ProcessDefaultMessage(&e);
  // After the quit, the user-2 record neither runs nor can be removed.
  EXPECT_EQ(g_calls[2], 0);
  EXPECT_EQ(TKNL_RegisterMessageCallback(nullptr, 0x60002, 0), -28);
}

TEST(DefaultProcessing, UntranslatedEvents) {
  // Default processing accepts 2048 with 1 although mapEventToWindowMessage leaves it
  // untranslated. 0x10009, absent from both tables, gets 0 from both default processing and
  // dispatch.
  TKNL_Msg wifi{0, 2048, 4, 6, 0, 0, 0};
  EXPECT_EQ(TKNL_ProcessDefaultMessage(&wifi), 1);
  TKNL_Msg other{0, 0x10009, 0, 0, 0, 0, 0};
  EXPECT_EQ(TKNL_ProcessDefaultMessage(&other), 0);
  EXPECT_EQ(TWIN_DispatchMessage(&other), 0);
  // A null event gets -1 here, but 0 from TWIN_TranslateMessage.
  EXPECT_EQ(TKNL_ProcessDefaultMessage(nullptr), -1);
  EXPECT_EQ(TWIN_TranslateMessage(nullptr), 0);
  EXPECT_EQ(TWIN_TranslateMessage(&other), 0);
}

}  // namespace
