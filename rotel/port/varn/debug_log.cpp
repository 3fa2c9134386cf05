// The toolkit's debug output. Every message is formatted once into a 1,024-byte buffer and from then on handled
// as text, so a '%' in a message never reads an argument nobody passed.
#include "debug_log.h"

#include <cstdarg>
#include <cstring>

#include "debug_trace.h"
#include "format_print.h"
#include "jeppl_cstdlib.h"
#include "jeppl_system.h"
#include "t_file.h"

namespace {

constexpr size_t kBuffer = 1024;
constexpr int kLogLimit = 102400;

IJepLogSink* g_sink = nullptr;
int g_option = 0;
int64_t g_previousBefore = -1;
int64_t g_previousAfter = -1;

// The time line of a trace form: the elapsed milliseconds since its previous call (0 on its first) and the clock.
int timeLine(int64_t* previous, char* out, size_t capacity) {
  int64_t now = JEPPL_timeGetCurrentMsec();
  if (*previous < 0) *previous = now;
  int32_t elapsed = static_cast<int32_t>(static_cast<uint32_t>(now - *previous));
  *previous = now;
  return formatPrintf(out, capacity, "[time: %4d, now: %.0f]\r\n", elapsed, static_cast<double>(now));
}

}  // namespace

int debugAssertf(const char* format, ...) {
  char message[kBuffer];
  va_list args;
  va_start(args, format);
  formatPrint(message, sizeof message, format, args);
  va_end(args);
  TStackTracer::dumpStack();
  jepLogWrite(message);
  JEPPL_debugShowAssertMessage(message);
  return 0;
}

void jepLogWrite(const char* message) {
  if (!message) return;
  if (g_sink) g_sink->write(message, static_cast<int>(std::strlen(message)));
  JEPCLIB_printf("%s", message);
}

void jepTraceTime(const char* format, ...) {
  char line[kBuffer];
  size_t n = static_cast<size_t>(timeLine(&g_previousBefore, line, sizeof line));
  va_list args;
  va_start(args, format);
  formatPrint(line + n, sizeof line - n, format, args);
  va_end(args);
  JEPCLIB_printf("%s", line);
}

void jepTraceTimeAfter(const char* format, ...) {
  char line[kBuffer];
  va_list args;
  va_start(args, format);
  size_t n = static_cast<size_t>(formatPrint(line, sizeof line, format, args));
  va_end(args);
  timeLine(&g_previousAfter, line + n, sizeof line - n);
  if (g_sink) g_sink->write(line, static_cast<int>(std::strlen(line)));
  JEPCLIB_printf("%s", line);
}

void setJepLogSink(IJepLogSink* sink) { g_sink = sink; }

void closeJepLogSink() {
  if (g_sink) g_sink->close();
}

int jepLogHousekeeping() {
  int size = TFile::getFileSize("jep.log", 0);
  if (size > kLogLimit) return TFile::remove("jep.log", 0);
  return size;
}

void setJepLogOption(int option) { g_option = option; }
int getJepLogOption() { return g_option; }
void clearJepLogOption() { g_option = 0; }
