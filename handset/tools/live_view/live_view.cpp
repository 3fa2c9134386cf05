// The live view of handsetctl: the handset's screen in an SDL2 window, the mouse as touches and the keyboard as
// the handset's keys. A module of its own, loaded by `handsetctl view` alone.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>

#include "input.h"
#include "screen.h"
#include "windows.h"

namespace {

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

}  // namespace

// Maps the computer's keys to the handset's keys; 0 means the key has no handset counterpart, and
// the event loop then drops it. Digits on either row give the ASCII digit, so SDLK_KP_3 becomes
// '1' + 2 = '3'. Letters give uppercase 'A' to 'Z', because SDL's letter keycodes are the
// lowercase ASCII codes.
extern "C" __attribute__((visibility("default"))) int HsLiveView(int scale) {
  hs::Screen* s = hs::screen();
  if (!s) return 1;
  // Only a real display will do: SDL's stand-ins would show nothing and never end.
  const char* drivers = std::getenv("WAYLAND_DISPLAY") ? "wayland,x11" : std::getenv("DISPLAY") ? "x11" : nullptr;
  if (!drivers) {
    std::fprintf(stderr, "handsetctl: no display for the live view\n");
    return 1;
  }
  // Limits SDL to the drivers picked above, so it cannot fall back to a driver without a visible
  // window.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "handsetctl: no display for the live view: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  // The window is the handset screen times scale. With scale 2, a 240x320 screen opens as 480x640.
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
  // A depth of 16 is read as RGB565; any other depth is read as RGB888, which is 4 bytes per
  // pixel.
  Uint32 format = h.depth == 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
  SDL_Texture* texture = nullptr;
  // Starting one behind the current sequence number makes the first pass see a change and draw at
  // once.
  uint32_t shown = h.seq - 1;
  // pen stays true while the left button is held, so plain mouse movement never becomes a touch.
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
            // Window coordinates are divided by scale to get screen coordinates. At scale 2, a
            // click at (100, 50) touches (50, 25).
            hs::injectTouch(hs::Touch::Down, e.button.x / scale, e.button.y / scale);
          }
          break;
        case SDL_MOUSEMOTION:
          if (pen) hs::injectTouch(hs::Touch::Move, e.motion.x / scale, e.motion.y / scale);
          break;
        case SDL_MOUSEBUTTONUP:
          // Up is sent only after a Down, so a button released over the window without a press
          // inside it sends nothing.
          if (e.button.button == SDL_BUTTON_LEFT && pen) {
            pen = false;
            hs::injectTouch(hs::Touch::Up, e.button.x / scale, e.button.y / scale);
          }
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          // Auto-repeat events are skipped, so a held key gives one down and one up.
          if (unsigned vk = viewKey(e.key.keysym.sym); vk && !e.key.repeat) hs::injectKey(vk, e.type == SDL_KEYDOWN);
          break;
        default:
          break;
      }
    }
    // The sequence number is read with acquire ordering before the pixels are copied.
    uint32_t seq = __atomic_load_n(&h.seq, __ATOMIC_ACQUIRE);
    if (!texture || width != h.width || height != h.height) {
      // First frame, or the screen turned.
      if (texture) SDL_DestroyTexture(texture);
      width = h.width;
      height = h.height;
      SDL_SetWindowSize(window, width * scale, height * scale);
      texture = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, width, height);
      // Resetting shown makes the new texture get filled on this same pass.
      shown = seq - 1;
    }
    if (seq != shown && texture) {
      shown = seq;
      // stride is the pitch of one pixel row in bytes.
      SDL_UpdateTexture(texture, nullptr, s->pixels, h.stride);
      SDL_RenderClear(renderer);
      SDL_RenderCopy(renderer, texture, nullptr, nullptr);
      SDL_RenderPresent(renderer);
    }
    // Waiting 16 ms gives about sixty passes a second over events and frames.
    SDL_Delay(16);
  }
  if (texture) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}

