// Data-proxy routing in the server core, driven by raw peers: pairing, forwarding, who may answer, cursors.
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "dataproxy_routing.h"
#include "registry_fixture.h"
#include "server_fixture.h"
#include "windows.h"

namespace {

using namespace serverfix;

constexpr uint16_t kSdp = 13;
enum {
  kSelect = 0, kSelectResult = 1, kCount = 2, kFloat = 10, kCreate = 12, kClose = 13, kSendCursor = 14,
  kGetInstance = 15, kGetProvider = 16, kProviderResult = 17, kRegister = 18, kDeregister = 20, kCloseInstance = 27,
  kUpdate = 28, kUpdateResult = 29, kDelete = 32, kEvent = 100
};

Bytes getInstance(int32_t id, const std::string& name) {
  return raw::i32(0) + raw::i32(id) + raw::text(name, 64) + raw::i32(7);
}
Bytes query(int32_t id, const std::string& t1, const std::string& t2, const std::string& t3) {
  return raw::i32(0) + raw::i32(id) + Bytes(8, 0) + raw::text(t1, 128) + raw::text(t2, 128) + raw::text(t3, 128);
}
Bytes providerAnswer(int32_t flag, int32_t providerId) { return raw::i32(flag) + raw::i32(providerId) + raw::i32(0); }

class DataProxy : public ServerCoreWithWindow {
 protected:
  void SetUp() override {
    ServerCoreWithWindow::SetUp();
    ASSERT_TRUE(regfix::makeRegistryDb(root_, FIXTURE_DIR "/make_contents_db.sql",
                                       "INSERT INTO app_tbl (app_id, data_type) VALUES ('p000000001', 'x');"
                                       "INSERT INTO sdp_tbl VALUES ('p000000001', 'contacts.db');"));
  }
  static void expectEvent(Peer& p, int32_t event, int32_t instance, int32_t provider) {
    Reply e = next(p);
    EXPECT_EQ(e.category, kSdp);
    EXPECT_EQ(e.code, kEvent);
    ASSERT_EQ(e.payload.size(), 12u);
    EXPECT_EQ(raw::intAt(e.payload, 0), event);
    EXPECT_EQ(raw::intAt(e.payload, 4), instance);
    EXPECT_EQ(raw::intAt(e.payload, 8), provider);
  }
};

TEST_F(DataProxy, ARequesterAndItsProviderArePairedAndEachHearsOnlyWhatIsForIt) {
  Peer main, callback;
  runAs(main, callback, "p000000001");
  Peer requester(true);
  ASSERT_EQ(hello(requester, "req0000001"), 1);
  EXPECT_EQ(askInt(requester, kSdp, kGetInstance, getInstance(501, "contacts.db")), 1);
  Reply notice = next(callback);
  EXPECT_EQ(raw::intAt(notice.payload), 1);
  EXPECT_EQ(raw::textAt(notice.payload, 4, 64), "contacts.db");
  EXPECT_TRUE(announced());  // announced

  // Only the application that declares the name provides it.
  Peer impostor(true);
  ASSERT_EQ(hello(impostor, "x000000001"), 1);
  EXPECT_EQ(askInt(impostor, kSdp, kRegister, raw::i32(0) + raw::i32(66) + raw::text("contacts.db", 64)), -1);

  Peer provider;
  ASSERT_EQ(hello(provider, "p000000001"), 1);
  EXPECT_EQ(askInt(provider, kSdp, kRegister, raw::i32(0) + raw::i32(77) + raw::text("contacts.db", 64)), 1);
  provider.write(raw::packet(kSdp, kGetProvider, providerAnswer(0, 77)));  // first int not 1: no answer at all
  expectNoReply(provider);
  EXPECT_EQ(askInt(provider, kSdp, kGetProvider, providerAnswer(1, 77)), 1);
  expectEvent(provider, 0x20001, 0, 77);
  EXPECT_EQ(askInt(impostor, kSdp, kProviderResult, providerAnswer(1, 77)), -1);
  EXPECT_EQ(askInt(provider, kSdp, kProviderResult, providerAnswer(1, 77)), 1);
  expectEvent(requester, 0x10005, 501, 0);

  // A select goes to the provider with its texts; nobody else may query the instance.
  EXPECT_EQ(askInt(impostor, kSdp, kSelect, query(501, "a", "b", "c")), -1);
  EXPECT_EQ(askInt(requester, kSdp, kSelect, query(501, "name", "kim", "ignored")), 1);
  expectEvent(provider, 0x20003, 0, 77);
  Reply q = next(provider);
  EXPECT_EQ(q.code, kSelect);
  ASSERT_EQ(q.payload.size(), 400u);
  EXPECT_EQ(raw::intAt(q.payload, 4), 501);
  EXPECT_EQ(raw::intAt(q.payload, 8), 77);
  EXPECT_EQ(raw::intAt(q.payload, 12), 0);
  EXPECT_EQ(raw::textAt(q.payload, 16, 128), "name");
  EXPECT_EQ(raw::textAt(q.payload, 144, 128), "kim");
  EXPECT_EQ(raw::textAt(q.payload, 272, 128), "");
  EXPECT_EQ(askInt(impostor, kSdp, kSendCursor, raw::i32(77)), -1);
  EXPECT_EQ(askInt(main, kSdp, kSendCursor, raw::i32(77)), 1);
  expectEvent(requester, 0x10001, 501, 77);
  EXPECT_EQ(askInt(main, kSdp, kSelectResult, raw::i32(0) + raw::i32(77)), 1);

  // A change: forwarded flagged 1, its result reaches the requester; a delete carries the second and third text.
  EXPECT_EQ(askInt(requester, kSdp, kUpdate, query(501, "set", "x=1", "no")), 1);
  expectEvent(provider, 0x20004, 0, 77);
  Reply u = next(provider);
  EXPECT_EQ(raw::intAt(u.payload, 12), 1);
  EXPECT_EQ(raw::textAt(u.payload, 144, 128), "x=1");
  EXPECT_EQ(askInt(provider, kSdp, kUpdateResult, providerAnswer(0, 77)), 1);
  expectEvent(requester, 0x10002, 501, 77);
  EXPECT_EQ(askInt(requester, kSdp, kDelete, query(501, "no", "where", "id=3")), 1);
  expectEvent(provider, 0x20006, 0, 77);
  Reply d = next(provider);
  EXPECT_EQ(raw::textAt(d.payload, 16, 128), "");
  EXPECT_EQ(raw::textAt(d.payload, 272, 128), "id=3");

  // Closing tells the provider; deregistering ends the instance.
  requester.write(raw::packet(kSdp, kCloseInstance, raw::i32(0) + raw::i32(501) + Bytes(12, 0)));
  expectEvent(provider, 0x20002, 0, 77);
  Reply c = next(provider);
  EXPECT_EQ(c.code, kCloseInstance);
  EXPECT_EQ(raw::intAt(c.payload, 4), 501);
  impostor.write(raw::packet(kSdp, kDeregister, raw::i32(77)));
  pump();
  EXPECT_EQ(ambroker::dataProxyInstanceCount(), 1);
  provider.write(raw::packet(kSdp, kDeregister, raw::i32(77)));
  pump();
  EXPECT_EQ(ambroker::dataProxyInstanceCount(), 0);
}

// A requester sends its close on its main channel and then hangs up the instance's channel; read in the other
// order, the close still reaches the provider, and the instance ends only when the provider deregisters.
TEST_F(DataProxy, ACloseReadAfterTheInstanceChannelHungUpStillReachesTheProvider) {
  Peer main, callback;
  runAs(main, callback, "p000000001");
  Peer requester, provider;
  ASSERT_EQ(hello(requester, "req0000001"), 1);
  ASSERT_EQ(hello(provider, "p000000001"), 1);
  {
    Peer instance;
    ASSERT_EQ(hello(instance, "req0000001"), 1);
    EXPECT_EQ(askInt(instance, kSdp, kGetInstance, getInstance(701, "contacts.db")), 1);
    EXPECT_EQ(askInt(provider, kSdp, kRegister, raw::i32(0) + raw::i32(88) + raw::text("contacts.db", 64)), 1);
  }
  pump();
  EXPECT_EQ(ambroker::dataProxyInstanceCount(), 1);
  requester.write(raw::packet(kSdp, kCloseInstance, raw::i32(0) + raw::i32(701) + Bytes(12, 0)));
  expectEvent(provider, 0x20002, 0, 88);
  EXPECT_EQ(next(provider).code, kCloseInstance);
  provider.write(raw::packet(kSdp, kDeregister, raw::i32(88)));
  pump();
  EXPECT_EQ(ambroker::dataProxyInstanceCount(), 0);
}

TEST_F(DataProxy, UnknownNamesUnboundInstancesAndLeavingPeers) {
  // Nobody asks for the name yet: a provider's registration is refused.
  Peer provider;
  ASSERT_EQ(hello(provider, "p000000001"), 1);
  EXPECT_EQ(askInt(provider, kSdp, kRegister, raw::i32(0) + raw::i32(78) + raw::text("contacts.db", 64)), -1);
  Peer requester(true);
  ASSERT_EQ(hello(requester, "req0000001"), 1);
  // No application provides the name: -63, and the instance stays until its channel closes.
  EXPECT_EQ(askInt(requester, kSdp, kGetInstance, getInstance(600, "nothing.db")), -63);
  EXPECT_EQ(ambroker::dataProxyInstanceCount(), 1);
  EXPECT_EQ(askInt(requester, kSdp, kGetInstance, getInstance(600, "nothing.db")), -1);  // one id, one instance
  // The provider is not running and cannot be started (not installed).
  EXPECT_EQ(askInt(requester, kSdp, kGetInstance, getInstance(601, "contacts.db")), -1);
  // Another application's data proxy is not this one's to provide.
  EXPECT_EQ(askInt(provider, kSdp, kRegister, raw::i32(0) + raw::i32(78) + raw::text("weather.db", 64)), -1);
  // Without a provider: a select is refused, a change is answered and goes nowhere.
  EXPECT_EQ(askInt(requester, kSdp, kSelect, query(601, "a", "b", "c")), -1);
  EXPECT_EQ(askInt(requester, kSdp, kUpdate, query(601, "a", "b", "c")), 1);
  EXPECT_EQ(askInt(provider, kSdp, kUpdateResult, providerAnswer(0, 78)), -1);

  // A provider that leaves unbinds its instance.
  {
    Peer leaving;
    ASSERT_EQ(hello(leaving, "p000000001"), 1);
    EXPECT_EQ(askInt(leaving, kSdp, kRegister, raw::i32(0) + raw::i32(79) + raw::text("contacts.db", 64)), 1);
    EXPECT_EQ(askInt(leaving, kSdp, kGetProvider, providerAnswer(1, 79)), 1);
  }
  pump();
  EXPECT_EQ(askInt(requester, kSdp, kSelect, query(601, "a", "b", "c")), -1);
  EXPECT_EQ(askInt(provider, kSdp, kSendCursor, raw::i32(79)), -1);
  {
    Peer gone(true);
    ASSERT_EQ(hello(gone, "req0000002"), 1);
    EXPECT_EQ(askInt(gone, kSdp, kGetInstance, getInstance(602, "nothing.db")), -63);
    EXPECT_EQ(ambroker::dataProxyInstanceCount(), 3);
  }
  pump();
  EXPECT_EQ(ambroker::dataProxyInstanceCount(), 2);
}

TEST_F(DataProxy, CursorRequestsFindNoCursorWithoutACursorEngine) {
  Peer p;
  ASSERT_EQ(hello(p, "req0000001"), 1);
  Reply created = ask(p, kSdp, kCreate, raw::i32(1));
  ASSERT_EQ(created.payload.size(), 12u);
  EXPECT_EQ(raw::intAt(created.payload, 8), -1);
  EXPECT_EQ(askInt(p, kSdp, kCount, raw::i32(1)), -1);
  Reply value = ask(p, kSdp, kFloat, raw::i32(1) + raw::i32(0));
  ASSERT_EQ(value.payload.size(), 24u);
  double d;
  std::memcpy(&d, value.payload.data() + 16, sizeof d);
  EXPECT_EQ(d, -1.0);
  p.write(raw::packet(kSdp, kClose, raw::i32(1)));
  expectNoReply(p);
}

}  // namespace
