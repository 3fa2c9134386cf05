// m100s00303 for the tests: the start-up module with a main routine that notes the arguments it was handed
// (one line, the arguments joined by '|', in ROOT/probe-args) and ends with 0.
#include <cstdio>
#include <string>

#include "handset.h"
#include "startup_module.h"

namespace {

int noteArguments(int argc, char** argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) line += (i ? "|" : "") + std::string(argv[i]);
  if (const char* root = HsRoot()) {
    if (FILE* f = std::fopen((std::string(root) + "/probe-args").c_str(), "a")) {
      std::fprintf(f, "%s\n", line.c_str());
      std::fclose(f);
    }
  }
  return 0;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int show) {
  return startupWinMain(instance, commandLine, show, noteArguments);
}
