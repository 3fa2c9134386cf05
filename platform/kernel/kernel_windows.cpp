// The kernel's windows: the hidden event window and the platform window class.
#include "kernel_windows.h"

#include "kernel_appmgr_link.h"
#include "kernel_state.h"
#include "window_proc.h"

namespace varn {

namespace {

const WCHAR kEventClass[] = u"VARNInnerWnd";
constexpr UINT kManagerAnnouncement = 0x40001;

// On the announcement message it serves the monitoring list, then still hands every message to the
// default procedure; that result is dropped and 0 is returned for all.
LRESULT eventWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kManagerAnnouncement) kernelServeMonitoringList();
  DefWindowProcW(hwnd, msg, wParam, lParam);
  return 0;
}

}  // namespace

HWND createHiddenWindow(const WCHAR* className, WNDPROC proc, const WCHAR* title, HBRUSH background) {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = proc;
  wc.hInstance = kernelInstance();
  wc.hbrBackground = background;
  wc.lpszClassName = className;
  // A class registered already counts as success, so a second call with the same name keeps the
  // first registration's procedure and background, not the ones given here.
  if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return nullptr;
  return CreateWindowExW(0, className, title, 0, 0, 0, 0, 0, nullptr, nullptr, kernelInstance(), nullptr);
}

HWND createEventWindow() { return createHiddenWindow(kEventClass, eventWindowProc, u""); }

ATOM registerPlatformClass(const std::u16string& name) {
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = platformWindowProc;
  wc.hInstance = kernelInstance();
  wc.lpszClassName = name.c_str();
  // Here an existing class is not accepted: registering the same name twice gives 0.
  return RegisterClassW(&wc);
}

}  // namespace varn
