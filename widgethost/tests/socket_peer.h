// The python loopback TCP and UDP peer of the socket tests (socket_peer.py), for the life of one object: it plays
// a script of actions on each TCP connection and each datagram it gets, and records what it received.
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

namespace widget_test {

class SocketPeer {
 public:
  // Files go to `work`.
  explicit SocketPeer(const std::string& work) {
    static int peers = 0;
    std::string base = work + "/socketpeer" + std::to_string(++peers);
    portFile_ = base + ".port";
    record_ = base + ".record";
    script_ = base + ".script";
    play({});
    // Made before the fork: the child of a threaded process only calls exec.
    std::vector<const char*> argv = {"python3", "-S", SOCKET_PEER, portFile_.c_str(), record_.c_str(),
                                     script_.c_str(), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // ends with the test however it ends
      execv(VARN_PYTHON, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    // A loaded machine may take seconds to start python.
    hs_test::waitFor([&] { return !hs_test::readFile(portFile_).empty(); }, 30000);
    std::istringstream ports(hs_test::readFile(portFile_));
    ports >> port_ >> second_;
  }
  ~SocketPeer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  SocketPeer(const SocketPeer&) = delete;
  SocketPeer& operator=(const SocketPeer&) = delete;

  // The actions for the next connections and datagrams (socket_peer.py lists them); record() shows only what
  // comes from now on.
  void play(const std::vector<std::string>& actions) {
    std::string text;
    for (const std::string& a : actions) text += a + "\n";
    {
      std::ofstream out(script_ + ".tmp", std::ios::binary);
      out << text;
    }
    std::rename((script_ + ".tmp").c_str(), script_.c_str());
    seen_ = hs_test::readFile(record_).size();
  }

  int port() const { return port_; }      // TCP and UDP; 0 when the peer did not start
  int second() const { return second_; }  // the other UDP port it sends from
  std::string record() const { return hs_test::readFile(record_).substr(seen_); }

 private:
  pid_t pid_ = -1;
  std::string portFile_, record_, script_;
  int port_ = 0, second_ = 0;
  size_t seen_ = 0;
};

}  // namespace widget_test
