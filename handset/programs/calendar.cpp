// "\Windows\calendar.exe": the handset's calendar. It has nothing to show here; its start is noted
// (handsetctl shell opened) and it ends.
#include <string>

#include "internal.h"
#include "shell_records.h"
#include "windows.h"

int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  std::string args = commandLine ? hs::utf16ToUtf8(commandLine) : std::string();
  hs::noteShellRecord("opened", args.empty() ? "calendar started" : "calendar started " + args);
  return 0;
}
