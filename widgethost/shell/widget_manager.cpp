// The widget manager and the least of the host screen that shows a widget.
#include "widget_manager.h"

#include <algorithm>
#include <cstring>

#include "jeppl_system.h"
#include "player_application.h"
#include "t_application.h"
#include "t_container.h"
#include "t_event.h"
#include "t_frame.h"
#include "t_window_stack.h"
#include "varn_graphics.h"
#include "widget_package.h"
#include "widget_runtime.h"
#include "wp_runtime.h"
#include "wpfile.h"

namespace {

TWidgetManager* g_manager = nullptr;

constexpr int kRetryMs = 100;

// ---- The runtime's host callbacks. ----
WidgetInstance* getCurrentWidgetCallback() { return g_manager ? g_manager->getCurrentWidget() : nullptr; }

void onRuntimeError(WidgetInstance* widget, int code, const char* message) {
  // The error dialogs come with the host screen's dialogs; until then the error is logged and, for the codes
  // whose dialog closes the widget, the widget is closed by the retry timer (never from inside its own call).
  wp_printf_always("widget %s: error %d: %s\n", widget && widget->id ? widget->id : "-", code,
                   message ? message : "");
  if (!widget || !g_manager || !g_manager->getHostScreen()) return;
  // A widget that failed before it joined the list is deleted by the manager itself.
  bool listed = false;
  for (int i = 0; i < g_manager->getWidgetCount(); ++i) listed = listed || g_manager->getWidgetAt(i) == widget;
  if (listed && (code == 1 || code == 2 || code == 8 || code == 9)) {
    TTimer* timer = g_manager->getRetryTimer();
    if (timer) {
      timer->resetTimer();
      timer->setTimer(1, widget);
    }
  }
}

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

// Content-delivery requests are recorded with the host screen's content-delivery status, not built yet.
void onStatusCallback(WidgetInstance*, int) {}

TApplication* application() { return getPlayerApplicationIfAny(); }

// Whether a host-command path is one the host may open: an existing file whose name ends in ".widget".
bool isOpenablePackage(const char* path) {
  if (!path) return false;
  size_t n = std::strlen(path);
  if (n < 8 || std::strcmp(path + n - 7, ".widget") != 0) return false;
  return wpfile_exists(path, 4) == 0 && wpfile_is_dir(path, 4) == 0;
}

}  // namespace

bool widgetIdMatchesPath(const char* id, const char* path) {
  if (!id || !path || !*id) return false;
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  size_t n = std::strlen(id);
  if (std::strncmp(base, id, n) != 0) return false;
  return base[n] == '\0' || std::strcmp(base + n, ".widget") == 0;
}

// ---- Host screen. ----
THostScreen::~THostScreen() {
  if (!m_window.isNull()) m_window->setNotificationHandler(nullptr);
}

TWindow* THostScreen::getHostWindow() {
  if (m_window.isNull()) m_window = new TWindow();
  return m_window.get();
}

void THostScreen::setUp() {
  TWindow* window = getHostWindow();
  if (!window) return;
  window->setTag(kHostWindowTag);
  window->setNotificationHandler(this);
  window->setCoveringIndicator(true);
  window->setSoftkeyShown(false);
  TGRP_DisplayInfo info{};
  if (TGRP_GetDisplayInfo(0, &info) == 0 || info.width > 0) {
    window->setBounds(0, 0, info.width, info.height);
    window->getContentPane()->setBounds(0, 0, info.width, info.height);
  }
  window->getContentPane()->setClipChildren(true);
}

void THostScreen::pushHostWindow() {
  if (m_pushed || m_window.isNull()) return;
  TApplication* app = application();
  TWindowStack* stack = app ? app->getWindowStack(0) : nullptr;
  if (!stack) return;
  stack->push(m_window.get(), nullptr);
  m_pushed = true;
}

void THostScreen::show() {
  if (m_window.isNull()) return;
  pushHostWindow();
  m_window->repaint();
  if (TApplication* app = application()) app->repaintDirty();
}

bool THostScreen::handleEvent(TEvent* event) {
  if (!event || event->getType() != TEvent::COMPONENT_EVENT || event->getComponentEventType() != kHostInputEvent)
    return TNotificationHandler::handleEvent(event);
  auto* input = reinterpret_cast<TEvent*>(event->getComponentEventParam());
  if (!input || input->getType() != TEvent::KEY_EVENT || input->getKeyValue() != JEP_KEY_END) return false;
  TWidgetManager* manager = getWidgetManagerIfAny();
  WidgetInstance* current = manager ? manager->getCurrentWidget() : nullptr;
  if (current) {
    if (current->endKeyHandled) return false;  // the End key goes on to the widget
    if (input->getKeyEventType() == TEvent::KEY_RELEASED) manager->closeWidget(current, 1);
    return true;
  }
  // The progress box comes with the host screen's dialogs: without one shown, the End key is not the host's.
  return false;
}

bool THostScreen::handleKeyEvent(TEvent* event) {
  if (!event || event->getType() != TEvent::KEY_EVENT) return false;
  TWidgetManager* manager = getWidgetManagerIfAny();
  WidgetInstance* current = manager ? manager->getCurrentWidget() : nullptr;
  if (!current) return false;
  if (event->getKeyValue() == JEP_KEY_END && !current->endKeyHandled) return false;
  return widget_dispatch_input(current, kEventKey, event->getKeyEventType(), event->getKeyValue(), 0);
}

bool THostScreen::handleTouchEvent(TEvent* event) {
  if (!event || event->getType() != TEvent::TOUCH_EVENT) return false;
  int kind = event->getTouchEventType();
  if (kind == 3 || kind == 4) return false;
  TWidgetManager* manager = getWidgetManagerIfAny();
  WidgetInstance* current = manager ? manager->getCurrentWidget() : nullptr;
  TComponent* root = widget_get_root_component(current);
  if (!root || m_window.isNull()) return false;
  CJepPoint p = event->getPoint();
  TRectangle pane = m_window->getContentPane()->getBounds();
  TRectangle own = root->getBounds();
  return widget_dispatch_input(current, kEventTouch, kind, p.x - pane.getX() - own.getX(),
                               p.y - pane.getY() - own.getY());
}

// ---- Widget manager. ----
TWidgetManager::TWidgetManager() {
  m_runtime = widget_get_runtime();
  if (m_runtime) {
    m_runtime->getCurrentWidget = getCurrentWidgetCallback;
    m_runtime->onError = onRuntimeError;
    m_runtime->onCommand = onRuntimeCommand;
    m_runtime->onStatus = onStatusCallback;
  }
  m_timer = new TTimer(true);
  if (!m_timer.isNull()) m_timer->setRunnable(this);
  m_widgets.reserve(10);
  m_screen = new THostScreen();
  m_screen->addRef();
  m_screen->setUp();
}

TWidgetManager::~TWidgetManager() {
  closeAllWidgets();
  if (!m_timer.isNull()) {
    m_timer->resetTimer();
    m_timer->setRunnable(nullptr);
  }
  if (m_screen) {
    m_screen->release();
    m_screen = nullptr;
  }
  if (m_runtime) {
    widget_delete_runtime();  // shuts the runtime down
    m_runtime = nullptr;
  }
  m_timer = nullptr;
}

WidgetInstance* TWidgetManager::getWidgetAt(int index) const {
  return index >= 0 && index < getWidgetCount() ? m_widgets[static_cast<size_t>(index)] : nullptr;
}

void TWidgetManager::onTimer(void* parameter) {
  auto* widget = static_cast<WidgetInstance*>(parameter);
  if (!widget) return;
  if (widget->state == kWidgetStopped && std::find(m_widgets.begin(), m_widgets.end(), widget) == m_widgets.end())
    prepareAndStartWidget(widget);
  else
    closeWidget(widget, 1);
}

WidgetInstance* TWidgetManager::findWidgetByPath(const char* path) {
  for (WidgetInstance* w : m_widgets)
    if (widgetIdMatchesPath(w->id, path)) return w;
  return nullptr;
}

int TWidgetManager::getWidgetPlace(const char* path) {
  if (!path) return -1;
  WidgetInstance* found = findWidgetByPath(path);
  if (!found) return 0;
  return found == getCurrentWidget() ? 2 : 1;
}

void TWidgetManager::pauseRunning(WidgetInstance* widget, bool* paused) {
  *paused = false;
  if (widget && widget->state == kWidgetRunning && widget_pause(widget)) {
    widget_dispatch_event(widget, kEventPause, nullptr, nullptr, nullptr);
    *paused = true;
  }
}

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

int TWidgetManager::openNewWidget(const char* path, const char* argument) {
  auto* widget = new WidgetInstance(path);
  m_startArgument = argument ? argument : "";
  prepareAndStartWidget(widget);
  return 1;
}

int TWidgetManager::prepareAndStartWidget(WidgetInstance* widget) {
  switch (widget_prepare_package(widget->context)) {
    case 1:
      startWidget(widget, m_startArgument.c_str());
      break;
    case 2:
      if (!m_timer.isNull()) {
        m_timer->resetTimer();
        m_timer->setTimer(kRetryMs, widget);
      }
      break;
    default:
      // The runtime has told the host why; the widget is in no list.
      delete widget;
      break;
  }
  return 1;
}

int TWidgetManager::startWidget(WidgetInstance* widget, const char* argument) {
  TComponent* root = widget_start(widget);
  if (!root) {
    delete widget;
    return 0;
  }
  if (TWindow* window = m_screen->getHostWindow()) {
    window->getContentPane()->add(root);
    window->getContentPane()->setFocusedComponent(root);
  }
  m_widgets.insert(m_widgets.begin(), widget);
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
  JEPPL_setWindowTitle(title && *title ? title : widget->id);
  manifest_destroy(&manifest);
}

int TWidgetManager::switchToWidget(WidgetInstance* widget, const char* argument) {
  if (!widget) return 0;
  auto at = std::find(m_widgets.begin(), m_widgets.end(), widget);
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

int TWidgetManager::pauseWidget(WidgetInstance* widget) {
  if (!widget) widget = getCurrentWidget();
  if (!widget || !widget_pause(widget)) return 0;
  widget_dispatch_event(widget, kEventPause, nullptr, nullptr, nullptr);
  return 1;
}

void TWidgetManager::removeRoot(WidgetInstance*, TComponent* root) {
  TWindow* window = m_screen ? m_screen->getHostWindow() : nullptr;
  if (root && window && root->getParent() == window->getContentPane()) window->getContentPane()->remove(root);
}

int TWidgetManager::closeWidget(WidgetInstance* widget, int endFlag) {
  if (!widget) widget = getCurrentWidget();
  int result = 0;
  if (widget) {
    auto at = std::find(m_widgets.begin(), m_widgets.end(), widget);
    TObjectRef<TComponent> root(widget_get_root_component(widget));
    widget_dispatch_event(widget, kEventStop, nullptr, nullptr, nullptr);
    widget_stop(widget);
    removeRoot(widget, root.get());
    if (!m_timer.isNull()) m_timer->resetTimer();  // a pending retry or close of this widget
    delete widget;
    if (at != m_widgets.end()) {
      m_widgets.erase(at);
      result = 1;
    }
  }
  if (endFlag == 1) {
    if (TPlayerApplication* app = getPlayerApplicationIfAny()) app->showFirstWidgetOrQuit(0);
  }
  return result;
}

void TWidgetManager::closeAllWidgets() {
  while (!m_widgets.empty()) {
    WidgetInstance* widget = m_widgets.front();
    m_widgets.erase(m_widgets.begin());
    TObjectRef<TComponent> root(widget_get_root_component(widget));
    widget_dispatch_event(widget, kEventStop, nullptr, nullptr, nullptr);
    widget_stop(widget);
    removeRoot(widget, root.get());
    delete widget;
  }
  m_widgets.shrink_to_fit();
}

int TWidgetManager::onPlayerCommand(WidgetInstance* widget, const char* command, intptr_t a, intptr_t b) {
  if (!command) return 0;
  if (std::strcmp(command, "REPAINT") == 0) {
    m_screen->show();
  } else if (std::strcmp(command, "QUIT_WIDGET") == 0) {
    if (!m_timer.isNull() && widget) {
      m_timer->resetTimer();
      m_timer->setTimer(1, widget);
    }
  } else if (std::strcmp(command, "INVOKE_WIDGET") == 0) {
    const char* path = reinterpret_cast<const char*>(a);
    if (!isOpenablePackage(path)) return 0;
    std::string own(path);  // the widget that sent it may be closed on the way
    return openWidget(own.c_str(), reinterpret_cast<const char*>(b));
  } else if (std::strcmp(command, "SHOW_POPUP") == 0) {
    return showPopup(reinterpret_cast<TComponent*>(a));
  }
  // "SHOW_LOADER" comes with the host screen's dialogs.
  return 0;
}

int TWidgetManager::showPopup(TComponent* component) {
  // Only dialogs open as popups (the popup and picker tags send theirs); a box already on a stack stays where it is.
  if (!component) return 0;
  const TClass* dialogClass = TDialog::staticClass();
  if (component->getClass() != dialogClass && !component->isKindOf(dialogClass)) return 0;
  auto* dialog = static_cast<TDialog*>(component);
  TApplication* app = application();
  TWindowStack* stack = app ? app->getWindowStack(0) : nullptr;
  if (!stack || stack->indexOf(dialog) >= 0) return 0;
  // A popup shown while the widget starts comes before the host screen: the host window goes below it first.
  if (m_screen) m_screen->pushHostWindow();
  dialog->open(stack, true);
  return 1;
}

TWidgetManager* getWidgetManager() {
  if (!g_manager) g_manager = new TWidgetManager();
  return g_manager;
}

TWidgetManager* getWidgetManagerIfAny() { return g_manager; }

void destroyWidgetManager() {
  TWidgetManager* manager = g_manager;
  if (!manager) return;
  delete manager;  // its callbacks still find it while it closes its widgets
  g_manager = nullptr;
}
