// The request manager with the session, the client and the image cache
// against loopback peers: the channel of a message, the listener's events for
// each outcome (the reply read, refused by status, of the wrong type, empty,
// failed), and image batches fetched, cached, delivered from the cache and cancelled.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "../protocol/golden.h"
#include "loopback_server.h"
#include "net_loop.h"
#include "qv_http_session.h"
#include "qv_image_cache.h"
#include "qv_messages.h"
#include "qv_records.h"
#include "qv_request_manager.h"

namespace {

using hs_test::LoopbackServer;

// One report as the listener got it: the event number and the context pointer, which the tests
// compare with the message that was passed to setListener.
struct Told {
  int event;
  void* context;
};

// Keeps every report in arrival order, so a whole exchange can be compared at once with a sequence
// such as {0, 3}.
class Listener : public QVRequestListener {
 public:
  void onRequestEvent(int event, void* context) override { told.push_back({event, context}); }
  // Drops the contexts and keeps only the event numbers, in order, for those comparisons.
  std::vector<int> events() const {
    std::vector<int> e;
    for (const Told& t : told) e.push_back(t.event);
    return e;
  }
  std::vector<Told> told;
};

// The announced length always equals the body's size: a body "abc" gives "Content-Length: 3" and
// then exactly three bytes.
std::string ok(const std::string& body) {
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// The body in a response announcing ten bytes more than it holds (the peer then ends).
std::string cutShort(const std::string& body) {
  // A body of 5 bytes is announced as 15, so the reader meets the peer's end 10 bytes before the
  // length it was promised.
  return "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size() + 10) + "\r\n\r\n" + body;
}

// Each search restarts one byte after the last match, so overlapping matches count too ("aa" in
// "aaa" gives 2); the tests use it to prove that a peer saw exactly one request.
int count(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

class StoreRequestManager : public store_net_test::StoreHome {
 protected:
  void SetUp() override {
    StoreHome::SetUp();
    // The manager is a singleton; TearDown destroys it, so each test gets a fresh one here.
    manager = QVRequestManager::getInstance();
  }
  void TearDown() override {
    // The listener is detached before the manager, cache and session singletons are destroyed, so
    // the next test starts with new instances and with no listener left over from this one.
    manager->clearListener();
    QVRequestManager::destroyInstance();
    QVImageCache::destroyInstance();
    QVHttpSession::destroyInstance();
    StoreHome::TearDown();
  }
  // Sends and waits for the event that ends the exchange (anything but 0).
  std::vector<int> exchange(QVMessage* message) {
    listener.told.clear();
    // Binds the listener to this message; each report then carries the message as its context, as
    // EachOutcomeReachesTheListener checks.
    manager->setListener(&listener, message);
    EXPECT_EQ(manager->send(message), 1);
    // Event 0 is the first report of every sequence expected here, so the wait ends only at the
    // next, closing event; 40 s leaves room for a TLS handshake plus the peer's answer.
    EXPECT_TRUE(pumpUntil([&] { return !listener.told.empty() && listener.told.back().event != 0; }, 40000));
    return listener.events();
  }
  QVRequestManager* manager = nullptr;
  Listener listener;
};

TEST_F(StoreRequestManager, EachOutcomeReachesTheListener) {
  LoopbackServer plain(certs, {}, 0, "", true);
  LoopbackServer secure(certs, {}, 0, cert("good"), true);
  // Sends the store's plain channel to one loopback peer and its secure channel to the other, so
  // each request shows up on exactly one of them.
  pointAt(plain.port(), secure.port());
  struct Case {
    const char* name;
    int kind;
    bool overTls;
    std::string response;
    std::vector<int> events;
    int lastError;
  } cases[] = {
      {"member reply over TLS", 0, true, ok(bytesOf("rep0_us2")), {0, 3}, 0},
      {"home list plain", 2, false, ok(bytesOf("rep2")), {0, 3}, 0},
      {"refused by status", 0, true, ok(bytesOf("rep0_status1002")), {0, 6}, 0},
      {"reply of another kind", 0, true, ok(bytesOf("rep1")), {0, 1}, 0},
      {"empty reply", 2, false, ok(""), {0, 2}, -1010},
      // A whole record in a body that ended before its announced length is refused, not taken.
      {"home list cut short", 2, false, cutShort(bytesOf("rep2")), {0, 1}, 0},
      {"member reply cut short over TLS", 0, true, cutShort(bytesOf("rep0_us2")), {0, 1}, 0},
      {"not found (plain)", 2, false, "HTTP/1.0 404 Not Found\r\n\r\n", {0, 2}, -1017},
      {"not found (secure)", 0, true, "HTTP/1.0 404 Not Found\r\n\r\n", {0, 2}, -1025},
      {"length over the buffer", 2, false, "HTTP/1.0 200 OK\r\nContent-Length: 307201\r\n\r\nx", {0, 2}, -1012},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // On cellular, kind 0 goes over TLS and kind 2 goes plain, as the table's overTls column
    // shows; the other peer is re-armed with no answer so that a stray request would show in its
    // request().
    LoopbackServer& server = c.overTls ? secure : plain;
    LoopbackServer& other = c.overTls ? plain : secure;
    server.answer({c.response}, 0);
    other.answer({}, 0);
    std::unique_ptr<QVMessage> m(QVRequestManager::createMessage(c.kind));
    ASSERT_TRUE(m);
    // Kind 2 needs these four parameters before it can be sent; the Wi-Fi test uses the same
    // values.
    if (c.kind == 2) m->setParam1(5), m->setParam2(2), m->setParam3(3), m->setParam4(10);
    EXPECT_EQ(exchange(m.get()), c.events);
    // lastError is non-zero only in the cases that end in event 2; the same 404 gives -1017 on the
    // plain channel and -1025 on the secure one.
    EXPECT_EQ(manager->lastError(), c.lastError);
    for (const Told& t : listener.told) EXPECT_EQ(t.context, m.get());
    // The request went to the channel the message asks for, and only there.
    EXPECT_EQ(count(server.request(), "POST /shop_client/scproxy.zel"), 1);
    EXPECT_EQ(other.request(), "");
    // Cleared between cases, so a late report from this case's message cannot reach the listener
    // during the next case.
    manager->clearListener();
  }
}

TEST_F(StoreRequestManager, OnWifiEveryMessageGoesOverTls) {
  LoopbackServer plain(certs, {}, 0, "", true);
  LoopbackServer secure(certs, {ok(bytesOf("rep2"))}, 0, cert("good"), true);
  pointAt(plain.port(), secure.port());
  // With Wi-Fi switched on, a wish for Wi-Fi is granted; NetworkKindFollowsWifi shows that the
  // same wish gives cellular when Wi-Fi is off.
  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  QVLStd_initNetworkKind(QVLSTD_NET_WIFI);
  ASSERT_EQ(QVLStd_getNetworkKind(), QVLSTD_NET_WIFI);
  std::unique_ptr<QVMessage> m(QVRequestManager::createMessage(2));
  m->setParam1(5), m->setParam2(2), m->setParam3(3), m->setParam4(10);
  EXPECT_EQ(exchange(m.get()), (std::vector<int>{0, 3}));
  // Kind 2 went to the plain peer in the previous test; here the single POST lands on the secure
  // peer instead.
  EXPECT_EQ(count(secure.request(), "POST "), 1);
  EXPECT_EQ(plain.request(), "");
}

TEST_F(StoreRequestManager, RequestsThatCannotBeWrittenSendNothing) {
  // Kind 25 can be created, but send returns 0 and no event follows within 100 ms; kinds 16 and 34
  // cannot even be created.
  std::unique_ptr<QVMessage> m(QVRequestManager::createMessage(25));
  ASSERT_TRUE(m);
  manager->setListener(&listener, m.get());
  EXPECT_EQ(manager->send(m.get()), 0);
  pumpFor(100);
  EXPECT_TRUE(listener.told.empty());
  EXPECT_EQ(QVRequestManager::createMessage(16), nullptr);
  EXPECT_EQ(QVRequestManager::createMessage(34), nullptr);
}

// Three list images: fetched one by one and cached; asked again, they come from
// the cache without a request; a batch cancelled mid-way turns back into a request.
TEST_F(StoreRequestManager, ImageBatchesFetchCacheAndCancel) {
  // 2049 bytes is one byte over the 2048 that ImageCacheSizesNamesAndBudget shows the cache
  // refuses to keep, so these images are stored.
  std::string image(2049, 'i');
  LoopbackServer images(certs, {ok(image)}, 0, "", true);
  QVRecordList list(5);
  std::vector<std::unique_ptr<QVItemInfo>> items;
  for (int i = 0; i < 3; ++i) {
    items.emplace_back(new QVItemInfo);
    items.back()->setId(("P00" + std::to_string(i)).c_str());
    // List items are cached under cache/list/<id>.png, which is the name the checks below read.
    items.back()->setItemKind(kItemList);
    items.back()->setImageUrl(("http://127.0.0.1:" + std::to_string(images.port()) + "/img/" + std::to_string(i) + ".png").c_str());
    list.append(items.back().get());
  }
  // One message covers every item of the list; it is answered with one event 4 per image.
  std::unique_ptr<QVMessage> batch(QVRequestManager::createImageRequestForList(&list));
  ASSERT_TRUE(batch);
  listener.told.clear();
  manager->setListener(&listener, batch.get());
  ASSERT_EQ(manager->send(batch.get()), 1);
  ASSERT_TRUE(pumpUntil([&] { return listener.told.size() >= 3; }, 40000));
  // After the third event, a further 200 ms shows that no fourth report follows.
  pumpFor(200);
  EXPECT_EQ(listener.events(), (std::vector<int>{4, 4, 4}));
  std::string requests = images.request();
  EXPECT_EQ(count(requests, "GET /img/"), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NE(requests.find("GET /img/" + std::to_string(i) + ".png HTTP/1.0"), std::string::npos);
    EXPECT_EQ(hs_test::readFile(home + "/cache/list/P00" + std::to_string(i) + ".png"), image);
    auto* item = batch->getItemList()->at<QVImageItem>(i);
    // getValue holds the number of image bytes that were received and kept.
    EXPECT_EQ(item->getValue(), 2049);
  }
  EXPECT_EQ(QVImageCache::getInstance()->listCount(), 3);

  // Again: from the cache, no request.
  images.answer({ok(image)}, 0);
  std::unique_ptr<QVMessage> again(QVRequestManager::createImageRequestForList(&list));
  listener.told.clear();
  manager->setListener(&listener, again.get());
  auto asked = std::chrono::steady_clock::now();
  ASSERT_EQ(manager->send(again.get()), 1);
  EXPECT_TRUE(listener.told.empty());  // delivered 50 ms later, not at once
  ASSERT_TRUE(pumpUntil([&] { return listener.told.size() >= 3; }));
  // Three cached images, delivered about 50 ms apart, take at least 150 ms; 45 ms per image leaves
  // room for timer slack.
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(3 * 45));
  EXPECT_EQ(listener.events(), (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(images.request(), "");
  EXPECT_EQ(again->getItemList()->at<QVImageItem>(2)->getValue(), 2049);

  // Cancelled mid-batch: kind 14 again and event 4.
  std::filesystem::remove_all(home + "/cache/list");
  std::unique_ptr<QVMessage> cut(QVRequestManager::createImageRequestForList(&list));
  // The answer is held for 300 ms, so the first GET is still in flight when cancel runs.
  images.answer({ok(image)}, 300);
  listener.told.clear();
  manager->setListener(&listener, cut.get());
  ASSERT_EQ(manager->send(cut.get()), 1);
  EXPECT_EQ(cut->kind, 15);
  // Cancel rewinds the message from kind 15 back to 14 and reports one event 4 at once; the 600 ms
  // pump that follows outlasts the delayed answer and shows that nothing more arrives.
  manager->cancel();
  EXPECT_EQ(cut->kind, 14);
  EXPECT_EQ(listener.events(), (std::vector<int>{4}));
  pumpFor(600);
  EXPECT_EQ(listener.events(), (std::vector<int>{4}));

  // Images whose bodies end before their announced length are neither taken nor cached.
  std::filesystem::remove_all(home + "/cache/list");
  // Every image is now answered 10 bytes short of its announced length.
  images.answer({cutShort(image)}, 0);
  std::unique_ptr<QVMessage> shortened(QVRequestManager::createImageRequestForList(&list));
  listener.told.clear();
  manager->setListener(&listener, shortened.get());
  ASSERT_EQ(manager->send(shortened.get()), 1);
  ASSERT_TRUE(pumpUntil([&] { return listener.told.size() >= 3; }, 40000));
  pumpFor(200);
  EXPECT_EQ(listener.events(), (std::vector<int>{4, 4, 4}));
  EXPECT_EQ(count(images.request(), "GET /img/"), 3);
  for (int i = 0; i < 3; ++i) {
    // A short body leaves the byte count at 0 and writes no cache file, yet each image still gets
    // its event 4.
    EXPECT_EQ(shortened->getItemList()->at<QVImageItem>(i)->getValue(), 0) << i;
    EXPECT_FALSE(std::filesystem::exists(home + "/cache/list/P00" + std::to_string(i) + ".png")) << i;
  }
}

TEST_F(StoreRequestManager, ImageCacheSizesNamesAndBudget) {
  QVImageCache* cache = QVImageCache::getInstance();
  // Each row gives the relative file name expected from fileName, or null where the id, path or
  // kind is refused.
  struct Name {
    const char* id;
    int kind;
    const char* path;
    const char* file;  // null: no file
  } names[] = {{"123", kItemBanner, "", "cache/banner/123.png"},
               {"A_b-9", kItemList, "", "cache/list/A_b-9.png"},
               {"77", kItemDetail, "", "cache/list/77.png"},
               {"x", kItemPreview, "http://h/shots/dir/a123.jpg", "cache/preview/a123.jpg"},
               {"../x", kItemList, "", nullptr},
               {"a/b", kItemBanner, "", nullptr},
               {"", kItemList, "", nullptr},
               {"x", kItemPreview, "http://h/shots/.hidden", nullptr},
               {"x", kItemPreview, "http://h/shots/a..b.png", nullptr},
               {"x", kItemPreview, "abc", nullptr},
               {"x", 4, "", nullptr}};
  for (const Name& n : names) {
    const char* file = QVImageCache::fileName(n.id, n.kind, n.path);
    if (n.file) EXPECT_STREQ(file, n.file) << n.id;
    else EXPECT_EQ(file, nullptr) << n.id << " " << n.path;
  }

  // 2048 bytes are not kept, 2049 are.
  auto storeOf = [&](const char* id, int kind, int size) {
    QVItemInfo info;
    info.setId(id);
    info.setItemKind(kind);
    info.setImageUrl("http://h/i.png");
    std::unique_ptr<QVMessage> m(QVRequestManager::createImageRequest(&info));
    auto* item = m->getItemList()->at<QVImageItem>(0);
    // setData allocates room for size bytes; getData then points at that buffer.
    EXPECT_TRUE(item->setData(size));
    std::memset(item->getData(), 'z', static_cast<size_t>(size));
    m->setPageCount(0);
    cache->store(m.get());
  };
  storeOf("small", kItemList, 2048);
  storeOf("large", kItemList, 2049);
  EXPECT_FALSE(std::filesystem::exists(home + "/cache/list/small.png"));
  EXPECT_EQ(std::filesystem::file_size(home + "/cache/list/large.png"), 2049u);
  unsigned char buffer[4096];
  // read returns the number of bytes read, or -1 when no file was kept or the id does not give a
  // legal name.
  EXPECT_EQ(cache->read("large", kItemList, "", buffer, sizeof buffer), 2049);
  EXPECT_EQ(cache->read("small", kItemList, "", buffer, sizeof buffer), -1);
  EXPECT_EQ(cache->read("../large", kItemList, "", buffer, sizeof buffer), -1);

  // 20 banners stay under the budget; the 21st makes the next store empty the cache first.
  for (int i = 0; i < 20; ++i) storeOf(("B" + std::to_string(i)).c_str(), kItemBanner, 3000);
  EXPECT_EQ(cache->bannerCount(), 20);
  storeOf("B20", kItemBanner, 3000);
  EXPECT_EQ(cache->bannerCount(), 21);
  // The 21st banner is still stored, but it pushes the estimate over kBudget.
  EXPECT_GT(cache->estimate(), static_cast<long long>(QVImageCache::kBudget));
  // The first store made while the budget is exceeded empties every folder and then writes its own
  // file, so only after.png is left.
  storeOf("after", kItemList, 3000);
  EXPECT_EQ(cache->bannerCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(home + "/cache/banner/B0.png"));
  EXPECT_FALSE(std::filesystem::exists(home + "/cache/list/large.png"));
  EXPECT_TRUE(std::filesystem::exists(home + "/cache/list/after.png"));
  // Counted again from the folders at the next start.
  QVImageCache::destroyInstance();
  EXPECT_EQ(QVImageCache::getInstance()->listCount(), 1);
}

}  // namespace
