// Requests over TLS: the scheme decides, the certificate is checked against
// the handset's trusted roots and the request's host; a refusal is 1010 and
// the server sees no request.
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "loaded_fixture.h"
#include "loopback_server.h"

namespace {

using namespace omadl_test;
using hs_test::LoopbackServer;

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
  static bool ended(int ms = 15000) { return OmadlLoaded::ended(ms); }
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
    LoopbackServer server(certs_, {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, 30, certs_ + "/" + k.server);
    ASSERT_NE(server.port(), 0);
    // A cellular session without the secure bits: the https URL still goes over TLS.
    int s = session(OMADL_CONNECT_3G);
    std::string host = "localhost:" + std::to_string(server.port());
    ASSERT_EQ(g_dl.SetURL(s, ("https://" + host + "/t").c_str(), 2), 1);
    ASSERT_EQ(g_dl.AddHeader(s, "User-Agent", "VARN/1.0"), 1);
    ASSERT_EQ(g_dl.AddHeader(s, "MDN", "1"), 1);
    ASSERT_EQ(g_dl.Start(s), 1);
    ASSERT_TRUE(ended());
    EXPECT_EQ(g_calls[0].code, k.code);
    EXPECT_EQ(g_calls[0].body, k.body);
    if (k.code == 200) {
      EXPECT_EQ(server.request(), "GET /t HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: VARN/1.0\r\nMDN: 1\r\n\r\n");
    } else {
      EXPECT_EQ(server.request(), "");
    }
    g_dl.Close(s);
  }
}

// A body of many reads, sent in pieces: each secure receive runs on its
// worker and the body arrives whole.
TEST_F(OmadlTls, ABodyOfManyReadsArrivesWhole) {
  std::string body(700000, 0);
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
  std::vector<std::string> pieces{"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"};
  for (size_t at = 0; at < body.size(); at += 100000) pieces.push_back(body.substr(at, 100000));
  LoopbackServer server(certs_, pieces, 20, certs_ + "/good");
  ASSERT_NE(server.port(), 0);
  int s = session(OMADL_CONNECT_3G);
  ASSERT_EQ(g_dl.SetURL(s, ("https://localhost:" + std::to_string(server.port()) + "/big").c_str(), 2), 1);
  ASSERT_EQ(g_dl.AddHeader(s, "User-Agent", "VARN/1.0"), 1);
  ASSERT_EQ(g_dl.AddHeader(s, "MDN", "1"), 1);
  ASSERT_EQ(g_dl.Start(s), 1);
  ASSERT_TRUE(ended());
  EXPECT_EQ(g_calls[0].code, 200);
  EXPECT_TRUE(g_calls[0].body == body) << g_calls[0].body.size();
  g_dl.Close(s);
}

// The wait is the program's loop's: no step holds it while the peer is silent.
TEST_F(OmadlTls, APeerSilentForTenSecondsFailsTheReceive) {
  LoopbackServer server(certs_, {""}, 20000, certs_ + "/good");  // silent for twenty seconds
  ASSERT_NE(server.port(), 0);
  int s = session(OMADL_CONNECT_3G);
  ASSERT_EQ(g_dl.SetURL(s, ("https://localhost:" + std::to_string(server.port()) + "/quiet").c_str(), 2), 1);
  ASSERT_EQ(g_dl.AddHeader(s, "User-Agent", "VARN/1.0"), 1);
  ASSERT_EQ(g_dl.AddHeader(s, "MDN", "1"), 1);
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(g_dl.Start(s), 1);
  ASSERT_TRUE(ended(20000));
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  EXPECT_EQ(g_calls[0].code, 1012);
  EXPECT_GE(waited.count(), 9500);
  EXPECT_LT(waited.count(), 25000);
  EXPECT_LT(g_longestStepMs, 5000);
  g_dl.Close(s);
}

}  // namespace
