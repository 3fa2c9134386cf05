// The windows that asked to hear of installations. Nothing in this build
// installs through the contents manager, so the list is only kept.
#include <algorithm>
#include <mutex>
#include <vector>

#include "varn_dosk.h"

namespace {

std::mutex g_lock;
std::vector<uint32_t> g_windows;

}  // namespace

extern "C" {

int RegNotifyInstall(uint32_t window) {
  if (!window) return -9;
  std::lock_guard<std::mutex> g(g_lock);
  if (std::find(g_windows.begin(), g_windows.end(), window) == g_windows.end()) g_windows.push_back(window);
  return 1;
}

int UnregNotifyInstall(uint32_t window) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = std::find(g_windows.begin(), g_windows.end(), window);
  if (it == g_windows.end()) return -28;
  g_windows.erase(it);
  return 1;
}

}  // extern "C"
