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
#include "t_window_stack.h"
#include "timer_bind.h"
#include "toolkit_events.h"
#include "varn_kernel.h"
#include "varn_window.h"

using korean_text::cp949;

namespace {

using TestApp = store_test::RecordingApp;

TestApp* g_app = nullptr;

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

// A screen whose back button closes it and then looks at itself, as screens do.
class SelfClosing : public Recording<QVProductReviewList> {
 public:
  bool onBackButton(TEvent*) override {
    QVPageManager::getInstance()->closePage(1);
    g_log += " back on " + std::to_string(getPageId());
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
    for (const char* fixture : {"ssm_pool", "ssm_screen"})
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
  // The toolkit's start registers the looks' classes.
  struct Toolkit {
    Toolkit() { TJEP_Initialize(); }
    ~Toolkit() { TJEP_Finalize(); }
  } toolkit;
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
