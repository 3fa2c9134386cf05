// A stand-in CAB installer for the content installer's tests: it notes its
// command line as a line of the root's "installer.log", then reads the
// package it was given as lines of registry work:
//   key <AID or -> <name>   replace HKLM "Software\Apps\<name>" (InstallDir, and an AID when given)
//   touch - <name>          set InstallDir on an existing key, keeping its other values
//   refuse                  end with exit code 1, having changed nothing
//   wait                    note "waiting" and sleep until the test ends it (a minute at most, then exit code 1)
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "handset.h"
#include "internal.h"
#include "windows.h"

namespace {

void note(const std::string& line) {
  if (std::FILE* f = std::fopen((std::string(HsRoot()) + "/installer.log").c_str(), "a")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

std::u16string wide(const std::string& s) {
  std::u16string out;
  for (unsigned char c : s) out += static_cast<char16_t>(c);
  return out;
}

void setText(HKEY key, const char16_t* name, const std::string& value) {
  std::u16string w = wide(value);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()), static_cast<DWORD>((w.size() + 1) * 2));
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  std::string args = commandLine ? hs::utf16ToUtf8(commandLine) : std::string();
  note(args);
  size_t open = args.find('"'), close = args.rfind('"');
  std::string package = open != std::string::npos && close > open ? args.substr(open + 1, close - open - 1)
                                                                   : args.substr(args.rfind(' ') + 1);
  std::string host;
  if (!hs::hostPath(package, host)) return 2;
  std::ifstream in(host);
  if (!in) return 2;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string verb, aid, name;
    words >> verb >> aid >> std::ws;
    std::getline(words, name);
    if (verb == "refuse") return 1;
    if (verb == "wait") {
      note("waiting");
      sleep(60);
      return 1;
    }
    std::u16string path = u"Software\\Apps\\" + wide(name);
    if (verb == "key") RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, &disposition) != ERROR_SUCCESS)
      return 3;
    setText(key, u"InstallDir", "\\Program Files\\" + name);
    if (verb == "key" && !aid.empty() && aid != "-") setText(key, u"AID", aid);
    RegCloseKey(key);
  }
  return 0;
}
