// The toolkit's system interface as this port implements it: console, clock, program end and start, browser,
// resource name, the native keypad's state, fixed answers for capabilities and media, the window title.
#pragma once
#include <cstdint>

#include "windows.h"

class TApplication;
class TComponent;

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

bool JEPPL_initializeMedia(void);
bool JEPPL_finalizeMedia(void);
bool JEPPL_openMedia(void);
bool JEPPL_closeMedia(void);
bool JEPPL_playMedia(void);
bool JEPPL_stopMedia(void);
bool JEPPL_pauseMedia(void);
bool JEPPL_resumeMedia(void);
bool JEPPL_setMediaVolume(int volume);
bool JEPPL_isMuteMedia(void);
bool JEPPL_setMuteMedia(bool mute);
bool JEPPL_isSeekableMedia(void);
int JEPPL_handleMediaEvent(void);
int JEPPL_seekMedia(int position);
int JEPPL_getMediaVolume(void);
void JEPPL_paintMedia(void);
}

// The native text-entry dialog, which the text-entry widgets provide: its window (null while none is open) and
// its opening. Until a program links them in, no dialog opens.
extern HWND nativeTextEntryWindow(void) __attribute__((weak));
extern int showOemKeypadDialog(int modeFlags, bool password, int maxLength, const char* title,
                               const char* initialText) __attribute__((weak));
