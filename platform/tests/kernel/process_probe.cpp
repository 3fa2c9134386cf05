// A program started by the process tests: it writes its command line, the
// words its start-up code makes of it and its current folder to
// "/tmp/probe_<pid>.txt", then ends.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "cebase.h"
#include "handset.h"
#include "varn_startup.h"
#include "windows.h"

int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  char line[2048] = {};
  WideCharToMultiByte(949, 0, commandLine, -1, line, sizeof line - 1, nullptr, nullptr);
  char host[PATH_MAX] = {}, folder[PATH_MAX] = {};
  if (!getcwd(host, sizeof host) || HsHandsetPath(host, folder, sizeof folder) != 0) folder[0] = 0;
  VARN_StartArgs args;
  if (VARN_ParseStartArgs(commandLine, &args) != 1) return 2;

  char path[64];
  std::snprintf(path, sizeof path, "/tmp/probe_%d.txt", xcegetpid());
  FILE* f = xcefopen(path, "a");
  if (!f) return 1;
  std::string words;
  for (int i = 0; i < args.argc; ++i) words += std::string(i ? "|" : "") + args.argv[i];
  xcefprintf(f, "cmd %s\ncwd %s\nstate %s %s\nwords %s\n", line, folder, args.launched ? "launched" : "plain",
             args.empty ? "empty" : "normal", words.c_str());
  xcefclose(f);
  VARN_FreeStartArgs(&args);
  return 0;
}
