// The live objects of one graphics family (frame buffers, contexts, fonts):
// a handle the program gives back is used only while its object lives.
#pragma once
#include <mutex>
#include <unordered_set>

namespace varn {

template <typename T>
class HandleSet {
 public:
  void add(const T* object) {
    std::lock_guard<std::mutex> g(lock_);
    live_.insert(object);
  }
  // False when the object was not live (released already, or never made here).
  bool remove(const T* object) {
    std::lock_guard<std::mutex> g(lock_);
    return live_.erase(object) > 0;
  }
  bool has(const T* object) {
    if (!object) return false;
    std::lock_guard<std::mutex> g(lock_);
    return live_.count(object) > 0;
  }

 private:
  std::mutex lock_;
  std::unordered_set<const T*> live_;
};

}  // namespace varn
