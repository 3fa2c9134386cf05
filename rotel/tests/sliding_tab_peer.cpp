// A program on the toolkit's port for the sliding tab and extended label tests, run inside a handset root with the
// toolkit's own start and the default skin beside it. Its window holds a sliding tab (tag 200) of eight titles,
// five seen at once, with the third selected, and below it an extended label whose lines flow around a dark box
// standing in its inset box. The program runs in touch mode. It writes to ROOT/events "33 200 INDEX" for each
// selection and "view X" each time the sliding tab paints its strip at a new view x.
#include <string>

#include "peer_kit.h"
#include "t_application.h"
#include "t_label_ex.h"
#include "t_sliding_tab.h"
#include "t_window_stack.h"
#include "toolkit_start.h"

namespace {

using peer_kit::note;

class Listener : public TNotificationHandler {
 public:
  bool noteEvent(TEvent* e) {
    note("33 " + std::to_string(e->getComponent()->getTag()) + " " + std::to_string(e->getComponentEventParam()));
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&Listener::noteEvent), 200, 200, 33}, {nullptr, 0, 0, 0}};
    return map;
  }
};

Listener g_listener;

// A sliding tab that says where its strip's view is whenever that changes between paints.
class NotingTabs : public TSlidingTab {
 public:
  bool paint(CJepGraphics* g) override {
    bool painted = TSlidingTab::paint(g);
    int x = getTabStrip()->getViewX();
    if (x != m_lastX) note("view " + std::to_string(x));
    m_lastX = x;
    return painted;
  }

 private:
  int m_lastX = -1;
};

class PeerApp : public peer_kit::NotingApp {
 public:
  void start() override {
    TApplication::start();
    TApplication::setTouchMode(true);
    auto* window = new TWindow();
    // The window leaves the indicator strip to the platform: its content pane starts below it.
    window->setCoveringIndicator(false);
    window->setNotificationHandler(&g_listener);
    auto* tabs = new NotingTabs();
    tabs->setTag(200);
    tabs->setFocusable(true);
    tabs->setBounds(0, 10, 240, 30);
    for (int i = 1; i <= 8; ++i) tabs->addTab(TString(("T" + std::to_string(i)).c_str()));
    window->add(tabs);
    // The box the label's lines leave room for, at the label's text area's top-left corner (margin 2).
    auto* box = new TContainer();
    box->setBounds(12, 62, 60, 40);
    box->setBackground(peer_kit::colour(0x203040), TComponent::BG_NORMAL);
    window->add(box);
    auto* label = new TLabelEx();
    label->setBounds(10, 60, 220, 10);
    label->setInsetBox(0, 0, 60, 40);
    label->setText(TString("Lines of this label flow around the box at its top left corner and then use the "
                           "whole width of the label below it."));
    label->setFocusable(true);
    window->add(label);
    getWindowStack(0)->push(window, nullptr);
    tabs->setSelectedIndex(2);
    note("started");
  }
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  // The port starts the toolkit through this symbol when the program links it: the toolkit's own start.
  int (*volatile start)(void) = TJEP_Initialize;
  (void)start;
  return peer_kit::run(instance, "SlidingTabTest");
}
