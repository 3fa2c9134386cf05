// Processes started at their handset paths, process handles, module loading
// by handset name, and the handset's current folder.
#include <dlfcn.h>
#include <link.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ce_process.h"
#include "ce_registry.h"
#include "ce_sync.h"
#include "handset.h"
#include "internal.h"
#include "sync_objects.h"

extern char** environ;

namespace hs {
namespace {

// A process handle's object. child is set only by CreateProcessW, whose process this one must
// collect with waitpid; a process opened by id is judged by its identity, pid and start time, so a
// reused pid does not count as it.
struct ProcessObj : HandleObj {
  ProcessObj() : HandleObj(Kind::Process) {}
  ~ProcessObj() override {
    // A closed handle of an uncollected child hands the wait to a detached thread, so the closing
    // call does not block.
    if (child && !reaped) {
      // Somebody has to collect the child's exit, or it stays a zombie.
      pid_t p = id.pid;
      std::thread([p] { waitpid(p, nullptr, 0); }).detach();
    }
  }
  ProcIdentity id{};
  bool child = false;
  bool reaped = false;
  // Stays STILL_ACTIVE until ended() collects a child's exit; a process opened by id never gets
  // another value.
  DWORD code = STILL_ACTIVE;
  std::mutex lock;

  // Checks without blocking. A child's exit status becomes its code; a signal gives 128 plus its
  // number, so SIGKILL (9) gives 137.
  bool ended() {
    std::lock_guard<std::mutex> g(lock);
    if (reaped) return true;
    if (child) {
      int status = 0;
      pid_t r = waitpid(id.pid, &status, WNOHANG);
      if (r == id.pid) {
        reaped = true;
        code = WIFEXITED(status) ? static_cast<DWORD>(WEXITSTATUS(status))
                                 : static_cast<DWORD>(128 + WTERMSIG(status));
        return true;
      }
      // waitpid failing (the child collected elsewhere, say) counts as ended, with the code left
      // as it was.
      if (r < 0) reaped = true;
      return reaped;
    }
    return !alive(id);
  }
};

std::mutex g_cwdLock;
std::string g_cwd = "/";

// With an application name, the whole command line is the arguments; otherwise the command line is
// split at its first blank, with no quoting: u"\\Windows\\a.exe -x y" gives program
// "\\Windows\\a.exe" and arguments "-x y".
std::string programOf(const char16_t* app, const char16_t* cmd, std::u16string& args) {
  if (app && *app) {
    args = cmd ? cmd : u"";
    return utf16ToUtf8(app);
  }
  std::u16string c = cmd ? cmd : u"";
  size_t sp = c.find(u' ');
  args = sp == std::u16string::npos ? u"" : c.substr(sp + 1);
  return utf16ToUtf8(c.substr(0, sp).c_str());
}

bool isProgram(const std::string& host) {
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(host.c_str(), X_OK) == 0;
}

// Folders in search order: the running program's folder, each entry of the Loader key's SystemPath
// that maps to a host path, then \Windows.
std::vector<std::string> librarySearchPath() {
  std::vector<std::string> dirs;
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n > 0) {
    exe[n] = 0;
    std::string e = exe;
    dirs.push_back(e.substr(0, e.rfind('/')));
  }
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Loader", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    DWORD type = 0, size = 0;
    // The first query only learns the size in bytes; half of it is the count of UTF-16 units.
    if (RegQueryValueExW(key, u"SystemPath", nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
        type == REG_MULTI_SZ && size >= 2) {
      std::u16string buf(size / 2, u'\0');
      if (RegQueryValueExW(key, u"SystemPath", nullptr, &type, reinterpret_cast<BYTE*>(&buf[0]), &size) ==
          ERROR_SUCCESS) {
        // Walks a multi-string: for "A\0B\0\0" it takes "A" at 0, "B" at 2, and stops at the empty
        // string at 4.
        for (size_t i = 0; i < buf.size() && buf[i];) {
          std::u16string entry = buf.c_str() + i;
          std::string host;
          if (hostPath(utf16ToUtf8(entry.c_str()), host)) dirs.push_back(host);
          i += entry.size() + 1;
        }
      }
    }
    RegCloseKey(key);
  }
  std::string win;
  if (hostPath("\\Windows", win)) dirs.push_back(win);
  return dirs;
}

}  // namespace

// Casts without checking the kind: the caller must pass a process handle's object.
bool processEnded(HandleObj* h) { return static_cast<ProcessObj*>(h)->ended(); }

bool hostPathW(const char16_t* handsetPath, std::string& out) {
  return handsetPath && hostPath(utf16ToUtf8(handsetPath), out);
}

std::string currentFolder() {
  std::lock_guard<std::mutex> g(g_cwdLock);
  return g_cwd;
}

}  // namespace hs

using hs::ProcessObj;

extern "C" {

// The arguments reach the program as one argv entry, not split: "-x y" arrives as the single
// argument "-x y". No thread handle is made, and the thread id given is the pid.
BOOL CreateProcessW(LPCWSTR applicationName, LPCWSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL, DWORD, LPVOID, LPCWSTR currentDirectory, LPSTARTUPINFOW, LPPROCESS_INFORMATION info) {
  std::u16string args;
  std::string program = hs::programOf(applicationName, commandLine, args);
  std::string host;
  if (program.empty() || !hs::hostPath(program, host) || !hs::isProgram(host)) {
    hs::setError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  std::string argText = hs::utf16ToUtf8(args.c_str());
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(host.c_str()));
  if (!argText.empty()) argv.push_back(const_cast<char*>(argText.c_str()));
  argv.push_back(nullptr);

  // The new program belongs to this handset whatever its caller's environment says.
  std::vector<std::string> envStore;
  // 18 is the length of "VARN_HANDSET_ROOT="; every inherited value of it is dropped, and when
  // HsRoot is null the child gets none.
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "VARN_HANDSET_ROOT=", 18) != 0) envStore.push_back(*e);
  if (const char* root = HsRoot()) envStore.push_back(std::string("VARN_HANDSET_ROOT=") + root);
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dir;
  // A current folder that does not map to a host path is passed over, and the child starts in this
  // process's folder.
  if (currentDirectory && hs::hostPathW(currentDirectory, dir)) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  int rc = posix_spawn(&pid, host.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    hs::setError(rc == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_BAD_FORMAT);
    return FALSE;
  }
  auto* p = new ProcessObj();
  p->id = hs::ProcIdentity{pid, hs::processStart(pid)};
  p->child = true;
  HANDLE h = hs::newHandle(p);
  if (info) {
    info->hProcess = h;
    info->hThread = nullptr;
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
  } else {
    // Without info the handle is closed at once; the object's destructor is what collects the
    // child.
    hs::closeHandle(h);
  }
  return TRUE;
}

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  // Only a process of this handset: another handset's programs, or the host's, are not this handset's to end.
  uint64_t start = hs::processStart(static_cast<int>(processId));
  // processStart gives 0 for no such process or one ended and uncollected; ids above 0x7FFFFFFF
  // would turn negative as int.
  if (!start || processId > 0x7FFFFFFFu || !hs::isHandsetProcess(static_cast<int>(processId))) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto* p = new ProcessObj();
  p->id = hs::ProcIdentity{static_cast<int32_t>(processId), start};
  return hs::newHandle(p);
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  // The current process's pseudo-handle ends it at once with _exit, which runs no atexit handlers,
  // unlike ExitProcess's std::exit.
  if (process == GetCurrentProcess()) _exit(static_cast<int>(exitCode));
  hs::Held<ProcessObj> p(process, hs::Kind::Process);
  if (!p) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // An ended process, or one whose pid now names another, is refused. exitCode is not passed on: a
  // killed child later reports 137.
  if (p->ended() || !hs::alive(p->id) || kill(p->id.pid, SIGKILL) != 0) {
    hs::setError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* code) {
  hs::Held<ProcessObj> p(process, hs::Kind::Process);
  if (!p || !code) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // ended() refreshes the code and takes the lock itself, so the lock is taken only after it
  // returns.
  p->ended();
  std::lock_guard<std::mutex> g(p->lock);
  *code = p->code;
  return TRUE;
}

void ExitProcess(UINT code) { std::exit(static_cast<int>(code)); }

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (!buffer || size == 0) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::string host;
  // A process handle names that process's program, as on the handset.
  hs::Held<ProcessObj> process(module ? static_cast<HANDLE>(module) : nullptr, hs::Kind::Process);
  if (!module || module == GetModuleHandleW(nullptr) || process) {
    char exe[4096];
    std::string link = process ? "/proc/" + std::to_string(process->id.pid) + "/exe" : "/proc/self/exe";
    if (process && !hs::alive(process->id)) {
      hs::setError(ERROR_INVALID_HANDLE);
      return 0;
    }
    ssize_t n = readlink(link.c_str(), exe, sizeof exe - 1);
    if (n <= 0) return 0;
    exe[n] = 0;
    host = exe;
  } else {
    struct link_map* map = nullptr;
    // The link map's name is the library's host file name.
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) {
      hs::setError(ERROR_INVALID_HANDLE);
      return 0;
    }
    host = map->l_name;
  }
  char path[1024];
  // A host file outside the handset's file system keeps its host name.
  std::string name = HsHandsetPath(host.c_str(), path, sizeof path) == 0 ? std::string(path) : host;
  std::u16string w = hs::utf8ToUtf16(name);
  // Too small a buffer gets as much as fits, and the call returns size with
  // ERROR_INSUFFICIENT_BUFFER; on success the length excludes the terminator.
  if (w.size() + 1 > size) {
    hs::u16copy(buffer, size, w.c_str());
    hs::setError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  hs::u16copy(buffer, size, w.c_str());
  return static_cast<DWORD>(w.size());
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (!name) {
    // The main program's handle is taken once and kept.
    static void* self = dlopen(nullptr, RTLD_NOW);
    return static_cast<HMODULE>(self);
  }
  std::string host;
  if (!hs::hostPathW(name, host)) return nullptr;
  // Asking does not hold the library: the reference the look-up takes is given back at once, so that the
  // loader's own FreeLibrary still unloads it.
  void* h = dlopen(host.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (h) dlclose(h);
  return static_cast<HMODULE>(h);
}

HMODULE LoadLibraryW(LPCWSTR fileName) {
  if (!fileName || !*fileName) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string name = hs::utf16ToUtf8(fileName);
  std::vector<std::string> candidates;
  // A name with a separator is a path; a bare name is looked for in each search folder in turn.
  if (name.find_first_of("/\\") != std::string::npos) {
    std::string host;
    if (hs::hostPath(name, host)) candidates.push_back(host);
  } else {
    // File names are matched without regard to case, as everywhere on the handset.
    for (const auto& dir : hs::librarySearchPath()) candidates.push_back(dir + "/" + hs::matchComponent(dir, name));
  }
  for (const auto& c : candidates) {
    struct stat st;
    if (stat(c.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // The first existing regular file decides: if it fails to load, later folders are not tried.
    if (void* h = dlopen(c.c_str(), RTLD_NOW | RTLD_LOCAL)) return static_cast<HMODULE>(h);
    std::fprintf(stderr, "handset: cannot load %s: %s\n", c.c_str(), dlerror());
    hs::setError(ERROR_BAD_FORMAT);
    return nullptr;
  }
  hs::setError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

BOOL FreeLibrary(HMODULE module) {
  // The main program's handle is refused, since it came from GetModuleHandleW and was never loaded
  // by LoadLibraryW.
  if (!module || module == GetModuleHandleW(nullptr) || dlclose(module) != 0) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
  // A name whose address fits in 16 bits is an export's ordinal; a library exports ordinal N as "hsOrdinalN".
  uintptr_t ordinal = reinterpret_cast<uintptr_t>(procName);
  // Checked before the string tests, since an ordinal is not a readable pointer: ordinal 5 looks
  // up "hsOrdinal5".
  if (module && ordinal != 0 && ordinal <= 0xFFFF) {
    void* sym = dlsym(module, ("hsOrdinal" + std::to_string(ordinal)).c_str());
    if (!sym) hs::setError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(sym);
  }
  if (!module || !procName || !*procName) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* sym = dlsym(module, procName);
  if (!sym) hs::setError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(sym);
}

FARPROC GetProcAddressW(HMODULE module, LPCWSTR procName) {
  if (!procName) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return GetProcAddress(module, hs::utf16ToUtf8(procName).c_str());
}

BOOL SetCurrentDirectoryW(LPCWSTR path) {
  std::string host;
  if (!hs::hostPathW(path, host) || chdir(host.c_str()) != 0) {
    hs::setError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  char handset[1024];
  if (HsHandsetPath(host.c_str(), handset, sizeof handset) != 0) return FALSE;
  std::string h = handset;
  // Kept with '/' separators; GetCurrentDirectoryW turns them back into '\'.
  for (char& c : h)
    if (c == '\\') c = '/';
  std::lock_guard<std::mutex> g(hs::g_cwdLock);
  hs::g_cwd = h;
  return TRUE;
}

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  std::string h = hs::currentFolder();
  for (char& c : h)
    if (c == '/') c = '\\';
  std::u16string w = hs::utf8ToUtf16(h);
  // Too small a buffer, or none, gets the needed count with the terminator: for "\Windows" (8
  // units) size 8 returns 9, and size 9 copies it and returns 8.
  if (!buffer || size < w.size() + 1) return static_cast<DWORD>(w.size() + 1);
  hs::u16copy(buffer, size, w.c_str());
  return static_cast<DWORD>(w.size());
}

}  // extern "C"
