// The widget port's device services.
#include "wp_device.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "port_bootstrap.h"
#include "varn_dosk.h"
#include "varn_graphics.h"
#include "varn_kernel.h"
#include "varn_process.h"
#include "varn_status.h"
#include "varn_timer.h"
#include "varn_window.h"
#include "windows.h"

// Copied whole, terminator included, for the MEDIADEVICES property, so a buffer must hold all its
// characters plus one byte.
const char kWpMediaDevices[] = "Yamaha_MA3,MP3,AAC,MP3,AMR-NB,EVRC,H.263,H.264,MPEG4";

namespace {

// The result for an unknown property name or an unsupported call.
constexpr int kUnsupported = -16;
// The result when the MEDIADEVICES buffer cannot hold the list and its terminator.
constexpr int kBufferTooSmall = -18;
// Size of the hand-over block shared with the browser; a portal URL must be shorter than this so
// that its terminator fits.
constexpr int kPortalShared = 2048;
// Room, in UTF-16 units, for the browser's program path, terminator included.
constexpr int kMaxProgramPath = 256;

// 0 only when the platform's status query for the key under DEV_SYSTEM answers 1; any other answer
// gives -1.
int statusProperty(const char* key, char* buffer, int size) {
  return TSS_GetSystemStatus("DEV_SYSTEM", key, buffer, size) == 1 ? 0 : -1;
}

// Always 0: snprintf cuts the decimal text to size - 1 characters, so a small buffer gets a
// shortened number rather than an error.
int numberProperty(int value, char* buffer, int size) {
  std::snprintf(buffer, static_cast<size_t>(size), "%d", value);
  return 0;
}

// Destroys the platform main window, when there is one, before asking the kernel to exit.
void endHostNow(THandle, intptr_t) {
  if (TWIN_Handle window = getPlatformMainWindow()) TWIN_Destroy(window);
  TKNL_Exit();
}

// The host ends once the main loop runs again: the caller (a script's native, perhaps during the window's own
// creation) is still on the stack, and ending at once would free the script and the window under it.
void endHost() {
  // When setting the timer fails (a zero answer), the host ends at once instead, with the caller
  // still on the stack.
  if (!TTM_SetTimer(1, 1, endHostNow, 0)) endHostNow(0, 0);
}

}  // namespace

// Only web pages go to the browser, and only as one argument: printable ASCII without blank or quote.
bool wp_is_portal_url(const char* url) {
  if (!url) return false;
  // The scheme is compared without regard to case.
  if (strncasecmp(url, "http://", 7) != 0 && strncasecmp(url, "https://", 8) != 0) return false;
  size_t n = std::strlen(url);
  // The URL must be shorter than the hand-over block, so the URL and its terminator fit without
  // cutting.
  if (n >= static_cast<size_t>(kPortalShared)) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    // Rejects blank and control bytes (0x20 and below), DEL, every non-ASCII byte and double
    // quote, so the URL stays one shell argument and widens byte for byte.
    if (c <= 0x20 || c >= 0x7F || c == '"') return false;
  }
  return true;
}

namespace {

// The browser's program path from its registry entry, or empty when it is not installed.
std::u16string portalProgram() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Morvane PortalView\\", 0, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS)
    return std::u16string();
  char16_t dir[kMaxProgramPath] = {};
  // One unit less than the array is offered, so the last unit stays zero and the path is
  // terminated even when the value fills the room.
  DWORD type = 0, bytes = sizeof dir - sizeof dir[0];
  LONG rc = RegQueryValueExW(key, u"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(dir), &bytes);
  RegCloseKey(key);
  // Only a plain string value is taken; a missing value or a value of another type counts as not
  // installed.
  if (rc != ERROR_SUCCESS || type != REG_SZ) return std::u16string();
  std::u16string program(dir);
  program += u"\\PortalView.exe";
  // A path that no longer fits the limit once the program name is appended also counts as not
  // installed.
  if (program.size() >= static_cast<size_t>(kMaxProgramPath)) return std::u16string();
  return program;
}

// The hand-over block stays open for the browser to read while it runs.
HANDLE g_portalMapping = nullptr;

int handUrlTo(HWND browser, const char* url) {
  // The mapping is created once and then reused by every later hand-over.
  if (!g_portalMapping)
    g_portalMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kPortalShared, u"4627");
  if (!g_portalMapping) return -1;
  char* view = static_cast<char*>(MapViewOfFile(g_portalMapping, FILE_MAP_WRITE, 0, 0, kPortalShared));
  if (!view) return -1;
  size_t n = std::strlen(url);
  // Caps the copy at 2047 bytes so the terminator always fits in the block.
  if (n > static_cast<size_t>(kPortalShared - 1)) n = kPortalShared - 1;
  std::memcpy(view, url, n);
  view[n] = '\0';
  UnmapViewOfFile(view);
  // SendMessageW returns only after the browser's window has handled the message, and the text is
  // already written and the view unmapped by then.
  SendMessageW(browser, WM_USER, 0, 0);
  SetForegroundWindow(browser);
  return 0;
}

}  // namespace

int wp_get_device_property(const char* name, char* buffer, int size) {
  // A size below 1 leaves no room even for a terminator, so nothing is written.
  if (!name || !buffer || size < 1) return kUnsupported;
  if (std::strcmp(name, "PHONENUMBER") == 0) return statusProperty("MIN", buffer, size);
  if (std::strcmp(name, "MODEL") == 0) return statusProperty("MODEL", buffer, size);
  if (std::strcmp(name, "PROFILEURI") == 0) return statusProperty("PROFILEURI", buffer, size);
  if (std::strcmp(name, "MEDIADEVICES") == 0) {
    // The list needs its length plus one byte, so a size equal to the text length is refused.
    if (size <= static_cast<int>(sizeof kWpMediaDevices - 1)) return kBufferTooSmall;
    std::memcpy(buffer, kWpMediaDevices, sizeof kWpMediaDevices);
    return 0;
  }
  if (std::strcmp(name, "INDICATOR_H") == 0) return numberProperty(TWIN_GetIndicatorHeight(), buffer, size);
  if (std::strcmp(name, "SCREEN_W") == 0 || std::strcmp(name, "SCREEN_H") == 0) {
    TGRP_DisplayInfo info{};
    TGRP_GetDisplayInfo(0, &info);
    // name[7] is the last letter of either name: 'W' for SCREEN_W and 'H' for SCREEN_H.
    if (name[7] == 'W') return numberProperty(info.width, buffer, size);
    // A taller display is reported as kWpMaxScreenHeight.
    return numberProperty(info.height > kWpMaxScreenHeight ? kWpMaxScreenHeight : info.height, buffer, size);
  }
  buffer[0] = '\0';
  return kUnsupported;
}

const char* wp_get_platform_name(void) { return "Windows Mobile"; }

int wp_get_system_value(const char*, char*, int) { return kUnsupported; }

int wp_launch_app(int quitFlag, const char* appId, int argc, const char** argv) {
  // The process is started before the host may end, so a quitting caller still launches it.
  int rc = TKNL_CreateProcess(appId, nullptr, argc, argv, 0);
  if (quitFlag) endHost();
  if (rc >= 0) return rc;
  // Kernel -28 becomes -23, the not-installed code; -9 passes through, and every other failure is
  // -1.
  if (rc == -28) return -23;
  if (rc == -9) return -9;
  return -1;
}

int wp_launch_portal_browser(int quitFlag, const char* url) {
  int result = -1;
  std::u16string program = portalProgram();
  if (!program.empty() && wp_is_portal_url(url)) {
    // When a browser window with this title is already open, the URL is handed to it; otherwise a
    // new browser is started.
    HWND browser = FindWindowW(nullptr, u"KOLI");
    if (!browser) {
      // "URL" and the URL: two arguments, since the URL holds no blank or quote.
      std::string parameters = std::string("URL ") + url;
      // The widening is byte for byte, which is exact because the URL was checked to be printable
      // ASCII.
      std::u16string wide(parameters.begin(), parameters.end());
      SHELLEXECUTEINFOW info{};
      info.cbSize = sizeof info;
      info.lpFile = program.c_str();
      info.lpParameters = wide.c_str();
      info.nShow = SW_SHOWNORMAL;
      // A shell failure returns the positive system error code.
      result = ShellExecuteExW(&info) ? 0 : static_cast<int>(GetLastError());
    } else {
      result = handUrlTo(browser, url);
    }
  }
  // The host ends whether or not the URL reached the browser.
  if (quitFlag) endHost();
  return result;
}

bool wp_list_has_entry(const char* list, const char* name) {
  // An empty name never matches, not even an empty line.
  if (!list || !name || !*name) return false;
  size_t n = std::strlen(name);
  for (const char* line = list; *line;) {
    const char* end = std::strchr(line, '\n');
    size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
    // Only a whole line matches. With list "ab\nb" and name "b", the first line has length 2 and
    // is skipped, and the second matches.
    if (length == n && std::memcmp(line, name, n) == 0) return true;
    // The last line has no newline. A list that ends in a newline stops on its terminator at the
    // next pass.
    if (!end) break;
    line = end + 1;
  }
  return false;
}

int wp_is_content_installed(const char* name) {
  if (!name || !*name) return 0;
  int count = VARN_DoskGetContentsCount(2);
  // A count outside 1..1048576 is taken as nothing installed, which also keeps count * 20 within
  // int.
  if (count < 1 || count > (1 << 20)) return 0;
  // 20 bytes are allowed per entry, and calloc adds one zeroed byte for the terminator.
  size_t bytes = static_cast<size_t>(count) * 20;
  char* list = static_cast<char*>(std::calloc(bytes + 1, 1));
  if (!list) return 0;
  VARN_DoskGetContentsList(list, static_cast<int>(bytes), 2);
  // Terminates the list even when the platform fills every byte offered.
  list[bytes] = '\0';
  int found = wp_list_has_entry(list, name) ? 1 : 0;
  std::free(list);
  return found;
}
