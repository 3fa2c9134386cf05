// handsetctl's secure-socket command: the trusted roots against which every
// TLS peer's certificate chain is verified, a PEM file in the handset root.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "../winsock/secure.h"
#include "ctl_commands.h"
#include "handset.h"
#include "sslsock.h"

namespace {

bool slurp(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

int trust(const ctl::Args& a) {
  std::string file = std::string(HsRoot()) + "/" + HS_TRUSTED_ROOTS_FILE;
  if (a.empty()) {
    std::string pem;
    auto subjects = ws::certificateSubjects(slurp(file, pem) ? pem : "");
    if (subjects.empty()) std::printf("nothing trusted\n");
    for (const std::string& s : subjects) std::printf("%s\n", s.c_str());
    return 0;
  }
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: handsetctl trust [FILE]\n");
    return 2;
  }
  std::string pem;
  if (!slurp(a[0], pem)) {
    std::fprintf(stderr, "handsetctl: cannot read %s\n", a[0].c_str());
    return 1;
  }
  // A file without a certificate would silently trust nothing.
  if (ws::certificateSubjects(pem).empty()) {
    std::fprintf(stderr, "handsetctl: %s holds no PEM certificate\n", a[0].c_str());
    return 1;
  }
  if (HsReplaceFile(file.c_str(), pem.data(), pem.size()) != 0 || chmod(file.c_str(), 0600) != 0) {
    std::fprintf(stderr, "handsetctl: cannot set the trusted roots\n");
    return 1;
  }
  return 0;
}

ctl::Registration r({"trust", "[FILE]  the trusted roots of TLS peers: show them, or set them from a PEM file", trust});

}  // namespace
