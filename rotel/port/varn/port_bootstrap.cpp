// The port's main window, window procedure, message loop and program end. Everything here runs on the main
// thread: the window procedure is called from the loop's dispatch, and for the create and destroy events from
// inside TWIN_Create and TWIN_Destroy.
#include "port_bootstrap.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "aygshell.h"
#include "jeppl_system.h"
#include "main_window.h"
#include "t_application.h"
#include "t_event.h"
#include "t_window_stack.h"
#include "varn_graphics.h"
#include "varn_kernel.h"
#include "varn_process.h"
#include "varn_status.h"
#include "varn_timer.h"

// Toolkit start and stop around the main window's life, when the program links them in. Declared weak here only,
// so that code calling them elsewhere still links them.
extern "C" int TJEP_Initialize(void) __attribute__((weak));
extern "C" int TJEP_Finalize(void) __attribute__((weak));

namespace {

// Window events without a platform name: the system's close request, the text-entry dialog's cancel message,
// and one event the toolkit never takes.
constexpr uint32_t kEvClose = 16;
// The dialog's cancel message is taken only while the keypad is marked as executing; see the
// window procedure.
constexpr uint32_t kEvTextEntryCancelled = 75;
constexpr uint32_t kEvIgnored = 0x6BC03;
// The byte size of the converted text buffer, terminator included.
constexpr int kTextEntryBuffer = 2048;
// The wait, in milliseconds, between scheduleTerminate and the destroy-and-exit in
// onTerminateTimer.
constexpr int kTerminateDelayMs = 500;

// The one state record of the port. It is set up by the create event, cleared by destroy, and read
// by the accessors at the end of the file.
struct PortState {
  int argc = 0;
  char** argv = nullptr;
  TWIN_Handle window = 0;
  TGC* gc = nullptr;
  TApplication* application = nullptr;
  // This guards pause and resume so each runs only once per switch, whatever number of
  // (de)activation events arrive.
  bool paused = false;
  // Set by the first paint. Event handling repaints dirty areas only after this, so nothing is
  // drawn before the window's first full paint.
  bool painted = false;
};
PortState g_port;

// The text-entry dialog as the rotation handling hides and shows it.
struct TextEntryState {
  // This starts true, so the first rotation while the dialog is open hides it. conversion and
  // sentence hold the input state saved at the hide, so it can be restored at the show.
  bool shown = true;
  DWORD conversion = 0;
  DWORD sentence = 0;
  HWND menuBar = nullptr;
};
TextEntryState g_textEntry;

// Each copied string and then the array is deleted; null entries are harmless. Calling this twice
// is fine, because argv is cleared afterwards.
void freeArguments() {
  if (g_port.argv) {
    for (int i = 0; i < g_port.argc; ++i) delete[] g_port.argv[i];
    delete[] g_port.argv;
  }
  g_port.argv = nullptr;
  g_port.argc = 0;
}

// The strings are deep-copied so they outlive the caller's argv and can be handed to a later
// recreateApplication. argc is stored even when argv is null. The array is zero-filled, so null
// source entries stay null.
void copyArguments(int argc, char** argv) {
  freeArguments();
  g_port.argc = argc;
  g_port.argv = nullptr;
  if (argc < 1 || !argv) return;
  g_port.argv = new char*[static_cast<size_t>(argc)]();
  for (int i = 0; i < argc; ++i) {
    if (!argv[i]) continue;
    size_t n = std::strlen(argv[i]);
    g_port.argv[i] = new char[n + 1];
    std::memcpy(g_port.argv[i], argv[i], n + 1);
  }
}

// The factory is tested as a pointer before the call, so an absent one leaves no application.
// addRef here is balanced by release in dropApplication.
void startApplication() {
  TApplication* app = getPlayerApplication ? getPlayerApplication(g_port.argc, g_port.argv) : nullptr;
  g_port.application = app;
  if (app) {
    app->addRef();
    app->start();
  }
}

// Stops the application object and lets it go.
void dropApplication() {
  // stop runs first. The pointer is then cleared before release, so getApplicationObject already
  // answers null while release runs.
  if (TApplication* app = g_port.application) {
    app->stop();
    g_port.application = nullptr;
    app->release();
  }
}

// This undoes creation in reverse: the application goes before the toolkit's finalize, and the GC
// goes last.
void stopApplication() {
  dropApplication();
  freeArguments();
  if (TJEP_Finalize) TJEP_Finalize();
  if (g_port.gc) {
    TGC_DestroyGC(g_port.gc);
    g_port.gc = nullptr;
  }
}

// painted is set before the paint call, and only when an application exists. The rectangle is in
// window coordinates on screen 0.
void paintApplication(int x, int y, int width, int height) {
  if (!g_port.application) return;
  g_port.painted = true;
  TRectangle area(x, y, width, height);
  g_port.application->paint(0, &area);
}

// Nothing happens without an application or while already paused.
void pauseApplication(intptr_t p1, intptr_t p2) {
  if (g_port.paused || !g_port.application) return;
  g_port.application->pause(p1, p2);
  g_port.paused = true;
}

// After resuming, the dirty regions collected while paused are repainted.
void resumeApplication(intptr_t p1, intptr_t p2) {
  if (!g_port.paused || !g_port.application) return;
  g_port.application->resume(p1, p2);
  g_port.paused = false;
  g_port.application->repaintDirty();
}

// The platform handle is the native window handle value itself.
HWND nativeWindow(TWIN_Handle w) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(w)); }

// This takes the signed halves of a packed parameter. 0x01400020 gives low 32 and high 320; paint
// events pack x and y in p1, and width and height in p2.
int16_t low16(intptr_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) & 0xFFFF); }
int16_t high16(intptr_t v) { return static_cast<int16_t>(static_cast<uint32_t>(v) >> 16); }

// The answer is false when the status query fails. The buffer's last byte is forced to a
// terminator before comparing.
bool vendorIs(const char* vendor) {
  char buffer[128] = {0};
  if (TSS_GetSystemStatus("DEV_SYSTEM", "VENDOR", buffer, sizeof buffer) != 1) return false;
  buffer[sizeof buffer - 1] = '\0';
  return std::strcmp(buffer, vendor) == 0;
}

// Wide text of at most `bytes` bytes (ended early by a terminator) to code page 949 in `out`, cut to what the
// buffer holds without splitting a character.
void wideToKeypadText(const char16_t* text, uint32_t bytes, char* out, int capacity) {
  out[0] = '\0';
  if (!text) return;
  const int room = capacity - 1;
  int n = 0;
  const uint32_t units = bytes / 2;
  while (static_cast<uint32_t>(n) < units && n < room && text[n]) ++n;
  while (n > 0) {
    if (text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;  // a pair the cut divided
    if (n == 0) return;
    int need = WideCharToMultiByte(949, 0, text, n, nullptr, 0, nullptr, nullptr);
    if (need <= 0) return;
    if (need <= room) {
      int written = WideCharToMultiByte(949, 0, text, n, out, room, nullptr, nullptr);
      out[written > 0 ? written : 0] = '\0';
      return;
    }
    int excess = need - room;  // every character takes one or two bytes
    n -= excess / 2 > 0 ? excess / 2 : 1;
  }
}

// The text-entry dialog sends its text to the main window; another program's copy data is no text entry.
// The store build paints the next frame without flushing it instead of invalidating the window.
void takeTextEntry(TWIN_Handle window, intptr_t sender, intptr_t record, bool flushNextPaint = true) {
  const auto* data = reinterpret_cast<const TWIN_CopyData*>(record);
  DWORD senderProcess = 0;
  HWND from = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(sender)));
  bool own = from && GetWindowThreadProcessId(from, &senderProcess) && senderProcess == GetCurrentProcessId();
  if (data && own && JEPPL_isKeypadExecuted()) {
    char* text = static_cast<char*>(JEPPL_memCallocApp(kTextEntryBuffer));
    if (text) {
      wideToKeypadText(static_cast<const char16_t*>(data->pointer), data->size, text, kTextEntryBuffer);
      JEPPL_setKeypadExecuted(0);
      JEPPL_setKeypadStr(text);
      sendKeypadTextEvent();
      JEPPL_memFreeApp(text);
    }
  }
  if (flushNextPaint)
    InvalidateRect(nativeWindow(window), nullptr, FALSE);
  else
    paintWithoutFlush();
}

// Nothing is sent without an application; the key goes to dispatchEvent as a keypad event.
void sendKeypadEvent(JepKeyValue key) {
  TApplication* app = g_port.application;
  if (!app) return;
  TEvent e;
  e.setKeypadEvent(key);
  app->getWindowStack(0);
  app->dispatchEvent(&e);
}

// Destroying the window first runs the destroy handling, which stops the application, before the
// kernel exits.
void onTerminateTimer(THandle, intptr_t) {
  if (g_port.window) TWIN_Destroy(g_port.window);
  TKNL_Exit();
}

// The rotation: the text-entry dialog (when one is open) hides with its input panel, or comes back with it.
void onRotation() {
  // The foreground window is read before anything is hidden or shown. It is invalidated at the end
  // even when no dialog is open.
  HWND foreground = GetForegroundWindow();
  HWND dialog = nativeTextEntryWindow ? nativeTextEntryWindow() : nullptr;
  if (JEPPL_isKeypadExecuted() && dialog) {
    HWND sipButton = FindWindowW(u"MS_SIPBUTTON", nullptr);
    // On hiding, the input's conversion state is saved and the menu bar remembered before the
    // windows and input panel go away. Showing reverses this and restores the saved state after
    // the dialog is visible again.
    if (g_textEntry.shown) {
      HIMC context = ImmGetContext(dialog);
      ImmGetConversionStatus(context, &g_textEntry.conversion, &g_textEntry.sentence);
      ImmReleaseContext(dialog, context);
      HWND menuBar = SHFindMenuBar(dialog);
      if (sipButton) ShowWindow(sipButton, SW_HIDE);
      if (menuBar) ShowWindow(menuBar, SW_HIDE);
      g_textEntry.menuBar = menuBar;
      ShowWindow(dialog, SW_HIDE);
      SipShowIM(SIPF_OFF);
      g_textEntry.shown = false;
    } else {
      ShowWindow(dialog, SW_SHOW);
      SipShowIM(SIPF_ON);
      if (sipButton) ShowWindow(sipButton, SW_SHOW);
      if (g_textEntry.menuBar) ShowWindow(g_textEntry.menuBar, SW_SHOW);
      g_textEntry.menuBar = nullptr;
      HIMC context = ImmGetContext(dialog);
      ImmSetConversionStatus(context, g_textEntry.conversion, g_textEntry.sentence);
      ImmReleaseContext(dialog, context);
      g_textEntry.conversion = g_textEntry.sentence = 0;
      g_textEntry.shown = true;
    }
  }
  if (foreground) InvalidateRect(foreground, nullptr, FALSE);
}

}  // namespace

// The arguments are copied first, because the create event runs inside TWIN_Create and starts the
// application with them. The window covers the whole of display 0. The zeroed descriptor keeps the
// cut title terminated. The answer is 1, or 0 with the arguments freed.
int createMainWindow(int argc, char** argv, int, const char* title) {
  copyArguments(argc, argv);
  TGRP_DisplayInfo display{};
  TGRP_GetDisplayInfo(0, &display);
  TWIN_Desc desc{};
  desc.parent = 0;
  desc.x = 0;
  desc.y = 0;
  desc.width = display.width;
  desc.height = display.height;
  desc.flags = 5;
#ifdef ROTEL_STORE_BUILD
  desc.callback = storeWindowProc;
#else
  desc.callback = playerWindowProc;
#endif
  std::strncpy(desc.title, title ? title : "Application", sizeof desc.title - 1);
  TWIN_Handle window = TWIN_Create(&desc);
  if (!window) {
    freeArguments();
    return 0;
  }
  TWIN_ShowIndicator(window, 1);
  return 1;
}

// Orientation messages go only to the rotation handling and are never dispatched. Any other
// message the window does not take (an answer other than 1) gets default processing.
void runMessageLoop() {
  TKNL_Msg e;
  while (TKNL_GetMessage(&e)) {
    if (e.code == TKNL_EV_ORIENTATION) {
      onRotation();
      continue;
    }
    if (TWIN_DispatchMessage(&e) != 1) TKNL_ProcessDefaultMessage(&e);
  }
}

// *closed starts false. Without an earlier holder of the name, the new mutex is returned. With
// one, and a message given, the handle is closed, *closed is set and the message is shown; in both
// cases the kernel is told to exit.
HANDLE ensureSingleInstance(const char16_t* name, const char16_t* message, bool* closed) {
  if (closed) *closed = false;
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
  if (!mutex) return nullptr;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return mutex;
  if (message) {
    CloseHandle(mutex);
    if (closed) *closed = true;
    MessageBoxW(nullptr, message, u"Morvane", MB_OK);
  }
  TKNL_Exit();
  return mutex;
}

// If the vendor can be read and is neither "SE" nor "HT", nothing changes; an unreadable vendor
// goes on. On model "13", the .mp3d source filter is copied to .mp3. If .mp3d cannot be opened,
// nothing changes. If the read fails or .mp3 cannot be opened, the general path runs. That path
// leaves an existing .mp3 key alone and otherwise creates it with a fixed filter.
void setupDeviceMediaTypes() {
  char vendor[128] = {0};
  if (TSS_GetSystemStatus("DEV_SYSTEM", "VENDOR", vendor, sizeof vendor) == 1) {
    vendor[sizeof vendor - 1] = '\0';
    if (std::strcmp(vendor, "SE") != 0 && std::strcmp(vendor, "HT") != 0) return;
  }
  char model[64] = {0};
  // The comma expression forces the model terminator only after a successful read, and before the
  // comparison.
  if (TSS_GetSystemStatus("DEV_SYSTEM", "MODEL", model, sizeof model) == 1 && (model[63] = '\0', 1) &&
      std::strcmp(model, "13") == 0) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Media Type\\Extensions\\.mp3d", 0, 0, &key) != ERROR_SUCCESS) return;
    BYTE filter[128];
    DWORD size = sizeof filter, type = 0;
    bool read = RegQueryValueExW(key, u"Source Filter", nullptr, &type, filter, &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    HKEY mp3 = nullptr;
    if (read && RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Media Type\\Extensions\\.mp3", 0, 0, &mp3) == ERROR_SUCCESS) {
      RegSetValueExW(mp3, u"Source Filter", 0, REG_SZ, filter, size);
      RegCloseKey(mp3);
      return;
    }
  }
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Media Type\\Extensions\\.mp3", 0, 0, &key) == ERROR_SUCCESS) {
    RegCloseKey(key);
    return;
  }
  DWORD disposition = 0;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, u"Media Type\\Extensions\\.mp3", 0, nullptr, 0, 0, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return;
  static const char16_t kFilter[] = u"{2CB115C3-C92A-489e-95FB-02B1358D4C30}";
  // The stored size counts the characters without the terminator, two bytes each.
  RegSetValueExW(key, u"Source Filter", 0, REG_SZ, reinterpret_cast<const BYTE*>(kFilter),
                 static_cast<DWORD>((sizeof kFilter / sizeof kFilter[0] - 1) * sizeof(char16_t)));
  RegCloseKey(key);
}

int playerWindowProc(TWIN_Handle window, uint32_t code, intptr_t p1, intptr_t p2) {
  switch (code) {
    // The state is reset for this window. The toolkit is initialised before the application
    // starts, and one full-display paint follows, which also sets painted.
    case TKNL_EV_CREATE: {
      g_port.window = window;
      g_port.gc = TGC_CreateGC(window);
      g_port.application = nullptr;
      g_port.paused = g_port.painted = false;
      setMainWindowHandle(nativeWindow(window));
      if (TJEP_Initialize) TJEP_Initialize();
      TWIN_Show(window);
      startApplication();
      TGRP_DisplayInfo display{};
      TGRP_GetDisplayInfo(0, &display);
      paintApplication(0, 0, display.width, display.height);
      return 0;
    }
    // The application is stopped for any destroyed window; the main handle is cleared only when it
    // is this one.
    case TWIN_EV_DESTROY:
      stopApplication();
      if (g_port.window == window) {
        g_port.window = 0;
        setMainWindowHandle(nullptr);
      }
      return 0;
    case TWIN_EV_PAINT:
      paintApplication(low16(p1), high16(p1), low16(p2), high16(p2));
      return 0;
    case TWIN_EV_SET_FOCUS:
    case TWIN_EV_MOVE:
      return 0;
    case TWIN_EV_COPY_DATA:
      takeTextEntry(window, p1, p2);
      return 0;
    // Only a p1 of 1 ends the process; other sizes are ignored.
    case TWIN_EV_SIZE:
      if (p1 == 1) JEPPL_procTerminate();
      return 0;
    case TWIN_EV_DEACTIVATED:
      pauseApplication(p1, p2);
      return 0;
    case TWIN_EV_ACTIVATED:
      resumeApplication(p1, p2);
      return 0;
    // For vendor "SE" the window is destroyed and the kernel exits at once; otherwise the code is
    // passed to event conversion like any other.
    case kEvClose:
      if (vendorIs("SE")) {
        TWIN_Destroy(window);
        TKNL_Exit();
        return 0;
      }
      return convertPlatformEvent(code, p1, p2);
    // The keypad flag is cleared before the cancel event, so one dialog cannot report twice.
    case kEvTextEntryCancelled:
      if (JEPPL_isKeypadExecuted()) {
        JEPPL_setKeypadExecuted(0);
        sendKeypadCancelEvent();
      }
      return 0;
    default:
      return convertPlatformEvent(code, p1, p2);
  }
}

// Three key codes starting at KEY_DOWN and five listed touch codes become events; a touch move at
// (7, 0) is dropped. Dirty areas are repainted after dispatch once the first paint has happened.
// An END key-up the application did not use ends the process. The answer is 1 when used.
int convertPlatformEvent(uint32_t code, intptr_t p1, intptr_t) {
  if (code == kEvIgnored) return 0;
  TEvent e;
  bool made = false;
  if (code >= TKNL_EV_KEY_DOWN && code <= TKNL_EV_KEY_DOWN + 2) {
    made = e.setPlatformKeyEvent(static_cast<int>(code), static_cast<int>(p1));
  } else if (code == 513 || code == 514 || code == 515 || code == 519 || code == 520) {
    made = e.setPlatformTouchEvent(static_cast<int>(code), static_cast<int32_t>(p1));
    if (made && e.getTouchEventType() == TEvent::TOUCH_MOVED && e.getPoint() == CJepPoint(7, 0)) made = false;
  }
  bool used = false;
  if (made && g_port.application) used = g_port.application->dispatchEvent(&e);
  if (made && g_port.application && g_port.painted) g_port.application->repaintDirty();
  if (!used && code == TKNL_EV_KEY_UP && p1 == TWIN_KEY_END) JEPPL_procTerminate();
  return used ? 1 : 0;
}

#ifdef ROTEL_STORE_BUILD
// Copy data suppresses the next flush instead of invalidating, and close ends the process through
// the toolkit. The listed lifecycle events share the player's handling, and everything else goes
// to doHandleEvent.
int storeWindowProc(TWIN_Handle window, uint32_t code, intptr_t p1, intptr_t p2) {
  switch (code) {
    case TWIN_EV_COPY_DATA:
      takeTextEntry(window, p1, p2, false);
      return 0;
    case kEvClose:
      JEPPL_procTerminate();
      return 0;
    case TKNL_EV_CREATE:
    case TWIN_EV_DESTROY:
    case TWIN_EV_PAINT:
    case TWIN_EV_SET_FOCUS:
    case TWIN_EV_MOVE:
    case TWIN_EV_SIZE:
    case TWIN_EV_DEACTIVATED:
    case TWIN_EV_ACTIVATED:
    case kEvTextEntryCancelled:
      return playerWindowProc(window, code, p1, p2);
    default:
      return doHandleEvent(code, p1, p2) ? 1 : 0;
  }
}

// Unlike convertPlatformEvent, codes that are neither key nor touch are sent on as raw events. Key
// -20 becomes the locked OEM key with character 236 (its low byte). Dirty areas are repainted
// after any dispatch once painted, used or not.
bool doHandleEvent(uint32_t code, intptr_t p1, intptr_t p2) {
  constexpr int kLockedOemKey = -20;
  TEvent e;
  if (code == kEvIgnored) return false;
  if (code >= TKNL_EV_KEY_DOWN && code <= TKNL_EV_KEY_DOWN + 2) {
    int platformKey = static_cast<int>(p1);
    if (platformKey == kLockedOemKey)
      e.setKeyEvent(static_cast<TEvent::KeyEventType>(code - TKNL_EV_KEY_DOWN), JEP_KEY_LOCKED_OEM,
                    static_cast<unsigned char>(platformKey & 0xFF));
    else if (!e.setPlatformKeyEvent(static_cast<int>(code), platformKey))
      return false;
  } else if (e.setPlatformTouchEvent(static_cast<int>(code), static_cast<int32_t>(p1))) {
    if (e.getTouchEventType() == TEvent::TOUCH_MOVED && e.getPoint() == CJepPoint(7, 0)) return false;
  } else {
    e.setRawEvent(static_cast<int>(code), p1, p2);
  }
  TApplication* app = g_port.application;
  bool used = app && app->dispatchEvent(&e);
  if (app && g_port.painted) app->repaintDirty();
  if (!used && code == TKNL_EV_KEY_UP && p1 == TWIN_KEY_END) {
    JEPPL_procTerminate();
    std::fputs("doHandleEvent() JEPPL_procTerminate() end\n", stdout);
  }
  std::fputs("doHandleEvent() end\n", stdout);
  return used;
}
#endif

void sendKeypadTextEvent() { sendKeypadEvent(JEP_KEY_KEYPAD_DONE); }
void sendKeypadCancelEvent() { sendKeypadEvent(JEP_KEY_KEYPAD_CANCEL); }

TApplication* getApplicationObject() { return g_port.application; }

// Each supported type becomes a fresh event: a key press, a touch-down at the unpacked point, or a
// media or component event carrying the parameter. Other types, or no application, answer false.
bool dispatchApplicationEvent(int type, intptr_t parameter) {
  TApplication* app = g_port.application;
  if (!app) return false;
  TEvent e;
  switch (type) {
    case TEvent::KEY_EVENT: e.setKeyEvent(TEvent::KEY_PRESSED, static_cast<JepKeyValue>(parameter), 0); break;
    case TEvent::TOUCH_EVENT:
      e.setTouchEvent(TEvent::TOUCH_DOWN, TEvent::unpackPoint(static_cast<int32_t>(parameter)));
      break;
    case TEvent::MEDIA_EVENT: e.setMediaEvent(0, parameter, nullptr); break;
    case TEvent::COMPONENT_EVENT: e.setComponentEvent(nullptr, 0, parameter); break;
    default: return false;
  }
  return app->dispatchEvent(&e);
}

// The arguments kept since createMainWindow are passed to the new application.
bool recreateApplication() {
  dropApplication();
  startApplication();
  return g_port.application != nullptr;
}

// The window stack is asked to skip its next flush, so the next paint draws without showing.
void paintWithoutFlush() {
  TWindowStack* stack = g_port.application ? g_port.application->getWindowStack(0) : nullptr;
  if (stack) stack->suppressNextFlush();
}

int getApplicationId(int pid, char* appId) { return TKNL_GetAppID(pid, appId); }
TGC* getWindowGC() { return g_port.gc; }
TWIN_Handle getPlatformMainWindow() { return g_port.window; }

// The answer is the platform's timer handle; onTerminateTimer runs after the delay.
intptr_t scheduleTerminate() {
  return static_cast<intptr_t>(TTM_SetTimer(kTerminateDelayMs, 1, onTerminateTimer, 0));
}

// The process handle asked for is closed at once, so the calendar is only started, never waited
// for. The answer is -1 when the shell refuses, else 1.
int startCalendar() {
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = u"\\Windows\\calendar.exe";
  info.lpParameters = u"";
  info.nShow = SW_SHOWNORMAL;
  if (!ShellExecuteExW(&info)) return -1;
  if (info.hProcess) CloseHandle(info.hProcess);
  return 1;
}

// Only web addresses go to the shell, whole and as the one file it opens: anything else could name a program.
bool openUrl(const char* url) {
  if (!url || (std::strncmp(url, "http://", 7) != 0 && std::strncmp(url, "https://", 8) != 0)) return false;
  // Any control byte, such as a newline or tab, refuses the whole address.
  for (const char* p = url; *p; ++p)
    if (static_cast<unsigned char>(*p) < 0x20) return false;
  // The conversion counts the terminator, so the string's last unit is the terminator. The answer
  // is true once the shell has been asked, whatever it answers.
  int n = MultiByteToWideChar(949, 0, url, -1, nullptr, 0);
  if (n <= 0) return false;
  std::u16string wide(static_cast<size_t>(n), u'\0');
  if (MultiByteToWideChar(949, 0, url, -1, &wide[0], n) <= 0) return false;
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.lpFile = wide.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
  return true;
}
