// The python loopback server of the tests (loopback_server.py), plain or over
// TLS, for the life of one object: it records each request's exact bytes and
// answers every connection with the scripted pieces, a pause after each.
#pragma once
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "handset_testkit.h"

namespace omadl_test {

inline std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class LoopbackServer {
 public:
  // Files go to `work`; `cert` names a certificate and key pair (CERT.pem and
  // CERT.key) for TLS, empty for plain HTTP.
  LoopbackServer(const std::string& work, const std::vector<std::string>& pieces, int pauseMs = 30,
                 const std::string& cert = "") {
    static int servers = 0;
    std::string base = work + "/server" + std::to_string(++servers);
    portFile_ = base + ".port";
    requests_ = base + ".requests";
    script_ = base + ".script";
    answer(pieces, pauseMs);
    std::string pem = cert + ".pem", key = cert + ".key";
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // ends with the test however it ends
      execl(VARN_PYTHON, "python3", "-S", LOOPBACK_SERVER, portFile_.c_str(), requests_.c_str(), script_.c_str(),
             cert.empty() ? nullptr : pem.c_str(), key.c_str(), nullptr);
      _exit(127);
    }
    // A loaded machine may take seconds to start python.
    hs_test::waitFor([&] { return !slurp(portFile_).empty(); }, 30000);
    port_ = std::atoi(slurp(portFile_).c_str());
  }
  ~LoopbackServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // The answer to the next connections: each piece, then a pause of `pauseMs`.
  // request() shows only what comes from now on. The server takes one
  // connection at a time, so a case's answer never reaches an earlier one's
  // connection once that one has been answered.
  void answer(const std::vector<std::string>& pieces, int pauseMs = 30) {
    std::string text = std::to_string(pauseMs) + "\n";
    for (const std::string& piece : pieces) text += std::to_string(piece.size()) + "\n" + piece;
    {
      std::ofstream out(script_ + ".tmp", std::ios::binary);
      out << text;
    }
    std::rename((script_ + ".tmp").c_str(), script_.c_str());
    seen_ = slurp(requests_).size();
  }

  int port() const { return port_; }  // 0 when the server did not start
  // The requests received since the last answer() (or the start), in order.
  std::string request() const { return slurp(requests_).substr(seen_); }

 private:
  pid_t pid_ = -1;
  std::string portFile_, requests_, script_;
  int port_ = 0;
  size_t seen_ = 0;
};

}  // namespace omadl_test
