// The loopback store server (store_server.py) for the life of one object:
// the store protocol, payment, text, free and upgrade-check ports, plain and
// TLS, answering from a catalogue description (catalogue.py; the checked-in
// one is STORE_CATALOGUE, the small store small_shop.py's), with a log of
// every request (read back as Request records), scripted faults, held
// answers and paced image transfers.
#pragma once
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "handset_testkit.h"
#include "store_test_support.h"

namespace store_test {

// A JSON value of the server's log, as python's json module writes it: enough of JSON for that.
struct Json {
  enum Type { kNull, kBool, kNumber, kText, kList, kObject } type = kNull;
  bool flag = false;
  double number = 0;
  std::string text;  // UTF-8
  std::vector<Json> items;
  std::vector<std::pair<std::string, Json>> members;

  const Json* member(const std::string& name) const {
    for (const auto& m : members)
      if (m.first == name) return &m.second;
    return nullptr;
  }
  // The value as a test compares it: texts as they are, numbers as integers, flags as "true" or "false".
  std::string str() const {
    if (type == kText) return text;
    if (type == kNumber) return std::to_string(static_cast<long long>(number));
    if (type == kBool) return flag ? "true" : "false";
    return "";
  }

  // Parses `in` from `at` (moved past the value); false on anything else.
  static bool parse(const std::string& in, size_t& at, Json& out) {
    auto skip = [&] {
      while (at < in.size() && (in[at] == ' ' || in[at] == '\n' || in[at] == '\t' || in[at] == '\r')) ++at;
    };
    skip();
    if (at >= in.size()) return false;
    char c = in[at];
    if (c == '"') {
      out.type = kText;
      return parseText(in, at, out.text);
    }
    if (c == '[' || c == '{') {
      out.type = c == '[' ? kList : kObject;
      const char close = c == '[' ? ']' : '}';
      ++at;
      skip();
      if (at < in.size() && in[at] == close) return ++at, true;
      while (true) {
        std::string name;
        if (out.type == kObject) {
          skip();
          if (at >= in.size() || in[at] != '"' || !parseText(in, at, name)) return false;
          skip();
          if (at >= in.size() || in[at++] != ':') return false;
        }
        Json value;
        if (!parse(in, at, value)) return false;
        if (out.type == kObject) out.members.emplace_back(name, std::move(value));
        else out.items.push_back(std::move(value));
        skip();
        if (at < in.size() && in[at] == ',') {
          ++at;
          continue;
        }
        return at < in.size() && in[at++] == close;
      }
    }
    for (const char* word : {"true", "false", "null"})
      if (in.compare(at, std::strlen(word), word) == 0) {
        out.type = word[0] == 'n' ? kNull : kBool;
        out.flag = word[0] == 't';
        at += std::strlen(word);
        return true;
      }
    char* end = nullptr;
    out.type = kNumber;
    out.number = std::strtod(in.c_str() + at, &end);
    if (end == in.c_str() + at) return false;
    at = static_cast<size_t>(end - in.c_str());
    return true;
  }

 private:
  static void appendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6), out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12), out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18), out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F)), out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  static bool hex4(const std::string& in, size_t at, unsigned& code) {
    if (at + 4 > in.size()) return false;
    code = 0;
    for (size_t i = at; i < at + 4; ++i) {
      char h = in[i];
      int d = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
      if (d < 0) return false;
      code = code * 16 + static_cast<unsigned>(d);
    }
    return true;
  }
  static bool parseText(const std::string& in, size_t& at, std::string& out) {
    ++at;  // the opening quote
    while (at < in.size() && in[at] != '"') {
      char c = in[at++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at >= in.size()) return false;
      char e = in[at++];
      const char* plain = "\"\\/bfnrt";
      const char* as = "\"\\/\b\f\n\r\t";
      if (const char* p = e ? std::strchr(plain, e) : nullptr) {
        out += as[p - plain];
        continue;
      }
      unsigned code = 0;
      if (e != 'u' || !hex4(in, at, code)) return false;
      at += 4;
      unsigned low = 0;
      if (code >= 0xD800 && code < 0xDC00 && in.compare(at, 2, "\\u") == 0 && hex4(in, at + 2, low) &&
          low >= 0xDC00 && low < 0xE000) {
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        at += 6;
      }
      appendUtf8(out, code);
    }
    return at++ < in.size();
  }
};

// One request of the server's log.
struct Request {
  std::string port;    // "plain", "tls", "text", "upgrade", ...
  bool tls = false;
  std::string method;  // "GET" or "POST"
  std::string path;    // with its query
  int kind = -1;       // the store protocol's kind of a POST, -1 for none
  std::map<std::string, std::string> fields;  // the decoded request, as Json::str gives each value
  std::vector<std::pair<std::string, std::string>> headers;
  std::string line;    // the whole log line

  // A field as a number (0 when missing).
  long number(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? 0 : std::atol(it->second.c_str());
  }
  bool isPost(int k) const { return method == "POST" && kind == k; }
  bool isGetOf(const std::string& prefix) const { return method == "GET" && path.compare(0, prefix.size(), prefix) == 0; }
  // The path without its query.
  std::string file() const { return path.substr(0, path.find('?')); }

  static Request parse(const std::string& line) {
    Request r;
    r.line = line;
    Json j;
    size_t at = 0;
    if (!Json::parse(line, at, j) || j.type != Json::kObject) return r;
    auto text = [&](const char* name) {
      const Json* v = j.member(name);
      return v ? v->str() : std::string();
    };
    r.port = text("port"), r.method = text("method"), r.path = text("path");
    r.tls = text("tls") == "true";
    if (const Json* k = j.member("kind")) r.kind = static_cast<int>(k->number);
    if (const Json* f = j.member("fields"))
      for (const auto& m : f->members) r.fields[m.first] = m.second.str();
    if (const Json* h = j.member("headers"))
      for (const Json& pair : h->items)
        if (pair.items.size() == 2) r.headers.emplace_back(pair.items[0].str(), pair.items[1].str());
    return r;
  }
};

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

  // The self-upgrade program's upgrade server at this server's upgrade ports (its settings, written in process).
  bool pointUpgraderAtIt() const {
    const char16_t kUpgrader[] = u"Software\\Morvane\\Upgrader";
    return store_test::setMachineText(kUpgrader, "UpgradeHost", "localhost") &&
           store_test::setMachineText(kUpgrader, "UpgradePort", std::to_string(port("upgrade"))) &&
           store_test::setMachineText(kUpgrader, "UpgradeSecurePort", std::to_string(port("upgrade_tls")));
  }
  // The upgrade check's answer offers this version from now on (the catalogue's again with "").
  void offerUpgrade(const std::string& version) const {
    if (version.empty()) std::remove((work_ + "/upgrade_version").c_str());
    else writeWhole("upgrade_version", version);
  }
  // The answers of these ports wait (each request logged) until release(); none held with an empty list.
  void hold(const std::vector<std::string>& ports) const {
    std::string names;
    for (const std::string& p : ports) names += p + "\n";
    writeWhole("hold", names);
  }
  void release() const { std::remove((work_ + "/hold").c_str()); }
  // The text ports' GET answers in pieces of 1024 bytes with this pause between them (0: whole).
  void pace(int ms) const {
    if (ms <= 0) std::remove((work_ + "/pace").c_str());
    else writeWhole("pace", std::to_string(ms));
  }
  // The answers the client closed before it had all of them ("PORT PATH" each), paced ones only.
  std::vector<std::string> closedTransfers() const { return lines(work_ + "/closed.log"); }

  int port(const std::string& name) const {
    auto it = ports_.find(name);
    return it == ports_.end() ? 0 : it->second;
  }
  // The request log's lines (JSON objects) so far.
  std::vector<std::string> requests() const { return lines(work_ + "/requests.log"); }
  // The same, read.
  std::vector<Request> log() const {
    std::vector<Request> read;
    for (const std::string& line : requests()) read.push_back(Request::parse(line));
    return read;
  }
  // The next connection (to `port` only, when one is named) plays these pieces (a pause after each) instead of its
  // answer.
  void fault(const std::vector<std::string>& pieces, int pauseMs = 30, const std::string& port = "") {
    std::string text = std::to_string(pauseMs) + "\n";
    for (const std::string& p : pieces) text += std::to_string(p.size()) + "\n" + p;
    writeWhole(port.empty() ? "fault" : "fault." + port, text);
  }

 private:
  static std::vector<std::string> lines(const std::string& file) {
    std::vector<std::string> lines;
    std::string text = hs_test::readFile(file), line;
    for (char c : text) {
      if (c == '\n') lines.push_back(line), line.clear();
      else line += c;
    }
    return lines;
  }
  // A file of the work folder replaced whole, so that the server never reads half of it.
  void writeWhole(const std::string& name, const std::string& text) const {
    {
      std::ofstream out(work_ + "/" + name + ".tmp", std::ios::binary);
      out << text;
    }
    std::rename((work_ + "/" + name + ".tmp").c_str(), (work_ + "/" + name).c_str());
  }

  std::string work_;
  pid_t pid_ = -1;
  std::map<std::string, int> ports_;
};

}  // namespace store_test
