// The screens' base and the screen manager in process, over the store's build
// of the toolkit and the real screen resource files on a handset root: the
// navigation of the screen manager with the page contract it drives, every
// screen's file and root window, the event tables' shared entries, the base
// popups with their texts, and a missing resource file ending the store.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "handset_testkit.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "korean_text.h"
#include "platform_loop.h"
#include "port_bootstrap.h"
#include "qv_common_page.h"
#include "qv_event_table.h"
#include "qv_game_app.h"
#include "qv_game_genre_list.h"
#include "qv_game_genre_main.h"
#include "qv_lock_popup_page.h"
#include "qv_main.h"
#include "qv_message_popup.h"
#include "qv_page.h"
#include "qv_page_manager.h"
#include "qv_product_detail_ex.h"
#include "qv_product_review_list.h"
#include "qv_records.h"
#include "qv_row_style.h"
#include "qv_search_response.h"
#include "qv_http_session.h"
#include "qv_screen_host.h"
#include "recording_host.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "toolkit_start.h"
#include "screens_process.h"
#include "store_test_support.h"
#include "t_application.h"
#include "t_message_box.h"
#include "t_label.h"
#include "t_text_field.h"
#include "t_window_stack.h"
#include "timer_bind.h"
#include "toolkit_events.h"
#include "varn_kernel.h"
#include "varn_window.h"

using korean_text::cp949;

namespace {

// The recording application, whose store can be covered by another program.
class TestApp : public store_test::RecordingApp {
 public:
  bool foreground = true;
  bool isForeground() override { return foreground; }
};

TestApp* g_app = nullptr;

// The toolkit's start registers the looks' classes, which the resource reader needs to read looks.
struct ToolkitStarted {
  ToolkitStarted() { TJEP_Initialize(); }
  ~ToolkitStarted() { TJEP_Finalize(); }
};

// What the screen manager did to the recorded screens: " <id><C|R|P|X>", with
// the page count after C (the screens below the new one).
std::string g_log;

template <class Screen>
class Recording : public Screen {
 public:
  void onCreate() override {
    note('C');
    g_log += std::to_string(QVPageManager::getInstance()->getPageCount());
    Screen::onCreate();
  }
  void onResume() override {
    note('R');
    Screen::onResume();
  }
  void onPause() override {
    note('P');
    Screen::onPause();
  }
  void onClose() override {
    note('X');
    Screen::onClose();
  }

 private:
  void note(char what) { g_log += " " + std::to_string(this->getPageId()) + what; }
};

// Whether SelfClosing closes when one of its popups closes.
bool g_closeOnPopup = false;

// A screen whose back button closes it and then looks at itself, as screens do; with g_closeOnPopup, the closing of
// any of its popups closes it too (a popup result that ends the screen).
class SelfClosing : public Recording<QVProductReviewList> {
 public:
  bool onBackButton(TEvent*) override {
    QVPageManager::getInstance()->closePage(1);
    g_log += " back on " + std::to_string(getPageId());
    return true;
  }
  bool handleEvent(TEvent* event) override {
    if (!g_closeOnPopup || !dynamic_cast<TMessageBox*>(event->getComponent()))
      return Recording<QVProductReviewList>::handleEvent(event);
    g_closeOnPopup = false;  // once: closing the screen closes the popup left on top again
    TObject::DispatchScope hold(this);
    QVPageManager::getInstance()->closePage(1);
    return true;
  }
};

QVPage* recordingPages(int id) {
  switch (id) {
    case 1: return new Recording<QVMain>();
    case 2: return new Recording<QVGameApp>();
    case 3: return new Recording<QVGameGenreMain>();
    case 4: return new Recording<QVGameGenreList>();
    case 5: return new Recording<QVProductDetailEx>();
    case 6: return new SelfClosing();
    case 7: return new Recording<QVLockPopupPage>();
    default: return nullptr;
  }
}

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class StorePages : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    home = store_test::makeScreensRoot("store_pages_test");
    namespace fs = std::filesystem;
    for (const char* fixture : {"ssm_pool", "ssm_screen", "bases_pool", "home_screen", "other_screen",
                                "download_screen", "rows_103", "rows_134", "rows_147"})
      fs::copy_file(std::string(FIXTURES "/") + fixture + ".res", home + "/resources/" + fixture + ".res",
                    fs::copy_options::overwrite_existing);
    // The handset is of the SSM models, whose screens get another look on their header's middle part.
    fs::create_directories(home + "/info");
    std::ofstream(home + "/info/model.dat") << "SSMF";
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, recordingPages));
    manager = QVPageManager::getInstance();
    stack = g_app->getWindowStack(0);
    g_log.clear();
    g_wifiFailureCount = 0;
  }

  void TearDown() override {
    store_test::removeScreensHost();
    g_app = nullptr;
    recreateApplication();  // drops the test's application
  }

  // Runs the steps: oN open, cR close with resume R, rN replace, bR back to
  // the root, pN.R close N screens with resume R.
  void run(const std::string& steps) {
    size_t at = 0;
    while (at < steps.size()) {
      char op = steps[at];
      size_t used = 0;
      int n = std::stoi(steps.substr(at + 1), &used);
      at += 1 + used;
      int r = 0;
      if (at < steps.size() && steps[at] == '.') {
        r = std::stoi(steps.substr(at + 1), &used);
        at += 1 + used;
      }
      switch (op) {
        case 'o': manager->openPage(n); break;
        case 'c': manager->closePage(n); break;
        case 'r': manager->replacePage(n); break;
        case 'b': manager->backToRoot(n); break;
        case 'p': lastClosed = manager->closePages(n, r); break;
        default: FAIL() << steps;
      }
      while (at < steps.size() && steps[at] == ' ') ++at;
    }
  }

  std::string history() const {
    std::string s;
    for (int n = 1; manager->getHistoryId(n) >= 0; ++n) s += (s.empty() ? "" : " ") + std::to_string(manager->getHistoryId(n));
    return s;
  }

  // The message box on top of window stack 0, or null.
  TMessageBox* topBox() const {
    return dynamic_cast<TMessageBox*>(stack->getTopWindow());
  }

  void press(int button) {
    ASSERT_NE(topBox(), nullptr);
    ASSERT_TRUE(topBox()->focusButton(button));
    TEvent e = key(0, JEP_KEY_SELECT);
    g_app->dispatchEvent(&e);
  }

  static std::string home;
  QVPageManager* manager = nullptr;
  TWindowStack* stack = nullptr;
  int lastClosed = -1;
};

std::string StorePages::home;

// The screen manager's navigation over the screens, with the page contract it
// drives: what each screen was told, in order, and the history afterwards.
TEST_F(StorePages, NavigationDrivesThePageContract) {
  struct Case {
    const char* name;
    const char* setup;
    const char* steps;
    const char* log;
    const char* history;
  } cases[] = {
      {"open pauses the screen below after the new one's creation", "o1", "o2", " 2C1 1P 2R", "1 2"},
      {"the first screen", "", "o1", " 1C0 1R", "1"},
      {"close with resume", "o1 o2", "c1", " 2X 1R", "1"},
      {"close without resume", "o1 o2", "c0", " 2X", "1"},
      {"back to the root resumes the bottom once", "o1 o2 o3 o4 o5", "b1", " 5X 4X 3X 2X 1R", "1"},
      {"back to the root without resume", "o1 o2 o3", "b0", " 3X 2X", "1"},
      {"back to the root on the only screen", "o1", "b1", "", "1"},
      {"closing three of three screens closes two and resumes none", "o1 o2 o3", "p3.1", " 3X 2X", "1"},
      {"closing two of four resumes the third", "o1 o2 o3 o4", "p2.1", " 4X 3X 2R", "1 2"},
      {"closing screens of one screen", "o1", "p1.1", "", "1"},
      {"replace the only screen", "o1", "r7", " 1X 7C0 7R", "7"},
      {"replace above a screen: the one below is paused, not resumed", "o1 o2", "r3", " 2X 3C1 1P 3R", "1 3"},
      {"an id in the history is not opened again", "o1 o2", "o1 o2", "", "1 2"},
      {"closing with no screen does nothing", "", "c1", "", ""},
      {"a closed screen opens again from its creation", "o1 o2 c1", "o2", " 2C1 1P 2R", "1 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    run(c.setup);
    g_log.clear();
    run(c.steps);
    EXPECT_EQ(g_log, c.log);
    EXPECT_EQ(history(), c.history);
    // The window stack holds the history's root windows, the top one on top.
    EXPECT_EQ(stack->size(), manager->getPageCount());
    if (QVPage* top = manager->getTopPage()) EXPECT_EQ(stack->getTopWindow(), top->getRootWindow());
    EXPECT_EQ(g_app->terminated, 0);
  }
  run("o1 o2 o3");
  EXPECT_EQ(manager->closePages(3, 1), 2);
  EXPECT_EQ(manager->getHistoryId(1), 1);
  EXPECT_EQ(manager->getHistoryId(0), -1);
  EXPECT_EQ(manager->getHistoryId(2), -1);
  EXPECT_EQ(manager->getPage(40), nullptr);
  EXPECT_EQ(manager->getPage(-1), nullptr);
}

// Closing replaces the page object: what was set on the old one is gone, and
// its window and file are released.
TEST_F(StorePages, ClosingReplacesThePageObject) {
  run("o1 o2");
  QVPage* before = manager->getPage(2);
  TObjectRef<TWindow> window(before->getRootWindow());
  ASSERT_FALSE(window.isNull());
  EXPECT_EQ(window->getNotificationHandler(), before);
  EXPECT_NE(manager->getResourceReader()->findFile(before->getRootComponentId()), nullptr);
  manager->closePage(1);
  QVPage* after = manager->getPage(2);
  EXPECT_NE(after, before);
  EXPECT_EQ(after->getPageId(), 2);
  EXPECT_EQ(after->getRootWindow(), nullptr);
  EXPECT_EQ(window->getNotificationHandler(), nullptr);
  EXPECT_EQ(manager->getResourceReader()->findFile(after->getRootComponentId()), nullptr);
  // A screen that closes itself from its own handler lives until the event is through.
  run("o6");
  g_log.clear();
  TObjectRef<TComponent> back(new TComponent());
  back->setTag(QVCommonPage::kBackButton);
  TEvent e;
  e.setComponentEvent(back.get(), kQVAction, 0);
  EXPECT_TRUE(manager->getPage(6)->handleEvent(&e));
  EXPECT_EQ(g_log, " 6X 1R back on 6");
  EXPECT_EQ(history(), "1");
  // Every open posts the top screen's repaint after 1 ms.
  EXPECT_EQ(g_app->timer1.back(), std::make_pair(int(QVScreenHost::kRepaintTop), 1));
}

// Every page id has its class's file and package; every file opens with its
// root window 0x65, and the history takes all 40 screens and no more.
TEST_F(StorePages, EveryScreenOpensFromItsFile) {
  enum Base { kPlain, kCommon, kSearchBar, kDownload };
  struct Screen {
    const char* file;
    int package;
    Base base;
  } screens[] = {
      {"QVIndex", 105, kCommon},           {"QVMain", 104, kSearchBar},
      {"QVGameApp", 129, kCommon},         {"QVGameGenreMain", 103, kSearchBar},
      {"QVGameGenreList", 102, kSearchBar}, {"QVProductDetail", 114, kDownload},
      {"QVProductReviewList", 117, kCommon}, {"QVLockPopupPage", 140, kPlain},
      {"QVProductPermitPopup", 116, kCommon}, {"QVSearchRequest", 119, kCommon},
      {"QVSearchResponse", 120, kCommon},  {"QVMemberPolicyList", 108, kPlain},
      {"QVMemberPolicyView", 109, kPlain}, {"QVMemberJoinPopup", 123, kPlain},
      {"QVMemberJoinFailPopup", 101, kPlain}, {"QVMyPage", 110, kCommon},
      {"QVSelectSettleSystem", 125, kCommon}, {"QVSelectCard", 121, kCommon},
      {"QVInputMyInfo", 106, kCommon},     {"QVSettleEnd", 122, kDownload},
      {"QVInputPhoneInfo", 107, kCommon},  {"QVPhoneBillEnd", 113, kDownload},
      {"QVMyGuide", 126, kCommon},         {"QVChargeGuide", 131, kPlain},
      {"QVNoticeList", 134, kCommon},      {"QVNoticeDetail", 135, kCommon},
      {"QVConfirmPerson", 142, kCommon},   {"QVParentAgree", 137, kCommon},
      {"QVDownloadGpos", 138, kPlain},     {"QVConfirmAdult", 136, kCommon},
      {"QVInputPhoneBillInfoPage", 146, kCommon}, {"QVHttp", 124, kCommon},
      {"QVTest", 127, kCommon},            {"QVServerSetting", 132, kCommon},
      {"QVInformation", 133, kCommon},     {"QVMyInfo", 141, kCommon},
      {"QVLeak", 144, kCommon},            {"QVSamsungMallMain", 147, kSearchBar},
      {"QVSamsungMallList", 148, kSearchBar}, {"QVUpdate", 206, kDownload},
  };
  for (int id = 0; id < QVPageManager::kPageCount; ++id) {
    SCOPED_TRACE(screens[id].file);
    QVPage* page = manager->getPage(id);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->getPageId(), id);
    EXPECT_EQ(std::string(page->getResourceFile().c_str()), std::string("resources/") + screens[id].file + ".res");
    EXPECT_EQ(page->getResourcePackage(), screens[id].package);
    EXPECT_EQ(page->getRootComponentId(), (screens[id].package << 22) | 0x65);
    Base base = dynamic_cast<QVDownloadPage*>(page)    ? kDownload
                : dynamic_cast<QVSearchBarPage*>(page) ? kSearchBar
                : dynamic_cast<QVCommonPage*>(page)    ? kCommon
                                                       : kPlain;
    EXPECT_EQ(base, screens[id].base);
    ASSERT_TRUE(manager->openPage(id));
    ASSERT_NE(page->getRootWindow(), nullptr);
    EXPECT_EQ(page->getRootWindow()->getTag(), page->getRootComponentId());
    EXPECT_EQ(manager->getTopPage(), page);
  }
  EXPECT_EQ(manager->getPageCount(), 40);
  EXPECT_EQ(stack->size(), 40);
  for (int id : {0, 17, 39, 40, -1}) EXPECT_FALSE(manager->openPage(id));
  EXPECT_EQ(manager->getPageCount(), 40);
  manager->backToRoot(1);
  EXPECT_EQ(history(), "0");
  EXPECT_EQ(stack->size(), 1);
  // Only the pool's file (when there is one) and the bottom screen's stay listed.
  EXPECT_LE(manager->getResourceReader()->getFileCount(), 2);
}

namespace {

// A screen on the common page whose action handler takes nothing.
class HeaderScreen : public QVCommonPage {
 public:
  std::vector<std::string> seen;
  bool firstAnswer = false;
  bool onAction(TEvent* e) {
    seen.push_back("action " + std::to_string(e->getComponent()->getTag()));
    return false;
  }
  bool first(TEvent*) {
    seen.push_back("first");
    return firstAnswer;
  }
  bool second(TEvent*) {
    seen.push_back("second");
    return true;
  }
  bool onSearchButton(TEvent*) override {
    seen.push_back("search");
    return true;
  }
  const TEventMapEntry* getEventMap() override {
    static constexpr TEventMapEntry kTable[] = {
        qvEntry(&HeaderScreen::onAction, -1, -1, kQVAction), QV_HEADER_ENTRIES,
        qvEntry(&HeaderScreen::first, 3000, 3009, kQVPressed), qvEntry(&HeaderScreen::second, 3005, kQVPressed),
        qvTableEnd()};
    return kTable;
  }
};

}  // namespace

// The table walk the screens' tables are written for, with the header entries.
TEST_F(StorePages, EventTablesRunInOrderUntilAHandlerTakesTheEvent) {
  TObjectRef<HeaderScreen> screen(new HeaderScreen());
  TObjectRef<TComponent> c(new TComponent());
  auto send = [&](int tag, int code) {
    c->setTag(tag);
    TEvent e;
    e.setComponentEvent(c.get(), code, 0);
    screen->seen.clear();
    bool taken = screen->handleEvent(&e);
    std::string s;
    for (const auto& x : screen->seen) s += (s.empty() ? "" : ", ") + x;
    return s + (taken ? " (taken)" : "");
  };
  // The header's search button reaches the class's own operation after the action handler.
  EXPECT_EQ(send(802, kQVAction), "action 802, search (taken)");
  // The other header buttons answer true in the base.
  EXPECT_EQ(send(800, kQVAction), "action 800 (taken)");
  // Any tag, also below 0 and popup ids, but only for the entry's own code.
  EXPECT_EQ(send(-7, kQVAction), "action -7");
  EXPECT_EQ(send(3263, kQVAction), "action 3263");
  EXPECT_EQ(send(3263, kQVPressed), "");
  // Two entries for one tag and code: the second runs only when the first answers false.
  EXPECT_EQ(send(3005, kQVPressed), "first, second (taken)");
  screen->firstAnswer = true;
  EXPECT_EQ(send(3005, kQVPressed), "first (taken)");
  EXPECT_EQ(send(3010, kQVPressed), "");
}

// The base popups: id, type and text byte for byte.
TEST_F(StorePages, BasePopupsShowTheirFixedTexts) {
  run("o1");
  QVPage* page = manager->getTopPage();
  QVRequestManager::getInstance()->lastHttpStatus = 404;
  const std::string again = "네트웍 상태가 원활하지 않습니다.\n재접속 하시겠습니까?\n";
  struct Case {
    std::function<bool(QVPage*)> show;
    int id;  // 0: nothing shown
    int buttons;
    std::string text;
  } cases[] = {
      {[](QVPage* p) { p->showNetworkError(-1000); return true; }, 3260, 2, again + "(네트웍 연결중 오류 발생)"},
      {[](QVPage* p) { p->showNetworkError(-1006); return true; }, 3260, 2, again + "(잘못된 소켓 ID)"},
      {[](QVPage* p) { p->showNetworkError(-1017); return true; }, 3260, 2, again + "(HTTP Error : 404 )"},
      {[](QVPage* p) { p->showNetworkError(-1027); return true; }, 3260, 2, again + "(HTTP Time Out)"},
      {[](QVPage* p) { p->showNetworkError(-5); return true; }, 3260, 2, again + "(알려지지 않은 네트워크 오류 : -5)"},
      {[](QVPage* p) { p->showNetworkError(0); return true; }, 3260, 2,
       "네트웍 상태가 좋습니다.\n그런데 왜 이 Popup이 떴을까요?"},
      {[](QVPage* p) { p->showNetworkError(-89); return true; }, 3263, 1, "무선 네트워크망에 접속할 수 없습니다."},
      {[](QVPage* p) { p->showNetworkError(-90); return true; }, 3263, 1, "로밍중에는 접속할 수 없습니다."},
      {[](QVPage* p) { return p->showProtocolError(2002); }, 3261, 1,
       "서버 프로토콜 오류입니다.\n\n(필수 요청 parameter 부족.\n2002)"},
      {[](QVPage* p) { return p->showProtocolError(2000); }, 3261, 1,
       "서버 프로토콜 오류입니다.\n(정의되지 않은 요청임.\n2000)"},
      {[](QVPage* p) { return p->showProtocolError(77); }, 3261, 1, "서버 프로토콜 오류입니다.\n\n(데이터 오류 [77])\n"},
      {[](QVPage* p) { return p->showProtocolError(0); }, 3261, 1,
       "서버 프로토콜이 정상입니다.\n그런데 왜 이 Popup이 떴을까요?"},
      {[](QVPage* p) { return !p->showProtocolError(1000); }, 0, 0, ""},
      {[](QVPage* p) { return p->showReplyError(1, 5, 6); }, 3262, 1,
       "알려지지 않은 서버 프로토콜 오류입니다.\n( Parsing Failed\nOSP=5\nNet=6 )"},
      {[](QVPage* p) { return p->showReplyError(7, 1, 2); }, 3262, 1,
       "알려지지 않은 서버 프로토콜 오류입니다.\n( Status Error=7\nOSP=1\nNet=2 )"},
      {[](QVPage* p) { return p->showServerStatus(2002); }, 3265, 1,
       "서버인증오류입니다.\n(필수 요청 parameter 부족.\n2002)"},
      {[](QVPage* p) { return p->showServerStatus(2202); }, 3265, 1,
       "잘못 된 인증번호입니다.\n다시 시도해 주시기 바랍니다."},
      {[](QVPage* p) { return p->showServerStatus(7777); }, 3265, 1, "서버인증오류입니다.\n\n(기타 오류 발생: 7777 )\n"},
      {[](QVPage* p) { return p->showServerStatus(8008); }, 3266, 1, "결제오류입니다.\n(NETWORK 오류.\n5008)"},
      {[](QVPage* p) { return p->showServerStatus(3000); }, 3266, 1, "결제를 성공적으로 \n수행하였습니다."},
      {[](QVPage* p) { return !p->showPaymentResult(3002); }, 0, 0, ""},
      {[](QVPage* p) { return p->showRequestFailed(); }, 3267, 1,
       "서버요청에 실패하였습니다.\n잠시후 다시 시도해주세요."},
      {[](QVPage* p) { return p->showMemoryError(); }, 3264, 1,
       "시스템 메모리가 충분하지 않습니다. 스토어를 종료합니다."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    page->hideMessage();
    ASSERT_EQ(topBox(), nullptr);
    EXPECT_TRUE(c.show(page));
    if (c.id == 0) {
      EXPECT_EQ(topBox(), nullptr);
      continue;
    }
    ASSERT_NE(topBox(), nullptr);
    EXPECT_TRUE(page->isShowingMessage(c.id));
    EXPECT_EQ(page->getCurrentMessageId(), c.id);
    EXPECT_EQ(topBox()->getButtonCount(), c.buttons);
    EXPECT_EQ(std::string(topBox()->getText().c_str()), cp949(c.text));
  }
  page->hideMessage();
}

// Wi-Fi failures: the retry question twice, then the switch question for good.
TEST_F(StorePages, WifiFailuresAskToRetryTwiceThenToSwitch) {
  run("o1");
  QVPage* page = manager->getTopPage();
  const std::string retry =
      "Wi-Fi 네트워크가\n 약하거나 연결이 끊어졌습니다\n Wi-Fi 네트워크 연결을\n 재시도 하시겠습니까?\n (3G 네트워크 "
      "전환 시\n Data통화료 유료)";
  const std::string fail =
      "Wi-Fi 네트워크 연결에\n 실패 하였습니다.\n 3G(WCDMA)네트워크로\n 재접속 하시겠습니까?\n (Data통화료 유료)";
  struct Step {
    int id;
    std::string text, first, second;
  } steps[] = {{3270, retry, "재시도", "3G 전환"},
               {3270, retry, "재시도", "3G 전환"},
               {3271, fail, "예", "아니오"},
               {3271, fail, "예", "아니오"}};
  for (const Step& s : steps) {
    page->hideMessage();
    page->showNetworkError(-1020);
    ASSERT_NE(topBox(), nullptr);
    EXPECT_EQ(topBox()->getTag(), s.id);
    EXPECT_EQ(std::string(topBox()->getText().c_str()), cp949(s.text));
    EXPECT_EQ(std::string(topBox()->getPartText(TMessageBox::PART_BUTTON1).c_str()), cp949(s.first));
    EXPECT_EQ(std::string(topBox()->getPartText(TMessageBox::PART_BUTTON2).c_str()), cp949(s.second));
  }
  // The retry question showing when another failure comes is not counted again.
  page->hideMessage();
  g_wifiFailureCount = 1;
  page->showNetworkError(-1019);
  page->showNetworkError(-1019);
  EXPECT_EQ(g_wifiFailureCount, 2);
  // A network popup on screen makes way for the Wi-Fi question.
  page->hideMessage();
  g_wifiFailureCount = 0;
  page->showNetworkError(-1000);
  page->showNetworkError(-1020);
  EXPECT_EQ(topBox()->getTag(), 3270);
  page->hideMessage();
}

// What the base does with the answers of its popups.
TEST_F(StorePages, PopupResultsRetrySwitchOrEndTheStore) {
  run("o1");
  QVPage* page = manager->getTopPage();
  QVLStd_setNetworkKind(7);
  page->showNetworkError(-1020);
  press(TMessageBox::PART_BUTTON1);
  EXPECT_EQ(topBox(), nullptr);
  EXPECT_FALSE(page->isMessageShown());
  EXPECT_EQ(g_app->timer1.back(), std::make_pair(int(QVScreenHost::kRetry), 500));
  EXPECT_EQ(QVLStd_getNetworkKind(), 7);

  g_app->timer1.clear();
  page->showNetworkError(-1020);
  press(TMessageBox::PART_BUTTON2);
  EXPECT_EQ(QVLStd_getNetworkKind(), 3);
  EXPECT_EQ(g_app->timer1.back(), std::make_pair(int(QVScreenHost::kRetry), 500));

  QVLStd_setNetworkKind(7);
  g_app->timer1.clear();
  page->showNetworkError(-1020);  // the third failure: the switch question
  ASSERT_EQ(topBox()->getTag(), 3271);
  press(TMessageBox::PART_BUTTON2);
  EXPECT_TRUE(g_app->timer1.empty());
  EXPECT_EQ(QVLStd_getNetworkKind(), 7);
  page->showNetworkError(-1020);
  press(TMessageBox::PART_BUTTON1);
  EXPECT_EQ(QVLStd_getNetworkKind(), 3);
  EXPECT_EQ(g_app->timer1.back(), std::make_pair(int(QVScreenHost::kRetry), 500));

  EXPECT_EQ(g_app->terminated, 0);
  page->showRequestFailed();
  press(TMessageBox::PART_BUTTON1);
  EXPECT_EQ(g_app->terminated, 0);
  page->showNetworkError(-89);
  press(TMessageBox::PART_BUTTON1);
  EXPECT_EQ(g_app->terminated, 1);
  page->showMessage(QVPage::kPopupQuit, 3, TString("?"), page, false, 0, false, 0);
  press(TMessageBox::PART_BUTTON2);
  EXPECT_EQ(g_app->shutdowns, 1);
}

// A delayed popup goes to the screen on top when its time comes, and its
// texts are cut on a character boundary.
TEST_F(StorePages, PendingPopupsShowOnTheTopScreenCutWhole) {
  run("o1");
  QVPage* home = manager->getTopPage();
  home->showMessage(3274, 1, TString(cp949("검색어를 입력하세요.").c_str()), home, true, 2000, false, 500);
  EXPECT_EQ(g_app->timer2.back(), std::make_pair(int(QVScreenHost::kShowPending), 500));
  EXPECT_EQ(topBox(), nullptr);
  run("o2");
  manager->getTopPage()->showPendingMessage();  // what the application does when the event comes
  EXPECT_TRUE(manager->getPage(2)->isShowingMessage(3274));
  EXPECT_FALSE(home->isMessageShown());
  EXPECT_EQ(topBox()->getNotificationHandler(), home);
  manager->getPage(2)->hideMessage();

  // The caller closes before its popup shows: the screen that shows it takes the answer.
  QVPage* second = manager->getPage(2);
  second->showMessage(3274, 1, TString("x"), second, false, 0, false, 500);
  manager->closePage(1);
  home->showPendingMessage();
  EXPECT_EQ(topBox()->getNotificationHandler(), home);
  press(TMessageBox::PART_BUTTON1);
  EXPECT_FALSE(home->isMessageShown());

  // 300 and 301 bytes of text, 40 and 41 of a button: never half a character.
  std::string ga;
  for (int i = 0; i < 150; ++i) ga += cp949("가");
  for (const std::string& prefix : {std::string(), std::string("a")}) {
    std::string button = prefix + ga.substr(0, 40);
    home->showMessage(3260, 3, TString((prefix + ga).c_str()), home, false, 0, true, 500, button.c_str(), "b");
    EXPECT_EQ(std::strlen(g_pendingMessage.text), 254 + prefix.size());
    EXPECT_EQ(std::strlen(g_pendingMessage.firstButton), 30 + prefix.size());
    EXPECT_EQ(std::string(g_pendingMessage.text), (prefix + ga).substr(0, 254 + prefix.size()));
    EXPECT_STREQ(g_pendingMessage.secondButton, "b");
  }
}

// A screen whose file is missing, or holds no root window, is not opened: its
// name goes into "info/noExistResource.dat", popup 3263 tells it on the top
// screen, and the store ends when the popup closes by itself after 5 s.
TEST_F(StorePages, MissingResourceFileEndsTheStore) {
  namespace fs = std::filesystem;
  const std::string file = home + "/resources/QVGameApp.res";
  const std::string kept = file + ".kept";
  fs::rename(file, kept);
  struct Restore {
    std::string from, to;
    ~Restore() { fs::rename(from, to); }
  } restore{kept, file};

  for (const char* variant : {"missing", "without its root window"}) {
    SCOPED_TRACE(variant);
    if (std::string(variant) != "missing") fs::copy_file(FIXTURES "/rootless.res", file);
    TearDown();
    SetUp();
    run("o1");
    g_log.clear();
    EXPECT_FALSE(manager->openPage(2));
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(history(), "1");
    EXPECT_EQ(hs_test::readFile(home + "/info/noExistResource.dat"), "resources/QVGameApp.res");
    EXPECT_EQ(manager->getResourceReader()->findFile(manager->getPage(2)->getRootComponentId()), nullptr);
    ASSERT_NE(topBox(), nullptr);
    EXPECT_TRUE(manager->getTopPage()->isShowingMessage(3263));
    EXPECT_EQ(std::string(topBox()->getText().c_str()),
              cp949("Kivo store를 종료합니다.\n( \"resources/QVGameApp.res\"가 없습니다)"));
    if (std::string(variant) == "missing") {
      // The popup closes itself after its 5 s; its closing ends the store.
      auto shown = std::chrono::steady_clock::now();
      ASSERT_TRUE(widget_test::pumpUntil([] { return g_app->terminated > 0; }, 20000));
      auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - shown);
      EXPECT_GE(waited.count(), 4900);
      EXPECT_EQ(topBox(), nullptr);
    }
    fs::remove(file);
  }
}

// The request-listener operation: refused and failed replies show the popup of
// the manager's last result, error or status and hide the loading strip; an
// accepted reply leaves both alone. A screen above pauses the one below, which
// closes its popup and strip.
TEST_F(StorePages, RequestEventsShowFailuresAndHideTheStrip) {
  // A strip that found no screen to show on shows at the next request. (The
  // home screen runs a loading chain of its own: a catalogue screen serves.)
  QVPage* page = manager->getPage(2);
  page->showLoading(0);
  EXPECT_FALSE(page->isLoadingShown());
  run("o2");
  page->showLoading(0);
  EXPECT_TRUE(page->isLoadingShown());
  page->hideLoading();
  // The screen's own request: the common page leaves its replies to the base.
  static_cast<QVCommonPage*>(page)->setRequestWord(1);

  QVRequestManager* requests = QVRequestManager::getInstance();
  requests->lastHttpStatus = 500;
  // A fresh manager's last result is 4000, its last error -1017 and its last status 0.
  struct Case {
    int event;
    int id;  // 0: no popup
    std::string text;
    bool stripAfter;
  } cases[] = {
      {QVRequestManager::kAccepted, 0, "", true},
      {QVRequestManager::kImageStep, 0, "", true},
      {QVRequestManager::kPosted, 0, "", true},
      {QVRequestManager::kNotAccepted, 3261, "서버 프로토콜 오류입니다.\n\n(기타 오류.\n4000)", false},
      {QVRequestManager::kFailed, 3260,
       "네트웍 상태가 원활하지 않습니다.\n재접속 하시겠습니까?\n(HTTP Error : 500 )", false},
      {QVRequestManager::kRefused, 3265, "서버인증오류입니다.\n\n(기타 오류 발생: 0 )\n", false},
      {QVRequestManager::kCancelled, 0, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    page->hideMessage();
    page->showLoading(0);
    ASSERT_TRUE(page->isLoadingShown());
    page->onRequestEvent(c.event, nullptr);
    EXPECT_EQ(page->isLoadingShown(), c.stripAfter);
    if (c.id == 0) {
      EXPECT_EQ(topBox(), nullptr);
    } else {
      ASSERT_NE(topBox(), nullptr);
      EXPECT_EQ(topBox()->getTag(), c.id);
      EXPECT_EQ(std::string(topBox()->getText().c_str()), cp949(c.text));
    }
  }
  page->hideMessage();
  page->showLoading(0);
  page->showRequestFailed();
  run("o3");
  EXPECT_FALSE(page->isMessageShown());
  EXPECT_FALSE(page->isLoadingShown());
  EXPECT_EQ(stack->getTopWindow(), manager->getPage(3)->getRootWindow());
  // Closing a screen takes a popup on top along.
  manager->getPage(3)->showRequestFailed();
  manager->closePage(1);
  EXPECT_EQ(history(), "2");
  EXPECT_EQ(stack->size(), 1);
  EXPECT_EQ(topBox(), nullptr);
}

namespace {

// A screen of the fixture file whose root window has the header's path.
class SsmScreen : public QVPage {
 public:
  SsmScreen() { setResource("resources/ssm_screen.res", 201); }
};

}  // namespace

// On the SSM handsets the component at child indexes 0, 2, 2 of the root
// window gets the pool's look 0xAB; a screen without that path is left alone.
TEST_F(StorePages, SsmHandsetsGetTheHeaderLookFromThePool) {
  ASSERT_TRUE(QVUtil::isSsmModel());
  ToolkitStarted toolkit;
  TResourceReader* reader = manager->getResourceReader();
  reader->removePackage(118);
  ASSERT_TRUE(reader->addFile("resources/ssm_pool.res", 0, 0));
  ASSERT_TRUE(reader->addFile("resources/ssm_screen.res", 0, 0));
  TComponentUi* look = reader->getComponentUi(0x1D8000AB, true, nullptr);
  ASSERT_NE(look, nullptr);

  TObjectRef<SsmScreen> page(new SsmScreen());
  TObjectRef<TComponent> root(reader->getComponent(page->getRootComponentId(), false));
  page->setRootWindow(dynamic_cast<TWindow*>(root.get()));
  ASSERT_NE(page->getRootWindow(), nullptr);
  TComponent* target = page->getRootWindow()->getContentPane()->getComponent(2);
  ASSERT_NE(target, nullptr);
  target = static_cast<TContainer*>(target)->getComponent(2);
  ASSERT_NE(target, nullptr);
  ASSERT_EQ(target->getTag(), 3);
  EXPECT_NE(target->getComponentUi(), look);
  page->onCreate();
  EXPECT_EQ(target->getComponentUi(), look);

  // The skeleton screens have no such path.
  run("o1");
  EXPECT_EQ(history(), "1");
  page->setRootWindow(nullptr);
}

// Hiding a popup whose result closes its screen: the page lives until the hiding is through (the sanitizer sees any
// use of it after).
TEST_F(StorePages, AScreenClosedByItsPopupsResultOutlivesTheHiding) {
  run("o1 o6");
  QVPage* page = manager->getPage(6);
  page->showRequestFailed();
  ASSERT_NE(topBox(), nullptr);
  g_closeOnPopup = true;
  page->hideMessage();
  EXPECT_FALSE(g_closeOnPopup);
  EXPECT_EQ(history(), "1");
  EXPECT_EQ(topBox(), nullptr);
}

// A page that goes while its popup is held on the stack under another window:
// the popup's closing later reaches no page.
TEST_F(StorePages, APopupOutlivingItsPageCallsNoOne) {
  TObjectRef<SsmScreen> page(new SsmScreen());
  page->showRequestFailed();
  TObjectRef<TMessageBox> box(topBox());
  ASSERT_FALSE(box.isNull());
  TObjectRef<TWindow> above(new TWindow());
  stack->push(above.get(), nullptr);
  page = nullptr;
  EXPECT_EQ(box->getNotificationHandler(), nullptr);
  stack->pop(nullptr, false);
  box->close();
  EXPECT_EQ(stack->size(), 0);
}

// The home screen's back button in its header ends the store when the home
// screen is the only one, and otherwise closes it like any screen.
TEST_F(StorePages, TheHomeBackButtonEndsTheStoreOnlyOnTheOnlyScreen) {
  struct Case {
    const char* steps;
    int shutdowns;
    const char* history;
  } cases[] = {{"o1", 1, "1"}, {"o7 o1", 0, "7"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    TearDown();
    SetUp();
    run(c.steps);
    auto* main = static_cast<QVMain*>(manager->getPage(1));
    // The home screen on show, its start-up behind it.
    main->endStartupNotice();
    // The button the common page put into the home screen's header.
    TComponent* back = main->getRootWindow()->findComponentByTag(QVCommonPage::kBackButton);
    ASSERT_NE(back, nullptr);
    TEvent e;
    e.setComponentEvent(back, kQVAction, 0);
    EXPECT_TRUE(main->handleEvent(&e));
    EXPECT_EQ(g_app->shutdowns, c.shutdowns);
    EXPECT_EQ(g_app->terminated, 0);
    EXPECT_EQ(history(), c.history);
  }
}

namespace {

// A screen on the search-bar page, of a fixture file with the three bands the
// bases fill: the search bar and top menu, the body, the header.
class BandScreen : public QVSearchBarPage {
 public:
  BandScreen(const char* file, int package) { setResource(file, package); }
  bool onAction(TEvent* e) { return onTopMenuEvent(e); }
  const TEventMapEntry* getEventMap() override {
    static constexpr TEventMapEntry kTable[] = {
        qvEntry(&BandScreen::onAction, -1, -1, kQVAction),
        qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed),
        QV_HEADER_ENTRIES,
        qvEntry(&QVSearchBarPage::onSearchSubmit, QVSearchBarPage::kSearchField, kQVEntryFinished),
        qvTableEnd()};
    return kTable;
  }
};

// A download screen that notes what the download page reports: " code/kind".
class DownloadScreen : public QVDownloadPage {
 public:
  std::string events;
  DownloadScreen() { setResource("resources/download_screen.res", 204); }
  void onDownloadEvent(int code, int kind) override {
    events += " " + std::to_string(code) + "/" + std::to_string(kind);
  }
};

QVPage* basePages(int id) {
  switch (id) {
    case 1: return new BandScreen("resources/home_screen.res", 202);
    case 3: return new BandScreen("resources/other_screen.res", 203);
    case 5: return new DownloadScreen();
    default: return nullptr;
  }
}

TComponentUi* lookOf(int id) {
  TResourceReader* reader = TResourceReader::findReaderForPackage(id);
  return reader ? reader->getComponentUi(id, true, nullptr) : nullptr;
}

TImage* imageOf(int id) {
  TResourceReader* reader = TResourceReader::findReaderForPackage(id);
  return reader ? reader->getImage(id, true, -1, -1) : nullptr;
}

// The band of a screen's content pane: 0 the search bar's, 2 the header's.
TContainer* band(QVPage* page, int index) {
  return dynamic_cast<TContainer*>(page->getRootWindow()->getContentPane()->getComponent(index));
}

std::string boundsOf(TComponent* c) {
  TRectangle r = c->getBounds();
  return std::to_string(r.getX()) + "," + std::to_string(r.getY()) + "," + std::to_string(r.getWidth()) + "," +
         std::to_string(r.getHeight());
}

}  // namespace

// The common bases over the fixture screens and a pool with their looks and images.
class StoreBases : public StorePages {
 protected:
  void SetUp() override {
    StorePages::SetUp();
    QVPageManager::destroyInstance();
    QVPageManager::setPageFactory(basePages);
    manager = QVPageManager::getInstance();
    TResourceReader* reader = manager->getResourceReader();
    reader->removePackage(118);
    for (const char* file : {"bases_pool", "rows_103", "rows_134", "rows_147"})
      ASSERT_TRUE(reader->addFile(TString((std::string("resources/") + file + ".res").c_str()), 0, 0)) << file;
    // Every look and image the cases compare with is there, each its own object.
    ASSERT_NE(lookOf(0x1D800053), lookOf(0x1D80000E));
    for (int id : {0x1D8000C1, 0x1D8000C3, 0x1D8000AB, 0x1D800084, 0x1D800053, 0x19C0000C}) ASSERT_NE(lookOf(id), nullptr);
    ASSERT_NE(imageOf(0x1D80005D), imageOf(0x1D800097));
    for (int id : {0x1D8000C7, 0x1D800077, 0x1D80005D, 0x21800017, 0x19C0000A, 0x24C00010}) ASSERT_NE(imageOf(id), nullptr);
    g_badgeCount = 0;
    g_buildTopMenu = 1;
  }

  // An action of the component of the tag on the top screen, as its window hands it on.
  bool act(int tag, int code = kQVAction) {
    QVPage* top = manager->getTopPage();
    TComponent* c = top->getRootWindow()->findComponentByTag(tag);
    EXPECT_NE(c, nullptr) << tag;
    if (!c) return false;
    TEvent e;
    e.setComponentEvent(c, code, 0);
    return top->handleEvent(&e);
  }

  TTextField* field(int id) { return static_cast<QVSearchBarPage*>(manager->getPage(id))->getSearchField(); }

  ToolkitStarted toolkit;
};

// The header's four buttons with their looks and places, the first one's look
// telling the bottom screen from the others, and the badge by the count.
TEST_F(StoreBases, TheHeaderAndTheBadge) {
  ASSERT_TRUE(QVUtil::isSsmModel());
  run("o1");
  struct Button {
    int tag, look;
    const char* bounds;
  } buttons[] = {{800, 0x1D8000C3, "0,0,120,78"},
                 {801, 0x1D8000C4, "120,0,120,78"},
                 {802, 0x1D8000AB, "240,0,120,78"},  // the SSM handsets' look
                 {803, 0x1D8000C1, "360,0,120,78"}};
  TContainer* header = band(manager->getPage(1), 2);
  ASSERT_NE(header, nullptr);
  ASSERT_EQ(header->getComponentCount(), 5);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(buttons[i].tag);
    auto* button = dynamic_cast<TButton*>(header->getComponent(i));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTag(), buttons[i].tag);
    EXPECT_TRUE(button->isFocusable());
    EXPECT_EQ(button->getComponentUi(), lookOf(buttons[i].look));
    EXPECT_EQ(boundsOf(button), buttons[i].bounds);
  }
  auto* home = static_cast<QVCommonPage*>(manager->getPage(1));
  TContainer* box = home->getBadgeBox();
  ASSERT_EQ(header->getComponent(4), box);
  EXPECT_EQ(boundsOf(box), "195,0,47,47");
  EXPECT_FALSE(box->isVisible());
  EXPECT_FALSE(box->isFocusable());
  ASSERT_NE(box->getBackground(TComponent::BG_NORMAL), nullptr);
  EXPECT_EQ(box->getBackground(TComponent::BG_NORMAL)->getImage(), imageOf(0x1D8000C7));
  EXPECT_EQ(home->getBadgeLabel()->getComponentUi(), lookOf(0x1D8000C6));
  EXPECT_EQ(home->getBadgeLabel()->getAlignment(), 18);

  // Above the bottom screen the home button has the other look.
  run("o3");
  EXPECT_EQ(band(manager->getPage(3), 2)->findComponentByTag(800)->getComponentUi(), lookOf(0x1D8000C2));

  struct Count {
    int count;
    const char* text;  // null: hidden
  } counts[] = {{0, nullptr}, {1, "1"}, {999, "999"}, {1000, "999"}, {-4, nullptr}, {12, "12"}};
  for (const Count& c : counts) {
    SCOPED_TRACE(c.count);
    g_badgeCount = c.count;
    home->onResume();
    EXPECT_EQ(box->isVisible(), c.text != nullptr);
    if (c.text) {
      EXPECT_TRUE(home->getBadgeLabel()->isVisible());
      EXPECT_EQ(std::string(home->getBadgeLabel()->getText().c_str()), c.text);
    }
  }
  // A screen built once a count is known shows it at once.
  manager->closePage(0);
  run("o3");
  EXPECT_TRUE(static_cast<QVCommonPage*>(manager->getPage(3))->getBadgeBox()->isVisible());
}

// What the count handling does with the request events, and who clears the
// mark of a count taken.
TEST_F(StoreBases, CountRepliesMarkTheCountTaken) {
  run("o1 o3");
  auto* page = static_cast<QVCommonPage*>(manager->getPage(3));
  g_badgeCountReceived = 0;
  page->onRequestEvent(QVRequestManager::kAccepted, nullptr);
  EXPECT_EQ(g_badgeCountReceived, 1);
  // Taken: an unforced request sends nothing and answers true.
  EXPECT_TRUE(page->requestBadgeCount(false));
  page->onRequestEvent(QVRequestManager::kCancelled, nullptr);
  EXPECT_EQ(g_badgeCountReceived, 0);
  // The screen's own request leaves the mark alone.
  page->setRequestWord(1);
  page->onRequestEvent(QVRequestManager::kAccepted, nullptr);
  EXPECT_EQ(g_badgeCountReceived, 0);
  page->setRequestWord(0);
  page->onRequestEvent(QVRequestManager::kAccepted, nullptr);
  ASSERT_EQ(g_badgeCountReceived, 1);
  // Every new page object clears it: closing a screen makes one.
  manager->closePage(1);
  EXPECT_EQ(g_badgeCountReceived, 0);
}

// The search bar and the top menu as built, and the marked menu item of the
// ranking screen; a screen that clears the flag goes without the menu once.
TEST_F(StoreBases, TheSearchBarAndTheTopMenu) {
  static_cast<QVGameApp*>(manager->getPage(2))->setTopMenuId(603);
  run("o1");
  TContainer* pane = band(manager->getPage(1), 0);
  ASSERT_EQ(pane->getComponentCount(), 2);
  auto* bar = static_cast<TContainer*>(pane->getComponent(0));
  auto* menu = static_cast<TContainer*>(pane->getComponent(1));
  EXPECT_EQ(boundsOf(bar), "0,0,480,84");
  EXPECT_EQ(bar->getBackground(TComponent::BG_NORMAL)->getImage(), imageOf(0x1D800001));
  EXPECT_EQ(boundsOf(menu), "0,84,480,66");
  EXPECT_EQ(menu->getBackground(TComponent::BG_NORMAL)->getImage(), imageOf(0x1D800074));

  auto* logo = dynamic_cast<TImageLabel*>(bar->findComponentByTag(609));
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->getImage(false), imageOf(0x1D800083));
  EXPECT_EQ(boundsOf(logo), "20,10,144,60");
  TTextField* search = field(1);
  ASSERT_EQ(bar->findComponentByTag(608), search);
  EXPECT_EQ(search->getMaxLength(), 20);
  EXPECT_EQ(search->getComponentUi(), lookOf(0x1D800084));
  EXPECT_EQ(boundsOf(search), "186,14,286,51");
  auto* button = dynamic_cast<TButton*>(bar->findComponentByTag(600));
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->getImage(false), imageOf(0x1D80008D));
  EXPECT_EQ(button->getImage(true), imageOf(0x1D80008E));
  EXPECT_EQ(button->getBackground(TComponent::BG_FOCUSED)->getType(), 4);
  EXPECT_EQ(button->getBackground(TComponent::BG_FOCUSABLE)->getType(), 4);

  struct Item {
    int tag, look, x;
  } items[] = {{601, 0x1D800086, 46}, {602, 0x1D800087, 154}, {603, 0x1D800088, 262}, {607, 0x1D80008A, 370}};
  ASSERT_EQ(menu->getComponentCount(), 4);
  for (int i = 0; i < 4; ++i) {
    auto* b = dynamic_cast<TButton*>(menu->getComponent(i));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTag(), items[i].tag);
    EXPECT_EQ(b->getComponentUi(), lookOf(items[i].look));
    EXPECT_EQ(boundsOf(b), std::to_string(items[i].x) + ",0,64,64");
    // Only the ranking screen's item shows its marked image.
    EXPECT_EQ(b->getImage(false) == imageOf(0x1D800077), items[i].tag == 603) << items[i].tag;
  }
  EXPECT_EQ(static_cast<QVSearchBarPage*>(manager->getPage(1))->getSelectedMenuId(), 603);

  g_buildTopMenu = 0;
  run("o3");
  EXPECT_EQ(band(manager->getPage(3), 0)->getComponentCount(), 1);
  EXPECT_EQ(g_buildTopMenu, 1);
}

// The search: blanks ask for a word 500 ms later, the developer code replaces
// the bottom screen with the developer index, a word opens the results; the
// menu items open the ranking screen of their menu and the logo goes home.
TEST_F(StoreBases, SearchBarActionsChangeTheScreens) {
  struct Case {
    const char* name;
    int tag;  // the search button, or the field's entry finished
    const char* text;
    const char* history;
  } cases[] = {
      {"blanks by the button", 600, "   ", "1 3"},
      {"blanks by the field", 608, " ", "1 3"},
      {"the developer code with blanks around", 608, "  #*#*7171*#*# ", "0"},
      {"the developer code by the button", 600, "#*#*7171*#*#", "0"},
      {"a word", 600, " tetris ", "1 10"},
      {"a word by the field", 608, "chess", "1 10"},
      {"the top menu's FUN", 602, "", "1 2"},
      {"the top menu's language", 607, "", "1 2"},
      {"the logo", 609, "", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    run("o1 o3");
    field(3)->setText(TString(c.text));
    g_app->timer2.clear();
    std::memset(&g_pendingMessage, 0, sizeof g_pendingMessage);
    // The button's action goes on to later entries; the field's entry is taken.
    EXPECT_EQ(act(c.tag, c.tag == 608 ? kQVEntryFinished : kQVAction), c.tag == 608);
    EXPECT_EQ(history(), c.history);
    if (std::string(c.history) == "1 3") {
      // Popup 3274 after 500 ms, closing by itself after 2 s; the field emptied.
      EXPECT_EQ(topBox(), nullptr);
      ASSERT_EQ(g_app->timer2.size(), 1u);
      EXPECT_EQ(g_app->timer2.back(), std::make_pair(int(QVScreenHost::kShowPending), 500));
      EXPECT_EQ(g_pendingMessage.id, 3274);
      EXPECT_EQ(g_pendingMessage.type, 1);
      EXPECT_EQ(g_pendingMessage.autoClose, 1);
      EXPECT_EQ(g_pendingMessage.autoCloseMs, 2000);
      EXPECT_EQ(std::string(g_pendingMessage.text), cp949("검색어를 입력하세요."));
      EXPECT_EQ(std::string(field(3)->getText().c_str()), "");
      manager->getTopPage()->showPendingMessage();
      ASSERT_NE(topBox(), nullptr);
      EXPECT_EQ(std::string(topBox()->getText().c_str()), cp949("검색어를 입력하세요."));
      manager->getTopPage()->hideMessage();
    } else {
      EXPECT_TRUE(g_app->timer2.empty());
    }
    if (std::string(c.history) == "1 10") {
      auto* result = static_cast<QVSearchResponse*>(manager->getPage(10));
      EXPECT_EQ(std::string(result->getKeyword().c_str()), TString(c.text).trim().c_str());
      EXPECT_EQ(result->getCategoryIndex(), 0);
    }
    if (std::string(c.history) == "1 2")
      EXPECT_EQ(static_cast<QVGameApp*>(manager->getPage(2))->getMenu(), c.tag == 602 ? 3 : 8);
    EXPECT_EQ(g_app->terminated, 0);
  }
  // Resumed by the logo; on the home screen the logo does nothing.
  TearDown();
  SetUp();
  run("o1 o3");
  g_log.clear();
  act(609);
  EXPECT_EQ(history(), "1");
  act(609);
  EXPECT_EQ(history(), "1");
  EXPECT_EQ(manager->getTopPage()->getRootWindow(), stack->getTopWindow());
  // A screen opened above empties the search field below.
  field(1)->setText(TString("abc"));
  run("o3");
  EXPECT_EQ(std::string(field(1)->getText().c_str()), "");
}

// The download page's replies: what it reports, what it keeps in "info" and
// the descriptor URL it hands the downloader.
TEST_F(StoreBases, DownloadRepliesReportAndKeepTheirFiles) {
  namespace fs = std::filesystem;
  const std::string info = home + "/info/";
  const std::string url = "http://dd.kivo.mrx:8080/dd?pid=0000012345&t=1";
  const std::string longUrl = "http://dd.kivo.mrx/" + std::string(200, 'a');
  const char* kAbsent = "(absent)";
  struct Case {
    const char* name;
    int kind;  // 0 descriptor, 1 provisioning
    bool late;
    const char* reply;  // null: a transport failure
    const char* events;
    std::string descriptor, descriptorUrl, provisioning;  // the files afterwards
  } cases[] = {
      {"a descriptor after blank lines", 0, false,
       "\r\n\r\n<dd><dd_url>http://dd.kivo.mrx:8080/dd?pid=0000012345&t=1</dd_url></dd>", " 0/0 2/0",
       "<dd><dd_url>" + url + "</dd_url></dd>", url, kAbsent},
      {"no descriptor URL", 0, false, "<dd>nothing</dd>", " 0/0 1/0", "<dd>nothing</dd>", kAbsent, kAbsent},
      {"a descriptor URL longer than is kept", 0, false, nullptr, " 0/0 1/0", "", kAbsent, kAbsent},
      {"a late reply", 0, true, "<dd_url>http://x/y</dd_url>", " 0/0 9/0", kAbsent, kAbsent, kAbsent},
      {"a transport failure", 0, false, nullptr, " 0/0 8/0", kAbsent, kAbsent, kAbsent},
      {"blank lines only", 0, false, "\r\n\n\r", " 0/0 8/0", kAbsent, kAbsent, kAbsent},
      {"provisioning accepted", 1, false, "\n<r><code>0</code></r>", " 5/1 6/1", kAbsent, kAbsent,
       "<r><code>0</code></r>"},
      {"provisioning refused", 1, false, "<r><code>3</code></r>", " 5/1 7/1", kAbsent, kAbsent,
       "<r><code>3</code></r>"},
      {"provisioning without a code", 1, false, "OK", " 5/1 7/1", kAbsent, kAbsent, "OK"},
      {"a late provisioning reply", 1, true, "<code>0</code>", " 5/1 9/1", kAbsent, kAbsent, kAbsent},
  };
  const std::string longReply = "<dd_url>" + longUrl + "</dd_url>";
  cases[2].descriptor = longReply;
  QVProductInfo product;
  product.setId("0000012345");
  run("o1 o5");
  auto* page = static_cast<DownloadScreen*>(manager->getPage(5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* f : {"DDXML.dat", "DDURL.dat", "Provisioning.dat"}) fs::remove(info + f);
    std::memcpy(g_descriptorUrl, "old", 4);
    page->events.clear();
    QVLStd_setNetworkKind(7);
    if (c.kind == 0) page->requestDescriptor(&product, "M123");
    else page->requestProvisioning("0000012345");
    EXPECT_EQ(page->getLaunchPending(), 1);
    EXPECT_EQ(page->getRequestKind(), c.kind);
    if (c.late) page->setLaunchPending(0);
    const char* reply = c.reply ? c.reply : (std::string(c.name).find("longer") != std::string::npos ? longReply.c_str() : nullptr);
    // What the session hands on: the body, or no data and a failure code.
    if (reply) page->onHttpResult(reinterpret_cast<const unsigned char*>(reply), int(std::strlen(reply)), 0, nullptr);
    else page->onHttpResult(nullptr, 0, QVSESSION_WIFI_FAILED, nullptr);
    EXPECT_EQ(page->events, c.events);
    auto file = [&](const char* name) { return fs::exists(info + name) ? hs_test::readFile(info + name) : kAbsent; };
    EXPECT_EQ(file("DDXML.dat"), c.descriptor);
    EXPECT_EQ(file("DDURL.dat"), c.descriptorUrl);
    EXPECT_EQ(file("Provisioning.dat"), c.provisioning);
    if (c.late) {
      EXPECT_STREQ(g_descriptorUrl, "old");
    } else {
      EXPECT_EQ(std::string(g_descriptorUrl), c.descriptorUrl == kAbsent ? "" : c.descriptorUrl);
    }
    if (std::string(c.events) == " 0/0 2/0") EXPECT_EQ(page->getNetworkKind(), 7);
  }
  // A request whose values cannot go into its URL is never sent: a missing reply.
  page->events.clear();
  page->requestProvisioning(std::string(300, '7').c_str());
  EXPECT_EQ(page->events, " 5/1 8/1");
  QVHttpSession::destroyInstance();
}

// The downloader starts 50 ms after it is scheduled, and only while the store
// is on top: covered, the timer runs out with nothing started and nothing
// reported, and the screen schedules it again.
TEST_F(StoreBases, TheLaunchWaitsForTheStoreOnTop) {
#ifndef UPGRADE_PEER
  GTEST_SKIP() << "no downloader stand-in in this build";
#else
  // The stand-in notes its command line and ends at once.
  ASSERT_TRUE(hs_test::install(UPGRADE_PEER, "\\VARN\\app\\l0000zeldl\\l0000zeldl.exe"));
  const std::string folder = std::string(std::getenv("VARN_HANDSET_ROOT")) + "/fs/VARN/app/l0000zeldl";
  std::ofstream(folder + "/peer.stop") << "";
  std::filesystem::remove(folder + "/peer.log");
  run("o1 o5");
  auto* page = static_cast<DownloadScreen*>(manager->getPage(5));
  std::memcpy(g_descriptorUrl, "http://dd/x", 12);
  page->showMessage(3274, 1, TString("..."), page, false, 0, false, 0);
  ASSERT_TRUE(page->isMessageShown());
  g_app->foreground = false;
  EXPECT_EQ(page->startDownloaderLaunch(), 0);
  EXPECT_TRUE(page->isLaunchScheduled());
  ASSERT_TRUE(widget_test::pumpUntil([&] { return !page->isLaunchScheduled(); }, 5000));
  EXPECT_EQ(page->events, "");
  EXPECT_TRUE(page->isMessageShown());
  EXPECT_FALSE(std::filesystem::exists(folder + "/peer.log"));

  g_app->foreground = true;
  page->startDownloaderLaunch();
  ASSERT_TRUE(widget_test::pumpUntil([&] { return !page->events.empty(); }, 5000));
  EXPECT_EQ(page->events, " 3/0");
  EXPECT_FALSE(page->isMessageShown());
  // The network kind of a page that had no descriptor reply is the cellular one.
  EXPECT_TRUE(hs_test::waitForLine(folder + "/peer.log", "args l0000dlapp CREATE_ACTION DL_CONTENTS http://dd/x 3G",
                                   60000))
      << hs_test::readFile(folder + "/peer.log");
#endif
}

// What each row kind lays out when a row is pressed and released: the looks
// (L) and images (I) of its children by index; the others stay as they were.
TEST_F(StoreBases, RowStylesRestyleTheChildrenOfTheirKind) {
  // Children 0, 2 and 3 are image labels (2 and 3 show the stars of a rating of 2), the others labels.
  constexpr int kStarNormal = 0x1D80005D, kStarFocused = 0x1D800097, kUntouched = 0x1D800083;
  auto makeRow = [&](bool markShown) {
    TObjectRef<TContainer> row(new TContainer());
    for (int i = 0; i < 6; ++i) {
      TObjectRef<TComponent> child(i == 0 || i == 2 || i == 3 ? static_cast<TComponent*>(new TImageLabel())
                                                              : new TLabel());
      row->add(child.get());
    }
    for (int i : {2, 3}) static_cast<TImageLabel*>(row->getComponent(i))->setImage(imageOf(kStarNormal), false, false);
    static_cast<TImageLabel*>(row->getComponent(0))->setImage(imageOf(kUntouched), false, false);
    row->getComponent(4)->setVisible(markShown);
    return row;
  };
  // "child:L<id>" or "child:I<id>", in child order; what the row shows after the restyle.
  auto shows = [&](TContainer* row) {
    std::string s;
    for (int i = 0; i < row->getComponentCount(); ++i) {
      TComponent* c = row->getComponent(i);
      char part[32];
      for (int id : {0x1D800053, 0x1D8000BC, 0x1D800010, 0x1D80000E, 0x1D800014, 0x19C0000C})
        if (c->getComponentUi() == lookOf(id)) {
          std::snprintf(part, sizeof part, " %d:L%X", i, id);
          s += part;
        }
      if (auto* label = dynamic_cast<TImageLabel*>(c)) {
        for (int id : {kStarNormal, kStarFocused, kUntouched, 0x21800017, 0x21800021, 0x19C00001, 0x19C0000A,
                       0x24C0000F, 0x24C00010})
          if (label->getImage(false) == imageOf(id)) {
            std::snprintf(part, sizeof part, " %d:I%X", i, id);
            s += part;
          }
      }
    }
    return s;
  };
  struct Case {
    int kind, index;
    bool markShown;
    const char *focused, *normal;
  } cases[] = {
      {0, 0, true, " 0:I1D800083 1:L1D800053 2:L1D800053 2:I1D80005D 3:I1D800097 4:L1D800053",
       " 0:I1D800083 1:L1D800053 2:L1D8000BC 2:I1D80005D 3:I1D80005D 4:L1D800010"},
      {1, 0, true, " 0:I1D800083 1:L1D800053 2:L1D800053 2:I1D80005D 3:I1D800097 4:L1D800053 5:L1D800053",
       " 0:I1D800083 1:L1D800053 2:L1D8000BC 2:I1D80005D 3:I1D80005D 4:L1D800010 5:L1D80000E"},
      {2, 0, true, " 0:I1D800083 2:I1D800097 3:L1D800053 3:I1D80005D",
       " 0:I1D800083 2:I1D80005D 3:L1D80000E 3:I1D80005D"},
      {3, 2, true, " 0:I21800021 1:L1D800053 2:I1D80005D 3:I1D80005D",
       " 0:I21800017 1:L1D80000E 2:I1D80005D 3:I1D80005D"},
      {4, 0, false, " 0:I1D800083 2:L1D800053 2:I1D80005D 3:L1D800053 3:I1D80005D",
       " 0:I1D800083 2:L1D80000E 2:I1D80005D 3:L1D80000E 3:I1D80005D"},
      {4, 0, true, " 0:I1D800083 2:L1D800053 2:I1D80005D 3:L1D800053 3:I1D80005D",
       " 0:I1D800083 2:L1D80000E 2:I1D80005D 3:L1D800014 3:I1D80005D"},
      {5, 0, true, " 0:I19C0000A 1:L1D800053 2:I1D80005D 3:I1D80005D",
       " 0:I19C00001 1:L19C0000C 2:I1D80005D 3:I1D80005D"},
      {6, 3, true, " 0:I24C00010 1:L1D800053 2:I1D80005D 3:I1D80005D",
       " 0:I24C0000F 1:L1D80000E 2:I1D80005D 3:I1D80005D"},
      // A DP number without images leaves the first child's image as it is.
      {6, 2, true, " 0:I1D800083 1:L1D800053 2:I1D80005D 3:I1D80005D",
       " 0:I1D800083 1:L1D80000E 2:I1D80005D 3:I1D80005D"},
      {7, 0, true, " 0:I1D800083 2:I1D80005D 3:I1D80005D", " 0:I1D800083 2:I1D80005D 3:I1D80005D"},
      {-1, 0, true, " 0:I1D800083 2:I1D80005D 3:I1D80005D", " 0:I1D800083 2:I1D80005D 3:I1D80005D"},
  };
  QVRowStyle style;
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind) + " index " + std::to_string(c.index));
    TObjectRef<TContainer> row(makeRow(c.markShown));
    style.applyFocused(c.kind, row.get(), c.index);
    EXPECT_EQ(shows(row.get()), c.focused);
    style.applyNormal(c.kind, row.get(), c.index);
    EXPECT_EQ(shows(row.get()), c.normal);
  }
  // A null row, and a row without the children its kind names.
  style.applyFocused(0, nullptr, 0);
  TObjectRef<TContainer> bare(new TContainer());
  for (int kind = 0; kind < QVRowStyle::kKinds; ++kind) style.applyFocused(kind, bare.get(), 1);
  EXPECT_EQ(bare->getComponentCount(), 0);
}
