// Requests about application state, contents and services, served by the server core in this process to raw peers.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "handset_testkit.h"
#include "process_registry.h"
#include "registry_fixture.h"
#include "server_fixture.h"
#include "service_registry.h"

namespace {

using namespace serverfix;

// The category numbers of the state and contents requests as this file sends them.
constexpr uint16_t kState = 14, kContents = 15;

// Builds the registry database from the contents fixture script, running extraSql after it to add
// rows.
void makeContentsDb(const std::string& root, const std::string& extraSql = "") {
  ASSERT_TRUE(regfix::makeRegistryDb(root, FIXTURE_DIR "/make_contents_db.sql", extraSql));
}

// A program at the application's path (it ends at once when started).
void installProgram(const std::string& appId) {
  // Installs /bin/true at \VARN\app\<id>\<id>.exe.
  ASSERT_TRUE(hs_test::install("/bin/true", "\\VARN\\app\\" + appId + "\\" + appId + ".exe"));
}

// An application id as its 12-byte field: zero-padded when short, cut when longer.
Bytes appId(const std::string& id) { return raw::text(id, 12); }

// Code 0 asks by process id and is answered with a 12-byte id and a state. Code 1 sets a state
// from a process id and a value, and only the asking connection's own registered process may be
// set.
TEST_F(ServerCore, StateRequestsAnswerAboutRegisteredProcesses) {
  Peer p;
  ASSERT_EQ(hello(p, "appA"), 1);
  Reply id = ask(p, kState, 0, raw::i32(getpid()));
  ASSERT_EQ(id.payload.size(), 16u);
  EXPECT_EQ(raw::textAt(id.payload, 0, 12), "appA");
  EXPECT_EQ(raw::intAt(id.payload, 12), 1);
  // Process 0 and an unknown id get an empty id and state -1 rather than an empty answer.
  for (int pid : {0, 999999}) {
    Reply none = ask(p, kState, 0, raw::i32(pid));
    ASSERT_EQ(none.payload.size(), 16u);
    EXPECT_EQ(raw::textAt(none.payload, 0, 12), "");
    EXPECT_EQ(raw::intAt(none.payload, 12), -1);
  }
  EXPECT_EQ(askInt(p, kState, 1, raw::i32(getpid()) + raw::i32(7)), 1);
  EXPECT_EQ(ambroker::registryByPid(getpid())->appState, 7);
  EXPECT_EQ(askInt(p, kState, 1, raw::i32(999999) + raw::i32(7)), -1);
  // Another registered process's state is not this connection's to set.
  Peer other(true);
  ASSERT_EQ(hello(other, "appB"), 1);
  EXPECT_EQ(askInt(p, kState, 1, raw::i32(other.pid()) + raw::i32(9)), -1);
  // The refused change leaves the other record at 0 until that process sets its own state.
  EXPECT_EQ(ambroker::registryByPid(other.pid())->appState, 0);
  EXPECT_EQ(askInt(other, kState, 1, raw::i32(other.pid()) + raw::i32(9)), 1);
  EXPECT_EQ(ambroker::registryByPid(other.pid())->appState, 9);
  // Codes 2 and 4 with a 128-byte key answer 1, and code 3 answers 268 zero bytes for that key.
  EXPECT_EQ(askInt(p, kState, 2, raw::text("key", 128)), 1);
  EXPECT_EQ(askInt(p, kState, 4, raw::text("key", 128)), 1);
  Reply status = ask(p, kState, 3, raw::text("key", 128));
  EXPECT_EQ(status.payload, Bytes(268, 0));
}

// Each contents code answers one fixed-sized payload whether or not the request was valid. Its
// last four bytes hold the result and its start holds the first text.
TEST_F(ServerCore, ContentsAnswersHaveTheirFixedSizesWhateverIsAsked) {
  makeContentsDb(root_);
  struct {
    uint16_t code;
    Bytes payload;
    size_t size;
    int32_t result;
    const char* first;  // the answer's first text
  } const cases[] = {
      {0, raw::i32(0) + raw::i32(1024), 1028, 2, "m100s00302"},
      {0, raw::i32(0) + raw::i32(11), 1028, -18, ""},
      {0, raw::i32(0) + raw::i32(1025), 1028, -9, ""},  // a capacity beyond the answer is refused
      {0, raw::i32(0) + raw::i32(-1), 1028, -9, ""},
      {0, {}, 1028, -9, ""},
      {1, appId("m100s00302"), 524, 1, "m100s00302"},
      {1, appId("nothere"), 524, 0, ""},
      {1, Bytes(19984, 'x'), 524, 0, ""},  // an id that never ends is cut to its field
      {2, appId("s200a00001"), 4612, 1, "VIEW"},
      {3, appId("s200a00001"), 2052, 1, "weather.db"},
      {4, appId("s200a00001"), 3844, 1, "KMA"},
      {12, raw::text("", 12) + raw::i32(0), 1028, 1, "s200a00001"},
      {14, appId("s200a00001"), 1636, 1, "IWeather"},
      {15, raw::text("IWeather", 64) + raw::text("", 64), 6532, 1, "s200a00001"},
      {16, raw::text("image", 64), 8196, 0, ""},
  };
  Peer p;
  // Code 0 takes an offset and a capacity. A capacity of 1024 gets the two answers and 11 gets
  // -18. Above 1024, a negative capacity or no payload at all gets -9.
  for (const auto& c : cases) {
    Reply r = ask(p, kContents, c.code, c.payload);
    ASSERT_EQ(r.payload.size(), c.size) << c.code;
    // For a 1028-byte answer the result sits at offset 1024.
    EXPECT_EQ(raw::intAt(r.payload, c.size - 4), c.result) << c.code;
    // textAt stops at the result or the first zero, so a refused request shows an empty first
    // text.
    EXPECT_EQ(raw::textAt(r.payload, 0, c.size - 4), c.first) << c.code;
  }
}

// A connection without a hello gets 0 for every control. Registration accepts only the two
// installed ids, once each. Get answers -1 for an unregistered id and 0 for a stopped service.
// Stop, pause and resume answer -63 while no process of the service is known.
TEST_F(ServerCore, ServiceControlNeedsARegisteredSenderAndAProcessCheckedAtItsHello) {
  enum { kRegister = 5, kUnregister = 6, kStart = 7, kStop = 8, kPause = 9, kResume = 10, kGet = 11, kChange = 13 };
  installProgram("s000000001");
  installProgram("s000000002");

  Peer stranger;
  for (uint16_t code : {kStart, kStop, kPause, kResume, kGet})
    EXPECT_EQ(askInt(stranger, kContents, code, appId("s000000001")), 0) << code;
  EXPECT_EQ(askInt(stranger, kContents, kChange, raw::i32(3)), 0);

  // The sender connects from a child that has already ended, so its hello carries that child's id.
  Peer sender(true);
  ASSERT_EQ(hello(sender, "gtest00000"), 1);
  struct {
    const char* id;
    int32_t result;
  } const registrations[] = {
      {"abc", -1}, {"s00000000x", -1}, {"../s00001", -1}, {"s000000001", 1}, {"s000000001", -1}, {"s000000002", 1},
  };
  for (const auto& r : registrations) EXPECT_EQ(askInt(sender, kContents, kRegister, appId(r.id)), r.result) << r.id;
  EXPECT_EQ(askInt(sender, kContents, kGet, appId("s000000001")), 0);
  EXPECT_EQ(askInt(sender, kContents, kGet, appId("s000000009")), -1);
  for (uint16_t code : {kStop, kPause, kResume})
    EXPECT_EQ(askInt(sender, kContents, code, appId("s000000002")), -63) << code;  // no process of it

  {
    // The service is this process, so the resume signal reaches a process that exists.
    Peer service;
    // After this hello the service's process is known, yet stop still fails until a callback
    // channel is set.
    ASSERT_EQ(hello(service, "s000000001"), 1);
    EXPECT_EQ(askInt(sender, kContents, kStop, appId("s000000001")), -1);  // no callback channel
    EXPECT_EQ(askInt(sender, kContents, kResume, appId("s000000001")), 1);
    // Code 2 makes this connection the record's callback channel, where the pause and stop notices
    // arrive.
    ASSERT_TRUE(service.write(raw::packet(kProcess, 2)));
    pump();
    struct {
      uint16_t code;
      const char* notice;
      int32_t state;
    } const controls[] = {{kPause, "0x20004", 2}, {kResume, nullptr, 1}, {kStop, "0x20001", 0}};
    for (const auto& c : controls) {
      EXPECT_EQ(askInt(sender, kContents, c.code, appId("s000000001")), 1) << c.code;
      EXPECT_EQ(askInt(sender, kContents, kGet, appId("s000000001")), c.state) << c.code;
      if (!c.notice) continue;
      Reply n;
      ASSERT_TRUE(service.readable(1000));
      ASSERT_TRUE(service.read(n));
      EXPECT_EQ(n.category, kProcess);
      EXPECT_EQ(n.code, 10);
      // A notice's payload is an int, here 3, followed by a 64-byte text.
      EXPECT_EQ(raw::intAt(n.payload), 3);
      EXPECT_EQ(raw::textAt(n.payload, 4, 64), c.notice);
    }
    // Code 13 lets the service set its own state, which get then reports.
    EXPECT_EQ(askInt(service, kContents, kChange, raw::i32(5)), 1);
    EXPECT_EQ(askInt(sender, kContents, kGet, appId("s000000001")), 5);
    EXPECT_EQ(askInt(sender, kContents, kChange, raw::i32(5)), -1);  // the sender is no service
  }
  // The service peer has closed, so this pass removes its record.
  pump();
  // The process that was checked is gone: its id is signalled no more, the
  // service is stopped, and a start starts it again.
  for (uint16_t code : {kResume, kPause, kStop})
    EXPECT_EQ(askInt(sender, kContents, code, appId("s000000001")), -63) << code;
  EXPECT_EQ(askInt(sender, kContents, kGet, appId("s000000001")), 0);
  // A start runs the installed program as a new process, giving state 1 and a positive id other
  // than this process's.
  EXPECT_EQ(askInt(sender, kContents, kStart, appId("s000000001")), 1);
  int32_t state = -1, pid = 0;
  ASSERT_TRUE(ambroker::serviceState("s000000001", &state, &pid));
  EXPECT_EQ(state, 1);
  EXPECT_GT(pid, 0);
  EXPECT_NE(pid, getpid());
  EXPECT_EQ(askInt(sender, kContents, kUnregister, appId("s000000001")), 1);
  EXPECT_EQ(askInt(sender, kContents, kGet, appId("s000000001")), -1);
  // Unregistering an id that is no longer registered still answers 1.
  EXPECT_EQ(askInt(sender, kContents, kUnregister, appId("s000000001")), 1);
}

// A PASSIVE service stays stopped with no process, and an ACTIVE one is started at once. A listed
// service whose program is not installed is not registered.
TEST_F(ServerCore, ServicesOfTheContentsManagerAreRegisteredAndActiveOnesStarted) {
  installProgram("p000000001");
  installProgram("a000000001");
  makeContentsDb(root_,
                 "INSERT INTO app_tbl (app_id, svc_type) VALUES ('p000000001', 'PASSIVE'), ('a000000001', 'ACTIVE');");
  ambroker::servicesReset();
  EXPECT_EQ(ambroker::servicesLoad(), 1);
  int32_t state = -1, pid = -1;
  ASSERT_TRUE(ambroker::serviceState("p000000001", &state, &pid));
  EXPECT_EQ(state, 0);
  EXPECT_EQ(pid, 0);
  ASSERT_TRUE(ambroker::serviceState("a000000001", &state, &pid));
  EXPECT_EQ(state, 1);
  EXPECT_GT(pid, 0);
  EXPECT_FALSE(ambroker::serviceState("s200a00001", nullptr, nullptr));  // listed but not installed
}

TEST_F(ServerCore, ServiceLoadingGivesUpWhenTheActiveNamesNeverFit) {
  installProgram("a000000001");
  // The recursive query adds 480 ACTIVE rows, a000000001 to a000000480, so the first of them is
  // the installed program.
  makeContentsDb(root_,
                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 480) "
                 "INSERT INTO app_tbl (app_id, svc_type) SELECT printf('a%09d', i), 'ACTIVE' FROM n;");
  ambroker::servicesReset();
  // With that many active names servicesLoad answers -1 and registers none, not even the installed
  // one.
  EXPECT_EQ(ambroker::servicesLoad(), -1);
  EXPECT_FALSE(ambroker::serviceState("a000000001", nullptr, nullptr));
}

}  // namespace
