// The widget manager and the least of the host screen that shows a widget.
#include "widget_manager.h"

#include <algorithm>
#include <cstring>

#include "dcd_status.h"
#include "jeppl_system.h"
#include "player_application.h"
#include "t_application.h"
#include "t_container.h"
#include "t_event.h"
#include "t_frame.h"
#include "t_message_box.h"
#include "t_progress_bar.h"
#include "t_window_stack.h"
#include "varn_graphics.h"
#include "widget_package.h"
#include "widget_runtime.h"
#include "wp_runtime.h"
#include "wpfile.h"

namespace {

// The one manager of the process: getWidgetManager makes it on first use and destroyWidgetManager
// deletes it, and the runtime callbacks below reach it only through this pointer.
TWidgetManager* g_manager = nullptr;

// Delay before preparing a package again when widget_prepare_package answers 2.
constexpr int kRetryMs = 100;

// ---- The runtime's host callbacks. ----
WidgetInstance* getCurrentWidgetCallback() { return g_manager ? g_manager->getCurrentWidget() : nullptr; }

// Every runtime error is printed; a dialog follows only with a widget, a manager and a host
// screen, and only for the codes that kExitDialogs lists.
void onRuntimeError(WidgetInstance* widget, int code, const char* message) {
  wp_printf_always("widget %s: error %d: %s\n", widget && widget->id ? widget->id : "-", code,
                   message ? message : "");
  if (widget && g_manager && g_manager->getHostScreen()) g_manager->getHostScreen()->showExitDialog(code, widget, message);
}

// Without a target the command goes to the manager's onPlayerCommand and counts as delivered
// whatever that returns. With one, the target is matched against the open widgets by
// widgetIdMatchesPath and gets a message event carrying the command and both values as texts; a
// target that matches none answers 0.
int onRuntimeCommand(WidgetInstance* widget, const char* target, const char* command, intptr_t a, intptr_t b) {
  TWidgetManager* manager = getWidgetManager();
  if (!manager || !command) return 0;
  if (!target) {
    manager->onPlayerCommand(widget, command, a, b);
    return 1;
  }
  WidgetInstance* found = manager->findWidgetByPath(target);
  if (!found) return 0;
  widget_dispatch_event(found, kEventMessage, command, reinterpret_cast<const char*>(a),
                        reinterpret_cast<const char*>(b));
  return 1;
}

// A widget waits for the result of a content-delivery operation.
void onStatusCallback(WidgetInstance* widget, int value) {
  // The request is filed under the widget's id, so a widget without an id files nothing.
  if (!widget || !widget->id) return;
  if (TDcdStatus* status = getDcdStatus()) status->addRequest(value, widget->id);
}

// The player application seen as a plain TApplication, null when none exists.
TApplication* application() { return getPlayerApplicationIfAny(); }

// Whether a host-command path is one the host may open: an existing file whose name ends in ".widget".
bool isOpenablePackage(const char* path) {
  // A null path is refused before strlen.
  if (!path) return false;
  size_t n = std::strlen(path);
  // Seven characters for ".widget" plus at least one before them: ".widget" alone (7) is refused,
  // "/w/x.widget" passes the suffix test and still needs a file there that is not a folder.
  if (n < 8 || std::strcmp(path + n - 7, ".widget") != 0) return false;
  return wpfile_exists(path, 4) == 0 && wpfile_is_dir(path, 4) == 0;
}

}  // namespace

// The id must be the whole base name, with or without ".widget": "clock" matches "/w/clock.widget"
// and "clock", but not "/w/clock2.widget" (left over "2.widget") or "/w/clock.widgetx". A null or
// empty id matches nothing.
bool widgetIdMatchesPath(const char* id, const char* path) {
  if (!id || !path || !*id) return false;
  const char* base = path;
  // The base name starts after the last separator of either kind, so "\w\clock.widget" matches as
  // well.
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  size_t n = std::strlen(id);
  if (std::strncmp(base, id, n) != 0) return false;
  return base[n] == '\0' || std::strcmp(base + n, ".widget") == 0;
}

// ---- Host screen. ----
namespace {

// The host window's plain background while the progress box shows.
constexpr uint32_t kLoaderBackground = 0xFFD5DBDE;

// The host's texts, in the toolkit's narrow (KS C 5601) encoding.
// "동작 중 문제가 있어\n해당 위젯을 종료 합니다."
const char kFailureText[] = "\xB5\xBF\xC0\xDB \xC1\xDF \xB9\xAE\xC1\xA6\xB0\xA1 \xC0\xD6\xBE\xEE\n\xC7\xD8\xB4\xE7 \xC0\xA7\xC1\xAC\xC0\xBB \xC1\xBE\xB7\xE1 \xC7\xD5\xB4\xCF\xB4\xD9.";
// "저장 공간이 부족하여\n해당 위젯을 종료 합니다."
const char kStorageText[] = "\xC0\xFA\xC0\xE5 \xB0\xF8\xB0\xA3\xC0\xCC \xBA\xCE\xC1\xB7\xC7\xCF\xBF\xA9\n\xC7\xD8\xB4\xE7 \xC0\xA7\xC1\xAC\xC0\xBB \xC1\xBE\xB7\xE1 \xC7\xD5\xB4\xCF\xB4\xD9.";
// "로밍중 이므로 정상적인 사용이 불가능하여 종료 합니다."
const char kRoamingText[] = "\xB7\xCE\xB9\xD6\xC1\xDF \xC0\xCC\xB9\xC7\xB7\xCE \xC1\xA4\xBB\xF3\xC0\xFB\xC0\xCE \xBB\xE7\xBF\xEB\xC0\xCC \xBA\xD2\xB0\xA1\xB4\xC9\xC7\xCF\xBF\xA9 \xC1\xBE\xB7\xE1 \xC7\xD5\xB4\xCF\xB4\xD9.";
// "이미 위젯 실행 중입니다."
const char kRunningText[] = "\xC0\xCC\xB9\xCC \xC0\xA7\xC1\xAC \xBD\xC7\xC7\xE0 \xC1\xDF\xC0\xD4\xB4\xCF\xB4\xD9.";
// "위젯 실행 준비중입니다."
const char kLoaderText[] = "\xC0\xA7\xC1\xAC \xBD\xC7\xC7\xE0 \xC1\xD8\xBA\xF1\xC1\xDF\xC0\xD4\xB4\xCF\xB4\xD9.";
// "다른 위젯이 실행중입니다.\n기존에 실행중인 위젯을 종료하고 다시 실행하시 겠습니까?"
const char kReplaceText[] = "\xB4\xD9\xB8\xA5 \xC0\xA7\xC1\xAC\xC0\xCC \xBD\xC7\xC7\xE0\xC1\xDF\xC0\xD4\xB4\xCF\xB4\xD9.\n\xB1\xE2\xC1\xB8\xBF\xA1 \xBD\xC7\xC7\xE0\xC1\xDF\xC0\xCE \xC0\xA7\xC1\xAC\xC0\xBB \xC1\xBE\xB7\xE1\xC7\xCF\xB0\xED \xB4\xD9\xBD\xC3 \xBD\xC7\xC7\xE0\xC7\xCF\xBD\xC3 \xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?";

// One row of the dialog table: the runtime error code it answers, the text shown, the box's tag,
// whether closing the box also closes the widget, and the auto-close time in milliseconds.
struct ExitDialog {
  int code;
  const char* message;
  int tag;
  bool closesWidget;
  int autoCloseMs;
};

// Only the first row with the error's code is used; codes not listed show nothing. Code 11's box
// leaves the widget running.
const ExitDialog kExitDialogs[] = {
    {1, kFailureText, 93001, true, 2000},
    {2, kFailureText, 93001, true, 2000},
    {8, kStorageText, 93002, true, 2000},
    {9, kRoamingText, 93003, true, 5000},
    {11, kRunningText, 93005, false, 2000},
};

// The application's first window stack, where the host window and every host dialog go; null
// without an application.
TWindowStack* stackZero() {
  TApplication* app = application();
  return app ? app->getWindowStack(0) : nullptr;
}

// A message box of the host screen: type, tag, text, this screen told of its close, auto-close as given.
TMessageBox* makeHostBox(THostScreen* screen, int type, int tag, const char* text, int autoCloseMs) {
  auto* box = new TMessageBox(type);
  if (!box) return nullptr;
  box->setTag(tag);
  box->setText(TString(text));
  box->setNotificationHandler(screen);
  // Zero or less means the box stays until it is answered.
  box->setAutoClose(autoCloseMs > 0);
  if (autoCloseMs > 0) box->setAutoCloseTime(autoCloseMs);
  return box;
}

}  // namespace

// Open records are emptied after their dialogs lose this handler, and the progress box and host
// window are let go last.
THostScreen::~THostScreen() {
  // Dialogs still open keep no pointer to this screen: their close notices later find no handler.
  for (PopupRecord& r : m_records)
    if (auto* window = dynamic_cast<TWindow*>(r.dialog.get())) {
      if (window->getNotificationHandler() == this) window->setNotificationHandler(nullptr);
    }
  if (!m_progress.isNull() && m_progress->getNotificationHandler() == this) m_progress->setNotificationHandler(nullptr);
  m_lastRecord = PopupRecord();
  m_records.clear();
  if (!m_window.isNull()) m_window->setNotificationHandler(nullptr);
  m_progress = nullptr;
  m_window = nullptr;
}

const TEventMapEntry* THostScreen::getEventMap() {
  using H = bool (TNotificationHandler::*)(TEvent*);
  // Close notices are routed by tag: any tag from the first to the last exit-dialog tag, the
  // loader's and the replace question's; the all-null row ends the map.
  static const TEventMapEntry map[] = {
      {static_cast<H>(&THostScreen::onErrorDialogClosed), kExitDialogFirstTag, kExitDialogLastTag, TMessageBox::EV_CLOSED},
      {static_cast<H>(&THostScreen::onLoaderClosed), kLoaderTag, kLoaderTag, TMessageBox::EV_CLOSED},
      {static_cast<H>(&THostScreen::onReplaceAnswered), kReplaceQuestionTag, kReplaceQuestionTag, TMessageBox::EV_CLOSED},
      {nullptr, 0, 0, 0}};
  return map;
}

TWindow* THostScreen::getHostWindow() {
  // Made on first request and kept, so every caller shares the same window.
  if (m_window.isNull()) m_window = new TWindow();
  return m_window.get();
}

void THostScreen::setUp() {
  TWindow* window = getHostWindow();
  if (!window) return;
  window->setTag(kHostWindowTag);
  window->setHasBehavior(true);
  window->setNotificationHandler(this);
  window->setCoveringIndicator(true);
  window->setSoftkeyShown(false);
  TGRP_DisplayInfo info{};
  // The display size is taken when the query reports success or still gives a positive width;
  // otherwise the window keeps its own bounds.
  if (TGRP_GetDisplayInfo(0, &info) == 0 || info.width > 0) {
    window->setBounds(0, 0, info.width, info.height);
    window->getContentPane()->setBounds(0, 0, info.width, info.height);
  }
  window->getContentPane()->setClipChildren(true);
  window->getContentPane()->setPlainChildOrder(false);
}

void THostScreen::pushHostWindow() {
  // m_pushed keeps the host window from going on the stack a second time.
  if (m_pushed || m_window.isNull()) return;
  TWindowStack* stack = stackZero();
  if (!stack) return;
  // Once pushed, the window is never marked as off the stack again in this code.
  stack->push(m_window.get(), nullptr);
  m_pushed = true;
}

void THostScreen::show() {
  if (m_window.isNull()) return;
  pushHostWindow();
  m_window->repaint();
  // The window is marked for repaint and the application then paints what is dirty, so the change
  // shows at once.
  if (TApplication* app = application()) app->repaintDirty();
}

// Returns 1 when the dialog went on the stack, 0 for null, for no stack, or when the dialog is
// already there; the test's second SHOW_POPUP of the same box answers 0.
int THostScreen::showPopup(TDialog* dialog, int open) {
  if (!dialog) return 0;
  TWindowStack* stack = stackZero();
  // A dialog already on the stack stays where it is.
  if (!stack || stack->indexOf(dialog) >= 0) return 0;
  // A popup shown while the widget starts comes before the host screen: the host window goes below it first.
  pushHostWindow();
  // A nonzero `open` lets the dialog open itself on the stack; zero pushes it as a plain window,
  // as the host's own boxes are.
  if (open)
    dialog->open(stack, true);
  else
    stack->push(dialog, nullptr);
  return 1;
}

// The runtime reports progress from 0 up to `total`: with total 4 the calls 0,1,2,3,4 open the
// box, advance the bar and close it at 4. A total of 0 is ignored, and so is a step above the
// total or with no box open.
void THostScreen::showLoader(int current, int total) {
  if (total == 0) return;
  TWindow* window = getHostWindow();
  if (current == 0) {
    // A box still held (a preparation started again) starts over.
    TObjectRef<TMessageBox> box(m_progress.isNull() ? makeHostBox(this, 5, kLoaderTag, kLoaderText, 0)
                                                    : m_progress.get());
    // When a new box cannot be made, nothing shows.
    if (box.isNull()) return;
    if (auto* bar = dynamic_cast<TProgressBar*>(box->getPart(TMessageBox::PART_PROGRESS))) {
      bar->setMinimum(0);
      bar->setMaximum(total);
      bar->setValue(0);
    }
    // The box's button is hidden while it shows progress.
    if (TComponent* button = box->getPart(TMessageBox::PART_BUTTON1)) button->setVisible(false);
    if (m_progress.isNull()) {
      // A box the stack refused is not kept, so m_progress stays null and later steps are ignored.
      if (!showPopup(box.get(), 0)) return;
      m_progress = box.get();
    }
    if (window) {
      TObjectRef<TBackground> background(new TBackground());
      if (!background.isNull()) {
        background->setType(1);
        background->setColor(TColor(kLoaderBackground), 255);
        window->setBackground(background.get(), TComponent::BG_NORMAL);
      }
    }
    show();
    return;
  }
  // Steps after the box was closed by other means (onLoaderClosed clears m_progress) change
  // nothing.
  if (current > total || m_progress.isNull()) return;
  if (auto* bar = dynamic_cast<TProgressBar*>(m_progress->getPart(TMessageBox::PART_PROGRESS))) bar->setValue(current);
  show();
  if (current == total) {
    if (window) window->setBackground(nullptr, TComponent::BG_NORMAL);
    // The local reference keeps the box alive through close(), while m_progress is already
    // cleared, as onLoaderClosed will clear it again.
    TObjectRef<TMessageBox> box(m_progress.get());
    m_progress = nullptr;
    box->close();
    show();
  }
}

// The record keeps the widget only when its row closes the widget, so closing a code 11 box leaves
// the widget alone. The runtime's text is kept in the record; the box shows the table's text.
void THostScreen::showExitDialog(int code, WidgetInstance* widget, const char* text) {
  for (const ExitDialog& d : kExitDialogs) {
    if (d.code != code) continue;
    TObjectRef<TMessageBox> box(makeHostBox(this, 1, d.tag, d.message, d.autoCloseMs));
    if (box.isNull()) return;
    if (showPopup(box.get(), 0)) addPopupRecord(box.get(), d.closesWidget ? widget : nullptr, text);
    return;
  }
}

// The path goes into the record as its text, and onReplaceAnswered opens it when the answer is
// yes.
void THostScreen::askReplaceWidget(const char* path) {
  TObjectRef<TMessageBox> box(makeHostBox(
      this, 3, kReplaceQuestionTag, kReplaceText, 0));
  if (box.isNull()) return;
  // A question that could not be shown leaves no record, so nothing opens later.
  if (showPopup(box.get(), 0)) addPopupRecord(box.get(), nullptr, path);
}

// hasText tells a null text from an empty one; onReplaceAnswered needs it.
void THostScreen::addPopupRecord(TComponent* dialog, WidgetInstance* widget, const char* text) {
  PopupRecord r;
  r.dialog = dialog;
  r.widget = widget;
  r.hasText = text != nullptr;
  if (text) r.text = text;
  m_records.push_back(std::move(r));
}

// The record is moved into m_lastRecord before it is erased, so the returned pointer stays good
// after the erase, until the next take.
THostScreen::PopupRecord* THostScreen::takePopupRecord(TComponent* dialog) {
  for (auto it = m_records.begin(); it != m_records.end(); ++it) {
    if (it->dialog.get() != dialog) continue;
    m_lastRecord = std::move(*it);
    m_records.erase(it);
    return &m_lastRecord;
  }
  return nullptr;
}

// The widget is about to be deleted, so its records drop it; with `endWhenClosed` the dialog's
// close later calls showFirstWidgetOrQuit instead of closing a widget.
void THostScreen::forgetWidget(WidgetInstance* widget, bool endWhenClosed) {
  if (!widget) return;
  for (PopupRecord& r : m_records) {
    if (r.widget != widget) continue;
    r.widget = nullptr;
    r.endWhenClosed = endWhenClosed;
  }
}

// A record that still holds its widget closes it with endFlag 1, which also brings the next widget
// forward or ends the program. In the test, closing the failure box for "/w/none.widget" turns
// "c:2 b:2" into "c:1 b:2".
bool THostScreen::onErrorDialogClosed(TEvent* event) {
  PopupRecord* r = takePopupRecord(event->getComponent());
  if (!r) return false;
  TWidgetManager* manager = getWidgetManagerIfAny();
  if (r->widget && manager) {
    manager->closeWidget(r->widget, 1);
  } else if (r->endWhenClosed) {
    if (TPlayerApplication* app = getPlayerApplicationIfAny()) app->showFirstWidgetOrQuit(0);
  }
  return true;
}

// The loader may close by itself or through another path, so the held pointer is dropped here too.
bool THostScreen::onLoaderClosed(TEvent*) {
  m_progress = nullptr;
  return true;
}

bool THostScreen::onReplaceAnswered(TEvent* event) {
  PopupRecord* r = takePopupRecord(event->getComponent());
  if (!r) return false;
  // Any answer but yes, or a record without text, just drops the record.
  if (event->getComponentEventParam() == TMessageBox::RESULT_YES && r->hasText) {
    std::string path = r->text;  // the record may be replaced while the widget opens
    TPlayerApplication* app = getPlayerApplicationIfAny();
    // The package path changes before the open, so later code that reads it sees the new widget.
    if (app) app->setPackagePath(path.c_str());
    if (TWidgetManager* manager = getWidgetManagerIfAny()) manager->openWidget(path.c_str(), nullptr);
  }
  return true;
}

// Only the host input event is handled here, and of it only the End key; every other event goes to
// the base handler.
bool THostScreen::handleEvent(TEvent* event) {
  if (!event || event->getType() != TEvent::COMPONENT_EVENT || event->getComponentEventType() != kHostInputEvent)
    return TNotificationHandler::handleEvent(event);
  auto* input = reinterpret_cast<TEvent*>(event->getComponentEventParam());
  if (!input || input->getType() != TEvent::KEY_EVENT || input->getKeyValue() != JEP_KEY_END) return false;
  TWidgetManager* manager = getWidgetManagerIfAny();
  WidgetInstance* current = manager ? manager->getCurrentWidget() : nullptr;
  if (current) {
    // With endKeyHandled the End key goes on to the widget.
    if (current->endKeyHandled) return false;  // the End key goes on to the widget
    // Without it, the press is eaten and the release closes the current widget, with endFlag 1 so
    // that the next one comes forward.
    if (input->getKeyEventType() == TEvent::KEY_RELEASED) manager->closeWidget(current, 1);
    return true;
  }
  // Without a widget the End key is the host's only while the progress box shows.
  if (m_progress.isNull()) return false;
  // Pressing End while the progress box shows with no widget started leaves the preparation and
  // lets the application show another widget or end.
  if (TPlayerApplication* app = getPlayerApplicationIfAny()) app->showFirstWidgetOrQuit(0);
  return true;
}

// Keys go to the current widget's input handler; its true answer consumes the key.
bool THostScreen::handleKeyEvent(TEvent* event) {
  if (!event || event->getType() != TEvent::KEY_EVENT) return false;
  TWidgetManager* manager = getWidgetManagerIfAny();
  WidgetInstance* current = manager ? manager->getCurrentWidget() : nullptr;
  if (!current) return false;
  // The End key reaches the widget only when it has asked for it; otherwise false leaves it to the
  // host.
  if (event->getKeyValue() == JEP_KEY_END && !current->endKeyHandled) return false;
  return widget_dispatch_input(current, kEventKey, event->getKeyEventType(), event->getKeyValue(), 0);
}

bool THostScreen::handleTouchEvent(TEvent* event) {
  if (!event || event->getType() != TEvent::TOUCH_EVENT) return false;
  int kind = event->getTouchEventType();
  // Touch kinds 3 and 4 are not passed on.
  if (kind == 3 || kind == 4) return false;
  TWidgetManager* manager = getWidgetManagerIfAny();
  WidgetInstance* current = manager ? manager->getCurrentWidget() : nullptr;
  TComponent* root = widget_get_root_component(current);
  if (!root || m_window.isNull()) return false;
  CJepPoint p = event->getPoint();
  TRectangle pane = m_window->getContentPane()->getBounds();
  TRectangle own = root->getBounds();
  // Points are made relative to the widget's root: with the pane at (0,0) and the root at (0,52),
  // a tap at (120,290) reaches the widget as (120,238).
  return widget_dispatch_input(current, kEventTouch, kind, p.x - pane.getX() - own.getX(),
                               p.y - pane.getY() - own.getY());
}

// ---- Widget manager. ----
TWidgetManager::TWidgetManager() {
  // The runtime reports the current widget, errors, commands and status requests through these
  // hooks, which all go through g_manager.
  m_runtime = widget_get_runtime();
  if (m_runtime) {
    m_runtime->getCurrentWidget = getCurrentWidgetCallback;
    m_runtime->onError = onRuntimeError;
    m_runtime->onCommand = onRuntimeCommand;
    m_runtime->onStatus = onStatusCallback;
  }
  // Both timers call this manager's onTimer; the parameter tells a deferred INVOKE_WIDGET
  // (&m_invokePath) from a widget's retry or close.
  m_timer = new TTimer(true);
  if (!m_timer.isNull()) m_timer->setRunnable(this);
  m_invokeTimer = new TTimer(true);
  if (!m_invokeTimer.isNull()) m_invokeTimer->setRunnable(this);
  m_widgets.reserve(10);
  m_screen = new THostScreen();
  // The manager holds one reference on its screen, given back in the destructor.
  m_screen->addRef();
  m_screen->setUp();
}

TWidgetManager::~TWidgetManager() {
  // Widgets close first, while the runtime and the screen still exist and their callbacks still
  // find g_manager.
  closeAllWidgets();
  for (TTimer* timer : {m_timer.get(), m_invokeTimer.get()}) {
    if (!timer) continue;
    // Pending timers are cancelled and cut loose from this object, so none fires into a deleted
    // manager.
    timer->resetTimer();
    timer->setRunnable(nullptr);
  }
  if (m_screen) {
    m_screen->release();
    m_screen = nullptr;
  }
  if (m_runtime) {
    // The runtime goes last, after every widget it ran has stopped.
    widget_delete_runtime();  // shuts the runtime down
    m_runtime = nullptr;
  }
  m_timer = nullptr;
  m_invokeTimer = nullptr;
}

WidgetInstance* TWidgetManager::getWidgetAt(int index) const {
  // Any index outside the list gives null instead of a fault.
  return index >= 0 && index < getWidgetCount() ? m_widgets[static_cast<size_t>(index)] : nullptr;
}

void TWidgetManager::onTimer(void* parameter) {
  if (parameter == &m_invokePath) {
    // Copies, because the open may run widget code that stores a new request in these same fields.
    std::string path = m_invokePath, argument = m_invokeArgument;
    openWidget(path.c_str(), argument.c_str());
    return;
  }
  auto* widget = static_cast<WidgetInstance*>(parameter);
  if (!widget) return;
  // A stopped widget not yet in the list is a package whose preparation is being retried; any
  // other widget came from QUIT_WIDGET and is closed, with the next one brought forward.
  if (widget->state == kWidgetStopped && std::find(m_widgets.begin(), m_widgets.end(), widget) == m_widgets.end())
    prepareAndStartWidget(widget);
  else
    closeWidget(widget, 1);
}

WidgetInstance* TWidgetManager::findWidgetByPath(const char* path) {
  // The list is searched from its front, and the first match wins.
  for (WidgetInstance* w : m_widgets)
    if (widgetIdMatchesPath(w->id, path)) return w;
  return nullptr;
}

// -1 for a null path, 0 when no open widget matches, 2 for the current widget, 1 for one open
// behind it.
int TWidgetManager::getWidgetPlace(const char* path) {
  if (!path) return -1;
  WidgetInstance* found = findWidgetByPath(path);
  if (!found) return 0;
  return found == getCurrentWidget() ? 2 : 1;
}

void TWidgetManager::pauseRunning(WidgetInstance* widget, bool* paused) {
  *paused = false;
  // Only a running widget is paused, and `paused` tells whether this call did it and sent the
  // pause event.
  if (widget && widget->state == kWidgetRunning && widget_pause(widget)) {
    widget_dispatch_event(widget, kEventPause, nullptr, nullptr, nullptr);
    *paused = true;
  }
}

// Opening the current widget's path does nothing. An open widget comes forward after the current
// one is paused. A new path closes the current widget only when this call paused it, so a widget
// already paused stays loaded behind: "a:2" stays when b opens.
int TWidgetManager::openWidget(const char* path, const char* argument) {
  if (!path) return 0;
  if (WidgetInstance* found = findWidgetByPath(path)) {
    if (found == getCurrentWidget()) return 1;
    bool paused = false;
    pauseRunning(getCurrentWidget(), &paused);
    return switchToWidget(found, argument);
  }
  bool paused = false;
  pauseRunning(getCurrentWidget(), &paused);
  if (paused) closeWidget(getCurrentWidget(), 0);
  return openNewWidget(path, argument);
}

// The argument is kept in m_startArgument because a retried preparation starts the widget from a
// later timer call.
int TWidgetManager::openNewWidget(const char* path, const char* argument) {
  auto* widget = new WidgetInstance(path);
  m_startArgument = argument ? argument : "";
  prepareAndStartWidget(widget);
  // The answer is 1 even when preparation fails; the failure shows only as a dialog.
  return 1;
}

int TWidgetManager::prepareAndStartWidget(WidgetInstance* widget) {
  // 1 starts the widget now, 2 asks again after kRetryMs, any other answer drops it.
  switch (widget_prepare_package(widget->context)) {
    case 1:
      startWidget(widget, m_startArgument.c_str());
      break;
    case 2:
      if (!m_timer.isNull()) {
        // The one timer also serves QUIT_WIDGET, so setting it here drops whichever request was
        // pending.
        m_timer->resetTimer();
        m_timer->setTimer(kRetryMs, widget);
      }
      break;
    default:
      // The runtime has told the host why; the widget is in no list. Its dialog ends the program when it closes.
      if (m_screen) m_screen->forgetWidget(widget, true);
      delete widget;
      break;
  }
  return 1;
}

int TWidgetManager::startWidget(WidgetInstance* widget, const char* argument) {
  // A widget that gives no root component is dropped, and its dialogs, when closed, end the
  // program or show another widget.
  TComponent* root = widget_start(widget);
  if (!root) {
    if (m_screen) m_screen->forgetWidget(widget, true);
    delete widget;
    return 0;
  }
  if (TWindow* window = m_screen->getHostWindow()) {
    window->getContentPane()->add(root);
    window->getContentPane()->setFocusedComponent(root);
  }
  // The new widget goes to the front of the list, which getWidgetPlace reports as current.
  m_widgets.insert(m_widgets.begin(), widget);
  // An empty argument reaches the widget as null, the same as none.
  widget_dispatch_event(widget, kEventStart, argument && *argument ? argument : nullptr, nullptr, nullptr);
  m_screen->show();
  setWindowTitleFromWidget(widget);
  return 1;
}

void TWidgetManager::setWindowTitleFromWidget(WidgetInstance* widget) {
  if (!widget || !widget->context) return;
  WidgetManifest manifest;
  manifest_open(&manifest, widget->context, "Manifest");
  const char* title = manifest_get_title(&manifest);
  // The title comes from the manifest, or the widget's id when it has none or an empty one.
  JEPPL_setWindowTitle(title && *title ? title : widget->id);
  manifest_destroy(&manifest);
}

int TWidgetManager::switchToWidget(WidgetInstance* widget, const char* argument) {
  if (!widget) return 0;
  auto at = std::find(m_widgets.begin(), m_widgets.end(), widget);
  // The widget moves to the front, which makes it current, and then resumes and gets the focus.
  if (at != m_widgets.begin()) {
    if (at != m_widgets.end()) m_widgets.erase(at);
    m_widgets.insert(m_widgets.begin(), widget);
  }
  if (!widget_resume(widget)) return 0;
  widget_dispatch_event(widget, kEventResume, argument && *argument ? argument : nullptr, nullptr, nullptr);
  if (TComponent* root = widget_get_root_component(widget)) {
    if (TWindow* window = m_screen->getHostWindow()) window->getContentPane()->setFocusedComponent(root);
  }
  m_screen->show();
  return 1;
}

// A null widget means the current one; 0 when there is none or the runtime refuses the pause, as
// the second pause in the test does.
int TWidgetManager::pauseWidget(WidgetInstance* widget) {
  if (!widget) widget = getCurrentWidget();
  if (!widget || !widget_pause(widget)) return 0;
  widget_dispatch_event(widget, kEventPause, nullptr, nullptr, nullptr);
  return 1;
}

void TWidgetManager::removeRoot(WidgetInstance*, TComponent* root) {
  TWindow* window = m_screen ? m_screen->getHostWindow() : nullptr;
  // The root leaves the pane only when the pane is its parent.
  if (root && window && root->getParent() == window->getContentPane()) window->getContentPane()->remove(root);
}

int TWidgetManager::closeWidget(WidgetInstance* widget, int endFlag) {
  if (!widget) widget = getCurrentWidget();
  int result = 0;
  if (widget) {
    auto at = std::find(m_widgets.begin(), m_widgets.end(), widget);
    // The root is held before widget_stop so that it can still be taken off the pane afterwards.
    TObjectRef<TComponent> root(widget_get_root_component(widget));
    // The widget hears the stop event while it can still run.
    widget_dispatch_event(widget, kEventStop, nullptr, nullptr, nullptr);
    widget_stop(widget);
    removeRoot(widget, root.get());
    if (!m_timer.isNull()) m_timer->resetTimer();  // a pending retry or close of this widget
    // Its dialogs forget it before it is deleted, so closing them later closes nothing.
    if (m_screen) m_screen->forgetWidget(widget, false);
    delete widget;
    // 1 only when the widget was in the list.
    if (at != m_widgets.end()) {
      m_widgets.erase(at);
      result = 1;
    }
  }
  // With endFlag 1 the application brings the next widget forward or ends, even when no widget was
  // closed.
  if (endFlag == 1) {
    if (TPlayerApplication* app = getPlayerApplicationIfAny()) app->showFirstWidgetOrQuit(0);
  }
  return result;
}

void TWidgetManager::closeAllWidgets() {
  // The same steps as closeWidget for each widget from the front, except that nothing is brought
  // forward and no timer is reset.
  while (!m_widgets.empty()) {
    WidgetInstance* widget = m_widgets.front();
    m_widgets.erase(m_widgets.begin());
    TObjectRef<TComponent> root(widget_get_root_component(widget));
    widget_dispatch_event(widget, kEventStop, nullptr, nullptr, nullptr);
    widget_stop(widget);
    removeRoot(widget, root.get());
    if (m_screen) m_screen->forgetWidget(widget, false);
    delete widget;
  }
  m_widgets.shrink_to_fit();
}

// Only INVOKE_WIDGET and SHOW_POPUP can answer 1; REPAINT, QUIT_WIDGET, SHOW_LOADER and unknown
// commands answer 0.
int TWidgetManager::onPlayerCommand(WidgetInstance* widget, const char* command, intptr_t a, intptr_t b) {
  if (!command) return 0;
  if (std::strcmp(command, "REPAINT") == 0) {
    m_screen->show();
  } else if (std::strcmp(command, "QUIT_WIDGET") == 0) {
    // The sender is closed 1 ms later, from onTimer, and not inside its own call.
    if (!m_timer.isNull() && widget) {
      m_timer->resetTimer();
      m_timer->setTimer(1, widget);
    }
  } else if (std::strcmp(command, "INVOKE_WIDGET") == 0) {
    const char* path = reinterpret_cast<const char*>(a);
    // Test: "/w/a.txt", a missing "/w/x.widget", a folder "/w/d.widget" and a null path are all
    // refused.
    if (!isOpenablePackage(path)) return 0;
    const char* argument = reinterpret_cast<const char*>(b);
    // From the host itself (no sender) the open runs at once, on its own copy of the path.
    if (!widget || m_invokeTimer.isNull()) {
      std::string own(path);
      return openWidget(own.c_str(), argument);
    }
    // A widget's script asks from inside its own call, and opening another package closes the sender: the open
    // waits until the call has returned, with its own copies of the texts.
    m_invokePath = path;
    // A null argument is kept as an empty text, which reaches the widget as null.
    m_invokeArgument = argument ? argument : "";
    m_invokeTimer->resetTimer();
    m_invokeTimer->setTimer(1, &m_invokePath);
    return 1;
  } else if (std::strcmp(command, "SHOW_POPUP") == 0) {
    // Only dialogs open as popups (the popup and picker tags send theirs).
    auto* component = reinterpret_cast<TComponent*>(a);
    const TClass* dialogClass = TDialog::staticClass();
    // Anything but a TDialog or a subclass is refused, so a plain TWindow answers 0 and the stack
    // is left as it was.
    if (!component || (component->getClass() != dialogClass && !component->isKindOf(dialogClass))) return 0;
    return m_screen->showPopup(static_cast<TDialog*>(component), 1);
  } else if (std::strcmp(command, "SHOW_LOADER") == 0) {
    // `a` is the step reached and `b` the total.
    m_screen->showLoader(static_cast<int>(a), static_cast<int>(b));
  }
  return 0;
}

TWidgetManager* getWidgetManager() {
  // The first call makes the manager, and with it the runtime hooks and the host screen.
  if (!g_manager) g_manager = new TWidgetManager();
  return g_manager;
}

TWidgetManager* getWidgetManagerIfAny() { return g_manager; }

void destroyWidgetManager() {
  TWidgetManager* manager = g_manager;
  // A second call does nothing.
  if (!manager) return;
  delete manager;  // its callbacks still find it while it closes its widgets
  g_manager = nullptr;
}
