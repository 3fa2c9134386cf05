// The manager's log: "AMS.log" lines in the installation home, filtered by the mask of "appmgrlog.conf".
#include "appmgr_log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "cebase.h"

namespace ambroker {
namespace {

uint32_t g_mask = 0;
std::string g_home;

// Lines carry texts from outside (pushes, requests): a control character in
// them is written as \xNN, so one message stays one line. The message's own
// final line end stays.
std::string escapeControls(const char* message) {
  std::string out;
  size_t n = std::strlen(message);
  bool ended = n > 0 && message[n - 1] == '\n';
  if (ended) --n;
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = static_cast<unsigned char>(message[i]);
    if (c < 0x20 || c == 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  if (ended) out += '\n';
  return out;
}

}  // namespace

uint32_t logInit(const char* home) {
  g_mask = 0;
  g_home = home ? home : "";
  if (g_home.empty()) return 0;
  FILE* f = xcefopen((g_home + "/appmgrlog.conf").c_str(), "r");
  if (!f) return 0;
  char bits[32];
  size_t n = xcefread(bits, 1, sizeof bits, f);
  xcefclose(f);
  if (n < sizeof bits) return 0;
  for (int i = 0; i < 32; ++i)
    if (bits[i] == '1') g_mask |= 1u << (31 - i);
  return g_mask;
}

uint32_t logMask() { return g_mask; }

void logShutdown() {
  g_mask = 0;
  g_home.clear();
}

void logWrite(uint32_t mask, const char* source, const char* function, int line, int console, const char* format,
              ...) {
  if ((mask & g_mask) == 0 || g_home.empty() || !format) return;
  FILE* f = xcefopen((g_home + "/AMS.log").c_str(), "a");
  if (!f) return;
  char message[1024];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  std::string text = escapeControls(message);
  const char* src = source ? source : "";
  const char* fn = function ? function : "";
  xcefprintf(f, "<%s, %s:%d>  %s", src, fn, line, text.c_str());
  if (console) ShowErrorCode("<%s, %s:%d>  %s", src, fn, line, text.c_str());
  xcefclose(f);
}

}  // namespace ambroker
