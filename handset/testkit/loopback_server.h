// The python loopback HTTP peer of the tests (loopback_server.py), plain or
// over TLS, for the life of one object: it records each request's exact bytes
// and answers every connection with the scripted pieces, a pause after each;
// one connection at a time, or all at once when made concurrent.
#pragma once
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "handset_testkit.h"

namespace hs_test {

class LoopbackServer {
 public:
  // Files go to `work`; `cert` names a certificate and key pair (CERT.pem and
  // CERT.key) for TLS, empty for plain HTTP.
  LoopbackServer(const std::string& work, const std::vector<std::string>& pieces, int pauseMs = 30,
                 const std::string& cert = "", bool concurrent = false) {
    static int servers = 0;
    std::string base = work + "/server" + std::to_string(++servers);
    portFile_ = base + ".port";
    requests_ = base + ".requests";
    script_ = base + ".script";
    answer(pieces, pauseMs);
    std::string pem = cert + ".pem", key = cert + ".key";
    // Made before the fork: the child of a threaded process only calls exec.
    std::vector<const char*> argv = {"python3", "-S", HS_LOOPBACK_SERVER};
    if (concurrent) argv.push_back("--concurrent");
    for (const std::string* a : {&portFile_, &requests_, &script_}) argv.push_back(a->c_str());
    if (!cert.empty()) argv.insert(argv.end(), {pem.c_str(), key.c_str()});
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // ends with the test however it ends
      execv(VARN_PYTHON, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    // A loaded machine may take seconds to start python.
    hs_test::waitFor([&] { return !readFile(portFile_).empty(); }, 30000);
    port_ = std::atoi(readFile(portFile_).c_str());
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
    seen_ = readFile(requests_).size();
  }

  int port() const { return port_; }  // 0 when the server did not start
  // The requests received since the last answer() (or the start), in order.
  std::string request() const { return readFile(requests_).substr(seen_); }

 private:
  pid_t pid_ = -1;
  std::string portFile_, requests_, script_;
  int port_ = 0;
  size_t seen_ = 0;
};

}  // namespace hs_test
