// The request manager, session, client and cache against the loopback store
// server answering from the checked-in catalogue: every message kind on the
// endpoint and channel it belongs to, read into what the catalogue holds;
// the download flow's GETs, list images fetched and cached, a scripted fault
// and Wi-Fi taking everything over TLS. The program's tests share one
// handset, one store home and one server.
#include <filesystem>
#include <functional>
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

// Records only the event numbers, in order; the contexts are not checked in this file.
class Listener : public QVRequestListener {
 public:
  void onRequestEvent(int event, void*) override { events.push_back(event); }
  std::vector<int> events;
};

// Receives the result of a session request: the error code and the body as text.
class Text : public QVHttpResultTarget {
 public:
  void onHttpResult(const unsigned char* data, int length, int error, void*) override {
    QVHttpSession::getInstance()->cancel();
    done = true;
    code = error;
    // A null data pointer gives an empty body, and its length is ignored.
    body.assign(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const unsigned char*>("")), data ? length : 0);
  }
  bool done = false;
  // Starts at 1, so a recorded 0 proves that the callback ran and reported success.
  int code = 1;
  std::string body;
};

bool has(const std::string& line, const std::string& part) { return line.find(part) != std::string::npos; }

// The store server logs each request's path; these three are compared with that field.
const char kStorePath[] = "/shop_client/scproxy.zel";
const char kAlternatePath[] = "/shop_smile/scproxy.zel";
const char kPaymentPath[] = "/userpoc/purchase/mrxPayShop.zel";

class StoreFlow : public store_net_test::StoreHome {
 protected:
  // Lives in a function-local static across every test of the suite, so one server and one store
  // home serve them all.
  struct Shared {
    std::string root, certs, home;
    std::unique_ptr<StoreServer> server;
  };
  static Shared& shared() {
    static Shared s;
    return s;
  }
  void SetUp() override {
    Shared& s = shared();
    // An empty root marks the first test: only that one runs StoreHome::SetUp and starts the
    // server.
    if (s.root.empty()) {
      StoreHome::SetUp();
      // On a fatal failure, s.root stays empty, so the next test tries the start again.
      if (HasFatalFailure()) return;
      std::string work = root + "/store_server";
      std::filesystem::create_directories(work);
      // The server works in a folder under root, answers from the catalogue, and uses the "good"
      // certificate for its TLS ports.
      s.server.reset(new StoreServer(work, STORE_CATALOGUE, cert("good")));
      ASSERT_NE(s.server->port("free"), 0);
      ASSERT_TRUE(s.server->pointStoreAtIt());
      // Copied only after every step above succeeded; a failed assertion returns before this line.
      s.root = root, s.certs = certs, s.home = home;
    }
    // Each test gets a new fixture object, so the shared paths are copied into its members every
    // time.
    root = s.root, certs = s.certs, home = s.home;
    server = s.server.get();
    manager = QVRequestManager::getInstance();
  }
  void TearDown() override {
    // The next test starts on cellular whatever this one did.
    if (QVLStd_getNetworkKind() == QVLSTD_NET_WIFI) {
      EXPECT_EQ(hs_test::ctl("wifi off"), 0);
      QVLStd_setNetworkKind(QVLSTD_NET_CELLULAR);
    }
    manager->clearListener();
    QVRequestManager::destroyInstance();
    QVImageCache::destroyInstance();
    QVHttpSession::destroyInstance();
    StoreHome::TearDown();
  }
  // The shared server is released once, after the suite's last test.
  static void TearDownTestSuite() { shared().server.reset(); }

  std::vector<int> exchange(QVMessage* m) {
    listener.events.clear();
    manager->setListener(&listener, m);
    EXPECT_EQ(manager->send(m), 1);
    EXPECT_TRUE(pumpUntil([&] { return !listener.events.empty() && listener.events.back() != 0; }, 40000));
    return listener.events;
  }
  // The server's log line of the last request, once it is there.
  std::string lastRequest(size_t count) {
    std::vector<std::string> log;
    EXPECT_TRUE(hs_test::waitFor([&] { return (log = server->requests()).size() >= count; }, 10000));
    return log.size() >= count ? log[count - 1] : "";
  }
  std::string imageUrl(const char* file) const {
    // Catalogue image URLs point at the server's "text" port, which is where the image GETs below
    // are logged.
    return "http://localhost:" + std::to_string(server->port("text")) + "/img/" + file;
  }

  StoreServer* server = nullptr;
  QVRequestManager* manager = nullptr;
  Listener listener;
};

template <class T>
T* as(QVMessage* m) {
  return static_cast<T*>(m);
}

TEST_F(StoreFlow, EveryKindOnItsEndpointReadFromTheCatalogue) {
  // Every message is kept until the test ends, because later cases pass records from earlier
  // replies.
  std::vector<std::unique_ptr<QVMessage>> kept;  // kinds 21, 28 and 29 use records of earlier replies
  // Returns the first kept message of that kind; the first kind-20 case is the only one, so kind
  // 21 gets its record.
  auto earlier = [&](int kind) {
    for (auto& m : kept)
      if (m->kind == kind) return m.get();
    return static_cast<QVMessage*>(nullptr);
  };
  // Read once before the loop; the checks look at it after their exchanges and expect new values,
  // so the manager updates this record in place.
  const QVMemberInfo* member = manager->member();
  struct Case {
    int kind;
    const char* port;
    const char* path;
    std::function<void(QVMessage*)> fill, check;
    // The default is start then success; only the case with the wrong guardian code overrides it,
    // with {0, 6}.
    std::vector<int> events = {0, 3};
  } cases[] = {
      {0, "tls", kStorePath, nullptr,
       [&](QVMessage*) {
         EXPECT_STREQ(member->m_memberId, "member01");
         EXPECT_EQ(member->m_userStatus, 2);
       }},
      {1, "plain", kStorePath, nullptr, [&](QVMessage*) { EXPECT_EQ(member->m_userStatus, 1); }},
      {2, "plain", kStorePath, [](QVMessage* m) { m->setParam3(1), m->setParam4(2); },
       [&](QVMessage* m) {
         auto* lists = as<QVBannerListMessage>(m);
         ASSERT_EQ(lists->getBannerCount(), 1);
         ASSERT_EQ(lists->getProductCount(), 2);
         EXPECT_EQ(lists->getBannerList()->at<QVBannerInfo>(0)->getImageUrl(), imageUrl("b1.png"));
         EXPECT_STREQ(lists->getProductList()->at<QVProductInfo>(1)->getTitle(), "Road Race");
       }},
      {3, "plain", kStorePath, [](QVMessage* m) { m->setParam1(1), m->setParam3(1), m->setParam4(10); },
       [](QVMessage* m) {
         auto* lists = as<QVBannerListMessage>(m);
         EXPECT_EQ(lists->getBannerCount(), 0);
         ASSERT_EQ(lists->getProductCount(), 2);
         EXPECT_STREQ(lists->getProductList()->at<QVProductInfo>(0)->getId(), "0000123457");
       }},
      {4, "plain", kStorePath, [](QVMessage* m) { m->setParam1(4); },
       [](QVMessage* m) {
         ASSERT_EQ(m->getDisplayList()->getCount(), 2);
         EXPECT_STREQ(m->getDisplayList()->at<QVCategoryInfo>(0)->getName(), "Puzzle");
         EXPECT_EQ(m->getDisplayList()->at<QVCategoryInfo>(0)->count, 2);
       }},
      {5, "plain", kStorePath,
       [](QVMessage* m) { m->setDpNumber(4), m->setCategoryCode("DP0401"), m->setParam2(2), m->setParam3(1); },
       [](QVMessage* m) {
         EXPECT_EQ(m->getTotalCount(), 2);
         EXPECT_EQ(m->getPageCount(), 2);
         EXPECT_EQ(m->getCurrentPage(), 2);
         ASSERT_EQ(m->getItemList()->getCount(), 1);
         EXPECT_STREQ(m->getItemList()->at<QVProductInfo>(0)->getId(), "0000123458");
       }},
      {6, "plain", kStorePath, [](QVMessage* m) { m->setProductId("0000123456"), m->setParam3(2); },
       [](QVMessage* m) {
         auto* detail = as<QVDetailMessage>(m);
         EXPECT_STREQ(detail->getProduct()->getTitle(), "Puzzle Land");
         EXPECT_STREQ(detail->getProduct()->getDescription(), "A puzzle a day");
         EXPECT_STREQ(detail->getLongText(), "Forty levels of puzzles.");
         EXPECT_EQ(detail->getCurrentPage(), 204800);
         EXPECT_EQ(detail->getTotalCount(), 3);
         EXPECT_EQ(detail->getReviewsRead(), 2);
       }},
      {7, "plain", kStorePath,
       [](QVMessage* m) {
         m->setProductId("0000123456");
         as<QVReviewListMessage>(m)->setPageNumber(2);
         m->setPageCount(2);
       },
       [](QVMessage* m) {
         EXPECT_EQ(as<QVReviewListMessage>(m)->getPageTotal(), 2);
         ASSERT_EQ(m->getReviewList()->getCount(), 1);
         EXPECT_STREQ(m->getReviewList()->at<QVReviewInfo>(0)->getText(), "hard");
       }},
      {8, "plain", kStorePath, [](QVMessage* m) { m->setProductId("0000123457"); },
       [](QVMessage* m) { EXPECT_STREQ(as<QVProductTitleMessage>(m)->getTitle(), "Road Race"); }},
      {9, "plain", kStorePath, [](QVMessage* m) { m->setCategoryCode("puzzle"), m->setParam2(1), m->setParam3(10); },
       [](QVMessage* m) { EXPECT_EQ(m->getTotalCount(), 2); }},
      {10, "plain", kAlternatePath, [](QVMessage* m) { m->setParam2(1), m->setParam3(10); },
       [](QVMessage* m) {
         ASSERT_EQ(m->getItemList()->getCount(), 1);
         EXPECT_STREQ(m->getItemList()->at<QVProductInfo>(0)->getTitle(), "Road Race");
       }},
      {11, "plain", kStorePath, [](QVMessage* m) { m->setParam2(1), m->setParam3(10); },
       [](QVMessage* m) {
         ASSERT_EQ(m->getItemList()->getCount(), 1);
         EXPECT_STREQ(m->getItemList()->at<QVProductInfo>(0)->m_entryId, "W0001");
       }},
      {12, "plain", kStorePath, [](QVMessage* m) { m->setProductId("0000123458"), m->setOrderId("W0001"); }, nullptr},
      {13, "plain", kStorePath, [](QVMessage* m) { m->setProductId("0000123456"); }, nullptr},
      {17, "payment_tls", kPaymentPath,
       [](QVMessage* m) {
         // Kind 17 reaches two endpoints: these fields go to the payment TLS port and the payment
         // path, while the next case's fields go to the store's TLS port and the alternate path.
         auto* p = as<QVPaymentMessage>(m);
         p->stampOrder();
         p->setProductId("0000123456");
         p->setParam1(3000);
         p->setPaymentMethod(2);
       },
       [](QVMessage* m) { EXPECT_EQ(as<QVPaymentMessage>(m)->getPaymentCode(), 0); }},
      {17, "tls", kAlternatePath,
       [](QVMessage* m) {
         auto* p = as<QVPaymentMessage>(m);
         p->setProductId("0000123458");
         p->setProductTitle("Puzzle");
         p->setParam1(1500);
         p->setPaymentMethod(1);
       },
       [](QVMessage* m) { EXPECT_STREQ(as<QVPaymentMessage>(m)->getSecondResultText(), "Thank you"); }},
      {18, "tls", kStorePath, [](QVMessage* m) { as<QVRealNameMessage>(m)->setIdentityNumber("8001011234567"); },
       [&](QVMessage*) { EXPECT_TRUE(member->m_flagA); }},
      {19, "plain", kStorePath, nullptr, nullptr},
      {20, "tls", kStorePath,
       [](QVMessage* m) {
         auto* g = as<QVGuardianAuthMessage>(m);
         g->setName("Parent"), g->setIdentityText("7001011"), g->setPhone("01099998888"), g->setCarrier(1);
       },
       [](QVMessage* m) {
         EXPECT_STREQ(as<QVGuardianAuthMessage>(m)->getRecord()->firstToken, "T1");
         EXPECT_STREQ(as<QVGuardianAuthMessage>(m)->getRecord()->serverText, "consent");
       }},
      {21, "tls", kStorePath,
       [&](QVMessage* m) {
         // Takes the consent record from the kind-20 reply; the code "654321" is refused with
         // status 2202 and event 6, and the next case's "123456" is accepted and sets m_age14.
         as<QVGuardianCodeMessage>(m)->setConsent(as<QVGuardianAuthMessage>(earlier(20))->getRecord());
         as<QVGuardianCodeMessage>(m)->setCode("654321");
       },
       [](QVMessage* m) { EXPECT_EQ(m->status, 2202); }, {0, 6}},
      {21, "tls", kStorePath,
       [&](QVMessage* m) {
         as<QVGuardianCodeMessage>(m)->setConsent(as<QVGuardianAuthMessage>(earlier(20))->getRecord());
         as<QVGuardianCodeMessage>(m)->setCode("123456");
       },
       [&](QVMessage*) { EXPECT_TRUE(member->m_age14); }},
      {22, "plain", kStorePath, [](QVMessage* m) { m->setParam2(1), m->setParam3(10); },
       [](QVMessage* m) { EXPECT_EQ(m->getSecondList()->getCount(), 2); }},
      {23, "plain", kStorePath, [](QVMessage* m) { as<QVNoticeMessage>(m)->setNoticeId("N0002"); },
       [](QVMessage* m) { EXPECT_STREQ(as<QVNoticeMessage>(m)->getNotice()->getTitle(), "New games"); }},
      {24, "plain", kStorePath, nullptr,
       [](QVMessage* m) {
         EXPECT_EQ(as<QVServiceInfoMessage>(m)->getScreenSize(), 2);
         EXPECT_STREQ(m->findTextByIndex(1), "Terms");
       }},
      {25, "plain", kStorePath, [](QVMessage* m) { m->setProductId("0000123456"), m->setOrderId("ORD1"); },
       [](QVMessage* m) { EXPECT_STREQ(as<QVOrderMessage>(m)->getOrderId(), "ORD1"); }},
      {26, "free", kStorePath, [](QVMessage* m) { m->setParam1(1); },
       [](QVMessage* m) {
         EXPECT_EQ(as<QVScreenInfoMessage>(m)->getContentKind(), 2);
         EXPECT_EQ(as<QVScreenInfoMessage>(m)->getEntryCount(), 1);
       }},
      {27, "plain", kStorePath, nullptr, [](QVMessage* m) { EXPECT_EQ(m->getCategoryList()->getCount(), 1); }},
      {28, "plain", kStorePath,
       [&](QVMessage* m) { as<QVMallMainMessage>(m)->setMenu(earlier(27)->getCategoryList()->at<QVMenuInfo>(0)); },
       [](QVMessage* m) {
         ASSERT_EQ(m->getDisplayList()->getCount(), 2);
         EXPECT_EQ(m->getDisplayList()->at<QVDisplayInfo>(0)->getDpNumber(), 7);
         EXPECT_EQ(as<QVMallMainMessage>(m)->getBannerCount(), 1);
       }},
      {29, "plain", kStorePath,
       [&](QVMessage* m) {
         auto* list = as<QVMallListMessage>(m);
         // Takes the menu from the kind-27 reply, like kind 28 above.
         list->setMenu(earlier(27)->getCategoryList()->at<QVMenuInfo>(0));
         list->setSectionDpNumber(7);
         list->setDisplayCode("DP07");
         list->setParam2(1), list->setParam3(10);
       },
       [](QVMessage* m) { EXPECT_EQ(m->getTotalCount(), 2); }},
      {30, "plain", kStorePath, [](QVMessage* m) { m->setProductId("0000123456"); },
       [&](QVMessage* m) {
         auto* previews = as<QVPreviewListMessage>(m)->getPreviewList();
         ASSERT_EQ(previews->getCount(), 2);
         EXPECT_STREQ(previews->at<QVItemInfo>(1)->getId(), "123456_P01");
         EXPECT_EQ(previews->at<QVItemInfo>(1)->getImageUrl(), imageUrl("s2.png"));
       }},
      {31, "plain", kAlternatePath, nullptr, [](QVMessage* m) { EXPECT_EQ(m->getParam1(), 2); }},
      {32, "plain", kStorePath, [](QVMessage* m) { m->setProductId("0000123456"); }, nullptr},
      {33, "plain", kStorePath, [](QVMessage* m) { m->setProductId("0000123456"); },
       [](QVMessage* m) {
         auto* coupons = as<QVCouponListMessage>(m)->getCouponList();
         ASSERT_EQ(coupons->getCount(), 1);
         EXPECT_EQ(coupons->at<QVCouponInfo>(0)->getDiscountKind(), 4);
       }},
  };
  // The server's log already holds earlier tests' requests; counting starts after them.
  size_t seen = server->requests().size();
  for (Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    kept.emplace_back(QVRequestManager::createMessage(c.kind));
    QVMessage* m = kept.back().get();
    if (c.fill) c.fill(m);
    EXPECT_EQ(exchange(m), c.events);
    // Each exchange adds exactly one log line, so ++seen points at this case's request.
    std::string line = lastRequest(++seen);
    EXPECT_TRUE(has(line, std::string("\"port\": \"") + c.port + "\"")) << line;
    EXPECT_TRUE(has(line, std::string("\"path\": \"") + c.path + "\"")) << line;
    EXPECT_TRUE(has(line, "\"kind\": " + std::to_string(c.kind) + ",")) << line;
    EXPECT_TRUE(has(line, R"("headers": [["Host", "localhost:)")) << line;
    // Every store request carries the same session cookie and a Keep-Alive connection.
    EXPECT_TRUE(has(line, R"(["Cookie", "ZELSESSIONID=82nbxwe,3150mtqrp2zh"], ["Connection", "Keep-Alive"]])"))
        << line;
    if (c.check) c.check(m);
  }
  // The server logs what it decoded.
  std::string search;
  // Keeps the last kind-9 line; its fields include the handset's phone and model next to the
  // search word set in the case.
  for (const std::string& l : server->requests())
    if (has(l, "\"kind\": 9,")) search = l;
  EXPECT_TRUE(has(search, R"("fields": {"phone": "01012345678", "model": "SSMF", "dp": 1, "order": 1, "word": "puzzle")"))
      << search;
  // The free port is saved as plain decimal text.
  EXPECT_EQ(hs_test::readFile(home + "/info/freePort.dat"), std::to_string(server->port("free")));
}

TEST_F(StoreFlow, DownloadTextsImagesAFaultAndWifi) {
  // The purchase descriptor: the query percent-encoded, the answer the catalogue's folder holds.
  QVProductInfo product;
  product.setId("0000123456");
  product.m_contentType = 3;
  Text text;
  size_t seen = server->requests().size();
  // Returns 1 once the GET has started; "ORD#1%" goes into the URL as ORD%231%25, with # as %23
  // and % as %25.
  ASSERT_EQ(QVHttpSession::getInstance()->requestPurchaseDescriptor(&product, &text, "ORD#1%"), 1);
  ASSERT_TRUE(pumpUntil([&] { return text.done; }, 40000));
  EXPECT_EQ(text.code, 0);
  EXPECT_EQ(text.body, "<result><code>0</code><dd_url>http://localhost:" + std::to_string(server->port("text")) +
                           "/dd/0000123456.dd</dd_url></result>\n");
  std::string line = lastRequest(++seen);
  EXPECT_TRUE(has(line, R"("port": "text", "tls": false, "method": "GET", "path": "/INTF/buy.jsp?P=0000123456&ID=SHOPCL&RM=)"))
      << line;
  EXPECT_TRUE(has(line, "&B=ORD%231%25&TYPE=M&RT=D&PLT=WM\"")) << line;
  // The descriptor URL that was asked for is also written to REQUEST_DDURL.dat.
  EXPECT_NE(hs_test::readFile(home + "/info/REQUEST_DDURL.dat").find("/INTF/buy.jsp?P=0000123456"), std::string::npos);
  // A value with a line break or a blank goes into no URL.
  EXPECT_EQ(QVHttpSession::getInstance()->requestPurchaseDescriptor(&product, &text, "a\r\nb"), 0);
  EXPECT_EQ(QVHttpSession::getInstance()->requestPurchaseDescriptor(&product, &text, "a b"), 0);
  // A fresh target resets done to false before the next request.
  text = Text();
  ASSERT_EQ(QVHttpSession::getInstance()->requestProvisioning("PV1", &text, nullptr), 1);
  ASSERT_TRUE(pumpUntil([&] { return text.done; }, 40000));
  EXPECT_EQ(text.body, "<result><code>0</code></result>\n");
  EXPECT_TRUE(has(lastRequest(++seen), R"("path": "/INTF/provision.jsp?P=PV1&RM=)"));

  // The images of the home lists, one GET each from the catalogue's folder; those above 2048 bytes are kept.
  std::unique_ptr<QVMessage> lists(QVRequestManager::createMessage(2));
  lists->setParam3(1), lists->setParam4(10);
  ASSERT_EQ(exchange(lists.get()), (std::vector<int>{0, 3}));
  // The lists exchange adds one log line of its own.
  ++seen;
  auto* home_lists = as<QVBannerListMessage>(lists.get());
  // One banner and three products give four images, four events 4 and four GETs, in
  // banner-then-product order.
  std::unique_ptr<QVMessage> batch(
      QVRequestManager::createImageRequestForList(home_lists->getBannerList(), home_lists->getProductList()));
  listener.events.clear();
  manager->setListener(&listener, batch.get());
  ASSERT_EQ(manager->send(batch.get()), 1);
  ASSERT_TRUE(pumpUntil([&] { return listener.events.size() >= 4; }, 40000));
  EXPECT_EQ(listener.events, (std::vector<int>{4, 4, 4, 4}));
  EXPECT_EQ(as<QVImageMessage>(batch.get())->getImagesReceived(), 4);
  for (const char* file : {"b1.png", "p1.png", "p2.png", "p3.png"})
    EXPECT_TRUE(has(lastRequest(++seen), std::string(R"("port": "text", "tls": false, "method": "GET", "path": "/img/)") +
                                            file + "\""))
        << file;
  // The kept banner has the same size as the catalogue's file.
  EXPECT_EQ(std::filesystem::file_size(home + "/cache/banner/B000000001.png"),
            std::filesystem::file_size(std::filesystem::path(STORE_CATALOGUE).parent_path() / "img/b1.png"));
  EXPECT_FALSE(std::filesystem::exists(home + "/cache/list/0000123456.png"));  // 2016 bytes
  manager->clearListener();

  // A scripted fault: a head of sixteen lines over TLS. It waits for a request: a connection that goes without
  // one (opened and closed here before the store's) is not logged and leaves the fault to the store's request.
  std::string head = "HTTP/1.0 200 OK\r\n";
  // The status line plus 15 X headers make the sixteen lines.
  for (int i = 0; i < 15; ++i) head += "X: " + std::to_string(i) + "\r\n";
  server->fault({head + "\r\n"});
  const std::string bare = "socket.create_connection((\"127.0.0.1\", " + std::to_string(server->port("plain")) + "))";
  // The bare connection must open and close cleanly (exit 0) before the store's request, so the
  // fault stays armed for that request.
  ASSERT_EQ(hs_test::run(std::string("'") + VARN_PYTHON + "' -c 'import socket; " + bare + ".close()'"), 0);
  std::unique_ptr<QVMessage> status(QVRequestManager::createMessage(0));
  // Kind 0 goes over TLS, gets the faulted head, and ends in event 2 with -1025, the same code a
  // 404 over the secure channel gives.
  EXPECT_EQ(exchange(status.get()), (std::vector<int>{0, 2}));
  EXPECT_EQ(manager->lastError(), -1025);
  // The faulted request is logged as well.
  ++seen;

  // On Wi-Fi everything goes over TLS, a plain kind too (the handset goes back to cellular after the test).
  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  // With Wi-Fi on, the wish for Wi-Fi is granted, and every kind then goes to the TLS port.
  QVLStd_initNetworkKind(QVLSTD_NET_WIFI);
  ASSERT_EQ(QVLStd_getNetworkKind(), QVLSTD_NET_WIFI);
  // The same kind-2 message that went plain earlier in this test now arrives as a POST on the TLS
  // port.
  EXPECT_EQ(exchange(lists.get()), (std::vector<int>{0, 3}));
  EXPECT_TRUE(has(lastRequest(++seen), R"("port": "tls", "tls": true, "method": "POST", "path": "/shop_client/scproxy.zel")"));
}

}  // namespace
