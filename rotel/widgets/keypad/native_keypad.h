// The native text-entry dialog behind JEPPL_showOemKeypad: a full-width dialog with a header band showing the
// title and the byte count against the limit, a multi-line edit control, the two soft keys and the soft input
// panel. Accepting sends the edit's text to the main window as WM_COPYDATA; cancelling sends message 75.
// The port declares the two entries (jeppl_system.h); this module defines them for the programs that link it.
#pragma once
#include "windows.h"

// The module's narrow buffers, for the tests that check a password leaves nothing behind.
const char* keypadInitialText();
const char16_t* keypadWideText();
