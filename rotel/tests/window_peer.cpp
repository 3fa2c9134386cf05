// A program on the toolkit's port for the window tests, run inside a handset root: its application pushes a
// white window of three coloured containers (tags 1-3, yellow while pressed); the key "2" pushes a dimming
// window over it. The notification handlers write the component events they hear to ROOT/events as
// "code tag" lines. Popping the last window ends the program.
#include <string>

#include "peer_kit.h"
#include "t_application.h"
#include "t_window_stack.h"

namespace {

using peer_kit::colour;
using peer_kit::note;

class DimWindow : public TWindow {
 public:
  bool isDimming() override { return true; }
};

class Listener : public TNotificationHandler {
 public:
  bool noteEvent(TEvent* e) {
    note(std::to_string(e->getComponentEventType()) + " " + std::to_string(e->getComponent()->getTag()));
    return false;
  }
  bool handleKeyEvent(TEvent* e) override;
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {
        {static_cast<H>(&Listener::noteEvent), -1, 0, 2},  {static_cast<H>(&Listener::noteEvent), -1, 0, 3},
        {static_cast<H>(&Listener::noteEvent), -1, 0, 5},  {static_cast<H>(&Listener::noteEvent), -1, 0, 9},
        {static_cast<H>(&Listener::noteEvent), -1, 0, 10}, {static_cast<H>(&Listener::noteEvent), -1, 0, 32},
        {static_cast<H>(&Listener::noteEvent), -1, 0, 33}, {nullptr, 0, 0, 0}};
    return map;
  }
  TWindowStack* stack = nullptr;
};

Listener g_listener;

TContainer* box(int tag, int y, uint32_t rgb) {
  auto* c = new TContainer();
  c->setTag(tag);
  c->setFocusable(true);
  c->setBounds(20, y, 200, 100);
  c->setBackground(colour(rgb), TComponent::BG_NORMAL);
  c->setBackground(colour(0xFFFF00), TComponent::BG_FOCUSED);
  return c;
}

bool Listener::handleKeyEvent(TEvent* e) {
  if (e->getType() != TEvent::KEY_EVENT || e->getKeyEventType() != TEvent::KEY_PRESSED || e->getKeyValue() != '2')
    return false;
  auto* dim = new DimWindow();
  dim->setBounds(40, 300, 160, 100);
  dim->getContentPane()->setBounds(0, 0, 160, 100);
  dim->setBackground(colour(0x00FFFF), TComponent::BG_NORMAL);
  dim->setNotificationHandler(this);
  stack->push(dim, nullptr);
  note("pushed");
  return true;
}

class PeerApp : public peer_kit::NotingApp {
 public:
  void start() override {
    TApplication::start();
    peer_kit::registerPlainUi();
    auto* window = new TWindow();
    window->setBackground(colour(0xFFFFFF), TComponent::BG_NORMAL);
    window->setNotificationHandler(&g_listener);
    g_listener.stack = getWindowStack(0);
    window->add(box(1, 100, 0xFF0000));
    window->add(box(2, 250, 0x00FF00));
    window->add(box(3, 400, 0x0000FF));
    getWindowStack(0)->push(window, nullptr);
    window->getContentPane()->setBounds(window->getBounds());
    note("started");
  }
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return peer_kit::run(instance, "WindowsTest"); }
