// The handset's screen: a file in the root's run folder, made at the
// profile's size and depth by the first process that needs it and mapped by
// every process of the handset; the status bar, the soft input panel and
// the display's orientation live beside the pixels.
#include "screen.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "gdi.h"
#include "handset.h"
#include "internal.h"
#include "region.h"

namespace hs {
namespace {

// The version is the header's size in bytes, so a file whose header has a different size fails
// valid() and is made again.
constexpr uint32_t kScreenVersion = sizeof(ScreenHeader);
constexpr int kDefaultStatusBarHeight = 52;
constexpr COLORREF kStatusBarColor = RGB(24, 24, 32);

// Both pointers stay null until mapScreen succeeds, and screen() reports null for as long as the
// header is null.
Screen g_screen{nullptr, nullptr};
// call_once runs mapScreen once per process. A failed attempt is not repeated, so screen() then
// stays null for the rest of the process.
std::once_flag g_once;

// The stride is checked against the current width, so a turned screen still passes. Example:
// 480x800 at 16 bits needs a stride of 960 and 768000 bytes of pixels, and the file must hold the
// pixel offset plus capacity.
bool valid(const ScreenHeader& h, off_t fileSize) {
  return h.magic == kScreenMagic && h.version == kScreenVersion && (h.depth == 16 || h.depth == 32) &&
         h.width > 0 && h.height > 0 && h.stride == gdi::rowBytes(h.width, h.depth) &&
         static_cast<int64_t>(h.stride) * h.height <= h.capacity && fileSize >= kScreenPixelsAt + h.capacity;
}

// Opens or creates the file, then checks or rebuilds the header under an exclusive lock. It maps
// the file shared and drops the lock only after the mapping exists.
void mapScreen() {
  const char* root = HsRoot();
  if (!root) return;
  std::string file = std::string(root) + "/run/screen";
  // If the folder already exists, mkdir fails harmlessly. A real failure shows up as open failing
  // below.
  mkdir((std::string(root) + "/run").c_str(), 0700);
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "handset: cannot open %s\n", file.c_str());
    return;
  }
  // The lock covers both the check and the rebuild. A second process waits here and then finds the
  // first one's valid header instead of truncating it.
  flock(fd, LOCK_EX);
  struct stat st {};
  fstat(fd, &st);
  ScreenHeader h{};
  // A new, empty file gives a short read, and that starts the rebuild just as a bad header does.
  if (pread(fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h) || !valid(h, st.st_size)) {
    h = ScreenHeader{};
    h.magic = kScreenMagic;
    h.version = kScreenVersion;
    // Width and height are kept within 1..4096, and any depth other than 32 becomes 16.
    h.width = std::clamp(profileInt("screen.width", 480), 1, 4096);
    h.height = std::clamp(profileInt("screen.height", 800), 1, 4096);
    h.depth = profileInt("screen.depth", 16) == 32 ? 32 : 16;
    // Padded strides make the two orientations differ in size. For example, 13x5 at 16 bits needs
    // 28x5=140 bytes upright and 12x13=156 sideways, so capacity takes the larger.
    h.stride = static_cast<int32_t>(gdi::rowBytes(h.width, h.depth));
    // Room for either orientation.
    h.capacity = static_cast<uint32_t>(std::max(static_cast<int64_t>(h.stride) * h.height,
                                                gdi::rowBytes(h.height, h.depth) * h.width));
    // The bar's height is kept between 0 and the screen height; 52 is used when the profile has
    // none.
    h.statusBarHeight = std::clamp(profileInt("statusbar.height", kDefaultStatusBarHeight), 0, h.height);
    // Truncating to zero before growing the file fills the pixels with zero bytes, so a rebuilt
    // screen starts black, with its header at offset 0.
    if (ftruncate(fd, 0) != 0 || ftruncate(fd, kScreenPixelsAt + h.capacity) != 0 ||
        pwrite(fd, &h, sizeof h, 0) != static_cast<ssize_t>(sizeof h)) {
      std::fprintf(stderr, "handset: cannot make the screen %s\n", file.c_str());
      // On failure the function returns with g_screen still null.
      flock(fd, LOCK_UN);
      close(fd);
      return;
    }
  }
  // The mapping covers the header page and the full capacity, so either orientation fits without
  // remapping.
  size_t size = kScreenPixelsAt + h.capacity;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  // The mapping outlives the descriptor, so the lock and the file can be released here.
  flock(fd, LOCK_UN);
  close(fd);
  if (p == MAP_FAILED) return;
  g_screen.header = static_cast<ScreenHeader*>(p);
  g_screen.pixels = static_cast<uint8_t*>(p) + kScreenPixelsAt;
}

}  // namespace

// The first call maps the screen. The result is null with no root or when mapping failed.
Screen* screen() {
  std::call_once(g_once, mapScreen);
  return g_screen.header ? &g_screen : nullptr;
}

// The release increment makes pixel writes done before it visible to a watcher that reads seq with
// acquire ordering.
void screenChanged() {
  if (Screen* s = screen()) __atomic_add_fetch(&s->header->seq, 1, __ATOMIC_RELEASE);
}

// The top edge is statusBarHeight even while the bar is hidden. Without a screen, the result is an
// empty rectangle.
RECT workArea() {
  Screen* s = screen();
  if (!s) return RECT{0, 0, 0, 0};
  return RECT{0, s->header->statusBarHeight, s->header->width, s->header->height};
}

// Showing the bar paints it across the top under the gdi lock and bumps seq. Hiding it invalidates
// hwnd's whole client area without erasing.
void setStatusBar(bool show, HWND hwnd) {
  Screen* s = screen();
  if (!s) return;
  s->header->statusBar = show ? 1 : 0;
  layoutChanged();
  if (show) {
    gdi::Guard g(gdi::lock());
    gdi::Surface surface;
    gdi::screenSurface(surface);
    // fill intersects the bar's box with the surface bounds, so the bar never writes outside the
    // surface.
    surface.fill(surface.bounds(), gdi::Box{0, 0, surface.width, s->header->statusBarHeight},
                 surface.pixelOf(kStatusBarColor));
    screenChanged();
  } else if (hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
  }
}

void setSip(bool show) {
  if (Screen* s = screen()) s->header->sip = show ? 1 : 0;
}

bool sipShown() {
  Screen* s = screen();
  return s && s->header->sip;
}

}  // namespace hs

// Only orientation can change. Width, height and depth must equal the current values, and CDS_TEST
// copies the current values into the requested fields.
extern "C" LONG ChangeDisplaySettingsExW(LPCWSTR, DEVMODEW* mode, HWND, DWORD flags, LPVOID) {
  hs::Screen* s = hs::screen();
  if (!s || !mode) return DISP_CHANGE_FAILED;
  hs::ScreenHeader* h = s->header;
  if (flags & CDS_TEST) {
    if (mode->dmFields & DM_DISPLAYORIENTATION) mode->dmDisplayOrientation = h->orientation;
    if (mode->dmFields & DM_PELSWIDTH) mode->dmPelsWidth = static_cast<DWORD>(h->width);
    if (mode->dmFields & DM_PELSHEIGHT) mode->dmPelsHeight = static_cast<DWORD>(h->height);
    if (mode->dmFields & DM_BITSPERPEL) mode->dmBitsPerPel = static_cast<DWORD>(h->depth);
    return DISP_CHANGE_SUCCESSFUL;
  }
  // Sizes are compared before any turn. From 480x800, asking for 800x480 together with DMDO_90
  // returns DISP_CHANGE_BADMODE.
  if (((mode->dmFields & DM_PELSWIDTH) && mode->dmPelsWidth != static_cast<DWORD>(h->width)) ||
      ((mode->dmFields & DM_PELSHEIGHT) && mode->dmPelsHeight != static_cast<DWORD>(h->height)) ||
      ((mode->dmFields & DM_BITSPERPEL) && mode->dmBitsPerPel != static_cast<DWORD>(h->depth)))
    return DISP_CHANGE_BADMODE;
  // With no orientation field, the call succeeds without changing anything or bumping seq.
  if (!(mode->dmFields & DM_DISPLAYORIENTATION)) return DISP_CHANGE_SUCCESSFUL;
  DWORD o = mode->dmDisplayOrientation;
  if (o != DMDO_0 && o != DMDO_90 && o != DMDO_180 && o != DMDO_270) return DISP_CHANGE_BADMODE;
  // The lock keeps drawing from using the old stride while the sides swap.
  hs::gdi::Guard g(hs::gdi::lock());
  auto sideways = [](DWORD v) { return v == DMDO_90 || v == DMDO_270; };
  // Going from 0 to 180, or from 90 to 270, only records the new orientation and keeps the pixels.
  // For example, 480x800x16 turned to DMDO_90 becomes 800x480 with a stride of 1600.
  if (sideways(o) != sideways(h->orientation)) {
    // The screen turns: its sides swap and it starts black.
    std::swap(h->width, h->height);
    h->stride = static_cast<int32_t>(hs::gdi::rowBytes(h->width, h->depth));
    // The whole capacity is cleared, not just stride times height.
    std::memset(s->pixels, 0, h->capacity);
  }
  h->orientation = o;
  hs::screenChanged();
  return DISP_CHANGE_SUCCESSFUL;
}
