// The input-method port: the platform input method's functions, called with the main window's handle. Without a
// main window each answers its failure value and calls nothing.
#pragma once

// The platform's current input mode; -1 without a main window.
int imeGetCurrentMode();
// The platform's answer (1 for modes it has, -1 else); 0 without a main window.
int imeSetCurrentMode(int mode);
// One key (a signed byte; -30 ends the composition) through the platform input method, with the committed and
// composed text in the caller's buffers, their capacities in and written lengths out; -1 without a main window.
int imeHandleInput(int key, char* committed, int* committedLength, char* composing, int* composingLength);
const char* const* imeGetSupportedModes();
int imeGetSupportModeCount();
