// Platform windows: their life from creation to destruction, posting to them
// and what other processes may read of them.
#include "window_bind.h"

#include <cstring>

#include "appmgr_client.h"
#include "cebase.h"
#include "event_translate.h"
#include "fb_bind.h"
#include "font_bind.h"
#include "gc_bind.h"
#include "kernel_state.h"
#include "text_convert.h"
#include "window_animation.h"

namespace varn {

namespace {

constexpr UINT kPlatformCreate = 0x10001;
constexpr DWORD kDepartureWait = 100;  // ms

// The window's own parts in this process: back buffer, frame buffer and
// graphics context.
void releaseParts(WindowObject* w) {
  releaseBackBuffer(w);
  if (w->gc) destroyContext(w->gc);
  w->gc = nullptr;
  deleteWindowFrameBuffer(w->frameBuffer);
  w->frameBuffer = nullptr;
}

}  // namespace

int postEvent(TWIN_Handle window, uint32_t code, int32_t param1, int32_t param2) {
  HWND hwnd = hwndOf(window);
  WPARAM first = static_cast<WPARAM>(static_cast<uint32_t>(param1));
  LPARAM second = static_cast<LPARAM>(param2);
  // Without an event window (a program started without the application
  // manager) the event window's posts go to the calling thread's queue.
  if (hwnd == eventWindow()) return PostMessageW(hwnd, code, first, second);
  if (!isListed(window)) return -1;
  TKNL_Msg event{window, code, param1, param2, 0, 0, 0};
  MSG msg{};
  mapEventToWindowMessage(event, &msg);
  return PostMessageW(hwnd, msg.message, msg.wParam, msg.lParam) ? 1 : -1;
}

bool isPlatformWindow(HWND window) { return window && isListed(handleOf(window)); }

intptr_t callWindow(const WindowObject* window, uint32_t code, intptr_t param1, intptr_t param2) {
  TWIN_EventCallback callback = window->desc.callback;
  return callback ? callback(window->hwnd, code, param1, param2) : 0;
}

TWIN_Handle createWindow(const TWIN_Desc& desc) {
  releaseOrphans();
  WindowObject* w = newWindowObject();
  if (!w) return 0;
  w->desc = desc;
  w->desc.title[sizeof w->desc.title - 1] = 0;
  w->indicator = desc.flags & TWIN_FLAG_INDICATOR ? 1 : 0;
  char process[256] = {};
  xcegetprocessname(process, sizeof process);
  WideText className = wideFromNarrow(process);
  WideText title = w->desc.title[0] ? wideFromNarrow(w->desc.title) : nullptr;
  HWND hwnd = className ? CreateWindowExW(0, className.get(), title.get(), WS_VISIBLE, desc.x, desc.y, desc.width,
                                          desc.height, hwndOf(desc.parent), nullptr, kernelInstance(), nullptr)
                        : nullptr;
  if (hwnd) {
    w->hwnd = handleOf(hwnd);
    w->frameBuffer = newWindowFrameBuffer(w);
  }
  // A window that cannot be found in the list could never be reached again.
  if (!w->frameBuffer || !linkWindow(w)) {
    deleteWindowFrameBuffer(w->frameBuffer);
    if (hwnd) DestroyWindow(hwnd);
    freeWindowObject(w);
    return 0;
  }
  w->frameBuffer->width = desc.width > 0 ? desc.width : 0;
  w->frameBuffer->height = desc.height > 0 ? desc.height : 0;
  makeBackBuffer(w);
  defaultFont();
  PostMessageW(hwnd, kPlatformCreate, 0, 0);
  if (!desc.parent) statusBarProcedure(hwnd, w->indicator != 0);
  w->scaleX = w->scaleY = 0;
  w->scaleXPercent = w->scaleYPercent = 100;
  return w->hwnd;
}

int destroyWindow(TWIN_Handle handle) {
  WindowObject* w = ownWindow(handle);
  if (!w) return -1;
  stopLoadingAnimation();
  releaseParts(w);
  unlinkWindow(w);
  DestroyWindow(hwndOf(handle));
  if (!w->destroyed) {
    w->destroyed = 1;
    callWindow(w, TWIN_EV_DESTROY, 0, 0);
  }
  freeWindowObject(w);
  return 1;
}

void freeWindowResource(TWIN_Handle handle) {
  if (WindowObject* w = ownWindow(handle)) {
    releaseParts(w);
    if (unlinkWindow(w)) freeWindowObject(w);
  } else {
    // The manager names a window of a client whose connection closed; the
    // client may still be on its way out. Its objects go once it has gone: a
    // client that lives on keeps them.
    DWORD pid = 0;
    GetWindowThreadProcessId(hwndOf(handle), &pid);
    if (pid && pid != GetCurrentProcessId())
      if (HANDLE process = OpenProcess(0, FALSE, pid)) {
        WaitForSingleObject(process, kDepartureWait);
        CloseHandle(process);
      }
  }
  releaseOrphans();
}

void showWindow(WindowObject* w) {
  if (loadingAnimationStartsOnShow()) startLoadingAnimation(w);
  HWND hwnd = hwndOf(w->hwnd);
  ShowWindow(hwnd, SW_SHOW);
  PostMessageW(hwnd, WM_PAINT, 0, 0);
}

int getWindowInfo(TWIN_Handle handle, TWIN_Info* info) {
  WindowObject w;
  if (!readWindow(handle, &w)) return -1;
  std::memset(info, 0, sizeof *info);
  info->parent = w.desc.parent;
  RECT r{};
  if (GetWindowRect(hwndOf(handle), &r)) {
    info->x = r.left;
    info->y = r.top;
    info->width = r.right - r.left;
    info->height = r.bottom - r.top;
  } else {
    info->x = w.desc.x;
    info->y = w.desc.y;
    info->width = w.desc.width;
    info->height = w.desc.height;
  }
  info->flags = w.desc.flags;
  WCHAR className[64] = {};
  GetClassNameW(hwndOf(handle), className, 64);
  NarrowText appId = narrowFromWide(className);
  int ids[1] = {0};
  if (appId && appmgrFindProcess(appId.get(), ids, 1) >= 1) info->processId = ids[0];
  std::memcpy(info->title, w.desc.title, sizeof info->title);
  return 1;
}

int setSoftKeyboard(TWIN_Handle handle, bool show) {
  WindowObject* w = ownWindow(handle);
  if (!w) return -9;
  w->softKeyboard = show ? 1 : 0;
  return 1;
}

}  // namespace varn
