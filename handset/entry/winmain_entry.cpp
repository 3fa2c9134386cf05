// A program's entry on the handset: the arguments become the command line
// that WinMain receives, as the handset hands it over.
#include <string>

#include "ce_process.h"
#include "ce_winuser.h"
#include "internal.h"

int main(int argc, char** argv) {
  std::string cmd;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) cmd += ' ';
    cmd += argv[i];
  }
  std::u16string line = hs::utf8ToUtf16(cmd);
  return WinMain(reinterpret_cast<HINSTANCE>(GetModuleHandleW(nullptr)), nullptr, &line[0], SW_SHOW);
}
