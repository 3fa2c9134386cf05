// Platform windows in one process: life and events, the shared list, the
// back buffer and its flush, scale and rotation, the window procedure's
// translation of native messages, keys, locks and the loading animation.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ambrolink.h"
#include "fb_bind.h"
#include "kernel_state.h"
#include "timer_bind.h"
#include "varn_graphics.h"
#include "varn_kernel.h"
#include "window_bind.h"
#include "window_fixture.h"
#include "window_image_seam.h"
#include "window_list.h"
#include "window_proc.h"

namespace {

// Maps a platform handle to its native window, so tests can send native messages straight to the
// window procedure.
HWND hw(TWIN_Handle h) { return varn::hwndOf(h); }

// The screen's pixel as RGB565.
int screenPixel(int x, int y) {
  HDC dc = GetDC(nullptr);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(nullptr, dc);
  // Keeps the top 5, 6 and 5 bits of red, green and blue; pure red (255, 0, 0) packs to 0xF8 << 8
  // = 0xF800.
  return (GetRValue(c) & 0xF8) << 8 | (GetGValue(c) & 0xFC) << 3 | GetBValue(c) >> 3;
}

void fill(TFB* fb, TGC* gc, int colour, int x, int y, int w, int h) {
  // The colour stays set in the context after the fill.
  TGC_SetForeGroundColor(gc, colour);
  TGRP_FillRect(fb, x, y, w, h, gc);
}

using WindowLife = PlatformWindowTest;

TEST_F(WindowLife, CreateAndDestroyEventsComeOnceEach) {
  // A null descriptor creates nothing and returns handle 0.
  EXPECT_EQ(TWIN_Create(nullptr), 0u);
  TWIN_Handle h = create();
  ASSERT_NE(h, 0u);
  // Exactly one event of code 0x10001 is recorded by the time create() has pumped the queue.
  EXPECT_EQ(of(0x10001).size(), 1u);
  EXPECT_TRUE(varn::isPlatformWindow(hw(h)));
  // A native destroy that comes after the destroy event changes nothing.
  SendMessageW(hw(h), WM_DESTROY, 0, 0);
  SendMessageW(hw(h), WM_DESTROY, 0, 0);
  EXPECT_EQ(of(TWIN_EV_DESTROY).size(), 1u);
  // The platform destroy still succeeds after the native destroys, yet raises no second destroy
  // event; a repeated destroy returns -1.
  EXPECT_EQ(TWIN_Destroy(h), 1);
  EXPECT_EQ(of(TWIN_EV_DESTROY).size(), 1u);
  EXPECT_EQ(TWIN_Destroy(h), -1);
  EXPECT_EQ(TWIN_GetFrameBuffer(h), nullptr);
  EXPECT_FALSE(IsWindow(hw(h)));
  EXPECT_EQ(varn::windowObjectCount(), 0);
}

TEST_F(WindowLife, TheDestroyEventComesOnceWhenTheWindowIsDestroyed) {
  TWIN_Handle h = create();
  EXPECT_EQ(TWIN_Destroy(h), 1);
  EXPECT_EQ(of(TWIN_EV_DESTROY).size(), 1u);
}

TEST_F(WindowLife, TheListIsWalkedAndDescribesItsWindows) {
  TWIN_Handle a = create(0, 0, 480, 800, "first");
  TWIN_Handle b = create(10, 60, 200, 100, "second");
  // The list runs in creation order: a, then b, and past the last window the walk returns -25; an
  // unknown handle gives -1.
  EXPECT_EQ(TWIN_GetNextWindow(a), static_cast<int32_t>(b));
  EXPECT_EQ(TWIN_GetNextWindow(b), -25);
  EXPECT_EQ(TWIN_GetNextWindow(12345), -1);
  EXPECT_EQ(TWIN_GetTopWindow(), static_cast<int32_t>(b));
  // The window created last is both top window and focus.
  EXPECT_EQ(TWIN_GetFocus(), b);
  EXPECT_EQ(TWIN_GetHWnd(a), a);
  EXPECT_EQ(TWIN_GetHWnd(77), 0u);
  TWIN_Info info{};
  static_assert(sizeof(TWIN_Info) == sizeof(TWIN_Desc), "the information is as large as the descriptor");
  ASSERT_EQ(TWIN_GetWindowInfo(b, &info), 1);
  EXPECT_EQ(info.x, 10);
  EXPECT_EQ(info.y, 60);
  EXPECT_EQ(info.width, 200);
  EXPECT_EQ(info.height, 100);
  EXPECT_STREQ(info.title, "second");
  EXPECT_EQ(TWIN_GetWindowInfo(b, nullptr), -1);
  EXPECT_EQ(TWIN_GetWindowInfo(99, &info), -1);
  int32_t rect[4];
  // rect[2] holds the width.
  ASSERT_EQ(TWIN_GetSize(b, rect), 1);
  EXPECT_EQ(rect[2], 200);
  EXPECT_EQ(TWIN_GetSize(b, nullptr), -1);
  EXPECT_EQ(TWIN_GetStatus(b), 1);
  // The covered window reports status 2, the top one 1, a hidden one 4.
  EXPECT_EQ(TWIN_GetStatus(a), 2);
  EXPECT_EQ(TWIN_Hide(a), 1);
  EXPECT_EQ(TWIN_GetStatus(a), 4);
  EXPECT_EQ(TWIN_GetStatus(5), -1);
  TWIN_Destroy(a);
  TWIN_Destroy(b);
}

TEST_F(WindowLife, AnOverlongTitleIsCutAndAnEmptyOneGivesNoTitle) {
  TWIN_Desc d = desc(0, 0, 100, 100);
  std::memset(d.title, 'A', sizeof d.title);  // no terminating zero
  TWIN_Handle h = TWIN_Create(&d);
  ASSERT_NE(h, 0u);
  TWIN_Info info{};
  ASSERT_EQ(TWIN_GetWindowInfo(h, &info), 1);
  // A title filled to its full width with no zero is cut to 63 characters, one short of the field.
  EXPECT_EQ(std::string(info.title, strnlen(info.title, sizeof info.title)), std::string(63, 'A'));
  TWIN_Desc empty = desc(0, 0, 100, 100, "");
  TWIN_Handle e = TWIN_Create(&empty);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(GetWindowTextLengthW(hw(e)), 0);
}

// Freeing the resource returns 0 each time and drops the window object, but the native window
// survives, so the test destroys it itself.
TEST_F(WindowLife, ReleasingTheResourceOfAWindowKeepsTheNativeWindow) {
  TWIN_Handle h = create();
  EXPECT_EQ(TWIN_FreeWindowResource(h), 0);
  EXPECT_EQ(varn::windowObjectCount(), 0);
  EXPECT_TRUE(IsWindow(hw(h)));
  EXPECT_EQ(TWIN_GetFrameBuffer(h), nullptr);
  EXPECT_EQ(TWIN_FreeWindowResource(h), 0);
  DestroyWindow(hw(h));
}

TEST_F(WindowLife, ObjectsOfDepartedProcessesAreReleasedAndNeverFollowed) {
  TWIN_Handle mine = create();
  // An object left by a process that has gone: its window is no live window.
  varn::WindowObject* orphan = varn::newWindowObject();
  ASSERT_NE(orphan, nullptr);
  // The owner is a process id that is not running and the native handle no live window, so the
  // object counts as left behind.
  orphan->owner = 0x7ffffff0u;
  orphan->hwnd = 0x1234;
  varn::linkWindow(orphan);
  EXPECT_EQ(varn::windowObjectCount(), 2);
  // The walk does not stop at the orphan: the next window after mine is still the end value -25.
  EXPECT_EQ(TWIN_GetNextWindow(mine), -25);
  EXPECT_EQ(TWIN_GetStatus(0x1234), -1);
  // Freeing any handle, here one that names no window, releases the orphan, dropping the count
  // from 2 to 1 while mine keeps status 1.
  EXPECT_EQ(TWIN_FreeWindowResource(0x5555), 0);
  EXPECT_EQ(varn::windowObjectCount(), 1);
  EXPECT_EQ(TWIN_GetStatus(mine), 1);
}

TEST_F(WindowLife, AProgramStartedAloneKeepsItsObjectsWithoutAskingTheManager) {
  ASSERT_LT(TAPPC_getFD(), 0);  // no manager to ask
  testing::internal::CaptureStdout();
  varn::WindowObject* object = varn::newWindowObject();
  // Flushing before the capture ends makes any buffered output count as said.
  std::fflush(stdout);
  std::string said = testing::internal::GetCapturedStdout();
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(said, "");
  varn::freeWindowObject(object);
}

using WindowDisplay = PlatformWindowTest;

TEST_F(WindowDisplay, TheFrameBufferIsTheBackBufferWithItsRealRowLength) {
  TWIN_Handle h = create(0, 0, 301, 401);
  TFB* fb = TWIN_GetFrameBuffer(h);
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(TFB_GetWidth(fb), 301);
  EXPECT_EQ(TFB_GetHeight(fb), 401);
  EXPECT_EQ(TFB_GetBPP(fb), 16);
  // Rows are 480 pixels × 2 bytes = 960 bytes, not the window's 301 × 2 = 602, so pixel (300, 400)
  // sits at row offset 400 × 960 and column 300.
  EXPECT_EQ(TFB_GetBPL(fb), 960);  // the back buffer is as wide as the screen
  TGC* gc = TGC_CreateGC(h);
  fill(fb, gc, 0x07E0, 300, 400, 1, 1);
  auto* pixels = static_cast<uint8_t*>(TFB_GetData(fb));
  EXPECT_EQ(reinterpret_cast<uint16_t*>(pixels + 400 * TFB_GetBPL(fb))[300], 0x07E0);
  // Destroying the window's frame buffer as an off-screen one is refused.
  TFB_DestroyOffScreenFrameBuffer(fb);
  // The refused destroy leaves the frame buffer readable.
  EXPECT_EQ(TFB_GetWidth(fb), 301);
  TGC_DestroyGC(gc);
}

TEST_F(WindowDisplay, AWindowLargerThanTheScreenHasPixelsForAllOfIt) {
  TWIN_Handle h = create(0, 0, 700, 900);
  TFB* fb = TWIN_GetFrameBuffer(h);
  ASSERT_NE(TFB_GetData(fb), nullptr);
  auto* pixels = static_cast<uint8_t*>(TFB_GetData(fb));
  // The last pixel the frame buffer claims lies inside its pixels.
  reinterpret_cast<uint16_t*>(pixels + 899 * TFB_GetBPL(fb))[699] = 0x1234;
  EXPECT_GE(TFB_GetBPL(fb), 1400);
}

TEST_F(WindowDisplay, FlushCopiesAndScalesAndStaysStillWhileLandscapeIsRefused) {
  TWIN_Handle h = create();
  TFB* fb = TWIN_GetFrameBuffer(h);
  TGC* gc = TGC_CreateGC(h);
  fill(fb, gc, 0xF800, 0, 0, 480, 800);
  fill(fb, gc, 0x001F, 100, 200, 100, 100);
  TWIN_Flush(h, 0, 0, 480, 800);
  // At full scale the blue square from (100, 200) to (199, 299) shows at its own place, and the
  // red ground beside it.
  EXPECT_EQ(screenPixel(150, 250), 0x001F);
  EXPECT_EQ(screenPixel(50, 250), 0xF800);

  ASSERT_EQ(TWIN_SetScale(h, 50, 50), 1);
  int32_t rect[4];
  TWIN_GetSize(h, rect);
  EXPECT_EQ(rect[2], 240);
  EXPECT_EQ(rect[3], 400);
  fill(fb, gc, 0x07E0, 100, 200, 100, 100);
  TWIN_Flush(h, 0, 0, 480, 800);
  // At 50 percent each coordinate halves: (150, 250) in the back buffer shows at (75, 125), and
  // the size reads 240 × 400.
  EXPECT_EQ(screenPixel(75, 125), 0x07E0);  // (150, 250) at half size
  EXPECT_EQ(screenPixel(25, 125), 0xF800);
  // Away from the origin the area is stretched to its place at half size.
  fill(fb, gc, 0x001F, 100, 200, 100, 100);
  // The flushed area (100, 200, 100, 100) lands at (50, 100) on screen, so the blue covers (75,
  // 125) again.
  TWIN_Flush(h, 100, 200, 100, 100);
  EXPECT_EQ(screenPixel(75, 125), 0x001F);
  // A percentage of 0 resizes but keeps the scale.
  EXPECT_EQ(TWIN_SetScale(h, 0, 50), 1);
  // A zero percentage leaves the stored horizontal scale at 50.
  EXPECT_EQ(varn::ownWindow(h)->scaleXPercent, 50);
  TWIN_SetScale(h, 50, 50);

  varn::setLandscapeRefused(true);
  fill(fb, gc, 0xFFFF, 0, 0, 480, 800);
  // With landscape refused the flush shows nothing new: the screen keeps the blue under the white
  // fill.
  TWIN_Flush(h, 0, 0, 480, 800);
  EXPECT_EQ(screenPixel(75, 125), 0x001F);
  // The default paint shows the back buffer all the same.
  EXPECT_EQ(TWIN_DefaultEventProc(h, TWIN_EV_PAINT), -16);
  EXPECT_EQ(screenPixel(75, 125), 0xFFFF);
  varn::setLandscapeRefused(false);
  // An unknown handle is refused with 0, unlike the -1 of most calls here.
  EXPECT_EQ(TWIN_SetScale(77, 50, 50), 0);
  TGC_DestroyGC(gc);
}

TEST_F(WindowDisplay, RotationTurnsTheScreenAndRebuildsTheBackBuffer) {
  TWIN_Handle h = create();
  EXPECT_EQ(TWIN_GetScreenOrientation(), 1);
  // Orientation starts at 1; the last argument 0 turns it to 0 and the back buffer becomes 800 ×
  // 480 with rows of 800 × 2 = 1600 bytes.
  ASSERT_EQ(TWIN_Rotate(h, 0, 0, 0, 0, 0), 1);
  EXPECT_EQ(TWIN_GetScreenOrientation(), 0);
  TFB* fb = TWIN_GetFrameBuffer(h);
  EXPECT_EQ(TFB_GetWidth(fb), 800);
  EXPECT_EQ(TFB_GetHeight(fb), 480);
  EXPECT_EQ(TFB_GetBPL(fb), 1600);
  EXPECT_NE(TFB_GetData(fb), nullptr);
  EXPECT_EQ(TWIN_Rotate(h, 0, 0, 0, 0, 1), 1);
  EXPECT_EQ(TWIN_GetScreenOrientation(), 1);
  // Only orientations 0 and 1 are taken; 2 returns -1.
  EXPECT_EQ(TWIN_Rotate(h, 0, 0, 0, 0, 2), -1);
  EXPECT_EQ(TWIN_Rotate(4242, 0, 0, 0, 0, 1), 1);  // not a platform window: the display turns all the same
}

TEST_F(WindowDisplay, TheIndicatorFollowsTheWindow) {
  TWIN_Desc d = desc(0, 0, 480, 800, "bar", TWIN_FLAG_INDICATOR);
  TWIN_Handle h = TWIN_Create(&d);
  EXPECT_EQ(TWIN_GetIndicatorHeight(), 52);
  EXPECT_EQ(TWIN_ShowIndicator(h, 0), 1);
  EXPECT_EQ(TWIN_ShowIndicator(99, 0), -9);
  EXPECT_EQ(TWIN_GetScreenScale(), 100);
  int x = 0, y = 0;
  // At screen scale 100 client coordinates come back unchanged, (30, 40) to (30, 40); an unknown
  // window gives -9.
  EXPECT_EQ(TWIN_GetClientViewCoordinates(h, 30, 40, &x, &y), 1);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(TWIN_GetClientViewCoordinates(99, 30, 40, &x, &y), -9);
}

using WindowProcedure = PlatformWindowTest;

TEST_F(WindowProcedure, KeysBecomePlatformCodesWithAndWithoutTheKeyLock) {
  struct Case {
    unsigned native;
    int plain, locked;
  } cases[] = {{37, -3, -3},    {38, -1, -1},    {39, -4, -4},    {40, -2, -2},    {13, 13, -16},   {12, -16, -16},
               {35, -11, -11},  {41, -5, -5},    {58, 58, -32},   {112, -6, -6},   {113, -7, -7},   {114, 114, -10},
               {115, -11, -11}, {117, 117, -13}, {118, 118, -14}, {172, 172, -84}, {173, 173, -83}, {174, -14, -14},
               {175, -13, -13}, {193, 193, -20}, {196, 196, -31}, {55, 55, 55}};
  for (const Case& c : cases) {
    EXPECT_EQ(varn::platformKeyCode(c.native, false), c.plain) << c.native;
    EXPECT_EQ(varn::platformKeyCode(c.native, true), c.locked) << c.native;
  }
}

TEST_F(WindowProcedure, KeyMessagesReachTheCallbackAndTheKeyLockHoldsOnItsModels) {
  TWIN_Handle h = create();
  // A key-press event posted to a platform window arrives as a key-down message.
  EXPECT_EQ(TWIN_PostMessage(h, TKNL_EV_KEY_DOWN, 13, 0), 1);
  pump();
  ASSERT_EQ(of(TKNL_EV_KEY_DOWN).size(), 1u);
  EXPECT_EQ(of(TKNL_EV_KEY_DOWN)[0].param1, 13);
  // The model that the device information names decides; the two that lock
  // keys fail without their backlight driver, others refuse and change nothing.
  struct Case {
    // All cases write the same file under the root, so each case overwrites the one before; the
    // first runs before any file exists.
    const char* file;  // the model's device information; null: none
    int result;
  } cases[] = {{nullptr, -16},
               {"[Device]\r\nMODEL_CODE=M710\r\n", -16},
               {"[Device]\r\nMODEL_CODE=SCH-M715\r\n", -1},
               {"[Device]\r\nMODEL_CODE=SCH-M710\r\n", -1}};
  for (const Case& c : cases) {
    if (c.file) {
      ASSERT_TRUE(writeModelInfo(root, c.file));
    }
    EXPECT_EQ(TWIN_SetKeyLock(1), c.result) << (c.file ? c.file : "no file");
    PostMessageW(hw(h), WM_KEYUP, 13, 0);
    pump();
    // Where the lock call returns -1 the lock takes hold and key 13 arrives as its locked code
    // -16; where it returns -16 the key stays 13.
    EXPECT_EQ(of(TKNL_EV_KEY_UP).back().param1, c.result == -16 ? 13 : -16) << (c.file ? c.file : "no file");
  }
  // Unlocking returns -1 too, yet key 13 arrives as 13 again.
  EXPECT_EQ(TWIN_SetKeyLock(0), -1);
  PostMessageW(hw(h), WM_KEYUP, 13, 0);
  pump();
  EXPECT_EQ(of(TKNL_EV_KEY_UP).back().param1, 13);
  EXPECT_EQ(TWIN_PostMessage(4321, TKNL_EV_KEY_DOWN, 13, 0), -1);
}

TEST_F(WindowProcedure, TouchesCarryThePackedPointUnlessTheLcdIsLocked) {
  TWIN_Handle h = create();
  PostMessageW(hw(h), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  PostMessageW(hw(h), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(11, 21));
  // A move without the left button carries no pen and raises no event.
  PostMessageW(hw(h), WM_MOUSEMOVE, 0, MAKELPARAM(12, 22));  // pen up: nothing
  PostMessageW(hw(h), WM_LBUTTONUP, 0, MAKELPARAM(13, 23));
  pump();
  ASSERT_EQ(of(TWIN_EV_POINTER_DOWN).size(), 1u);
  // The point is packed as y << 16 | x: (10, 20) gives 20 × 65536 + 10 = 1310730; the second
  // parameter is 1 while the pen is down.
  EXPECT_EQ(of(TWIN_EV_POINTER_DOWN)[0].param1, 20 << 16 | 10);
  EXPECT_EQ(of(TWIN_EV_POINTER_DOWN)[0].param2, 1);
  ASSERT_EQ(of(TWIN_EV_POINTER_MOVE).size(), 1u);
  EXPECT_EQ(of(TWIN_EV_POINTER_MOVE)[0].param1, 21 << 16 | 11);
  ASSERT_EQ(of(TWIN_EV_POINTER_UP).size(), 1u);
  EXPECT_EQ(of(TWIN_EV_POINTER_UP)[0].param1, 23 << 16 | 13);
  EXPECT_EQ(TWIN_SetLcdLock(1), 1);
  PostMessageW(hw(h), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  pump();
  // Under the LCD lock the new press is dropped and the count stays 1; the lock is turned off
  // again at the end.
  EXPECT_EQ(of(TWIN_EV_POINTER_DOWN).size(), 1u);
  TWIN_SetLcdLock(0);
}

TEST_F(WindowProcedure, NativeMessagesBecomeTheirEvents) {
  TWIN_Handle h = create();
  events().clear();
  SendMessageW(hw(h), WM_SIZE, 1, 0);  // minimised: the end key let go
  SendMessageW(hw(h), WM_SIZE, 0, MAKELPARAM(100, 50));
  SendMessageW(hw(h), WM_CLOSE, 0, 0);
  SendMessageW(hw(h), WM_COMMAND, 3, 4);
  SendMessageW(hw(h), 537, 0x8000, 0);
  SendMessageW(hw(h), 537, 0x8004, 0);
  SendMessageW(hw(h), WM_USER + 5, 6, 7);
  EXPECT_TRUE(IsWindow(hw(h)));  // close leaves the window
  std::vector<std::vector<intptr_t>> got;
  // Each recorded event is flattened to code and both parameters so the whole sequence compares in
  // one check.
  for (const RecordedEvent& e : events()) got.push_back({static_cast<intptr_t>(e.code), e.param1, e.param2});
  std::vector<std::vector<intptr_t>> expected = {
      {1026, -11, 0}, {0x10009, 0, MAKELPARAM(100, 50)}, {16, 0, 0}, {273, 3, 4}, {0x4001, 0, 0}, {0x4002, 0, 0},
      {0x60005, 6, 7}};
  EXPECT_EQ(got, expected);
  // A sent message returns what the callback returns, and record always returns 7.
  EXPECT_EQ(TWIN_SendMessage(h, 99, 1, 2), 7);
  EXPECT_EQ(events().back().code, 99u);
  EXPECT_EQ(TWIN_SendMessage(55, 99, 1, 2), -1);
}

int takeEvent(TKNL_Msg* event, intptr_t user) {
  *reinterpret_cast<uint32_t*>(user) = event->code;
  return 1;
}

TEST_F(WindowProcedure, ARegisteredCallbackTakesAnApplicationMessageFirst) {
  TWIN_Handle h = create();
  uint32_t taken = 0;
  ASSERT_EQ(TKNL_RegisterMessageCallback(takeEvent, 0x60005, reinterpret_cast<intptr_t>(&taken)), 1);
  SendMessageW(hw(h), WM_USER + 5, 6, 7);
  EXPECT_EQ(taken, 0x60005u);
  EXPECT_TRUE(of(0x60005).empty());
  // A null callback unregisters the code so later tests get the message as usual.
  TKNL_RegisterMessageCallback(nullptr, 0x60005, 0);
}

TEST_F(WindowProcedure, CopyDataReachesTheCallbackAsACopyAndIncomingMessagesTheListener) {
  TWIN_Handle h = create();
  static TWIN_CopyData seen{};
  static std::string seenText;
  // The lambda captures nothing so it converts to the callback type; it therefore keeps what it
  // sees in statics.
  auto keep = [](TWIN_Handle, uint32_t code, intptr_t, intptr_t p2) {
    if (code == TWIN_EV_COPY_DATA) {
      seen = *reinterpret_cast<TWIN_CopyData*>(p2);
      seenText.assign(static_cast<const char*>(seen.pointer), seen.size);
    }
    return 0;
  };
  varn::ownWindow(h)->desc.callback = keep;
  char data[] = "payload";
  TWIN_CopyData record{42, 7, data};
  // The callback receives its own copy of the record: data 42 and the 7 bytes the pointer names.
  EXPECT_EQ(TWIN_PostData(h, 5, &record), 1);
  EXPECT_EQ(seen.data, 42u);
  EXPECT_EQ(seenText, "payload");
  // A null record or an unknown window is refused with -1.
  EXPECT_EQ(TWIN_PostData(h, 5, nullptr), -1);
  EXPECT_EQ(TWIN_PostData(99, 5, &record), -1);

  // An incoming message: three UTF-16 fields of 30, 82 and 30 characters.
  static std::vector<std::string> delivered;
  varn::setIncomingListener([](varn::IncomingMessage* m, int zero) {
    delivered = {m->first, m->text, m->third, std::to_string(m->length), std::to_string(zero)};
  });
  // Three UTF-16 fields at byte offsets 0, 60 and 224: 30 × 2 = 60, 60 + 82 × 2 = 224, 224 + 30 ×
  // 2 = 284 bytes in all.
  uint8_t incoming[284] = {};
  auto put = [&](size_t at, const std::u16string& s) {
    // Each character is written low byte first, as little-endian UTF-16.
    for (size_t i = 0; i < s.size(); ++i) incoming[at + 2 * i] = s[i] & 0xFF, incoming[at + 2 * i + 1] = s[i] >> 8;
  };
  put(0, u"01012345678");
  put(60, u"안녕 hello");
  put(224, std::u16string(30, u'x'));  // fills its width: no terminating zero
  COPYDATASTRUCT cds{0, sizeof incoming, incoming};
  SendMessageW(hw(h), WM_COPYDATA, static_cast<WPARAM>(-9), reinterpret_cast<LPARAM>(&cds));
  ASSERT_EQ(delivered.size(), 5u);
  EXPECT_EQ(delivered[0], "01012345678");
  EXPECT_EQ(delivered[1], "\xBE\xC8\xB3\xE7 hello");
  EXPECT_EQ(delivered[2], std::string(30, 'x'));
  // The length is that of the converted text: two two-byte Korean characters, a space and "hello"
  // make 2 + 2 + 1 + 5 = 10 bytes.
  EXPECT_EQ(delivered[3], "10");
  // A record too short for its three fields is not read.
  delivered.clear();
  // 100 bytes cover fewer than the 284 the three fields need, so the listener is not called.
  cds.cbData = 100;
  SendMessageW(hw(h), WM_COPYDATA, static_cast<WPARAM>(-9), reinterpret_cast<LPARAM>(&cds));
  EXPECT_TRUE(delivered.empty());
  varn::setIncomingListener(nullptr);
}

TEST_F(WindowProcedure, DeactivationTellsWhatCoveredTheWindow) {
  TWIN_Handle h = create(0, 0, 480, 800, "under");
  TWIN_Handle top = create(0, 0, 480, 800, "over");
  ASSERT_EQ(TWIN_GetTopWindow(), static_cast<int32_t>(top));
  pump();
  // Deactivated by another window: its handle is passed on.
  ASSERT_FALSE(of(TWIN_EV_DEACTIVATED).empty());
  // The window pushed under by the second one learns the covering window's handle.
  EXPECT_EQ(of(TWIN_EV_DEACTIVATED).back().param2, static_cast<intptr_t>(top));
  struct Case {
    const char* setup;
    intptr_t expected;
  } cases[] = {
      {"", 0x101},  // a full-screen window of another title
      {"reg set 'HKCU\\SoftWare\\SAMSUNG\\LockScreen' Show dword 1", 0},
  };
  for (const Case& c : cases) {
    if (*c.setup) {
      ASSERT_EQ(hs_test::ctl(c.setup), 0);
    }
    // Sent with a zero lParam, so no covering handle comes with the message.
    SendMessageW(hw(h), WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_EQ(of(TWIN_EV_DEACTIVATED).back().param2, c.expected) << c.setup;
  }
  // Once the create event was delivered, activation is passed on.
  size_t before = of(TWIN_EV_ACTIVATED).size();
  SendMessageW(hw(h), WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(of(TWIN_EV_ACTIVATED).size(), before + 1);
}

// Another program's activation change arrives posted, through the message loop: it reaches the callback
// as it does when sent.
TEST_F(WindowProcedure, APostedActivationChangeReachesTheCallback) {
  TWIN_Handle h = create(0, 0, 480, 800, "under");
  events().clear();
  HWND other = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  PostMessageW(hw(h), WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(other));
  pump();
  ASSERT_EQ(of(TWIN_EV_DEACTIVATED).size(), 1u);
  // The posted lParam reaches the callback unchanged as the second parameter.
  EXPECT_EQ(of(TWIN_EV_DEACTIVATED)[0].param2, 0x1234);
  PostMessageW(hw(h), WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(other));
  pump();
  EXPECT_EQ(of(TWIN_EV_ACTIVATED).size(), 1u);
}

// A loading animation over images that only count what is asked of them.
struct FakeImages {
  // Counters live in function-local statics so the captureless lambdas in the table can reach
  // them.
  static int& draws() {
    static int n = 0;
    return n;
  }
  static int& decodes() {
    static int n = 0;
    return n;
  }
  static int& destroyed() {
    static int n = 0;
    return n;
  }
  static int& lastX() {
    static int n = 0;
    return n;
  }
  static bool& drewWithContext() {
    static bool b = false;
    return b;
  }
  static const varn::AnimationImages* table() {
    static int image = 1;
    // Entries in table order: loading returns a fixed image, destroying counts, decoding counts
    // and returns 1, then constants 80, 40 and 5, then a draw that records its x and whether the
    // context's alpha is 255.
    static const varn::AnimationImages t = {
        [](const char*) -> void* { return &image; },
        [](void*) { ++destroyed(); },
        [](void*) { return ++decodes(), 1; },
        [](void*) { return 80; },
        [](void*) { return 40; },
        [](void*) { return 5; },
        [](TFB*, int x, int, int, int, void*, int, int, TGC* gc) {
          ++draws(), lastX() = x, drewWithContext() = TGC_GetAlpha(gc) == 255;
        },
    };
    return &t;
  }
};

TEST_F(WindowDisplay, TheLoadingAnimationPlaysFramesCentredUntilHidden) {
  // Later frames come through the pumped message loop.
  ASSERT_TRUE(varn::createTimerWindow());
  TWIN_Handle h = create(0, 0, 480, 800);
  varn::setAnimationImages(FakeImages::table());
  TWIN_ConfigureLoadingAnimation(nullptr, 0);  // nothing
  EXPECT_EQ(FakeImages::draws(), 0);
  TWIN_ConfigureLoadingAnimation("\\loading.sis", 0);
  ASSERT_EQ(TWIN_Show(h), 1);
  EXPECT_EQ(FakeImages::draws(), 1);
  // The frame is centred: 480 / 2 - 80 / 2 = 200.
  EXPECT_EQ(FakeImages::lastX(), 200);
  EXPECT_TRUE(FakeImages::drewWithContext());
  // The program releases the window's own context: the next frames get a new one.
  TGC_DestroyGC(TGC_CreateGC(h));
  EXPECT_TRUE(hs_test::waitFor([] {
    pump();
    return FakeImages::decodes() >= 2;
  }));
  EXPECT_TRUE(FakeImages::drewWithContext());
  EXPECT_EQ(TWIN_Hide(h), 1);
  EXPECT_EQ(FakeImages::destroyed(), 1);
  int frames = FakeImages::draws();
  Sleep(30);
  pump();
  // After hiding, the images are destroyed and no frame is drawn however long the loop runs.
  EXPECT_EQ(FakeImages::draws(), frames);
  // With the switch set, showing does not start it.
  TWIN_ConfigureLoadingAnimation("\\loading.sis", 1);
  TWIN_Show(h);
  EXPECT_EQ(FakeImages::draws(), frames);
  TWIN_StopLoadingAnimation();
  // Stopping destroys the images even though showing did not start the animation.
  EXPECT_EQ(FakeImages::destroyed(), 2);
  // A window of any width centres the frame without overflowing.
  TWIN_Handle odd = create(0, 0, INT_MIN, 800);
  ASSERT_NE(odd, 0u);
  TWIN_ConfigureLoadingAnimation("\\loading.sis", 0);
  TWIN_Show(odd);
  // Halving each term before subtracting keeps the result in range: INT_MIN / 2 - 80 / 2, where
  // INT_MIN - 80 would overflow.
  EXPECT_EQ(FakeImages::lastX(), INT_MIN / 2 - 40);
  TWIN_StopLoadingAnimation();
  TWIN_Destroy(odd);
  // Clears the fake images and stops the timers this test left running.
  varn::setAnimationImages(nullptr);
  varn::stopAllTimers();
}

}  // namespace
