// The input-method key bridge. The kind table is learned from the platform itself: each mode is asked to compose
// the key '5', and what comes back (a digit committed, a letter or a Korean character composed) says which kind
// the mode serves.
#include "t_ime_handler.h"

#include <cstring>

#include "ime_port.h"
#include "t_event.h"

namespace {

constexpr int kProbeKey = '5';
constexpr int kFlushKey = -30;
// The platform mode whose committed and composed text both go back to the field.
constexpr int kKoreanMode = 3;

// The platform mode of each input kind; a kind no mode produced keeps -1.
int g_kindModes[TImeHandler::KIND_COUNT] = {-1, -1, -1, -1};

// A toolkit key as the input method's key code; 0 for a key the bridge does not send.
int remap(int key) {
  switch (key) {
    case JEP_KEY_CLEAR: return -16;
    case JEP_KEY_LEFT: return -3;
    case JEP_KEY_RIGHT: return -4;
    case JEP_KEY_POUND:
    case JEP_KEY_STAR:
      return key;
    default:
      return key >= JEP_KEY_NUM0 && key <= JEP_KEY_NUM9 ? key : 0;
  }
}

// Copies a text of at most `TImeHandler::kOutputBytes` bytes; a full buffer has no terminator to look for.
int copyOut(const char* text, int length, char* out) {
  if (length < 0) length = 0;
  if (length > TImeHandler::kOutputBytes) length = TImeHandler::kOutputBytes;
  std::memcpy(out, text, static_cast<size_t>(length));
  return length;
}

}  // namespace

void TImeHandler::Exchange::clear() {
  std::memset(committed, 0, sizeof committed);
  std::memset(composing, 0, sizeof composing);
  committedLength = composingLength = kOutputBytes;
}

int TImeHandler::Exchange::send(int key) {
  return imeHandleInput(key, committed, &committedLength, composing, &composingLength);
}

TImeHandler::TImeHandler() {
  if (g_kindModes[KIND_KOREAN] < 0) probeModes();
}

void TImeHandler::probeModes() {
  int count = imeGetSupportModeCount();
  for (int mode = 0; mode < count; ++mode) {
    flush();
    imeSetCurrentMode(mode);
    Exchange x;
    x.clear();
    x.send(kProbeKey);
    unsigned char composed = static_cast<unsigned char>(x.composing[0]);
    if (x.composingLength == 0) {
      unsigned char committed = static_cast<unsigned char>(x.committed[0]);
      if (x.committedLength != 0 && committed >= '0' && committed <= '9') g_kindModes[KIND_DIGITS] = mode;
    } else if (composed >= 0x80) {
      g_kindModes[KIND_KOREAN] = mode;
    } else if (composed >= 'a' && composed <= 'z') {
      g_kindModes[KIND_LOWER] = mode;
    } else {
      g_kindModes[KIND_OTHER] = mode;
    }
    x.clear();
    x.send(kFlushKey);
  }
}

void TImeHandler::enterMode(Exchange& x) {
  if (imeGetCurrentMode() == m_mode) return;
  imeSetCurrentMode(m_mode);
  x.send(kFlushKey);
  x.clear();
}

int TImeHandler::handleKey(int key, int, char* first, int* firstLength, char* second, int* secondLength) {
  int code = remap(key);
  if (!code) return 0;
  Exchange x;
  x.clear();
  enterMode(x);
  int r = x.send(code);
  if (r != 1) return r;
  if (m_mode == kKoreanMode) {
    int committed = x.committed[0] ? x.committedLength : 0;
    if (first && firstLength) *firstLength = copyOut(x.committed, committed, first);
    if (second && secondLength) *secondLength = copyOut(x.composing, x.composingLength, second);
  } else {
    if (second && secondLength) *secondLength = 0;
    if (first && firstLength) *firstLength = copyOut(x.composing, x.composingLength, first);
  }
  return 1;
}

void TImeHandler::flush() {
  Exchange x;
  x.clear();
  if (imeGetCurrentMode() != m_mode) imeSetCurrentMode(m_mode);
  x.send(kFlushKey);
}

int TImeHandler::setKind(int kind) {
  if (kind >= 0 && kind < KIND_COUNT) m_mode = g_kindModes[kind];
  return 1;
}

int TImeHandler::getKind() {
  for (int kind = 0; kind < KIND_COUNT; ++kind)
    if (g_kindModes[kind] == m_mode) return kind;
  return KIND_COUNT;
}

int TImeHandler::getModeCount() { return imeGetSupportModeCount(); }

const char* TImeHandler::getSupportedModes(int kind) {
  if (kind < 0 || kind >= KIND_COUNT || g_kindModes[kind] < 0 || g_kindModes[kind] >= imeGetSupportModeCount())
    return nullptr;
  return imeGetSupportedModes()[g_kindModes[kind]];
}

int TImeHandler::kindMode(int kind) { return kind >= 0 && kind < KIND_COUNT ? g_kindModes[kind] : -1; }
