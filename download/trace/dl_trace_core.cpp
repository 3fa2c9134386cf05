// The trace object behind the DL_ functions of each build, the three builds'
// tables and the platform sink (standard error and the TFS_ log file).
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "dl_trace_build.h"
#include "varn_fs.h"
#include "varn_memory.h"

namespace dltrace {

namespace {

// Each table ends with a null prefix, which is where familyPrefix stops; an id missing from the
// table gets no prefix.
const Family kAppFamilies[] = {{100, "E_DL_APP:"}, {101, "E_DL_UI:"}, {103, "E_DL_ETC:"}, {0, nullptr}};
const Family kUpgradeFamilies[] = {{100, "E_DL_APP:"}, {101, "E_DL_UI:"}, {102, "E_DL_ETC:"}, {0, nullptr}};
const Family kLibraryFamilies[] = {
    {100, "E_DL_MAIN:"},     {101, "E_DL_STATE:"},          {102, "E_DL_HTTP:"},      {103, "E_DL_HTTPCONTENT:"},
    {104, "E_DL_HTTPREQSET:"}, {106, "E_DL_EVENT:"},        {107, "E_DL_SCENARIO:"},  {108, "E_DL_STORAGE:"},
    {109, "E_DL_INSTALL:"},  {110, "E_DL_UTIL:"},           {111, "E_DL_ZELDOWNLOADER:"}, {112, "E_DL_SSL:"},
    {113, "E_DL_ETC:"},      {0, nullptr}};

constexpr long long kOneMiB = 1048576;

// Formats into a bounded buffer; a text longer than the buffer is kept as far
// as it fits. Returns the length kept, or -1 when formatting failed.
int formatInto(char* buffer, size_t size, const char* format, va_list args) {
  // Cleared first so that a failed format still leaves an empty string behind.
  buffer[0] = 0;
  int n = std::vsnprintf(buffer, size, format, args);
  if (n < 0) return -1;
  // vsnprintf returns the full length it wanted, so a result of size or more is capped: a
  // 3000-character line in the 2048-byte buffer counts as 2047.
  return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

__attribute__((format(printf, 3, 4))) int formatf(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = formatInto(buffer, size, format, args);
  va_end(args);
  return n;
}

class PlatformSink : public Sink {
 public:
  void console(const char* text, size_t length) override {
    std::fwrite(text, 1, length, stderr);
  }
  void file(const char* name, long long sizeLimit, const char* text, size_t length) override {
    // The file is opened, written, flushed and closed for each line, so nothing stays buffered
    // between lines.
    if (sizeLimit >= 0 && TFS_GetFileSize(name) > sizeLimit) TFS_Remove(name);
    TfsFileHandle* f = TFS_Fopen(name, "a");
    if (!f) return;
    TFS_Fwrite(text, 1, length, f);
    TFS_Fflush(f);
    TFS_Fclose(f);
  }
};

// A line buffer of the build: the tracer's own, or one taken for the call.
class LineBuffer {
 public:
  // With perCall the buffer is a zeroed 2048-byte allocation that the destructor frees; otherwise
  // the tracer's kept array is borrowed and nothing is freed. A failed allocation leaves get()
  // null, which every caller checks before formatting.
  LineBuffer(char* kept, bool perCall)
      : data_(perCall ? static_cast<char*>(TMEM_Calloc(1, Tracer::kLineSize)) : kept), owned_(perCall) {}
  ~LineBuffer() {
    if (owned_) TMEM_Free(data_);
  }
  // Copying is deleted so that an owned buffer can be freed only once.
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;
  char* get() const { return data_; }

 private:
  char* data_;
  bool owned_;
};

}  // namespace

// Only the upgrader takes buffers for each call, only the library drops families that have no
// prefix, and only the library leaves the time stamp off family lines.
const Build kDownloader = {"DOWN_TRACE.log", kOneMiB, "*APP-ERR*:%s, line %i:", true, kAppFamilies, false, false};
const Build kUpgrader = {"UPGADE_TRACE.log", kOneMiB, "*APP-ERR*:%s, line %i:", true, kUpgradeFamilies, false, true};
const Build kLibrary = {"OMA20_TRACE.log", -1, "*DL-ERR*:%s, line %i:", false, kLibraryFamilies, true, false};

Sink& platformSink() {
  static PlatformSink sink;
  return sink;
}

void printableText(char* out, const unsigned char* data, int length) {
  int n = length < 0 ? 0 : (length > 16 ? 16 : length);
  // Bytes from 0x30 to 0x7F are kept and every other byte becomes '.': "ab 12" gives "ab.12".
  for (int i = 0; i < n; ++i) out[i] = data[i] >= 0x30 && data[i] <= 0x7F ? static_cast<char>(data[i]) : '.';
  out[n] = 0;
}

void Tracer::readMarkers() {
  auto present = [](const char* name) {
    TfsFileHandle* f = TFS_Fopen(name, "r");
    if (!f) return false;
    TFS_Fclose(f);
    return true;
  };
  // Only a marker's presence counts; its content is never read.
  setSwitches(present("SetDebugMode.dat"), present("SetFileDebugMode.dat"));
}

void Tracer::print(const char* text, size_t length) {
  // Empty text prints nothing, so a family line with no prefix and no stamp sends out only its
  // message.
  if (length == 0) return;
  sink_.console(text, length);
  // The console gets every line; the file gets it only while file_ is on.
  if (file_) sink_.file(build_.logFile, build_.sizeLimit, text, length);
}

const char* Tracer::familyPrefix(int family) const {
  for (const Family* f = build_.families; f->prefix; ++f)
    if (f->id == family) return f->prefix;
  return nullptr;
}

void Tracer::trace(const char* format, va_list args) {
  // The switch and the format are checked before the lock, so a trace that is off takes no lock at
  // all.
  if (!debug_ || !format) return;
  std::lock_guard<std::mutex> g(lock_);
  LineBuffer line(line_, build_.perCallBuffers);
  if (!line.get()) return;
  int n = formatInto(line.get(), kLineSize, format, args);
  if (n >= 0) print(line.get(), static_cast<size_t>(n));
}

void Tracer::errTrace(const char* source, int lineNumber, const char* format, va_list args) {
  if (!debug_ || !format) return;
  std::lock_guard<std::mutex> g(lock_);
  LineBuffer line(line_, build_.perCallBuffers);
  LineBuffer message(error_, build_.perCallBuffers);
  if (!line.get() || !message.get()) return;
  // An error goes out as two prints: the build's prefix filled with the source and the line, then
  // the message; a null source prints as empty.
  int n = formatf(line.get(), kLineSize, build_.errorPrefix, source ? source : "", lineNumber);
  if (n >= 0) print(line.get(), static_cast<size_t>(n));
  n = formatInto(message.get(), kLineSize, format, args);
  if (n >= 0) print(message.get(), static_cast<size_t>(n));
}

void Tracer::familyTrace(int family, const char* format, va_list args) {
  if (!debug_ || !format) return;
  const char* prefix = familyPrefix(family);
  // The library's build drops an unknown family before taking the lock; the other builds print
  // such lines with no prefix.
  if (!prefix && build_.silentOtherFamilies) return;
  std::lock_guard<std::mutex> g(lock_);
  LineBuffer line(line_, build_.perCallBuffers);
  LineBuffer message(family_, build_.perCallBuffers);
  if (!line.get() || !message.get()) return;
  // The message is formatted first, so if that fails nothing is printed, not even the prefix.
  int m = formatInto(message.get(), kLineSize, format, args);
  if (m < 0) return;
  int n = 0;
  if (build_.stampFamilyLines) {
    // A local time of 09:05:07 stamps "090507:" ahead of the prefix.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    n = formatf(line.get(), kLineSize, "%02d%02d%02d:%s", local.tm_hour, local.tm_min, local.tm_sec,
                prefix ? prefix : "");
  } else {
    n = formatf(line.get(), kLineSize, "%s", prefix ? prefix : "");
  }
  // Only a non-empty prefix line is printed; the message follows as a separate print.
  if (n > 0) print(line.get(), static_cast<size_t>(n));
  print(message.get(), static_cast<size_t>(m));
}

void Tracer::hexDump(const char* name, const void* data, int length) {
  if (!debug_) return;
  if (!name) name = "";
  std::lock_guard<std::mutex> g(lock_);
  LineBuffer line(line_, build_.perCallBuffers);
  if (!line.get()) return;
  char* out = line.get();
  // The start line opens with two CR LF pairs and shows the name and the length that was passed
  // in.
  int n = formatf(out, kLineSize, "%s%s --- DEBUG [%s] Start [%d]--- ", "\r\n", "\r\n", name, length);
  if (n >= 0) print(out, static_cast<size_t>(n));
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // Null data or a length of zero or less gives no rows, so only the start and the end lines
  // appear.
  int total = bytes && length > 0 ? length : 0;
  for (int row = 0; row < total; row += 16) {
    print("\r\n", 2);
    // 20 bytes make a row of 16 and then a row of 4, whose other 12 columns are padded with three
    // spaces each.
    int count = total - row < 16 ? total - row : 16;
    // A row is at most 20 + 16 * 3 + 4 + 16 + 1 characters: well inside the buffer.
    size_t at = static_cast<size_t>(
        formatf(out, kLineSize, "%08" PRIxPTR " - ", reinterpret_cast<uintptr_t>(bytes + row)));
    for (int i = 0; i < 16; ++i)
      at += static_cast<size_t>(i < count ? formatf(out + at, kLineSize - at, "%02x ", bytes[row + i])
                                          : formatf(out + at, kLineSize - at, "   "));
    char printable[17];
    printableText(printable, bytes + row, count);
    at += static_cast<size_t>(formatf(out + at, kLineSize - at, " | %s ", printable));
    print(out, at);
  }
  n = formatf(out, kLineSize, "%s --- DEBUG [%s]  End  --- %s%s", "\r\n", name, "\r\n", "\r\n");
  if (n >= 0) print(out, static_cast<size_t>(n));
}

}  // namespace dltrace
