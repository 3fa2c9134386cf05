// A package's setup library for the CAB installer's tests. It answers as the handset root's file "setup-answer"
// says ("init": Install_Init refuses the package; "exit": Install_Exit asks for it to be taken back; anything
// else: go on) and notes each hook it hears, a line each, in the root's "setup.log".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ce_setup.h"

namespace {

std::string inRoot(const char* name) {
  const char* root = std::getenv("VARN_HANDSET_ROOT");
  return std::string(root ? root : ".") + "/" + name;
}

std::string answer() {
  std::string text;
  if (FILE* f = std::fopen(inRoot("setup-answer").c_str(), "r")) {
    char buf[16] = {};
    if (std::fgets(buf, sizeof buf, f)) text = buf;
    std::fclose(f);
  }
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

void note(const char* hook) {
  if (FILE* f = std::fopen(inRoot("setup.log").c_str(), "a")) {
    std::fprintf(f, "%s\n", hook);
    std::fclose(f);
  }
}

}  // namespace

extern "C" {

codeINSTALL_INIT Install_Init(HWND, BOOL, BOOL, LPCWSTR) {
  note("Install_Init");
  return answer() == "init" ? codeINSTALL_INIT_CANCEL : codeINSTALL_INIT_CONTINUE;
}

codeINSTALL_EXIT Install_Exit(HWND, LPCWSTR, WORD, WORD, WORD, WORD, WORD) {
  note("Install_Exit");
  return answer() == "exit" ? codeINSTALL_EXIT_UNINSTALL : codeINSTALL_EXIT_DONE;
}

codeUNINSTALL_INIT Uninstall_Init(HWND, LPCWSTR) {
  note("Uninstall_Init");
  return codeUNINSTALL_INIT_CONTINUE;
}

codeUNINSTALL_EXIT Uninstall_Exit(HWND) {
  note("Uninstall_Exit");
  return codeUNINSTALL_EXIT_DONE;
}

}  // extern "C"
