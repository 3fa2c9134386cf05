// The input-method port over the platform library's TIM_ functions.
#include "ime_port.h"

#include <cstdint>

#include "main_window.h"
#include "varn_ime.h"

namespace {

// The flags word the toolkit passes with every key; the platform reads none of it.
constexpr int kInputFlags = 0x401;

intptr_t mainWindow() { return reinterpret_cast<intptr_t>(getMainWindowHandle()); }

}  // namespace

int imeGetCurrentMode() {
  intptr_t window = mainWindow();
  return window ? TIM_GetCurrentMode(window) : -1;
}

int imeSetCurrentMode(int mode) {
  intptr_t window = mainWindow();
  return window ? TIM_SetCurrentMode(window, mode) : 0;
}

int imeHandleInput(int key, char* committed, int* committedLength, char* composing, int* composingLength) {
  intptr_t window = mainWindow();
  if (!window) return -1;
  return TIM_HandleInput(window, static_cast<signed char>(key), kInputFlags, committed, committedLength, composing,
                         composingLength);
}

const char* const* imeGetSupportedModes() { return TIM_GetSupportedModes(); }

int imeGetSupportModeCount() { return TIM_GetSupportModeCount(); }
