// A second program for the port tests, run from inside a handset root.
//   "copydata TITLE COUNT": from a window of its own, sends the window titled TITLE a copy-data message whose
//   data is COUNT wide 'A's.
//   "housekeeping": runs the debug log's housekeeping in this program's folder and notes its result in
//   ROOT/housekeeping.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "debug_log.h"
#include "handset.h"
#include "internal.h"
#include "varn_kernel.h"
#include "windows.h"

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  std::string line = commandLine ? hs::utf16ToUtf8(commandLine) : std::string();
  if (line == "housekeeping") {
    TKNL_coreInit(instance);
    int result = jepLogHousekeeping();
    FILE* f = std::fopen((std::string(HsRoot()) + "/housekeeping").c_str(), "w");
    if (!f) return 1;
    std::fprintf(f, "%d", result);
    std::fclose(f);
    return 0;
  }
  if (line.rfind("copydata ", 0) != 0) return 2;
  line = line.substr(9);
  size_t blank = line.rfind(' ');
  if (blank == std::string::npos) return 2;
  std::u16string title = hs::utf8ToUtf16(line.substr(0, blank));
  int count = std::atoi(line.c_str() + blank + 1);
  HWND target = FindWindowW(nullptr, title.c_str());
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"PortPeer";
  RegisterClassW(&wc);
  HWND own = CreateWindowExW(0, u"PortPeer", u"peer", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  if (!target) return 3;
  std::u16string text(static_cast<size_t>(count), u'A');
  COPYDATASTRUCT data{};
  data.cbData = static_cast<DWORD>(text.size() * 2);
  data.lpData = &text[0];
  SendMessageW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&data));
  return 0;
}
