// The store's application object: its services, application events, keys, cover handling and end.
#include "qv_application.h"

#include "jeppl_system.h"
#include "qv_http_session.h"
#include "qv_image_cache.h"
#include "qv_page.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_request_manager.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "t_component.h"
#include "t_message_box.h"
#include "t_window.h"
#include "t_window_stack.h"


unsigned char g_appForeground = 1;
unsigned char g_partialCover = 0;

namespace {

// Created on first use by getInstance and cleared only by the destructor of that same object, so
// existingInstance can return null before start-up and after teardown.
QVApplication* g_application = nullptr;

// Default capacity of the argument list, and the size it grows from when it has no storage.
constexpr int kInitialArguments = 5;
constexpr int kWifi = 7;
constexpr int kHomePage = 1;
constexpr int kLockPage = 7;
constexpr int kNetworkCutCode = -1020;
const char kAppId[] = "M100S00301";
const char kVersion[] = "1.18.00";
const char kTitle[] = "Kivo store";

}  // namespace

// A capacity of zero or less falls back to kInitialArguments, so the list starts with storage
// whatever it is given.
QVStringList::QVStringList(int capacity)
    : m_capacity(0), m_count(0), m_items(nullptr) {
  resize(capacity > 0 ? capacity : kInitialArguments);
}

QVStringList::~QVStringList() { delete[] m_items; }

// Callers pass a capacity of at least m_count, since all m_count items are copied across before
// the old array is freed; on failure the old array and capacity are kept.
bool QVStringList::resize(int capacity) {
  TString* fresh = new TString[static_cast<size_t>(capacity)];  // the toolkit class gives null when out of memory
  if (!fresh) return false;
  for (int i = 0; i < m_count; ++i) fresh[i] = m_items[i];
  delete[] m_items;
  m_items = fresh;
  m_capacity = capacity;
  return true;
}

// Storage is rebuilt at the initial capacity rather than left empty, so a cleared list can take
// inserts without a first allocation.
void QVStringList::clear() {
  delete[] m_items;
  m_items = nullptr;
  m_count = 0;
  m_capacity = 0;
  resize(kInitialArguments);
}

// An index equal to m_count appends; a full list doubles first, for example capacity 5 with 5
// items grows to 10. Items shift from the end backwards so none is overwritten before it moves.
// Returns the index, or -1 on a bad index or failed growth.
int QVStringList::insertAt(int index, const TString& text) {
  if (index < 0 || index > m_count) return -1;
  if (m_count >= m_capacity && !resize(m_capacity > 0 ? m_capacity * 2 : kInitialArguments)) return -1;
  for (int i = m_count; i > index; --i) m_items[i] = m_items[i - 1];
  m_items[index] = text;
  ++m_count;
  return index;
}

// An index out of range gives an empty string rather than failing.
TString QVStringList::getAt(int index) const {
  if (index < 0 || index >= m_count) return TString();
  return m_items[index];
}

QVApplication* QVApplication::getInstance() {
  if (!g_application) g_application = new QVApplication();
  return g_application;
}

QVApplication* QVApplication::existingInstance() { return g_application; }

// Replaces any earlier arguments. A null argv gives an empty list, and a null entry is stored as
// an empty string so the count still matches argc.
QVApplication* QVApplication::setLaunchArguments(int argc, char** argv) {
  QVApplication* app = getInstance();
  app->m_arguments->clear();
  for (int i = 0; i < argc && argv; ++i) app->m_arguments->append(TString(argv[i] ? argv[i] : ""));
  return app;
}

// Every timer runs this object, so a posted code comes back through onTimer. The application also
// installs itself as the screen host.
QVApplication::QVApplication() : m_arguments(new QVStringList(kInitialArguments)) {
  for (TTimer*& timer : m_timers) {
    timer = new TTimer();
    timer->setRunnable(this);
  }
  setExitWhenEmpty(true);
  QVScreenHost::install(this);
}

// releaseServices runs first, so exchanges, timers and the open message stop before the services
// they use are destroyed. Each timer is reset before deletion so none fires into a freed object.
QVApplication::~QVApplication() {
  releaseServices();
  if (QVScreenHost::get() == this) QVScreenHost::install(nullptr);
  if (m_pageManager) QVPageManager::destroyInstance();
  m_pageManager = nullptr;
  // The request manager leaves the session on its way out, so it goes first.
  if (m_requestManager) QVRequestManager::destroyInstance();
  if (m_session) QVHttpSession::destroyInstance();
  if (m_imageCache) QVImageCache::destroyInstance();
  m_requestManager = nullptr;
  m_session = nullptr;
  m_imageCache = nullptr;
  for (TTimer*& timer : m_timers) {
    timer->resetTimer();
    delete timer;
    timer = nullptr;
  }
  delete m_arguments;
  if (g_application == this) g_application = nullptr;
}

// Order matters. The base start runs first, then the system layer is readied, then the first page
// is opened once all four services exist.
void QVApplication::start() {
  TApplication::start();
  QVUtil::makeInfoFolder();
  QVLStd_systemCommand(kAppId, 5, nullptr, 0);
  QVUtil::saveVersion(kVersion);
  // The layer's timers take starts from the network workers only once the main thread has readied them.
  QVLStd_timerPrepare();
  QVLStd_initNetworkKind(kWifi);
  // The home page opens unless a lock file exists and its loaded info turns locking on.
  int firstPage = kHomePage;
  if (QVUtil::hasLockFile()) {
    QVUtil::loadLockInfo();
    if (QVUtil::isLockEnabled()) firstPage = kLockPage;
  }
  m_pageManager = QVPageManager::getInstance();
  m_requestManager = QVRequestManager::getInstance();
  m_session = QVHttpSession::getInstance();
  m_imageCache = QVImageCache::getInstance();
  // A first screen that cannot be built leaves no screen to show the missing file's popup on: the store ends after
  // the popup's time all the same, rather than stay with an empty window.
  if (!m_pageManager->openPage(firstPage) && m_pageManager->getPageCount() == 0)
    postDelayedEvent(EV_TERMINATE, QVPageManager::kMissingResourceCloseMs);
  JEPPL_setWindowTitle(kTitle);
}

// A delay of zero or less becomes 1 ms, so post always schedules. The code rides in the timer's
// parameter pointer and is read back unchanged in onTimer.
void QVApplication::post(int timer, int code, int delayMs) {
  // A timer that runs already keeps its schedule and takes the newer code.
  m_timers[timer]->setTimer(delayMs > 0 ? delayMs : 1, reinterpret_cast<void*>(static_cast<intptr_t>(code)));
}

void QVApplication::onTimer(void* parameter) { runEvent(static_cast<int>(reinterpret_cast<intptr_t>(parameter))); }

QVPage* QVApplication::topPage() const { return m_pageManager ? m_pageManager->getTopPage() : nullptr; }

// Most screen work is skipped while the store is covered: retry, repaint, pending message and
// resume act only in the foreground, while page pause acts only in the background. Repaint redraws
// the top page's root window before the dirty regions.
void QVApplication::runEvent(int code) {
  QVPage* top = topPage();
  switch (code) {
    case EV_RETRY:
      if (m_foreground && top) top->onRetry();
      break;
    case EV_BACK_HOME:
      if (m_pageManager) m_pageManager->replacePage(kHomePage);
      break;
    case EV_MEMORY_ERROR:
      if (top) top->showMemoryError();
      break;
    case EV_REPAINT:
      if (m_foreground) {
        if (top && top->getRootWindow()) top->getRootWindow()->repaint();
        repaintDirty();
      }
      break;
    case EV_SEND_PENDING:
      if (m_session) m_session->sendPending();
      break;
    case EV_UPGRADE:
      QVLStd_systemCommand("l0000rw000", 0, nullptr, 0);
      break;
    case EV_PENDING_MESSAGE:
      if (m_foreground && top) top->showPendingMessage();
      break;
    case EV_TERMINATE:
      terminate();
      break;
    case EV_PAGE_RESUME:
      if (top && m_foreground) top->onAppResume();
      break;
    case EV_PAGE_PAUSE:
      if (top && !m_foreground) top->onAppPause();
      break;
    default:
      break;
  }
}

void QVApplication::cancelExchange() {
  if (m_session) {
    m_session->cancel();
    m_session->disconnectNetwork();
  }
}

// Once terminate has marked the exit, every event is taken as handled, so nothing reaches pages
// during teardown.
bool QVApplication::dispatchEvent(TEvent* event) {
  if (m_exiting) return true;
  if (!event) return false;
  const int type = event->getType();
  if (type == TEvent::KEY_EVENT && event->getKeyEventType() == TEvent::KEY_PRESSED) {
    switch (event->getKeyValue()) {
      case JEP_KEY_END:
        terminate();
        return true;
      // Clear first serves a busy exchange: the top page may take the key, or else the running
      // request is cancelled. With one page or none the key is swallowed; next an open message box
      // is closed, then the page may handle it, and only then is a page closed.
      case JEP_KEY_CLEAR: {
        QVPage* top = topPage();
        if (m_session && m_session->isBusy()) {
          if (!(top && top->handleKey(event)) && m_requestManager) m_requestManager->cancel();
          return true;
        }
        if (!m_pageManager || m_pageManager->getPageCount() <= 1) return true;
        TWindowStack* stack = getWindowStack(0);
        TWindow* window = stack ? stack->getTopWindow() : nullptr;
        if (window && window->getClass() == TMessageBox::staticClass()) {
          static_cast<TMessageBox*>(window)->close();
          return true;
        }
        if (top && top->handleKey(event)) return true;
        m_pageManager->closePage(1);
        return false;
      }
      case JEP_KEY_VOLUME_UP:
      case JEP_KEY_VOLUME_DOWN:
        return true;
      default:
        break;
    }
  } else if (type == kNetworkNotice) {
    // Only one parameter pair on a Wi-Fi connection counts as a cut. The exchange is dropped even
    // in the background, but the error shows only in the foreground.
    if (event->getRawParam1() == 4 && event->getRawParam2() == 7 && QVLStd_getNetworkKind() == kWifi) {
      cancelExchange();
      QVPage* top = topPage();
      if (top && m_foreground) top->showNetworkError(kNetworkCutCode);
    }
    return true;
  } else if (type == kUpgradeSignal) {
    if (event->getRawParam1() == kUpgradeEnd) {
      cancelExchange();
      terminate();
    } else if (QVPage* home = m_pageManager ? m_pageManager->getPage(kHomePage) : nullptr) {
      home->onResume();
    }
    return true;
  }
  return TApplication::dispatchEvent(event);
}

// Any cover other than a full one only raises g_partialCover. The store stays in the foreground
// and the next resume just repaints.
void QVApplication::pause(intptr_t, intptr_t p2) {
  if (p2 != kFullCover) {
    g_partialCover = 1;
    return;
  }
  m_foreground = 0;
  g_appForeground = 0;
  if (QVPage* top = topPage()) {
    if (top->isLoadingShown()) top->hideLoading();
    top->onAppPause();
    pauseScreen(top);
    if (m_session) m_session->cancel();
  }
}

// Page 5 flushes the screen first even with no message. After that, the three messages checked
// stay up. Pages 1, 7, 15, 16 and 23 keep any message; unlisted pages hide it and skip the next
// flush.
void QVApplication::pauseScreen(QVPage* page) {
  const int id = page->getPageId();
  if (id == 5) {
    TWindowStack* stack = getWindowStack(0);
    if (stack && stack->getGraphics()) stack->getGraphics()->flush(stack->getScreenBounds());
  }
  if (!page->isMessageShown()) return;
  if (page->isShowingMessage(3270) || page->isShowingMessage(3271) || page->isShowingMessage(3272)) return;
  switch (id) {
    case 1: case 7: case 15: case 16: case 23:
      break;
    case 5: {
      if (page->isShowingMessage(3281)) g_purchaseCompleted = 1;
      if (page->isShowingMessage(3282)) g_purchaseOutcomePending = 1;
      // The purchase's exchange was cancelled with the cover: the screen forgets it, and its next load (on
      // uncovering) tells the outcome.
      if (auto* product = dynamic_cast<QVProductDetail*>(page)) {
        product->setLaunchPending(0);
        product->closePopups();
        product->setTab(QVProductDetail::kTabStart);
        product->setRequestState(QVProductDetail::kNoRequest);
        product->setPurchasePending(false);
        if (TWindow* root = product->getRootWindow()) root->repaint();
      }
      break;
    }
    case 18: case 30:
      if (page->isShowingMessage(3275)) g_purchaseOutcomePending = 1;
      break;
    case 19: case 21:
      if (page->isShowingMessage(3278)) {
        g_purchaseCompleted = 1;
        g_paymentEndReturn = 1;
      }
      break;
    default: {
      page->hideMessage();
      if (TWindowStack* stack = getWindowStack(0)) stack->suppressNextFlush();
      break;
    }
  }
}

// In the background nothing is painted and false is returned, the same rule as paint below.
bool QVApplication::repaintDirty() { return m_foreground ? TApplication::repaintDirty() : false; }

bool QVApplication::paint(int screen, const TRectangle* area) {
  return m_foreground ? TApplication::paint(screen, area) : false;
}

// A resume after a partial cover repaints and stops there; the full resume path runs only after a
// full cover. A resume during exit is ignored.
void QVApplication::resume(intptr_t p1, intptr_t p2) {
  if (g_partialCover) {
    g_partialCover = 0;
    postDelayedEvent(EV_REPAINT, 1);
    return;
  }
  if (m_exiting) return;
  m_foreground = 1;
  g_appForeground = 1;
  QVPage* top = topPage();
  if (top) top->onAppResume();
  postDelayedEvent(EV_REPAINT, 1);
  // A delivery still in flight is stopped; otherwise a loading indicator left from before the
  // cover is hidden.
  if (m_requestManager && m_requestManager->isActive()) {
    m_requestManager->stopDelivery();
  } else if (top) {
    top->hideLoading();
  }
  if (top) resumeScreen(top);
  TApplication::resume(p1, p2);
}

// Each screen settles what pauseScreen left. The home page retries unless a request is active, and
// the product page reloads to show the purchase outcome.
void QVApplication::resumeScreen(QVPage* page) {
  switch (page->getPageId()) {
    case 1:
      if (!(m_requestManager && m_requestManager->isActive())) {
        if (m_session) m_session->cancel();
        page->onRetry();
      }
      break;
    case 5:
      if (auto* product = dynamic_cast<QVProductDetail*>(page)) product->loadProduct();
      break;
    case 18: case 30:
      if (g_purchaseOutcomePending && m_pageManager) {
        page->hideMessage();
        m_pageManager->closePage(0);
        m_pageManager->closePage(1);
      }
      break;
    case 19: case 21:
      // The flag is cleared before pages close, so the return happens only once per completed
      // payment.
      if (g_paymentEndReturn && m_pageManager) {
        g_paymentEndReturn = 0;
        page->hideMessage();
        m_pageManager->closePages(2, 0);
        m_pageManager->closePage(1);
      }
      break;
    case 26: case 29:
      if (page->getRootWindow()) page->getRootWindow()->repaint();
      break;
    default:
      break;
  }
}

// Shared by terminate and the destructor, so it must be safe to run twice: each step checks its
// service or timer first.
void QVApplication::releaseServices() {
  cancelExchange();
  if (QVPage* top = topPage())
    if (top->isMessageShown()) top->hideMessage();
  if (m_requestManager) m_requestManager->resetTimer();
  if (m_session) m_session->stopTimer();
  for (TTimer* timer : m_timers)
    if (timer && timer->isRunning()) timer->resetTimer();
}

// m_exiting is set before anything is released, so events and resumes arriving during release are
// already ignored.
void QVApplication::terminate() {
  m_exiting = 1;
  releaseServices();
  TApplication::terminate();
}

void QVApplication::shutdown() {
  cancelExchange();
  terminate();
}

// Probes free memory by taking and at once freeing 5 MiB (small) or 10 MiB. On failure, the top
// page's memory error appears through runEvent after 500 ms.
bool QVApplication::checkMemory(bool small) {
  void* block = QVLStd_malloc(small ? 5242880 : 10485760);
  if (!block) {
    postDelayedEvent(EV_MEMORY_ERROR, 500);
    return false;
  }
  QVLStd_free(block);
  return true;
}
