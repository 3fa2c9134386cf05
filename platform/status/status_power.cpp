// Backlight, power states and the keep-awake policy.
#include "status_power.h"

#include <string>

#include "pm.h"
#include "status_setting_map.h"
#include "varn_timer.h"
#include "varn_types.h"
#include "windows.h"

namespace varn {

namespace {

constexpr DWORD kOk = 0;
// The flag values that powerStateIs compares and setPowerState requests.
constexpr uint32_t kOnFlags = POWER_STATE_ON;
constexpr uint32_t kIdleFlags = POWER_STATE_IDLE;
// The timer wakes the idle timer this long before the handset would sleep.
constexpr int32_t kWakeMargin = 10;
// The shortest period of the keep-awake timer, used when the sleep time is 10 s or less.
constexpr uint32_t kShortestPeriodMs = 1000;

// The single backlight requirement held, if any; backlightPolicy sets it and releases it.
HANDLE g_backlightRequest = nullptr;
// The repeating keep-awake timer; nonzero while it runs, and phoneSleepPolicy then reports 1.
THandle g_keepAwake = 0;

// The power APIs take the device name as LPVOID, so this removes const from the literal.
LPVOID backlight() { return const_cast<char16_t*>(u"BKL1:"); }

void resetIdle(THandle, intptr_t) { SystemIdleTimerReset(); }

}  // namespace

int backlightDimmed(int32_t* value) {
  CEDEVICE_POWER_STATE state = D0;
  if (GetDevicePower(backlight(), POWER_NAME, &state) != kOk) return VARN_FAILURE;
  *value = state == D2 ? 1 : 0;
  return VARN_SUCCESS;
}

int dimBacklight(int32_t dim, int32_t force) {
  CEDEVICE_POWER_STATE target = dim == 1 ? D2 : D0;
  CEDEVICE_POWER_STATE state = D0;
  // Without force, a backlight already in the target state is left alone; a failed query falls
  // through to setting it.
  if (!force && GetDevicePower(backlight(), POWER_NAME, &state) == kOk && state == target) return VARN_SUCCESS;
  return SetDevicePower(backlight(), POWER_NAME, target) == kOk ? VARN_SUCCESS : VARN_FAILURE;
}

int backlightPolicy(int32_t value) {
  // Only -1 holds a requirement, and at most one: repeated -1 calls keep the first handle. Any
  // other value releases it.
  if (value == -1) {
    if (!g_backlightRequest) g_backlightRequest = SetPowerRequirement(backlight(), D0, POWER_NAME, nullptr, 0);
  } else if (g_backlightRequest) {
    ReleasePowerRequirement(g_backlightRequest);
    g_backlightRequest = nullptr;
  }
  return VARN_SUCCESS;
}

int powerStateIs(PowerFlag which, int32_t* value) {
  WCHAR name[32] = {};
  DWORD flags = 0;
  if (GetSystemPowerState(name, 32, &flags) != kOk) return VARN_FAILURE;
  switch (which) {
    case PowerFlag::Off:
      *value = flags == kOnFlags ? 1 : 0;
      break;
    case PowerFlag::Sleeping:
      *value = flags == kIdleFlags ? 1 : 0;
      break;
    case PowerFlag::Awake:
      *value = std::u16string(name) == u"on" ? 1 : 0;
      break;
  }
  return VARN_SUCCESS;
}

int setPowerState(PowerFlag which, int32_t value) {
  uint32_t flags = kOnFlags;
  // Sleeping always asks for idle, and Off asks for idle only with value 0; every other call asks
  // for on.
  if (which == PowerFlag::Sleeping || (which == PowerFlag::Off && value == 0)) flags = kIdleFlags;
  return SetSystemPowerState(nullptr, flags, 0) == kOk ? VARN_SUCCESS : VARN_FAILURE;
}

int batteryLevel(int32_t* value) {
  SYSTEM_POWER_STATUS_EX status{};
  if (!GetSystemPowerStatusEx(&status, TRUE)) return VARN_FAILURE;
  *value = status.BatteryFlag;
  return VARN_SUCCESS;
}

int phoneSleepPolicy(int32_t* value) {
  if (g_keepAwake) {
    *value = 1;
    return VARN_SUCCESS;
  }
  int32_t seconds = 0;
  int rc = getSettingValue("PolicyPhoneSleep", &seconds, 0);
  if (rc != VARN_SUCCESS) return rc;
  *value = seconds == 0 ? 1 : 0;
  return VARN_SUCCESS;
}

int setPhoneSleepPolicy(int32_t value) {
  int32_t seconds = 0;
  int rc = getSettingValue("PolicyPhoneSleep", &seconds, 0);
  if (rc != VARN_SUCCESS) return rc;
  if (value == 1) {
    // A stored sleep time of 0 needs no timer.
    if (seconds == 0) return VARN_SUCCESS;
    // Replaces any running timer, so only one keeps resetting the idle timer.
    if (g_keepAwake) TTM_CancelTimer(g_keepAwake);
    // A sleep time of ten seconds or less still gets a timer that fires in time.
    uint32_t period = seconds > kWakeMargin ? static_cast<uint32_t>(seconds - kWakeMargin) * 1000 : kShortestPeriodMs;
    g_keepAwake = TTM_SetTimer(period, -1, resetIdle, 0);
    return VARN_SUCCESS;
  }
  if (g_keepAwake) {
    // Resets the idle timer once before stopping, so the full sleep time counts from now.
    SystemIdleTimerReset();
    TTM_CancelTimer(g_keepAwake);
    g_keepAwake = 0;
  }
  return VARN_SUCCESS;
}

}  // namespace varn
