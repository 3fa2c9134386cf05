// The script class Socket through the script test host: every argument error with its message, roaming, and
// transfers against the loopback TCP and UDP peer on a fresh handset root: split and early-closed reads, slow
// readers, refused connects and unknown hosts, datagrams from strangers, objects that reconnect, disconnect or go
// away while steps are pending, and a Socket beside an Http exchange in one widget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback_server.h"
#include "regext.h"
#include "script_host.h"
#include "socket_peer.h"
#include "wp_network.h"

namespace {

using widget_test::ScriptHost;
using widget_test::SocketPeer;

class SocketScript : public ScriptHost {};

TEST_F(SocketScript, ArgumentErrors) {
  ASSERT_EQ(start("var s = new Socket(widget, 'TCP'), u = new Socket(widget, 'UDP');"
                  "var none = new Socket(null, 'TCP');"),
                  0);
  struct Case {
    const char* script;
    const char* error;  // "0 " when the failure records nothing
  };
  const Case cases[] = {
      {"new Socket()", "4 Socket() invalid parameter"},
      {"new Socket(widget)", "4 Socket() invalid parameter"},
      {"new Socket(widget, 'TCP', 1)", "4 Socket() invalid parameter"},
      {"new Socket('widget', 'TCP')", "4 Socket() invalid parameter"},
      {"new Socket(widget, 1)", "4 Socket() invalid parameter"},
      {"new Socket(widget, null)", "4 Socket() invalid parameter"},
      {"new Socket(widget, 'tcp')", "4 Socket() invalid parameter"},
      {"new Socket(widget, 'udp')", "4 Socket() invalid parameter"},
      {"new Socket(widget, 'TCP ')", "4 Socket() invalid parameter"},
      {"new Socket(widget, '')", "4 Socket() invalid parameter"},
      // Objects of other classes are no widget.
      {"new Socket({}, 'TCP')", "2 Socket() null value"},
      {"new Socket(s, 'TCP')", "2 Socket() null value"},
      {"new Socket(new Date(), 'UDP')", "2 Socket() null value"},
      // Without a private record everything fails quietly.
      {"none.netState", "0 "},
      {"none.open('127.0.0.1', 80)", "0 "},
      {"none.close()", "0 "},
      {"none.read(1)", "0 "},
      {"none.callback = null", "0 "},
      {"s.open('127.0.0.1')", "0 "},
      {"s.open(1, 80)", "0 "},
      {"s.open(null, 80)", "0 "},
      {"s.open('127.0.0.1', '80')", "0 "},
      {"s.open('', 80)", "0 "},
      {"s.read()", "0 "},
      {"s.read('1')", "0 "},
      {"s.read(0)", "0 "},
      {"s.read(-1)", "0 "},
      // Above 4 MiB is refused before anything is allocated.
      {"s.read(4194305)", "0 "},
      {"s.send('abc')", "0 "},
      {"s.send(null, 3)", "0 "},
      {"s.send(3, 3)", "0 "},
      {"s.send('abc', 0)", "0 "},
      {"s.send('', 3)", "0 "},
      {"s.send('abc', 4194305)", "0 "},
      {"s.receiveFrom('127.0.0.1', 1)", "0 "},
      {"s.receiveFrom(null, 1, 1)", "0 "},
      {"s.receiveFrom('127.0.0.1', 1, 0)", "0 "},
      {"s.receiveFrom('127.0.0.1', 1, 4194305)", "0 "},
      {"s.sendTo()", "0 "},
      {"u.sendTo('127.0.0.1', 1, 'x')", "0 "},
      {"s.close(1)", "0 "},
      {"s.data", "0 "},
      {"s.callback = 5", "0 "},
      {"s.callback = 'f'", "0 "},
  };
  for (const Case& c : cases) {
    g_widgetError = {};
    EXPECT_EQ(eval(c.script), "<failed>") << c.script;
    EXPECT_EQ(error(), c.error) << c.script;
  }
  EXPECT_EQ(eval("[s.netState, s.errorCode, s.dataSize, u.netState].join()"), "0,0,0,0");
  EXPECT_EQ(eval("s.callback = null; s.callback = function() {}; typeof s.callback"), "function");
  EXPECT_EQ(eval("var k = []; for (var p in s) k.push(p); k.sort().join()"),
            "callback,data,dataSize,errorCode,netState");
  EXPECT_EQ(wpnet_holders(), 0);
}

TEST_F(SocketScript, RoamingRefusesOpenReadAndSend) {
  ASSERT_EQ(hs_test::ctl("roaming on"), 0);
  ASSERT_EQ(start("var s = new Socket(widget, 'TCP');"), 0);
  struct Case {
    const char* script;
    const char* error;
  };
  const Case cases[] = {{"s.open('127.0.0.1', 80)", "9 Fail to socket connect"},
                        {"s.read(1)", "9 Fail to socket read"},
                        {"s.send('a', 1)", "9 Fail to socket write"}};
  for (const Case& c : cases) {
    g_widgetError = {};
    EXPECT_EQ(eval(c.script), "<failed>") << c.script;
    EXPECT_EQ(error(), c.error) << c.script;
  }
  EXPECT_EQ(wpnet_holders(), 0);
}

TEST_F(SocketScript, NoNetworkFailsOpen) {
  ASSERT_EQ(hs_test::ctl("wifi off"), 0);
  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  ASSERT_EQ(start("var s = new Socket(widget, 'TCP'), called = false; s.callback = function() { called = true; };"),
            0);
  g_widgetError = {};
  EXPECT_EQ(eval("s.open('127.0.0.1', 80)"), "<failed>");
  EXPECT_EQ(error(), "0 ");
  EXPECT_EQ(eval("s.netState + ' ' + s.errorCode"), "0 0");
  widget_test::pumpFor(700);
  EXPECT_EQ(eval("called"), "false");
  EXPECT_EQ(wpnet_holders(), 0);
}

// ---- Transfers against the loopback peer. ----

// A script that opens one socket and records each callback's state; `connected` runs at the first state 2, and
// `completed` at each state 3 (after `got` has the data); a callback in state 0 ends it with the error code and
// the time since the connect.
std::string transferScript(const std::string& type, const std::string& host, int port, const std::string& connected,
                           const std::string& completed = "done = true;") {
  return "var states = [], done = false, got = [], size = -1, err = 'none', t0 = 0, elapsed = -1, up = false;\n"
         "var s = new Socket(widget, '" +
         type +
         "');\n"
         "s.callback = function(o) {\n"
         "  var st = o.netState;\n"
         "  states.push(st);\n"
         "  if (st == 2 && !up) { up = true; t0 = new Date().getTime(); " +
         connected +
         "; return; }\n"
         "  if (st == 3) { got.push(o.data); size = o.dataSize; " +
         completed +
         " return; }\n"
         "  if (st == 0) { err = o.errorCode; elapsed = new Date().getTime() - t0; done = true; }\n"
         "};\n"
         "s.open('" +
         host + "', " + std::to_string(port) + ");\n";
}

class SocketTransfer : public ScriptHost {
 protected:
  void SetUp() override {
    ScriptHost::SetUp();
    ASSERT_EQ(hs_test::ctl("radio on"), 0);
  }
};

TEST_F(SocketTransfer, TransfersEndInTheirCallbacks) {
  SocketPeer peer(root_);
  ASSERT_NE(peer.port(), 0);
  const std::string big = [] {
    std::string text;
    for (int i = 0; text.size() < 3000; ++i) text += std::to_string(i % 10);
    return text.substr(0, 3000);
  }();
  struct Case {
    const char* name;
    std::string type, host;
    int port;
    std::vector<std::string> actions;
    std::string connected, completed;
    std::string states, got, size, err;
    std::string record;  // what the peer received, when it matters
  };
  const std::vector<Case> cases = {
      {"read of 10 sent as 4 and 6", "TCP", "127.0.0.1", peer.port(),
       {"tcp send abcd", "tcp wait 400", "tcp send efghij", "tcp wait 1000"}, "o.read(10)", "done = true;", "1,2,3",
       "abcdefghij", "10", "none", ""},
      // The first attempt and three more 300 ms apart, then the platform's answer for a closed connection.
      // The data the script reads ends at the first zero byte; dataSize still tells what came.
      {"read with a zero byte", "TCP", "127.0.0.1", peer.port(), {"tcp send ab\\0cd", "tcp wait 1000"}, "o.read(5)",
       "done = true;", "1,2,3", "ab", "5", "none", ""},
      {"peer closes during read", "TCP", "127.0.0.1", peer.port(), {"tcp send abcd", "tcp close"}, "o.read(10)",
       "done = true;", "1,2,0", "", "10", "-1", ""},
      {"3,000 bytes to a slow reader", "TCP", "127.0.0.1", peer.port(), {"tcp read 3000 100 20"},
       "o.send('" + big + "', 3000)", "done = true;", "1,2,3", big, "3000", "none",
       "tcp connect\ntcp read:" + big + "\n"},
      // A count beyond the text sends the text only, and dataSize tells so.
      {"send count beyond the text", "TCP", "127.0.0.1", peer.port(), {"tcp drain"}, "o.send('hello', 50)",
       "o.close(); done = true;", "1,2,3", "hello", "5", "none", "tcp connect\ntcp read:hello\ntcp eof\n"},
      {"refused connect", "TCP", "127.0.0.1", 1, {}, "", "", "1,0", "", "-1", "-1", ""},
      {"unknown host", "TCP", "no-such-host.invalid", peer.port(), {}, "", "", "1,0", "", "-1", "-1", ""},
      {"TCP receiveFrom reads the stream", "TCP", "127.0.0.1", peer.port(), {"tcp send hello", "tcp wait 1000"},
       "o.receiveFrom('127.0.0.1', " + std::to_string(peer.port()) + ", 5)", "done = true;", "1,2,3", "hello", "5",
       "none", ""},
      {"UDP send is one datagram", "UDP", "127.0.0.1", peer.port(), {}, "o.send('datagram', 8)", "done = true;",
       "1,2,3", "datagram", "8", "none", "udp:datagram\n"},
      // The second port's datagram comes first; only the named peer's is taken.
      {"UDP receiveFrom takes the named peer's", "UDP", "127.0.0.1", peer.port(),
       {"udp send2 other", "udp wait 200", "udp send right"}, "o.send('hi', 2)",
       "if (got.length == 1) o.receiveFrom('127.0.0.1', " + std::to_string(peer.port()) + ", 5); else done = true;",
       "1,2,3,3", "hi|right", "5", "none", "udp:hi\n"},
  };
  for (const Case& c : cases) {
    peer.play(c.actions);
    ASSERT_EQ(start(transferScript(c.type, c.host, c.port, c.connected, c.completed)), 0) << c.name;
    EXPECT_TRUE(runUntilDone(30000)) << c.name << " " << eval("states.join()");
    EXPECT_EQ(eval("states.join()"), c.states) << c.name;
    EXPECT_EQ(eval("got.join('|')"), c.got) << c.name;
    if (c.size != "-1") EXPECT_EQ(eval("size == -1 ? s.dataSize : size"), c.size) << c.name;
    EXPECT_EQ(eval("err"), c.err) << c.name;
    if (!c.record.empty())
      EXPECT_TRUE(hs_test::waitFor([&] { return peer.record() == c.record; }, 20000)) << c.name << peer.record();
    if (c.err == "-1" && !c.connected.empty()) EXPECT_GE(std::stoi(eval("elapsed")), 900) << c.name;
    // A failed object has let go of the data connection.
    if (c.err != "none") EXPECT_EQ(wpnet_holders(), 0) << c.name;
    eval("s.close()");
    stop();
    EXPECT_EQ(wpnet_holders(), 0) << c.name;
  }
}

// A peer that connects and then says nothing: the read ends in state 0 once no byte has come for the idle limit
// (set short here), and the object lets go of the data connection.
TEST_F(SocketTransfer, SilentPeerEndsTheReadAfterTheIdleLimit) {
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", u"NetworkIdleLimitMs", 1000), S_OK);
  SocketPeer peer(root_);
  ASSERT_NE(peer.port(), 0);
  peer.play({"tcp send ab", "tcp wait 600000"});
  ASSERT_EQ(start(transferScript("TCP", "127.0.0.1", peer.port(), "o.read(10)")), 0);
  EXPECT_TRUE(runUntilDone(30000)) << eval("states.join()");
  EXPECT_EQ(eval("states.join() + ' ' + err"), "1,2,0 -1");
  EXPECT_GE(std::stoi(eval("elapsed")), 1000);
  EXPECT_EQ(wpnet_holders(), 0);
}

// A receiveFrom naming another port than the one the socket talks to takes nothing of what arrives.
TEST_F(SocketTransfer, ReceiveFromDropsOtherSenders) {
  SocketPeer peer(root_);
  peer.play({"udp wait 100", "udp send stranger", "udp send2 second"});
  ASSERT_EQ(start(transferScript("UDP", "127.0.0.1", peer.port(), "o.send('hi', 2)",
                                 "if (got.length == 1) { o.receiveFrom('127.0.0.1', 9, 8); waiting = true; }") +
                  "var waiting = false;\n"),
            0);
  ASSERT_TRUE(widget_test::pumpUntil([&] { return eval("waiting") == "true"; }, 20000));
  EXPECT_TRUE(hs_test::waitFor([&] { return peer.record() == "udp:hi\n"; }, 20000));
  widget_test::pumpFor(1500);
  EXPECT_EQ(eval("states.join() + ' ' + got.join('|')"), "1,2,3 hi");
  EXPECT_EQ(eval("s.netState"), "2");
}

// What happens to a connected object: close with an argument changes nothing, `data` after the callback and
// `sendTo` disconnect it, and a second open lets go of the first connection before making the next.
TEST_F(SocketTransfer, ConnectedObjectLifecycle) {
  SocketPeer peer(root_);
  peer.play({"tcp send 0123456789", "tcp drain"});
  ASSERT_EQ(start(transferScript("TCP", "127.0.0.1", peer.port(), "o.read(4)", "done = true;")), 0);
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(eval("states.join() + ' ' + got.join()"), "1,2,3 0123");
  EXPECT_EQ(eval("s.close(1)"), "<failed>");
  EXPECT_EQ(eval("s.netState"), "2");

  // A second open: the peer sees the first connection end before the second comes.
  EXPECT_EQ(eval("states = []; done = false; s.callback = function(o) { states.push(o.netState); "
                 "if (o.netState == 2) done = true; }; s.open('127.0.0.1', " +
                 std::to_string(peer.port()) + ")"),
            "undefined");
  ASSERT_TRUE(runUntilDone());
  EXPECT_TRUE(hs_test::waitFor(
      [&] { return peer.record() == "tcp connect\ntcp read:\ntcp eof\ntcp connect\n"; }, 20000))
      << peer.record();
  EXPECT_EQ(eval("states.join()"), "2");

  // `data` read after the completion callback: the object is reset and the read fails.
  EXPECT_EQ(eval("done = false; s.callback = function(o) { if (o.netState == 3) done = true; }; s.read(2)"),
            "undefined");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(eval("s.netState"), "2");
  EXPECT_EQ(eval("s.data"), "<failed>");
  EXPECT_EQ(eval("s.netState + ' ' + s.errorCode"), "0 0");
  EXPECT_EQ(wpnet_holders(), 0);
  EXPECT_TRUE(hs_test::waitFor(
      [&] { return peer.record() == "tcp connect\ntcp read:\ntcp eof\ntcp connect\ntcp read:\ntcp eof\n"; }, 20000))
      << peer.record();

  // sendTo on a connected object disconnects it.
  peer.play({"tcp drain"});
  EXPECT_EQ(eval("done = false; s.callback = function(o) { if (o.netState == 2) done = true; }; "
                 "s.open('127.0.0.1', " + std::to_string(peer.port()) + ")"),
            "undefined");
  ASSERT_TRUE(runUntilDone());
  EXPECT_EQ(eval("s.sendTo('127.0.0.1', 1, 'x')"), "<failed>");
  EXPECT_EQ(eval("s.netState"), "0");
  EXPECT_TRUE(hs_test::waitFor([&] { return peer.record() == "tcp connect\ntcp read:\ntcp eof\n"; }, 20000))
      << peer.record();
  EXPECT_EQ(wpnet_holders(), 0);
}

TEST_F(SocketTransfer, FinalizedObjectsStepsNeverRun) {
  SocketPeer peer(root_);
  peer.play({"tcp wait 5000"});
  ASSERT_EQ(start(transferScript("TCP", "127.0.0.1", peer.port(), "o.read(10); reading = true") +
                  "var reading = false;\n"),
            0);
  ASSERT_TRUE(widget_test::pumpUntil([&] { return eval("reading") == "true"; }, 20000));
  // A second object goes away while its network-up step is pending.
  EXPECT_EQ(eval("var t = new Socket(widget, 'TCP'); t.callback = function() {}; t.open('localhost', 1)"),
            "undefined");
  // The objects go away while a deferred read and a timed step are pending.
  EXPECT_EQ(eval("s = null; t = null; states = null; 1"), "1");
  js_gc(instance_->context->jsContext);
  widget_test::pumpFor(1500);
  EXPECT_EQ(wpnet_holders(), 0);
}

// One widget holds a Socket transfer and an Http exchange at once; the Socket's close leaves the Http body alone.
TEST_F(SocketTransfer, SocketAndHttpShareTheDataConnection) {
  SocketPeer peer(root_);
  peer.play({"tcp send abc", "tcp wait 3000"});
  hs_test::LoopbackServer web(root_, {"HTTP/1.0 200 OK\r\nContent-Length: 8\r\n\r\n", "one-", "two!"}, 1000);
  ASSERT_EQ(start("var log = [], done = false, body = '';\n"
                  "var h = new Http(widget);\n"
                  "h.callback = function(o) {\n"
                  "  if (o.netState == 2) o.request(null);\n"
                  "  if (o.netState == 3) s.open('127.0.0.1', " +
                  std::to_string(peer.port()) +
                  ");\n"
                  "  if (o.netState == 4) { body = o.data; done = true; }\n"
                  "};\n"
                  "var s = new Socket(widget, 'TCP');\n"
                  "s.callback = function(o) {\n"
                  "  if (o.netState == 2) o.read(3);\n"
                  "  if (o.netState == 3) { log.push(o.data); o.close(); }\n"
                  "};\n"
                  "h.open('http://127.0.0.1:" +
                  std::to_string(web.port()) + "/b', 'GET');\n"),
            0);
  ASSERT_TRUE(runUntilDone(30000)) << eval("log.join()");
  EXPECT_EQ(eval("log.join() + ' ' + body"), "abc one-two!");
  // The Socket let go of its own use only; the Http object still holds the connection.
  EXPECT_EQ(wpnet_holders(), 1);
  eval("h.close()");
  EXPECT_EQ(wpnet_holders(), 0);
}

}  // namespace
