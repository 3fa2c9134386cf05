// Per-process state of the platform kernel.
#include "kernel_state.h"

#include <string>

namespace varn {

namespace {
// Stays null until setKernelInstance runs; both window registrations pass this value on as their
// module.
std::atomic<HINSTANCE> g_instance{nullptr};
std::atomic<HWND> g_eventWindow{nullptr};
std::atomic<int> g_callbackChannel{-1};
std::atomic<bool> g_landscapeRefused{false};
}  // namespace

HINSTANCE kernelInstance() { return g_instance.load(); }
void setKernelInstance(HINSTANCE instance) { g_instance.store(instance); }

HWND eventWindow() { return g_eventWindow.load(); }
void setEventWindow(HWND window) { g_eventWindow.store(window); }

int callbackChannel() { return g_callbackChannel.load(); }
void setCallbackChannel(int descriptor) { g_callbackChannel.store(descriptor); }

bool landscapeRefused() { return g_landscapeRefused.load(); }
void setLandscapeRefused(bool refused) { g_landscapeRefused.store(refused); }

std::u16string deviceName() {
  WCHAR name[40] = {};  // 80 bytes, cleared first
  // A failed call leaves the array cleared, so the result is then an empty string.
  SystemParametersInfoW(SPI_GETOEMINFO, sizeof name, name, 0);
  // Keeps the text terminated even when the call fills all 40 characters.
  name[39] = 0;
  return std::u16string(name);
}

}  // namespace varn
