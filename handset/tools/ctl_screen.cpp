// handsetctl's screen commands: a screenshot as PNG, keys by the handset's
// key names, touches at screen points, the screen's state, and the live view
// of the screen (live_view/, mouse as touch, keyboard as keys).
#include <dlfcn.h>
#include <png.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ctl_commands.h"
#include "input.h"
#include "screen.h"
#include "windows.h"

namespace {

// The handset's keys by name and their virtual-key codes.
const std::map<std::string, unsigned>& keyNames() {
  // Built on the first call only; the static local is initialised once even with several threads.
  static const std::map<std::string, unsigned> table = [] {
    std::map<std::string, unsigned> t = {
        {"up", VK_UP},           {"down", VK_DOWN},         {"left", VK_LEFT},
        {"right", VK_RIGHT},     {"select", VK_SELECT},     {"soft1", VK_TSOFT1},
        {"soft2", VK_TSOFT2},    {"talk", VK_TTALK},        {"end", VK_TEND},
        {"clear", VK_CLEAR},     {"enter", VK_RETURN},      {"back", VK_BACK},
        {"space", VK_SPACE},     {"star", VK_TSTAR},        {"pound", VK_TPOUND},
        {"volumeup", VK_TVOLUMEUP}, {"volumedown", VK_TVOLUMEDOWN},
    };
    // Digit names map to their ASCII codes ("7" gives 55) and letters to the upper-case letter's
    // code ("a" gives 65).
    for (char c = '0'; c <= '9'; ++c) t[std::string(1, c)] = static_cast<unsigned>(c);
    for (char c = 'a'; c <= 'z'; ++c) t[std::string(1, c)] = static_cast<unsigned>(c - 'a' + 'A');
    return t;
  }();
  return table;
}

// A key name, or "vk:N" for any virtual-key code.
bool keyCode(const std::string& name, unsigned& vk) {
  // A prefix test: rfind from position 0 matches only at the start.
  if (name.rfind("vk:", 0) == 0) {
    char* end = nullptr;
    unsigned long v = std::strtoul(name.c_str() + 3, &end, 0);
    // Base 0, so "vk:0x41" and "vk:65" both give 65; a trailing character fails, and a bare "vk:"
    // parses as 0 and is rejected by the lower bound.
    if (!*end && v >= 1 && v <= 255) return vk = static_cast<unsigned>(v), true;
    return false;
  }
  auto it = keyNames().find(name);
  if (it == keyNames().end()) return false;
  vk = it->second;
  return true;
}

// Decimal only, whole string, within a signed 16-bit range; "12a", "" and "40000" are rejected.
bool number(const std::string& s, int& out) {
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || v < -32768 || v > 32767) return false;
  out = static_cast<int>(v);
  return true;
}

// The screen's pixels as 8-bit RGB (RGB565 widened by repeating the top bits).
std::vector<uint8_t> rgb(const hs::Screen& s) {
  const hs::ScreenHeader& h = *s.header;
  // The size is computed in size_t so width times height times 3 does not overflow int.
  std::vector<uint8_t> out(static_cast<size_t>(h.width) * h.height * 3);
  uint8_t* o = out.data();
  for (int y = 0; y < h.height; ++y) {
    // Rows start at multiples of stride, so any padding at a row's end is skipped.
    const uint8_t* row = s.pixels + static_cast<size_t>(y) * h.stride;
    for (int x = 0; x < h.width; ++x, o += 3) {
      if (h.depth == 16) {
        uint16_t p;
        std::memcpy(&p, row + x * 2, 2);
        // RGB565: red is the top 5 bits, green the middle 6, blue the low 5.
        int r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
        // Repeating the top bits maps the full 5-bit range onto 0..255: r 31 gives 248|7 = 255, r
        // 16 gives 128|4 = 132, r 0 stays 0.
        o[0] = static_cast<uint8_t>(r << 3 | r >> 2);
        o[1] = static_cast<uint8_t>(g << 2 | g >> 4);
        o[2] = static_cast<uint8_t>(b << 3 | b >> 2);
      } else {
        // Any depth other than 16 is read as 4 bytes a pixel, stored blue, green, red, with the
        // fourth byte unused.
        o[0] = row[x * 4 + 2];
        o[1] = row[x * 4 + 1];
        o[2] = row[x * 4];
      }
    }
  }
  return out;
}

int screenshot(const ctl::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: handsetctl screenshot FILE.png\n");
    return 2;
  }
  hs::Screen* s = hs::screen();
  if (!s) return 1;
  std::vector<uint8_t> pixels = rgb(*s);
  png_image image;
  // The libpng simplified API wants the struct zeroed and its version set before the write.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s->header->width);
  image.height = static_cast<png_uint_32>(s->header->height);
  image.format = PNG_FORMAT_RGB;
  // A row stride of 0 lets libpng derive it from the width and RGB format, matching the tightly
  // packed buffer from rgb.
  if (!png_image_write_to_file(&image, a[0].c_str(), 0, pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "handsetctl: cannot write %s: %s\n", a[0].c_str(), image.message);
    return 1;
  }
  return 0;
}

int key(const ctl::Args& a) {
  unsigned vk = 0;
  if (a.size() != 2 || (a[0] != "press" && a[0] != "release" && a[0] != "tap") || !keyCode(a[1], vk)) {
    std::fprintf(stderr, "usage: handsetctl key press|release|tap NAME\nnames:");
    for (const auto& k : keyNames()) std::fprintf(stderr, " %s", k.first.c_str());
    std::fprintf(stderr, " vk:N\n");
    return 2;
  }
  std::string error;
  // press sends only the down, release only the up, tap both in order; a failed down skips the up.
  if ((a[0] != "release" && !hs::injectKey(vk, true, &error)) || (a[0] != "press" && !hs::injectKey(vk, false, &error))) {
    std::fprintf(stderr, "handsetctl: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

// A drag of a given duration: a touch down at the first point, then `steps` moves evenly spaced in place and time,
// the last at the second point when the time is up, and the release there; so a flick has a known speed.
int swipe(const ctl::Args& a) {
  // ms is at least 0 and steps at least 1, so dividing by steps below is always defined.
  int x1, y1, x2, y2, ms, steps = 10;
  if ((a.size() != 6 && a.size() != 7) || !number(a[1], x1) || !number(a[2], y1) || !number(a[3], x2) ||
      !number(a[4], y2) || !number(a[5], ms) || ms < 0 || (a.size() == 7 && (!number(a[6], steps) || steps < 1))) {
    std::fprintf(stderr, "usage: handsetctl touch swipe X1 Y1 X2 Y2 MS [STEPS]\n");
    return 2;
  }
  std::string error;
  struct timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  bool ok = hs::injectTouch(hs::Touch::Down, x1, y1, &error);
  for (int i = 1; ok && i <= steps; ++i) {
    // Move i is due ms*i/steps after the start: 250 ms in 10 steps gives moves at 25, 50, … 250
    // ms.
    long long due = static_cast<long long>(ms) * i / steps;
    struct timespec at = start;
    // Adding the offset can push tv_nsec past a second, so it is carried into tv_sec.
    at.tv_sec += due / 1000;
    at.tv_nsec += (due % 1000) * 1000000;
    if (at.tv_nsec >= 1000000000) {
      at.tv_sec += 1;
      at.tv_nsec -= 1000000000;
    }
    // An absolute deadline on the monotonic clock: a sleep cut short is simply repeated, and a
    // late step does not push later steps back.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) != 0) {
    }
    // Integer steps: from 0 to 100 in 3 steps the moves land at 33, 66 and 100, the last exactly
    // at the end point.
    ok = hs::injectTouch(hs::Touch::Move, x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps, &error);
  }
  // The release is sent only when the down and every move succeeded.
  ok = ok && hs::injectTouch(hs::Touch::Up, x2, y2, &error);
  if (!ok) {
    std::fprintf(stderr, "handsetctl: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int touch(const ctl::Args& a) {
  // swipe gets the whole argument list, so its numbers start at a[1].
  if (!a.empty() && a[0] == "swipe") return swipe(a);
  int x, y;
  if (a.size() != 3 || !number(a[1], x) || !number(a[2], y) ||
      (a[0] != "down" && a[0] != "move" && a[0] != "up" && a[0] != "tap")) {
    std::fprintf(stderr, "usage: handsetctl touch down|move|up|tap X Y | swipe X1 Y1 X2 Y2 MS [STEPS]\n");
    return 2;
  }
  std::string error;
  bool ok = true;
  // tap is a down and an up at the same point, with no move between.
  if (a[0] == "down" || a[0] == "tap") ok = ok && hs::injectTouch(hs::Touch::Down, x, y, &error);
  if (a[0] == "move") ok = ok && hs::injectTouch(hs::Touch::Move, x, y, &error);
  if (a[0] == "up" || a[0] == "tap") ok = ok && hs::injectTouch(hs::Touch::Up, x, y, &error);
  if (!ok) {
    std::fprintf(stderr, "handsetctl: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int screenState(const ctl::Args&) {
  hs::Screen* s = hs::screen();
  if (!s) return 1;
  const hs::ScreenHeader& h = *s->header;
  // Orientation values 0, 1, 2 and 4 print as 0, 90, 180 and 270 degrees; 3 prints an empty angle
  // and above 4 prints "?".
  const char* turned[] = {"0", "90", "180", "", "270"};
  std::printf("screen %dx%dx%d, orientation %s, status bar %s (%d), input panel %s\n", h.width, h.height, h.depth,
              h.orientation <= 4 ? turned[h.orientation] : "?", h.statusBar ? "shown" : "hidden", h.statusBarHeight,
              h.sip ? "shown" : "hidden");
  return 0;
}

// The live view lives in a module of its own beside handsetctl, loaded only when asked: its window system
// libraries would otherwise load with every command.
int view(const ctl::Args& a) {
  int scale = 1;
  // A valid --scale falls through with the empty branch; any other arguments are a usage error.
  if (a.size() == 2 && a[0] == "--scale" && number(a[1], scale) && scale >= 1 && scale <= 4) {
  } else if (!a.empty()) {
    std::fprintf(stderr, "usage: handsetctl view [--scale 1..4]\n");
    return 2;
  }
  char self[4096];
  // readlink writes no terminating NUL, so one byte is kept free for it.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  // The module is looked for in the directory of the running executable, whatever the current
  // directory is.
  std::string module = std::string(self, std::strrchr(self, '/') - self) + "/handsetctl_view.so";
  // RTLD_NOW resolves all of the module's symbols at load, so a missing library fails here rather
  // than mid-view.
  void* lib = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  auto run = lib ? reinterpret_cast<int (*)(int)>(dlsym(lib, "HsLiveView")) : nullptr;
  if (!run) {
    // dlerror describes whichever of dlopen or dlsym failed.
    std::fprintf(stderr, "handsetctl: no live view: %s\n", dlerror());
    return 1;
  }
  // The view function's return value is the command's exit code.
  return run(scale);
}

ctl::Registration r1({"screenshot", "FILE.png  the screen as a PNG picture", screenshot});
ctl::Registration r2({"key", "press|release|tap NAME  a handset key (up, select, soft1, 0-9, ...) to the focus window",
                      key});
ctl::Registration r3({"touch",
                      "down|move|up|tap X Y  a touch at a screen point; swipe X1 Y1 X2 Y2 MS [STEPS]  a drag of MS "
                      "milliseconds in STEPS (10) evenly timed moves",
                      touch});
ctl::Registration r4({"screen", "  the screen's size, orientation, status bar and input panel", screenState});
ctl::Registration r5({"view", "[--scale N]  show the screen live (mouse: touch, keyboard: keys)", view});

}  // namespace
