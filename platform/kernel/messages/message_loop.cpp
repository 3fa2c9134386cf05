// The platform message loop of the main thread.
#include "message_loop.h"

#include <cstring>

#include "event_translate.h"
#include "message_callbacks.h"
#include "notice_dispatch.h"
#include "timer_bind.h"
#include "window_bind.h"
#include "windows.h"

namespace varn {

int getMessage(TKNL_Msg* event) {
  std::memset(event, 0, sizeof *event);
  MSG msg{};
  BOOL result = GetMessageW(&msg, nullptr, 0, 0);
  // A native message with no platform event (another program's activation change is posted, not sent) still
  // goes to its window's procedure, which hands it to the window's callback; the event record stays empty.
  if (!mapWindowMessageToEvent(msg, event)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return static_cast<int>(static_cast<uint32_t>(result) & 0xFF);
}

int peekMessage(TKNL_Msg* event, bool remove) {
  MSG msg{};
  if (!PeekMessageW(&msg, nullptr, 0, 0, remove ? PM_REMOVE : PM_NOREMOVE)) return 0;
  return mapWindowMessageToEvent(msg, event);
}

int dispatchMessage(TKNL_Msg* event) {
  MSG msg{};
  if (!mapEventToWindowMessage(*event, &msg)) return 0;
  TranslateMessage(&msg);
  DispatchMessageW(&msg);
  // The default processing sees these as well.
  return event->code == TKNL_EV_TIMER_EXPIRY || event->code == TKNL_EV_CREATE ? 0 : 1;
}

int translateMessage(TKNL_Msg* event) {
  if (event->code != TKNL_EV_KEY_DOWN) return 0;
  int result = postEvent(event->window, TKNL_EV_CHAR, event->param1, event->param2);
  return static_cast<int>(static_cast<uint32_t>(result) & 0xFF);
}

int processDefaultMessage(TKNL_Msg* event) {
  if (event->code == TKNL_EV_TIMER_EXPIRY) {
    runTimer(static_cast<uint32_t>(event->param1));
    return 1;
  }
  MSG msg{};
  if (mapEventToWindowMessage(*event, &msg)) {
    bool platform = isPlatformWindow(msg.hwnd);
    if (event->code == TKNL_EV_QUIT)
      clearMessageCallbacks();
    else if (runMessageCallback(event))
      return 1;
    DefWindowProcW(platform ? msg.hwnd : nullptr, msg.message, msg.wParam, msg.lParam);
    return 1;
  }
  if (event->code == TKNL_EV_STATE_NOTICE) return dispatchStateNotice(*event);
  handleConnectionNotice(*event);
  return 0;
}

}  // namespace varn
