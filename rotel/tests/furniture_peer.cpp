// A program on the toolkit's port for the window furniture tests, run inside a handset root with the toolkit's own
// start and the default skin beside it. It pushes a frame titled "Furniture" that shows its soft keys ("Open" and
// "Back"), a slider (tag 5) and a progress bar at 40 (tag 6). The left soft key opens a dialog that closes itself
// after five seconds. ROOT/events gets "code tag" lines for the component events heard, "value N" for each slider
// value, and "dialog shown" / "dialog removed" as the dialog comes and goes.
#include <string>

#include "internal.h"
#include "peer_kit.h"
#include "t_application.h"
#include "t_frame.h"
#include "t_label.h"
#include "t_slider.h"
#include "t_window_stack.h"
#include "toolkit_start.h"

namespace {

using peer_kit::note;

class NotingDialog : public TDialog {
 public:
  explicit NotingDialog(const TString& title) : TDialog(title) {}
  bool onPushed(TWindowStack* stack) override {
    note("dialog shown");
    return TDialog::onPushed(stack);
  }
  bool onRemoved() override {
    note("dialog removed");
    return TDialog::onRemoved();
  }
};

class Listener : public TNotificationHandler {
 public:
  bool noteEvent(TEvent* e) {
    TComponent* c = e->getComponent();
    note(std::to_string(e->getComponentEventType()) + " " + std::to_string(c->getTag()));
    if (auto* slider = dynamic_cast<TSlider*>(c); slider && e->getComponentEventType() == 32)
      note("value " + std::to_string(slider->getValue()));
    return false;
  }
  bool openDialog(TEvent* e) {
    noteEvent(e);
    TWindow* window = e->getComponent()->getWindow();
    TWindowStack* stack = window ? window->getWindowStack() : nullptr;
    if (!stack) return false;
    TObjectRef<NotingDialog> dialog(new NotingDialog(TString("Saved")));
    dialog->setBounds(0, 0, 200, 120);
    dialog->setAutoClose(true);
    dialog->setAutoCloseTime(5000);
    auto* text = new TLabel(TString("All done"));
    text->setBounds(10, 20, 160, 24);
    dialog->add(text);
    dialog->open(stack, false);
    return true;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&Listener::openDialog), -1, 0, 5},
                                         {static_cast<H>(&Listener::noteEvent), -1, 0, 6},
                                         {static_cast<H>(&Listener::noteEvent), -1, 0, 9},
                                         {static_cast<H>(&Listener::noteEvent), -1, 0, 10},
                                         {static_cast<H>(&Listener::noteEvent), -1, 0, 32},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
};

Listener g_listener;


class PeerApp : public peer_kit::NotingApp {
 public:
  void start() override {
    TApplication::start();
    TApplication::setTouchMode(true);
    auto* frame = new TFrame(TString("Furniture"));
    frame->setCoveringIndicator(false);
    frame->setSoftkeyShown(true);
    frame->setSoftkeys(TString("Open"), TString(""), TString("Back"));
    frame->setNotificationHandler(&g_listener);
    auto* slider = new TSlider(100, 0, 0);
    slider->setTag(5);
    slider->setFocusable(true);
    slider->setBounds(20, 60, 200, 30);
    frame->add(slider);
    auto* bar = new TProgressBar(100, 0, 40);
    bar->setTag(6);
    bar->setFocusable(true);
    bar->setBounds(20, 120, 200, 20);
    frame->add(bar);
    frame->setFocusedComponent(frame->getContentPane());
    getWindowStack(0)->push(frame, nullptr);
    note("started");
  }
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  // The port starts the toolkit through this symbol when the program links it: the toolkit's own start.
  int (*volatile start)(void) = TJEP_Initialize;
  (void)start;
  return peer_kit::run(instance, "FurnitureTest");
}
