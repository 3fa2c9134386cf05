// Exported input-method functions.
#include "ime_bind.h"
#include "varn_ime.h"

extern "C" {

// Matches the three entries of TIM_GetSupportedModes and the 0 to 2 range that imeSetMode accepts.
int TIM_GetSupportModeCount(void) { return 3; }

const char* const* TIM_GetSupportedModes(void) {
  static const char* const kModes[] = {"NUM", "EN/S", "EN/L"};
  return kModes;
}

// The handle arguments here and below are not used; there is a single composer per process.
int TIM_SetCurrentMode(intptr_t, int mode) { return varn::imeSetMode(mode); }

int TIM_GetCurrentMode(intptr_t) { return varn::imeMode(); }

int TIM_HandleInput(intptr_t, int key, int, char* confirmed, int* confirmedLength, char* composing,
                    int* composingLength) {
  return varn::imeHandleInput(key, confirmed, confirmedLength, composing, composingLength);
}

}  // extern "C"
