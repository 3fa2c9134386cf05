// Processes, libraries and shared memory over the handset's processes, modules and file mappings.
#include "process_bind.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "app_id.h"
#include "appmgr_client.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "text_convert.h"
#include "virtual_path.h"
#include "windows.h"

namespace varn {

namespace {

// The current folder belongs to the whole process: two starts on two threads
// must not make each other's folder current.
std::mutex g_startLock;

// Only a word: no blank or control character may shift the words after it.
bool isWord(const char* text) {
  if (!*text) return false;
  for (const char* p = text; *p; ++p)
    if (static_cast<unsigned char>(*p) <= ' ') return false;
  return true;
}

bool fits(const std::string& text, size_t size) { return text.size() < size; }

}  // namespace

int varnHome(char* buffer, int size) {
  if (!buffer) return -17;
  std::string home = handsetLookups().platformHome();
  if (home.empty()) return -1;
  if (size < 1 || home.size() + 1 > static_cast<size_t>(size)) return -18;
  for (char& c : home)
    if (c == '\\') c = '/';
  std::memcpy(buffer, home.c_str(), home.size() + 1);
  return 1;
}

bool launchCommandLine(const char* appId, const char* action, int argc, const char** argv, int flags,
                       std::string& line) {
  line = (flags & TKNL_PROCESS_EMPTY) ? TKNL_START_EMPTY : TKNL_START_NORMAL;
  line += ' ';
  line += appId;
  line += ' ';
  line += action ? action : TKNL_DEFAULT_ACTION;
  for (int i = 0; i < argc; ++i) {
    if (!argv[i]) return false;
    line += ' ';
    line += argv[i];
  }
  return fits(line, kCommandLineSize);
}

int createProcess(const char* appId, const char* action, int argc, const char** argv, int flags) {
  // A missing id is the caller's error whatever the home; the home comes first only for everything else.
  if (!appId) return -9;
  char home[kHomeBufferSize];
  if (varnHome(home, sizeof home) != 1) return -1;
  if (!appmgr::isAppIdText(appId, 1, appmgr::kAppIdSize - 1) || (action && !isWord(action)) || argc < 0 ||
      (argc > 0 && !argv))
    return -9;
  std::string folder = std::string(home) + "/app/" + appId;
  std::string program = folder + "/" + appId + ".exe";
  if (!fits(program, kProgramPathSize)) return -1;

  xce_stat st;
  if (xcestat(program.c_str(), &st) != 0 || (st.st_mode & XCE_S_IFMT) == XCE_S_IFDIR) return -28;

  if (appmgrIsRunning(appId) == appmgr::kExists) {
    std::printf("[INFO] [%s:%s:%d] [VARN] [%s] is already running... \n", __FILE_NAME__, __func__, __LINE__, appId);
    std::fflush(stdout);
    return -7;
  }

  std::string line;
  if (!launchCommandLine(appId, action, argc, argv, flags, line)) return -9;

  // The program is named by its path alone and the command line reaches it as
  // one argument: nothing in the arguments can choose another program, and no
  // shell ever reads them.
  std::lock_guard<std::mutex> g(g_startLock);
  xcechdir(folder.c_str());
  PROCESS_INFORMATION info{};
  if (!XCECreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info)) {
    XCE_ERROR_LINE("create process %s failed\n", program.c_str());
    return -1;
  }
  if (info.hProcess) CloseHandle(info.hProcess);
  return static_cast<int>(info.dwProcessId);
}

void* loadLibrary(const char* name) {
  if (!name) return nullptr;
  // The name is a library of the installation's "lib" folder, never a path
  // that leads out of it.
  if (std::strpbrk(name, "/\\:") || !*name) return nullptr;
  char home[kHomeBufferSize];
  if (varnHome(home, sizeof home) != 1) return nullptr;
  std::string path = std::string(home) + "/lib/" + name + ".dll";
  if (!fits(path, kProgramPathSize)) return nullptr;
  WideText wide = wideFromNarrow(path.c_str());
  if (!wide) return nullptr;
  return LoadLibraryW(wide.get());
}

void* procAddress(void* module, const char* name) {
  if (!module || !name) return nullptr;
  WideText wide = wideFromNarrow(name);
  if (!wide) return nullptr;
  return reinterpret_cast<void*>(GetProcAddressW(static_cast<HMODULE>(module), wide.get()));
}

int freeLibrary(void* module) {
  if (!module) return -9;
  return FreeLibrary(static_cast<HMODULE>(module)) ? 1 : -1;
}

int mapSharedMemory(uint32_t key, uint32_t size, VARN_SharedMemory* record, bool mustExist) {
  if (!record) return -1;
  *record = VARN_SharedMemory{};
  char16_t name[41];
  char digits[16];
  int n = std::snprintf(digits, sizeof digits, "%u", key);
  for (int i = 0; i <= n; ++i) name[i] = static_cast<char16_t>(digits[i]);

  HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
  if (!mapping) return -1;
  if (mustExist && GetLastError() != ERROR_ALREADY_EXISTS) {
    CloseHandle(mapping);
    return -1;
  }
  // The view covers the size asked for: a block made smaller by its creator
  // is refused rather than handed out too short.
  void* address = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
  if (!address) {
    CloseHandle(mapping);
    return -1;
  }
  record->key = key;
  record->mapping = mapping;
  record->size = size;
  record->address = address;
  return 1;
}

int unmapSharedMemory(VARN_SharedMemory* record) {
  if (!record) return -1;
  if (!UnmapViewOfFile(record->address)) {
    XCE_ERROR_LINE("failed: close shared memory\n");
    return -1;
  }
  CloseHandle(static_cast<HANDLE>(record->mapping));
  *record = VARN_SharedMemory{};
  return 1;
}

}  // namespace varn
