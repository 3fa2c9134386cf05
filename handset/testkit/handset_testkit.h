// Test support: a fresh handset root per test, made with handsetctl from the
// build's installation image, and small helpers to wait for things.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "windows.h"

namespace hs_test {

// Creates a new handset root named after the running test (outside a test,
// as makeProcessRoot names it), installs the image into it and makes it this
// process's handset (VARN_HANDSET_ROOT). Call before any handset call of the
// test process.
std::string makeRoot(const std::string& name = "");

// makeRoot for a test program whose tests share one root (the handset takes
// its root once per process): named after the program and the test filter,
// so that tests run one per process in parallel get roots of their own.
std::string makeProcessRoot(const std::string& program);

// The build's tools and image.
std::string handsetctl();
std::string imageDir();

// Runs a shell command; returns its exit code and, when `out` is given,
// what it printed.
int run(const std::string& cmd, std::string* out = nullptr);

// Runs handsetctl with the arguments against the current root; returns its
// exit code and, when `out` is given, what it printed.
int ctl(const std::string& args, std::string* out = nullptr);

// Copies a host file into the root's file system at a handset path.
bool install(const std::string& hostFile, const std::string& handsetPath);

// A window of this thread with a class of that name whose procedure does
// only what any window does; null on failure.
HWND plainWindow(const char16_t* className, const char16_t* title);

// Polls `cond` every 10 ms until it holds or `ms` pass.
bool waitFor(const std::function<bool()>& cond, int ms = 5000);

// waitFor, running this thread's window messages (translated and dispatched) before each look.
bool pumpUntil(const std::function<bool()>& cond, int ms = 5000);

// Reads a whole host file ("" when missing).
std::string readFile(const std::string& path);

// Waits until the host file holds `line` as a whole line.
bool waitForLine(const std::string& file, const std::string& line, int ms = 5000);

// What is written to the handset's debug output (the root's debug log) from a mark on: made,
// it marks where the log ends; `taken` gives what was written since and marks anew.
class DebugOutput {
 public:
  DebugOutput();
  std::string taken();

 private:
  std::string path_;
  size_t from_ = 0;
};

// The programs a test starts on its handset: whatever still runs is ended by endAll or, at the
// latest, when this goes.
class Programs {
 public:
  Programs() = default;
  Programs(const Programs&) = delete;
  Programs& operator=(const Programs&) = delete;
  ~Programs() { endAll(); }
  // Starts the program at a handset path with its command line; nullptr when it cannot be started.
  HANDLE start(const std::u16string& program, const std::u16string& commandLine, DWORD* processId = nullptr);
  void endAll();

 private:
  std::vector<HANDLE> started_;
};

}  // namespace hs_test
