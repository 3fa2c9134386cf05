// "\Windows\CfmDataCon.exe": the handset's data-connection confirmation. It
// would ask the person about a connection the radio cannot make; here it
// records each start's command line in ROOT/net/confirmations and ends.
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "handset.h"
#include "internal.h"
#include "windows.h"

int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  const char* root = HsRoot();
  if (!root) return 1;
  std::string dir = std::string(root) + "/net";
  mkdir(dir.c_str(), 0755);
  FILE* log = std::fopen((dir + "/confirmations").c_str(), "a");
  if (!log) return 1;
  std::fprintf(log, "%s\n", commandLine ? hs::utf16ToUtf8(commandLine).c_str() : "");
  std::fclose(log);
  return 0;
}
