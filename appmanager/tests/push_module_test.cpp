// The push module in the server core, driven by raw peers: listeners, injected pushes, routing and delivery runs.
#include <unistd.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "process_registry.h"
#include "push_intake.h"
#include "push_module.h"
#include "registry_fixture.h"
#include "server_fixture.h"
#include "windows.h"

namespace {

using namespace serverfix;

// Message category of the push module; every request and delivery below uses it, with the codes
// that follow.
constexpr uint16_t kNoti = 16;
enum { kRegister = 0, kUnregister = 1, kInject = 2, kDelivery = 3 };

// Listener registration payload. The application field defaults to a name other than the
// registering process's own, and the tests expect the listener to be kept for the process's own
// application anyway.
Bytes listener(int32_t id, const std::string& appId = "liar000001") {
  return raw::i32(999999) + raw::i32(id) + raw::text(appId, 12) + raw::text("push.smsc.morvane.co.kr", 30) +
         raw::text("PID_425c", 30);
}

// A push record as the module makes it: fixed fields, then the body and its NUL.
Bytes record(const std::string& target, const std::string& body, const std::string& channel = "PID_425c") {
  // The fixed fields add up to 30+12+30+30+30+30 = 162 bytes, so the body always starts at byte
  // 162 of a record. For example, "the body" fills bytes 162 to 170 including its NUL.
  return raw::text("push.smsc.morvane.co.kr", 30) + raw::text(target, 12) + raw::text(channel, 30) +
         raw::text("00000000000", 30) + raw::text("", 30) + raw::text("19700101000000", 30) + raw::text(body, body.size() + 1);
}

// An injection is the record preceded by its own byte count as an int32. The module refuses any
// mismatch between that count and what follows.
Bytes inject(const Bytes& r) { return raw::i32(static_cast<int32_t>(r.size())) + r; }

class Push : public ServerCoreWithWindow {};

TEST_F(Push, AListenerIsRegisteredForItsOwnApplicationAndGetsThePushBody) {
  Peer main, callback;
  runAs(main, callback, "t000000001");
  Peer channel;
  ASSERT_EQ(hello(channel, "t000000001"), 1);
  // The second registration of id 321 is refused as a duplicate (-5), and id 0 is refused outright
  // (-1).
  EXPECT_EQ(askInt(channel, kNoti, kRegister, listener(321)), 1);  // names another application: ignored
  EXPECT_EQ(askInt(channel, kNoti, kRegister, listener(321)), -5);
  EXPECT_EQ(askInt(channel, kNoti, kRegister, listener(0)), -1);

  EXPECT_EQ(askInt(main, kNoti, kInject, inject(record("t000000001", "the body"))), 1);
  ambroker::pushRouteNow();
  EXPECT_EQ(ambroker::pushRoutedCount(), 1);
  // Routing and delivery are separate steps: routing moves the record to the routed queue (count
  // 1), and only a delivery run writes it to the listener.
  ambroker::pushDeliverNow();
  Reply size = next(channel);
  EXPECT_EQ(size.category, kNoti);
  EXPECT_EQ(size.code, kDelivery);
  // A delivery is announced by a size message and then sent. It holds the 4-byte listener id, the
  // 162-byte fixed part and the 9 bytes of "the body" with its NUL, so 175 in all.
  const int32_t length = 162 + 9 + 4;
  EXPECT_EQ(raw::intAt(size.payload), length);
  Reply delivery = next(channel);
  ASSERT_EQ(delivery.payload.size(), static_cast<size_t>(length));
  EXPECT_EQ(raw::intAt(delivery.payload), 321);
  // The channel field sits after the id (4), host (30) and target (12), at 4 + 42. The body sits
  // at 4 + 162 = 166.
  EXPECT_EQ(raw::textAt(delivery.payload, 4 + 42, 30), "PID_425c");
  EXPECT_EQ(raw::textAt(delivery.payload, 166, 20), "the body");
  EXPECT_TRUE(announced());
  EXPECT_EQ(ambroker::pushRoutedCount(), 0);

  // Listeners are removed by their own process only.
  Peer other(true);
  ASSERT_EQ(hello(other, "t000000002"), 1);
  // Another process gets -28 for someone else's listener, the same code as for a listener that is
  // already gone.
  EXPECT_EQ(askInt(other, kNoti, kUnregister, raw::i32(321)), -28);
  EXPECT_EQ(askInt(channel, kNoti, kUnregister, raw::i32(0)), -1);
  EXPECT_EQ(askInt(channel, kNoti, kUnregister, raw::i32(321)), 1);
  EXPECT_EQ(askInt(channel, kNoti, kUnregister, raw::i32(321)), -28);
}

TEST_F(Push, MalformedInjectionsAreRefusedAndQueueNothing) {
  Peer p;
  ASSERT_EQ(hello(p, "t000000001"), 1);
  const Bytes good = record("t000000001", "x");
  struct {
    const char* what;
    Bytes payload;
  } const cases[] = {
      {"nothing", {}},
      {"length only", raw::i32(0)},
      {"length beyond what follows", raw::i32(static_cast<int32_t>(good.size()) + 1) + good},
      {"length short of what follows", raw::i32(static_cast<int32_t>(good.size()) - 1) + good},
      {"negative length", raw::i32(-1) + good},
      {"record without its body's NUL", inject(Bytes(good.begin(), good.begin() + 162))},
      {"huge length", raw::i32(0x7fffffff) + good},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(askInt(p, kNoti, kInject, c.payload), -1) << c.what;
    EXPECT_EQ(ambroker::pushIncomingCount(), 0) << c.what;
  }
  // Neither the delivery code nor the unknown code 9 is answered. Writing them before the good
  // injection shows that the connection still serves requests afterwards.
  p.write(raw::packet(kNoti, kDelivery, raw::i32(1)));  // a delivery is not a request
  p.write(raw::packet(kNoti, 9, raw::i32(1)));
  expectNoReply(p);
  EXPECT_EQ(askInt(p, kNoti, kInject, inject(good)), 1);
  EXPECT_EQ(ambroker::pushIncomingCount(), 1);
}

TEST_F(Push, ARunningTargetWithoutListenerIsNoticedOnceThenGivenUpAfterFiveRuns) {
  Peer main, callback;
  runAs(main, callback, "t000000001");
  ambroker::pushQueueIncoming(record("t000000001", "b"));
  ambroker::pushRouteNow();
  ambroker::pushDeliverNow();
  Reply notice = next(callback);
  // The notice value 2 goes on the callback channel because the target has no listener.
  EXPECT_EQ(raw::intAt(notice.payload), 2);
  EXPECT_TRUE(announced());
  // The first run plus these four keep the record routed. The sixth delivery call below drops it
  // without a second notice.
  for (int run = 0; run < 4; ++run) {
    ambroker::pushDeliverNow();
    EXPECT_EQ(ambroker::pushRoutedCount(), 1) << run;
  }
  ambroker::pushDeliverNow();
  EXPECT_EQ(ambroker::pushRoutedCount(), 0);
  pump();
  EXPECT_FALSE(callback.readable(0));  // one notice only
}

TEST_F(Push, ARunningTargetIsNoticedOnceItHasACallbackChannel) {
  Peer main;
  ASSERT_EQ(hello(main, "t000000001"), 1);  // running, but with nowhere to be told yet
  ambroker::pushQueueIncoming(record("t000000001", "b"));
  ambroker::pushRouteNow();
  ambroker::pushDeliverNow();
  Peer callback;
  ASSERT_EQ(hello(callback, "t000000001"), 1);
  // Only after the callback connection identifies itself with this process request does the next
  // delivery run send the notice. The record stays routed.
  callback.write(raw::packet(kProcess, 2));
  pump();
  ambroker::pushDeliverNow();
  Reply notice = next(callback);
  EXPECT_EQ(raw::intAt(notice.payload), 2);
  EXPECT_EQ(ambroker::pushRoutedCount(), 1);
}

// A process that says another application's name on a later connection
// still listens for its own: a push for the other one is not kept for it.
TEST_F(Push, AListenerIsForItsProcesssApplicationWhateverItsConnectionSays) {
  Peer main, callback;
  runAs(main, callback, "t000000001");
  Peer channel;
  // The channel claims t000000002, yet the listener is registered for t000000001, the application
  // this process runs as.
  ASSERT_EQ(hello(channel, "t000000002"), 1);
  ASSERT_EQ(askInt(channel, kNoti, kRegister, listener(7)), 1);
  {
    Peer other(true);
    ASSERT_EQ(hello(other, "t000000002"), 1);
    ambroker::pushQueueIncoming(record("t000000002", "b"));
    ambroker::pushRouteNow();
    ASSERT_EQ(ambroker::pushRoutedCount(), 1);
  }
  // Lets the server see the hang-up. The routed record then has a target that is not running and
  // no listener, and six runs discard it unsent.
  pump();  // t000000002 has ended
  for (int run = 0; run < 6; ++run) ambroker::pushDeliverNow();
  EXPECT_EQ(ambroker::pushRoutedCount(), 0);
  EXPECT_FALSE(channel.readable(0));
}

TEST_F(Push, TargetsComeFromThePushOrElseFromTheContentsManager) {
  ASSERT_TRUE(regfix::makeRegistryDb(root_, FIXTURE_DIR "/make_contents_db.sql",
                                     "INSERT INTO noti_rel_tbl (noti_id, app_id) VALUES (7, 't000000002');"
                                     "INSERT INTO noti_tbl VALUES (7, 'push.smsc.morvane.co.kr', 'PID_4444');"));
  Peer main, callback;
  runAs(main, callback, "t000000001");
  Peer first(true), second(true);
  ASSERT_EQ(hello(first, "t000000001"), 1);
  ASSERT_EQ(askInt(first, kNoti, kRegister, listener(1)), 1);
  ASSERT_EQ(hello(second, "t000000002"), 1);
  ASSERT_EQ(askInt(second, kNoti, kRegister, listener(2)), 1);
  // The second push of the run has no target of its own: the contents manager names t000000002.
  ambroker::pushQueueIncoming(record("", "by table", "PID_4444"));
  ambroker::pushQueueIncoming(record("t000000001", "own"));
  // Targets that name no installed program or no application at all go nowhere.
  for (const char* target : {"t000000009", "short", "../x"})
    ambroker::pushQueueIncoming(record(target, "x"));
  ambroker::pushQueueIncoming(record("", "nobody", "PID_0000"));
  ambroker::pushRouteNow();
  // Of the seven pushes queued, only "by table" and "own" find a target.
  EXPECT_EQ(ambroker::pushRoutedCount(), 2);
  ambroker::pushDeliverNow();
  // Discards the size message that comes before each delivery.
  next(first);
  Reply own = next(first);
  EXPECT_EQ(raw::textAt(own.payload, 166, 10), "own");
  next(second);
  Reply byTable = next(second);
  // The delivery carries listener id 2, the one that the second process registered.
  EXPECT_EQ(raw::intAt(byTable.payload), 2);
  EXPECT_EQ(raw::textAt(byTable.payload, 166, 10), "by table");
  EXPECT_EQ(ambroker::pushRoutedCount(), 0);
  pump();
  EXPECT_FALSE(first.readable(0));
  EXPECT_FALSE(second.readable(0));
}

TEST_F(Push, AListenerGoesWithItsConnection) {
  {
    Peer channel(true);
    ASSERT_EQ(hello(channel, "t000000001"), 1);
    ASSERT_EQ(askInt(channel, kNoti, kRegister, listener(5)), 1);
    EXPECT_EQ(ambroker::pushListenerCount(), 1);
  }
  // Processing the closed connection removes its listener.
  pump();
  EXPECT_EQ(ambroker::pushListenerCount(), 0);
}

TEST_F(Push, RawPushesReachTheIncomingQueueOnlyWhenWellFormed) {
  // Two bytes and a null buffer are both dropped, while the 8-byte "425cbody" is queued.
  ambroker::pushRawIntake(reinterpret_cast<const uint8_t*>("42"), 2);
  ambroker::pushRawIntake(nullptr, 8);
  EXPECT_EQ(ambroker::pushIncomingCount(), 0);
  ambroker::pushRawIntake(reinterpret_cast<const uint8_t*>("425cbody"), 8);
  EXPECT_EQ(ambroker::pushIncomingCount(), 1);
}

}  // namespace
