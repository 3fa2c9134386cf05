// The screen manager: history, opening, closing and replacing screens, and the
// shared resource reader.
#include "qv_page_manager.h"

#include "jeppl_system.h"
#include "qv_page.h"
#include "qv_page_texts.h"
#include "qv_screen_host.h"
#include "qv_ui_parts.h"
#include "qvutil.h"
#include "t_application.h"
#include "t_message_box.h"
#include "t_window_stack.h"

namespace {

// Created on first use by getInstance, which holds one reference; destroyInstance drops it and
// clears the pointer.
QVPageManager* g_instance = nullptr;
// When set, createPage asks this factory first and falls back to newPageOfId only on null.
QVPageManager::PageFactory g_factory = nullptr;

// Installed as a UI hook: the root window of the page at the top of the history, or null when no
// screen is open or no manager exists.
TWindow* topRootWindow() {
  QVPage* top = g_instance ? g_instance->getTopPage() : nullptr;
  return top ? top->getRootWindow() : nullptr;
}

// Only the top page's onLoadingTick runs for each frame of the loading strip.
void topLoadingTick() {
  if (QVPage* top = g_instance ? g_instance->getTopPage() : nullptr) top->onLoadingTick();
}

void setExitWhenEmpty(bool on) {
  if (TApplication* application = JEPPL_getCurrentAppAddress()) application->setExitWhenEmpty(on);
}

}  // namespace

QVPageManager* QVPageManager::getInstance() {
  if (!g_instance) {
    g_instance = new QVPageManager();
    g_instance->addRef();
  }
  return g_instance;
}

void QVPageManager::destroyInstance() {
  if (!g_instance) return;
  QVPageManager* manager = g_instance;
  manager->release();
  g_instance = nullptr;
}

// Every page slot is filled at construction, so getPage also returns objects for screens that are
// not open. Root windows are built only by openPage.
QVPageManager::QVPageManager() : m_reader(new TResourceReader()) {
  // A missing pool is not reported: the screens then find no pooled images or looks.
  if (!m_reader.isNull()) m_reader->addFile(kResourcePool, 0, 0);
  for (int id = 0; id < kPageCount; ++id) createPage(id);
  // -1 marks an empty history slot. m_top is the index of the top entry, and -1 means no screen is
  // open.
  for (int& entry : m_history) entry = -1;
  m_top = -1;
  QVScreenHooks hooks;
  hooks.rootWindow = topRootWindow;
  hooks.loadingTick = topLoadingTick;
  QVUi_setScreenHooks(hooks);
}

QVPageManager::~QVPageManager() {
  // The hooks are cleared first, so the UI parts stop calling topRootWindow and topLoadingTick on
  // a manager that is being torn down.
  QVUi_setScreenHooks(QVScreenHooks());
  m_reader = nullptr;
  for (int id = 0; id < kPageCount; ++id) {
    // Windows still on the stack stop calling their pages.
    if (QVPage* page = getPage(id))
      if (TWindow* window = page->getRootWindow()) window->setNotificationHandler(nullptr);
    deletePage(id);
  }
  m_top = -1;
}

void QVPageManager::setPageFactory(PageFactory factory) { g_factory = factory; }

void QVPageManager::createPage(int id) {
  if (id < 0 || id >= kPageCount) return;
  QVPage* page = g_factory ? g_factory(id) : nullptr;
  m_pages[id] = page ? page : newPageOfId(id);
  if (!m_pages[id].isNull()) m_pages[id]->setPageId(id);
}

void QVPageManager::deletePage(int id) {
  if (id >= 0 && id < kPageCount) m_pages[id] = nullptr;
}

QVPage* QVPageManager::getPage(int id) const { return id >= 0 && id < kPageCount ? m_pages[id].get() : nullptr; }

QVPage* QVPageManager::getTopPage() const { return m_top >= 0 ? getPage(m_history[m_top]) : nullptr; }

// n is counted from 1 at the bottom of the history: n = 1 gives the first screen opened. Values
// outside 1 to kPageCount give -1.
int QVPageManager::getHistoryId(int n) const { return n >= 1 && n <= kPageCount ? m_history[n - 1] : -1; }

bool QVPageManager::isInHistory(int id) const {
  for (int i = 0; i <= m_top; ++i)
    if (m_history[i] == id) return true;
  return false;
}

TWindowStack* QVPageManager::windowStack() { return QVUi_windowStack(); }

// The file name is written before checking for a page, so it is recorded even when no screen is
// open to show the popup. The fatal popup's result terminates the store.
void QVPageManager::reportMissingResource(const TString& file) {
  QVUtil::makeInfoFolder();
  QVUtil::writeTextFile(kMissingResourceFile, file.c_str());
  QVPage* top = getTopPage();
  if (!top) return;
  TString text(qv_texts::kMissingResource1);
  text += "\"";
  text += file;
  text += "\"";
  text += qv_texts::kMissingResource2;
  top->showMessage(QVPage::kPopupFatal, 1, text, top, true, kMissingResourceCloseMs, false, 0);
}

bool QVPageManager::buildRootWindow(QVPage* page) {
  const TString& file = page->getResourceFile();
  if (file.isEmpty()) return false;
  if (m_reader.isNull() || !m_reader->addFile(file, 0, 0)) {
    reportMissingResource(file);
    return false;
  }
  // A file without its root window is as good as a missing one.
  TObjectRef<TComponent> root(m_reader->getComponent(page->getRootComponentId(), false));
  auto* window = dynamic_cast<TWindow*>(root.get());
  if (!window) {
    m_reader->removePackage(page->getResourcePackage());
    reportMissingResource(file);
    return false;
  }
  // The root window must be set before onCreate, because QVPage::onCreate returns at once without
  // it.
  window->setNotificationHandler(page);
  page->setRootWindow(window);
  page->onCreate();
  return true;
}

bool QVPageManager::openPage(int id) {
  // Each id stands at most once in the history, so it never holds more than its 40 entries.
  TObjectRef<QVPage> page(getPage(id));
  // Refused when the id has no page object, is already open, or the history is full.
  if (page.isNull() || isInHistory(id) || m_top + 1 >= kPageCount) return false;
  if (!page->getRootWindow() && !buildRootWindow(page.get())) return false;
  // Order: pause the screen below, push the new window, record the id, then resume the new page.
  // Its root window is kept until closePage, so reopening needs no rebuild.
  if (QVPage* below = getTopPage()) below->onPause();
  if (TWindowStack* stack = windowStack()) stack->push(page->getRootWindow(), nullptr);
  m_history[++m_top] = id;
  page->onResume();
  if (QVScreenHost* host = QVScreenHost::get()) host->postDelayedEvent(QVScreenHost::kRepaintTop, 1);
  return true;
}

void QVPageManager::closePage(int resume) {
  TWindowStack* stack = windowStack();
  // A message box above the screen is popped first, so that the second pop removes the screen's
  // own window.
  if (stack && stack->size() > 0 && dynamic_cast<TMessageBox*>(stack->getTopWindow()))
    stack->pop(nullptr, false);
  if (m_top < 0 || m_history[m_top] < 0) return;
  int id = m_history[m_top];
  TObjectRef<QVPage> page(getPage(id));
  if (page.isNull()) return;
  // onClose runs while the window is still on the stack. The handler is then cleared so later
  // events no longer reach this page.
  page->onClose();
  if (stack && stack->size() > 0) stack->pop(nullptr, false);
  if (TWindow* window = page->getRootWindow()) window->setNotificationHandler(nullptr);
  page->setRootWindow(nullptr);
  m_history[m_top--] = -1;
  // The package is dropped with the window, so the next openPage reads the file again.
  if (!m_reader.isNull()) m_reader->removePackage(page->getResourcePackage());
  // Only resume == 1 resumes the screen below; replacePage passes 0 because openPage follows at
  // once.
  if (resume == 1)
    if (QVPage* top = getTopPage()) top->onResume();
  // The slot gets a fresh object; the local reference keeps the old one alive until this method
  // returns.
  deletePage(id);
  createPage(id);
}

void QVPageManager::replacePage(int id) {
  // Window stack 0 is empty for a moment when the only screen is replaced: the store must not end then.
  setExitWhenEmpty(false);
  closePage(0);
  openPage(id);
  setExitWhenEmpty(true);
}

// Closes up to n screens but always leaves the bottom one, and only the n-th close passes resume
// on. For example, with 4 screens and n = 5, it closes 3, returns 3, and never resumes.
int QVPageManager::closePages(int n, int resume) {
  if (getPageCount() < 2) return 0;
  int closed = 0;
  while (closed < n && getPageCount() > 1) {
    ++closed;
    closePage(closed == n ? resume : 0);
  }
  return closed;
}

// Leaves only the bottom screen, resuming it on the last close. With 4 screens, closePages(2, 0)
// leaves 2, then closePage(resume) leaves 1; with a single screen, nothing happens.
void QVPageManager::backToRoot(int resume) {
  int k = getPageCount();
  closePages(k - 2, 0);
  if (k >= 2) closePage(resume);
}
