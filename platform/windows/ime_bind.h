// The input method's composer: one key at a time, the character before each accepted key confirmed.
#pragma once

namespace varn {

int imeSetMode(int mode);
int imeMode();
// 1 when the key was taken, -1 when refused; see TIM_HandleInput.
int imeHandleInput(int key, char* confirmed, int* confirmedLength, char* composing, int* composingLength);
// Forgets what was composed and confirmed (tests).
void imeReset();

}  // namespace varn
