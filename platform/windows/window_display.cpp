// What a platform window shows: its back buffer, the flush to the screen at
// the window's scale, the display's orientation and the status bar.
#include <algorithm>
#include <cstring>

#include "aygshell.h"
#include "fb_bind.h"
#include "gc_bind.h"
#include "kernel_state.h"
#include "window_bind.h"

namespace varn {

namespace {

// The product is taken in 64 bits so large sizes and percentages do not overflow int: 240 at 150
// percent gives 360.
int percentOf(int v, int percent) { return offsetBy(0, int64_t{v} * percent / 100); }

}  // namespace

bool makeBackBuffer(WindowObject* w) {
  HWND hwnd = hwndOf(w->hwnd);
  HDC screen = GetDC(nullptr);
  // The screen's colour depth sets the DIB's bits per pixel.
  int depth = GetDeviceCaps(screen, BITSPIXEL);
  // As large as the screen, and as the window when that is larger: the frame
  // buffer's width and height must lie inside its pixels.
  int width = std::max(GetDeviceCaps(screen, HORZRES), w->frameBuffer ? w->frameBuffer->width : 0);
  int height = std::max(GetDeviceCaps(screen, VERTRES), w->frameBuffer ? w->frameBuffer->height : 0);
  ReleaseDC(nullptr, screen);
  HDC windowDc = GetDC(hwnd);
  HDC surface = CreateCompatibleDC(windowDc);
  // The window's DC is only needed to make the compatible surface and is released at once.
  ReleaseDC(hwnd, windowDc);
  if (!surface) return false;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // A negative height makes the DIB top-down, with row 0 at the top of the frame buffer's data.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = static_cast<WORD>(depth);
  info.bmiHeader.biCompression = BI_BITFIELDS;
  DWORD masks[3] = {0, 0, 0};
  // At 16 bits the masks give five red, six green and five blue bits; at other depths they stay
  // zero.
  if (depth == 16) masks[0] = 0xF800, masks[1] = 0x07E0, masks[2] = 0x001F;
  std::memcpy(info.bmiColors, masks, sizeof masks);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(surface, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // On failure the surface is deleted and none of the window's back buffer fields are set.
  if (!bitmap) {
    DeleteDC(surface);
    return false;
  }
  w->surface = surface;
  w->bitmap = bitmap;
  // The bitmap selected before is kept so releaseBackBuffer can put it back.
  w->previous = SelectObject(surface, bitmap);
  w->bits = bits;
  if (TFB* fb = w->frameBuffer) {
    DIBSECTION ds{};
    GetObjectW(bitmap, sizeof ds, &ds);
    fb->data = static_cast<uint8_t*>(bits);
    fb->bitsPerPixel = depth;
    // bmWidthBytes is the padded row length: a 240-pixel row at 16 bits takes 480 bytes.
    fb->bytesPerLine = ds.dsBm.bmWidthBytes;
  }
  return true;
}

void releaseBackBuffer(WindowObject* w) {
  if (!w->surface) return;
  // The bitmap is taken out of the surface first, since GDI does not delete a bitmap still
  // selected into a DC.
  SelectObject(w->surface, w->previous);
  DeleteObject(w->bitmap);
  DeleteDC(w->surface);
  w->surface = nullptr;
  w->bitmap = nullptr;
  w->previous = nullptr;
  w->bits = nullptr;
  // The frame buffer no longer points into the freed bitmap.
  if (w->frameBuffer) w->frameBuffer->data = nullptr;
}

void flushWindow(const WindowObject* w, int x, int y, int width, int height, bool whileRefused) {
  if ((landscapeRefused() && !whileRefused) || !w->surface) return;
  HWND hwnd = hwndOf(w->hwnd);
  HDC screen = GetDC(hwnd);
  int xp = w->scaleXPercent, yp = w->scaleYPercent;
  if (xp == 100 && yp == 100) {
    BitBlt(screen, x, y, width, height, w->surface, x, y, SRCCOPY);
  } else {
    // At 150 percent across, an area at x 10 and 100 wide lands at x 15 and 150 wide on the
    // screen; the source is read at its own coordinates.
    int toWidth = percentOf(width, xp), toHeight = percentOf(height, yp);
    if (x == 0 && y == 0)
      StretchBlt(screen, 0, 0, toWidth, toHeight, w->surface, 0, 0, width, height, SRCCOPY);
    else
      StretchBlt(screen, percentOf(x, xp), percentOf(y, yp), toWidth, toHeight, w->surface, x, y, width, height,
                 SRCCOPY);
  }
  ReleaseDC(hwnd, screen);
}

int setScale(TWIN_Handle handle, int xPercent, int yPercent) {
  WindowObject* w = ownWindow(handle);
  if (!w) return 0;
  // The window is moved to the origin at its described size scaled. The scale is kept only when
  // the move works and both percentages are positive, though a successful move alone returns 1.
  bool moved = MoveWindow(hwndOf(handle), 0, 0, percentOf(w->desc.width, xPercent), percentOf(w->desc.height, yPercent),
                          FALSE) != FALSE;
  if (moved && xPercent > 0 && yPercent > 0) {
    w->scaleX = w->scaleY = 0;
    w->scaleXPercent = xPercent;
    w->scaleYPercent = yPercent;
  }
  return moved ? 1 : 0;
}

int rotate(TWIN_Handle handle, int orientation) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_DISPLAYORIENTATION;
  // Orientation 0 asks for the display turned 90 degrees, 1 for the normal position;
  // screenOrientation maps them back the same way.
  if (orientation == 0)
    mode.dmDisplayOrientation = DMDO_90;
  else if (orientation == 1)
    mode.dmDisplayOrientation = DMDO_0;
  else
    return -1;
  if (ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr) != DISP_CHANGE_SUCCESSFUL) return -1;
  WindowObject* w = ownWindow(handle);
  // The display has already turned; a handle that is no window of this process returns 1 without
  // rebuilding anything.
  if (!w) return 1;
  TGRP_DisplayInfo display{};
  if (!w->frameBuffer || displayInfo(0, &display) != 1) return -1;
  // The frame buffer takes the new display size before the rebuild, since makeBackBuffer sizes by
  // the larger of screen and frame buffer.
  w->frameBuffer->width = display.width;
  w->frameBuffer->height = display.height;
  releaseBackBuffer(w);
  makeBackBuffer(w);
  return 1;
}

int screenOrientation() {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_DISPLAYORIENTATION;
  bool read = ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_TEST, nullptr) == DISP_CHANGE_SUCCESSFUL;
  // A failed read of the settings reports 1, as for the normal position.
  return read && mode.dmDisplayOrientation == DMDO_90 ? 0 : 1;
}

void statusBarProcedure(HWND hwnd, bool show) {
  SHDoneButton(hwnd, SHDB_HIDE);
  // The task bar is shown, or put at the bottom of the z-order without moving, resizing or
  // activating it.
  if (HWND bar = FindWindowW(u"HHTaskBar", nullptr)) {
    if (show)
      ShowWindow(bar, SW_SHOW);
    else
      SetWindowPos(bar, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  Sleep(1);
  SHFullScreen(hwnd, show ? SHFS_SHOWTASKBAR | SHFS_HIDESIPBUTTON | SHFS_SHOWSTARTICON
                          : SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
}

int indicatorHeight() {
  RECT area{};
  // The top of the work area, or -1 when it cannot be read.
  return SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0) ? static_cast<int>(area.top) : -1;
}

}  // namespace varn
