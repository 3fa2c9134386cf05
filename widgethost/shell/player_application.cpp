// The widget host's application object.
#include "player_application.h"

#include <cstring>

#include "resource_reader.h"
#include "t_event.h"
#include "t_window_stack.h"
#include "widget_manager.h"
#include "widget_runtime.h"

namespace {

// The first application object built, cleared by its own destructor. makePlayerApplication and
// getPlayerApplicationIfAny hand it out.
TPlayerApplication* g_application = nullptr;

bool endsWith(const std::string& text, const char* tail) {
  size_t n = std::strlen(tail);
  return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

}  // namespace

// Arguments are joined with single spaces, so a path the splitter broke at its blanks comes back
// whole. For example, {"\\My", "Docs\\a.widget"} gives "/My Docs/a.widget". A null entry still
// adds its space.
std::string joinPackageArguments(int argc, char** argv) {
  std::string joined;
  for (int i = 0; i < argc && argv; ++i) {
    if (argv[i]) joined += argv[i];
    joined += ' ';
  }
  for (char& c : joined)
    if (c == '\\') c = '/';
  size_t first = joined.find_first_not_of(' ');
  if (first == std::string::npos) return std::string();
  size_t last = joined.find_last_not_of(' ');
  return joined.substr(first, last - first + 1);
}

// Only the first object registers itself. A later one builds but is not handed out.
TPlayerApplication::TPlayerApplication(int argc, char** argv) {
  if (!g_application) g_application = this;
  takePackagePath(argc, argv);
}

TPlayerApplication::~TPlayerApplication() {
  // The resource reader is released before the global is cleared.
  m_resources = nullptr;
  if (g_application == this) g_application = nullptr;
}

void TPlayerApplication::takePackagePath(int argc, char** argv) {
  if (argc >= 1) {
    std::string joined = joinPackageArguments(argc, argv);
    // The suffix test is case-sensitive: "a.WIDGET" is not taken as a package.
    if (endsWith(joined, ".widget")) {
      m_packagePath = joined;
      return;
    }
  }
  // Not a package: bring the first open widget forward, or end. At construction there is no manager yet, so a
  // program started without a ".widget" path ends.
  TWidgetManager* manager = getWidgetManagerIfAny();
  if (manager && manager->getWidgetCount() > 0) {
    manager->switchToWidget(manager->getWidgetAt(0), nullptr);
  } else {
    stop();
    terminate();
  }
}

void TPlayerApplication::start() {
  TApplication::start();
  m_manager = ::getWidgetManager();
  // A missing manager, an empty path or an openWidget answer of 0 each lead to stop and terminate.
  // The window stack below is still set afterwards.
  if (!m_manager || m_packagePath.empty() || m_manager->openWidget(m_packagePath.c_str(), nullptr) == 0) {
    stop();
    terminate();
  }
  // Closing the last window of stack 0 is refused, so the program's end goes through the widget
  // manager instead.
  if (TWindowStack* stack = getWindowStack(0)) stack->setLastWindowClosable(false);
}

// Each part is nulled before it is let go, so a second stop does nothing more. The listener is
// detached before the status is released so that no report reaches this object afterwards.
void TPlayerApplication::stop() {
  if (m_manager) {
    m_manager = nullptr;
    destroyWidgetManager();
  }
  if (m_dcdStatus) {
    m_dcdStatus->clearListener();
    m_dcdStatus = nullptr;
    releaseDcdStatus();
  }
  m_packagePath.clear();
}

TResourceReader* TPlayerApplication::getResourceReader() {
  if (m_resources.isNull()) {
    m_resources = new TResourceReader();
    // The resource file is added only when the reader could be made. A failed add still leaves the
    // reader in place.
    if (!m_resources.isNull()) m_resources->addFile("app/TessPlayer.res", 0, 0);
  }
  return m_resources.get();
}

void TPlayerApplication::onDcdStatus(const char* name, const char* result, const char* detail, int operation,
                                     bool done) {
  // Reports are ignored until a delivery event has made the status in dispatchEvent, and after
  // stop.
  if (!m_manager || !m_dcdStatus) return;
  DcdRequest* request = m_dcdStatus->takeRequest(done);
  // Only the front request is considered, and only if it waits for this operation. A progress
  // report peeks at it, while a result report also removes it.
  if (!request || request->value != operation) return;
  std::string id = request->id;  // a later take may free the request
  // The stored id is used as a widget path; the report reaches the widget as a message event of
  // name, result and detail.
  if (WidgetInstance* widget = m_manager->findWidgetByPath(id.c_str()))
    widget_dispatch_event(widget, kEventMessage, name, result, detail);
}

void TPlayerApplication::pause(intptr_t p1, intptr_t p2) {
  TApplication::pause(p1, p2);
  if (m_manager) m_manager->pauseWidget(nullptr);
}

void TPlayerApplication::resume(intptr_t p1, intptr_t p2) {
  TApplication::resume(p1, p2);
  // Resuming brings the current widget forward again.
  if (m_manager) m_manager->switchToWidget(m_manager->getCurrentWidget(), nullptr);
}

void TPlayerApplication::showFirstWidgetOrQuit(int flag) {
  if (flag == 0 && m_manager && m_manager->getWidgetCount() > 0) {
    m_manager->switchToWidget(m_manager->getWidgetAt(0), nullptr);
    return;
  }
  // The manager is usually the caller here (its last widget closed): it goes with stop, which the port calls
  // when the program ends.
  terminate();
}

void TPlayerApplication::setPackagePath(const char* path) { m_packagePath = path ? path : ""; }

// For example, "abc/def/x.widget" gives "def/x.widget". Text without a slash, or a path already
// set, changes nothing.
void TPlayerApplication::setPackagePathAfterSlash(const char* text) {
  if (!text || !m_packagePath.empty()) return;
  const char* slash = std::strchr(text, '/');
  if (slash) m_packagePath = slash + 1;
}

// Answers 0 without a manager or a path, otherwise whatever openWidget answers.
int TPlayerApplication::openPackagePath() {
  return m_manager && !m_packagePath.empty() ? m_manager->openWidget(m_packagePath.c_str(), nullptr) : 0;
}

// The original event travels as the wrapped event's parameter, addressed to the host window. Both
// live on the caller's stack, so the screen may use them only during the call.
bool TPlayerApplication::offerWrapped(TEvent* input) {
  THostScreen* screen = m_manager ? m_manager->getHostScreen() : nullptr;
  if (!screen) return false;
  TEvent wrapped;
  wrapped.setComponentEvent(screen->getHostWindow(), kHostInputEvent, reinterpret_cast<intptr_t>(input));
  return screen->handleEvent(&wrapped);
}

void TPlayerApplication::sendEndKeyPress() {
  TEvent press;
  press.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_END, 0);
  // When the host screen declines the made-up press, the application's own dispatch gets it.
  if (!offerWrapped(&press)) TApplication::dispatchEvent(&press);
}

bool TPlayerApplication::dispatchEvent(TEvent* event) {
  // Without a manager every event counts as handled, so nothing reaches the toolkit once the
  // widgets are gone.
  if (!m_manager) return true;
  if (!event) return false;
  int type = event->getType();
  if (type == kDcdEventType) {
    // The status is made on demand, and this object becomes its listener (only if none is set).
    // The record's address comes from the event's second raw parameter.
    m_dcdStatus = getDcdStatus();
    if (!m_dcdStatus) return true;
    m_dcdStatus->setListener(this);
    m_dcdStatus->onDcdEvent(reinterpret_cast<const DcdEventRecord*>(event->getRawParam2()));
    return true;
  }
  // Only key, touch and component events go on to the host screen. Any other type is declined.
  if (type != TEvent::KEY_EVENT && type != TEvent::TOUCH_EVENT && type != TEvent::COMPONENT_EVENT) return false;
  THostScreen* screen = m_manager->getHostScreen();
  if (!screen) return false;
  bool endKey = type == TEvent::KEY_EVENT && event->getKeyValue() == JEP_KEY_END;
  if (endKey) {
    int kind = event->getKeyEventType();
    // A lone release (the platform sends one when the window was minimised) comes after a press of its own.
    if (kind == TEvent::KEY_RELEASED && m_lastEndKind == TEvent::KEY_RELEASED) sendEndKeyPress();
    if (kind == TEvent::KEY_PRESSED || kind == TEvent::KEY_RELEASED) m_lastEndKind = kind;
  }
  if (offerWrapped(event)) return true;
  // The widget may have closed, and the program with it.
  if (!m_manager) return true;
  WidgetInstance* current = m_manager->getCurrentWidget();
  // This is read before the application's own dispatch. When that dispatch and the touch fallback
  // both decline, an End key still counts as handled if the current widget has flagged it.
  bool endHandled = endKey && current && current->endKeyHandled;
  if (TApplication::dispatchEvent(event)) return true;
  if (type == TEvent::TOUCH_EVENT && screen->handleTouchEvent(event)) return true;
  return endHandled;
}

TPlayerApplication* makePlayerApplication(int argc, char** argv) {
  // The constructor registers the new object in g_application, which is why the result is not kept
  // here.
  if (!g_application) new TPlayerApplication(argc, argv);  // it becomes the program's own
  return g_application;
}

TPlayerApplication* getPlayerApplicationIfAny() { return g_application; }
