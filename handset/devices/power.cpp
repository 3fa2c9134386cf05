// The power manager over the profile: the backlight's device power state
// ("power.bkl1", 0 for D0 .. 4 for D4) and the state that requirements hold it
// at ("power.bkl1.required"), the system power state ("power.state"), the
// battery ("battery" percent, "ac" on or off) and idle-timer resets
// ("power.idle.resets", counted).
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "handset.h"
#include "internal.h"
#include "pm.h"
#include "windows.h"

namespace {

// Pairs the state name kept in the profile with its POWER_STATE flag.
struct SystemState {
  const char16_t* name;
  DWORD flag;
};
// Order matters here. GetSystemPowerState falls back to the first entry when the profile names
// none, and SetSystemPowerState by flags takes the first entry with a matching bit.
const SystemState kSystemStates[] = {
    {u"on", POWER_STATE_ON},           {u"useridle", POWER_STATE_USERIDLE},   {u"screenoff", POWER_STATE_IDLE},
    {u"suspend", POWER_STATE_SUSPEND}, {u"unattended", POWER_STATE_UNATTENDED}, {u"off", POWER_STATE_OFF},
    {u"reset", POWER_STATE_RESET},     {u"critical", POWER_STATE_CRITICAL}};

// The profile key of a device named by text; empty for a device the handset does not have.
std::string deviceKey(LPVOID device, DWORD flags) {
  // Only text names marked with POWER_NAME are looked up, and "BKL1:" in any case is the only one
  // that maps.
  if (!(flags & POWER_NAME) || !device) return "";
  return hs::u16equalNoCase(static_cast<const char16_t*>(device), u"BKL1:") ? "power.bkl1" : "";
}

int profileNumber(const std::string& key, int fallback) { return hs::profileInt(key.c_str(), fallback); }

// id is the value handed back as the requirement's handle, and key is the profile key of its
// device.
struct Requirement {
  uintptr_t id;
  std::string key;
  int state;
};

// g_lock guards the requirement list, g_nextRequirement, and the read-then-write of the idle
// counter.
std::mutex g_lock;
// Created on first use and never freed.
std::vector<Requirement>& requirements() {
  static auto* r = new std::vector<Requirement>;
  return *r;
}
// Ids step by 4 from a nonzero start, so each handle is non-null and differs from every earlier
// one.
uintptr_t g_nextRequirement = 0x8100;

// Under the lock: the profile says what this process's requirements hold.
void publish(const std::string& key) {
  // A lower state number is stronger. The smallest state among this key's requirements wins, so D3
  // and D1 publish 1. When none are left, the key is set to empty.
  int strongest = -1;
  for (const auto& r : requirements())
    if (r.key == key && (strongest < 0 || r.state < strongest)) strongest = r.state;
  HsProfileSet((key + ".required").c_str(), strongest < 0 ? "" : std::to_string(strongest).c_str());
}

}  // namespace

extern "C" {

DWORD SetDevicePower(LPVOID device, DWORD flags, CEDEVICE_POWER_STATE state) {
  std::string key = deviceKey(device, flags);
  if (key.empty()) return ERROR_FILE_NOT_FOUND;
  if (state < D0 || state > D4) return ERROR_INVALID_PARAMETER;
  // Only the set state is written. Requirements live apart in ".required", so setting a state does
  // not remove them.
  return HsProfileSet(key.c_str(), std::to_string(state).c_str()) == 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

DWORD GetDevicePower(LPVOID device, DWORD flags, PCEDEVICE_POWER_STATE state) {
  std::string key = deviceKey(device, flags);
  if (key.empty()) return ERROR_FILE_NOT_FOUND;
  if (!state) return ERROR_INVALID_PARAMETER;
  int s = profileNumber(key, D0);
  int required = profileNumber(key + ".required", -1);
  // For example, a set state of D2 with a requirement of D0 reports D0. Once the requirement is
  // released, D2 is reported again. Values outside D0..D4 read as D0.
  if (required >= D0 && required < s) s = required;
  *state = static_cast<CEDEVICE_POWER_STATE>(s < D0 || s > D4 ? D0 : s);
  return ERROR_SUCCESS;
}

HANDLE SetPowerRequirement(LPVOID device, CEDEVICE_POWER_STATE state, ULONG flags, LPVOID, ULONG) {
  std::string key = deviceKey(device, flags);
  if (key.empty() || state < D0 || state > D4) {
    // The error is chosen so that an unknown device wins over a bad state.
    SetLastError(key.empty() ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(g_lock);
  uintptr_t id = g_nextRequirement;
  g_nextRequirement += 4;
  requirements().push_back({id, key, state});
  publish(key);
  // The handle is the id cast to a pointer, not an object.
  return reinterpret_cast<HANDLE>(id);
}

DWORD ReleasePowerRequirement(HANDLE requirement) {
  std::lock_guard<std::mutex> g(g_lock);
  auto& all = requirements();
  // This is a linear search. A handle that was already released is not found.
  for (auto it = all.begin(); it != all.end(); ++it)
    if (it->id == reinterpret_cast<uintptr_t>(requirement)) {
      std::string key = it->key;
      all.erase(it);
      publish(key);
      return ERROR_SUCCESS;
    }
  return ERROR_INVALID_HANDLE;
}

DWORD GetSystemPowerState(LPWSTR name, DWORD chars, DWORD* flags) {
  std::u16string now = hs::utf8ToUtf16(hs::profile("power.state"));
  // An unset or unknown name in the profile reads as the first entry, "on".
  const SystemState* state = &kSystemStates[0];
  for (const auto& s : kSystemStates)
    if (now == s.name) state = &s;
  if (name) {
    // chars counts the terminator, so the name needs its length plus one. For example, "screenoff"
    // with chars 2 fails.
    if (chars <= hs::u16len(state->name)) return ERROR_INSUFFICIENT_BUFFER;
    hs::u16copy(name, chars, state->name);
  }
  if (flags) *flags = state->flag;
  return ERROR_SUCCESS;
}

DWORD SetSystemPowerState(LPCWSTR name, DWORD stateFlags, DWORD) {
  const SystemState* state = nullptr;
  for (const auto& s : kSystemStates)
    if (name ? hs::u16equalNoCase(name, s.name) : (stateFlags & s.flag) != 0) {
      state = &s;
      break;
    }
  if (!state) return name ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_PARAMETER;
  return HsProfileSet("power.state", hs::utf16ToUtf8(state->name).c_str()) == 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

BOOL GetSystemPowerStatusEx(PSYSTEM_POWER_STATUS_EX status, BOOL) {
  if (!status) return FALSE;
  int percent = profileNumber("battery", 100);
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  bool ac = hs::profile("ac") == "on";
  // The bands are: 66 and up high, under 5 critical, under 33 low, and 33..65 no flag. For
  // example, 20 on AC gives LOW plus CHARGING, and 100 on AC gets no charging bit.
  BYTE flag = percent >= 66 ? BATTERY_FLAG_HIGH : percent < 5 ? BATTERY_FLAG_CRITICAL : percent < 33 ? BATTERY_FLAG_LOW : 0;
  if (ac && percent < 100) flag |= BATTERY_FLAG_CHARGING;
  *status = SYSTEM_POWER_STATUS_EX{};
  status->ACLineStatus = ac ? AC_LINE_ONLINE : AC_LINE_OFFLINE;
  status->BatteryFlag = flag;
  status->BatteryLifePercent = static_cast<BYTE>(percent);
  // All-ones marks the times as unknown.
  status->BatteryLifeTime = 0xFFFFFFFF;
  status->BatteryFullLifeTime = 0xFFFFFFFF;
  status->BackupBatteryFlag = BATTERY_FLAG_UNKNOWN;
  status->BackupBatteryLifePercent = 0xFF;
  status->BackupBatteryLifeTime = 0xFFFFFFFF;
  status->BackupBatteryFullLifeTime = 0xFFFFFFFF;
  return TRUE;
}

void SystemIdleTimerReset(void) {
  std::lock_guard<std::mutex> g(g_lock);
  // The lock makes the read, increment and write one step within this process.
  HsProfileSet("power.idle.resets", std::to_string(profileNumber("power.idle.resets", 0) + 1).c_str());
}

}  // extern "C"
