// The toolkit's system interface in this port: mostly the port's own back-ends and fixed answers.
#include "jeppl_system.h"

#include <cstring>
#include <string>

#include "jeppl_cstdlib.h"
#include "main_window.h"
#include "port_bootstrap.h"
#include "varn_process.h"

namespace {

// The media back-end tests put in place of the empty one; null in the program.
JepplMediaBackend* g_media = nullptr;

// Size of the stored keypad text, terminator included.
constexpr int kKeypadText = 2048;
constexpr int kResName = 512;
// Upper bound on the length handed to the native dialog, whatever the toolkit asks for.
constexpr int kMaxKeypadLength = 1000;

// Where the assertion lines say they come from.
constexpr const char* kSystemSource = "jeppl_system.cpp";
// Fixed tag: every assertion line names this source and number, not the failing assertion's
// location.
constexpr int kSystemLine = 21;

// Returned until JEPPL_setFrameworkResName replaces it; always kept terminated.
char g_resName[kResName] = "resources/mrxs30.res";
// Holds only 0 or 1.
unsigned char g_keypadShown = 0;
TComponent* g_keypadOwner = nullptr;
// Changes only while an owner is set; it keeps its last value after the owner is cleared.
int g_keypadHeight = 0;
char g_keypadText[kKeypadText];

}  // namespace

extern "C" {

// Prints the prefix and the message as two separate debugPrint calls, each reusing the shared
// console buffer. The function always answers 0.
int JEPPL_debugShowAssertMessage(const char* text) {
  debugPrint("[%s:%d] ", kSystemSource, kSystemLine);
  debugPrint("JEP_ASSERT: %s\n", text);
  return 0;
}

int64_t JEPPL_timeGetCurrentMsec(void) { return portClockMs(); }
// Ignores the handle; JEPPL_procGetCurrentHandle answers with the process ID regardless.
void JEPPL_procSetCurrentHandle(intptr_t) {}
int JEPPL_procGetCurrentHandle(void) { return TKNL_GetProcessID(); }
intptr_t JEPPL_procTerminate(void) { return scheduleTerminate(); }
void JEPPL_setCurrentAppAddress(TApplication*) {}
TApplication* JEPPL_getCurrentAppAddress(void) { return getApplicationObject(); }
// The command text is ignored: every call starts the calendar.
int JEPPL_procExecute(const char*) { return startCalendar(); }
bool JEPPL_browse(const char* url) { return openUrl(url); }

// Null keeps the current name. Zeroing first and copying at most 511 bytes leaves the name always
// terminated; a longer name is cut to 511 bytes.
void JEPPL_setFrameworkResName(const char* name) {
  if (!name) return;
  std::memset(g_resName, 0, sizeof g_resName);
  std::strncpy(g_resName, name, sizeof g_resName - 1);
}

const char* JEPPL_getFrameworkResName(void) { return g_resName; }

// Only the low byte counts: 1 and 0x101 both mark the keypad shown, while 2 or 0 clear it.
void JEPPL_setKeypadExecuted(int flag) { g_keypadShown = (flag & 0xFF) == 1 ? 1 : 0; }
bool JEPPL_isKeypadExecuted(void) { return g_keypadShown == 1; }

// Copies min(size, 2048) bytes as they lie and adds no terminator. A size shorter than the text
// therefore yields an unterminated prefix, for example 10 bytes of a 20-byte text.
void JEPPL_getKeypadStr(char* buffer, int size) {
  if (!buffer || size <= 0) return;
  std::memcpy(buffer, g_keypadText, static_cast<size_t>(size < kKeypadText ? size : kKeypadText));
}

// Null clears the text. The copy stops at 2,047 bytes so the last byte stays zero.
void JEPPL_setKeypadStr(const char* text) {
  std::memset(g_keypadText, 0, sizeof g_keypadText);
  if (text) std::strncpy(g_keypadText, text, sizeof g_keypadText - 1);
}

// showOemKeypadDialog is a weak symbol, so its address is null when no program links it in, and
// the call answers 0. Kinds 1 and 5 open a password entry. Otherwise one of two fixed titles is
// chosen by whether modeFlags is exactly 0x40000000.
int JEPPL_showOemKeypad(int kind, int, int modeFlags, int maxLength, const char*, const char* initialText) {
  if (!showOemKeypadDialog) return 0;
  bool password = kind == 1 || kind == 5;
  const char* title = password ? "비밀번호 입력" : modeFlags == 0x40000000 ? "숫자 입력" : "문자 입력";
  // Static: the buffer outlives the call, and every call overwrites it.
  static char narrowTitle[32];
  // The titles are the Korean code page's text, as every narrow text of the toolkit.
  int n = MultiByteToWideChar(CP_UTF8, 0, title, -1, nullptr, 0);
  // Keeps at least one character, so c_str() stays valid even when the UTF-8 conversion fails.
  std::u16string wide(n > 0 ? static_cast<size_t>(n) : 1, u'\0');
  if (n > 0) MultiByteToWideChar(CP_UTF8, 0, title, -1, &wide[0], n);
  // A title that does not fit the 32 bytes makes the conversion fail, so the title is left empty
  // rather than cut.
  if (WideCharToMultiByte(949, 0, wide.c_str(), -1, narrowTitle, sizeof narrowTitle, nullptr, nullptr) <= 0)
    narrowTitle[0] = '\0';
  // For example, a maxLength of 5000 reaches the dialog as 1000. The keypad-shown flag is set only
  // when the dialog reports success.
  if (!showOemKeypadDialog(modeFlags, password, maxLength > kMaxKeypadLength ? kMaxKeypadLength : maxLength,
                           narrowTitle, initialText))
    return 0;
  JEPPL_setKeypadExecuted(1);
  return 1;
}

void JEPPL_setKeypadOwner(TComponent* owner) { g_keypadOwner = owner; }
TComponent* JEPPL_getKeypadOwner(void) { return g_keypadOwner; }

// Ignored while no owner is set.
void JEPPL_setKeypadHeight(int height) {
  if (g_keypadOwner) g_keypadHeight = height;
}

int JEPPL_getKeypadHeight(void) { return g_keypadHeight; }

// A buffer under 4 bytes, or null, comes back untouched. Otherwise the whole buffer is zeroed and
// its first four bytes become asterisks.
char* JEPPL_getDevicePasswordStr(char* buffer, int size) {
  if (!buffer || size < 4) return buffer;
  std::memset(buffer, 0, static_cast<size_t>(size));
  std::memcpy(buffer, "****", 4);
  return buffer;
}

// Fixed answers describing this port; none of them consults the handset.
bool JEPPL_isSupportOemKeypad(void) { return true; }
bool JEPPL_isSupportQwertyKeypad(void) { return false; }
bool JEPPL_isSupportFullKeypad(void) { return true; }
bool JEPPL_isSupportOemIMEEvent(void) { return false; }
void JEPPL_setCursorPosition(int) {}
int JEPPL_getCursorPosition(void) { return 0; }
int JEPPL_getFolderStatus(void) { return -1; }
bool JEPPL_isKeyDevice(void) { return false; }
bool JEPPL_isTouchDevice(void) { return false; }

// Does nothing without a main window or a text. The title goes through the same two-pass
// conversion from code page 949 as the console text.
void JEPPL_setWindowTitle(const char* text) {
  HWND window = getMainWindowHandle();
  if (!window || !text) return;
  int n = MultiByteToWideChar(949, 0, text, -1, nullptr, 0);
  if (n <= 0) return;
  std::u16string wide(static_cast<size_t>(n), u'\0');
  if (MultiByteToWideChar(949, 0, text, -1, &wide[0], n) > 0) SetWindowTextW(window, wide.c_str());
}

// Initialisation and finalisation always answer false and are never passed to a test back-end.
bool JEPPL_initializeMedia(void) { return false; }
bool JEPPL_finalizeMedia(void) { return false; }
// Every request below answers false, or 0, while no back-end is set, and otherwise returns the
// back-end's answer.
bool JEPPL_openMedia(const char* source, int width, int height, TComponent* view) {
  return g_media && g_media->open(source, width, height, view);
}
bool JEPPL_closeMedia(TComponent* view, int) { return g_media && g_media->close(view); }
bool JEPPL_playMedia(TComponent* view) { return g_media && g_media->request("play", view); }
bool JEPPL_stopMedia(TComponent* view) { return g_media && g_media->request("stop", view); }
bool JEPPL_pauseMedia(TComponent* view) { return g_media && g_media->request("pause", view); }
bool JEPPL_resumeMedia(TComponent* view) { return g_media && g_media->request("resume", view); }
bool JEPPL_setMediaVolume(int volume, TComponent* view) { return g_media && g_media->setVolume(volume, view); }
// Always false, even when a back-end is set.
bool JEPPL_isMuteMedia(void) { return false; }
bool JEPPL_setMuteMedia(bool mute, TComponent* view) { return g_media && g_media->setMute(mute, view); }
bool JEPPL_isSeekableMedia(TComponent* view) { return g_media && g_media->request("seekable", view); }
int JEPPL_handleMediaEvent(int type, intptr_t parameter, TComponent* view) {
  return g_media ? g_media->handleEvent(type, parameter, view) : 0;
}
int JEPPL_seekMedia(int position, TComponent* view) { return g_media ? g_media->seek(position, view) : 0; }
int JEPPL_getMediaVolume(TComponent* view) { return g_media ? g_media->getVolume(view) : 0; }
// Draws nothing, even when a back-end is set.
void JEPPL_paintMedia(CJepGraphics*, TComponent*) {}

}  // extern "C"

// The pointer is only stored, never deleted; the caller keeps the back-end alive until it sets
// null.
void setJepplMediaBackend(JepplMediaBackend* backend) { g_media = backend; }
