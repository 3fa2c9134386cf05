// The window procedure of platform windows. It finds the window in the
// shared list and hands the native messages to the program's event callback
// under the platform's event codes. A callback may destroy its window, so the
// window is looked up again after every call.
#include "window_proc.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "aygshell.h"
#include "devinfo_sysinfo.h"
#include "kernel_state.h"
#include "message_callbacks.h"
#include "window_bind.h"

namespace varn {

namespace {

// Handled like WM_CREATE below, and the callback gets this code for both.
constexpr UINT kPlatformCreate = 0x10001;
constexpr UINT kDeviceChange = 537;
constexpr UINT kSetCursor = 32;
constexpr UINT kPositionChanged = 71;
constexpr WPARAM kDeviceArrived = 0x8000;
constexpr WPARAM kDeviceRemoved = 0x8004;
// The copy-data first parameter that marks an incoming-message record; it is compared after
// casting wParam to int32_t.
constexpr int32_t kIncomingMessage = -9;
// Shortest record deliverIncoming accepts: its last field starts at byte 224 and spans 30 UTF-16
// units (60 bytes), ending at 284.
constexpr size_t kIncomingRecordSize = 284;

// Set by setLcdLock and read on every message; any non-zero value blocks cursor and pointer
// messages.
int g_lcdLock = 0;
// Non-zero only after setKeyLock on a locking model; it picks the locked key column and makes
// focus changes call keyLockHardware again.
int g_keyLock = 0;

// Null until setIncomingListener; while null, incoming records are dropped before any parsing.
IncomingListener g_listener = nullptr;
// Owns every delivered message until the listener is set again, so the pointers given to the
// listener stay valid until then.
std::vector<std::unique_ptr<IncomingMessage>> g_incoming;

struct KeyCode {
  unsigned native;
  int plain;
  int locked;
};

// Only these native keys are translated; for example native 58 gives 58 normally and -32 with the
// key lock.
constexpr KeyCode kKeys[] = {
    {12, -16, -16},  {13, 13, -16},   {35, -11, -11},  {37, -3, -3},    {38, -1, -1},    {39, -4, -4},
    {40, -2, -2},    {41, -5, -5},    {58, 58, -32},   {112, -6, -6},   {113, -7, -7},   {114, 114, -10},
    {115, -11, -11}, {117, 117, -13}, {118, 118, -14}, {172, 172, -84}, {173, 173, -83}, {174, -14, -14},
    {175, -13, -13}, {193, 193, -20}, {194, 194, -20}, {195, 195, -31}, {196, 196, -31},
};

// The model as the device information names it (its "MODEL" value).
bool lockingModel() {
  char model[64] = {};
  // Any result other than 1 counts as a model that does not lock keys.
  if (sysinfoValue("MODEL", model, sizeof model) != 1) return false;
  return std::strcmp(model, "SCH-M710") == 0 || std::strcmp(model, "SCH-M715") == 0;
}

// The backlight driver takes the key lock (its control 0x80160050 with the
// value). The handset offers no driver control call, so even an opened
// driver cannot be told: the setting fails and the keys are not taken.
int keyLockHardware() {
  HANDLE driver =
      CreateFileW(u"BKL1:", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (driver == INVALID_HANDLE_VALUE) {
    OutputDebugStringW(u"+++++ SET_KEY_VALUE_API - INVALID_HANDLE_VALUE\r\n");
    return -1;
  }
  OutputDebugStringW(u"+++++ SET_KEY_VALUE_API ++++++++++++ \r\n");
  CloseHandle(driver);
  return -1;
}

// True only when the key opens, the value reads and it equals 1; a missing key or value, a value
// too large for four bytes, or another number all give false.
bool registryOne(const char16_t* key, const char16_t* name) {
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, 0, &k) != ERROR_SUCCESS) return false;
  DWORD value = 0, size = sizeof value, type = 0;
  bool one =
      RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS && value == 1;
  RegCloseKey(k);
  return one;
}

// The lock-screen flag is tried first, the backlight lock level only when that is not 1.
bool lockScreenUp() {
  return registryOne(u"SoftWare\\SAMSUNG\\LockScreen", u"Show") ||
         registryOne(u"ControlPanel\\BackLight\\LockLevel", u"LockLevel");
}

std::u16string titleOf(HWND hwnd, int size) {
  // One extra zero past size keeps the text ended even when GetWindowTextW fills every slot; a
  // failed read gives an empty title.
  std::vector<WCHAR> text(static_cast<size_t>(size) + 1, 0);
  GetWindowTextW(hwnd, text.data(), size);
  return std::u16string(text.data());
}

// The foreground window covers the screen: all of it, the work area down to
// the bottom or to its menu bar, or the screen down to its menu bar.
bool foregroundFullScreen() {
  HWND fg = GetForegroundWindow();
  RECT r{}, work{};
  if (!fg || !GetWindowRect(fg, &r)) return false;
  LONG sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // With no menu bar found, menuTop stays at the screen height, so the menu-bar tests reduce to
  // ending at the bottom.
  LONG menuTop = sh;
  RECT bar{};
  if (HWND menu = SHFindMenuBar(fg))
    if (GetWindowRect(menu, &bar)) menuTop = bar.top;
  // On a 240x320 screen whose work area starts at 26 with a menu bar top of 294, a window of
  // (0,26)-(240,294) passes the second test.
  bool whole = r.left == 0 && r.top == 0 && r.right == sw && r.bottom == sh;
  bool work_ = r.left == work.left && r.top == work.top && r.right == sw && (r.bottom == sh || r.bottom == menuTop);
  bool aboveMenu = r.left == 0 && r.top == 0 && r.right == sw && r.bottom == menuTop;
  return whole || work_ || aboveMenu;
}

// A UTF-16 field of `units` characters, ended within its width, in the Korean
// code page, cut to `size` - 1 bytes without splitting a character.
void narrowField(const uint8_t* data, size_t units, char* out, size_t size) {
  std::u16string text;
  for (size_t i = 0; i < units; ++i) {
    // Little-endian pairs; the field ends at the first zero or after units characters, whichever
    // comes first.
    char16_t c = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
    if (!c) break;
    text += c;
  }
  std::memset(out, 0, size);
  // Two bytes per UTF-16 unit, plus one, is room for the double-byte conversion.
  std::vector<char> narrow(text.size() * 2 + 1, 0);
  // A failed conversion gives n of 0 or less, which leaves out empty.
  int n = text.empty() ? 0
                       : WideCharToMultiByte(949, 0, text.c_str(), static_cast<int>(text.size()), narrow.data(),
                                             static_cast<int>(narrow.size()), nullptr, nullptr);
  size_t at = 0;
  // Walks whole characters, a byte of 0x80 or above starting a two-byte one; with size 32 the walk
  // stops at 31, or at 30 when a two-byte character would cross 31, so the memset's zero still
  // ends out.
  while (at < static_cast<size_t>(n > 0 ? n : 0)) {
    size_t step = static_cast<unsigned char>(narrow[at]) >= 0x80 ? 2 : 1;
    if (at + step > size - 1) break;
    at += step;
  }
  std::memcpy(out, narrow.data(), at);
}

void deliverIncoming(const COPYDATASTRUCT* data) {
  // Records shorter than the three fields, and all records while no listener is set, are ignored.
  if (!g_listener || !data || !data->lpData || data->cbData < kIncomingRecordSize) return;
  const uint8_t* record = static_cast<const uint8_t*>(data->lpData);
  auto message = std::make_unique<IncomingMessage>();
  std::memset(message.get(), 0, sizeof *message);
  // Byte offsets: first at 0 with 30 units, text at 60 with 82 units, third at 224 with 30 units.
  narrowField(record, 30, message->first, sizeof message->first);
  narrowField(record + 60, 82, message->text, sizeof message->text);
  narrowField(record + 224, 30, message->third, sizeof message->third);
  message->length = static_cast<int32_t>(std::strlen(message->text));
  static unsigned serial = 0;
  char name[30];
  // Process id and serial, each below 100000, keep the name at most 20 characters, within the
  // 30-byte buffer.
  std::snprintf(name, sizeof name, "VARN_%u_%u.tmp", static_cast<unsigned>(GetCurrentProcessId() % 100000),
                ++serial % 100000);
  // Each ASCII byte is widened; at most 29 units are copied, so path[29] keeps its zero from the
  // memset.
  for (size_t i = 0; name[i] && i < 29; ++i) message->path[i] = static_cast<char16_t>(name[i]);
  // The file is left open; its handle travels with the message and is closed only by
  // setIncomingListener.
  message->file = TFS_Fopen(name, "wb");
  if (message->file) {
    TFS_Fwrite(message->text, 1, static_cast<size_t>(message->length), message->file);
    TFS_Fflush(message->file);
  }
  g_incoming.push_back(std::move(message));
  g_listener(g_incoming.back().get(), 0);
}

void paint(WindowObject* w, HWND hwnd) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(hwnd, &ps);
  // While landscape is refused the program gets no paint event; the window instead shows its
  // title, read up to 80 characters, and a fixed notice.
  if (landscapeRefused()) {
    RECT client{};
    GetClientRect(hwnd, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    std::u16string line = titleOf(hwnd, 80) + u"는(은)";
    const std::u16string refusal = u"가로모드를 지원하지 않습니다.슬라이드를 내리고 사용해주세요.";
    ExtTextOutW(dc, 20, 130, 0, nullptr, line.c_str(), static_cast<UINT>(line.size()), nullptr);
    ExtTextOutW(dc, 20, 160, 0, nullptr, refusal.c_str(), static_cast<UINT>(refusal.size()), nullptr);
  } else {
    const RECT& r = ps.rcPaint;
    // The dirty rectangle is packed as 16-bit halves: top and left in the first argument, height
    // and width in the second; (10,20)-(110,70) gives 0x0014000A and 0x00320064.
    uint32_t origin = static_cast<uint32_t>(r.top & 0xFFFF) << 16 | static_cast<uint32_t>(r.left & 0xFFFF);
    uint32_t size =
        static_cast<uint32_t>((r.bottom - r.top) & 0xFFFF) << 16 | static_cast<uint32_t>((r.right - r.left) & 0xFFFF);
    callWindow(w, TWIN_EV_PAINT, static_cast<int32_t>(origin), static_cast<int32_t>(size));
  }
  EndPaint(hwnd, &ps);
}

// A packed point (y in the high half, x in the low half) as the callback gets it.
intptr_t pointOf(LPARAM lParam) { return static_cast<int32_t>(static_cast<uint32_t>(lParam)); }

}  // namespace

// A linear search; codes outside the table pass through unchanged in both modes, so native 65
// gives 65.
int platformKeyCode(unsigned nativeKey, bool keyLock) {
  for (const KeyCode& k : kKeys)
    if (k.native == nativeKey) return keyLock ? k.locked : k.plain;
  return static_cast<int>(nativeKey);
}

// Only stores the value, with no model check or hardware call, so the result is always 1.
int setLcdLock(int value) {
  g_lcdLock = value;
  return 1;
}

int setKeyLock(int value) {
  // On any other model the value is not stored, so key codes and focus handling stay as they were.
  if (!lockingModel()) return -16;
  g_keyLock = value;
  // The stored value stays set even when the hardware call reports failure.
  return keyLockHardware();
}

void setIncomingListener(IncomingListener listener) {
  // Files of earlier messages are closed before their elements are freed; pointers the previous
  // listener kept become invalid here.
  for (auto& m : g_incoming)
    if (m->file) TFS_Fclose(m->file);
  g_incoming.clear();
  g_listener = listener;
}

LRESULT platformWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  const TWIN_Handle handle = handleOf(hwnd);
  // Only objects this process owns are handled; any other window goes straight to the default
  // procedure.
  WindowObject* w = ownWindow(handle);
  if (!w) return DefWindowProcW(hwnd, msg, wParam, lParam);
  auto deflt = [&] { return DefWindowProcW(hwnd, msg, wParam, lParam); };
  // Calls the callback; false when the window went away during the call.
  auto call = [&](uint32_t code, intptr_t first, intptr_t second) {
    callWindow(w, code, first, second);
    w = ownWindow(handle);
    return w != nullptr;
  };
  // Taken once per message, before any callback can change the lock or the orientation state.
  const bool pointerBlocked = g_lcdLock != 0 || landscapeRefused();
  switch (msg) {
    case WM_CREATE:
    case kPlatformCreate:
      // Reset with its size set so that SHHandleWMActivate later starts from a zeroed record.
      w->activation = SHACTIVATEINFO{};
      w->activation.cbSize = sizeof(SHACTIVATEINFO);
      // created is set only if the window survived its callback; activation and focus messages are
      // ignored until then.
      if (call(kPlatformCreate, static_cast<intptr_t>(wParam), lParam)) w->created = 1;
      return deflt();
    case WM_DESTROY:
      // A second destroy of the same object is swallowed without reaching the default procedure.
      if (w->destroyed) return 0;
      w->destroyed = 1;
      call(TWIN_EV_DESTROY, static_cast<intptr_t>(wParam), lParam);
      return deflt();
    case WM_MOVE:
      call(TWIN_EV_MOVE, static_cast<intptr_t>(wParam), lParam);
      return deflt();
    case WM_SIZE:
      if (wParam == 1)
        call(TKNL_EV_KEY_UP, -11, lParam);  // minimised: the end key let go
      else
        call(TWIN_EV_SIZE, static_cast<intptr_t>(wParam), lParam);
      return deflt();
    case WM_ACTIVATE: {
      int state = LOWORD(wParam);
      bool alive = true;
      // An activation needs a created window; a deactivation naming the other window passes it on;
      // one naming none tells the callback whether a different full-screen window took the
      // foreground.
      if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
        if (!w->created) return 0;
        alive = call(TWIN_EV_ACTIVATED, static_cast<intptr_t>(wParam), lParam);
      } else if (lParam != 0) {
        alive = call(TWIN_EV_DEACTIVATED, static_cast<intptr_t>(wParam), lParam);
      } else {
        // Windows are compared by title, so a foreground window with the same title never counts
        // as covering, and neither does any window while the lock screen shows.
        bool covered =
            !lockScreenUp() && titleOf(GetForegroundWindow(), 256) != titleOf(hwnd, 256) && foregroundFullScreen();
        alive = call(TWIN_EV_DEACTIVATED, static_cast<intptr_t>(wParam), covered ? 0x101 : 0);
      }
      // Skipped when the callback destroyed the window, since w is null then.
      if (alive) SHHandleWMActivate(hwnd, wParam, lParam, &w->activation, 0);
      return deflt();
    }
    case WM_SETFOCUS:
      if (!w->created) return 0;
      if (!call(TWIN_EV_SET_FOCUS, static_cast<intptr_t>(wParam), lParam)) return deflt();
      // Runs only after a focus loss, restoring status bar, window, soft input and key lock, then
      // clears the mark so repeated focus messages do nothing extra.
      if (w->focusLost) {
        statusBarProcedure(hwnd, w->indicator != 0);
        w->focusLost = 0;
        showWindow(w);
        if (w->softKeyboard) SipShowIM(SIPF_ON);
        if (g_keyLock) keyLockHardware();
      }
      return deflt();
    case WM_KILLFOCUS:
      // Set before the callback, which may destroy the window; w is not touched after it.
      w->focusLost = 1;
      call(TWIN_EV_KILL_FOCUS, static_cast<intptr_t>(wParam), lParam);
      if (g_keyLock) keyLockHardware();
      return deflt();
    case WM_PAINT:
      paint(w, hwnd);
      return deflt();
    case WM_CLOSE:
      // The native close code itself is passed, and 0 returns without the default procedure,
      // leaving closing to the callback.
      call(WM_CLOSE, static_cast<intptr_t>(wParam), lParam);
      return 0;
    case WM_ERASEBKGND:
    // These reach only the default procedure, never the callback.
    case kPositionChanged:
      return deflt();
    case WM_SETTINGCHANGE:
      SHHandleWMSettingChange(hwnd, wParam, lParam, &w->activation);
      return deflt();
    case kSetCursor:
      return pointerBlocked ? 0 : deflt();
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (static_cast<int32_t>(wParam) == kIncomingMessage) {
        deliverIncoming(data);
        return deflt();
      }
      // The callback gets a heap copy of the header fields, zeros and null when lParam is null; it
      // is freed when this case ends, so the pointer holds only during the call.
      auto copy = std::make_unique<TWIN_CopyData>();
      *copy = TWIN_CopyData{0, 0, nullptr};
      if (data) *copy = TWIN_CopyData{data->dwData, data->cbData, data->lpData};
      call(TWIN_EV_COPY_DATA, static_cast<intptr_t>(wParam), reinterpret_cast<intptr_t>(copy.get()));
      return deflt();
    }
    case WM_KEYDOWN:
      // Translated with the key lock as it stands at this message; the second argument is always
      // 0.
      call(TKNL_EV_KEY_DOWN, platformKeyCode(static_cast<unsigned>(wParam), g_keyLock != 0), 0);
      return deflt();
    case WM_KEYUP:
      call(TKNL_EV_KEY_UP, platformKeyCode(static_cast<unsigned>(wParam), g_keyLock != 0), 0);
      return deflt();
    case WM_CHAR:
      call(TKNL_EV_CHAR, static_cast<intptr_t>(wParam), lParam);
      return deflt();
    case WM_COMMAND:
      call(WM_COMMAND, static_cast<intptr_t>(wParam), lParam);
      return deflt();
    case WM_MOUSEMOVE:
      if (pointerBlocked) return 0;
      // Moves and presses reach the callback only when the left button alone is flagged, with 1 as
      // the second argument; a release passes wParam instead.
      if (wParam == MK_LBUTTON) call(TWIN_EV_POINTER_MOVE, pointOf(lParam), 1);
      return deflt();
    case WM_LBUTTONDOWN:
      if (pointerBlocked) return 0;
      if (wParam == MK_LBUTTON) call(TWIN_EV_POINTER_DOWN, pointOf(lParam), 1);
      return deflt();
    case WM_LBUTTONUP:
      if (pointerBlocked) return 0;
      call(TWIN_EV_POINTER_UP, pointOf(lParam), static_cast<intptr_t>(wParam));
      return deflt();
    case kDeviceChange:
      // Arrival and removal become their own argument-less codes; other values only reach the
      // default procedure.
      if (wParam == kDeviceArrived)
        call(0x4001, 0, 0);
      else if (wParam == kDeviceRemoved)
        call(0x4002, 0, 0);
      return deflt();
    default:
      break;
  }
  // Messages above WM_USER are offered to runMessageCallback with the code shifted by 0x5FC00,
  // reaching the window callback only when it returns false; WM_USER + 1 (0x401) becomes 0x60001.
  if (msg > WM_USER) {
    uint32_t code = msg + 0x5FC00;
    TKNL_Msg event{handle, code, static_cast<int32_t>(wParam), static_cast<int32_t>(lParam), 0, 0, 0};
    if (!runMessageCallback(&event)) call(code, static_cast<intptr_t>(wParam), lParam);
  } else {
    // Any other message, WM_USER included, goes to the callback under its own code.
    call(msg, static_cast<intptr_t>(wParam), lParam);
  }
  return deflt();
}

}  // namespace varn
