// A second program of the handset for the tests: it answers from another
// process what the test process asks of the platform.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "handset.h"
#include "internal.h"
#include "regext.h"
#include "windows.h"

namespace {

// Path of the notes file, taken from the last word of the command line before any mode runs; every
// note appends one line to it.
std::string g_out;

// Opens and closes the file for each line, so a line is on disk as soon as it is noted; if the
// file cannot be opened the line is dropped without error.
void note(const std::string& line) {
  FILE* f = std::fopen(g_out.c_str(), "a");
  if (!f) return;
  std::fprintf(f, "%s\n", line.c_str());
  std::fclose(f);
}

// WM_USER + 1 notes both parameters, WM_USER + 2 answers wp * 2 + 1 (20 gives 41), WM_COPYDATA
// notes dwData and the bytes as text and answers 7, and WM_DESTROY ends the message loop.
LRESULT peerProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_USER + 1:
      note("posted " + std::to_string(wp) + " " + std::to_string(lp));
      return 0;
    case WM_USER + 2:
      return static_cast<LRESULT>(wp * 2 + 1);
    case WM_COPYDATA: {
      auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      note("copydata " + std::to_string(cds->dwData) + " " +
           std::string(static_cast<const char*>(cds->lpData), cds->cbData));
      return 7;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wp, lp);
  }
}

// "many": the watches of values V0... and of the gate; the gate's first
// callback holds the notification thread until the test lets it go.
std::vector<std::u16string> g_names;
// user is either an index into g_names or 0xffffffff for the gate; data that is not exactly 4
// bytes is reported as 0.
void manyChanged(HREGNOTIFY, DWORD user, const BYTE* data, const UINT size) {
  DWORD v = 0;
  if (size == 4) std::memcpy(&v, data, 4);
  if (user == 0xffffffffu) {
    static bool held = false;
    // Only the first gate callback blocks, polling every 10 ms for the notes path plus ".go";
    // later gate callbacks return without a note.
    if (!held) {
      held = true;
      note("held");
      while (access((g_out + ".go").c_str(), F_OK) != 0) Sleep(10);
    }
    return;
  }
  // Watch i was registered with user i right after pushing "V" + i, so g_names[i] is its value
  // name.
  note(hs::utf16ToUtf8(g_names[user].c_str()) + " " + std::to_string(v));
}

// A value that is gone or not 4 bytes is noted as "status 0".
void phoneChanged(HREGNOTIFY, DWORD, const BYTE* data, const UINT size) {
  DWORD v = 0;
  if (size == 4) std::memcpy(&v, data, 4);
  note("status " + std::to_string(v));
}

}  // namespace

// Splits the command line at single spaces, so "many 300 out" gives {"many", "300", "out"}; two
// spaces in a row give an empty word. Fewer than two words, an unknown mode or a wrong word count
// exits with 2.
int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR cmdLine, int) {
  std::string line = hs::utf16ToUtf8(cmdLine);
  std::vector<std::string> a;
  size_t i = 0;
  while (i < line.size()) {
    size_t j = line.find(' ', i);
    if (j == std::string::npos) j = line.size();
    a.push_back(line.substr(i, j - i));
    i = j + 1;
  }
  if (a.size() < 2) return 2;
  const std::string mode = a[0];
  g_out = a.back();
  if (mode == "window" && a.size() == 4) {
    std::u16string cls = hs::utf8ToUtf16(a[1]), title = hs::utf8ToUtf16(a[2]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = peerProc;
    wc.hInstance = instance;
    wc.lpszClassName = cls.c_str();
    if (!RegisterClassW(&wc)) return 3;
    if (!CreateWindowExW(0, cls.c_str(), title.c_str(), 0, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr))
      return 4;
    note("ready");
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0)) DispatchMessageW(&m);
    note("quit");
    return 0;
  }
  if (mode == "watch") {
    HREGNOTIFY h;
    if (RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", phoneChanged, 0, nullptr,
                               &h) != S_OK)
      return 3;
    note("ready");
    // Sleeping keeps the process and its notification alive for the test's registry changes.
    Sleep(20000);
    return 0;
  }
  if (mode == "many" && a.size() == 3) {
    int count = std::atoi(a[1].c_str());
    HREGNOTIFY h;
    for (int i = 0; i < count; ++i) {
      g_names.push_back(u"V" + hs::utf8ToUtf16(std::to_string(i)));
      if (RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Software\\Many", g_names.back().c_str(), manyChanged,
                                 static_cast<DWORD>(i), nullptr, &h) != S_OK)
        return 3;
    }
    if (RegistryNotifyCallback(HKEY_LOCAL_MACHINE, u"Software\\Many", u"Gate", manyChanged, 0xffffffffu, nullptr,
                               &h) != S_OK)
      return 3;
    note("ready");
    // The 300 value watches and the gate are registered before "ready", so the test's writes all
    // find a watcher.
    Sleep(60000);
    return 0;
  }
  if (mode == "hung" && a.size() == 4) {  // a window whose thread never looks at its queue
    std::u16string cls = hs::utf8ToUtf16(a[1]), title = hs::utf8ToUtf16(a[2]);
    WNDCLASSW wc{};
    wc.lpfnWndProc = peerProc;
    wc.lpszClassName = cls.c_str();
    if (!RegisterClassW(&wc) ||
        !CreateWindowExW(0, cls.c_str(), title.c_str(), 0, 0, 0, 10, 10, nullptr, nullptr, instance, nullptr))
      return 3;
    note("ready");
    Sleep(60000);
    return 0;
  }
  if (mode == "hold" && (a.size() == 4 || a.size() == 5)) {
    // Holds what a program holds of the shared region, more and more until
    // it is killed: blocks, mapped views and messages sent to a window that
    // never answers. A name given after the window's notes who holds it all.
    std::u16string cls = hs::utf8ToUtf16(a[1]), title = hs::utf8ToUtf16(a[2]);
    HWND target = FindWindowW(cls.c_str(), title.c_str());
    static char payload[16384];
    // Each of 40 rounds takes a 16384-byte shared block and a 16384-byte mapped view, and rounds
    // 0, 8, 16, 24 and 32 each start a detached thread whose SendMessageW waits on the target;
    // none of these are released.
    for (int i = 0; i < 40; ++i) {
      if (char* block = static_cast<char*>(HsSharedAlloc(16384))) std::memset(block, i, 16384);
      if (HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16384, nullptr))
        if (void* view = MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0)) std::memset(view, i, 16384);
      if (i % 8 == 0)
        std::thread([target] {
          COPYDATASTRUCT cds{1, sizeof payload, payload};
          SendMessageW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds));
        }).detach();
      Sleep(1);
    }
    // With five words, a[3] is the name the test waits for before killing this program.
    note(a.size() == 5 ? "holding " + a[3] : "holding");
    Sleep(60000);
    return 0;
  }
  if (mode == "mutex" && a.size() == 3) {
    std::u16string name = hs::utf8ToUtf16(a[1]);
    HANDLE m = CreateMutexW(nullptr, FALSE, name.c_str());
    // Reports whether the named mutex was made, already existed or could not be had.
    note(!m ? "failed" : GetLastError() == ERROR_ALREADY_EXISTS ? "exists" : "new");
    return 0;
  }
  if (mode == "read" && a.size() == 3) {
    // The address is read as hex; one outside the shared region exits with 3, otherwise its value
    // is noted and 0xfeed is written back.
    auto* p = reinterpret_cast<volatile uint32_t*>(std::strtoul(a[1].c_str(), nullptr, 16));
    if (!HsIsShared(const_cast<uint32_t*>(p))) return 3;
    note("value " + std::to_string(*p));
    *p = 0xfeedu;
    return 0;
  }
  if (mode == "args") {
    WCHAR path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    note("module " + hs::utf16ToUtf8(path));
    note("cmdline " + line);
    return 0;
  }
  if (mode == "trace" && a.size() == 4) {  // COUNT lines "TAG i" to the debug output, then "traced"
    // a[1] is the tag and a[2] the count.
    const int count = std::atoi(a[2].c_str());
    for (int i = 0; i < count; ++i) OutputDebugStringW(hs::utf8ToUtf16(a[1] + " " + std::to_string(i) + "\n").c_str());
    note("traced");
    return 0;
  }
  if (mode == "find" && a.size() == 4) {
    std::u16string cls = hs::utf8ToUtf16(a[1]), title = hs::utf8ToUtf16(a[2]);
    // Notes whether a window with this class and title can be seen from this process.
    note(FindWindowW(cls.c_str(), title.c_str()) ? "found" : "missing");
    return 0;
  }
  return 2;
}
