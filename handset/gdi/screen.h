// The handset's screen: pixels in a file of the root's run folder mapped by
// every process of the handset, with the shell's state around it (status bar,
// soft input panel, orientation).
#pragma once
#include <cstdint>

#include "ce_types.h"

namespace hs {

constexpr uint32_t kScreenMagic = 0x48534331u;  // "HSC1"
constexpr uint32_t kScreenPixelsAt = 4096;      // the pixels start one page into the file

struct ScreenHeader {
  uint32_t magic;
  uint32_t version;
  int32_t width, height;  // in the current orientation
  int32_t depth;          // bits per pixel: 16 (RGB565) or 32 (XRGB8888)
  int32_t stride;         // bytes per row
  uint32_t capacity;      // bytes of pixels in the file
  uint32_t orientation;   // DMDO_0, DMDO_90, DMDO_180 or DMDO_270
  uint32_t seq;           // bumped after the pixels changed
  uint32_t statusBar;     // 1 while the status bar is shown
  int32_t statusBarHeight;
  uint32_t sip;           // 1 while the soft input panel is shown
};

struct Screen {
  ScreenHeader* header;
  uint8_t* pixels;
};

// The screen of this process's handset, made on first use from the profile
// ("screen.width", "screen.height", "screen.depth"); null without a handset.
Screen* screen();
// Tells watchers (the live view) that pixels changed.
void screenChanged();

// The area below the status bar, whether the bar is shown or not.
RECT workArea();
// Shows the status bar (drawn across the top of the screen) or hides it;
// hiding asks `hwnd` to repaint what the bar covered.
void setStatusBar(bool show, HWND hwnd);
void setSip(bool show);
bool sipShown();

}  // namespace hs
