// handsetctl's notification LED command: every switch of the handset's LEDs
// (the vibrator among them), with the time it happened.
#include <cstdio>
#include <fstream>
#include <string>

#include "ctl_commands.h"
#include "handset.h"

namespace {

int led(const ctl::Args& a) {
  if (!a.empty()) {
    std::fprintf(stderr, "usage: handsetctl led\n");
    return 2;
  }
  const char* root = HsRoot();
  if (!root) return 1;
  std::ifstream in(std::string(root) + "/devices/leds");
  std::string line;
  while (std::getline(in, line)) std::printf("%s\n", line.c_str());
  return 0;
}

ctl::Registration r1({"led", "  the LEDs and the vibrator switched: LED, tab, on|off, tab, time in ms", led});

}  // namespace
