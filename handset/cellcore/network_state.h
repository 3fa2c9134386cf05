// The handset's simulated radio and network: the state kept in the profile
// ("network", "wifi", "radio", "roaming", "network.type") and the registry's
// state values that the system reads, kept in step whenever the state changes.
#pragma once
#include <string>

#include "ce_types.h"

namespace hsnet {

// HKLM "System\State\Phone" "Status" bits.
constexpr DWORD kPhoneRadioOff = 0x10;
constexpr DWORD kPhoneRoaming = 0x200;
constexpr DWORD kPhoneIncomingCall = 0x10000;
constexpr DWORD kPhoneCallInProgress = 0x20000000;
// HKLM "System\State\Hardware" "WiFi" bits.
constexpr DWORD kWifiPowered = 0x2;
constexpr DWORD kWifiConnected = 0x10;

// "up": the cellular data network is there; "down": it was switched off;
// "lost": the link broke. Wi-Fi: "off", "powered" (on but not associated), "on".
enum class Network { Up, Down, Lost };
enum class Wifi { Off, Powered, On };

struct State {
  Network network = Network::Up;
  Wifi wifi = Wifi::Off;
  bool radio = true;
  bool roaming = false;
  bool operator==(const State& o) const {
    return network == o.network && wifi == o.wifi && radio == o.radio && roaming == o.roaming;
  }
};

State current();
// The cellular bearer's connection-manager subtype (profile "network.type":
// gprs, edge, umts, hsdpa; hsdpa when unset).
DWORD cellularSubtype();

const char* name(Network n);
const char* name(Wifi w);
bool parse(const std::string& text, Network& n);
bool parse(const std::string& text, Wifi& w);

// Each sets the profile value and the registry bits that mirror it.
bool setNetwork(Network n);
bool setWifi(Wifi w);
bool setRadio(bool on);
bool setRoaming(bool on);

// The phone status value: read, and change bits (read-change-write under a
// handset-wide lock). Returns false when the registry refuses.
DWORD phoneStatus();
bool changePhoneStatus(DWORD set, DWORD clear);

}  // namespace hsnet
