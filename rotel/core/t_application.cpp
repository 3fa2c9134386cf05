// The application object's base behaviour and the process-wide switches.
#include "t_application.h"

#include <cstring>

#include "jep_graphics.h"
#include "jeppl_system.h"
#include "t_window_stack.h"

namespace {
// Process-wide switches, shared by every application object and read by the static accessors; by
// default the program ends when its windows are gone.
uint8_t g_exitWhenEmpty = 1;
uint8_t g_touchMode = 1;
uint8_t g_uiRefreshMode = 0;
char g_fontName[TApplication::kFontNameSize] = {0};

// The length of the longest prefix of `text` within `limit` bytes that ends on a character boundary of the
// Korean code page (a lead byte 0x81-0xFE takes the byte after it).
size_t cutAtCharacter(const char* text, size_t length, size_t limit) {
  // Walks whole characters: with bytes 0x41 0xB0 0xA1 and limit 2 it stops at 1, dropping the lead
  // byte rather than splitting the pair; a lead byte that ends the text is dropped too.
  size_t at = 0;
  while (at < length) {
    size_t step = (static_cast<uint8_t>(text[at]) >= 0x81 && static_cast<uint8_t>(text[at]) <= 0xFE) ? 2 : 1;
    if (at + step > limit || at + step > length) break;
    at += step;
  }
  return at;
}
}  // namespace

TApplication::TApplication() {
  // Each new application turns touch mode on and refresh mode off for the whole process,
  // overriding earlier settings.
  g_touchMode = 1;
  g_uiRefreshMode = 0;
  TWindowStack* stack = new TWindowStack(0);
  m_stacks[0] = stack;
  // As the stack's listener this object hears onWindowStackEmpty; if the stack could not be made,
  // slot 0 stays null and dispatching, painting and resuming do nothing.
  if (stack) stack->setListener(this);
}

TApplication::~TApplication() {
  // A stack kept alive by another holder stops calling back into this object.
  if (!m_stacks[0].isNull()) m_stacks[0]->setListener(nullptr);
}

bool TApplication::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  return TObject::brokerFunction(name, arg1, arg2, result);
}

bool TApplication::repaintDirty() {
  bool any = false;
  // Every stack is asked, even after one has drawn.
  for (const auto& stack : m_stacks)
    if (!stack.isNull() && stack->repaintDirty(true)) any = true;
  return any;
}

bool TApplication::paint(int screen, const TRectangle* area) {
  TWindowStack* stack = getWindowStack(screen);
  if (!stack) return false;
  return stack->paint(area ? *area : stack->getScreenBounds(), true);
}

void TApplication::resume(intptr_t, intptr_t) {
  if (!m_stacks[0].isNull()) m_stacks[0]->addDirtyRect(m_stacks[0]->getScreenBounds());
}

void TApplication::pause(intptr_t, intptr_t) {}

void TApplication::start() { JEPPL_setCurrentAppAddress(this); }

void TApplication::stop() { JEPPL_setCurrentAppAddress(nullptr); }

TWindowStack* TApplication::getWindowStack(int index) { return index == 0 ? m_stacks[0].get() : nullptr; }

void TApplication::onWindowStackEmpty(int) {
  int empty = 0;
  for (const auto& stack : m_stacks)
    if (stack.isNull() || stack->size() == 0) ++empty;
  if (empty == static_cast<int>(sizeof m_stacks / sizeof m_stacks[0]) && g_exitWhenEmpty) terminate();
}

bool TApplication::dispatchEvent(TEvent* event) {
  if (!event || event->getType() < TEvent::KEY_EVENT || event->getType() > TEvent::COMPONENT_EVENT) return false;
  if (m_stacks[0].isNull()) return false;
  return m_stacks[0]->dispatchEvent(event);
}

void TApplication::setExitWhenEmpty(bool on) { g_exitWhenEmpty = on ? 1 : 0; }
bool TApplication::isExitWhenEmpty() { return g_exitWhenEmpty != 0; }

void TApplication::terminate() { JEPPL_procTerminate(); }

bool TApplication::isTouchMode() { return g_touchMode != 0; }
void TApplication::setTouchMode(bool on) { g_touchMode = on ? 1 : 0; }
bool TApplication::getUiRefreshMode() { return g_uiRefreshMode != 0; }
void TApplication::setUiRefreshMode(bool on) { g_uiRefreshMode = on ? 1 : 0; }
bool TApplication::isRotatedGraphics() { return CJepGraphics::isRotatedGraphics(); }
void TApplication::setRotateGraphics(bool rotated, bool unused) { CJepGraphics::setRotateGraphics(rotated, unused); }

TString TApplication::getFontName() { return TString(g_fontName); }

void TApplication::setFontName(TString name) {
  const char* text = name.c_str();
  size_t length = text ? std::strlen(text) : 0;
  // At most kFontNameSize - 1, that is 127 bytes, are kept, leaving the last byte for the
  // terminator.
  size_t kept = cutAtCharacter(text ? text : "", length, kFontNameSize - 1);
  // An unchanged name leaves the buffer untouched.
  if (std::strlen(g_fontName) == kept && std::memcmp(g_fontName, text ? text : "", kept) == 0) return;
  // A kept length of 0 writes only the terminator, clearing the name.
  if (kept) std::memcpy(g_fontName, text, kept);
  g_fontName[kept] = '\0';
}
