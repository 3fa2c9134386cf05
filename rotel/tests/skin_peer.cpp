// A program on the toolkit's port for the skin tests, run inside a handset root with the toolkit's own start and
// the default skin beside it: its application pushes one window of components built in code, painted by the
// skin's delegates. Its notification handler writes the component events it hears to ROOT/events as "code tag"
// lines; "skin" or "no skin" tells whether the default skin's label delegate came with its font.
//
// The scene: left, centre and right aligned labels, a wrapped Korean label, a label cut with "..", image labels
// with the text left (116) and right (416) of their picture, the second one focused, a button (tag 7) and a
// ticker label (tag 8) that runs while it is pressed, 60 pixels every 2 seconds. Started with "keys" the
// program runs in key mode, where the focused image label shows its focused picture and look.
//
// Started with "field" (touch mode) or "field keys" (key mode), the scene is a text field of its own instead (tag
// 20, 20 bytes at most, focused, editing in place with a blinking caret in key mode) on a window that shows the
// soft-key strip, where the field names its input mode on the right soft key. Its events 32-39 are noted as
// "code 20" lines, focus gains as "2 20"; each text change (35) and focus gain of a field not in password mode also
// as "text TEXT" (UTF-8). In touch mode a tap on the field opens the handset's own text-entry dialog, linked into this
// program. With "field keys compose" the program puts a scripted Korean input method in place of the platform's
// (whose modes compose no Korean): in its Korean mode a digit composes a syllable, the same digit again changes it,
// another digit finishes it and begins the next.
#include <dlfcn.h>

#include <cstring>
#include <string>

#include "internal.h"
#include "jeppl_system.h"
#include "mrxs_ui_label.h"
#include "peer_kit.h"
#include "t_application.h"
#include "t_label.h"
#include "t_text_field.h"
#include "t_window_stack.h"
#include "toolkit_start.h"

namespace {

using peer_kit::note;

bool g_compose = false;

// The platform's own function of that name, for the scenes that do not script the input method.
template <typename F>
F platformIme(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The scripted input method: modes digits, lower, upper, Korean (the Korean one last, where the bridge looks for it).
struct ScriptedIme {
  int mode = 0;
  int key = 0;      // the digit whose syllable is being composed, 0 for none
  int variant = 0;  // which of its two syllables
};
ScriptedIme g_ime;

// The two syllables of each digit in the Korean code page: 2 gives "가" and "각", the others syllables of other
// rows.
void syllable(int key, int variant, char* out) {
  static const unsigned char kLead[] = {0xC0, 0xBE, 0xB0, 0xB3, 0xB4, 0xB6, 0xB8, 0xB9, 0xBB, 0xBC};
  out[0] = static_cast<char>(kLead[key - '0']);
  out[1] = static_cast<char>(variant ? 0xA2 : 0xA1);
  out[2] = '\0';
}

}  // namespace

extern "C" {
int TIM_GetSupportModeCount(void) {
  return g_compose ? 4 : platformIme<int (*)(void)>("TIM_GetSupportModeCount")();
}
const char* const* TIM_GetSupportedModes(void) {
  static const char* const kModes[] = {"NUM", "en", "EN", "KO"};
  return g_compose ? kModes : platformIme<const char* const* (*)(void)>("TIM_GetSupportedModes")();
}
int TIM_SetCurrentMode(intptr_t handle, int mode) {
  if (!g_compose) return platformIme<int (*)(intptr_t, int)>("TIM_SetCurrentMode")(handle, mode);
  if (mode < 0 || mode > 3) return -1;
  g_ime.mode = mode;
  return 1;
}
int TIM_GetCurrentMode(intptr_t handle) {
  return g_compose ? g_ime.mode : platformIme<int (*)(intptr_t)>("TIM_GetCurrentMode")(handle);
}
int TIM_HandleInput(intptr_t handle, int key, int flags, char* committed, int* committedLength, char* composing,
                    int* composingLength) {
  if (!g_compose)
    return platformIme<int (*)(intptr_t, int, int, char*, int*, char*, int*)>("TIM_HandleInput")(
        handle, key, flags, committed, committedLength, composing, composingLength);
  char done[3] = {}, open[3] = {};
  if (key == -30 || key < 0 || g_ime.mode != 3) {
    if (g_ime.key) syllable(g_ime.key, g_ime.variant, done);
    g_ime.key = 0;
    if (key >= '0' && key <= '9' && g_ime.mode == 0) done[0] = static_cast<char>(key), done[1] = '\0';
    if (key >= '0' && key <= '9' && g_ime.mode != 0 && g_ime.mode != 3) open[0] = static_cast<char>('a' + key - '0');
    if (key < -30 || (key < 0 && key != -30)) return -1;
  } else if (key >= '1' && key <= '9') {
    if (g_ime.key == key) {
      g_ime.variant = !g_ime.variant;
    } else {
      if (g_ime.key) syllable(g_ime.key, g_ime.variant, done);
      g_ime.key = key;
      g_ime.variant = 0;
    }
    syllable(g_ime.key, g_ime.variant, open);
  } else {
    return -1;
  }
  std::memcpy(committed, done, std::strlen(done) + 1);
  *committedLength = static_cast<int>(std::strlen(done));
  std::memcpy(composing, open, std::strlen(open) + 1);
  *composingLength = static_cast<int>(std::strlen(open));
  return 1;
}
}

namespace {

class Listener : public TNotificationHandler {
 public:
  bool noteEvent(TEvent* e) {
    note(std::to_string(e->getComponentEventType()) + " " + std::to_string(e->getComponent()->getTag()));
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {{static_cast<H>(&Listener::noteEvent), -1, 0, 1},
                                         {static_cast<H>(&Listener::noteEvent), -1, 0, 9},
                                         {static_cast<H>(&Listener::noteEvent), -1, 0, 10},
                                         {static_cast<H>(&Listener::noteEvent), -1, 0, TLabel::kTickerPassEvent},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
};

Listener g_listener;
bool g_keyMode = false;
bool g_field = false;

// The field scene's events, and the field's text after each change.
class FieldListener : public TNotificationHandler {
 public:
  bool noteEvent(TEvent* e) {
    note(std::to_string(e->getComponentEventType()) + " " + std::to_string(e->getComponent()->getTag()));
    auto* field = dynamic_cast<TTextField*>(e->getComponent());
    // A password never reaches the events file.
    int code = e->getComponentEventType();
    if (field && !field->isPasswordMode() && (code == TTextField::EV_TEXT_CHANGED || code == JEP_EV_FOCUS_GAINED)) {
      char16_t wide[64] = {};
      MultiByteToWideChar(949, 0, field->getText().c_str(), -1, wide, 63);
      note("text " + hs::utf16ToUtf8(wide));
    }
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    static const TEventMapEntry map[] = {
        {static_cast<H>(&FieldListener::noteEvent), -1, 0, 2},
        {static_cast<H>(&FieldListener::noteEvent), -1, 0, 32}, {static_cast<H>(&FieldListener::noteEvent), -1, 0, 33},
        {static_cast<H>(&FieldListener::noteEvent), -1, 0, 34}, {static_cast<H>(&FieldListener::noteEvent), -1, 0, 35},
        {static_cast<H>(&FieldListener::noteEvent), -1, 0, 36}, {static_cast<H>(&FieldListener::noteEvent), -1, 0, 37},
        {static_cast<H>(&FieldListener::noteEvent), -1, 0, 38}, {static_cast<H>(&FieldListener::noteEvent), -1, 0, 39},
        {nullptr, 0, 0, 0}};
    return map;
  }
};

FieldListener g_fieldListener;


TLabel* label(const char* text, int alignment, int y, int height) {
  auto* l = new TLabel(TString(text));
  l->setAlignment(alignment);
  l->setBounds(10, y, 220, height);
  return l;
}

// A square picture drawn in code: a coloured field with a dark frame.
TImage* picture(uint32_t frame, uint32_t field) {
  TImage* image = TImage::createImage(24, 24);
  if (!image) return nullptr;
  TObjectRef<CJepGraphics> g(image->getGraphics());
  if (g.isNull()) return image;
  g->setColor(TColor(frame));
  g->fillRect(TRectangle(0, 0, 24, 24));
  g->setColor(TColor(field));
  g->fillRect(TRectangle(2, 2, 20, 20));
  return image;
}

TImageLabel* imageLabel(const char* text, int position, int y, TImage* image) {
  auto* l = new TImageLabel(TString(text));
  l->setImage(image, false, false);
  l->setTextPosition(position);
  l->setBounds(10, y, 220, 36);
  return l;
}

// A label too narrow for its text whose ticker runs while it is pressed (or focused in key mode), on a delegate of
// its own with a wide step so that each position is held long enough to be seen.
TLabel* ticker() {
  TLabel* l = label("A ticker caption running past its place", 0x11, 340, 24);
  l->setBounds(10, 340, 120, 24);
  l->setTag(8);
  l->setFocusable(true);
  l->setScrollMode(2);
  l->setScrollInterval(2000);
  if (TComponentUi* shared = TPlugUiManager::getUi(TLabel::staticClass())) {
    TObjectRef<TComponentUi> own(shared->getUnshared(true));
    int step = 60;
    if (!own.isNull() && own->assignProperty(TLabel::kScrollStepProperty, &step)) l->setComponentUi(own.get(), true);
  }
  return l;
}

// Notes when a touch has opened the handset's text-entry dialog.
class NotingField : public TTextField {
 public:
  bool handleTouchEvent(TEvent* e) override {
    bool shown = JEPPL_isKeypadExecuted();
    bool used = TTextField::handleTouchEvent(e);
    if (!shown && JEPPL_isKeypadExecuted()) note("keypad shown");
    return used;
  }
};

TWindow* fieldScene() {
  auto* window = new TWindow();
  window->setCoveringIndicator(false);
  window->setSoftkeyShown(true);
  window->setNotificationHandler(&g_fieldListener);
  window->add(label("Name", 0x11, 10, 24));
  auto* field = new NotingField();
  field->setTag(20);
  field->setFocusable(true);
  field->setBounds(10, 40, 220, 32);
  field->setCursorBlink(true);
  window->add(field);
  window->setFocusedComponent(field);
  return window;
}

class PeerApp : public peer_kit::NotingApp {
 public:
  void start() override {
    TApplication::start();
    TApplication::setTouchMode(!g_keyMode);
    auto* skin = dynamic_cast<MrxsUiLabel*>(TPlugUiManager::getUi(TLabel::staticClass()));
    note(skin && skin->font() ? "skin" : "no skin");
    if (g_field) {
      getWindowStack(0)->push(fieldScene(), nullptr);
      note("started");
      return;
    }
    auto* window = new TWindow();
    // The window leaves the indicator strip to the platform: its content pane starts below it.
    window->setCoveringIndicator(false);
    window->setNotificationHandler(&g_listener);
    window->add(label("Left", 0x11, 10, 24));
    window->add(label("Centre", 0x12, 40, 24));
    window->add(label("Right", 0x14, 70, 24));
    TLabel* wrapped = label("\xB0\xA1\xB3\xAA\xB4\xD9\xB6\xF3\xB8\xB6\xB9\xD9\xBB\xE7 \xBE\xC6\xC0\xDA\xC2\xF7"
                            "\xC4\xAB\xC5\xB8\xC6\xC4\xC7\xCF \xB0\xA1\xB3\xAA\xB4\xD9\xB6\xF3\xB8\xB6",
                            0x09, 100, 60);
    wrapped->setMultiline(true);
    window->add(wrapped);
    TLabel* cut = label("A caption far too long for its place", 0x11, 165, 24);
    cut->setBounds(10, 165, 140, 24);
    cut->setEllipsisEnabled(true);
    window->add(cut);
    TObjectRef<TImage> image(picture(0x603000u, 0xF08020u)), focusedImage(picture(0x102060u, 0x40A0F0u));
    window->add(imageLabel("Left of it", 116, 195, image.get()));
    TImageLabel* right = imageLabel("Right of it", 416, 235, image.get());
    right->setImage(focusedImage.get(), true, false);
    right->setFocusable(true);
    window->add(right);
    auto* button = new TButton(TString("OK"));
    button->setTag(7);
    button->setFocusable(true);
    button->setBounds(60, 285, 120, 40);
    window->add(button);
    window->add(ticker());
    window->setFocusedComponent(right);
    getWindowStack(0)->push(window, nullptr);
    note("started");
  }
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  std::string arguments = commandLine ? hs::utf16ToUtf8(commandLine) : "";
  g_keyMode = arguments == "keys" || arguments == "field keys";
  g_field = arguments.rfind("field", 0) == 0;
  g_keyMode = g_keyMode || arguments == "field keys compose";
  g_compose = arguments == "field keys compose";
  // The port starts the toolkit through this symbol when the program links it: the toolkit's own start.
  int (*volatile start)(void) = TJEP_Initialize;
  (void)start;
  return peer_kit::run(instance, "SkinTest");
}
