// The golden table of encode.py, read once per test program: the request and
// reply bytes of each named case, and the requests that must not be written.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

// The golden table: name -> bytes; a request that must not be written has no bytes and is marked refused.
struct Golden {
  std::map<std::string, std::string> bytes;
  std::map<std::string, bool> refused;
};

const Golden& golden() {
  static const Golden table = [] {
    Golden g;
    FILE* p = popen(VARN_PYTHON " " PROTOCOL_ENCODER, "r");
    EXPECT_NE(p, nullptr);
    if (!p) return g;
    char name[128];
    static char hex[40000];
    while (fscanf(p, "%127s %39999s", name, hex) == 2) {
      if (std::string(hex) == "-") {
        g.refused[name] = true;
        continue;
      }
      std::string bytes;
      for (size_t i = 0; hex[i] && hex[i + 1]; i += 2) bytes += static_cast<char>(std::stoi(std::string(hex + i, 2), nullptr, 16));
      g.bytes[name] = bytes;
    }
    EXPECT_EQ(pclose(p), 0);
    return g;
  }();
  return table;
}

const std::string& bytesOf(const char* name) {
  static const std::string none;
  auto it = golden().bytes.find(name);
  EXPECT_NE(it, golden().bytes.end()) << name;
  return it == golden().bytes.end() ? none : it->second;
}

}  // namespace
