// Processes, signals, time, environment and the Windows helpers of the run-time.
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cebase.h"
#include "xce_paths.h"

namespace {

// The installation home: the registry's "PATH" followed by "\VARN"; "\VARN"
// when "PATH" is missing, empty or the root.
std::string homeFromRegistry() {
  std::string path;
  HKEY key;
  // If the key cannot be opened or the value cannot be read, path stays empty and the home falls
  // back to "\VARN".
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    WCHAR buf[MAX_PATH] = {};
    // One WCHAR is held back from the size given to the query, so the zero-filled buffer keeps a
    // terminator even when the stored value fills it.
    DWORD type = 0, size = sizeof buf - sizeof(WCHAR);
    if (RegQueryValueExW(key, u"PATH", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
        type == REG_SZ)
      path = xce::wideToNarrow(buf);
    RegCloseKey(key);
  }
  if (path.empty() || path == "\\") return "\\VARN";
  std::string home = path + "\\VARN";
  // For example, PATH "C:\Apps" gives "C:\Apps\VARN"; a home longer than 127 bytes gives empty,
  // which xcegetenv returns as null.
  return home.size() > 127 ? std::string() : home;
}

}  // namespace

extern "C" {

int xcegetpid(void) { return static_cast<int>(getpid()); }

int xcegetprocessname(char* buffer, int size) {
  if (!buffer || size < 1) return -1;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return -1;
  exe[n] = 0;
  const char* base = std::strrchr(exe, '/');
  std::string name = base ? base + 1 : exe;
  size_t dot = name.rfind('.');
  // Everything from the last dot is removed, so "/opt/bin/viewer.exe" gives "viewer"; a leading
  // dot, as in ".rc", is kept because dot is 0.
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  if (name.size() + 1 > static_cast<size_t>(size)) {
    buffer[0] = 0;
    return -1;
  }
  std::memcpy(buffer, name.c_str(), name.size() + 1);
  return 0;
}

// Only positive ids are passed to kill, so 0 and negative ids, which kill applies to process
// groups or to all processes, fail with EINVAL.
int xcekill(int pid, int signal) { return pid > 0 ? kill(pid, signal) : (errno = EINVAL, -1); }

xce_sighandler xcesignal(int signal, xce_sighandler handler) {
  sighandler_t h = handler == XCE_SIG_IGN ? SIG_IGN : reinterpret_cast<sighandler_t>(handler);
  sighandler_t old = ::signal(signal, h);
  if (old == SIG_IGN) return XCE_SIG_IGN;
  // A previous SIG_IGN maps back to XCE_SIG_IGN; the default action and a failure both come back
  // as null.
  return old == SIG_ERR || old == SIG_DFL ? nullptr : reinterpret_cast<xce_sighandler>(old);
}

void xceexit(int code) { std::exit(code); }

int xcegettimeofday(xce_timeval* time, void*) {
  if (!time) return -1;
  timeval tv;
  if (gettimeofday(&tv, nullptr) != 0) return -1;
  time->tv_sec = static_cast<int32_t>(tv.tv_sec);
  time->tv_usec = static_cast<int32_t>(tv.tv_usec);
  return 0;
}

const char* xcegetenv(const char* name) {
  if (!name) return nullptr;
  if (const char* v = std::getenv(name)) return v;
  // The environment takes precedence. Only "VARN" falls back to the registry, which is read again
  // on every call into a per-thread string, so the pointer lasts until that thread calls again.
  if (std::strcmp(name, "VARN") != 0) return nullptr;
  thread_local std::string home;
  home = homeFromRegistry();
  return home.empty() ? nullptr : home.c_str();
}

BOOL XCECreateProcessA(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                       LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD flags, LPVOID environment,
                       LPCSTR currentDirectory, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info) {
  std::u16string app = xce::narrowToWide(application), cmd = xce::narrowToWide(commandLine),
                 dir = xce::narrowToWide(currentDirectory);
  // A null argument stays null instead of becoming an empty wide text, which keeps the null
  // meaning of each CreateProcessW parameter.
  return CreateProcessW(application ? app.c_str() : nullptr, commandLine ? cmd.c_str() : nullptr, processAttributes,
                        threadAttributes, inheritHandles, flags, environment,
                        currentDirectory ? dir.c_str() : nullptr, startup, info);
}

FARPROC XCEGetProcAddressA(HMODULE module, LPCSTR name) {
  // A null module stands for the executable's own module.
  return GetProcAddress(module ? module : GetModuleHandleW(nullptr), name);
}

HANDLE XCECreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initialOwner, LPCSTR name) {
  std::u16string w = xce::narrowToWide(name);
  return CreateMutexW(attributes, initialOwner, name ? w.c_str() : nullptr);
}

BOOL XCECloseHandle(HANDLE handle) { return CloseHandle(handle); }

BOOL XCEMoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return MoveWindow(window, x, y, width, height, repaint);
}

}  // extern "C"
