// handsetctl's network commands: the cellular data network, Wi-Fi, the radio
// and roaming. Each keeps the profile and the registry's state values in step.
#include <cstdio>

#include "../cellcore/network_state.h"
#include "ctl_commands.h"

namespace {

// Exit code 2 marks bad usage, kept apart from 1 for a setting that failed.
int usage(const char* what) {
  std::fprintf(stderr, "usage: handsetctl %s\n", what);
  return 2;
}

int failed(const char* what) {
  std::fprintf(stderr, "handsetctl: cannot set %s\n", what);
  return 1;
}

int show() {
  hsnet::State s = hsnet::current();
  // The phone status word is printed in hex as phoneStatus returns it.
  std::printf("network %s\nwifi %s\nradio %s\nroaming %s\nstatus 0x%x\n", hsnet::name(s.network),
              hsnet::name(s.wifi), s.radio ? "on" : "off", s.roaming ? "on" : "off", hsnet::phoneStatus());
  return 0;
}

int network(const ctl::Args& a) {
  // No arguments shows the state; any arguments must be one network word.
  if (a.empty()) return show();
  hsnet::Network n;
  // A second word or a word parse rejects gives usage, before anything is set.
  if (a.size() != 1 || !hsnet::parse(a[0], n)) return usage("network [up|down|lost]");
  return hsnet::setNetwork(n) ? 0 : failed("the network");
}

int wifi(const ctl::Args& a) {
  hsnet::Wifi w;
  // Unlike network, wifi has no show form: exactly one word is required.
  if (a.size() != 1 || !hsnet::parse(a[0], w)) return usage("wifi on|off|powered");
  return hsnet::setWifi(w) ? 0 : failed("Wi-Fi");
}

// Shared by radio and roaming: only "on" or "off" is accepted, and the setter gets true for "on".
int onOff(const ctl::Args& a, const char* what, bool (*set)(bool)) {
  if (a.size() != 1 || (a[0] != "on" && a[0] != "off")) {
    std::fprintf(stderr, "usage: handsetctl %s on|off\n", what);
    return 2;
  }
  // A setter returning false becomes exit code 1 with "cannot set" and the command's name.
  return set(a[0] == "on") ? 0 : failed(what);
}

ctl::Registration r1({"network", "[up|down|lost]  the cellular data network: show, bring up, switch off, lose the link",
                      network});
ctl::Registration r2({"wifi", "on|off|powered  Wi-Fi connected, off, or on without a network", wifi});
// A lambda without captures converts to the Run function pointer Command needs.
ctl::Registration r3({"radio", "on|off  the phone's radio", [](const ctl::Args& a) {
                        return onOff(a, "radio", hsnet::setRadio);
                      }});
ctl::Registration r4({"roaming", "on|off  roaming on a foreign network", [](const ctl::Args& a) {
                        return onOff(a, "roaming", hsnet::setRoaming);
                      }});

}  // namespace
