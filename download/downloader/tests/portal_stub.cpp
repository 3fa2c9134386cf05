// A stand-in for the portal browser: started with a command line it notes
// "cmd <line>" in the root's "portal.log" and ends; started with "window" it
// owns a window titled "KOLI" and notes "got <text>" for every message 0x400,
// the text read from the shared memory "4627".
#include <cstdio>
#include <cstring>
#include <string>

#include "handset.h"
#include "internal.h"
#include "windows.h"

namespace {

void note(const std::string& line) {
  const char* root = HsRoot();
  if (!root) return;
  if (std::FILE* f = std::fopen((std::string(root) + "/portal.log").c_str(), "a")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == 0x400) {
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, u"4627");
    const char* text = mapping ? static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 2048)) : nullptr;
    note("got " + (text ? std::string(text, strnlen(text, 2048)) : std::string("(no memory)")));
    if (text) UnmapViewOfFile(text);
    if (mapping) CloseHandle(mapping);
    return 1;
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  std::string args = commandLine ? hs::utf16ToUtf8(commandLine) : std::string();
  if (args != "window") {
    note("cmd " + args);
    return 0;
  }
  WNDCLASSW cls{};
  cls.lpfnWndProc = proc;
  cls.hInstance = instance;
  cls.lpszClassName = u"PortalStub";
  RegisterClassW(&cls);
  HWND window = CreateWindowExW(0, u"PortalStub", u"KOLI", WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr);
  if (!window) return 1;
  note("window");
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  return 0;
}
