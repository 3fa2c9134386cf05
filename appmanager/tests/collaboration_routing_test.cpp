// Collaboration routing in the server core, driven by raw peers: who may receive and complete, malformed records, clean-ups.
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "collaboration_routing.h"
#include "process_registry.h"
#include "registry_fixture.h"
#include "server_fixture.h"
#include "windows.h"

namespace {

using namespace serverfix;

// Category 12 carries every collaboration packet below; the enum gives the operation codes used
// within it.
constexpr uint16_t kCollab = 12;
enum { kRequest = 0, kReceive = 1, kComplete = 2, kSearchURI = 3, kSearchMIME = 4, kRequestDL = 6, kCompleteDLL = 7 };

// The defaults describe a valid request from a connected peer to tgt0000001, with one in-pouch and
// one out-pouch.
struct RecordSpec {
  int32_t id = 4242;
  std::string requester = "liar000001";  // the manager writes the real one
  std::string target = "tgt0000001";
  std::string uri = "http://x";
  std::string action = "VIEW";
  int32_t result = 0;
  int32_t in = 1, out = 1;
  int32_t requesterPid = 999999;
  size_t pouchBytes = SIZE_MAX;  // default: 220 per pouch
};

// The header is 140 bytes: id at 0, requester at 4, target at 16, URI at 28, action at 92, result
// at 116, in at 124, out at 128, requester pid at 132. With the default counts the pouches add 220
// × 2 = 440 bytes, for 580 in all.
Bytes record(const RecordSpec& s) {
  Bytes b = raw::i32(s.id) + raw::text(s.requester, 12) + raw::text(s.target, 12) + raw::text(s.uri, 64) +
            raw::text(s.action, 24) + raw::i32(s.result) + Bytes(4, 0) + raw::i32(s.in) + raw::i32(s.out) +
            raw::i32(s.requesterPid) + Bytes(4, 0);
  size_t pouches = s.pouchBytes != SIZE_MAX ? s.pouchBytes : 220u * static_cast<size_t>(s.in + s.out);
  // Pouch byte i holds i mod 256, so a test can check any position, such as byte 5 at offset 145.
  for (size_t i = 0; i < pouches; ++i) b.push_back(static_cast<uint8_t>(i));
  return b;
}

class Collaboration : public ServerCoreWithWindow {};

TEST_F(Collaboration, GoesToItsTargetOnlyAndTheCompletionBackToTheRequester) {
  Peer main, callback;
  runAs(main, callback, "tgt0000001");
  Peer requester(true);
  ASSERT_EQ(hello(requester, "req0000001"), 1);
  // The target's callback channel receives a notice whose first int is 0, followed by the id
  // written as decimal text in a 64-byte field.
  EXPECT_EQ(askInt(requester, kCollab, kRequest, record({})), 1);
  Reply notice = next(callback);
  EXPECT_EQ(raw::intAt(notice.payload), 0);
  EXPECT_EQ(raw::textAt(notice.payload, 4, 64), "4242");
  EXPECT_TRUE(announced());

  // Nobody else takes or completes it, and the target only after taking it.
  Peer other(true);
  ASSERT_EQ(hello(other, "oth0000001"), 1);
  // A peer under any other id may not take the request, and the target may not complete it before
  // taking it.
  EXPECT_EQ(askInt(other, kCollab, kReceive, raw::i32(4242) + raw::i32(other.pid())), -1);
  EXPECT_EQ(askInt(main, kCollab, kComplete, record({})), -1);
  EXPECT_EQ(askInt(other, kCollab, kComplete, record({})), -1);

  // The receive answers with the record's size, 140 + 440, and then sends the record itself as its
  // own packet.
  Reply size = ask(main, kCollab, kReceive, raw::i32(4242) + raw::i32(12345));
  ASSERT_EQ(raw::intAt(size.payload), 140 + 440);
  Reply received = next(main);
  ASSERT_EQ(received.payload.size(), 580u);
  // The requester pid at 132 is the connection's, not the 999999 written in the record.
  EXPECT_EQ(raw::textAt(received.payload, 4, 12), "req0000001");  // from the connection, not the record
  EXPECT_EQ(raw::intAt(received.payload, 132), requester.pid());
  EXPECT_EQ(askInt(other, kCollab, kReceive, raw::i32(4242) + raw::i32(0)), -1);  // taken

  // The changed names in this completion are not used: the record that returns names the original
  // requester and target, while the result 7 is the one the target wrote.
  RecordSpec done;
  done.result = 7;
  done.requester = "someone000";
  done.target = "elsewhere0";
  EXPECT_EQ(askInt(main, kCollab, kComplete, record(done)), 1);
  // The requester first gets a header packet (complete code, size 580) and then the record.
  Reply head = next(requester);
  EXPECT_EQ(head.category, kCollab);
  EXPECT_EQ(head.code, kComplete);
  EXPECT_EQ(raw::intAt(head.payload), 580);
  Reply back = next(requester);
  ASSERT_EQ(back.payload.size(), 580u);
  EXPECT_EQ(raw::intAt(back.payload, 116), 7);
  EXPECT_EQ(raw::textAt(back.payload, 4, 12), "req0000001");
  EXPECT_EQ(raw::textAt(back.payload, 16, 12), "tgt0000001");
  EXPECT_EQ(back.payload[140 + 5], 5);  // the pouches as the target left them
  EXPECT_EQ(ambroker::collaborationPendingCount(), 0);
  // After completion the id names no request, so a second completion is refused.
  EXPECT_EQ(askInt(main, kCollab, kComplete, record(done)), -1);  // never requested (any more)
}

TEST_F(Collaboration, RecordsAreCheckedBeforeAnyOfThemIsUsed) {
  Peer main, callback;
  runAs(main, callback, "tgt0000001");
  Peer requester(true);
  ASSERT_EQ(hello(requester, "req0000001"), 1);
  // Builds a record from the default spec with one field changed.
  auto with = [](auto change) {
    RecordSpec s;
    change(s);
    return record(s);
  };
  struct {
    const char* what;
    Bytes payload;
    int32_t request, library;
  } const cases[] = {
      {"empty", {}, -9, -9},
      {"short header", Bytes(139, 0), -9, -9},
      {"negative count", with([](RecordSpec& s) { s.in = -1; s.out = 2; }), -9, -9},
      {"counts beyond the pouches sent", with([](RecordSpec& s) { s.pouchBytes = 220; }), -9, -9},
      {"bytes beyond the pouches", with([](RecordSpec& s) { s.pouchBytes = 441; }), -9, -9},
      {"counts beyond a packet",
       with([](RecordSpec& s) { s.in = 0x40000000; s.out = 0x40000000; s.pouchBytes = 0; }), -9, -9},
      {"id 0", with([](RecordSpec& s) { s.id = 0; }), -9, -9},
      // A library runs in the requester's own process: its target names no program.
      {"target is a path", with([](RecordSpec& s) { s.target = "../../x"; }), -9, 1},
      {"no target", with([](RecordSpec& s) { s.target = ""; }), -9, 1},
      // Cut to its field, the id names no installed application: nothing starts.
      {"target not ended in its field", with([](RecordSpec& s) { s.target = std::string(12, 'a'); }), -1, 1},
  };
  // Each case is sent as a request and as a library request. Library requests that return 1 stay
  // pending under id 4242, so they are freed before the next case, which would otherwise get -7
  // for the same id.
  for (const auto& c : cases) {
    EXPECT_EQ(askInt(requester, kCollab, kRequest, c.payload), c.request) << c.what;
    EXPECT_EQ(askInt(requester, kCollab, kRequestDL, c.payload), c.library) << c.what;
    ambroker::collaborationFree();
  }
  // No case may have reached the target's callback or left a request behind.
  EXPECT_FALSE(callback.readable(0));
  EXPECT_EQ(ambroker::collaborationPendingCount(), 0);

  EXPECT_EQ(askInt(requester, kCollab, kRequest, record({})), 1);
  // A second request with id 4242 gets -7 while the first is still pending.
  EXPECT_EQ(askInt(requester, kCollab, kRequest, record({})), -7);  // one id, one request
  EXPECT_EQ(ambroker::collaborationPendingCount(), 1);
}

TEST_F(Collaboration, ATargetWithoutWindowGetsNoNoticeAndTheRequestIsNotKept) {
  Peer main, callback;
  // The false argument runs the target without a window; the request is then refused with -9 and
  // nothing is kept.
  runAs(main, callback, "tgt0000001", false);
  Peer requester(true);
  ASSERT_EQ(hello(requester, "req0000001"), 1);
  EXPECT_EQ(askInt(requester, kCollab, kRequest, record({})), -9);
  EXPECT_FALSE(callback.readable(0));
  EXPECT_EQ(ambroker::collaborationPendingCount(), 0);
}

TEST_F(Collaboration, ATargetThatEndsGivesItsRequesterTargetGone) {
  Peer requester(true);
  ASSERT_EQ(hello(requester, "req0000001"), 1);
  {
    Peer main, callback;
    runAs(main, callback, "tgt0000001");
    EXPECT_EQ(askInt(requester, kCollab, kRequest, record({})), 1);
    // Taking the record means the request is held by the target when its peers close at the end of
    // the block.
    ask(main, kCollab, kReceive, raw::i32(4242) + raw::i32(0));
    next(main);
  }
  // The requester still gets a 580-byte record, with result 4 at offset 116.
  Reply head = next(requester);
  EXPECT_EQ(raw::intAt(head.payload), 580);
  Reply back = next(requester);
  EXPECT_EQ(raw::intAt(back.payload, 116), 4);
  EXPECT_EQ(ambroker::collaborationPendingCount(), 0);
}

TEST_F(Collaboration, ARequesterThatLeavesTakesItsRequestsAlong) {
  Peer main, callback;
  runAs(main, callback, "tgt0000001");
  {
    Peer requester(true);
    ASSERT_EQ(hello(requester, "req0000001"), 1);
    EXPECT_EQ(askInt(requester, kCollab, kRequest, record({})), 1);
    EXPECT_EQ(ambroker::collaborationPendingCount(), 1);
  }
  // pump lets the core notice the requester's hangup, and that hangup drops its pending request.
  pump();
  EXPECT_EQ(ambroker::collaborationPendingCount(), 0);
  // Its id now names nothing: the target's receive finds no request.
  EXPECT_EQ(askInt(main, kCollab, kReceive, raw::i32(4242) + raw::i32(0)), -1);
}

// A library request is received and completed by its requester's own connection, with
// kCompleteDLL.
TEST_F(Collaboration, LibraryRequestsBelongToTheirRequesterProcess) {
  Peer requester;
  ASSERT_EQ(hello(requester, "req0000001"), 1);
  RecordSpec s;
  s.target = "lib0000001";
  EXPECT_EQ(askInt(requester, kCollab, kRequestDL, record(s)), 1);
  EXPECT_EQ(askInt(requester, kCollab, kRequestDL, record(s)), -7);
  Peer other(true);
  ASSERT_EQ(hello(other, "lib0000001"), 1);
  // A peer under the id named as target may not receive (-1) or complete (-28) it.
  EXPECT_EQ(askInt(other, kCollab, kReceive, raw::i32(4242) + raw::i32(0)), -1);
  EXPECT_EQ(askInt(other, kCollab, kCompleteDLL, record(s)), -28);
  Reply size = ask(requester, kCollab, kReceive, raw::i32(4242) + raw::i32(0));
  EXPECT_EQ(raw::intAt(size.payload), 580);
  next(requester);
  EXPECT_EQ(askInt(requester, kCollab, kComplete, record(s)), -1);  // not the way a library completes
  EXPECT_EQ(askInt(requester, kCollab, kCompleteDLL, record(s)), 1);
  // Once completed, the id is gone, so a second kCompleteDLL gets -28 as well.
  EXPECT_EQ(askInt(requester, kCollab, kCompleteDLL, record(s)), -28);
}

// Each search sends a criterion (URI in 64 bytes, MIME in 48), an action in 24 bytes and the list
// size asked for. The reply gives the match count, then a list of exactly that size: 64 for two
// matches, 32 for one.
TEST_F(Collaboration, SearchesAnswerFromTheContentsManagerInTheSizeAsked) {
  ASSERT_TRUE(regfix::makeRegistryDb(root_, FIXTURE_DIR "/make_contents_db.sql"));
  Peer p;
  ASSERT_EQ(hello(p, "req0000001"), 1);
  struct {
    uint16_t code;
    Bytes payload;
    int32_t count;
    size_t size;  // of the list that follows
  } const cases[] = {
      {kSearchURI, raw::text("", 64) + raw::text("VIEW", 24) + raw::i32(64), 2, 64},
      {kSearchURI, raw::text("weather", 64) + raw::text("VIEW", 24) + raw::i32(32), 1, 32},
      {kSearchURI, raw::text("ftp", 64) + raw::text("VIEW", 24) + raw::i32(32), 0, 0},
      {kSearchMIME, raw::text("text/html", 48) + raw::text("", 24) + raw::i32(16), 1, 16},
      {kSearchURI, raw::text("", 64) + raw::text("VIEW", 24) + raw::i32(0), -1, 0},
      {kSearchURI, raw::text("", 64) + raw::text("VIEW", 24) + raw::i32(19985), -1, 0},
      {kSearchURI, raw::text("", 64) + raw::text("VIEW", 24) + raw::i32(12), -1, 0},  // does not fit: refused
      {kSearchURI, raw::text("", 64) + raw::text("", 24) + raw::i32(64), -1, 0},       // no criterion
  };
  for (const auto& c : cases) {
    Reply count = ask(p, kCollab, c.code, c.payload);
    EXPECT_EQ(raw::intAt(count.payload), c.count);
    // Only a positive size brings a list packet; expectNoReply checks that nothing follows a
    // refusal or a zero count.
    if (c.size) {
      Reply list = next(p);
      EXPECT_EQ(list.payload.size(), c.size);
    }
    expectNoReply(p);
  }
}

}  // namespace
