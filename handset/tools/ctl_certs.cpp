// handsetctl's certs command: the certificates the configuration manager keeps, by store.
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include "ctl_commands.h"
#include "handset.h"

namespace {

int certs(const ctl::Args& a) {
  if (!a.empty()) {
    std::fprintf(stderr, "usage: handsetctl certs\n");
    return 2;
  }
  const char* root = HsRoot();
  if (!root) return 1;
  namespace fs = std::filesystem;
  std::error_code ec;
  std::set<std::string> lines;  // sorted, so the listing does not depend on the directory's order
  for (const auto& store : fs::directory_iterator(std::string(root) + "/certstores", ec))
    for (const auto& cert : fs::directory_iterator(store.path(), ec))
      if (cert.path().extension() == ".cer")
        lines.insert(store.path().filename().string() + "\t" + cert.path().stem().string());
  for (const auto& l : lines) std::printf("%s\n", l.c_str());
  return 0;
}

ctl::Registration r1({"certs", "  the certificates in the handset's stores (STORE<tab>THUMBPRINT)", certs});

}  // namespace
