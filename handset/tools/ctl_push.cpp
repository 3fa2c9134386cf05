// handsetctl's push command: a raw SMS push (four PID characters, then the body) handed to the application
// manager's window by copy data, as the handset's message stack hands it over.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ctl_commands.h"
#include "windows.h"

namespace {

constexpr UINT kAnswerMs = 5000;  // a manager that has not answered by then is hung

int usage() {
  std::fprintf(stderr,
               "usage: handsetctl push TEXT | --file HOSTFILE\n"
               "  TEXT takes \\v \\n \\t \\\\ and \\xNN escapes\n");
  return 2;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of an escaped text; false for an escape it does not know.
bool unescape(const std::string& text, std::vector<char>& out) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out.push_back(text[i]);
      continue;
    }
    if (++i >= text.size()) return false;
    switch (text[i]) {
      case 'v': out.push_back('\v'); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case '\\': out.push_back('\\'); break;
      case 'x': {
        int hi = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
        int lo = i + 2 < text.size() ? hexDigit(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return false;
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

int push(const ctl::Args& a) {
  std::vector<char> bytes;
  if (a.size() == 2 && a[0] == "--file") {
    std::ifstream in(a[1], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "handsetctl: cannot read %s\n", a[1].c_str());
      return 1;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else if (a.size() != 1 || !unescape(a[0], bytes)) {
    return usage();
  }
  HWND manager = FindWindowW(u"VARNAPPMGR", u"AppMgr");
  if (!manager) {
    std::fprintf(stderr, "handsetctl: the application manager is not running\n");
    return 1;
  }
  COPYDATASTRUCT data{0, static_cast<DWORD>(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
  uintptr_t taken = 0;
  if (!SendMessageTimeoutW(manager, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), 0, kAnswerMs,
                           &taken) ||
      !taken) {
    std::fprintf(stderr, "handsetctl: the application manager did not take the push (error %u)\n", GetLastError());
    return 1;
  }
  return 0;
}

ctl::Registration r1({"push", "TEXT | --file HOSTFILE  a raw SMS push to the application manager's window", push});

}  // namespace
