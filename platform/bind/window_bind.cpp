// Platform windows: posting platform events to windows.
#include "window_bind.h"

#include "event_translate.h"
#include "kernel_state.h"

namespace varn {

int postEvent(TWIN_Handle window, uint32_t code, int32_t param1, int32_t param2) {
  HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
  WPARAM first = static_cast<WPARAM>(static_cast<uint32_t>(param1));
  LPARAM second = static_cast<LPARAM>(param2);
  // Without an event window (a program started without the application
  // manager) the event window's posts go to the calling thread's queue.
  if (hwnd == eventWindow()) return PostMessageW(hwnd, code, first, second);
  if (!IsWindow(hwnd)) return -1;
  TKNL_Msg event{window, code, param1, param2, 0, 0, 0};
  MSG msg{};
  mapEventToWindowMessage(event, &msg);
  return PostMessageW(hwnd, msg.message, msg.wParam, msg.lParam) ? 1 : -1;
}

bool isPlatformWindow(HWND window) {
  // Platform windows are made by the window family; until one exists no
  // native window is one.
  (void)window;
  return false;
}

}  // namespace varn
