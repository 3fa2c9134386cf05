// The manager's hidden window: launch requests and raw pushes by copy data, its commands and accelerators.
#include "manager_window.h"

#include <cstdint>
#include <vector>

#include "aygshell.h"
#include "appmgr_log.h"
#include "launch_request.h"
#include "push_intake.h"
#include "varn_dosk.h"

namespace ambroker {
namespace {

// Creates the manager's hidden window and handles what reaches it. Copy data is parsed as a launch
// request and is either carried out, refused with a log line, or handed whole to the push intake.
// Ctrl+Q and Ctrl+A arrive as commands that close the window or open the About window. Creating
// the window registers it for install notices; destroying it unregisters them and posts the quit
// message that ends the message loop. Activation and setting changes go through the shell with one
// shared activation record.
const WCHAR kClassName[] = u"VARNAPPMGR";
const WCHAR kTitle[] = u"AppMgr";
const WCHAR kAboutClass[] = u"VARNAPPMGRABOUT";
const WCHAR kAboutTitle[] = u"ambroker 정보";
const WCHAR kAboutVersion[] = u"ambroker 버전 1.0";
constexpr UINT kCommandOk = 1;

// Kept from createManagerWindow so that showAbout can register and create its window under the
// same instance.
HINSTANCE g_instance = nullptr;
// The shell's activation record of the window (the input panel across activations).
SHACTIVATEINFO g_activation{};
static_assert(sizeof(SHACTIVATEINFO) == 12, "the shell keeps a 12-byte activation record");

// The install-notice registration takes the window handle as a 32-bit word; registration and
// unregistration use the same conversion, so both name the same value.
uint32_t handleWord(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

// The About window: its title and its one line; OK or closing ends it.
LRESULT aboutProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND && LOWORD(wParam) == kCommandOk) {
    DestroyWindow(hwnd);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void showAbout() {
  // When a window of this class and title already exists, nothing new is created.
  if (FindWindowW(kAboutClass, kAboutTitle)) return;
  HINSTANCE instance = g_instance;
  WNDCLASSW wc{};
  wc.lpfnWndProc = aboutProc;
  wc.hInstance = instance;
  wc.lpszClassName = kAboutClass;
  RegisterClassW(&wc);
  HWND about = CreateWindowExW(0, kAboutClass, kAboutTitle, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, 240, 120,
                               nullptr, nullptr, instance, nullptr);
  if (about)
    CreateWindowExW(0, kAboutClass, kAboutVersion, WS_CHILD | WS_VISIBLE, 8, 8, 224, 24, about, nullptr, instance,
                    nullptr);
}

// Copy data: a launch request, or else a raw push.
void onCopyData(HWND hwnd, const COPYDATASTRUCT* data) {
  // Null data, or a byte count with no buffer, is ignored. Zero bytes with no buffer pass this
  // check and parse as an empty text, which goes to the push intake as zero bytes.
  if (!data || (data->cbData && !data->lpData)) return;
  if (data->cbData > kCopyDataLimit) {
    AMS_LOG(kLogAny, "copy data of %u bytes refused\n", static_cast<unsigned>(data->cbData));
    return;
  }
  // The bytes are copied before parsing. An odd trailing byte is left out of the UTF-16 view (21
  // bytes give 10 units) but stays in the raw bytes a push receives.
  std::vector<uint8_t> bytes(static_cast<const uint8_t*>(data->lpData),
                             static_cast<const uint8_t*>(data->lpData) + data->cbData);
  std::vector<char16_t> text(bytes.size() / 2);
  if (!text.empty()) __builtin_memcpy(text.data(), bytes.data(), text.size() * 2);
  LaunchRequest request;
  switch (parseLaunchRequest(text.data(), text.size(), request)) {
    case LaunchParse::Launch:
      runLaunchRequest(request, hwnd);
      break;
    case LaunchParse::Refused:
      AMS_LOG(kLogLaunch, "launch request refused\n");
      break;
    case LaunchParse::NotLaunch:
      pushRawIntake(bytes.data(), static_cast<int>(bytes.size()));
      break;
  }
}

LRESULT managerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      g_activation = SHACTIVATEINFO{};
      g_activation.cbSize = sizeof g_activation;
      RegNotifyInstall(handleWord(hwnd));
      return 0;
    case WM_ACTIVATE:
      SHHandleWMActivate(hwnd, wParam, lParam, &g_activation, FALSE);
      return 0;
    case WM_SETTINGCHANGE:
      SHHandleWMSettingChange(hwnd, wParam, lParam, &g_activation);
      return 0;
    case WM_DESTROY:
      UnregNotifyInstall(handleWord(hwnd));
      PostQuitMessage(0);
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COPYDATA:
      onCopyData(hwnd, reinterpret_cast<const COPYDATASTRUCT*>(lParam));
      // TRUE tells the sender the copy data was handled, whatever the parse decided.
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCommandClose) {
        // Close goes through WM_CLOSE, which the main program's message loop watches for on this
        // window to stop the manager.
        SendMessageW(hwnd, WM_CLOSE, 0, 0);
        return 0;
      }
      if (LOWORD(wParam) == kCommandAbout) {
        showAbout();
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

HWND createManagerWindow(HINSTANCE instance) {
  g_instance = instance;
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = managerProc;
  wc.hInstance = instance;
  wc.lpszClassName = kClassName;
  if (!RegisterClassW(&wc)) return nullptr;
  // Zero style and zero size keep the window hidden; it is found by its class and title and
  // receives copy data and commands.
  return CreateWindowExW(0, kClassName, kTitle, 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
}

HACCEL createManagerAccelerators() {
  const ACCEL table[] = {
      {FCONTROL | FVIRTKEY, 'Q', static_cast<WORD>(kCommandClose)},
      {FCONTROL | FVIRTKEY, 'A', static_cast<WORD>(kCommandAbout)},
  };
  return CreateAcceleratorTableW(table, 2);
}

}  // namespace ambroker
