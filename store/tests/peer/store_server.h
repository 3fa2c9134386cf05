// The loopback store server (store_server.py) for the life of one object:
// the store protocol, payment, text and free ports, plain and TLS, answering
// from a catalogue description (catalogue.py; the checked-in one is
// STORE_CATALOGUE), with a log of every request and scripted faults.
#pragma once
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "handset_testkit.h"
#include "store_test_support.h"

namespace store_test {

class StoreServer {
 public:
  // Files go to `work`; `cert` names the certificate and key pair (CERT.pem, CERT.key) of the TLS ports.
  StoreServer(const std::string& work, const std::string& catalogue, const std::string& cert) : work_(work) {
    std::string pem = cert + ".pem", key = cert + ".key";
    std::remove((work + "/ports.json").c_str());
    std::vector<const char*> argv = {"python3", "-S", STORE_SERVER, work_.c_str(), catalogue.c_str(), pem.c_str(),
                                     key.c_str(), nullptr};
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      execv(VARN_PYTHON, const_cast<char* const*>(argv.data()));
      _exit(127);
    }
    hs_test::waitFor([&] { return !hs_test::readFile(work_ + "/ports.json").empty(); }, 30000);
    // {"plain": 1234, "tls": 1235, ...}
    std::string text = hs_test::readFile(work_ + "/ports.json");
    for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at)) {
      size_t end = text.find('"', at + 1);
      if (end == std::string::npos) break;
      std::string name = text.substr(at + 1, end - at - 1);
      ports_[name] = std::atoi(text.c_str() + text.find(':', end) + 1);
      at = text.find_first_of(",}", end);
    }
  }
  ~StoreServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  StoreServer(const StoreServer&) = delete;
  StoreServer& operator=(const StoreServer&) = delete;

  // Every endpoint of the commercial mode at this server under the name the test certificates carry,
  // "localhost" (the store's settings, written in process). False on failure.
  bool pointStoreAtIt() const {
    bool ok = store_test::setStoreSetting("FreePort", std::to_string(port("free")));
    for (auto [kind, plain, secure] : {std::tuple<const char*, const char*, const char*>{"Store", "plain", "tls"},
                                       {"Alternate", "plain", "tls"},
                                       {"Payment", "payment", "payment_tls"},
                                       {"Descriptor", "text", "text_tls"},
                                       {"Provisioning", "text", "text_tls"}}) {
      ok = store_test::setStoreSetting(std::string(kind) + "Host", "localhost") && ok;
      ok = store_test::setStoreSetting(std::string(kind) + "Port", std::to_string(port(plain))) && ok;
      ok = store_test::setStoreSetting(std::string(kind) + "SecurePort", std::to_string(port(secure))) && ok;
    }
    return ok;
  }

  int port(const std::string& name) const {
    auto it = ports_.find(name);
    return it == ports_.end() ? 0 : it->second;
  }
  // The request log's lines (JSON objects) so far.
  std::vector<std::string> requests() const {
    std::vector<std::string> lines;
    std::string text = hs_test::readFile(work_ + "/requests.log"), line;
    for (char c : text) {
      if (c == '\n') lines.push_back(line), line.clear();
      else line += c;
    }
    return lines;
  }
  // The next connection plays these pieces (a pause after each) instead of its answer.
  void fault(const std::vector<std::string>& pieces, int pauseMs = 30) {
    std::string text = std::to_string(pauseMs) + "\n";
    for (const std::string& p : pieces) text += std::to_string(p.size()) + "\n" + p;
    {
      std::ofstream out(work_ + "/fault.tmp", std::ios::binary);
      out << text;
    }
    std::rename((work_ + "/fault.tmp").c_str(), (work_ + "/fault").c_str());
  }

 private:
  std::string work_;
  pid_t pid_ = -1;
  std::map<std::string, int> ports_;
};

}  // namespace store_test
