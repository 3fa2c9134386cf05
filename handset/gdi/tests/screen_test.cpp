// The handset's screen: its size and depth from the profile, drawing on it
// through the screen's and a window's device context, what handsetctl's
// screenshot shows of it, the status bar, the input panel and the
// orientation.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "aygshell.h"
#include "dib.h"
#include "handset_testkit.h"
#include "screen.h"
#include "screen_image.h"
#include "windows.h"

namespace {

// Pixels are three bytes each, row by row; for example, (2, 1) in a 480-wide image starts at byte
// (480 + 2) * 3 = 1446.
struct Png : hs_test::RgbImage {
  // The pixel as a GDI colour.
  COLORREF at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return RGB(p[0], p[1], p[2]);
  }
};

// Only WM_PAINT is handled here; everything else goes to the default procedure.
LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_PAINT) {
    // Paints its whole client area green.
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH b = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &ps.rcPaint, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// Each test gets a fresh root from makeRoot. window() makes plain green-painting windows,
// top-level or child, and shot() asks handsetctl for a PNG of the screen in that root and reads it
// back.
class Screen : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    WNDCLASSW wc{};
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = u"ScreenTest";
    RegisterClassW(&wc);
  }
  HWND window(int x, int y, int w, int h, DWORD style = WS_VISIBLE, HWND parent = nullptr) {
    return CreateWindowExW(0, u"ScreenTest", u"", style, x, y, w, h, parent, nullptr, nullptr, nullptr);
  }
  void fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
  }
  Png shot() {
    Png png;
    std::string file = root + "/shot.png";
    // The path is quoted because handsetctl's command line passes through a shell.
    EXPECT_EQ(hs_test::ctl("screenshot '" + file + "'"), 0);
    EXPECT_TRUE(hs_test::readPng(file, png));
    return png;
  }
  std::string root;
};

// Every test runs in a process of its own, so the profile set here is read
// when this process first maps the screen.
class ScreenDepths : public Screen, public ::testing::WithParamInterface<int> {};
INSTANTIATE_TEST_SUITE_P(Screen, ScreenDepths, ::testing::Values(16, 32));

TEST_P(ScreenDepths, HasTheProfilesSizeAndDepthAndAScreenshotShowsItsPixels) {
  // The 16-bit case keeps the profile's default 480 x 800; the 32-bit case also sets an odd width
  // of 241.
  int width = GetParam() == 16 ? 480 : 241;
  if (GetParam() == 32) {
    // Both profile values must be set before the first GetDC(nullptr) below.
    ASSERT_EQ(hs_test::ctl("profile set screen.depth 32"), 0);
    ASSERT_EQ(hs_test::ctl("profile set screen.width 241"), 0);
  }
  HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), width);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 800);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), GetParam());
  // FillRect excludes right and bottom: red covers columns 10..29 and rows 20..39, so (29, 39) is
  // red and (30, 39) stays black.
  fill(dc, RECT{10, 20, 30, 40}, RGB(255, 0, 0));
  SetPixel(dc, width - 1, 799, RGB(255, 255, 255));
  // In RGB565 the channels 0x40, 0x80 and 0x20 keep 01000, 100000 and 00100; repeating their top
  // bits gives 01000010 = 0x42, 10000010 = 0x82 and 00100001 = 0x21.
  SetPixel(dc, 0, 0, RGB(0x40, 0x80, 0x20));
  ReleaseDC(nullptr, dc);
  std::string state;
  ASSERT_EQ(hs_test::ctl("screen", &state), 0);
  // The state line holds the size and depth, for example "480x800x16".
  EXPECT_NE(state.find(std::to_string(width) + "x800x" + std::to_string(GetParam())), std::string::npos) << state;
  Png png = shot();
  ASSERT_EQ(png.width, width);
  ASSERT_EQ(png.height, 800);
  EXPECT_EQ(png.at(10, 20), RGB(255, 0, 0));
  EXPECT_EQ(png.at(29, 39), RGB(255, 0, 0));
  EXPECT_EQ(png.at(30, 39), RGB(0, 0, 0));
  EXPECT_EQ(png.at(width - 1, 799), RGB(255, 255, 255));
  // RGB565 is widened by repeating its top bits; 32 bits are exact.
  EXPECT_EQ(png.at(0, 0), GetParam() == 16 ? RGB(0x42, 0x82, 0x21) : RGB(0x40, 0x80, 0x20));
}

TEST_F(Screen, AWindowDrawsInsideItselfAndItsParentsOnlyWhileShown) {
  HWND w = window(100, 200, 50, 40);
  // The child sits at screen 140..170 x 230..260, but its parent ends at 150 x 240, so only a 10 x
  // 10 corner of it can be drawn.
  HWND child = window(40, 30, 30, 30, WS_VISIBLE | WS_CHILD, w);
  ASSERT_NE(child, nullptr);
  HDC dc = GetDC(child);
  fill(dc, RECT{-1000, -1000, 1000, 1000}, RGB(255, 0, 0));
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);  // the parent ends 10 pixels into the child
  EXPECT_EQ(box.bottom, 10);
  ReleaseDC(child, dc);
  HDC screen = GetDC(nullptr);
  // GetPixel on the 16-bit screen returns the kept bits with the low ones zero: 255 red becomes
  // 248, and 255 green becomes 252.
  EXPECT_EQ(GetPixel(screen, 140, 230), RGB(248, 0, 0));
  EXPECT_EQ(GetPixel(screen, 149, 239), RGB(248, 0, 0));
  EXPECT_EQ(GetPixel(screen, 150, 239), RGB(0, 0, 0));
  // Just left of the child nothing was drawn, even though the fill asked for far beyond it.
  EXPECT_EQ(GetPixel(screen, 139, 230), RGB(0, 0, 0));
  ShowWindow(w, SW_HIDE);
  dc = GetDC(w);
  fill(dc, RECT{0, 0, 50, 40}, RGB(0, 0, 255));
  // A hidden window's context draws nothing on the screen, and reading through it fails.
  EXPECT_EQ(GetPixel(screen, 100, 200), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
  ReleaseDC(w, dc);
  // Painting: BeginPaint hands out the window's context.
  ShowWindow(w, SW_SHOW);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_EQ(GetPixel(screen, 100, 200), RGB(0, 252, 0));
  EXPECT_EQ(GetPixel(screen, 99, 200), RGB(0, 0, 0));
  ReleaseDC(nullptr, screen);
  DestroyWindow(w);
  // After destruction there is no context to hand out.
  EXPECT_EQ(GetDC(w), nullptr);
}

// A back buffer flushed at half size, as a platform window does at 50 %.
TEST_F(Screen, ABackBufferFlushesStretchedToTheWindow) {
  HWND w = window(0, 0, 480, 800);
  // A 16-bit memory bitmap with blue on even columns and yellow on odd ones.
  Dib back(480, 800, 16);
  for (int x = 0; x < 480; x += 2) {
    RECT stripe{x, 0, x + 1, 800};
    fill(back.dc, stripe, RGB(0, 0, 255));
    RECT other{x + 1, 0, x + 2, 800};
    fill(back.dc, other, RGB(255, 255, 0));
  }
  HDC dc = GetDC(w);
  // Halving 480 x 800 into 240 x 400 leaves everything from column 240 and row 400 onward black.
  EXPECT_TRUE(StretchBlt(dc, 0, 0, 240, 400, back.dc, 0, 0, 480, 800, SRCCOPY));
  ReleaseDC(w, dc);
  Png png = shot();
  // Each pixel of the half takes the second of its two source columns.
  EXPECT_EQ(png.at(0, 0), RGB(255, 255, 0));
  EXPECT_EQ(png.at(239, 399), RGB(255, 255, 0));
  EXPECT_EQ(png.at(240, 0), RGB(0, 0, 0));
  EXPECT_EQ(png.at(0, 400), RGB(0, 0, 0));
}

TEST_F(Screen, TheStatusBarCoversTheTopWhileShown) {
  HWND w = window(0, 0, 480, 800);
  // The work area starts below the 52-pixel status bar.
  RECT area = hs::workArea();
  EXPECT_EQ(area.top, 52);
  // With the status bar shown, the window's drawing is clipped to start at row 52.
  EXPECT_TRUE(SHFullScreen(w, SHFS_SHOWTASKBAR | SHFS_HIDESIPBUTTON | SHFS_SHOWSTARTICON));
  HDC dc = GetDC(w);
  fill(dc, RECT{0, 0, 480, 800}, RGB(255, 255, 255));
  RECT box;
  GetClipBox(dc, &box);
  EXPECT_EQ(box.top, 52);
  HDC screen = GetDC(nullptr);
  // Row 51 keeps the status bar's colour; row 52 is the white fill as the 16-bit screen gives it
  // back.
  EXPECT_EQ(GetPixel(screen, 0, 51), RGB(24, 24, 32));
  EXPECT_EQ(GetPixel(screen, 0, 52), RGB(248, 252, 248));
  std::string state;
  hs_test::ctl("screen", &state);
  EXPECT_NE(state.find("status bar shown (52)"), std::string::npos) << state;
  // Hidden: the window may draw there again and is asked to repaint.
  EXPECT_TRUE(SHFullScreen(w, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON));
  // With the bar hidden, the same fill now reaches row 0.
  fill(dc, RECT{0, 0, 480, 800}, RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(screen, 0, 0), RGB(248, 252, 248));
  MSG m;
  // PM_NOREMOVE only checks that the repaint is queued and leaves it there.
  EXPECT_TRUE(PeekMessageW(&m, w, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  // Without a window the call fails.
  EXPECT_FALSE(SHFullScreen(nullptr, SHFS_SHOWTASKBAR));
  ReleaseDC(w, dc);
  ReleaseDC(nullptr, screen);
}

TEST_F(Screen, TheInputPanelFollowsEachWindowsActivation) {
  HWND w = window(0, 0, 10, 10);
  SHACTIVATEINFO info{sizeof info, 0, 0, 0, 0, 0};
  EXPECT_EQ(sizeof info, 12u);
  // Records the window's wish for the panel and raises the panel.
  EXPECT_TRUE(SHSipPreference(w, SIP_UP));
  EXPECT_TRUE(hs::sipShown());
  // Deactivating while the panel is up remembers that; after SipShowIM lowers it, reactivating
  // raises it again.
  EXPECT_TRUE(SHHandleWMActivate(w, WA_INACTIVE, 0, &info, 0));  // leaves with the panel up
  EXPECT_TRUE(SipShowIM(SIPF_OFF));
  EXPECT_FALSE(hs::sipShown());
  EXPECT_TRUE(SHHandleWMActivate(w, WA_ACTIVE, 0, &info, 0));  // comes back: up again
  EXPECT_TRUE(hs::sipShown());
  EXPECT_TRUE(SHSipPreference(w, SIP_FORCEDOWN));
  // After SIP_FORCEDOWN, the setting-change handler writes the panel state into info as down.
  EXPECT_TRUE(SHHandleWMSettingChange(w, SPI_SETSIPINFO, 0, &info));
  EXPECT_EQ(info.fSipUp, 0u);
  // Without an info structure the activation is not handled.
  EXPECT_FALSE(SHHandleWMActivate(w, WA_ACTIVE, 0, nullptr, 0));
  EXPECT_TRUE(SHDoneButton(w, SHDB_HIDE));
  EXPECT_EQ(SHFindMenuBar(w), nullptr);
}

TEST_F(Screen, TurningTheDisplaySwapsItsSides) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_DISPLAYORIENTATION;
  // CDS_TEST with DM_DISPLAYORIENTATION fills in the current orientation and changes nothing.
  EXPECT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(mode.dmDisplayOrientation, static_cast<DWORD>(DMDO_0));
  mode.dmDisplayOrientation = DMDO_90;
  // A 90-degree turn swaps the sides, so the screen reports 800 x 480.
  EXPECT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
  HDC dc = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 480);
  fill(dc, RECT{0, 0, 800, 480}, RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 799, 479), RGB(248, 252, 248));
  mode.dmDisplayOrientation = 0;
  // Asked again with CDS_TEST, the mode reports the turn just made.
  EXPECT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_TEST, nullptr), DISP_CHANGE_SUCCESSFUL);
  EXPECT_EQ(mode.dmDisplayOrientation, static_cast<DWORD>(DMDO_90));
  Png png = shot();
  EXPECT_EQ(png.width, 800);
  EXPECT_EQ(png.height, 480);
  mode.dmDisplayOrientation = 3;
  // This orientation value is refused with DISP_CHANGE_BADMODE.
  EXPECT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
  mode.dmDisplayOrientation = DMDO_0;
  EXPECT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
  // The context taken before turning back reports the restored width.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 480);
  ReleaseDC(nullptr, dc);
}

TEST_F(Screen, TheLiveViewEndsAtOnceWithoutADisplay) {
  // With neither variable set, the live view finds no display; handsetctl exits 1 and says so.
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  std::string out;
  EXPECT_EQ(hs_test::ctl("view 2>&1", &out), 1);
  EXPECT_NE(out.find("no display"), std::string::npos) << out;
}


// Windows that paint their client area in the colour kept in their user data.
LRESULT colourProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  // The colour comes from GWL_USERDATA, which coloured() stores after creation; painting happens
  // only once paintAll dispatches the queued WM_PAINT.
  if (m == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongW(h, GWL_USERDATA)));
    FillRect(dc, &ps.rcPaint, b);
    DeleteObject(b);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcW(h, m, w, l);
}

// The colours as the 16-bit screen gives them back.
constexpr COLORREF kSeenRed = RGB(248, 0, 0), kSeenGreen = RGB(0, 252, 0), kSeenBlue = RGB(0, 0, 248), kSeenWhite = RGB(248, 252, 248);

// Adds the "CoverTest" class. coloured() makes a window from a screen rectangle, paintAll() drains
// the queue so pending paints run, and at() reads one screen pixel through a fresh screen context.
class Covering : public Screen {
 protected:
  void SetUp() override {
    Screen::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = colourProc;
    wc.lpszClassName = u"CoverTest";
    RegisterClassW(&wc);
  }
  HWND coloured(RECT r, COLORREF c, DWORD style = WS_VISIBLE, HWND parent = nullptr, DWORD exStyle = 0) {
    // A RECT becomes position and size; for example, {0, 100, 200, 300} is a 200 x 200 window at
    // (0, 100).
    HWND w = CreateWindowExW(exStyle, u"CoverTest", u"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                             parent, nullptr, nullptr, nullptr);
    // The stored colours are the kSeen values, which the 16-bit screen holds exactly, so
    // read-backs compare equal.
    SetWindowLongW(w, GWL_USERDATA, static_cast<LONG>(c));
    return w;
  }
  static void paintAll() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }
  static COLORREF at(int x, int y) {
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, x, y);
    ReleaseDC(nullptr, screen);
    return c;
  }
};

// Each way of drawing paints the whole of a 200 x 200 window blue.
struct DrawingCase {
  const char* name;
  void (*draw)(HDC dc);
};

// The blue brush and pen are left selected, for Rectangle, Polygon and the lines to use.
void blueObjects(HDC dc) {
  SelectObject(dc, CreateSolidBrush(RGB(0, 0, 255)));
  SelectObject(dc, CreatePen(PS_SOLID, 1, RGB(0, 0, 255)));
}

const DrawingCase kDrawings[] = {
    {"FillRect",
     [](HDC dc) {
       HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
       RECT r{0, 0, 200, 200};
       FillRect(dc, &r, b);
       DeleteObject(b);
     }},
    {"Rectangle",
     [](HDC dc) {
       blueObjects(dc);
       Rectangle(dc, 0, 0, 200, 200);
     }},
    {"Polygon",
     [](HDC dc) {
       blueObjects(dc);
       // The corners lie one pixel beyond each side, so after clipping the fill reaches every edge
       // of the window.
       POINT p[4] = {{-1, -1}, {201, -1}, {201, 201}, {-1, 201}};
       Polygon(dc, p, 4);
     }},
    {"Lines",
     [](HDC dc) {
       blueObjects(dc);
       // One line per row 0..199; LineTo stops short of x = 200.
       for (int y = 0; y < 200; ++y) {
         MoveToEx(dc, 0, y, nullptr);
         LineTo(dc, 200, y);
       }
     }},
    {"OpaqueText",
     [](HDC dc) {
       SetBkColor(dc, RGB(0, 0, 255));
       RECT r{0, 0, 200, 200};
       // An empty string with ETO_OPAQUE only fills the rectangle with the background colour.
       ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, u"", 0, nullptr);
     }},
    {"CopyFromMemory",
     [](HDC dc) {
       Dib blue(200, 200, 16);
       RECT r{0, 0, 200, 200};
       HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
       FillRect(blue.dc, &r, b);
       DeleteObject(b);
       BitBlt(dc, 0, 0, 200, 200, blue.dc, 0, 0, SRCCOPY);
     }},
    {"CopyFromTheScreen",
     [](HDC dc) {
       // A blue square elsewhere on the screen, copied in.
       HDC screen = GetDC(nullptr);
       HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
       // The square lies at 250..450 x 500..700, away from the test's windows, which stay within x
       // < 480 and y 100..320.
       RECT r{250, 500, 450, 700};
       FillRect(screen, &r, b);
       DeleteObject(b);
       BitBlt(dc, 0, 0, 200, 200, screen, 250, 500, SRCCOPY);
       ReleaseDC(nullptr, screen);
     }},
};

// Lets gtest print a case by its name.
void PrintTo(const DrawingCase& c, std::ostream* os) { *os << c.name; }
class CoveredDrawing : public Covering, public ::testing::WithParamInterface<DrawingCase> {};
// Each instantiated test takes its case name as a suffix, for example ".../Polygon".
INSTANTIATE_TEST_SUITE_P(Screen, CoveredDrawing, ::testing::ValuesIn(kDrawings),
                         [](const ::testing::TestParamInfo<DrawingCase>& i) { return std::string(i.param.name); });

TEST_P(CoveredDrawing, LeavesTheWindowsAboveUntouched) {
  // Lower covers 0..200 x 100..300, upper 50..150 x 150..250, and the topmost panel 0..480 x
  // 280..320.
  HWND lower = coloured(RECT{0, 100, 200, 300}, kSeenRed);
  HWND upper = coloured(RECT{50, 150, 150, 250}, kSeenGreen);  // made later: above
  HWND panel = coloured(RECT{0, 280, 480, 320}, kSeenWhite, WS_VISIBLE, nullptr, WS_EX_TOPMOST);
  // SW_SHOWNA shows the panel without activating it.
  ShowWindow(panel, SW_SHOWNA);
  SetForegroundWindow(lower);  // comes above the upper window, never above the topmost one
  SetForegroundWindow(upper);
  paintAll();
  ASSERT_EQ(at(100, 200), kSeenGreen);
  HDC dc = GetDC(lower);
  GetParam().draw(dc);
  RECT box;
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  // Lower's client area starts at screen row 100 and the panel at row 280, so the clip box ends at
  // 180 in lower's coordinates.
  EXPECT_EQ(box.bottom, 180);  // its bounds stop at the panel
  ReleaseDC(lower, dc);
  // Points inside the upper window, including its corners, stay green.
  for (POINT p : {POINT{100, 200}, POINT{50, 150}, POINT{149, 249}}) EXPECT_EQ(at(p.x, p.y), kSeenGreen) << p.x << "," << p.y;
  // Rows 280..299 of lower lie under the panel and stay white.
  for (POINT p : {POINT{199, 280}, POINT{0, 299}}) EXPECT_EQ(at(p.x, p.y), kSeenWhite) << p.x << "," << p.y;
  // Parts of lower outside both covering windows turn blue, including (100, 149) just above upper
  // and (199, 279) just above the panel.
  for (POINT p : {POINT{0, 100}, POINT{49, 200}, POINT{150, 200}, POINT{100, 250}, POINT{199, 279}, POINT{100, 149}})
    EXPECT_EQ(at(p.x, p.y), kSeenBlue) << p.x << "," << p.y;
  // The screen's own context draws everywhere.
  HDC screen = GetDC(nullptr);
  RECT all{0, 0, 480, 800};
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
  // The screen's context is not clipped to any window, so black lands on the green window too.
  FillRect(screen, &all, b);
  DeleteObject(b);
  ReleaseDC(nullptr, screen);
  EXPECT_EQ(at(100, 200), RGB(0, 0, 0));
}

// What takes the upper window out of the way.
struct UncoverCase {
  const char* name;
  void (*move)(HWND upper);
};

// "Lowered" reads lower's handle from slot 0 of upper, where the test stores it.
const UncoverCase kUncoverings[] = {
    {"Hidden", [](HWND w) { ShowWindow(w, SW_HIDE); }},
    {"Destroyed", [](HWND w) { DestroyWindow(w); }},
    {"MovedAway", [](HWND w) { MoveWindow(w, 300, 500, 100, 100, FALSE); }},
    {"HiddenByItsPlace", [](HWND w) { SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW); }},
    {"Lowered", [](HWND w) { SetForegroundWindow(reinterpret_cast<HWND>(GetWindowLongW(w, 0))); }},
};

void PrintTo(const UncoverCase& c, std::ostream* os) { *os << c.name; }
class Uncovering : public Covering, public ::testing::WithParamInterface<UncoverCase> {};
INSTANTIATE_TEST_SUITE_P(Screen, Uncovering, ::testing::ValuesIn(kUncoverings),
                         [](const ::testing::TestParamInfo<UncoverCase>& i) { return std::string(i.param.name); });

TEST_P(Uncovering, PaintsWhatTheWindowAboveCovered) {
  HWND lower = coloured(RECT{0, 100, 200, 300}, kSeenRed);
  HWND upper = coloured(RECT{50, 150, 150, 250}, kSeenGreen);
  // Stores lower's handle for the "Lowered" case.
  SetWindowLongW(upper, 0, static_cast<LONG>(reinterpret_cast<uintptr_t>(lower)));
  HWND aside = coloured(RECT{300, 100, 400, 200}, kSeenWhite);  // covers nothing: left alone
  SetForegroundWindow(upper);
  paintAll();
  ASSERT_EQ(at(100, 200), kSeenGreen);
  MSG m;
  GetParam().move(upper);
  // Only the window that was covered is asked to repaint; the one beside it gets no WM_PAINT.
  EXPECT_TRUE(PeekMessageW(&m, lower, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  EXPECT_FALSE(PeekMessageW(&m, aside, WM_PAINT, WM_PAINT, PM_NOREMOVE));
  paintAll();
  EXPECT_EQ(at(100, 200), kSeenRed);
  // Upper's former top-left corner now shows lower's red.
  EXPECT_EQ(at(50, 150), kSeenRed);
}

// Children keep clear of the siblings above them and a parent of its children only when their styles ask.
struct ChildCase {
  const char* name;
  DWORD parentStyle, firstStyle;
  // Chooses whether the fill goes through the parent's context or the first child's.
  bool drawOnParent;
  // Expected colours at (25, 125), (100, 200) and (150, 250).
  COLORREF firstAlone, both, secondAlone;  // after drawing blue over everything
};

const ChildCase kChildren[] = {
    {"SiblingsClipped", 0, WS_CLIPSIBLINGS, false, kSeenBlue, kSeenGreen, kSeenGreen},
    {"SiblingsDrawnOver", 0, 0, false, kSeenBlue, kSeenBlue, kSeenGreen},
    {"ChildrenClipped", WS_CLIPCHILDREN, 0, true, kSeenRed, kSeenGreen, kSeenGreen},
    {"ChildrenDrawnOver", 0, 0, true, kSeenBlue, kSeenBlue, kSeenBlue},
};

void PrintTo(const ChildCase& c, std::ostream* os) { *os << c.name; }
class ChildClipping : public Covering, public ::testing::WithParamInterface<ChildCase> {};
INSTANTIATE_TEST_SUITE_P(Screen, ChildClipping, ::testing::ValuesIn(kChildren),
                         [](const ::testing::TestParamInfo<ChildCase>& i) { return std::string(i.param.name); });

TEST_P(ChildClipping, FollowsTheStyles) {
  const ChildCase& c = GetParam();
  // Parent at 0..300 x 100..400; the first child lands at screen 10..110 x 110..210, and the
  // second at 60..160 x 160..260, overlapping it.
  HWND parent = coloured(RECT{0, 100, 300, 400}, kSeenWhite, WS_VISIBLE | c.parentStyle);
  HWND first = coloured(RECT{10, 10, 110, 110}, kSeenRed, WS_VISIBLE | WS_CHILD | c.firstStyle, parent);
  HWND second = coloured(RECT{60, 60, 160, 160}, kSeenGreen, WS_VISIBLE | WS_CHILD, parent);  // made later: above
  paintAll();
  InvalidateRect(second, nullptr, FALSE);  // painted last, whatever the order before
  paintAll();
  ASSERT_EQ(at(100, 200), kSeenGreen);
  HWND on = c.drawOnParent ? parent : first;
  HDC dc = GetDC(on);
  // kDrawings[0] fills 0..200 x 0..200 in the chosen window's coordinates, which covers all four
  // probe points.
  kDrawings[0].draw(dc);
  ReleaseDC(on, dc);
  // (25, 125) is in the first child alone, (100, 200) in both children, (150, 250) in the second
  // child alone, and (5, 105) in the parent alone.
  EXPECT_EQ(at(25, 125), c.firstAlone);
  EXPECT_EQ(at(100, 200), c.both);
  EXPECT_EQ(at(150, 250), c.secondAlone);
  EXPECT_EQ(at(5, 105), c.drawOnParent ? kSeenBlue : kSeenWhite);  // the parent alone
}

}  // namespace
