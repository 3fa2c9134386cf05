// Kernel start-up and shut-down sequences of a platform program.
#include "kernel_bind.h"

#include "font_bind.h"
#include "gc_colour_cache.h"
#include "kernel_appmgr_link.h"
#include "kernel_notify.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "network_connection.h"
#include "socket_list.h"
#include "text_convert.h"
#include "timer_bind.h"
#include "windows.h"

namespace varn {

namespace {

// The one model whose screen turns: its landscape positions are refused.
bool rotatingModel() { return deviceName() == u"X1i"; }

}  // namespace

// The callback channel and event window are stored before the manager services start. The window
// class is registered under the application id converted to wide text, and a failed conversion
// returns -1 just as a failed registration does.
int kernelStartWithManager(const char* appId) {
  networkInitialize();
  if (!createTimerWindow()) return -1;
  int channel = kernelConnectManager(appId);
  if (channel < 0) return -1;
  setCallbackChannel(channel);
  HWND window = createEventWindow();
  kernelIntroduceEventWindow(window);
  setEventWindow(window);
  WideText className = wideFromNarrow(appId);
  if (!className || !registerPlatformClass(className.get())) return -1;
  kernelStartManagerServices(appId, channel);
  subscribePhoneStatus();
  subscribeWifi();
  // Landscape starts allowed; on the rotating model, the rotation callback then sets it from the
  // screen angle.
  setLandscapeRefused(false);
  if (rotatingModel()) subscribeRotation();
  return 1;
}

// Subscribes to phone status but not to Wi-Fi. When the timer window cannot be made it still
// returns 1, and the class is registered under the fixed name "test".
int kernelStartAlone() {
  networkInitialize();
  subscribePhoneStatus();
  setLandscapeRefused(false);
  if (rotatingModel()) subscribeRotation();
  if (!createTimerWindow()) return 1;
  return registerPlatformClass(u"test");
}

// Closes the registry watches first, then disconnects the callback channel stored during
// kernelStartWithManager.
int kernelFinalize() {
  closeSubscriptions();
  return kernelDisconnectManager(callbackChannel());
}

void kernelExit() {
  releaseDefaultFont();
  stopAllTimers();
  releaseColourCache();
  stopSocketLayer();
  // The quit message is posted only after fonts, timers, colour cache and sockets are released.
  PostQuitMessage(0);
}

}  // namespace varn
