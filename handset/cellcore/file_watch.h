// Follows one file of a folder in the handset root: a thread of its own calls
// back whenever the file is written or replaced, until the watch is destroyed
// (which waits for the thread). Used for the simulated state that handsetctl
// changes from another process: the profile, the fed GPS position.
#pragma once
#include <functional>
#include <string>
#include <thread>

namespace hswatch {

class FileWatch {
 public:
  FileWatch(const std::string& folder, const std::string& name, std::function<void()> changed);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

 private:
  void run();
  std::string name_;
  std::function<void()> changed_;
  int notify_ = -1;
  int wake_[2] = {-1, -1};
  std::thread thread_;
};

}  // namespace hswatch
