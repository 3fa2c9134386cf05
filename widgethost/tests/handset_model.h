// What the tests of the device services share: a handset model (the vendor, service type and model code the
// platform reads from the model's system information, with the setting maps of one of the platform's own test
// models), the vibrator's switches as `handsetctl led` lists them, and system status words.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handset.h"
#include "varn_status.h"

namespace widget_test {

inline void useModel(const std::string& root, const std::string& vendor, const std::string& service,
                     const std::string& code) {
  namespace fs = std::filesystem;
  std::string model = "T-" + vendor + "-" + code;
  ASSERT_EQ(HsProfileSet("model", model.c_str()), 0);
  fs::create_directories(root + "/fs/VARN/system/" + model);
  for (const auto& f : fs::directory_iterator(fs::path(FIXTURE_DIR) / "system" / "SCH-M710"))
    fs::copy_file(f.path(), root + "/fs/VARN/system/" + model + "/" + f.path().filename().string(),
                  fs::copy_options::overwrite_existing);
  std::ofstream(root + "/fs/VARN/system/" + model + "/sysinfo.xml", std::ios::binary)
      << "[Device]\r\nVENDOR=" << vendor << "\r\nTELE_SERVICE=" << service << "\r\nMODEL_CODE=" << code << "\r\n";
}

// One line of `handsetctl led`: the LED, "on" or "off", and the time of the switch in milliseconds.
struct Switch {
  int led;
  std::string state;
  long long ms;
};

inline std::vector<Switch> switches(const std::string& text) {
  std::vector<Switch> out;
  char state[8];
  int led;
  long long ms;
  for (const char* p = text.c_str(); std::sscanf(p, "%d\t%7s\t%lld", &led, state, &ms) == 3;) {
    out.push_back({led, state, ms});
    p = std::strchr(p, '\n');
    if (!p) break;
    ++p;
  }
  return out;
}

// The first word of an 8-byte system status.
inline int32_t statusWord(const char* category, const char* key) {
  uint8_t buffer[8] = {};
  EXPECT_EQ(TSS_GetSystemStatus(category, key, buffer, sizeof buffer), 1) << key;
  int32_t v = 0;
  std::memcpy(&v, buffer, sizeof v);
  return v;
}

}  // namespace widget_test
