// The home screen's start-up and loading chain: the checks that decide whether
// the store may run on this handset, the self-upgrade program's start through
// the application manager, the member's authentication, the launch target of
// the command line, and the requests that load the home lists, their images,
// the notice line and the count badge one after the other. Every failure ends
// the connection notice first, so that it never stays on screen.
#include "qv_main.h"

#include <cstring>

#include "component_ui.h"
#include "qv_connect_notice.h"
#include "qv_event_table.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_screen_host.h"
#include "qv_search_response.h"
#include "qvlstd.h"
#include "qvlstd_settings.h"
#include "qvutil.h"
#include "t_image.h"
#include "t_label.h"
#include "t_list.h"
#include "t_message_box.h"
#include "t_scroll_pane.h"

namespace {

// "USIM을 장착 후 프로그램을 실행 해 주세요.\nKivo store를 종료합니다."
const char kPopupA[] = "USIM\xC0\xBB \xC0\xE5\xC2\xF8 \xC8\xC4 \xC7\xC1\xB7\xCE\xB1\xD7\xB7\xA5\xC0\xBB \xBD\xC7\xC7\xE0 \xC7\xD8 \xC1\xD6\xBC\xBC\xBF\xE4.\nKivo store\xB8\xA6 \xC1\xBE\xB7\xE1\xC7\xD5\xB4\xCF\xB4\xD9.";
// "폰 정보를 읽어 올 수 없습니다.\nKivo store를 종료합니다."
const char kPopupB[] = "\xC6\xF9 \xC1\xA4\xBA\xB8\xB8\xA6 \xC0\xD0\xBE\xEE \xBF\xC3 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.\nKivo store\xB8\xA6 \xC1\xBE\xB7\xE1\xC7\xD5\xB4\xCF\xB4\xD9.";
// "로밍중에는 사용하실 수 없습니다.\nKivo store를 종료합니다."
const char kPopupC[] = "\xB7\xCE\xB9\xD6\xC1\xDF\xBF\xA1\xB4\xC2 \xBB\xE7\xBF\xEB\xC7\xCF\xBD\xC7 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.\nKivo store\xB8\xA6 \xC1\xBE\xB7\xE1\xC7\xD5\xB4\xCF\xB4\xD9.";
// "Kivo store 패키지가 정상적으로 설치되지 않았습니다. PC매니저 혹은 모바일 웹사이트를 통해 재설치하시기 바랍니다."
const char kPopupD[] = "Kivo store \xC6\xD0\xC5\xB0\xC1\xF6\xB0\xA1 \xC1\xA4\xBB\xF3\xC0\xFB\xC0\xB8\xB7\xCE \xBC\xB3\xC4\xA1\xB5\xC7\xC1\xF6 \xBE\xCA\xBE\xD2\xBD\xC0\xB4\xCF\xB4\xD9. PC\xB8\xC5\xB4\xCF\xC0\xFA \xC8\xA4\xC0\xBA \xB8\xF0\xB9\xD9\xC0\xCF \xC0\xA5\xBB\xE7\xC0\xCC\xC6\xAE\xB8\xA6 \xC5\xEB\xC7\xD8 \xC0\xE7\xBC\xB3\xC4\xA1\xC7\xCF\xBD\xC3\xB1\xE2 \xB9\xD9\xB6\xF8\xB4\xCF\xB4\xD9.";
// "Kivo store 회원인증에 실패했습니다.\n네트워크 접속상태를 확인하세요.\n사용 요금제에 따라 한도가\n 설정되었을 수 있습니다."
const char kPopupE[] = "Kivo store \xC8\xB8\xBF\xF8\xC0\xCE\xC1\xF5\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.\n\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xC1\xA2\xBC\xD3\xBB\xF3\xC5\xC2\xB8\xA6 \xC8\xAE\xC0\xCE\xC7\xCF\xBC\xBC\xBF\xE4.\n\xBB\xE7\xBF\xEB \xBF\xE4\xB1\xDD\xC1\xA6\xBF\xA1 \xB5\xFB\xB6\xF3 \xC7\xD1\xB5\xB5\xB0\xA1\n \xBC\xB3\xC1\xA4\xB5\xC7\xBE\xFA\xC0\xBB \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.";
// "네트웍 상태가 준비되지 않았습니다.\n잠시뒤에 다시 시도하세요."
const char kPopupF[] = "\xB3\xD7\xC6\xAE\xBF\xF7 \xBB\xF3\xC5\xC2\xB0\xA1 \xC1\xD8\xBA\xF1\xB5\xC7\xC1\xF6 \xBE\xCA\xBE\xD2\xBD\xC0\xB4\xCF\xB4\xD9.\n\xC0\xE1\xBD\xC3\xB5\xDA\xBF\xA1 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4.";
// "[ Network Error ]\nKivo store 회원인증에 실패했습니다.\n 네트워크 접속상태를 확인하세요.\n사용 요금제에 따라 한도가\n 설정되었을 수 있습니다.\n\n"
const char kPopupG[] = "[ Network Error ]\nKivo store \xC8\xB8\xBF\xF8\xC0\xCE\xC1\xF5\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.\n \xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xC1\xA2\xBC\xD3\xBB\xF3\xC5\xC2\xB8\xA6 \xC8\xAE\xC0\xCE\xC7\xCF\xBC\xBC\xBF\xE4.\n\xBB\xE7\xBF\xEB \xBF\xE4\xB1\xDD\xC1\xA6\xBF\xA1 \xB5\xFB\xB6\xF3 \xC7\xD1\xB5\xB5\xB0\xA1\n \xBC\xB3\xC1\xA4\xB5\xC7\xBE\xFA\xC0\xBB \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.\n\n";
// "회원이 아닙니다.\n회원가입을 해주세요."
const char kPopupH[] = "\xC8\xB8\xBF\xF8\xC0\xCC \xBE\xC6\xB4\xD5\xB4\xCF\xB4\xD9.\n\xC8\xB8\xBF\xF8\xB0\xA1\xC0\xD4\xC0\xBB \xC7\xD8\xC1\xD6\xBC\xBC\xBF\xE4.";
// "회원인증에 실패했습니다.\nKivo store 웹사이트\n("
const char kPopupIStart[] = "\xC8\xB8\xBF\xF8\xC0\xCE\xC1\xF5\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.\nKivo store \xC0\xA5\xBB\xE7\xC0\xCC\xC6\xAE\n(";
// ")에서\n가입후 이용해주세요.\n\n"
const char kPopupIEnd[] = ")\xBF\xA1\xBC\xAD\n\xB0\xA1\xC0\xD4\xC8\xC4 \xC0\xCC\xBF\xEB\xC7\xD8\xC1\xD6\xBC\xBC\xBF\xE4.\n\n";
// "Kivo store 회원인증에 실패했습니다.\n네트워크 접속상태를 확인하세요.\n사용 요금제에 따라 한도가 \n설정되었을 수 있습니다."
const char kPopupJ[] = "Kivo store \xC8\xB8\xBF\xF8\xC0\xCE\xC1\xF5\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xDF\xBD\xC0\xB4\xCF\xB4\xD9.\n\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xC1\xA2\xBC\xD3\xBB\xF3\xC5\xC2\xB8\xA6 \xC8\xAE\xC0\xCE\xC7\xCF\xBC\xBC\xBF\xE4.\n\xBB\xE7\xBF\xEB \xBF\xE4\xB1\xDD\xC1\xA6\xBF\xA1 \xB5\xFB\xB6\xF3 \xC7\xD1\xB5\xB5\xB0\xA1 \n\xBC\xB3\xC1\xA4\xB5\xC7\xBE\xFA\xC0\xBB \xBC\xF6 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.";

constexpr int kPopupShowMs = 3000;
// The trial size in onCreate, 10 × 1024 × 1024 bytes; the block is freed again as soon as it was
// obtained.
constexpr int kMemoryTrialBytes = 10485760;
// Posted to the screen host, after kRetryDelayMs, when the trial allocation in onCreate fails.
constexpr int kMemoryErrorEvent = 20483;
// The delay of the memory error event in onCreate and of the retry event that popup result 3 posts
// in onPopupResult.
constexpr int kRetryDelayMs = 500;
// Compared with the request manager's last error when the user-status request fails: this one
// selects popup 'F'.
constexpr int kNoNetworkError = -1028;
// On this error, onReplyFailed shows no popup of its own and answers 1, so the base page handles
// the event.
constexpr int kWifiError = -1019;
// Only this code makes showNetworkError end the start-up notice before the base shows the error.
constexpr int kNetworkCutError = -1020;
// The category code of each search category index.
constexpr int kCategoryCodes[] = {0, 1, 3, 4, 8};
// The longest product id a record keeps.
constexpr size_t kMaxProductId = sizeof(QVItemInfo::m_id) - 1;
// The web site named in the refusal of a member of another carrier, unless the store's settings say otherwise.
constexpr const char* kDefaultWebSiteHost = "www.kivostore.example";

// Shorthands for the two singletons that every page switch and request in this file goes through.
QVPageManager* pages() { return QVPageManager::getInstance(); }
QVRequestManager* requests() { return QVRequestManager::getInstance(); }

// Does nothing when there is no screen host.
void shutdownStore() {
  if (QVScreenHost* host = QVScreenHost::get()) host->shutdown();
}

}  // namespace

// The resource number 104 is the one the event table's resourceId(104, …) entries refer to. The
// timer runs this page's onTimer, which ends the wait for the upgrade program.
QVMain::QVMain() {
  setResource("resources/QVMain.res", 104);
  m_upgradeWait = new TTimer(false);
  m_upgradeWait->setRunnable(this);
}

// The timer is stopped first so that it cannot fire into a page being torn down. The notice and
// the launch item are plain pointers this page owns, so they are deleted here.
QVMain::~QVMain() {
  if (m_upgradeWait->isRunning()) m_upgradeWait->resetTimer();
  releaseMessages();
  delete m_connectNotice;
  delete m_launchItem;
}

const TEventMapEntry* QVMain::getEventMap() {
  // Each entry binds a handler to a component id or id range and an event kind; qvTableEnd closes
  // the table. The popup range 3260–3281 includes kPopupAuthFailed, kPopupNoNotice and
  // kPopupNotMember, and the row range starts at kRowTag.
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVMain::onAction, -1, -1, kQVAction),
      qvEntry(&QVMain::onItemChosen, resourceId(104, 0x0F), kQVItemChosen),
      qvEntry(&QVSearchBarPage::onSearchSubmit, 608, kQVEntryFinished),
      qvEntry(&QVMain::onPopupResult, 3260, 3281, kQVPopupClosed),
      qvEntry(&QVMain::onRowFocused, 3000, 4000, kQVPressed),
      qvEntry(&QVMain::onRowUnfocused, 3000, 4000, kQVReleased),
      QV_HEADER_ENTRIES,
      qvEntry(&QVMain::onListMoved, resourceId(104, 0x0F), kQVRowsChanged),
      qvEntry(&QVMain::onScrollEnded, resourceId(104, 0x08), kQVChanged),
      qvTableEnd()};
  return kTable;
}

// 'I' is not here, because showChainPopup builds that text around a host name. Any other unknown
// letter gives an empty string.
const char* QVMain::popupText(char which) {
  switch (which) {
    case 'A': return kPopupA;
    case 'B': return kPopupB;
    case 'C': return kPopupC;
    case 'D': return kPopupD;
    case 'E': return kPopupE;
    case 'F': return kPopupF;
    case 'G': return kPopupG;
    case 'H': return kPopupH;
    case 'J': return kPopupJ;
    default: return "";
  }
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVMain::onCreate() {
  // The layout must exist before the tab background is set and before the root window is hidden
  // below. m_startupNotice stays 1 until endStartupNotice clears it.
  buildLayout();
  m_listMode = 0;
  m_currentTab = 3;
  m_startupNotice = 1;
  if (QVScreenHost* host = QVScreenHost::get()) {
    // The arguments are copied into TStrings so the c_str() pointers in argv stay valid while
    // getLaunchTarget reads them. With a count of 0, both arrays are null and the loop is skipped.
    int count = host->getLaunchArgumentCount();
    TString* texts = count > 0 ? new TString[count] : nullptr;
    const char** argv = count > 0 ? new const char*[count] : nullptr;
    for (int i = 0; i < count; ++i) {
      texts[i] = host->getLaunchArgument(i);
      argv[i] = texts[i].c_str();
    }
    m_launchTarget = QVUtil::getLaunchTarget(count, argv);
    delete[] argv;
    delete[] texts;
  }
  // Tab 3 matches m_currentTab as set just above.
  setTabBackground(3);
  // The store needs room for its lists and images; without it the application shows its low-memory text.
  void* trial = QVLStd_malloc(kMemoryTrialBytes);
  if (!trial) {
    if (QVScreenHost* host = QVScreenHost::get()) host->postDelayedEvent(kMemoryErrorEvent, kRetryDelayMs);
  } else {
    QVLStd_free(trial);
    if (TWindow* root = getRootWindow()) root->setVisible(false);
    if (!m_connectNotice) m_connectNotice = new QVConnectNotice();
  }
  // The base's onCreate runs last, after the launch target and the notice are in place.
  QVSearchBarPage::onCreate();
}

// Start-up popups use kPopupFatal and pass kPopupShowMs with the flag set to true. The chain
// popups pass 0 and false in the same places.
void QVMain::showStartupPopup(char which, int delayMs) {
  showMessage(kPopupFatal, 1, TString(popupText(which)), this, true, kPopupShowMs, false, delayMs);
}

// A missing, empty or non-positive setting falls back to kUpgradeWaitMs. For example, "5000" waits
// 5000 ms, while "-1" waits 30000 ms.
int QVMain::upgradeWaitMs() const {
  char text[16];
  if (!QVLStd_readStoreSetting("UpgradeWaitMs", text, sizeof text) || !text[0]) return kUpgradeWaitMs;
  int ms = QVLStd_atoi(text);
  return ms > 0 ? ms : kUpgradeWaitMs;
}

void QVMain::onResume() {
  // The upgrade program answered (or its time ran out): the wait is over.
  if (m_upgradeWait->isRunning()) m_upgradeWait->resetTimer();
  m_firstRow = 0;
  // Restores the last row that onAppPause saved for this tab.
  m_lastRow = m_savedLastRow[m_currentTab];
  // Each check runs only when the ones before it passed.
  const char* phone = QVUtil::getPhoneNumber();
  const size_t phoneLength = phone ? std::strlen(phone) : 0;
  const char* model = nullptr;
  if (phoneLength != 10 && phoneLength != 11) {
    showStartupPopup('A', 800);
  } else if (!(model = QVUtil::getModelCode()) || std::strlen(model) != 4) {
    showStartupPopup('B', 700);
  } else if (QVLStd_isRoaming()) {
    showStartupPopup('C', 800);
  } else {
    // endStartupNotice deletes the notice, so this block runs only at the first resume that passes
    // the checks. When the upgrade program cannot be started, the code falls through and loads at
    // once.
    if (m_connectNotice && !m_connectNotice->isShown()) {
      m_connectNotice->show();
      if (!QVLStd_hasUpgrader()) {
        endStartupNotice();
        showStartupPopup('D', 800);
        return;
      }
      if (QVLStd_systemCommand("l0000rw000", 0, nullptr, 0) == QVLSTD_OK) {
        // The loading goes on when the upgrade program reports back, or when it stays silent too long.
        m_upgradeWait->setTimer(upgradeWaitMs(), nullptr);
        return;
      }
    }
    // When a late answer finds requests already active, the chain is under way: the flag is
    // cleared and nothing is sent again.
    if (m_upgradeAnswerLate && requests()->isActive()) {
      m_upgradeAnswerLate = 0;
    } else if (isDataIncomplete()) {
      // Before authentication, the user status is requested. After it, a launch target that opened
      // a screen returns here and skips the base onResume. Otherwise followLaunchTarget has
      // started the home lists.
      if (!m_authenticated) {
        requestUserStatus();
      } else if (followLaunchTarget()) {
        return;
      }
    }
  }
  QVSearchBarPage::onResume();
}

// When the timer fires, m_connectNotice is still shown, so onResume skips the upgrade step and
// goes on to load.
void QVMain::onTimer(void*) {
  // As when the upgrade program says the store may go on.
  m_upgradeAnswerLate = 1;
  onResume();
}

bool QVMain::isDataIncomplete() const {
  // Any missing or still-incomplete message means incomplete. Otherwise the data is incomplete
  // only while both image lists exist and fewer images are shown than m_lastRow, for example 4
  // shown of last row 9.
  for (QVMessage* m : {m_homeLists, m_bannerImages, m_itemImages, m_noticeList})
    if (!m || m->isIncomplete()) return true;
  return m_bannerItems && m_rowItems && m_imagesShown < m_lastRow;
}

void QVMain::onClose() {
  // Stops the upgrade wait and frees the chain's messages before the base closes the page.
  if (m_upgradeWait->isRunning()) m_upgradeWait->resetTimer();
  releaseMessages();
  QVSearchBarPage::onClose();
}

void QVMain::onPause() { QVSearchBarPage::onPause(); }

void QVMain::onRetry() {
  // The failed step is rerun based on m_requestStage. At the item-image stage, an empty product
  // list skips straight to the notices. kStageDone does nothing.
  hideMessage();
  switch (m_requestStage) {
    case kStageUserStatus:
      requestUserStatus();
      break;
    case kStageHomeLists:
      requestHomeLists();
      break;
    case kStageItemImages:
      if (!loadItemImages()) requestNotices();
      break;
    case kStageNotices:
      requestNotices();
      break;
    case kStageBadge:
      requestBadgeCount(true);
      break;
    default:
      break;
  }
}

void QVMain::onAppResume() {
  // The notice's animation follows the application's pause and resume only while the start-up
  // notice mode is on.
  if (m_connectNotice && m_startupNotice) m_connectNotice->startAnimation();
}

void QVMain::onAppPause() {
  if (m_connectNotice && m_startupNotice) m_connectNotice->stopAnimation();
  // Saves the tab's last row so that onResume can restore it.
  m_firstRow = 0;
  m_savedLastRow[m_currentTab] = m_lastRow;
}

void QVMain::showNetworkError(int code) {
  if (code == kNetworkCutError && m_startupNotice && m_connectNotice) endStartupNotice();
  QVSearchBarPage::showNetworkError(code);
}

// The answer is true exactly while the start-up notice mode is on, whatever the key.
bool QVMain::handleKey(TEvent*) { return m_startupNotice != 0; }

void QVMain::onBadgeCount(int event, int word) {
  // Only an accepted badge reply with word 0 marks the chain done.
  if (event == QVRequestManager::kAccepted && word == 0) m_requestStage = kStageDone;
}

bool QVMain::onHomeButton(TEvent*) {
  // The history is cut back to the root before page 22 opens on top of it.
  pages()->backToRoot(0);
  pages()->openPage(22);
  return true;
}

bool QVMain::onMyPageButton(TEvent*) {
  pages()->openPage(15);
  return true;
}

bool QVMain::onSearchButton(TEvent*) {
  // The search page opened depends on the handset model.
  pages()->openPage(QVUtil::isSsmModel() ? 37 : 9);
  return true;
}

bool QVMain::onBackButton(TEvent*) {
  // With at most one page in the history, there is nothing to go back to, so the store shuts down.
  if (pages()->getPageCount() <= 1) {
    shutdownStore();
  } else {
    pages()->closePage(1);
  }
  return true;
}

void QVMain::endStartupNotice() {
  // The flag makes the visible part run once. The root window hidden in onCreate is shown and
  // repainted. The notice is deleted on every call, so later calls only clear a null pointer.
  if (m_startupNotice) {
    m_startupNotice = 0;
    // Hiding takes the top window off the stack: only a notice on screen may go.
    if (m_connectNotice && m_connectNotice->isShown()) m_connectNotice->hide();
    if (TWindow* root = getRootWindow()) {
      root->setVisible(true);
      root->repaint();
    }
  }
  delete m_connectNotice;
  m_connectNotice = nullptr;
}

// ---- the launch target ----------------------------------------------------------------------------------------

bool QVMain::followLaunchTarget() {
  // The target is set to kLaunchNone before acting, so each launch target is followed once. The
  // return value is true only when the search or product branch was taken.
  QVScreenHost* host = QVScreenHost::get();
  auto argument = [host](int index) { return host ? host->getLaunchArgument(index) : TString(); };
  switch (m_launchTarget) {
    case kLaunchSearch: {
      m_launchTarget = kLaunchNone;
      // The index comes from outside: one outside the categories searches them all.
      int index = QVLStd_atoi(argument(2).c_str());
      if (index < 0 || index > 4) index = 0;
      if (auto* search = dynamic_cast<QVSearchResponse*>(pages()->getPage(10))) {
        search->setCategoryIndex(index);
        search->setCategoryCode(kCategoryCodes[index]);
        search->setKeyword(argument(3));
      }
      pages()->openPage(10);
      return true;
    }
    case kLaunchProduct: {
      m_launchTarget = kLaunchNone;
      // An id that is empty or longer than kMaxProductId opens nothing, yet the method still
      // returns true, so the caller does not continue.
      TString id = argument(2);
      // An id longer than a record keeps names no product: nothing opens.
      if (id.length() > 0 && static_cast<size_t>(id.length()) <= kMaxProductId) {
        // Only one launch item is kept; the previous one is deleted first.
        delete m_launchItem;
        m_launchItem = new QVBannerInfo("test", id.c_str(), QVLStd_atoi(argument(3).c_str()));
        if (auto* detail = dynamic_cast<QVProductDetail*>(pages()->getPage(5))) detail->setSingleItem(m_launchItem, "HOME");
        pages()->openPage(5);
      }
      return true;
    }
    case kLaunchUpdate:
      // Returns false, so onResume still runs the base's onResume after the page opens.
      m_launchTarget = kLaunchNone;
      pages()->openPage(15);
      return false;
    default:
      // Covers kLaunchNone and every target not handled above: the normal home loading.
      requestHomeLists();
      return false;
  }
}

// ---- the requests of the chain ------------------------------------------------------------------------------

void QVMain::replaceMessage(QVMessage*& slot, int kind) {
  // Releases the old message. A negative kind, as in requestHomeLists and loadBannerImages, just
  // empties the slot.
  if (slot) QVRequestManager::releaseMessage(slot);
  slot = kind >= 0 ? QVRequestManager::createMessage(kind) : nullptr;
}

void QVMain::releaseMessages() {
  // The record-list pointers come from these messages, so they are nulled together with them.
  for (QVMessage** slot : {&m_userStatus, &m_homeLists, &m_bannerImages, &m_itemImages, &m_noticeList}) {
    if (*slot) QVRequestManager::releaseMessage(*slot);
    *slot = nullptr;
  }
  m_banners = m_products = m_bannerItems = m_rowItems = m_notices = nullptr;
}

bool QVMain::sendOrReport(QVMessage* message, bool endNotice) {
  // The listener is set before sending, so the request events reach this page. A null message,
  // from a failed creation, is reported the same way as a failed send.
  requests()->setListener(this, message);
  if (message && requests()->send(message)) return true;
  if (endNotice) endStartupNotice();
  showRequestFailed();
  return false;
}

void QVMain::requestUserStatus() {
  // The stage is set first, because onRequestEvent's handlers decide what a reply means by
  // m_requestStage.
  m_requestStage = kStageUserStatus;
  replaceMessage(m_userStatus, qvproto::kUserStatus);
  sendOrReport(m_userStatus, true);
}

void QVMain::requestHomeLists() {
  m_requestStage = kStageHomeLists;
  // On a repeated load, such as a tab change, the old lists, images, rows and "more" row are
  // cleared and repainted before the new request.
  if (m_homeLists) {
    replaceMessage(m_homeLists, -1);
    replaceMessage(m_bannerImages, -1);
    replaceMessage(m_itemImages, -1);
    m_banners = m_products = m_bannerItems = m_rowItems = nullptr;
    if (!m_moreRow.isNull()) m_moreRow->setVisible(false);
    clearList();
    if (TWindow* root = getRootWindow()) root->repaint();
  }
  m_imagesShown = 0;
  replaceMessage(m_homeLists, qvproto::kHomeBanners);
  if (m_homeLists) {
    // Tab 2 is sent as 7; the other tabs are sent as their own number.
    m_homeLists->setParam2(m_currentTab == 2 ? 7 : m_currentTab);
    m_homeLists->setParam3(3);
    m_homeLists->setParam4(50);
  }
  sendOrReport(m_homeLists, true);
}

void QVMain::loadBannerImages() {
  // Only builds the request. The caller in onReplyAccepted sends it.
  replaceMessage(m_bannerImages, -1);
  m_bannerImages = QVRequestManager::createImageRequestForList(m_banners);
  m_bannerItems = m_bannerImages ? m_bannerImages->getItemList() : nullptr;
}

bool QVMain::loadItemImages() {
  // Returns false when there are no products to request images for or the send fails, so callers
  // then go on to the notices.
  m_requestStage = kStageItemImages;
  replaceMessage(m_itemImages, -1);
  m_itemImages = QVRequestManager::createImageRequestForList(m_products);
  m_rowItems = m_itemImages ? m_itemImages->getItemList() : nullptr;
  if (!m_itemImages) return false;
  // Sent as a batch that begins at the first row; it is stopped at the last row as its images arrive.
  requests()->setListener(this, m_itemImages);
  return requests()->send(m_itemImages) != 0;
}

void QVMain::requestNotices() {
  // Notices already shown end the chain here: the notice ends, the listener is cleared and the
  // loading indicator is hidden.
  if (m_noticesPresent) {
    endStartupNotice();
    requests()->clearListener();
    hideLoading();
    return;
  }
  m_requestStage = kStageNotices;
  replaceMessage(m_noticeList, qvproto::kNoticeList);
  if (m_noticeList) {
    m_noticeList->setParam2(1);
    m_noticeList->setParam3(10);
  }
  sendOrReport(m_noticeList, false);
}

// ---- the request events -------------------------------------------------------------------------------------

void QVMain::onRequestEvent(int event, void* context) {
  // Badge-count replies belong to the base page. An answer of 0 below keeps the event from
  // QVPage's own handling.
  auto* message = static_cast<QVMessage*>(context);
  if (message && message->kind == qvproto::kBadgeCount) {
    QVSearchBarPage::onRequestEvent(event, context);
    return;
  }
  int answer = 1;
  switch (event) {
    case QVRequestManager::kPosted:
      // During the start-up notice, the notice stands in for the loading indicator.
      if (!m_startupNotice) showLoading(0);
      else if (m_connectNotice) m_connectNotice->show();
      break;
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kFailed:
      answer = onReplyFailed(event, message);
      break;
    case QVRequestManager::kAccepted:
      answer = onReplyAccepted(message);
      break;
    case QVRequestManager::kImageStep:
      answer = onImageStep(message);
      break;
    case QVRequestManager::kCancelled:
      answer = onCancelled(message);
      break;
    case QVRequestManager::kRefused:
      // Handled only when the user-status message exists.
      if (m_userStatus) answer = onServerStatus();
      break;
    default:
      break;
  }
  if (answer != 0) QVPage::onRequestEvent(event, context);
}

int QVMain::onReplyAccepted(QVMessage* message) {
  switch (m_requestStage) {
    case kStageUserStatus: {
      QVMemberInfo* member = requests()->member();
      // A member with status 2 is sent to page 14 and the chain stops.
      if (member && member->m_userStatus == 2) {
        endStartupNotice();
        pages()->openPage(14);
        return 0;
      }
      m_authenticated = 1;
      const int target = m_launchTarget;
      // Launch targets take over the screen, so the notice ends first. Only the product target
      // lets the base also handle the event.
      if (target == kLaunchSearch || target == kLaunchProduct || target == kLaunchUpdate) endStartupNotice();
      followLaunchTarget();
      return target == kLaunchProduct ? 1 : 0;
    }
    case kStageHomeLists: {
      endStartupNotice();
      showLoading(0);
      auto* lists = static_cast<QVBannerListMessage*>(message == m_homeLists ? m_homeLists : nullptr);
      m_banners = lists ? lists->getBannerList() : nullptr;
      m_products = lists ? lists->getProductList() : nullptr;
      if (!m_list.isNull()) m_list->setVisible(true);
      showListMode(m_listMode);
      loadBannerImages();
      // Banner images are sent first. If there are none, item images are sent. If those are also
      // empty, the notices are requested unless they are already present.
      requests()->setListener(this, m_bannerImages);
      if (m_bannerImages && requests()->send(m_bannerImages)) return 1;
      requests()->clearListener();
      if (loadItemImages()) return 1;
      requests()->clearListener();
      hideLoading();
      if (!m_noticesPresent) requestNotices();
      return 1;
    }
    case kStageNotices:
      // After the notices come the badge count.
      requests()->clearListener();
      showNotices(message);
      m_requestStage = kStageBadge;
      requestBadgeCount(true);
      return 1;
    default:
      return 1;
  }
}

int QVMain::onImageStep(QVMessage* message) {
  if (!message) return 1;
  // The message's page count is the position its image batch has reached.
  const int index = message->getPageCount();
  // Stops the item images once the batch passes the last row the list needs, and moves on.
  if (m_requestStage == kStageItemImages && index > m_lastRow) {
    requests()->clearListener();
    requestNotices();
    return 1;
  }
  if (m_requestStage == kStageHomeLists) placeBannerImage(index);
  else if (m_requestStage == kStageItemImages) placeRowImage(index);
  // A single image request moves on to the notices after its one image.
  if (message->kind == qvproto::kImageRequest) {
    requestNotices();
    return 1;
  }
  if (m_requestStage == kStageItemImages) {
    QVRecordList* items = message->getItemList();
    const int count = items ? items->getCount() : 0;
    // For example, with m_lastRow 9 and 20 items, the chain moves on at index 9. With 5 items, it
    // moves on at index 4, which is count − 1.
    if (index == m_lastRow) {
      message->setPageCount(count);
      requests()->clearListener();
      requestNotices();
    } else if (index >= count - 1) {
      requests()->clearListener();
      requestNotices();
    }
  } else if (m_requestStage == kStageHomeLists) {
    const int banners = m_banners ? m_banners->getCount() : 0;
    // After the last banner's image, the item images start. If there are none, the chain goes to
    // the notices.
    if (index == banners - 1) {
      requests()->clearListener();
      if (!loadItemImages()) {
        requests()->clearListener();
        requestNotices();
      }
    }
  }
  return 1;
}

int QVMain::onCancelled(QVMessage* message) {
  requests()->clearListener();
  endStartupNotice();
  // A cancelled list request, as opposed to an image request, leaves the default banner (when no
  // image was shown) and the empty list.
  if (m_requestStage == kStageHomeLists && message && message->kind != qvproto::kImageRequest &&
      message->kind != qvproto::kImageBatch) {
    if (m_imagesShown == 0) showDefaultBanner();
    showEmptyList();
  } else if (m_requestStage == kStageUserStatus) {
    // Returns before showNoticeFailure; popup 'E' takes over.
    showChainPopup('E');
    return 0;
  } else if (m_requestStage == kStageNotices) {
    m_noticesPresent = 0;
  }
  showNoticeFailure();
  return 1;
}

int QVMain::onReplyFailed(int event, QVMessage* message) {
  endStartupNotice();
  // Only a failed non-image message is reset.
  if (event == QVRequestManager::kFailed && message && message->kind != qvproto::kImageRequest &&
      message->kind != qvproto::kImageBatch)
    message->reset();
  requests()->clearListener();
  hideLoading();
  switch (m_requestStage) {
    case kStageHomeLists:
      // A list reply that was not accepted shows the empty mode and still loads the notices.
      if (event == QVRequestManager::kNotAccepted) {
        showListMode(kModeEmpty);
        requestNotices();
        return 0;
      }
      requestNotices();
      return 1;
    case kStageUserStatus:
      // Not accepted → popup 'E'. No network → 'F'. Wi-Fi error → left to the base. Anything else
      // → 'G'.
      if (event == QVRequestManager::kNotAccepted) {
        showChainPopup('E');
        return 0;
      }
      if (requests()->lastError() == kNoNetworkError) {
        showChainPopup('F');
        return 0;
      }
      if (requests()->lastError() == kWifiError) return 1;
      showChainPopup('G');
      return 0;
    case kStageNotices:
      showNoticeFailure();
      // A notice failure does not stop the chain: the badge is still requested.
      m_requestStage = kStageBadge;
      requestBadgeCount(true);
      return 0;
    default:
      return 1;
  }
}

int QVMain::onServerStatus() {
  const int status = requests()->lastStatus();
  endStartupNotice();
  // These two statuses mean not a member; the popup depends on whether the member is on another
  // carrier. Every other status gets 'J'.
  if (status == 2007 || status == 2204) showChainPopup(QVUtil::isOtherCarrier() ? 'I' : 'H');
  else showChainPopup('J');
  return 0;
}

void QVMain::showChainPopup(char which) {
  // The letter picks the popup id and delay. 'I' has no entry because its text includes the web
  // site host. Letters without an entry, other than 'I', show nothing.
  static const struct {
    char which;
    int id;
    int delayMs;
  } kPopups[] = {{'E', kPopupAuthFailed, 0}, {'F', kPopupFatal, 700}, {'G', kPopupAuthFailed, 700},
                 {'H', kPopupNotMember, 0}, {'J', kPopupAuthFailed, 0}};
  for (const auto& p : kPopups)
    if (p.which == which) {
      showMessage(p.id, 1, TString(popupText(which)), this, false, 0, false, p.delayMs);
      return;
    }
  if (which != 'I') return;
  char host[128];
  // A missing or empty "WebSiteHost" setting falls back to kDefaultWebSiteHost. snprintf truncates
  // the text to kTextSize.
  if (!QVLStd_readStoreSetting("WebSiteHost", host, sizeof host) || !host[0])
    QVLStd_copyText(host, sizeof host, kDefaultWebSiteHost);
  char text[QVPendingMessage::kTextSize];
  QVLStd_snprintf(text, sizeof text, "%s%s%s", kPopupIStart, host, kPopupIEnd);
  showMessage(kPopupFatal, 1, TString(text), this, false, 0, false, 0);
}

bool QVMain::onPopupResult(TEvent* event) {
  // A component that is not a message box gives result 0, which none of the cases below acts on.
  TComponent* box = event ? event->getComponent() : nullptr;
  if (!box) return false;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  const int result = messageBox ? messageBox->getResult() : 0;
  switch (box->getTag()) {
    case kPopupNetwork:
      // Result 3 retries after kRetryDelayMs; result 4 shows the default banner and the empty
      // list.
      if (result == 3) {
        if (QVScreenHost* host = QVScreenHost::get()) host->postDelayedEvent(QVScreenHost::kRetry, kRetryDelayMs);
      } else if (result == 4) {
        showListMode(kModeDefaultAndEmpty);
      }
      break;
    case kPopupProtocol:
      if (result == 1) showListMode(kModeEmpty);
      break;
    case kPopupServer:
    case kPopupAuthFailed:
      // Server and authentication failures end the store.
      shutdownStore();
      break;
    case kPopupNotMember:
      // The stage is reset to the home lists before the join page opens.
      m_requestStage = kStageHomeLists;
      pages()->openPage(11);
      if (TWindow* root = getRootWindow()) root->repaint();
      break;
    default:
      break;
  }
  // Every popup result also goes to the base's onMessageResult.
  return onMessageResult(event);
}
