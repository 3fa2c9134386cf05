// The trace as one object whose build table says how each deliverable's trace
// differs; the DL_ functions are one such object made from the build's table.
#pragma once
#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>

namespace dltrace {

struct Family {
  int id;
  const char* prefix;
};

struct Build {
  const char* logFile;      // in the program's home folder
  long long sizeLimit;      // a larger log is removed before the next line; < 0: the file only grows
  const char* errorPrefix;  // formatted with the source and the line
  bool stampFamilyLines;    // "%02d%02d%02d:" local time before family lines
  const Family* families;   // ends with {0, nullptr}
  bool silentOtherFamilies; // families without a prefix print nothing at all
  bool perCallBuffers;      // line buffers taken for each call instead of kept
};

extern const Build kDownloader;
extern const Build kUpgrader;
extern const Build kLibrary;

// Where lines go; the file part writes through the platform's files.
class Sink {
 public:
  virtual ~Sink() = default;
  virtual void console(const char* text, size_t length) = 0;
  virtual void file(const char* name, long long sizeLimit, const char* text, size_t length) = 0;
};

// The platform's sink: the console is the process's standard error, the file
// is appended through TFS_ calls.
Sink& platformSink();

class Tracer {
 public:
  static constexpr size_t kLineSize = 2048;

  Tracer(const Build& build, Sink& sink) : build_(build), sink_(sink) {}

  void readMarkers();  // "SetDebugMode.dat" and "SetFileDebugMode.dat"
  void setSwitches(bool debug, bool file) {
    debug_ = debug;
    file_ = file;
  }
  bool debugOn() const { return debug_; }
  bool fileOn() const { return file_; }

  void trace(const char* format, va_list args);
  void errTrace(const char* source, int line, const char* format, va_list args);
  void familyTrace(int family, const char* format, va_list args);
  void hexDump(const char* name, const void* data, int length);

 private:
  // One line of text to the console and, when switched on, the log file.
  void print(const char* text, size_t length);
  const char* familyPrefix(int family) const;

  const Build& build_;
  Sink& sink_;
  std::atomic<bool> debug_{false};
  std::atomic<bool> file_{false};
  // Shared line buffers: every call formats and prints under the lock, so
  // lines of two threads never mix.
  std::mutex lock_;
  char line_[kLineSize];
  char error_[kLineSize];
  char family_[kLineSize];
};

void printableText(char* out, const unsigned char* data, int length);

}  // namespace dltrace
