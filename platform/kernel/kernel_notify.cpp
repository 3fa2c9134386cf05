// The kernel's watch on the handset's state. The callbacks run on the
// handset's notification thread: they only read values, update flags and post
// events to the event window; the program sees the events in its loop.
#include "kernel_notify.h"

#include <atomic>

#include "devinfo_profile.h"
#include "kernel_state.h"
#include "regext.h"
#include "varn_kernel.h"
#include "window_bind.h"

namespace varn {

namespace {

// Keys under HKEY_LOCAL_MACHINE whose DWORD values are watched; each callback rereads its value
// rather than using the data it is handed.
const WCHAR kPhoneKey[] = u"System\\State\\Phone";
const WCHAR kPhoneValue[] = u"Status";
const WCHAR kHardwareKey[] = u"System\\State\\Hardware";
const WCHAR kWifiValue[] = u"WiFi";
const WCHAR kRotationKey[] = u"System\\GDI\\Rotation";
const WCHAR kRotationValue[] = u"Angle";

// The three bit masks test the Phone Status word. 50 and 64 match TTAPI_STATE_RINGING and
// TTAPI_STATE_TALKING; 96 marks an ended call.
constexpr DWORD kIncomingCall = 0x10000;
constexpr DWORD kCallInProgress = 0x20000000;
constexpr DWORD kRoaming = 0x200;
constexpr DWORD kWifiBit = 0x10;
constexpr int32_t kCallRinging = 50;
constexpr int32_t kCallTalking = 64;
constexpr int32_t kCallEnded = 96;
constexpr int32_t kWifiNotice = 4;
constexpr int32_t kWifiUp = 6;
constexpr int32_t kWifiDown = 7;

HREGNOTIFY g_phoneNotify = nullptr;
HREGNOTIFY g_wifiNotify = nullptr;
HREGNOTIFY g_rotationNotify = nullptr;
// Atomic because subscribeWifi seeds g_wifiOn on the start-up thread while the callbacks write
// both flags on the notification thread.
std::atomic<bool> g_incomingCall{false};
std::atomic<bool> g_wifiOn{false};

// The read's result is ignored and data starts at 0, so a missing value reads as no bits set.
DWORD readValue(const WCHAR* key, const WCHAR* value) {
  DWORD data = 0;
  RegistryGetDWORD(HKEY_LOCAL_MACHINE, key, value, &data);
  return data;
}

// Nothing to post to while the program has no event window.
void post(uint32_t code, int32_t param1, int32_t param2) {
  HWND window = eventWindow();
  if (window) postEvent(static_cast<TWIN_Handle>(reinterpret_cast<uintptr_t>(window)), code, param1, param2);
}

// The ringing bit takes precedence over in-progress. Trace: 0x10000 posts 50 and sets the flag;
// 0x20000000 posts 64; 0 then finds the flag, posts 96 and clears it; a further 0 posts nothing. A
// call that never rang therefore gets no 96. Roaming is updated on every notice.
void onPhoneStatus(HREGNOTIFY, DWORD, const BYTE*, const UINT) {
  DWORD status = readValue(kPhoneKey, kPhoneValue);
  if (status & kIncomingCall) {
    g_incomingCall = true;
    post(TKNL_EV_PHONE_CALL, kCallRinging, 0);
  } else if (status & kCallInProgress) {
    post(TKNL_EV_PHONE_CALL, kCallTalking, 0);
  } else if (g_incomingCall.exchange(false)) {
    post(TKNL_EV_PHONE_CALL, kCallEnded, 0);
  }
  setRoamingState((status & kRoaming) != 0);
}

// exchange returns the previous state, so a notice that leaves Wi-Fi unchanged posts nothing. From
// off, a read of 0x10 posts (4, 6).
void onWifi(HREGNOTIFY, DWORD, const BYTE*, const UINT) {
  bool on = (readValue(kHardwareKey, kWifiValue) & kWifiBit) != 0;
  if (g_wifiOn.exchange(on) == on) return;
  post(TKNL_EV_STATE_NOTICE, kWifiNotice, on ? kWifiUp : kWifiDown);
}

// 90 or 270 refuses landscape and posts 0; any other angle, such as 0 or 180, allows it and posts
// 1.
void onRotation(HREGNOTIFY, DWORD, const BYTE*, const UINT) {
  DWORD angle = readValue(kRotationKey, kRotationValue);
  bool sideways = angle == 90 || angle == 270;
  setLandscapeRefused(sideways);
  post(TKNL_EV_ORIENTATION, sideways ? 0 : 1, 0);
}

void subscribe(const WCHAR* key, const WCHAR* value, REGISTRYNOTIFYCALLBACK callback, HREGNOTIFY* handle) {
  // A failed registration leaves the handle null.
  if (RegistryNotifyCallback(HKEY_LOCAL_MACHINE, key, value, callback, 0, nullptr, handle) != S_OK) *handle = nullptr;
}

void close(HREGNOTIFY* handle) {
  RegistryCloseNotification(*handle);
  *handle = nullptr;
}

}  // namespace

void subscribePhoneStatus() { subscribe(kPhoneKey, kPhoneValue, onPhoneStatus, &g_phoneNotify); }

void subscribeWifi() {
  // Seeding the flag before subscribing means the first callback posts only when Wi-Fi really
  // changes.
  g_wifiOn = (readValue(kHardwareKey, kWifiValue) & kWifiBit) != 0;
  subscribe(kHardwareKey, kWifiValue, onWifi, &g_wifiNotify);
}

void subscribeRotation() { subscribe(kRotationKey, kRotationValue, onRotation, &g_rotationNotify); }

void closeSubscriptions() {
  close(&g_phoneNotify);
  close(&g_rotationNotify);
  close(&g_wifiNotify);
}

}  // namespace varn
