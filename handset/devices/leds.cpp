// The notification LED driver over the profile: "leds" LEDs (2 unless set),
// of which the LED numbered by "led.vibrator" (1 unless set; "none" for a
// handset without one) is the vibrator. Every switch is logged in
// ROOT/devices/leds, one line "LED<tab>on|off<tab>milliseconds of the
// system's monotonic clock", for handsetctl led and the tests.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "handset.h"
#include "internal.h"
#include "nled.h"

namespace {

constexpr int kDefaultLeds = 2;
constexpr int kDefaultVibrator = 1;
constexpr LONG kVibratorCycle = -1;
constexpr LONG kLightCycle = 1;

int ledCount() {
  int n = hs::profileInt("leds", kDefaultLeds);
  return n < 0 ? 0 : n;
}

bool isVibrator(UINT led) {
  return static_cast<int>(led) == hs::profileInt("led.vibrator", kDefaultVibrator) &&
         hs::profile("led.vibrator") != "none";
}

long long nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

bool logSwitch(UINT led, bool on) {
  const char* root = HsRoot();
  if (!root) return false;
  std::string dir = std::string(root) + "/devices";
  mkdir(dir.c_str(), 0755);
  char line[96];
  int n = std::snprintf(line, sizeof line, "%u\t%s\t%lld\n", led, on ? "on" : "off", nowMs());
  int fd = open((dir + "/leds").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // One write a line, so lines of several processes never interleave.
  bool ok = write(fd, line, static_cast<size_t>(n)) == n;
  close(fd);
  return ok;
}

}  // namespace

extern "C" {

BOOL NLedGetDeviceInfo(UINT infoId, void* output) {
  if (!output) return FALSE;
  if (infoId == NLED_COUNT_INFO_ID) {
    static_cast<NLED_COUNT_INFO*>(output)->cLeds = static_cast<UINT>(ledCount());
    return TRUE;
  }
  if (infoId != NLED_SUPPORTS_INFO_ID) return FALSE;
  auto* s = static_cast<NLED_SUPPORTS_INFO*>(output);
  if (s->LedNum >= static_cast<UINT>(ledCount())) return FALSE;
  UINT led = s->LedNum;
  std::memset(s, 0, sizeof *s);
  s->LedNum = led;
  s->lCycleAdjust = isVibrator(led) ? kVibratorCycle : kLightCycle;
  return TRUE;
}

BOOL NLedSetDevice(UINT deviceId, void* input) {
  if (deviceId != NLED_SETTINGS_INFO_ID || !input) return FALSE;
  const auto* s = static_cast<const NLED_SETTINGS_INFO*>(input);
  if (s->LedNum >= static_cast<UINT>(ledCount()) || s->OffOnBlink < 0 || s->OffOnBlink > 2) return FALSE;
  // A blinking LED is lit for the log's purposes.
  return logSwitch(s->LedNum, s->OffOnBlink != 0) ? TRUE : FALSE;
}

}  // extern "C"
