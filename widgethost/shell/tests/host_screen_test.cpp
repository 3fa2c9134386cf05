// The host screen in this process with the port's main window on a fresh handset: the test widget "hostscreen"
// (zipped here) runs in it while the test drives the widget manager as the runtime and the program would: the
// progress box, the End-key rule, the replace question, a widget's "INVOKE_WIDGET", the content-delivery reports,
// and the error dialogs with their auto-close times, the dialogs seen in screenshots against the expected pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cebase.h"
#include "dcd_status.h"
#include "handset_testkit.h"
#include "jeppl_system.h"
#include "kernel_windows.h"
#include "platform_pump.h"
#include "player_application.h"
#include "port_bootstrap.h"
#include "screen_image.h"
#include "t_event.h"
#include "t_file.h"
#include "t_message_box.h"
#include "t_progress_bar.h"
#include "t_window_stack.h"
#include "test_player.h"
#include "toolkit_start.h"
#include "widget_manager.h"
#include "widget_package_kit.h"
#include "widget_runtime.h"

// The port starts and stops the toolkit (the skin's look included) with the main window only when the program links
// them in; this program stands in for the host, which does.
[[gnu::used]] static int (*const kToolkitStart)(void) = TJEP_Initialize;
[[gnu::used]] static int (*const kToolkitStop)(void) = TJEP_Finalize;

namespace {

TestPlayer* g_player = nullptr;

}  // namespace

// The port makes the program's application object through this.
TApplication* getPlayerApplication(int argc, char** argv) {
  if (!g_player) g_player = new TestPlayer(argc, argv);
  return g_player;
}

namespace {

constexpr const char* kWidget = "/My Storage/hostscreen.widget";
constexpr const char* kOther = "/w/other.widget";

class HostScreen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One root for the program's tests (each test may run in a process of its own), the platform core and the
    // platform's window class under the program's name, as the platform's start-up would make them.
    s_root = hs_test::makeProcessRoot("widgethost_host_screen_test");
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
    char name[256] = {};
    ASSERT_EQ(xcegetprocessname(name, sizeof name), 0);
    varn::registerPlatformClass(std::u16string(name, name + std::strlen(name)));
    // The default skin, where the toolkit looks for it in a program without a folder of its own.
    std::ifstream in(DEFAULT_SKIN, std::ios::binary);
    std::vector<unsigned char> skin((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(skin.empty());
    char shared[] = "";
    TFile::createDir(shared, 2);
    {
      TObjectRef<TFile> file(new TFile("mrxs30.res", 2));
      ASSERT_EQ(file->open(TFile::WRITE | TFile::CREATE | TFile::TRUNCATE, 2), 0);
      ASSERT_EQ(file->write(skin.data(), static_cast<int>(skin.size())), static_cast<int>(skin.size()));
    }
    JEPPL_setFrameworkResName("shared/mrxs30.res");
    const std::string src = HOSTSCREEN_SOURCE;
    ASSERT_TRUE(packWidget(s_root + "/p", "hostscreen.widget", {},
                           "-j '" + src + "/main.xml' '" + src + "/page.xml' '" + src + "/main.js' '" + src +
                               "/widget.manifest'"));
    ASSERT_TRUE(hs_test::install(SAMPLE_PACKAGE, kOther));
    char a0[] = "/My Storage/hostscreen.widget";
    char* argv[] = {a0};
    testing::internal::CaptureStdout();
    ASSERT_EQ(createMainWindow(1, argv, 0, "HostScreenTest"), 1);
    bool started = port_fixture::pumpUntil([] { return manager() && manager()->getCurrentWidget(); }, 20000);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(started);
  }
  // The widgets close and the runtime goes down with the manager, as when the port stops the program.
  static void TearDownTestSuite() {
    if (g_player) g_player->stop();
  }
  void SetUp() override {
    ASSERT_NE(manager(), nullptr);
    // Each case starts with the test widget alone and nothing over it.
    if (manager()->getCurrentWidget() && manager()->getWidgetPlace(kWidget) != 2) manager()->closeAllWidgets();
    if (!manager()->getCurrentWidget()) {
      testing::internal::CaptureStdout();
      manager()->openWidget(kWidget, nullptr);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "host started\n");
    }
    ASSERT_TRUE(pumpUntil([] { return top() == host(); }));
    g_player->terminated = 0;
  }

  static TWidgetManager* manager() { return g_player ? g_player->getWidgetManager() : nullptr; }
  static THostScreen* screen() { return manager()->getHostScreen(); }
  static TWindow* host() { return screen()->getHostWindow(); }
  static TWindowStack* stack() { return g_player->getWindowStack(0); }
  static TWindow* top() { return stack() ? stack()->getTopWindow() : nullptr; }
  static WidgetContext* context() { return manager()->getCurrentWidget()->context; }
  static bool pumpUntil(const std::function<bool()>& cond, int ms = 20000) { return port_fixture::pumpUntil(cond, ms); }
  static int command(const char* name, intptr_t a, intptr_t b) {
    return widget_send_command(context(), nullptr, name, a, b);
  }
  static bool key(int kind, JepKeyValue value) {
    TEvent e;
    e.setKeyEvent(static_cast<TEvent::KeyEventType>(kind), value, 0);
    return g_player->dispatchEvent(&e);
  }
  // What the widget prints while `run` runs.
  static std::string printedBy(const std::function<void()>& run) {
    testing::internal::CaptureStdout();
    run();
    return testing::internal::GetCapturedStdout();
  }
  // Screenshots, the loop pumped between them, until one matches "<name>.png" of the expected pictures (a pixel in
  // 4000 may differ, each channel within 24); the last one is kept as "<name>-differing.png" in the root otherwise.
  static bool screenShows(const std::string& name) {
    hs_test::RgbImage expected, shot;
    bool known = hs_test::readPng(std::string(EXPECTED_DIR) + "/" + name + ".png", expected);
    const std::string file = s_root + "/shot.png";
    if (!known) {
      port_fixture::pump(500);
      if (hs_test::ctl("screenshot '" + file + "'") == 0 && hs_test::readPng(file, shot))
        hs_test::writePng(s_root + "/" + name + "-differing.png", shot);
      return false;
    }
    bool held = pumpUntil([&] {
      port_fixture::pump(20);
      if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot)) return false;
      return hs_test::countDifferingPixels(shot, expected, 24) <= expected.width * expected.height / 4000;
    });
    if (!held) hs_test::writePng(s_root + "/" + name + "-differing.png", shot);
    return held;
  }

  static std::string s_root;
};

std::string HostScreen::s_root;

TEST_F(HostScreen, LoaderShowsAdvancesAndClosesItsBox) {
  struct Case {
    int current, total;
    bool box;  // the progress box is held and on top
    int value;
  };
  const Case cases[] = {{0, 0, false, 0}, {0, 10, true, 0}, {5, 10, true, 5}, {10, 10, false, 0}, {11, 10, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.current) + "/" + std::to_string(c.total));
    command("SHOW_LOADER", c.current, c.total);
    TMessageBox* box = screen()->getProgressBox();
    ASSERT_EQ(box != nullptr, c.box);
    EXPECT_EQ(host()->getBackground(TComponent::BG_NORMAL) != nullptr, c.box);
    if (c.box) {
      EXPECT_EQ(top(), box);
      EXPECT_EQ(box->getTag(), kLoaderTag);
      auto* bar = dynamic_cast<TProgressBar*>(box->getPart(TMessageBox::PART_PROGRESS));
      ASSERT_NE(bar, nullptr);
      EXPECT_EQ(bar->getMaximum(), 10);
      EXPECT_EQ(bar->getValue(), c.value);
      if (c.value == 5) EXPECT_TRUE(screenShows("loader_half")) << "the screen is in " << s_root;
    } else {
      EXPECT_TRUE(pumpUntil([] { return top() == host(); }));
    }
  }
}

TEST_F(HostScreen, EndKeyRule) {
  // A widget that handles the End key hears it and stays.
  manager()->getCurrentWidget()->endKeyHandled = true;
  std::string heard = printedBy([] {
    EXPECT_TRUE(key(TEvent::KEY_PRESSED, JEP_KEY_END));
    EXPECT_TRUE(key(TEvent::KEY_RELEASED, JEP_KEY_END));
  });
  EXPECT_EQ(heard, "key PRESS END\nkey RELEASE END\n");
  EXPECT_EQ(manager()->getWidgetCount(), 1);
  // Without it, the release closes the widget, and with it the program (it was the last).
  manager()->getCurrentWidget()->endKeyHandled = false;
  EXPECT_TRUE(key(TEvent::KEY_PRESSED, JEP_KEY_END));
  EXPECT_EQ(manager()->getWidgetCount(), 1);
  EXPECT_TRUE(key(TEvent::KEY_RELEASED, JEP_KEY_END));
  EXPECT_EQ(manager()->getWidgetCount(), 0);
  EXPECT_EQ(g_player->terminated, 1);
  // With no widget and the progress box shown, End ends the program.
  manager()->onPlayerCommand(nullptr, "SHOW_LOADER", 0, 10);
  ASSERT_NE(screen()->getProgressBox(), nullptr);
  EXPECT_TRUE(key(TEvent::KEY_PRESSED, JEP_KEY_END));
  EXPECT_TRUE(key(TEvent::KEY_RELEASED, JEP_KEY_END));
  EXPECT_EQ(g_player->terminated, 3) << "press and release each";
  manager()->onPlayerCommand(nullptr, "SHOW_LOADER", 10, 10);
  EXPECT_EQ(screen()->getProgressBox(), nullptr);
}

TEST_F(HostScreen, ReplaceQuestionOpensThePathOnlyOnYes) {
  for (int answer : {TMessageBox::RESULT_NO, TMessageBox::RESULT_YES}) {
    SCOPED_TRACE(answer);
    {
      std::string path(kOther);
      screen()->askReplaceWidget(path.c_str());
      path.assign(path.size(), 'x');  // the question keeps its own copy
    }
    auto* box = dynamic_cast<TMessageBox*>(top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTag(), kReplaceQuestionTag);
    EXPECT_EQ(screen()->getPopupRecordCount(), 1);
    ASSERT_TRUE(pumpUntil([&] {
      box->focusButton(answer == TMessageBox::RESULT_YES ? TMessageBox::PART_BUTTON1 : TMessageBox::PART_BUTTON2);
      key(TEvent::KEY_PRESSED, JEP_KEY_SELECT);
      return top() != box;
    }));
    EXPECT_EQ(box->getResult(), answer);
    EXPECT_EQ(screen()->getPopupRecordCount(), 0);
    WidgetInstance* current = manager()->getCurrentWidget();
    ASSERT_NE(current, nullptr);
    if (answer == TMessageBox::RESULT_YES) {
      EXPECT_STREQ(current->id, "other");
      EXPECT_STREQ(g_player->getPackagePath(), kOther);
    } else {
      EXPECT_STREQ(current->id, "hostscreen");
    }
  }
}

// A widget's "INVOKE_WIDGET" closes the widget itself: the package opens once the widget's call has returned.
TEST_F(HostScreen, InvokeFromAWidgetOpensAfterItsCall) {
  std::string path(kOther);
  EXPECT_EQ(command("INVOKE_WIDGET", reinterpret_cast<intptr_t>(path.c_str()), 0), 1);
  path.assign(path.size(), 'x');
  EXPECT_STREQ(manager()->getCurrentWidget()->id, "hostscreen");
  ASSERT_TRUE(pumpUntil([] { return manager()->getWidgetPlace(kOther) == 2; }));
  EXPECT_EQ(manager()->getWidgetCount(), 1);
}

TEST_F(HostScreen, DeliveryReportsReachTheWidgetThatAsked) {
  struct Case {
    int kind, operation, value;
    const char* detail;
    const char* heard;  // what the widget prints
  };
  // Requests in order: the widget waits for a subscription, then for a registration.
  widget_send_status(context(), 3);
  widget_send_status(context(), 1);
  getDcdStatus()->addRequest(6, nullptr);
  EXPECT_EQ(getDcdStatus()->getRequestCount(), 2);
  const Case cases[] = {
      {kDcdProgress, 3, 3 | 5 << 16, "pkg", "message DCD_SUBSCRIBE 3/5 pkg\n"},
      {kDcdProgress, 7, 1, "pkg", ""},   // no such operation
      {102, 3, 1, "pkg", ""},            // no such kind
      {kDcdResult, 3, 0, "done", "message DCD_SUBSCRIBE SUCCESS done\n"},
      {kDcdResult, 13, -1, "x", "message DCD_APP_REG FAIL -1\n"},
      {kDcdResult, 6, 0, "x", ""},       // nobody asked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heard);
    auto record = std::make_unique<DcdEventRecord>();
    *record = DcdEventRecord{0, c.kind, c.operation, c.value, {}};
    std::strcpy(record->detail, c.detail);
    TEvent e;
    e.setRawEvent(kDcdEventType, 0, reinterpret_cast<intptr_t>(record.get()));
    std::string heard = printedBy([&] { EXPECT_TRUE(g_player->dispatchEvent(&e)); });
    EXPECT_EQ(heard, c.heard);
  }
  EXPECT_EQ(getDcdStatus()->getRequestCount(), 0);
  // A request of a widget not open is dropped with its result.
  getDcdStatus()->addRequest(6, "gone");
  // A detail filling its record to the last byte (the record at the end of its allocation: the sanitizer sees a
  // read past it) is reported cut at the record's end.
  widget_send_status(context(), 6);
  for (const char* id : {"gone", "hostscreen"}) {
    SCOPED_TRACE(id);
    auto record = std::make_unique<DcdEventRecord>();
    *record = DcdEventRecord{0, kDcdResult, 6, 0, {}};
    std::memset(record->detail, 'd', sizeof record->detail);
    TEvent e;
    e.setRawEvent(kDcdEventType, 0, reinterpret_cast<intptr_t>(record.get()));
    std::string heard = printedBy([&] { g_player->dispatchEvent(&e); });
    EXPECT_EQ(heard, std::strcmp(id, "gone") == 0
                         ? std::string()
                         : "message DCD_UPDATE SUCCESS " + std::string(kDcdDetailBytes - 1, 'd') + "\n");
  }
}

TEST_F(HostScreen, ErrorNoticesShowTheirDialogsAndCloseTheWidget) {
  struct Case {
    int code;
    const char* picture;  // the expected picture of the dialog, or null for none
    int tag;
    bool closes;
    int autoCloseMs;
  };
  const Case cases[] = {{1, "failure", 93001, true, 2000}, {2, "failure", 93001, true, 2000},
                        {8, "storage", 93002, true, 2000}, {9, "roaming", 93003, true, 5000},
                        {11, "running", 93005, false, 2000}, {3, nullptr, 0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    SetUp();
    widget_notify_host(context(), c.code, "why");
    if (!c.picture) {
      EXPECT_EQ(top(), host());
      EXPECT_EQ(screen()->getPopupRecordCount(), 0);
      continue;
    }
    auto* box = dynamic_cast<TMessageBox*>(top());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getTag(), c.tag);
    EXPECT_TRUE(box->isAutoClose());
    EXPECT_EQ(box->getAutoCloseTime(), c.autoCloseMs);
    EXPECT_TRUE(screenShows(c.picture)) << "the screen is in " << s_root;
    // The dialog goes by itself; the widget with it when the code closes it, and the program with the last one.
    EXPECT_TRUE(pumpUntil([] { return top() == host(); }, c.autoCloseMs + 20000));
    EXPECT_EQ(manager()->getWidgetCount(), c.closes ? 0 : 1);
    EXPECT_EQ(g_player->terminated, c.closes ? 1 : 0);
    EXPECT_EQ(screen()->getPopupRecordCount(), 0);
  }
}

TEST_F(HostScreen, AWidgetGoneBeforeItsDialogClosesIsLeftAlone) {
  widget_notify_host(context(), 2, "why");
  ASSERT_EQ(screen()->getPopupRecordCount(), 1);
  // The widget quits while its dialog shows: the timer closes it, and the program with it.
  command("QUIT_WIDGET", 0, 0);
  ASSERT_TRUE(pumpUntil([] { return manager()->getWidgetCount() == 0; }));
  EXPECT_EQ(g_player->terminated, 1);
  // The dialog closes later and touches nothing.
  EXPECT_TRUE(pumpUntil([] { return top() == host(); }));
  EXPECT_EQ(screen()->getPopupRecordCount(), 0);
  EXPECT_EQ(g_player->terminated, 1);
}

}  // namespace
