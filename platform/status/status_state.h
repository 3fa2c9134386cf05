// The handset's registry state values (phone status, Wi-Fi, radio) as the platform reads them.
#pragma once
#include <cstdint>

namespace varn {

// HKEY_LOCAL_MACHINE "System\State\Phone" "Status" bits.
constexpr uint32_t kPhoneRadioOff = 0x10;
constexpr uint32_t kPhoneRoaming = 0x200;
constexpr uint32_t kPhoneIncomingCall = 0x10000;
constexpr uint32_t kPhoneCallInProgress = 0x20000000;
// HKEY_LOCAL_MACHINE "System\State\Hardware" "WiFi" bits.
constexpr uint32_t kWifiPowered = 0x2;
constexpr uint32_t kWifiConnected = 0x10;

enum class StateValue { PhoneStatus, Wifi, WifiPower, RadioReady };

// Reads the 32-bit value; false when it cannot be read.
bool readStateValue(StateValue which, uint32_t* value);
// The value, 0 when it cannot be read.
uint32_t stateValueOrZero(StateValue which);

}  // namespace varn
