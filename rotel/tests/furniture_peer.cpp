// A program on the toolkit's port for the window furniture tests, run inside a handset root with the toolkit's own
// start and the default skin beside it. It pushes a frame titled "Furniture" that shows its soft keys ("Open" and
// "Back"), a slider (tag 5) and a progress bar at 40 (tag 6). The left soft key opens a dialog that closes itself
// after five seconds. ROOT/events gets "code tag" lines for the component events heard, "value N" for each slider
// value, and "dialog shown" / "dialog removed" as the dialog comes and goes.
//
// Started with "file", it loads window 1 of furniture.res beside it (a form with soft keys and a behaviour that
// opens window 2 on the key 1) through the resource reader and pushes it; with "compact", the same screen from its
// compact record (3) through an application component manager. Windows 1 and 2 note "window N shown", and window
// 1 notes the component events it hears and "covered" / "uncovered" as window 2 comes and goes.
//
// Started with "menu", the frame's left soft key opens a menu tree built in code instead: "Open" (id 1, with a
// sub-menu of "Recent" 11 and "Other" 12), "Save" (2) and "Quit" (3). The root menu notes "menu 1 at X Y W H" when
// it is painted at a new place, and the frame's handler notes "chosen ID" for a row chosen by key and "tapped ID" for
// a row tapped.
//
// Started with "combo", it pushes a window with a combo box of four fruits (tag 400) at (20, 20) and, at (0, 300), a
// scroll pane 200 high whose last child is a combo box of three colours (tag 401) at (20, 160), its bottom 10 pixels
// above the pane's. It notes "64 TAG TEXT" with the field's text for each item selected and "pane y N" each time the
// pane's scroll position changes.
//
// Started with "wheel", it pushes a window with a cyclic wheel (tag 70) of 20 items "Row 0" to "Row 19", the odd
// ones disabled, at (140, 100), 200 x 158 (five rows of 30 inside the skin's margin of 4). It notes "32 70 INDEX" for
// each new selection and "33 70 INDEX enabled" (or "disabled") each time the selection comes to rest.
#include <string>

#include "internal.h"
#include "peer_kit.h"
#include "t_application.h"
#include "t_combo_box.h"
#include "t_frame.h"
#include "t_label.h"
#include "t_menu.h"
#include "t_scroll_pane.h"
#include "t_slider.h"
#include "t_text_field.h"
#include "t_wheel.h"
#include "t_window_stack.h"
#include "toolkit_start.h"
#include "app_component_manager.h"
#include "resource_format.h"
#include "resource_reader.h"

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

std::string g_mode;

// A menu that notes where it is painted, once for each new place.
class NotingMenu : public TMenu {
 public:
  bool paintWindow(CJepGraphics* g, const TRectangle& r) override {
    bool painted = TMenu::paintWindow(g, r);
    TRectangle b = getBounds();
    std::string at = std::to_string(b.getX()) + " " + std::to_string(b.getY()) + " " + std::to_string(b.getWidth()) +
                     " " + std::to_string(b.getHeight());
    if (at != m_noted) {
      m_noted = at;
      note("menu " + std::to_string(getLevel()) + " at " + at);
    }
    return painted;
  }

 private:
  std::string m_noted;
};

// The menu tree's caller: the row chosen by key (event 160 with the row index) or by a tap (event 1 from the row's
// content, whose tag is the item id).
class MenuListener : public TNotificationHandler {
 public:
  bool chosen(TEvent* e) {
    auto* menu = dynamic_cast<TMenu*>(e->getComponent());
    if (menu) note("chosen " + std::to_string(menu->getItemId(static_cast<int>(e->getComponentEventParam()))));
    return true;
  }
  bool tapped(TEvent* e) {
    note("tapped " + std::to_string(e->getComponent()->getTag()));
    return true;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&MenuListener::chosen), -1, 0, TMenu::EV_CHOSEN},
                                         {static_cast<H>(&MenuListener::tapped), -1, 0, JEP_EV_ACTION},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
};

MenuListener g_menuListener;

bool openMenu(TWindowStack* stack) {
  TObjectRef<NotingMenu> menu(new NotingMenu());
  menu->setNotificationHandler(&g_menuListener);
  menu->setSoftkeyShown(true);
  menu->addItem(TString("Open"), 1, true);
  menu->addItem(TString("Save"), 2, true);
  menu->addItem(TString("Quit"), 3, true);
  TMenu* sub = menu->getOrCreateSubMenu(0);
  if (!sub) return false;
  sub->addItem(TString("Recent"), 11, true);
  sub->addItem(TString("Other"), 12, true);
  menu->open(stack, false);
  return true;
}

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
    if (g_mode == "menu") return openMenu(stack);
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

// The handler of the windows read from the file: soft keys and what happens to the window.
class FileListener : public TNotificationHandler {
 public:
  bool noteEvent(TEvent* e) {
    int code = e->getComponentEventType();
    if (code == JEP_EV_WINDOW_COVERED) note("covered");
    else if (code == JEP_EV_WINDOW_ABOVE_CLOSED) note("uncovered");
    else note(std::to_string(code) + " " + std::to_string(e->getComponent()->getTag()));
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&FileListener::noteEvent), -1, 0, JEP_EV_SOFT1},
                                         {static_cast<H>(&FileListener::noteEvent), -1, 0, JEP_EV_SOFT2},
                                         {static_cast<H>(&FileListener::noteEvent), -1, 0, JEP_EV_WINDOW_COVERED},
                                         {static_cast<H>(&FileListener::noteEvent), -1, 0, JEP_EV_WINDOW_ABOVE_CLOSED},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
};

FileListener g_fileListener;

// The combo boxes' selections, with the text their fields show.
class ComboListener : public TNotificationHandler {
 public:
  bool noteSelection(TEvent* e) {
    auto* box = dynamic_cast<TComboBox*>(e->getComponent());
    if (box) note("64 " + std::to_string(box->getTag()) + " " + box->getEditField()->getText().c_str());
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {
        {static_cast<H>(&ComboListener::noteSelection), 400, 401, TComboBox::EV_ITEM_SELECTED}, {nullptr, 0, 0, 0}};
    return map;
  }
};

ComboListener g_comboListener;

// A scroll pane that notes each new scroll position.
class NotingPane : public TScrollPane {
 public:
  void setScrollPosition(const CJepPoint& position) override {
    bool moved = position.y != getScrollPosition().y;
    TScrollPane::setScrollPosition(position);
    if (moved) note("pane y " + std::to_string(getScrollPosition().y));
  }
};

TComboBox* comboOf(int tag, int x, int y, std::initializer_list<const char*> items) {
  auto* box = new TComboBox();
  box->setTag(tag);
  box->setFocusable(true);
  box->setBounds(x, y, 200, 30);
  for (const char* item : items) box->addItem(TString(item));
  return box;
}

void pushCombos(TWindowStack* stack) {
  auto* window = new TWindow();
  window->setCoveringIndicator(false);
  window->setNotificationHandler(&g_comboListener);
  window->add(comboOf(400, 20, 20, {"Apple", "Banana", "Cherry", "Damson"}));
  auto* pane = new NotingPane();
  pane->setFocusable(true);
  pane->setBounds(0, 300, 480, 200);
  auto* above = new TLabel(TString("Colours"));
  above->setBounds(20, 10, 200, 30);
  pane->add(above);
  pane->add(comboOf(401, 20, 160, {"Red", "Green", "Blue"}));
  window->add(pane);
  stack->push(window, nullptr);
}

// The wheel's selections and rests.
class WheelListener : public TNotificationHandler {
 public:
  bool noteSelection(TEvent* e) {
    auto* wheel = dynamic_cast<TWheel*>(e->getComponent());
    if (!wheel) return false;
    int index = static_cast<int>(e->getComponentEventParam());
    std::string line = std::to_string(e->getComponentEventType()) + " 70 " + std::to_string(index);
    if (e->getComponentEventType() == TWheel::EV_SETTLED)
      line += wheel->isItemEnabled(index) ? " enabled" : " disabled";
    note(line);
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&WheelListener::noteSelection), 70, 70, TWheel::EV_CHANGED},
                                         {static_cast<H>(&WheelListener::noteSelection), 70, 70, TWheel::EV_SETTLED},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
};

WheelListener g_wheelListener;

void pushWheel(TWindowStack* stack) {
  auto* window = new TWindow();
  window->setCoveringIndicator(false);
  window->setNotificationHandler(&g_wheelListener);
  auto* wheel = new TWheel();
  wheel->setTag(70);
  wheel->setFocusable(true);
  wheel->setBounds(140, 100, 200, 158);
  for (int i = 0; i < 20; ++i) {
    std::string text = "Row " + std::to_string(i);
    wheel->addItem(TString(text.c_str()), TString(std::to_string(i).c_str()), i % 2 == 0);
  }
  window->add(wheel);
  stack->push(window, nullptr);
}

class PeerApp : public peer_kit::NotingApp {
 public:
  void start() override {
    TApplication::start();
    TApplication::setTouchMode(true);
    if (g_mode == "file" || g_mode == "compact") {
      startFromFile(g_mode == "compact");
      return;
    }
    if (g_mode == "combo") {
      pushCombos(getWindowStack(0));
      note("started");
      return;
    }
    if (g_mode == "wheel") {
      pushWheel(getWindowStack(0));
      note("started");
      return;
    }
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

 private:
  void startFromFile(bool compact) {
    TObjectRef<TResourceReader> reader;
    if (compact) {
      // No bindings of its own: the components keep the default skin's delegates.
      m_manager = new TAppComponentManager("furniture", nullptr);
      m_manager->addResourceFile("furniture.res");
      reader = m_manager->getResourceReader();
    } else {
      reader = new TResourceReader();
      reader->addFile("furniture.res", 0, 1);
    }
    m_reader = reader;
    TObjectRef<TComponent> loaded(reader->loadComponent(skin_format::makeId(7, compact ? 3 : 1), false));
    auto* window = dynamic_cast<TWindow*>(loaded.get());
    if (!window) {
      note("no window");
      return;
    }
    window->setCoveringIndicator(false);
    window->setNotificationHandler(&g_fileListener);
    getWindowStack(0)->push(window, nullptr);
    // The form's button takes the focus, and the strip shows its soft keys.
    window->requestFocus(3);
    note("started");
  }

  TObjectRef<TAppComponentManager> m_manager;
  TObjectRef<TResourceReader> m_reader;
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  if (commandLine) g_mode = hs::utf16ToUtf8(commandLine);
  // The port starts the toolkit through this symbol when the program links it: the toolkit's own start.
  int (*volatile start)(void) = TJEP_Initialize;
  (void)start;
  return peer_kit::run(instance, "FurnitureTest");
}
