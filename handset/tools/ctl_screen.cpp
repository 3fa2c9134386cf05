// handsetctl's screen commands: a screenshot as PNG, keys by the handset's
// key names, touches at screen points, the screen's state, and the live view
// of the screen in an SDL2 window (mouse as touch, keyboard as keys).
#include <SDL.h>
#include <png.h>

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
  static const std::map<std::string, unsigned> table = [] {
    std::map<std::string, unsigned> t = {
        {"up", VK_UP},           {"down", VK_DOWN},         {"left", VK_LEFT},
        {"right", VK_RIGHT},     {"select", VK_SELECT},     {"soft1", VK_TSOFT1},
        {"soft2", VK_TSOFT2},    {"talk", VK_TTALK},        {"end", VK_TEND},
        {"clear", VK_CLEAR},     {"enter", VK_RETURN},      {"back", VK_BACK},
        {"space", VK_SPACE},     {"star", VK_TSTAR},        {"pound", VK_TPOUND},
        {"volumeup", VK_TVOLUMEUP}, {"volumedown", VK_TVOLUMEDOWN},
    };
    for (char c = '0'; c <= '9'; ++c) t[std::string(1, c)] = static_cast<unsigned>(c);
    for (char c = 'a'; c <= 'z'; ++c) t[std::string(1, c)] = static_cast<unsigned>(c - 'a' + 'A');
    return t;
  }();
  return table;
}

// A key name, or "vk:N" for any virtual-key code.
bool keyCode(const std::string& name, unsigned& vk) {
  if (name.rfind("vk:", 0) == 0) {
    char* end = nullptr;
    unsigned long v = std::strtoul(name.c_str() + 3, &end, 0);
    if (!*end && v >= 1 && v <= 255) return vk = static_cast<unsigned>(v), true;
    return false;
  }
  auto it = keyNames().find(name);
  if (it == keyNames().end()) return false;
  vk = it->second;
  return true;
}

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
  std::vector<uint8_t> out(static_cast<size_t>(h.width) * h.height * 3);
  uint8_t* o = out.data();
  for (int y = 0; y < h.height; ++y) {
    const uint8_t* row = s.pixels + static_cast<size_t>(y) * h.stride;
    for (int x = 0; x < h.width; ++x, o += 3) {
      if (h.depth == 16) {
        uint16_t p;
        std::memcpy(&p, row + x * 2, 2);
        int r = p >> 11, g = (p >> 5) & 0x3F, b = p & 0x1F;
        o[0] = static_cast<uint8_t>(r << 3 | r >> 2);
        o[1] = static_cast<uint8_t>(g << 2 | g >> 4);
        o[2] = static_cast<uint8_t>(b << 3 | b >> 2);
      } else {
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
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(s->header->width);
  image.height = static_cast<png_uint_32>(s->header->height);
  image.format = PNG_FORMAT_RGB;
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
  if ((a[0] != "release" && !hs::injectKey(vk, true, &error)) || (a[0] != "press" && !hs::injectKey(vk, false, &error))) {
    std::fprintf(stderr, "handsetctl: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

int touch(const ctl::Args& a) {
  int x, y;
  if (a.size() != 3 || !number(a[1], x) || !number(a[2], y) ||
      (a[0] != "down" && a[0] != "move" && a[0] != "up" && a[0] != "tap")) {
    std::fprintf(stderr, "usage: handsetctl touch down|move|up|tap X Y\n");
    return 2;
  }
  std::string error;
  bool ok = true;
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
  const char* turned[] = {"0", "90", "180", "", "270"};
  std::printf("screen %dx%dx%d, orientation %s, status bar %s (%d), input panel %s\n", h.width, h.height, h.depth,
              h.orientation <= 4 ? turned[h.orientation] : "?", h.statusBar ? "shown" : "hidden", h.statusBarHeight,
              h.sip ? "shown" : "hidden");
  return 0;
}

// Keys of the computer's keyboard as the handset's keys in the live view.
unsigned viewKey(SDL_Keycode k) {
  switch (k) {
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_RETURN: case SDLK_KP_ENTER: return VK_SELECT;
    case SDLK_F1: return VK_TSOFT1;
    case SDLK_F2: return VK_TSOFT2;
    case SDLK_F3: return VK_TTALK;
    case SDLK_F4: case SDLK_ESCAPE: return VK_TEND;
    case SDLK_BACKSPACE: case SDLK_DELETE: return VK_CLEAR;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_ASTERISK: case SDLK_KP_MULTIPLY: return VK_TSTAR;
    case SDLK_HASH: return VK_TPOUND;
    case SDLK_PAGEUP: return VK_TVOLUMEUP;
    case SDLK_PAGEDOWN: return VK_TVOLUMEDOWN;
    default:
      if (k >= SDLK_0 && k <= SDLK_9) return static_cast<unsigned>('0' + (k - SDLK_0));
      if (k >= SDLK_KP_1 && k <= SDLK_KP_9) return static_cast<unsigned>('1' + (k - SDLK_KP_1));
      if (k == SDLK_KP_0) return '0';
      if (k >= SDLK_a && k <= SDLK_z) return static_cast<unsigned>('A' + (k - SDLK_a));
      return 0;
  }
}

int view(const ctl::Args& a) {
  int scale = 1;
  if (a.size() == 2 && a[0] == "--scale" && number(a[1], scale) && scale >= 1 && scale <= 4) {
  } else if (!a.empty()) {
    std::fprintf(stderr, "usage: handsetctl view [--scale 1..4]\n");
    return 2;
  }
  hs::Screen* s = hs::screen();
  if (!s) return 1;
  // Only a real display will do: SDL's stand-ins would show nothing and never end.
  const char* drivers = std::getenv("WAYLAND_DISPLAY") ? "wayland,x11" : std::getenv("DISPLAY") ? "x11" : nullptr;
  if (!drivers) {
    std::fprintf(stderr, "handsetctl: no display for the live view\n");
    return 1;
  }
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "handsetctl: no display for the live view: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  const hs::ScreenHeader& h = *s->header;
  int width = h.width, height = h.height;
  SDL_Window* window = SDL_CreateWindow("handset", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width * scale,
                                        height * scale, 0);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "handsetctl: cannot open the live view: %s\n", SDL_GetError());
    if (window) SDL_DestroyWindow(window);
    SDL_Quit();
    return 1;
  }
  Uint32 format = h.depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  SDL_Texture* texture = nullptr;
  uint32_t shown = h.seq - 1;
  bool pen = false, running = true;
  while (running) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          running = false;
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (e.button.button == SDL_BUTTON_LEFT) {
            pen = true;
            hs::injectTouch(hs::Touch::Down, e.button.x / scale, e.button.y / scale);
          }
          break;
        case SDL_MOUSEMOTION:
          if (pen) hs::injectTouch(hs::Touch::Move, e.motion.x / scale, e.motion.y / scale);
          break;
        case SDL_MOUSEBUTTONUP:
          if (e.button.button == SDL_BUTTON_LEFT && pen) {
            pen = false;
            hs::injectTouch(hs::Touch::Up, e.button.x / scale, e.button.y / scale);
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          if (unsigned vk = viewKey(e.key.keysym.sym); vk && !e.key.repeat) hs::injectKey(vk, e.type == SDL_KEYDOWN);
          break;
        default:
          break;
      }
    }
    uint32_t seq = __atomic_load_n(&h.seq, __ATOMIC_ACQUIRE);
    if (!texture || width != h.width || height != h.height) {
      // First frame, or the screen turned.
      if (texture) SDL_DestroyTexture(texture);
      width = h.width;
      height = h.height;
      SDL_SetWindowSize(window, width * scale, height * scale);
      texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
      shown = seq - 1;
    }
    if (seq != shown && texture) {
      shown = seq;
      SDL_UpdateTexture(texture, nullptr, s->pixels, h.stride);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    SDL_Delay(16);
  }
  if (texture) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

ctl::Registration r1({"screenshot", "FILE.png  the screen as a PNG picture", screenshot});
ctl::Registration r2({"key", "press|release|tap NAME  a handset key (up, select, soft1, 0-9, ...) to the focus window",
                      key});
ctl::Registration r3({"touch", "down|move|up|tap X Y  a touch at a screen point", touch});
ctl::Registration r4({"screen", "  the screen's size, orientation, status bar and input panel", screenState});
ctl::Registration r5({"view", "[--scale N]  show the screen live (mouse: touch, keyboard: keys)", view});

}  // namespace
