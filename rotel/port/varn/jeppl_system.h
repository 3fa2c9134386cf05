// The toolkit's system interface as this port implements it: console, clock, program end and start, browser,
// resource name, the native keypad's state, fixed answers for capabilities and media, the window title.
#pragma once
#include <cstdint>

#include "windows.h"

class TApplication;
class TComponent;
class CJepGraphics;

extern "C" {
int JEPPL_debugShowAssertMessage(const char* text);
int64_t JEPPL_timeGetCurrentMsec(void);
void JEPPL_procSetCurrentHandle(intptr_t handle);
int JEPPL_procGetCurrentHandle(void);
// Ends the program 500 ms later (the main window is destroyed, then the platform asked to exit); the timer.
intptr_t JEPPL_procTerminate(void);
void JEPPL_setCurrentAppAddress(TApplication* application);
TApplication* JEPPL_getCurrentAppAddress(void);
// Starts the handset's calendar; 1, or -1 when the shell cannot.
int JEPPL_procExecute(const char* ignored);
// Opens an http or https URL (code page 949) in the browser; false for any other text.
bool JEPPL_browse(const char* url);
void JEPPL_setFrameworkResName(const char* name);
const char* JEPPL_getFrameworkResName(void);

void JEPPL_setKeypadExecuted(int flag);
bool JEPPL_isKeypadExecuted(void);
// Copies `size` bytes (at most the 2,048 the keypad text holds) into `buffer`.
void JEPPL_getKeypadStr(char* buffer, int size);
// Keeps at most 2,047 bytes of the text.
void JEPPL_setKeypadStr(const char* text);
// Opens the native text-entry dialog; 1 when it was shown (the keypad-shown flag is then set), else 0.
int JEPPL_showOemKeypad(int kind, int ignored, int modeFlags, int maxLength, const char* ignoredText,
                        const char* initialText);
void JEPPL_setKeypadOwner(TComponent* owner);
TComponent* JEPPL_getKeypadOwner(void);
void JEPPL_setKeypadHeight(int height);
int JEPPL_getKeypadHeight(void);
char* JEPPL_getDevicePasswordStr(char* buffer, int size);
bool JEPPL_isSupportOemKeypad(void);
bool JEPPL_isSupportQwertyKeypad(void);
bool JEPPL_isSupportFullKeypad(void);
bool JEPPL_isSupportOemIMEEvent(void);
void JEPPL_setCursorPosition(int position);
int JEPPL_getCursorPosition(void);
int JEPPL_getFolderStatus(void);
bool JEPPL_isKeyDevice(void);
bool JEPPL_isTouchDevice(void);
void JEPPL_setWindowTitle(const char* text);

// The media functions: this port plays nothing, so each request answers false (0 for the volume, seek and
// media-event queries) and painting draws nothing. The view is the media component that asks.
bool JEPPL_initializeMedia(void);
bool JEPPL_finalizeMedia(void);
bool JEPPL_openMedia(const char* source, int width, int height, TComponent* view);
bool JEPPL_closeMedia(TComponent* view, int reserved);
bool JEPPL_playMedia(TComponent* view);
bool JEPPL_stopMedia(TComponent* view);
bool JEPPL_pauseMedia(TComponent* view);
bool JEPPL_resumeMedia(TComponent* view);
bool JEPPL_setMediaVolume(int volume, TComponent* view);
bool JEPPL_isMuteMedia(void);
bool JEPPL_setMuteMedia(bool mute, TComponent* view);
bool JEPPL_isSeekableMedia(TComponent* view);
int JEPPL_handleMediaEvent(int type, intptr_t parameter, TComponent* view);
int JEPPL_seekMedia(int position, TComponent* view);
int JEPPL_getMediaVolume(TComponent* view);
void JEPPL_paintMedia(CJepGraphics* graphics, TComponent* view);
}

// The native text-entry dialog, which the text-entry widgets provide: its window (null while none is open) and
// its opening. Until a program links them in, no dialog opens.
extern HWND nativeTextEntryWindow(void) __attribute__((weak));
extern int showOemKeypadDialog(int modeFlags, bool password, int maxLength, const char* title,
                               const char* initialText) __attribute__((weak));

// A media back-end in place of the port's empty one, for tests that need other answers: every media function but
// initialisation and finalisation goes to it while it is set. Null restores the empty back-end.
class JepplMediaBackend {
 public:
  virtual ~JepplMediaBackend() = default;
  virtual bool open(const char* source, int width, int height, TComponent* view) = 0;
  virtual bool close(TComponent* view) = 0;
  // The requests without arguments of their own: "play", "stop", "pause", "resume", "seekable".
  virtual bool request(const char* what, TComponent* view) = 0;
  virtual bool setVolume(int volume, TComponent* view) = 0;
  virtual bool setMute(bool mute, TComponent* view) = 0;
  virtual int handleEvent(int type, intptr_t parameter, TComponent* view) = 0;
  virtual int seek(int position, TComponent* view) = 0;
  virtual int getVolume(TComponent* view) = 0;
};
void setJepplMediaBackend(JepplMediaBackend* backend);
