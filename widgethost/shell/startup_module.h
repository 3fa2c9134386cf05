// The start-up module that the widget host, the downloader and the upgrader share: the checks before anything
// is shown (memory, the handset's question about other programs, one copy per program), the application
// manager's start, the command line split into arguments, and the platform's start and end around the
// program's own main routine.
#pragma once
#include <cstddef>

#include "command_line.h"
#include "windows.h"

// The program's own main routine, given the arguments after the start word.
typedef int (*StartupMainRoutine)(int argc, char** argv);

// The whole entry: returns the program's exit code.
int startupWinMain(HINSTANCE instance, LPWSTR commandLine, int show, StartupMainRoutine mainRoutine);

// The installation root: the registry's "PATH" of HKLM "Software\Morvane\VARN" followed by "\VARN" ("\VARN"
// alone when the value is missing, empty or a single backslash). `buffer` holds `capacity` wide characters.
void getInstallRoot(char16_t* buffer, size_t capacity);
// The display name of one of the applications the module knows; the buffer is left alone for any other id.
void getAppDisplayName(const char16_t* id, char16_t* buffer, size_t capacity);
// 1 (and the display name in the buffer) when the application may not start with the memory left, else 0.
int checkAppMemory(const char16_t* id, char16_t* buffer, size_t capacity);
// Asks the handset's message-box program; 1 for consent, 2 otherwise (and without waiting).
int runMessageBoxHelper(const char16_t* title, const char16_t* text, int kind, bool wait);
// Offers to close the other programs known to take memory; 1 to go on, 0 to end the program.
int closeKnownPrograms();
// One copy per program: 0 (the first copy brought forward) when another runs, or on a refused rotation; else 1.
int checkSingleInstance(HINSTANCE instance, int show);

// Splits the command line (converted to the Korean code page) as splitNarrowCommandLine does.
void splitCommandLine(const char16_t* commandLine, int* count, char*** table);
// The single-instance mapping closed and COM ended.
void releaseStartupResources();

// The process name the module works with (set by startupWinMain), for the tests.
void setStartupProcessName(const char* name);
