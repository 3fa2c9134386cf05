// The simulated network state: profile values and the registry state values
// that mirror them.
#include "network_state.h"

#include <cstring>

#include "handset.h"
#include "internal.h"
#include "records.h"
#include "windows.h"

namespace hsnet {

namespace {

constexpr const char16_t* kPhoneKey = u"System\\State\\Phone";
constexpr const char16_t* kHardwareKey = u"System\\State\\Hardware";

std::string profile(const char* key, const char* fallback) {
  std::string v = hs::profile(key);
  // An empty profile value counts as unset, so the fallback is used.
  return v.empty() ? fallback : v;
}

bool readDword(const char16_t* key, const char16_t* value, DWORD& out) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  DWORD type = 0, size = sizeof out;
  // The type is checked afterwards, so a value stored as another type is reported as missing.
  LONG rc = RegQueryValueExW(k, value, nullptr, &type, reinterpret_cast<BYTE*>(&out), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS && type == REG_DWORD;
}

bool writeDword(const char16_t* key, const char16_t* value, DWORD data) {
  HKEY k;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  LONG rc = RegSetValueExW(k, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS;
}

// Changes bits of a state value; the value is written only when it changes,
// so watchers hear of real changes only.
bool changeBits(const char16_t* key, const char16_t* value, DWORD set, DWORD clear) {
  // The lock file is taken with flock, so setters in other processes changing other bits of the
  // same value cannot lose each other's changes between the read and the write.
  hsrec::Lock lock("state-values");
  DWORD now = 0;
  bool exists = readDword(key, value, now);
  // Example: with Status at 0x210 (radio off and roaming), setRadio(true) passes set 0 and clear
  // 0x10, giving 0x200.
  DWORD next = (now & ~clear) | set;
  // A missing value is still written, even when next is 0, so the value exists afterwards.
  if (exists && next == now) return true;
  return writeDword(key, value, next);
}

}  // namespace

const char* name(Network n) { return n == Network::Up ? "up" : n == Network::Down ? "down" : "lost"; }
const char* name(Wifi w) { return w == Wifi::On ? "on" : w == Wifi::Powered ? "powered" : "off"; }

bool parse(const std::string& text, Network& n) {
  if (text == "up") n = Network::Up;
  else if (text == "down") n = Network::Down;
  else if (text == "lost") n = Network::Lost;
  else return false;
  return true;
}

bool parse(const std::string& text, Wifi& w) {
  if (text == "on") w = Wifi::On;
  else if (text == "off") w = Wifi::Off;
  else if (text == "powered") w = Wifi::Powered;
  else return false;
  return true;
}

State current() {
  State s;
  // An unparsable value leaves the field at its State default, since parse writes nothing when it
  // returns false.
  parse(profile("network", "up"), s.network);
  parse(profile("wifi", "off"), s.wifi);
  // Radio is on for anything except "off"; roaming is on only for exactly "on".
  s.radio = profile("radio", "on") != "off";
  s.roaming = profile("roaming", "off") == "on";
  return s;
}

DWORD cellularSubtype() {
  std::string t = profile("network.type", "hsdpa");
  if (t == "gprs") return 2;
  if (t == "edge") return 6;
  if (t == "umts") return 7;
  // Anything unrecognised, including the "hsdpa" fallback, gives 10.
  return 10;
}

bool setNetwork(Network n) { return HsProfileSet("network", name(n)) == 0; }

bool setWifi(Wifi w) {
  // Example: Powered sets 0x2 and clears (0x2 | 0x10) & ~0x2 = 0x10; Off sets nothing and clears
  // both bits.
  DWORD bits = w == Wifi::On ? kWifiPowered | kWifiConnected : w == Wifi::Powered ? kWifiPowered : 0;
  bool ok = changeBits(kHardwareKey, u"WiFi", bits, (kWifiPowered | kWifiConnected) & ~bits);
  // The profile is written even when the registry change failed; the result is false if either
  // step failed.
  return HsProfileSet("wifi", name(w)) == 0 && ok;
}

bool setRadio(bool on) {
  bool ok = changeBits(kPhoneKey, u"Status", on ? 0 : kPhoneRadioOff, on ? kPhoneRadioOff : 0);
  // This value is written directly, not through changeBits, so it is rewritten even when
  // unchanged.
  ok = writeDword(kPhoneKey, u"Radio Ready State", on ? 1 : 0) && ok;
  return HsProfileSet("radio", on ? "on" : "off") == 0 && ok;
}

bool setRoaming(bool on) {
  bool ok = changeBits(kPhoneKey, u"Status", on ? kPhoneRoaming : 0, on ? 0 : kPhoneRoaming);
  return HsProfileSet("roaming", on ? "on" : "off") == 0 && ok;
}

DWORD phoneStatus() {
  DWORD v = 0;
  // A missing or non-DWORD value reads as 0.
  readDword(kPhoneKey, u"Status", v);
  return v;
}

bool changePhoneStatus(DWORD set, DWORD clear) { return changeBits(kPhoneKey, u"Status", set, clear); }

}  // namespace hsnet
