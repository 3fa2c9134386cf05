// handsetctl's device commands: GPS positions, serial ports and the power state.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "../devices/comm_ports.h"
#include "../gps/gps_feed.h"
#include "ctl_commands.h"
#include "handset.h"
#include "pm.h"

namespace {

int usage(const char* what) {
  std::fprintf(stderr, "usage: handsetctl %s\n", what);
  return 2;
}

// The whole string must be a number: "1.5x" and "" fail, "1.5" gives 1.5.
bool toDouble(const std::string& s, double& out) {
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == 0 && !s.empty();
}

// "LAT LON [ALT [SPEED [HEADING]]]" fed as one position.
bool feed(const std::vector<std::string>& words) {
  // Values not given stay 0: "37.5 127.0" feeds altitude, speed and heading as 0.
  double v[5] = {0, 0, 0, 0, 0};
  if (words.size() < 2 || words.size() > 5) return false;
  for (size_t i = 0; i < words.size(); ++i)
    if (!toDouble(words[i], v[i])) return false;
  return hsgps::writePosition(hsgps::simpleFix(v[0], v[1], v[2], v[3], v[4]));
}

int gps(const ctl::Args& a) {
  if (a.size() >= 1 && a[0] == "feed") {
    // Only the words after "feed" go on; feed itself checks that there are 2 to 5.
    if (!feed(ctl::Args(a.begin() + 1, a.end()))) return usage("gps feed LAT LON [ALT [SPEED [HEADING]]]");
    return 0;
  }
  if ((a.size() == 2 || a.size() == 3) && a[0] == "play") {
    // One position a line, fed one after another.
    std::ifstream in(a[1]);
    if (!in) {
      std::fprintf(stderr, "handsetctl: cannot read %s\n", a[1].c_str());
      return 1;
    }
    // Default 1000 ms; atoi gives 0 for non-numeric text, which means no wait between positions.
    int interval = a.size() == 3 ? std::atoi(a[2].c_str()) : 1000;
    std::string line;
    bool first = true;
    while (std::getline(in, line)) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      // Blank lines and lines whose first word starts with '#' are skipped and do not cause a
      // wait.
      if (w.empty() || w[0][0] == '#') continue;
      // The wait comes only between positions, so the first is fed at once: three positions at 500
      // ms take about one second.
      if (!first) std::this_thread::sleep_for(std::chrono::milliseconds(interval));
      first = false;
      // Playback stops at the first bad line; positions already fed stay fed.
      if (!feed(w)) {
        std::fprintf(stderr, "handsetctl: bad position line: %s\n", line.c_str());
        return 1;
      }
    }
    return 0;
  }
  // "on" or "off" is stored as the "gps" profile value.
  if (a.size() == 1 && (a[0] == "on" || a[0] == "off")) return HsProfileSet("gps", a[0].c_str()) == 0 ? 0 : 1;
  if (a.empty()) {
    std::ifstream in(hsgps::positionPath());
    // With no arguments, the position file's text as it stands, or "no position" when it cannot be
    // opened.
    std::printf("%s", in ? std::string(std::istreambuf_iterator<char>(in), {}).c_str() : "no position\n");
    return 0;
  }
  return usage("gps [feed LAT LON [ALT [SPEED [HEADING]]] | play FILE [MS] | on | off]");
}

int serial(const ctl::Args& a) {
  if (a.size() == 3 && a[0] == "attach") {
    if (hsdev::attachPort(a[1], a[2])) return 0;
    std::fprintf(stderr, "handsetctl: cannot attach %s to %s\n", a[1].c_str(), a[2].c_str());
    return 1;
  }
  if (a.size() == 2 && a[0] == "detach") return hsdev::detachPort(a[1]) ? 0 : 1;
  return usage("serial attach COMn DEVICE | detach COMn");
}

int power(const ctl::Args& a) {
  if (!a.empty()) return usage("power");
  WCHAR name[32];
  DWORD flags = 0;
  // The name buffer's length is passed in WCHARs, matching its 32 elements.
  GetSystemPowerState(name, 32, &flags);
  CEDEVICE_POWER_STATE backlight = D0;
  GetDevicePower(const_cast<char16_t*>(u"BKL1:"), POWER_NAME, &backlight);
  SYSTEM_POWER_STATUS_EX battery{};
  GetSystemPowerStatusEx(&battery, TRUE);
  std::string state;
  // Each character is narrowed to its low byte.
  for (const WCHAR* c = name; *c; ++c) state += static_cast<char>(*c);
  // Flags print in hex; the backlight state's number follows "D", e.g. D0 for the default; " on
  // mains" is added only when ACLineStatus is nonzero.
  std::printf("system %s (0x%x)\nbacklight D%d\nbattery %u%% flags 0x%x%s\n", state.c_str(), flags,
              static_cast<int>(backlight), battery.BatteryLifePercent, battery.BatteryFlag,
              battery.ACLineStatus ? " on mains" : "");
  return 0;
}

ctl::Registration r1({"gps", "[feed LAT LON [ALT [SPEED [HEADING]]] | play FILE [MS] | on | off]  GPS positions", gps});
ctl::Registration r2({"serial", "attach COMn DEVICE | detach COMn  a serial port's peer (a pseudo-terminal)", serial});
ctl::Registration r3({"power", "  the system power state, the backlight and the battery", power});

}  // namespace
