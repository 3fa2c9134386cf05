// A program on the port for the text-entry dialog's screen tests, run from inside a handset root.
//   "KIND MODEFLAGS MAXLENGTH": a white window; the key '1' opens the dialog through JEPPL_showOemKeypad with those
//   arguments ("opened R executed F" in ROOT/events); the dialog's answer is noted as "done TEXT executed F"
//   (the text read with JEPPL_getKeypadStr, as UTF-8) or "cancelled executed F".
//   "early": opens the dialog before any main window exists and notes the result.
#include <cstdlib>
#include <string>

#include "internal.h"
#include "jeppl_system.h"
#include "peer_kit.h"
#include "t_application.h"
#include "t_window_stack.h"

namespace {

using peer_kit::note;

int g_kind = 3, g_modeFlags = static_cast<int>(0x80000000u), g_maxLength = 20;

std::string flag() { return std::string(" executed ") + (JEPPL_isKeypadExecuted() ? "1" : "0"); }

void open() {
  int r = JEPPL_showOemKeypad(g_kind, 0, g_modeFlags, g_maxLength, "", "");
  note("opened " + std::to_string(r) + flag());
}

class PeerApp : public peer_kit::NotingApp {
 public:
  void start() override {
    TApplication::start();
    peer_kit::registerPlainUi();
    auto* window = new TWindow();
    window->setBackground(peer_kit::colour(0xFFFFFF), TComponent::BG_NORMAL);
    getWindowStack(0)->push(window, nullptr);
    window->getContentPane()->setBounds(window->getBounds());
    note("started");
  }
  bool dispatchEvent(TEvent* e) override {
    if (e->getType() == TEvent::KEY_EVENT && e->getKeyEventType() == TEvent::KEY_PRESSED) {
      if (e->getKeyValue() == JEP_KEY_KEYPAD_DONE) {
        char text[2048] = {};
        JEPPL_getKeypadStr(text, sizeof text - 1);
        char16_t wide[2048] = {};
        MultiByteToWideChar(949, 0, text, -1, wide, 2048);
        note("done " + hs::utf16ToUtf8(wide) + flag());
        return true;
      }
      if (e->getKeyValue() == JEP_KEY_KEYPAD_CANCEL) {
        note("cancelled" + flag());
        return true;
      }
      if (e->getKeyValue() == '1') {
        open();
        return true;
      }
    }
    return TApplication::dispatchEvent(e);
  }
};

}  // namespace

TApplication* getPlayerApplication(int, char**) { return new PeerApp(); }

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  std::string line = commandLine ? hs::utf16ToUtf8(commandLine) : std::string();
  if (line == "early") {
    open();
    return 0;
  }
  char* end = nullptr;
  g_kind = static_cast<int>(std::strtol(line.c_str(), &end, 0));
  g_modeFlags = static_cast<int>(std::strtoul(end, &end, 0));
  g_maxLength = static_cast<int>(std::strtol(end, &end, 0));
  return peer_kit::run(instance, "KeypadTest");
}
