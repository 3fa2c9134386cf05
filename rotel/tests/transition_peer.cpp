// A program on the toolkit's port for the transition and effect tests, run inside a handset root: a white window
// with a red container (tag 1). Keys: "2" pushes a green window with a blue container by a wipe down (kind 0,
// 300 ms, 10 frames) and at once hands itself a "9" key, which the changing screen drops; "3" pops it by the
// bouncing push down (kind 12 with the bounce option); "4" moves the red container in from the right with user
// value 4; "5" fades and shrinks it out; "7" repaints the whole screen; "9" is only noted. What the program sees
// goes to ROOT/events: "key 9", component events 68 as "68 tag n" (n counting them), the effect listener's "start v" / "finish v".
#include <string>

#include "animation_effect.h"
#include "animator.h"
#include "peer_kit.h"
#include "t_application.h"
#include "t_window_stack.h"

namespace {

using peer_kit::colour;
using peer_kit::note;

TContainer* box(int tag, int y, uint32_t rgb) {
  auto* c = new TContainer();
  c->setTag(tag);
  c->setBounds(20, y, 200, 100);
  c->setBackground(colour(rgb), TComponent::BG_NORMAL);
  c->setBackground(colour(rgb), TComponent::BG_FOCUSED);
  return c;
}

class EffectNotes : public IEffectListener {
 public:
  void onEffectStart(int v) override { note("start " + std::to_string(v)); }
  void onEffectFinish(int v) override { note("finish " + std::to_string(v)); }
};

class Handler : public TNotificationHandler {
 public:
  bool noteEvent(TEvent* e) {
    note(std::to_string(e->getComponentEventType()) + " " + std::to_string(e->getComponent()->getTag()) + " " +
         std::to_string(++ends));
    return false;
  }
  int ends = 0;
  bool handleKeyEvent(TEvent* e) override;
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&Handler::noteEvent), -1, 0, 68}, {nullptr, 0, 0, 0}};
    return map;
  }
  TApplication* app = nullptr;
  TWindowStack* stack = nullptr;
  TWindow* base = nullptr;
  TContainer* red = nullptr;
  EffectNotes effects;
};

Handler g_handler;

void runEffect(Handler* h, int type, int userValue) {
  TAnimator* runner = h->base->getAnimator();
  TAnimationEffect* effect = runner ? runner->createEffect(type, h->red, true) : nullptr;
  if (!effect) return;
  effect->setParam(TEffectParam(3000, 1));
  effect->setListener(&h->effects);
  effect->start(userValue);
}

bool Handler::handleKeyEvent(TEvent* e) {
  if (e->getType() != TEvent::KEY_EVENT || e->getKeyEventType() != TEvent::KEY_PRESSED) return false;
  switch (static_cast<int>(e->getKeyValue())) {
    case '2': {
      auto* top = new TWindow();
      top->setBounds(stack->getScreenBounds());
      top->getContentPane()->setBounds(0, 0, top->getBounds().getWidth(), top->getBounds().getHeight());
      top->setBackground(colour(0x00FF00), TComponent::BG_NORMAL);
      top->add(box(2, 300, 0x0000FF));
      top->setNotificationHandler(this);
      TTransitionSettings show;
      show.duration = 300;
      show.frames = 10;
      show.pushEffect = 0;
      top->setTransition(show);
      stack->push(top, nullptr);
      note("pushed");
      TEvent nine;
      nine.setKeyEvent(TEvent::KEY_PRESSED, static_cast<JepKeyValue>('9'), 0);
      app->dispatchEvent(&nine);
      return true;
    }
    case '3': {
      TTransitionSettings hide;
      hide.duration = 300;
      hide.frames = 10;
      hide.option = 1;
      hide.popEffect = 12;
      stack->pop(&hide, false);
      note("popped");
      return true;
    }
    case '4':
      runEffect(this, TAnimator::MOVE, 4);
      return true;
    case '5':
      runEffect(this, TAnimator::FADE_ZOOM_OUT, 5);
      return true;
    case '7':
      stack->invalidateScreen();
      stack->repaintDirty(true);
      note("repainted");
      return true;
    case '9':
      note("key 9");
      return true;
    default:
      return false;
  }
}

class PeerApp : public TApplication {
 public:
  void start() override {
    TApplication::start();
    peer_kit::registerPlainUi();
    auto* window = new TWindow();
    window->setBackground(colour(0xFFFFFF), TComponent::BG_NORMAL);
    window->setNotificationHandler(&g_handler);
    g_handler.app = this;
    g_handler.stack = getWindowStack(0);
    g_handler.base = window;
    g_handler.red = box(1, 100, 0xFF0000);
    window->add(g_handler.red);
    getWindowStack(0)->push(window, nullptr);
    window->getContentPane()->setBounds(window->getBounds());
    note("started");
  }
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) { return peer_kit::run(instance, "TransitionsTest"); }
