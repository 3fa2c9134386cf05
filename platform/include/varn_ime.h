/* Input method of the platform library: the input modes and a one-key-at-a-time text composer. */
#ifndef VARN_IME_H
#define VARN_IME_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* Key that confirms what is being composed. */
#define TIM_KEY_FLUSH (-30)

int TIM_GetSupportModeCount(void);
const char* const* TIM_GetSupportedModes(void);
int TIM_SetCurrentMode(intptr_t handle, int mode);
int TIM_GetCurrentMode(intptr_t handle);
/* The confirmed text and the composing text each take at most 10 bytes with their zero. */
int TIM_HandleInput(intptr_t handle, int key, int eventCode, char* confirmed, int* confirmedLength, char* composing,
                    int* composingLength);

VARN_END_DECLS

#endif
