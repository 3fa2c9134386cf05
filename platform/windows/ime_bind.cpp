// The input method's composer: at most one character is being composed; the
// next accepted key confirms it, and confirmed text is handed out at once.
#include "ime_bind.h"

#include <cstring>

namespace varn {

namespace {

// A text holds at most nine bytes plus its zero; buffers given to the handler need room for ten.
constexpr int kBufferSize = 10;
constexpr int kBackspace = 8;
constexpr int kFlush = -30;

struct Text {
  char bytes[kBufferSize] = {};
  int length = 0;
  // Appends what fits, keeping room for the terminating zero.
  void append(const Text& other) {
    for (int i = 0; i < other.length && length < kBufferSize - 1; ++i) bytes[length++] = other.bytes[i];
    bytes[length] = 0;
  }
  void clear() {
    length = 0;
    bytes[0] = 0;
  }
  // Callers check that length is above zero before dropping.
  void dropLast() { bytes[--length] = 0; }
};

int g_mode = 0;
Text g_composing, g_confirmed;

bool composable(int key) {
  return (key >= 'a' && key <= 'z') || (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == '.' ||
         key == '?' || key == '!' || key == '@' || key == '/' || key == ' ' || key == '\n';
}

void copyOut(const Text& text, char* buffer, int* length) {
  if (buffer) std::memcpy(buffer, text.bytes, static_cast<size_t>(text.length) + 1);
  if (length) *length = text.length;
}

void handOut(char* confirmed, int* confirmedLength) {
  copyOut(g_confirmed, confirmed, confirmedLength);
  g_confirmed.clear();
}

}  // namespace

int imeSetMode(int mode) {
  // The unsigned cast turns negative modes into large values, so only 0, 1 and 2 are taken; the
  // mode is stored but the key handling never reads it.
  if (static_cast<unsigned>(mode) > 2) return -1;
  g_mode = mode;
  return 1;
}

int imeMode() { return g_mode; }

int imeHandleInput(int key, char* confirmed, int* confirmedLength, char* composing, int* composingLength) {
  // Backspace removes the composed character first, then the last confirmed byte; with both empty
  // the key is refused.
  if (key == kBackspace) {
    if (g_composing.length > 0)
      g_composing.dropLast();
    else if (g_confirmed.length > 0)
      g_confirmed.dropLast();
    else
      return -1;
    return 1;
  }
  // Flush confirms the composed character and hands out all confirmed text, even when empty,
  // leaving nothing composed.
  if (key == kFlush) {
    g_confirmed.append(g_composing);
    g_composing.clear();
    handOut(confirmed, confirmedLength);
    return 1;
  }
  if (!composable(key)) return -1;
  // Keys 'a' then 'b': after 'a' composing is "a" and the confirmed outputs are untouched; after
  // 'b' composing is "b" and "a" is handed out as confirmed.
  if (g_composing.length > 0) g_confirmed.append(g_composing);
  g_composing.clear();
  g_composing.bytes[0] = static_cast<char>(key);
  g_composing.bytes[1] = 0;
  g_composing.length = 1;
  copyOut(g_composing, composing, composingLength);
  // When nothing is confirmed, the confirmed outputs are not written.
  if (g_confirmed.length > 0) handOut(confirmed, confirmedLength);
  return 1;
}

void imeReset() {
  g_mode = 0;
  g_composing.clear();
  g_confirmed.clear();
}

}  // namespace varn
