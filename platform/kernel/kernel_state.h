// Per-process state of the platform kernel: the module instance, the hidden windows and the state flags.
#pragma once
#include <atomic>
#include <string>

#include "windows.h"

namespace varn {

HINSTANCE kernelInstance();
void setKernelInstance(HINSTANCE instance);

// The event window: 0 until created. Read from the notification thread too.
HWND eventWindow();
void setEventWindow(HWND window);

// The callback channel to the application manager: -1 until opened.
int callbackChannel();
void setCallbackChannel(int descriptor);

// Set while the screen is turned sideways on the one model that refuses it.
bool landscapeRefused();
void setLandscapeRefused(bool refused);

// The handset's OEM name, read afresh (at most 40 characters).
std::u16string deviceName();

}  // namespace varn
