// "HOME_WM_Interface.dll": the maker's home-screen library. AddIcon puts a
// program on the home screen; here each call is one line of the root's
// "home_icons" file (title, target, arguments, the two numbers, icon; UTF-8,
// tab-separated) for a test to read back.
#include <cstdio>
#include <string>

#include "handset.h"
#include "internal.h"

extern "C" __attribute__((visibility("default"))) int AddIcon(const char16_t* title, const char16_t* target,
                                                              const char16_t* arguments, int kind, int place,
                                                              const char16_t* icon) {
  const char* root = HsRoot();
  if (!root || !title || !target) return 0;
  auto text = [](const char16_t* s) { return s ? hs::utf16ToUtf8(s) : std::string(); };
  std::string line = text(title) + "\t" + text(target) + "\t" + text(arguments) + "\t" + std::to_string(kind) + "\t" +
                     std::to_string(place) + "\t" + text(icon) + "\n";
  std::FILE* f = std::fopen((std::string(root) + "/home_icons").c_str(), "a");
  if (!f) return 0;
  std::fputs(line.c_str(), f);
  std::fclose(f);
  return 1;
}
