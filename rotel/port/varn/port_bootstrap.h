// The toolkit's port onto the platform in a program that shows it: the full-screen main window and its window
// procedure, which turns platform events into toolkit events and calls on the application object; the message
// loop; one program at a time; the handset's media types; the end of the program; the port clock.
#pragma once
#include <cstdint>

#include "varn_window.h"
#include "windows.h"

class TApplication;
struct TGC;

// The application object the program provides (the widget host's, a test program's), made from the program's
// arguments; null when the program has none. The port calls it when the main window is created.
extern TApplication* getPlayerApplication(int argc, char** argv) __attribute__((weak));

// Copies the arguments, creates the main window over display 0 with the title ("Application" when null) and
// shows the status bar with it. 1, or 0 when the platform gives no window.
int createMainWindow(int argc, char** argv, int ignored, const char* title);
// Takes platform messages until the quit request.
void runMessageLoop();
// Creates the named mutex. When it existed already: with a message, closes the handle and shows the message
// (title "Morvane"); either way asks the platform to end the program. The handle (closed when a message was
// shown; *closed tells), or null when the mutex cannot be made.
HANDLE ensureSingleInstance(const char16_t* name, const char16_t* message, bool* closed = nullptr);
// Registers the source filter of ".mp3" media on the handsets that need it.
void setupDeviceMediaTypes();

int playerWindowProc(TWIN_Handle window, uint32_t code, intptr_t p1, intptr_t p2);
#ifdef ROTEL_STORE_BUILD
// The store build's main window procedure, which createMainWindow installs there: the player's, but a close request
// ends the program, a text entry is followed by a paint without flush, and every other event goes to doHandleEvent.
int storeWindowProc(TWIN_Handle window, uint32_t code, intptr_t p1, intptr_t p2);
// The store build's event entry: keys (with the locked OEM key -20 as 255) and touches as toolkit events, and any
// other platform event as a raw event of its code with both parameters. True when the application used it.
bool doHandleEvent(uint32_t code, intptr_t p1, intptr_t p2);
#endif
// Platform key and pointer events to the application object; 1 when it used the event.
int convertPlatformEvent(uint32_t code, intptr_t p1, intptr_t p2);
// The keypad events after the native text-entry dialog: text ready (256) and cancelled (257).
void sendKeypadTextEvent();
void sendKeypadCancelEvent();

TApplication* getApplicationObject();
// Offers the application object an event of the toolkit event type (key, touch, media, component) whose value word
// is the parameter; its answer, false without an application object or for another type.
bool dispatchApplicationEvent(int type, intptr_t parameter = 0);
// Stops and drops the application object and makes a new one from the program's arguments; false when the program
// gives none.
bool recreateApplication();
// The next paint of window stack 0 is drawn without being flushed to the display.
void paintWithoutFlush();
// The application id of a process, through the platform.
int getApplicationId(int pid, char* appId);
TGC* getWindowGC();
// The platform handle of the main window; 0 while there is none.
TWIN_Handle getPlatformMainWindow();

// Back-ends of the system interface.
intptr_t scheduleTerminate();
int startCalendar();
bool openUrl(const char* url);

// The in-memory files that TFile::createFile serves before the file system.
const unsigned char* findMemoryFile(const char* name, int* size);
// Registers the bytes under the name (not copied); a name already there keeps its first bytes. The stored name.
const char* addMemoryFile(const char* name, const unsigned char* data, int size);
void removeMemoryFile(const char* name);

// Milliseconds since 1970-01-01 UTC: the wall clock taken at the first call, and again when the tick counter
// wrapped, advanced by the tick counter.
int64_t portClockMs();
// The same with the tick count given (what portClockMs reads from the system).
int64_t portClockMsAt(uint32_t tickCount);
