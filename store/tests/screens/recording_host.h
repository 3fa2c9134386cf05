// The store's application as far as the screens see it, for the screens'
// tests: delayed events and the program's end are recorded, and the launch
// arguments are the test's.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "qv_screen_host.h"
#include "t_application.h"

namespace store_test {

class RecordingApp : public TApplication, public QVScreenHost {
 public:
  std::vector<std::pair<int, int>> timer1, timer2;
  std::vector<std::string> arguments;
  int terminated = 0;
  int shutdowns = 0;
  void postDelayedEvent(int code, int delayMs) override { timer1.emplace_back(code, delayMs); }
  void postDelayedEvent2(int code, int delayMs) override { timer2.emplace_back(code, delayMs); }
  void terminate() override { ++terminated; }
  void shutdown() override { ++shutdowns; }
  bool isForeground() override { return true; }
  int getLaunchArgumentCount() override { return static_cast<int>(arguments.size()); }
  TString getLaunchArgument(int index) override {
    return index >= 0 && index < getLaunchArgumentCount() ? TString(arguments[index].c_str()) : TString();
  }
};

}  // namespace store_test
