// Random keys against a text field over the platform's input method: the first bytes choose the maximum length,
// the restriction, the input type, password forms, overwrite mode and the mode; then each byte pair is one step:
// a key event (press, release, repeat of the field's keys, the keypad's answers with a text of their own, the
// input method's text event), an input method's answer placed directly (committed text and composition of whole
// Korean characters), a text set, a mode change or an idle tick. After every step: the text never exceeds the
// maximum, the caret stays inside the text on a character's start, and no character is split.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "jeppl_system.h"
#include "kernel_windows.h"
#include "main_window.h"
#include "measuring_window.h"
#include "object_ref.h"
#include "t_application.h"
#include "t_text_field.h"
#include "varn_kernel.h"

namespace {

int take(const uint8_t*& p, size_t& n) {
  if (!n) return 0;
  --n;
  return *p++;
}

// Whole characters only: ASCII digits and letters, and Korean pairs whose second byte (0xA1-0xAF) can never be
// taken for a first byte (0xB0-0xC8), so that a split or shifted character shows.
std::string units(const uint8_t*& p, size_t& n, int count) {
  std::string out;
  for (int i = 0; i < count && n; ++i) {
    int b = take(p, n);
    if (b < 0x80) {
      out += static_cast<char>('0' + b % 75);
    } else {
      out += static_cast<char>(0xB0 + b % 25);
      out += static_cast<char>(0xA1 + (b >> 3) % 15);
    }
  }
  return out;
}

void check(bool ok, const char* what, const TString& text) {
  if (ok) return;
  std::fprintf(stderr, "text field: %s (%d bytes)\n", what, text.length());
  std::abort();
}

// Well formed: Korean pairs as made above and ASCII; the positions of character starts marked.
bool wellFormed(const TString& t, std::string* starts) {
  const auto* s = reinterpret_cast<const unsigned char*>(t.c_str());
  int len = t.length();
  starts->assign(static_cast<size_t>(len) + 1, 0);
  for (int i = 0; i < len;) {
    (*starts)[static_cast<size_t>(i)] = 1;
    if (s[i] < 0x80) {
      ++i;
      continue;
    }
    if (s[i] < 0xB0 || s[i] > 0xC8 || i + 1 >= len || s[i + 1] < 0xA1 || s[i + 1] > 0xAF) return false;
    i += 2;
  }
  (*starts)[static_cast<size_t>(len)] = 1;
  return true;
}

const int kKeys[] = {JEP_KEY_CLEAR, JEP_KEY_UP,    JEP_KEY_DOWN,  JEP_KEY_LEFT, JEP_KEY_RIGHT, JEP_KEY_SELECT,
                     JEP_KEY_SOFT1, JEP_KEY_SOFT2, JEP_KEY_POUND, JEP_KEY_STAR, JEP_KEY_END,   '0', '1', '2', '3',
                     '4',           '5',           '6',           '7',          '8',           '9', 256, 257, 258};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!std::getenv("VARN_HANDSET_ROOT") || !TKNL_coreInit(GetModuleHandleW(nullptr))) {
    std::fprintf(stderr, "no handset root\n");
    std::abort();
  }
  if (!port_fixture::openMeasuringWindow("field")) std::abort();
  // The input method's port asks only that a main window exists.
  setMainWindowHandle(reinterpret_cast<HWND>(static_cast<intptr_t>(1)));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  int maximum = take(p, n) % 40, restriction = take(p, n) & 0x1F, type = take(p, n) % 4, forms = take(p, n);
  TApplication::setTouchMode(forms & 0x20);
  TObjectRef<TTextField> field(new TTextField());
  field->setInputRestriction(restriction);
  field->setMaxLength(maximum);
  field->setInputType(type);
  field->setPasswordMode(forms & 1, forms & 2);
  field->setOverwriteMode(forms & 4);
  field->setInPlaceEditingAlways(forms & 8);
  field->setCursorBlink(forms & 16);
  field->setInputMode(take(p, n) % 6 - 1);
  field->setFocusable(true);
  field->setFocused(true);
  std::string starts;
  while (n >= 2) {
    int op = take(p, n), arg = take(p, n);
    switch (op % 8) {
      case 0:
      case 1:
      case 2:
      case 3: {
        int key = kKeys[arg % (sizeof kKeys / sizeof kKeys[0])];
        if (key == 256) JEPPL_setKeypadStr(units(p, n, arg % 24).c_str());
        TEvent e;
        e.setKeyEvent(static_cast<TEvent::KeyEventType>(op % 3), static_cast<JepKeyValue>(key),
                      static_cast<unsigned char>(op & 0x80 ? 255 : '0' + arg % 10));
        field->handleKeyEvent(&e);
        break;
      }
      case 4: {
        // An input method's answer as the protocol has it: up to 4 bytes committed; composed, one character or
        // two Korean ones (the caret then stands on the second).
        // Outside the Korean mode (never in password mode) the input method gives one ASCII character, committed.
        std::string committed = units(p, n, arg % 3), composed = units(p, n, (arg >> 2) % 3);
        if (field->getInputMode() != TTextField::MODE_KOREAN || field->isPasswordMode()) {
          committed = std::string(1, static_cast<char>('0' + arg % 75));
          composed.clear();
        }
        while (committed.size() > 4) committed.erase(committed.size() - ((committed.back() & 0x80) ? 2 : 1));
        if (composed.size() > 2 && !(composed[0] & 0x80 && composed[2] & 0x80)) composed.resize(composed[0] & 0x80 ? 2 : 1);
        if (composed.size() > 4) composed.resize(4);
        int f = static_cast<int>(committed.size()), c = static_cast<int>(composed.size());
        if (field->fitsInputResult(f, c, !field->isCompositionCommitted()))
          field->applyInputResult(committed.c_str(), f, composed.c_str(), c);
        break;
      }
      case 5:
        field->setText(units(p, n, arg % 30).c_str());
        break;
      case 6:
        field->setInputMode(arg % 6 - 1);
        break;
      default:
        field->onTimer(nullptr);
        break;
    }
    TString shown = field->getTextModel()->text();
    int cursor = field->getCursorPosition();
    check(shown.length() <= field->getMaxLength(), "text over the maximum", shown);
    check(field->getText().length() <= field->getMaxLength(), "real text over the maximum", shown);
    check(cursor >= 0 && cursor <= shown.length(), "caret outside the text", shown);
    if (!field->isPasswordMode()) {
      check(wellFormed(shown, &starts), "a character split", shown);
      check(starts[static_cast<size_t>(cursor)] != 0, "caret inside a character", shown);
    } else {
      check(wellFormed(field->getText(), &starts), "a password character split", shown);
    }
  }
  field->setFocused(false);
  return 0;
}
