// The request manager, session, client and cache against the loopback store
// server: each message kind on the endpoint and channel it belongs to, Wi-Fi
// taking everything over TLS, the download flow's GETs, images from the
// catalogue's folder, and a scripted fault.
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "net_loop.h"
#include "qv_http_session.h"
#include "qv_image_cache.h"
#include "qv_messages.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "store_server.h"

namespace {

using store_test::StoreServer;

class Listener : public QVRequestListener {
 public:
  void onRequestEvent(int event, void*) override { events.push_back(event); }
  std::vector<int> events;
};

class Text : public QVHttpResultTarget {
 public:
  void onHttpResult(const unsigned char* data, int length, int error, void*) override {
    QVHttpSession::getInstance()->cancel();
    done = true;
    code = error;
    body.assign(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const unsigned char*>("")), data ? length : 0);
  }
  bool done = false;
  int code = 1;
  std::string body;
};

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

class StoreFlow : public store_net_test::StoreHome {
 protected:
  void SetUp() override {
    StoreHome::SetUp();
    work = root + "/store_server";
    std::filesystem::create_directories(work + "/catalogue/img");
    std::filesystem::create_directories(work + "/catalogue/INTF");
    std::ofstream(work + "/catalogue/img/1.png") << std::string(3000, 'p');
    std::ofstream(work + "/catalogue/INTF/buy.jsp") << "<result><code>0</code></result>";
    std::ofstream(work + "/catalogue.json")
        << R"({"replies": {"0": "rep0_us2", "2": "rep2", "17": "rep17_ok_m2", "26": "rep26"}, "folder": ")" << work
        << R"(/catalogue"})";
    server.reset(new StoreServer(work, work + "/catalogue.json", cert("good")));
    ASSERT_NE(server->port("free"), 0);
    for (auto [kind, plain, secure] : {std::tuple<const char*, const char*, const char*>{"Store", "plain", "tls"},
                                       {"Alternate", "plain", "tls"},
                                       {"Payment", "payment", "payment_tls"},
                                       {"Descriptor", "text", "text_tls"},
                                       {"Provisioning", "text", "text_tls"}}) {
      setSetting(std::string(kind) + "Host", "localhost");
      setSetting(std::string(kind) + "Port", std::to_string(server->port(plain)));
      setSetting(std::string(kind) + "SecurePort", std::to_string(server->port(secure)));
    }
    setSetting("FreePort", std::to_string(server->port("free")));
    manager = QVRequestManager::getInstance();
  }
  void TearDown() override {
    manager->clearListener();
    QVRequestManager::destroyInstance();
    QVImageCache::destroyInstance();
    QVHttpSession::destroyInstance();
    server.reset();
    StoreHome::TearDown();
  }
  std::vector<int> exchange(QVMessage* m) {
    listener.events.clear();
    manager->setListener(&listener, m);
    EXPECT_EQ(manager->send(m), 1);
    EXPECT_TRUE(pumpUntil([&] { return !listener.events.empty() && listener.events.back() != 0; }, 40000));
    return listener.events;
  }
  std::unique_ptr<QVMessage> make(int kind) {
    std::unique_ptr<QVMessage> m(QVRequestManager::createMessage(kind));
    if (kind == 2) m->setParam1(5), m->setParam2(2), m->setParam3(3), m->setParam4(10);
    if (kind == 26) m->setParam1(12);
    if (kind == 17) {
      auto* p = static_cast<QVPaymentMessage*>(m.get());
      p->stampOrder();
      p->setProductId("0000123456");
      p->setProductTitle("Game");
      p->setParam1(3000);
      p->setPaymentMethod(2);
    }
    return m;
  }
  std::string work;
  std::unique_ptr<StoreServer> server;
  QVRequestManager* manager = nullptr;
  Listener listener;
};

TEST_F(StoreFlow, EachKindOnItsEndpointAndChannel) {
  struct Case {
    int kind;
    const char* port;
    const char* path;
  } cases[] = {{0, "tls", "/shop_client/scproxy.zel"},
               {2, "plain", "/shop_client/scproxy.zel"},
               {17, "payment_tls", "/userpoc/purchase/mrxPayShop.zel"},
               {26, "free", "/shop_client/scproxy.zel"}};
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto m = make(c.kind);
    EXPECT_EQ(exchange(m.get()), (std::vector<int>{0, 3}));
    auto log = server->requests();
    ASSERT_EQ(log.size(), seen + 1);
    const std::string& line = log.back();
    EXPECT_TRUE(has(line, std::string("\"port\": \"") + c.port + "\"")) << line;
    EXPECT_TRUE(has(line, std::string("\"path\": \"") + c.path + "\"")) << line;
    EXPECT_TRUE(has(line, "\"kind\": " + std::to_string(c.kind))) << line;
    EXPECT_TRUE(has(line, R"("headers": [["Host", "localhost:)")) << line;
    EXPECT_TRUE(has(line, R"(["Cookie", "ZELSESSIONID=82nbxwe,3150mtqrp2zh"], ["Connection", "Keep-Alive"]])")) << line;
    seen = log.size();
  }
  EXPECT_EQ(hs_test::readFile(home + "/info/freePort.dat"), std::to_string(server->port("free")));
}

TEST_F(StoreFlow, OnWifiEverythingGoesOverTls) {
  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  QVLStd_initNetworkKind(QVLSTD_NET_WIFI);
  ASSERT_EQ(QVLStd_getNetworkKind(), QVLSTD_NET_WIFI);
  auto m = make(2);
  EXPECT_EQ(exchange(m.get()), (std::vector<int>{0, 3}));
  auto log = server->requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(has(log[0], R"("port": "tls", "tls": true)")) << log[0];
}

TEST_F(StoreFlow, DescriptorImagesAndAFault) {
  QVProductInfo product;
  product.setId("0000123456");
  product.m_contentType = 3;
  Text text;
  ASSERT_EQ(QVHttpSession::getInstance()->requestPurchaseDescriptor(&product, &text, "ORD#1%"), 1);
  ASSERT_TRUE(pumpUntil([&] { return text.done; }, 40000));
  EXPECT_EQ(text.code, 0);
  EXPECT_EQ(text.body, "<result><code>0</code></result>");
  auto log = server->requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(has(log[0], R"("port": "text", "tls": false, "method": "GET", "path": "/INTF/buy.jsp?P=0000123456&ID=SHOPCL&RM=)"))
      << log[0];
  EXPECT_TRUE(has(log[0], "&B=ORD%231%25&TYPE=M&RT=D&PLT=WM\"")) << log[0];
  EXPECT_NE(hs_test::readFile(home + "/info/REQUEST_DDURL.dat").find("/INTF/buy.jsp?P=0000123456"), std::string::npos);
  // A value with a line break or a blank goes into no URL.
  EXPECT_EQ(QVHttpSession::getInstance()->requestPurchaseDescriptor(&product, &text, "a\r\nb"), 0);
  EXPECT_EQ(QVHttpSession::getInstance()->requestPurchaseDescriptor(&product, &text, "a b"), 0);

  // An image from the catalogue's folder, cached.
  QVItemInfo item;
  item.setId("P1");
  item.setItemKind(kItemList);
  item.setImageUrl(("http://127.0.0.1:" + std::to_string(server->port("text")) + "/img/1.png").c_str());
  std::unique_ptr<QVMessage> batch(QVRequestManager::createImageRequest(&item));
  listener.events.clear();
  manager->setListener(&listener, batch.get());
  ASSERT_EQ(manager->send(batch.get()), 1);
  ASSERT_TRUE(pumpUntil([&] { return !listener.events.empty(); }, 40000));
  EXPECT_EQ(listener.events, (std::vector<int>{4}));
  EXPECT_EQ(std::filesystem::file_size(home + "/cache/list/P1.png"), 3000u);

  // A scripted fault: a head of sixteen lines over TLS.
  std::string head = "HTTP/1.0 200 OK\r\n";
  for (int i = 0; i < 15; ++i) head += "X: " + std::to_string(i) + "\r\n";
  server->fault({head + "\r\n"});
  auto m = make(0);
  EXPECT_EQ(exchange(m.get()), (std::vector<int>{0, 2}));
  EXPECT_EQ(manager->lastError(), -1025);
}

}  // namespace
