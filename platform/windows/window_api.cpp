// Exported platform window functions.
#include "message_loop.h"
#include "varn_window.h"
#include "window_animation.h"
#include "window_bind.h"
#include "window_proc.h"

using varn::hwndOf;
using varn::ownWindow;

namespace {

// The handle of a native window when that is a platform window.
bool platform(HWND hwnd) { return varn::isPlatformWindow(hwnd); }

}  // namespace

extern "C" {

int TWIN_DispatchMessage(TKNL_Msg* event) {
  if (!event) return 0;
  return varn::dispatchMessage(event);
}

int TWIN_TranslateMessage(TKNL_Msg* event) {
  if (!event) return 0;
  return varn::translateMessage(event);
}

// The result is postEvent's: the system's own for the event window, else 1 or -1.
int TWIN_PostMessage(TWIN_Handle window, uint32_t code, int32_t param1, int32_t param2) {
  return varn::postEvent(window, code, param1, param2);
}

TWIN_Handle TWIN_Create(const TWIN_Desc* desc) { return desc ? varn::createWindow(*desc) : 0; }

int TWIN_Destroy(TWIN_Handle window) { return varn::destroyWindow(window); }

// Always 0, whatever freeWindowResource found.
int TWIN_FreeWindowResource(TWIN_Handle window) {
  varn::freeWindowResource(window);
  return 0;
}

// A window of this process goes through showWindow, which may start the loading animation; a
// listed window of another process is only shown and posted a paint message.
int TWIN_Show(TWIN_Handle window) {
  if (varn::WindowObject* w = ownWindow(window)) {
    varn::showWindow(w);
    return 1;
  }
  if (!varn::isListed(window)) return -1;
  ShowWindow(hwndOf(window), SW_SHOW);
  PostMessageW(hwndOf(window), WM_PAINT, 0, 0);
  return 1;
}

int TWIN_Hide(TWIN_Handle window) {
  if (!varn::isListed(window)) return -1;
  // The animation is one per process, so hiding any listed window stops it, whichever window it
  // plays in.
  varn::stopLoadingAnimation();
  ShowWindow(hwndOf(window), SW_HIDE);
  return 1;
}

int TWIN_Move(TWIN_Handle window, int x, int y, int width, int height) {
  if (!varn::isListed(window)) return -1;
  return MoveWindow(hwndOf(window), x, y, width, height, FALSE) ? 1 : -1;
}

int TWIN_Update(TWIN_Handle window) {
  if (!varn::isListed(window)) return -1;
  return InvalidateRect(hwndOf(window), nullptr, FALSE) ? 1 : -1;
}

TWIN_Handle TWIN_GetFocus(void) {
  HWND focus = GetFocus();
  return platform(focus) ? varn::handleOf(focus) : 0;
}

int TWIN_SetFocus(TWIN_Handle window) {
  if (!varn::isListed(window)) return -1;
  SetFocus(hwndOf(window));
  return 1;
}

int TWIN_GetSize(TWIN_Handle window, int32_t* rect) {
  RECT r{};
  // rect must hold four values: left, top, width and height, in screen coordinates from
  // GetWindowRect.
  if (!rect || !varn::isListed(window) || !GetWindowRect(hwndOf(window), &r)) return -1;
  rect[0] = r.left;
  rect[1] = r.top;
  rect[2] = r.right - r.left;
  rect[3] = r.bottom - r.top;
  return 1;
}

int TWIN_GetStatus(TWIN_Handle window) {
  if (!varn::isListed(window)) return -1;
  if (GetFocus() == hwndOf(window)) return 1;
  // 1 when focused, 2 when visible without focus, 4 when hidden.
  return IsWindowVisible(hwndOf(window)) ? 2 : 4;
}

intptr_t TWIN_SendMessage(TWIN_Handle window, uint32_t code, intptr_t param1, intptr_t param2) {
  varn::WindowObject* w = ownWindow(window);
  // Calls the window's callback directly and returns its value: 0 when it has none, -1 for a
  // handle that is not a window of this process.
  return w ? varn::callWindow(w, code, param1, param2) : -1;
}

int TWIN_PostData(TWIN_Handle window, intptr_t sender, const TWIN_CopyData* data) {
  if (!data || !varn::isListed(window)) return -1;
  COPYDATASTRUCT copy{data->data, data->size, data->pointer};
  // Sent rather than posted: SendMessageW returns only after WM_COPYDATA is handled, so the stack
  // copy outlives its use; the send's result is not passed on.
  SendMessageW(hwndOf(window), WM_COPYDATA, static_cast<WPARAM>(sender), reinterpret_cast<LPARAM>(&copy));
  return 1;
}

int TWIN_DefaultEventProc(TWIN_Handle window, uint32_t code) {
  varn::WindowObject* w = ownWindow(window);
  // The paint event shows the back buffer as the flush does, also while
  // landscape is refused.
  if (w && code == TWIN_EV_PAINT) varn::flushWindow(w, w->desc.x, w->desc.y, w->desc.width, w->desc.height, true);
  // -16 whatever the code, painted or not.
  return -16;
}

int32_t TWIN_GetTopWindow(void) {
  HWND top = GetForegroundWindow();
  // -1 when the foreground window is not a platform window.
  return platform(top) ? static_cast<int32_t>(varn::handleOf(top)) : -1;
}

int32_t TWIN_GetNextWindow(TWIN_Handle window) { return varn::nextWindow(window); }

int TWIN_GetWindowInfo(TWIN_Handle window, TWIN_Info* info) { return info ? varn::getWindowInfo(window, info) : -1; }

TFB* TWIN_GetFrameBuffer(TWIN_Handle window) {
  varn::WindowObject* w = ownWindow(window);
  return w ? w->frameBuffer : nullptr;
}

void TWIN_Flush(TWIN_Handle window, int x, int y, int width, int height) {
  if (varn::WindowObject* w = ownWindow(window)) varn::flushWindow(w, x, y, width, height);
}

TWIN_Handle TWIN_SetCapture(TWIN_Handle window) {
  if (!varn::isListed(window)) return 0;
  // Returns the handle of the window that held the capture before, as handleOf gives it.
  return varn::handleOf(SetCapture(hwndOf(window)));
}

int TWIN_ReleaseCapture(void) { return ReleaseCapture(); }

int32_t TWIN_GetCapture(void) {
  HWND capture = GetCapture();
  // -25 when no platform window holds the capture.
  return platform(capture) ? static_cast<int32_t>(varn::handleOf(capture)) : -25;
}

// Once listed, the handle itself stands for the native window.
TWIN_Handle TWIN_GetHWnd(TWIN_Handle window) { return varn::isListed(window) ? window : 0; }

int TWIN_GetScreenOrientation(void) { return varn::screenOrientation(); }

// The four position arguments are not used.
int TWIN_Rotate(TWIN_Handle window, int, int, int, int, int orientation) { return varn::rotate(window, orientation); }

int TWIN_SetScale(TWIN_Handle window, int xPercent, int yPercent) { return varn::setScale(window, xPercent, yPercent); }

// Fixed at 100 percent.
int TWIN_GetScreenScale(void) { return 100; }

int TWIN_GetClientViewCoordinates(TWIN_Handle window, int screenX, int screenY, int* x, int* y) {
  // -9 for an unlisted window, -1 when the conversion fails; x and y may each be null.
  if (!varn::isListed(window)) return -9;
  POINT p{screenX, screenY};
  if (!ScreenToClient(hwndOf(window), &p)) return -1;
  if (x) *x = p.x;
  if (y) *y = p.y;
  return 1;
}

void TWIN_ConfigureLoadingAnimation(const char* imagePath, int noStartOnShow) {
  varn::configureLoadingAnimation(imagePath, noStartOnShow);
}

void TWIN_StopLoadingAnimation(void) { varn::stopLoadingAnimation(); }

int TWIN_ShowIndicator(TWIN_Handle window, int show) {
  varn::WindowObject* w = ownWindow(window);
  if (!w) return -9;
  // The flag is stored before the status bar is shown or hidden for the window.
  w->indicator = show ? 1 : 0;
  varn::statusBarProcedure(hwndOf(window), show != 0);
  return 1;
}

int TWIN_GetIndicatorHeight(void) { return varn::indicatorHeight(); }

int TWIN_SetLcdLock(int value) { return varn::setLcdLock(value); }

int TWIN_SetKeyLock(int value) { return varn::setKeyLock(value); }

}  // extern "C"
