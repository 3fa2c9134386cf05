// The start-up module. Before the platform starts, the program shows only system message boxes and asks the
// handset's message-box program its questions; the platform's start and end wrap the program's own routine.
#include "startup_module.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cebase.h"
#include "command_line.h"
#include "objbase.h"
#include "varn_kernel.h"
#include "varn_startup.h"

namespace {

// The applications the module treats specially; the widget host is none of them.
struct KnownApp {
  // The process name the entry matches.
  const char16_t* id;
  const char16_t* displayName;
  // The app is refused when available physical memory is at or below this value. With 16777216, an
  // availability of 16777216 bytes is refused and 16777217 passes.
  uint32_t refusedAtOrBelow;  // available physical memory in bytes; 0: no memory check
};
// Looked up by process name for the display name and the memory check. A name found here also
// enables closeKnownPrograms.
const KnownApp kAppDisplayNameTable[] = {
    {u"PortalView", u"KOLI", 16777216u},
    {u"m100s00304", u"KOLI Player", 13631488u},
    {u"m100s00301", u"Kivo-Store", 10485760u},
    {u"m100s00303", u"TIDEMARK", 0u},
};

// Other parties' programs that may be closed to make room, by window class, in the order they are asked about.
struct KnownProgram {
  const char16_t* windowClass;
  const char16_t* displayName;
};
// Asked about and closed in this order. The last match in table order is the one named in the
// question.
const KnownProgram kKnownProgramTable[] = {
    {u"Opera_MainWndClass", u"Opera Browser"},
    {u"Jbed", u"웹서핑(Opera Mini)"},
    {u"IEMobile", u"IE"},
    {u"Touch Player", u"미디어 플레이어"},
    {u"WMP for Mobile Devices", u"Windows Media"},
    {u"DMB", u"DMB"},
    {u"SECCAMERA", u"카메라"},
    {u"QURAMPM", u"파티마스터"},
    {u"Connected Home", u"Connected Home"},
    {u"VideoEditorCls", u"동영상편집기"},
    {u"ASPcls", u"스트리밍플레이어"},
    {u"KRMEnglishStudy", u"어학학습기"},
    {u"SDL_app", u"크래용피직스"},
    {u"SudokuClass", u"스도쿠"},
    {u"WCE_TwitterClass", u"Twitter"},
    {u"Smart Reader", u"스마트리더"},
    {u"DaumTvpot.MainWindow", u"Daum tv팟"},
    {u"DAUM_MAP_MAIN", u"Daum 지도"},
    {u"윙버스 서울맛집", u"서울 맛집"},
    {u"네이버 블로그", u"네이버 블로그"},
    {u"네이버 웹툰", u"네이버 웹툰"},
    {u"PANGYAWM", u"팡야"},
    {u"Asphalt 4 !", u"아스팔트4"},
    {u"GENERALWINCECLIENT", u"2009프로야구"},
    {u"Brain Challenge 2", u"두뇌게임2"},
    {u"미니게임천국4", u"미니게임천국4"},
    {u"Simpsons2Cls", u"심슨가족"},
    {u"SmartMemo", u"스마트 메모"},
    {u"AudioNote", u"녹음"},
    {u"나만의 햅틱", u"나만의 햅틱"},
};

// Size in wide characters of the name buffers and of the helper's command line.
constexpr size_t kTextChars = 260;
// Up to 20 polls of 500 ms, about 10 seconds, are spent waiting on each program asked to close.
constexpr int kClosePolls = 20;
constexpr DWORD kClosePollMs = 500;
constexpr DWORD kManagerPauseMs = 500;
// The manager window is polled every 50 ms, up to 200 times.
constexpr int kManagerWindowWaitMs = 10000;

// The process name, as given and widened. It names the mapping, the window looked for and the
// known-app lookups.
std::string g_processName;
std::u16string g_wideProcessName;
HINSTANCE g_instance = nullptr;
// Held from checkSingleInstance until releaseStartupResources, so the name stays taken while this
// host runs.
HANDLE g_instanceMapping = nullptr;
bool g_comStarted = false;

// The first call measures the length including the terminator, and the result drops it. "ab"
// measures 3 and yields 2 characters; any failure yields empty text.
std::u16string widen(const char* text) {
  if (!text) return std::u16string();
  int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::u16string();
  std::u16string out(static_cast<size_t>(n), u'\0');
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n) <= 0) return std::u16string();
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

// At most capacity - 1 characters are copied, and the buffer always ends in a terminator. A
// capacity of 0 writes nothing.
void copyCut(char16_t* buffer, size_t capacity, const std::u16string& text) {
  if (!buffer || capacity == 0) return;
  size_t n = text.size() < capacity - 1 ? text.size() : capacity - 1;
  std::memcpy(buffer, text.data(), n * sizeof(char16_t));
  buffer[n] = u'\0';
}

std::u16string cut(const std::u16string& text, size_t chars) { return text.size() < chars ? text : text.substr(0, chars); }

// The handset model: the OEM information, at most 40 wide characters.
std::u16string handsetModel() {
  char16_t model[40 + 1] = {0};
  // 80 bytes is 40 wide characters, so the 41st slot stays free for the terminator forced below.
  if (!SystemParametersInfoW(SPI_GETOEMINFO, 80, model, 0)) return std::u16string();
  model[40] = u'\0';
  return model;
}

const KnownApp* knownApp(const char16_t* id) {
  if (!id) return nullptr;
  std::u16string s(id);
  for (const KnownApp& a : kAppDisplayNameTable)
    if (s == a.id) return &a;
  return nullptr;
}

// Both handles are closed at once, so the started program is not waited for or tracked.
bool startProgram(const std::u16string& path, const std::u16string& commandLine) {
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(path.c_str(), commandLine.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info))
    return false;
  if (info.hProcess) CloseHandle(info.hProcess);
  if (info.hThread) CloseHandle(info.hThread);
  return true;
}

// The manager is started when its window is missing; a manager that shows its window still has to take
// connections before the platform can start, so the wait goes on until it does (bounded).
void ensureManager() {
  // A manager window already present means no start and no wait.
  if (FindWindowW(u"VARNAPPMGR", u"AppMgr")) return;
  char16_t root[kTextChars + 8];
  getInstallRoot(root, sizeof root / sizeof root[0]);
  startProgram(std::u16string(root) + u"\\system\\ambroker\\ambroker.exe", u"");
  Sleep(kManagerPauseMs);
  // After the 500 ms pause, polls run until the window appears or the bound is reached.
  // VARN_EnsureAppManager is still called either way.
  for (int waited = 0; waited < kManagerWindowWaitMs && !FindWindowW(u"VARNAPPMGR", u"AppMgr"); waited += 50) Sleep(50);
  VARN_EnsureAppManager(VARN_MANAGER_WAIT_MS);
}

void debugLine(const std::string& text) { OutputDebugStringW(widen(text.c_str()).c_str()); }

}  // namespace

void setStartupProcessName(const char* name) {
  g_processName = name ? name : "";
  g_wideProcessName = widen(g_processName.c_str());
}

// The registry text is read as at most 256 wide characters. A failed read or a non-string value
// counts as empty, and a lone backslash is also made empty. "\\VARN" is then appended, so an empty
// value gives "\\VARN" and "\\Storage" gives "\\Storage\\VARN".
void getInstallRoot(char16_t* buffer, size_t capacity) {
  char16_t value[256 + 1] = {0};
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", 0, 0, &key) == ERROR_SUCCESS) {
    DWORD type = 0, size = sizeof value - sizeof(char16_t);
    if (RegQueryValueExW(key, u"PATH", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
      value[0] = u'\0';
    value[256] = u'\0';
    RegCloseKey(key);
  }
  std::u16string root = value;
  if (root == u"\\") root.clear();
  copyCut(buffer, capacity, root + u"\\VARN");
}

void getAppDisplayName(const char16_t* id, char16_t* buffer, size_t capacity) {
  if (const KnownApp* a = knownApp(id)) copyCut(buffer, capacity, a->displayName);
}

// Answers 1, with the app's display name in the buffer, only for a known app with a nonzero limit
// when available physical memory is at or below that limit. Otherwise it answers 0 and leaves the
// buffer alone.
int checkAppMemory(const char16_t* id, char16_t* buffer, size_t capacity) {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  const KnownApp* a = knownApp(id);
  if (!a || a->refusedAtOrBelow == 0 || status.dwAvailPhys > a->refusedAtOrBelow) return 0;
  copyCut(buffer, capacity, a->displayName);
  return 1;
}

int runMessageBoxHelper(const char16_t* title, const char16_t* text, int kind, bool wait) {
  // The helper's command line joins title, text and kind with underscores. Kind 0 ends in
  // "_확인_취소", and any other kind ends in "_확인_0"; kind 3, for example, gives "..._3_확인_0".
  std::u16string line = u"1_VARNApp_" + std::u16string(title ? title : u"") + u"_" + std::u16string(text ? text : u"") +
                        u"_" + widen(std::to_string(kind).c_str()) + u"_확인_" + (kind == 0 ? u"취소" : u"0");
  if (!startProgram(u"\\Windows\\MsgBox.exe", cut(line, kTextChars - 1))) return 2;
  // Without waiting, or when the helper cannot start, the answer is 2.
  if (!wait) return 2;
  static const char16_t* const kEvents[] = {u"VARNApp/Button1", u"VARNApp/Button2", u"VARNApp/Cancel",
                                            u"VARNApp/Timeout"};
  HANDLE events[4] = {};
  // Named auto-reset events, so the helper process can signal the one matching its outcome. If any
  // cannot be made, those made are closed and the answer is 2.
  for (int i = 0; i < 4; ++i) events[i] = CreateEventW(nullptr, FALSE, FALSE, kEvents[i]);
  for (HANDLE e : events)
    if (!e) {
      for (HANDLE h : events)
        if (h) CloseHandle(h);
      return 2;
    }
  DWORD which = WaitForMultipleObjects(4, events, FALSE, INFINITE);
  for (HANDLE e : events) CloseHandle(e);
  // The first signalled event decides: the first button or the timeout gives 1, and the second
  // button or cancel gives 2.
  return which == WAIT_OBJECT_0 || which == WAIT_OBJECT_0 + 3 ? 1 : 2;
}

int closeKnownPrograms() {
  // Only a known app checks for other programs; any other process answers 1 at once.
  if (!knownApp(g_wideProcessName.c_str())) return 1;
  int found = 0;
  const char16_t* last = nullptr;
  for (const KnownProgram& p : kKnownProgramTable)
    if (FindWindowW(p.windowClass, nullptr)) ++found, last = p.displayName;
  if (found == 0) return 1;
  // An open "Dialog" window titled with this process's name answers 0 without asking.
  if (FindWindowW(u"Dialog", g_wideProcessName.c_str())) return 0;
  char16_t own[kTextChars] = {0};
  getAppDisplayName(g_wideProcessName.c_str(), own, kTextChars);
  // One program found is named alone. Several give the last one's name and the count.
  std::u16string question =
      found == 1 ? std::u16string(own) + u" 실행을 위해 " + last + u" 을(를) 종료합니다"
                 : std::u16string(own) + u" 실행을 위해 " + last + u" 포함 실행중인 프로그램 " +
                       widen(std::to_string(found).c_str()) + u"개를 종료합니다";
  // Any answer but 1 refuses the start. After 1, each open program gets a close request and a
  // bounded wait, and the start goes on whether or not it closed.
  if (runMessageBoxHelper(own, cut(question, kTextChars - 1).c_str(), 0, true) != 1) return 0;
  for (const KnownProgram& p : kKnownProgramTable) {
    HWND w = FindWindowW(p.windowClass, nullptr);
    if (!w) continue;
    PostMessageW(w, WM_CLOSE, 0, 0);
    for (int i = 0; i < kClosePolls && FindWindowW(p.windowClass, nullptr); ++i) Sleep(kClosePollMs);
  }
  return 1;
}

int checkSingleInstance(HINSTANCE instance, int) {
  std::u16string model = handsetModel();
  g_instance = instance;
  // Remembered so releaseStartupResources uninitialises COM only when it was started here.
  g_comStarted = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
  if (HMODULE shell = LoadLibraryW(u"aygshell.dll")) {
    typedef int (*Ordinal9)(void);
    if (auto prepare = reinterpret_cast<Ordinal9>(GetProcAddress(shell, reinterpret_cast<LPCSTR>(9)))) prepare();
  }
  // A 4-byte mapping named after the process. A second instance finds it already existing, brings
  // the first one's window forward and refuses the start.
  HANDLE mapping =
      CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4, g_wideProcessName.c_str());
  if (mapping && GetLastError() == ERROR_ALREADY_EXISTS) {
    if (HWND first = FindWindowW(g_wideProcessName.c_str(), nullptr))
      SetForegroundWindow(reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(first) | 1));
    CloseHandle(mapping);
    return 0;
  }
  g_instanceMapping = mapping;
  if (model == u"X1i") {
    HKEY key = nullptr;
    DWORD angle = 0, size = sizeof angle, type = 0;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI\\Rotation", 0, 0, &key) == ERROR_SUCCESS) {
      if (RegQueryValueExW(key, u"Angle", nullptr, &type, reinterpret_cast<BYTE*>(&angle), &size) != ERROR_SUCCESS ||
          type != REG_DWORD)
        angle = 0;
      RegCloseKey(key);
    }
    // On that model a rotation of 270 shows the notice and refuses the start. The mapping made
    // above remains held.
    if (angle == 270) {
      std::u16string text = g_wideProcessName + u"는 가로모드를 지원하지 않습니다.슬라이드를 내리고 사용해주세요.";
      MessageBoxW(nullptr, text.c_str(), u"알림", MB_OK);
      return 0;
    }
  }
  return 1;
}

void splitCommandLine(const char16_t* commandLine, int* count, char*** table) {
  std::string narrow;
  if (commandLine) {
    size_t wide = std::char_traits<char16_t>::length(commandLine);
    // The buffer allows two bytes per wide character plus the terminator. The text is kept only up
    // to its first NUL.
    std::string buffer(wide * 2 + 1, '\0');
    int n = WideCharToMultiByte(CP_ACP, 0, commandLine, -1, &buffer[0], static_cast<int>(buffer.size()), nullptr,
                                nullptr);
    if (n > 0) narrow.assign(buffer.c_str());
  }
  splitNarrowCommandLine(narrow.c_str(), narrow.size(), count, table);
}

void releaseStartupResources() {
  if (g_instanceMapping) {
    CloseHandle(g_instanceMapping);
    g_instanceMapping = nullptr;
  }
  if (g_comStarted) {
    CoUninitialize();
    g_comStarted = false;
  }
}

// The order is: process name, memory check, manager, program closing on two handset models, single
// instance, command-line split, core start and main routine. The cleanup that follows runs only
// when all the checks have passed.
int startupWinMain(HINSTANCE instance, LPWSTR commandLine, int show, StartupMainRoutine mainRoutine) {
  char name[256 + 1] = {0};
  if (xcegetprocessname(name, 256) != 0) name[0] = '\0';
  setStartupProcessName(name);
  std::u16string model = handsetModel();

  char16_t display[kTextChars] = {0};
  if (checkAppMemory(g_wideProcessName.c_str(), display, kTextChars)) {
    std::u16string text = u"메모리가 부족하여 " + std::u16string(display) +
                          u" 을(를) 종료합니다. 다른 애플리케이션을 종료한 후 실행하세요.";
    MessageBoxW(nullptr, text.c_str(), u"알림", MB_OK);
    return 0;
  }
  ensureManager();
  if ((model == u"SCH-M710" || model == u"SCH-M715") && closeKnownPrograms() == 0) return 0;
  if (checkSingleInstance(instance, show) == 0) return 0;

  int count = 0;
  char** table = nullptr;
  splitCommandLine(commandLine, &count, &table);
  int exitCode = -1;
  // If the core cannot start, the exit code stays -1 and the main routine is not run.
  if (TKNL_coreInitEx(instance, name) != -1) {
    char** args = table;
    int argc = count;
    // A leading "VARN_EMPTY_" or "VARN_NORMAL_" marker is skipped, so the main routine sees only
    // the real arguments.
    if (argc >= 1 && (std::strcmp(args[0], "VARN_EMPTY_") == 0 || std::strcmp(args[0], "VARN_NORMAL_") == 0))
      ++args, --argc;
    exitCode = mainRoutine ? mainRoutine(argc, args) : 0;
  }
  // Startup resources go first, then the core, then the argument table.
  releaseStartupResources();
  TKNL_coreFinalize();
  freeArgumentTable(table);
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  // Available physical memory is logged at exit.
  debugLine("before die:" + std::to_string(status.dwAvailPhys) + "\n");
  debugLine("#########_________WinMain___________Closed_________################\n");
  return exitCode;
}
