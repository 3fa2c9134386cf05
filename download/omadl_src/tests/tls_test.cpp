// Requests over TLS: the scheme decides, the certificate is checked against
// the handset's trusted roots and the request's host; a refusal is 1010 and
// the server sees no request.
#include <signal.h>
#include <sys/stat.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "loaded_fixture.h"

namespace {

using namespace omadl_test;

std::string slurp(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The python TLS server with one certificate, for the life of a case.
class TlsServer {
 public:
  TlsServer(const std::string& certs, const std::string& name, const std::string& work, bool silent = false) {
    portFile_ = work + "/" + name + ".port";
    requests_ = work + "/" + name + ".requests";
    std::remove(portFile_.c_str());
    std::remove(requests_.c_str());
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);  // ends with the test however it ends
      execlp("python3", "python3", "-S", TLS_SERVER, (certs + "/" + name + ".pem").c_str(),
             (certs + "/" + name + ".key").c_str(), portFile_.c_str(), requests_.c_str(), silent ? "silent" : nullptr,
             nullptr);
      _exit(127);
    }
    // A loaded machine may take seconds to start python.
    hs_test::waitFor([&] { return !slurp(portFile_).empty(); }, 30000);
    port_ = slurp(portFile_);
  }
  ~TlsServer() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
  const std::string& port() const { return port_; }
  std::string requests() const { return slurp(requests_); }

 private:
  pid_t pid_ = -1;
  std::string portFile_, requests_, port_;
};

class OmadlTls : public OmadlLoaded {
 protected:
  void SetUp() override {
    OmadlLoaded::SetUp();
    certs_ = root + "/certs";
    ASSERT_EQ(std::system(("sh " MAKE_CERTS " '" + certs_ + "'").c_str()), 0);
    // The handset trusts the test CA, set through the handset tool, which
    // refuses a file without a certificate and names what is trusted.
    std::string shown;
    ASSERT_EQ(hs_test::ctl("trust", &shown), 0);
    EXPECT_EQ(shown, "nothing trusted\n");
    ASSERT_EQ(hs_test::ctl("trust '" + certs_ + "/good.csr' 2>/dev/null"), 1);
    ASSERT_EQ(hs_test::ctl("trust '" + certs_ + "/trusted.pem'"), 0);
    ASSERT_EQ(hs_test::ctl("trust", &shown), 0);
    EXPECT_EQ(shown, "/CN=VARN Test CA\n");
    struct stat st{};
    ASSERT_EQ(stat((root + "/trusted_roots.pem").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  static bool ended(int ms = 15000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (g_calls.empty() && std::chrono::steady_clock::now() < deadline) {
      pump();
      Sleep(2);
    }
    return !g_calls.empty();
  }
  std::string certs_;
};

TEST_F(OmadlTls, OnlyATrustedCertificateForTheHostGetsTheRequest) {
  struct Case {
    const char* server;
    int code;
    const char* body;
  } cases[] = {{"good", 200, "ok"}, {"unknown", 1010, ""}, {"other", 1010, ""}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.server);
    g_calls.clear();
    TlsServer server(certs_, k.server, certs_);
    ASSERT_FALSE(server.port().empty());
    // A cellular session without the secure bits: the https URL still goes over TLS.
    int s = session(OMADL_CONNECT_3G);
    std::string host = "localhost:" + server.port();
    ASSERT_EQ(g_dl.SetURL(s, ("https://" + host + "/t").c_str(), 2), 1);
    ASSERT_EQ(g_dl.AddHeader(s, "User-Agent", "VARN/1.0"), 1);
    ASSERT_EQ(g_dl.AddHeader(s, "MDN", "1"), 1);
    ASSERT_EQ(g_dl.Start(s), 1);
    ASSERT_TRUE(ended());
    EXPECT_EQ(g_calls[0].code, k.code);
    EXPECT_EQ(g_calls[0].body, k.body);
    if (k.code == 200) {
      EXPECT_EQ(server.requests(), "GET /t HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: VARN/1.0\r\nMDN: 1\r\n\r\n");
    } else {
      EXPECT_EQ(server.requests(), "");
    }
    g_dl.Close(s);
  }
}

TEST_F(OmadlTls, APeerSilentForTenSecondsFailsTheReceive) {
  TlsServer server(certs_, "good", certs_, true);
  ASSERT_FALSE(server.port().empty());
  int s = session(OMADL_CONNECT_3G);
  ASSERT_EQ(g_dl.SetURL(s, ("https://localhost:" + server.port() + "/quiet").c_str(), 2), 1);
  ASSERT_EQ(g_dl.AddHeader(s, "User-Agent", "VARN/1.0"), 1);
  ASSERT_EQ(g_dl.AddHeader(s, "MDN", "1"), 1);
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(g_dl.Start(s), 1);
  ASSERT_TRUE(ended(20000));
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  EXPECT_EQ(g_calls[0].code, 1012);
  EXPECT_GE(waited.count(), 9500);
  EXPECT_LT(waited.count(), 25000);
  g_dl.Close(s);
}

}  // namespace
