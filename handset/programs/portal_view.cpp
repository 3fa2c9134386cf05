// "\Windows\PortalView.exe": the operator's portal browser. It shows one window titled "KOLI" and records every
// URL it is asked to open (handsetctl shell portal): the one on its command line ("URL <url>") and each one
// handed over later through the shared memory "4627" (2048 bytes, a zero-terminated narrow text) with the
// message WM_USER. Its registry entry (InstallDir under "Software\Apps\Morvane PortalView") is made with the
// handset.
#include <cstring>
#include <string>

#include "internal.h"
#include "program_window.h"
#include "shell_records.h"
#include "windows.h"

namespace {

constexpr DWORD kSharedBytes = 2048;

void noteUrl(const std::string& url) { hs::noteShellRecord("portal", url); }

void takeSharedUrl() {
  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kSharedBytes, u"4627");
  if (!mapping) return;
  const char* view = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kSharedBytes));
  if (view) {
    // Never past the block, whether or not the sender ended the text.
    const void* end = std::memchr(view, 0, kSharedBytes);
    size_t n = end ? static_cast<size_t>(static_cast<const char*>(end) - view) : kSharedBytes;
    noteUrl(std::string(view, n));
    UnmapViewOfFile(view);
  }
  CloseHandle(mapping);
}

LRESULT windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_USER:
      takeSharedUrl();
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  std::string args = commandLine ? hs::utf16ToUtf8(commandLine) : std::string();
  if (args.compare(0, 4, "URL ") == 0) noteUrl(args.substr(4));
  if (FindWindowW(u"PortalView", u"KOLI")) return 0;
  return runProgramWindow(instance, u"PortalView", u"KOLI", windowProc);
}
