// A program on the toolkit's port for the spin and tab screen test, run inside a handset root with the toolkit's
// own start and the default skin beside it. Its window holds a tab of three titles shown as labels (tag 300, the
// second selected), a tab of five titles shown as a spin (tag 301) and a spin of three items (tag 302). The program
// runs in touch mode. It writes to ROOT/events "32 TAG INDEX" for each changed tab selection and "97 TAG INDEX"
// each time a held spin arrow is let go.
#include <string>

#include "peer_kit.h"
#include "t_application.h"
#include "t_spin.h"
#include "t_tab.h"
#include "t_window_stack.h"
#include "toolkit_start.h"

namespace {

using peer_kit::note;

class Listener : public TNotificationHandler {
 public:
  bool noteEvent(TEvent* e) {
    note(std::to_string(e->getComponentEventType()) + " " + std::to_string(e->getComponent()->getTag()) + " " +
         std::to_string(e->getComponentEventParam()));
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&Listener::noteEvent), 300, 301, 32},
                                         {static_cast<H>(&Listener::noteEvent), 302, 302, 97},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
};

Listener g_listener;

template <class Widget>
Widget* placed(TWindow* window, int tag, int y, std::initializer_list<const char*> texts) {
  auto* w = new Widget();
  w->setTag(tag);
  w->setFocusable(true);
  w->setBounds(0, y, 240, 30);
  for (const char* t : texts) {
    if constexpr (std::is_same_v<Widget, TTab>)
      w->addTab(TString(t));
    else
      w->addItem(TString(t));
  }
  window->add(w);
  return w;
}

class PeerApp : public peer_kit::NotingApp {
 public:
  void start() override {
    TApplication::start();
    TApplication::setTouchMode(true);
    auto* window = new TWindow();
    // The window leaves the indicator strip to the platform: its content pane starts below it.
    window->setCoveringIndicator(false);
    window->setNotificationHandler(&g_listener);
    TTab* strip = placed<TTab>(window, 300, 10, {"One", "Two", "Three"});
    placed<TTab>(window, 301, 50, {"Mon", "Tue", "Wed", "Thu", "Fri"});
    placed<TSpin>(window, 302, 90, {"Red", "Green", "Blue"});
    getWindowStack(0)->push(window, nullptr);
    strip->setSelectedIndex(1);
    note("started");
  }
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  // The port starts the toolkit through this symbol when the program links it: the toolkit's own start.
  int (*volatile start)(void) = TJEP_Initialize;
  (void)start;
  return peer_kit::run(instance, "SpinTabTest");
}
