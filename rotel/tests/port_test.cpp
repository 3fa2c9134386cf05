// The toolkit port on a fresh handset: the main window with a test application object, the window procedure's
// events, the text entry's copy data, and the port's small registries and exports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cebase.h"
#include "handset.h"
#include "handset_testkit.h"
#include "jeppl_system.h"
#include "kernel_windows.h"
#include "port_bootstrap.h"
#include "port_fixture.h"
#include "t_application.h"
#include "varn_kernel.h"
#include "varn_process.h"
#include "varn_timer.h"

namespace {

// What the port hands the application.
struct Seen {
  // Each port callback appends a tag here in arrival order, and tests compare the whole list, so
  // it is cleared before each step whose output is checked.
  std::vector<std::string> calls;
  std::vector<TEvent> events;
  bool use = false;  // answer for dispatchEvent
};
// This is global because getPlayerApplication is a free function the port calls, and every
// RecordingApp it makes writes here; SetUp resets it after the handset starts.
Seen g_seen;

// Records each lifecycle call by name in g_seen; repaintDirty and paint always report success, and
// dispatchEvent keeps a copy of the event and answers with g_seen.use.
class RecordingApp : public TApplication {
 public:
  void start() override { g_seen.calls.push_back("start"); }
  void stop() override { g_seen.calls.push_back("stop"); }
  void pause(intptr_t, intptr_t) override { g_seen.calls.push_back("pause"); }
  void resume(intptr_t, intptr_t) override { g_seen.calls.push_back("resume"); }
  bool repaintDirty() override {
    g_seen.calls.push_back("repaint");
    return true;
  }
  // The area is recorded as "paint S X,Y WxH", so screen 0 with area (16, 32, 48, 64) gives "paint
  // 0 16,32 48x64".
  bool paint(int screen, const TRectangle* area) override {
    const TRectangle& r = *area;
    g_seen.calls.push_back("paint " + std::to_string(screen) + " " + std::to_string(r.getX()) + "," +
                           std::to_string(r.getY()) + " " + std::to_string(r.getWidth()) + "x" +
                           std::to_string(r.getHeight()));
    return true;
  }
  bool dispatchEvent(TEvent* e) override {
    g_seen.events.push_back(*e);
    return g_seen.use;
  }
};

}  // namespace

// The port asks the program for its application object when the main window is made.
TApplication* getPlayerApplication(int argc, char** argv) {
  // The tag carries the arguments so tests can check that recreation reuses the start-up ones:
  // argv {"/My Storage/w.widget"} gives "app /My Storage/w.widget".
  std::string line = "app";
  for (int i = 0; i < argc; ++i) line += std::string(" ") + argv[i];
  g_seen.calls.push_back(line);
  return new RecordingApp();
}

namespace {

class Port : public ::testing::Test {
 protected:
  void SetUp() override {
    port_fixture::startHandset();
    // Resetting after startHandset means nothing from start-up, or from an earlier test, stays in
    // the record.
    g_seen = Seen{};
  }
  void pump(int ms) { port_fixture::pump(ms); }
};

TEST_F(Port, WindowEventsReachTheApplication) {
  char a0[] = "/My Storage/w.widget";
  char* argv[] = {a0};
  // The title given here is what FindWindowW looks up below, and 1 means the window was made.
  ASSERT_EQ(createMainWindow(1, argv, 0, "PortTest"), 1);
  pump(200);  // the create event comes through the loop
  HWND window = FindWindowW(nullptr, u"PortTest");
  ASSERT_NE(window, nullptr);
  // playerWindowProc takes the platform handle, which is built from the window handle's bits.
  TWIN_Handle w = static_cast<TWIN_Handle>(reinterpret_cast<uintptr_t>(window));
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  // The order matters: the application object is asked for first, then started, then painted over
  // the whole screen.
  ASSERT_GE(g_seen.calls.size(), 3u);
  EXPECT_EQ(g_seen.calls[0], "app /My Storage/w.widget");
  EXPECT_EQ(g_seen.calls[1], "start");
  EXPECT_EQ(g_seen.calls[2], "paint 0 0,0 " + std::to_string(width) + "x" + std::to_string(height));
  EXPECT_NE(getApplicationObject(), nullptr);
  EXPECT_EQ(JEPPL_getCurrentAppAddress(), getApplicationObject());

  g_seen.calls.clear();
  // The paint area comes packed as two 16-bit halves per argument: 0x00200010 gives x 0x10 = 16
  // (low half) and y 0x20 = 32 (high half), and 0x00400030 gives width 48 and height 64.
  playerWindowProc(w, 0x10004, 0x00200010, 0x00400030);  // paint x 16, y 32, 48 x 64
  // A second pause or resume in a row is not passed on again, and the resume is followed by a
  // repaint.
  playerWindowProc(w, 0x1000E, 0, 0);
  playerWindowProc(w, 0x1000E, 0, 0);  // paused once
  playerWindowProc(w, 0x10012, 0, 0);
  playerWindowProc(w, 0x10012, 0, 0);  // resumed once
  EXPECT_EQ(g_seen.calls, (std::vector<std::string>{"paint 0 16,32 48x64", "pause", "resume", "repaint"}));

  // Keys: SOFT2's release comes as pressed, with the key code's low byte; unknown codes go nowhere.
  g_seen.events.clear();
  // Six messages make four events: -7 is 0xFFFFFFF9, so its low byte 0xF9 becomes the native code,
  // while the press of -8 and the move at y 0 make none.
  playerWindowProc(w, 1026, -7, 0);
  playerWindowProc(w, 1027, -1, 0);
  playerWindowProc(w, 1025, -8, 0);
  playerWindowProc(w, 515, (0 << 16) | 7, 0);  // a move at (7, 0) is dropped
  // Touch points are packed with y in the high half and x in the low half, so (1 << 16) | 7 reads
  // as (7, 1).
  playerWindowProc(w, 515, (1 << 16) | 7, 0);
  playerWindowProc(w, 520, (5 << 16) | 3, 0);
  ASSERT_EQ(g_seen.events.size(), 4u);
  EXPECT_EQ(g_seen.events[0].getKeyValue(), JEP_KEY_SOFT2);
  EXPECT_EQ(g_seen.events[0].getKeyEventType(), TEvent::KEY_PRESSED);
  EXPECT_EQ(g_seen.events[0].getNativeKeyCode(), 0xF9);
  EXPECT_EQ(g_seen.events[1].getKeyEventType(), TEvent::KEY_REPEATED);
  EXPECT_EQ(g_seen.events[2].getPoint(), CJepPoint(7, 1));
  EXPECT_EQ(g_seen.events[2].getTouchEventType(), TEvent::TOUCH_MOVED);
  EXPECT_EQ(g_seen.events[3].getTouchEventType(), 3);
  EXPECT_EQ(g_seen.events[3].getPoint(), CJepPoint(3, 5));

  // An unused END press ends nothing; an unused END release ends the program after the timer.
  playerWindowProc(w, 1025, -11, 0);
  pump(700);
  EXPECT_TRUE(IsWindow(window));
  g_seen.calls.clear();
  // After 200 ms the window still stands; within the next 2 seconds it is gone, the application
  // has repainted and stopped, and the port has dropped its object.
  playerWindowProc(w, 1026, -11, 0);
  pump(200);
  EXPECT_TRUE(IsWindow(window));
  pump(2000);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(g_seen.calls, (std::vector<std::string>{"repaint", "stop"}));
  EXPECT_EQ(getApplicationObject(), nullptr);
}

// The port's operations on the application object: an event of each toolkit type, a new application object from
// the same arguments, a paint left unflushed, and the application id of a process.
TEST_F(Port, EventsRecreationPaintAndApplicationId) {
  char a0[] = "/My Storage/w.widget";
  char* argv[] = {a0};
  ASSERT_EQ(createMainWindow(1, argv, 0, "PortOperations"), 1);
  pump(200);
  ASSERT_NE(getApplicationObject(), nullptr);
  g_seen.events.clear();
  // With dispatchEvent answering true, dispatchApplicationEvent returns true for each of the four
  // known types.
  g_seen.use = true;
  struct Case {
    int type;
    intptr_t parameter;
  } cases[] = {{TEvent::KEY_EVENT, '5'}, {TEvent::TOUCH_EVENT, TEvent::packPoint(CJepPoint(3, 4))},
               {TEvent::MEDIA_EVENT, 77}, {TEvent::COMPONENT_EVENT, 0}};
  for (const Case& c : cases) EXPECT_TRUE(dispatchApplicationEvent(c.type, c.parameter));
  // An unknown type returns false and reaches no application, so the event count stays at four.
  EXPECT_FALSE(dispatchApplicationEvent(9, 0));
  ASSERT_EQ(g_seen.events.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(g_seen.events[i].getType(), cases[i].type);
  EXPECT_EQ(g_seen.events[0].getKeyValue(), '5');
  EXPECT_EQ(g_seen.events[1].getPoint(), CJepPoint(3, 4));
  EXPECT_EQ(g_seen.events[2].getMediaEventParam(), 77);

  // The old object stops; the new one is made from the arguments the program started with.
  g_seen.calls.clear();
  EXPECT_TRUE(recreateApplication());
  EXPECT_EQ(g_seen.calls, (std::vector<std::string>{"stop", "app /My Storage/w.widget", "start"}));
  EXPECT_NE(getApplicationObject(), nullptr);
  // This is only called to see that it returns; nothing it draws is checked.
  paintWithoutFlush();
  // getApplicationId must give the kernel's own answer, both for this process and for id 0 with no
  // buffer.
  char id[64] = {};
  EXPECT_EQ(getApplicationId(static_cast<int>(GetCurrentProcessId()), id),
            TKNL_GetAppID(static_cast<int>(GetCurrentProcessId()), id));
  EXPECT_EQ(getApplicationId(0, nullptr), TKNL_GetAppID(0, nullptr));
}

// Text from the text-entry dialog: taken from a window of this program (cut to the buffer, never inside a
// character), refused from another program and while no dialog is open.
TEST_F(Port, TextEntryCopyData) {
  ASSERT_EQ(createMainWindow(0, nullptr, 0, "TextEntry"), 1);
  pump(200);
  HWND window = FindWindowW(nullptr, u"TextEntry");
  ASSERT_NE(window, nullptr);
  // The sender window lives in this same program, so the copy-data message comes from one of the
  // program's own windows.
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Sender";
  RegisterClassW(&wc);
  HWND own = CreateWindowExW(0, u"Sender", u"sender", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  // cbData counts UTF-16 units at two bytes each, and no terminator is sent.
  auto send = [&](const std::u16string& text) {
    COPYDATASTRUCT data{};
    data.cbData = static_cast<DWORD>(text.size() * 2);
    data.lpData = const_cast<char16_t*>(text.data());
    SendMessageW(window, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&data));
  };
  // The buffer is sized as the keypad text holds, 2,048 bytes with the terminator.
  char text[2048];
  struct Case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"no dialog open: ignored",
       [&] {
         // This case runs first, before any case sets the keypad flag, so no dialog counts as
         // open.
         JEPPL_setKeypadStr("before");
         send(u"abc");
         JEPPL_getKeypadStr(text, sizeof text);
         EXPECT_STREQ(text, "before");
         EXPECT_TRUE(g_seen.events.empty());
       }},
      {"own window: taken, flag cleared, event 256",
       [&] {
         JEPPL_setKeypadExecuted(1);
         send(u"\uac00\ub098 ok");
         JEPPL_getKeypadStr(text, sizeof text);
         // Each of the two Korean characters comes out as two bytes, and the ASCII part as one
         // byte each.
         EXPECT_STREQ(text, "\xB0\xA1\xB3\xAA ok");
         EXPECT_FALSE(JEPPL_isKeypadExecuted());
         ASSERT_EQ(g_seen.events.size(), 1u);
         EXPECT_EQ(g_seen.events[0].getKeyValue(), JEP_KEY_KEYPAD_DONE);
         EXPECT_EQ(g_seen.events[0].getKeyEventType(), TEvent::KEY_PRESSED);
         EXPECT_EQ(g_seen.events[0].getNativeKeyCode(), 0);
       }},
      {"long text: cut to 2,047 bytes",
       [&] {
         JEPPL_setKeypadExecuted(1);
         // 3,000 one-byte characters are cut to the 2,047 that fit before the terminator.
         send(std::u16string(3000, u'A'));
         JEPPL_getKeypadStr(text, sizeof text);
         EXPECT_EQ(std::strlen(text), 2047u);
       }},
      {"long Korean text: never cut inside a character",
       [&] {
         JEPPL_setKeypadExecuted(1);
         send(std::u16string(1500, u'\uac00'));
         JEPPL_getKeypadStr(text, sizeof text);
         // 1,500 two-byte characters make 3,000 bytes; the limit of 2,047 is odd, so the last
         // whole character ends at byte 2,046.
         EXPECT_EQ(std::strlen(text), 2046u);
       }},
      {"another program's window: refused",
       [&] {
         JEPPL_setKeypadExecuted(1);
         JEPPL_setKeypadStr("kept");
         hs_test::Programs programs;
         // The peer program, started with this title and count, sends ten 'A's from a window of
         // its own.
         ASSERT_TRUE(hs_test::install(PORT_PEER, "\\tmp\\peer.exe"));
         HANDLE p = programs.start(u"\\tmp\\peer.exe", u"copydata TextEntry 10");
         ASSERT_NE(p, nullptr);
         // Pumping in 10 ms steps, at most 1,000 times, keeps this program's loop running while
         // the peer sends and waits; the loop stops once the peer exits.
         for (int i = 0; i < 1000 && WaitForSingleObject(p, 0) != WAIT_OBJECT_0; ++i) pump(10);
         // The code starts non-zero so a failed read is not taken for success; the peer exits with
         // 0 after sending and with 3 when it finds no window.
         DWORD code = 9;
         GetExitCodeProcess(p, &code);
         EXPECT_EQ(code, 0u);
         JEPPL_getKeypadStr(text, sizeof text);
         EXPECT_STREQ(text, "kept");
         EXPECT_TRUE(JEPPL_isKeypadExecuted());
         EXPECT_TRUE(g_seen.events.empty());
       }},
      {"cancel message 75: event 257 once",
       [&] {
         JEPPL_setKeypadExecuted(1);
         // The first cancel clears the flag, so the second finds no dialog open and adds no event.
         SendMessageW(window, 75, 0, 0);
         SendMessageW(window, 75, 0, 0);
         ASSERT_EQ(g_seen.events.size(), 1u);
         EXPECT_EQ(g_seen.events[0].getKeyValue(), JEP_KEY_KEYPAD_CANCEL);
         EXPECT_FALSE(JEPPL_isKeypadExecuted());
       }},
  };
  // Cases run in table order and share the keypad string and flag; only the event record is
  // cleared between them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_seen.events.clear();
    c.run();
  }
  DestroyWindow(window);
}

// The port's small pieces, one table.
TEST_F(Port, ClockFilesKeypadAndShell) {
  // It is static so the capture-less cases can use it, and it must outlive the entry because the
  // memory file keeps this very pointer (findMemoryFile returns bytes itself).
  static const unsigned char bytes[] = "0123456789";
  struct Case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"clock: ticks 250 apart read 250 apart; a wrapped counter takes the wall clock again",
       [] {
         // Ticks 1000 and 1250 read 250 ms apart.
         int64_t a = portClockMsAt(1000), b = portClockMsAt(1250);
         EXPECT_EQ(b - a, 250);
         // Tick 5 is below the last tick, 1250, so it counts as a wrap and the wall clock is read
         // again; the next tick, 105, then reads 100 ms on from it.
         int64_t wall = portClockMsAt(5);
         EXPECT_LE(wall, b + 60000);
         EXPECT_GT(wall, 1500000000000LL);  // milliseconds since 1970, after 2017
         EXPECT_EQ(portClockMsAt(105) - wall, 100);
       }},
      {"memory files: first data kept, exact names, removal",
       [] {
         const char* stored = addMemoryFile("skin/a.res", bytes, 10);
         ASSERT_NE(stored, nullptr);
         // A second add under an existing name keeps the first data and returns that data's
         // pointer.
         EXPECT_EQ(addMemoryFile("skin/a.res", bytes + 1, 3), stored);
         int size = 0;
         EXPECT_EQ(findMemoryFile("skin/a.res", &size), bytes);
         EXPECT_EQ(size, 10);
         // Names must match exactly, case included.
         EXPECT_EQ(findMemoryFile("skin/A.res", &size), nullptr);
         EXPECT_EQ(findMemoryFile("never", &size), nullptr);
         removeMemoryFile("skin/a.res");
         EXPECT_EQ(findMemoryFile("skin/a.res", &size), nullptr);
       }},
      {"keypad: flag only for 1, text cut to 2,047, height only with an owner",
       [] {
         // 0x101 sets the flag just as 1 does, and 2 clears it.
         JEPPL_setKeypadExecuted(0x101);
         EXPECT_TRUE(JEPPL_isKeypadExecuted());
         JEPPL_setKeypadExecuted(2);
         EXPECT_FALSE(JEPPL_isKeypadExecuted());
         std::string longText(3000, 'k');
         JEPPL_setKeypadStr(longText.c_str());
         // Filling with '#' lets out[2048] show that nothing is written past the 2,048-byte text.
         std::vector<char> out(4000, '#');
         JEPPL_getKeypadStr(out.data(), 4000);  // never more than the 2,048 the text holds
         EXPECT_EQ(std::strlen(out.data()), 2047u);
         EXPECT_EQ(out[2048], '#');
         JEPPL_setKeypadHeight(120);
         // With no owner set, the height is ignored.
         EXPECT_EQ(JEPPL_getKeypadHeight(), 0);
         JEPPL_setKeypadOwner(reinterpret_cast<TComponent*>(uintptr_t{0x1000}));
         JEPPL_setKeypadHeight(120);
         EXPECT_EQ(JEPPL_getKeypadHeight(), 120);
         JEPPL_setKeypadOwner(nullptr);
         EXPECT_EQ(JEPPL_showOemKeypad(1, 0, 0, 2000, "", "init"), 0);  // no dialog in this program
         EXPECT_FALSE(JEPPL_isKeypadExecuted());
       }},
      {"device password placeholder and resource name",
       [] {
         char small[3] = {'x', 'y', 'z'};
         // Three bytes cannot hold "****" and its terminator, so the buffer is left as it was.
         JEPPL_getDevicePasswordStr(small, 3);
         EXPECT_EQ(std::string(small, 3), "xyz");
         char big[16];
         EXPECT_STREQ(JEPPL_getDevicePasswordStr(big, 16), "****");
         EXPECT_STREQ(JEPPL_getFrameworkResName(), "resources/mrxs30.res");
         std::string longName(600, 'r');
         JEPPL_setFrameworkResName(longName.c_str());
         // A 600-character name is kept as its first 511 characters.
         EXPECT_EQ(std::string(JEPPL_getFrameworkResName()), std::string(511, 'r'));
         JEPPL_setFrameworkResName("resources/other.res");
         EXPECT_STREQ(JEPPL_getFrameworkResName(), "resources/other.res");
       }},
      {"browser: only web addresses, whole; the calendar through the shell",
       [] {
         // Web addresses go to the shell whole, space included.
         EXPECT_TRUE(JEPPL_browse("http://example.com/a b"));
         EXPECT_TRUE(JEPPL_browse("https://mrx.example/?q=1"));
         EXPECT_FALSE(JEPPL_browse("\\Windows\\calendar.exe"));
         EXPECT_FALSE(JEPPL_browse("file:///etc/passwd"));
         EXPECT_FALSE(JEPPL_browse(nullptr));
         EXPECT_EQ(JEPPL_procExecute("ignored"), 1);
         std::string opened;
         // The shell writes its log apart from these calls, so the test waits for the last line
         // before comparing the whole log; its third line is the calendar path even though
         // JEPPL_browse refused it.
         hs_test::waitFor([&] {
           opened = hs_test::readFile(std::string(HsRoot()) + "/shell/opened");
           return opened.find("calendar started") != std::string::npos;
         });
         EXPECT_EQ(opened,
                   "http://example.com/a b\nhttps://mrx.example/?q=1\n\\Windows\\calendar.exe\ncalendar started\n");
       }},
      {"media types: the .mp3 source filter on vendors SE and HT only, an existing key left alone",
       [] {
         auto setVendor = [](const char* vendor) {
           // The device data lives under the model's folder, SCH-M710, which is set as the model
           // below.
           std::string dir = std::string(HsRoot()) + "/fs/VARN/system/SCH-M710";
           std::string cmd =
               "mkdir -p '" + dir + "' && printf 'VENDOR=" + vendor + "\\n' > '" + dir + "/sysinfo.xml'";
           ASSERT_EQ(std::system(cmd.c_str()), 0);
         };
         auto filter = []() -> std::u16string {
           HKEY key = nullptr;
           if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Media Type\\Extensions\\.mp3", 0, 0, &key) != ERROR_SUCCESS)
             return u"<none>";
           char16_t value[128] = {0};
           // 128 units are 256 bytes, and asking for 2 fewer leaves the last unit zero as a
           // terminator.
           DWORD size = sizeof value - 2, type = 0;
           RegQueryValueExW(key, u"Source Filter", nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
           RegCloseKey(key);
           return value;
         };
         ASSERT_EQ(HsProfileSet("model", "SCH-M710"), 0);
         // Vendor SS gets no .mp3 key at all.
         setVendor("SS");
         setupDeviceMediaTypes();
         EXPECT_EQ(filter(), u"<none>");
         setVendor("HT");
         setupDeviceMediaTypes();
         EXPECT_EQ(filter(), u"{2CB115C3-C92A-489e-95FB-02B1358D4C30}");
         HKEY key = nullptr;
         ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Media Type\\Extensions\\.mp3", 0, 0, &key), ERROR_SUCCESS);
         // The size is 10 bytes: the four UTF-16 units of "mine" plus the terminator.
         RegSetValueExW(key, u"Source Filter", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"mine"), 10);
         RegCloseKey(key);
         setVendor("SE");
         // A vendor that gets the filter still leaves an existing value alone.
         setupDeviceMediaTypes();
         EXPECT_EQ(filter(), u"mine");
       }},
  };
  // Cases run in order on one handset, so the profile and device files of the media case remain
  // after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.run();
  }
}

}  // namespace
