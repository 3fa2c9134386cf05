// The window procedure of platform windows: native messages to the program's
// event callback, the platform key codes, the key and LCD locks, and incoming
// messages handed to a listener.
#pragma once
#include <cstdint>

#include "varn_fs.h"
#include "windows.h"

namespace varn {

LRESULT platformWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The platform code of a native key, with or without the key lock.
int platformKeyCode(unsigned nativeKey, bool keyLock);

// 1; while set, touches and cursor messages are ignored.
int setLcdLock(int value);
// 1 or -1 (the hardware setting failed) on the two models that lock keys; -16 on any other.
int setKeyLock(int value);

// An incoming message another program sent (copy data with first parameter
// -9), as the listener receives it; its text also goes to a temporary file.
struct IncomingMessage {
  char first[60];
  char third[32];
  int32_t length;  // of the text, in bytes
  char text[164];
  TfsFileHandle* file;  // open for writing, holding the text
  char16_t path[30];
};
using IncomingListener = void (*)(IncomingMessage* message, int zero);
// The library keeps one listener slot; the elements it was given stay
// valid until the slot is set again.
void setIncomingListener(IncomingListener listener);

}  // namespace varn
