// The HTTP session against loopback peers: endpoints from the settings, the
// store's seven headers byte for byte, the session value shared with the
// self-upgrade program's rule, the first request's two-second hold, the free
// port, and the session's own failures.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "loopback_server.h"
#include "net_loop.h"
#include "qv_http_session.h"
#include "qv_messages.h"
#include "qvlstd_settings.h"
#include "store_test_support.h"

namespace {

using hs_test::LoopbackServer;

struct Result {
  bool done = false;
  int error = 1;
  std::string body;
  std::chrono::steady_clock::time_point at;
};

class Target : public QVHttpResultTarget {
 public:
  void onHttpResult(const unsigned char* data, int length, int error, void*) override {
    // As the request manager does: the session's exchange ends first.
    QVHttpSession::getInstance()->cancel();
    result.done = true;
    result.error = error;
    result.body.assign(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const unsigned char*>("")),
                       data ? length : 0);
    result.at = std::chrono::steady_clock::now();
  }
  Result result;
};

class StoreHttpSession : public store_net_test::StoreHome {
 protected:
  void TearDown() override {
    QVHttpSession::destroyInstance();
    StoreHome::TearDown();
  }
  Result post(bool secure, const std::string& body, QVMessage* message = nullptr, int ms = 30000) {
    Target target;
    auto* session = QVHttpSession::getInstance();
    auto data = reinterpret_cast<const unsigned char*>(body.data());
    if (secure) session->postSecure(data, static_cast<int>(body.size()), &target, message);
    else session->postPlain(data, static_cast<int>(body.size()), &target, message);
    EXPECT_TRUE(pumpUntil([&] { return target.result.done; }, ms));
    return target.result;
  }
};

std::string okResponse(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string expectedRequest(const std::string& path, int port, const std::string& body,
                            const std::string& session = "82nbxwe,3150mtqrp2zh") {
  return "POST " + path + " HTTP/1.0\r\nHost: localhost:" + std::to_string(port) + "\r\nContent-length: " +
         std::to_string(body.size()) +
         "\r\nAccept-Language: euc-kr\r\nUser-Agent: \r\nContent-Type: application/octet-stream\r\n"
         "Cookie: ZELSESSIONID=" + session + "\r\nConnection: Keep-Alive\r\n\r\n" + body + "\r\n";
}

TEST_F(StoreHttpSession, EndpointsFromTheSettingsWithTheirDefaults) {
  auto* session = QVHttpSession::getInstance();
  EXPECT_EQ(session->getServerMode(), QVHttpSession::kCommercial);
  struct Case {
    QVHttpSession::Endpoint kind;
    bool secure;
    const char* url;
  } defaults[] = {{QVHttpSession::kStore, false, "http://shop.kivo.mrx:8204/shop_client/scproxy.zel"},
                  {QVHttpSession::kStore, true, "https://shop.kivo.mrx:444/shop_client/scproxy.zel"},
                  {QVHttpSession::kAlternate, false, "http://shop.kivo.mrx:8204/shop_smile/scproxy.zel"},
                  {QVHttpSession::kPayment, true, "https://pay.kivo.mrx:443/userpoc/purchase/mrxPayShop.zel"},
                  {QVHttpSession::kDescriptor, false, "http://buy.kivo.mrx:7004/INTF/buy.jsp"},
                  {QVHttpSession::kProvisioning, true, "https://buy.kivo.mrx:9104/INTF/provision.jsp"}};
  for (const Case& c : defaults) EXPECT_STREQ(session->endpointUrl(c.kind, c.secure), c.url);
  // A setting that is no host or no port keeps the default.
  setSetting("StoreHost", "bad host");
  setSetting("StorePort", "70000");
  setSetting("StoreSecurePort", "4x4");
  EXPECT_STREQ(session->endpointUrl(QVHttpSession::kStore, false), "http://shop.kivo.mrx:8204/shop_client/scproxy.zel");
  EXPECT_STREQ(session->endpointUrl(QVHttpSession::kStore, true), "https://shop.kivo.mrx:444/shop_client/scproxy.zel");
  setSetting("StoreHost", "store-1.example");
  setSetting("StorePort", "8080");
  EXPECT_STREQ(session->endpointUrl(QVHttpSession::kStore, false), "http://store-1.example:8080/shop_client/scproxy.zel");
  // Staging, kept in the mode file for the next start; development's secure payment is staging's.
  session->setServerMode(QVHttpSession::kStaging);
  EXPECT_EQ(hs_test::readFile(home + "/info/ServerMode.dat"), std::string("SERVER_MODE_STAGING") + std::string(13, '\0'));
  QVHttpSession::destroyInstance();
  session = QVHttpSession::getInstance();
  EXPECT_EQ(session->getServerMode(), QVHttpSession::kStaging);
  EXPECT_STREQ(session->endpointUrl(QVHttpSession::kStore, false), "http://stshop.kivo.mrx:8201/shop_client/scproxy.zel");
  session->setServerMode(QVHttpSession::kDevelop);
  EXPECT_STREQ(session->endpointUrl(QVHttpSession::kPayment, true), "https://stpay.kivo.mrx:443/userpoc/purchase/mrxPayShop.zel");
  EXPECT_STREQ(session->endpointUrl(QVHttpSession::kPayment, false), "http://devshop.kivo.mrx:80/userpoc/purchase/mrxPayShop.zel");
  session->setServerMode(QVHttpSession::kCommercial);
  EXPECT_FALSE(std::filesystem::exists(home + "/info/ServerMode.dat"));
}

// The seven headers in order, byte for byte, over both channels; the first
// request of the run is held two seconds after its connection, later ones go at once.
TEST_F(StoreHttpSession, HeadersBodyAndTheFirstRequestsHold) {
  LoopbackServer plain(certs, {okResponse("reply")}, 0, "", true);
  LoopbackServer secure(certs, {okResponse("secret")}, 0, cert("good"), true);
  pointAt(plain.port(), secure.port());
  std::string body("\x00\x01request\r\n", 11);
  auto started = std::chrono::steady_clock::now();
  Result first = post(false, body);
  EXPECT_EQ(first.error, 0);
  EXPECT_EQ(first.body, "reply");
  EXPECT_GE(first.at - started, std::chrono::milliseconds(2000));
  EXPECT_EQ(plain.request(), expectedRequest("/shop_client/scproxy.zel", plain.port(), body));

  started = std::chrono::steady_clock::now();
  Result second = post(true, "abc");
  EXPECT_EQ(second.error, 0);
  EXPECT_EQ(second.body, "secret");
  EXPECT_LT(second.at - started, std::chrono::milliseconds(1900));
  EXPECT_EQ(secure.request(), expectedRequest("/shop_client/scproxy.zel", secure.port(), "abc"));

  // The session value from the settings, the same for the self-upgrade program; one with ';' is not used.
  struct Case {
    const char* setting;
    const char* sent;
  } values[] = {{"abc,123", "abc,123"}, {"a;b", "82nbxwe,3150mtqrp2zh"}, {"with blank", "82nbxwe,3150mtqrp2zh"}};
  for (const Case& c : values) {
    SCOPED_TRACE(c.setting);
    setSetting("SessionValue", c.setting);
    plain.answer({okResponse("ok")}, 0);
    EXPECT_EQ(post(false, "x").error, 0);
    EXPECT_EQ(plain.request(), expectedRequest("/shop_client/scproxy.zel", plain.port(), "x", c.sent));
    char shared[64];
    QVLStd_getSessionValue(shared, sizeof shared);
    EXPECT_STREQ(shared, c.sent);
  }
}

TEST_F(StoreHttpSession, PaymentPathAndTheFreePort) {
  LoopbackServer plain(certs, {okResponse("ok")}, 0, "", true);
  LoopbackServer free(certs, {okResponse("free")}, 0, "", true);
  pointAt(plain.port(), plain.port());
  setSetting("FreePort", std::to_string(free.port()));
  std::unique_ptr<QVMessage> payment(QVMessageFactory::create(qvproto::kPayment));
  ASSERT_TRUE(payment);
  auto* pay = dynamic_cast<QVPaymentMessage*>(payment.get());
  ASSERT_TRUE(pay);
  for (int method : {2, 1}) {
    pay->setPaymentMethod(method);
    plain.answer({okResponse("ok")}, 0);
    ASSERT_EQ(post(false, "p", payment.get()).error, 0);
    std::string path = method == 2 ? "/userpoc/purchase/mrxPayShop.zel" : "/shop_smile/scproxy.zel";
    EXPECT_EQ(plain.request().substr(0, 6 + path.size()), "POST " + path + " ") << method;
  }
  // A message that asks for the free port goes there, and the port is kept in its file.
  for (int kind = 0; kind <= 33; ++kind) {
    std::unique_ptr<QVMessage> m(QVMessageFactory::create(kind));
    if (!m || !m->useFreePort()) continue;
    SCOPED_TRACE(kind);
    Result r = post(false, "f", m.get());
    EXPECT_EQ(r.error, 0);
    EXPECT_EQ(r.body, "free");
    EXPECT_EQ(hs_test::readFile(home + "/info/freePort.dat"), std::to_string(free.port()));
    break;
  }
}

TEST_F(StoreHttpSession, ConnectionFailures) {
  int closed;
  {
    LoopbackServer gone(certs, {}, 0);
    closed = gone.port();
  }
  pointAt(closed, closed);
  // Nobody listens: the connect fails.
  Result refused = post(false, "x");
  EXPECT_EQ(refused.error, QVSESSION_CONNECT_FAILED);
  // The cellular data network switched off: no connection within 20 s.
  ASSERT_EQ(hs_test::ctl("network down"), 0);
  auto asked = std::chrono::steady_clock::now();
  Result down = post(false, "x", nullptr, 40000);
  EXPECT_EQ(down.error, QVSESSION_NETWORK_TIMEOUT);
  EXPECT_GE(down.at - asked, std::chrono::milliseconds(19500));
  ASSERT_EQ(hs_test::ctl("network up"), 0);
  // Wi-Fi that does not come up.
  ASSERT_EQ(hs_test::ctl("wifi powered"), 0);
  QVLStd_setNetworkKind(QVLSTD_NET_WIFI);
  EXPECT_EQ(post(true, "x").error, QVSESSION_WIFI_FAILED);
}

}  // namespace
