// A program on the toolkit's port for the scroll pane tests, run inside a handset root with the toolkit's own start
// and the default skin beside it: its window holds one scroll pane (tag 100) of 30 labelled rows of 80 pixels, of
// which five are seen at once; the rows alternate two backgrounds and the focused row is blue. The program runs in
// key mode, so the focus shows and the scroll bar stays painted. Its notification handler writes to ROOT/events
// "32 100 INDEX" when the focus moves, "64 100 OFFSET" when a kinetic scroll ends, and "key VALUE KIND unused" for
// a key that nothing in the window used.
#include <string>

#include "peer_kit.h"
#include "t_application.h"
#include "t_label.h"
#include "t_scroll_pane.h"
#include "t_window_stack.h"
#include "toolkit_start.h"

namespace {

using peer_kit::note;

class Listener : public TNotificationHandler {
 public:
  bool noteEvent(TEvent* e) {
    TComponent* c = e->getComponent();
    int code = e->getComponentEventType();
    std::string line = std::to_string(code) + " " + std::to_string(c->getTag());
    if (code == 32) line += " " + std::to_string(static_cast<TContainer*>(c)->getFocusedIndex());
    if (code == TScrollPane::EV_SCROLL_ENDED) line += " " + std::to_string(static_cast<TScrollPane*>(c)->getScrollPosition().y);
    note(line);
    return false;
  }
  // Keys that nothing in the window used.
  bool handleKeyEvent(TEvent* e) override {
    note("key " + std::to_string(e->getKeyValue()) + " " + std::to_string(e->getKeyEventType()) + " unused");
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&Listener::noteEvent), 100, 100, 32},
                                         {static_cast<H>(&Listener::noteEvent), 100, 100, 64},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
};

Listener g_listener;

class PeerApp : public peer_kit::NotingApp {
 public:
  void start() override {
    TApplication::start();
    TApplication::setTouchMode(false);
    auto* window = new TWindow();
    // The window leaves the indicator strip to the platform: its content pane starts below it.
    window->setCoveringIndicator(false);
    window->setNotificationHandler(&g_listener);
    auto* pane = new TScrollPane();
    pane->setTag(100);
    pane->setFocusable(true);
    pane->setBounds(10, 10, 460, 400);
    TObjectRef<TBackground> even(peer_kit::colour(0xF4F4F4)), odd(peer_kit::colour(0xDCE4EC));
    TObjectRef<TBackground> focused(peer_kit::colour(0x3A6EA5));
    for (int i = 0; i < 30; ++i) {
      // A row: a plain container painting its background by state, with its caption.
      auto* row = new TContainer();
      row->setFocusable(true);
      row->setTouchFallback(true);
      row->setBounds(0, i * 80, 440, 80);
      row->setBackground((i % 2 ? odd : even).get(), TComponent::BG_NORMAL);
      row->setBackground((i % 2 ? odd : even).get(), TComponent::BG_FOCUSABLE);
      row->setBackground(focused.get(), TComponent::BG_FOCUSED);
      auto* caption = new TLabel(TString(("Row " + std::to_string(i + 1)).c_str()));
      caption->setAlignment(0x11);
      caption->setBounds(10, 0, 200, 80);
      row->add(caption);
      pane->add(row);
    }
    window->add(pane);
    getWindowStack(0)->push(window, nullptr);
    note("started");
  }
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  // The port starts the toolkit through this symbol when the program links it: the toolkit's own start.
  int (*volatile start)(void) = TJEP_Initialize;
  (void)start;
  return peer_kit::run(instance, "ScrollTest");
}
