// The script class Http through the script test host: every argument and state error with its message, the
// `widget` argument, and exchanges against the loopback peer on a fresh handset root: the request bytes, the
// callback states, the network profile chosen by the Wi-Fi state, roaming, broken replies, and objects that
// close while others go on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "loopback_server.h"
#include "regext.h"
#include "script_host.h"
#include "varn_network.h"
#include "wp_http.h"
#include "wp_network.h"
#include "wp_timer.h"

namespace {

using widget_test::ScriptHost;

class HttpScript : public ScriptHost {};

TEST_F(HttpScript, ArgumentAndStateErrors) {
  // `none` is made with a null widget, so it exists without private data and each of its uses
  // fails with the private-data error.
  ASSERT_EQ(start("var h = new Http(widget); var none = new Http(null);"), 0);
  struct Case {
    const char* script;
    const char* error;
  };
  // The codes seen here are 4 for a wrong argument count, type or value, 2 for a non-widget
  // argument or missing private data, and 3 for a call made before a connection. The long URL is 9
  // + 1019 = 1028 characters. Methods are matched case by case, so 'get' fails like 'PUT'.
  const Case cases[] = {
      {"new Http()", "4 Http() invalid parameter"},
      {"new Http(widget, 1)", "4 Http() invalid parameter"},
      {"new Http('widget')", "4 Http() invalid parameter"},
      // Objects of other classes are no widget.
      {"new Http({})", "2 Http() null value"},
      {"new Http(h)", "2 Http() null value"},
      {"new Http(new Date())", "2 Http() null value"},
      {"none.open('http://h/', 'GET')", "2 HTTP object does not have private data"},
      {"none.netState", "2 HTTP object does not have private data"},
      {"none.close()", "2 HTTP object does not have private data"},
      {"none.request(null)", "2 HTTP object does not have private data"},
      {"h.open('http://h/')", "4 HTTP httpOpen takes 2 arguments"},
      {"h.open(1, 'GET')", "4 HTTP httpOpen first argument (URL) should be string"},
      {"h.open(null, 'GET')", "4 HTTP httpOpen first argument (URL) should be string"},
      {"h.open('http://h/', 1)", "4 HTTP httpOpen second argument (METHOD) should be string"},
      {"h.open('http://h/', 'get')", "4 HTTP httpOpen unknown method"},
      {"h.open('http://h/', 'PUT')", "4 HTTP httpOpen unknown method"},
      {"h.open('http://h/a b', 'GET')", "4 HTTP httpOpen invalid url"},
      {"h.open('http://h/\\r\\nX: y', 'GET')", "4 HTTP httpOpen invalid url"},
      {"h.open('http://h/\\x01', 'GET')", "4 HTTP httpOpen invalid url"},
      {"h.open('http://h/' + new Array(1020).join('a'), 'GET')", "4 HTTP httpOpen invalid url"},
      {"h.request()", "4 HTTP httpRequest takes 1 argument"},
      {"h.request(null)", "3 HTTP httpRequest http_fd == -1"},
      {"h.setRequestHeader('k')", "4 HTTP setRequestHeader takes 2 arguments"},
      {"h.setRequestHeader(1, 'v')", "4 HTTP setRequestHeader key should be string"},
      {"h.setRequestHeader('k', null)", "4 HTTP setRequestHeader value should be string"},
      {"h.setRequestHeader('k', 'v')", "3 HTTP setRequestHeader not connected, or network state is not appropriate"},
      {"h.getRequestHeader()", "4 HTTP getRequestHeader takes 1 argument"},
      {"h.getRequestHeader(1)", "4 HTTP getRequestHeader key should be string"},
      {"h.getRequestHeader('k')", "3 HTTP getRequestHeader not connected, or network state is not appropriate"},
      {"h.getHeaderField()", "4 HTTP getHeaderField takes 1 argument"},
      {"h.getHeaderField(1)", "4 HTTP getHeaderField key should be string"},
      {"h.getHeaderField('k')", "3 HTTP getHeaderField not connected, or network state is not appropriate"},
      {"h.responseCode", "3 io fail"},
      {"h.responseMessage", "3 HTTP does not have response code"},
      {"h.data", "3 HTTP does not have contents"},
      {"h.dataSize", "3 HTTP does not have contents size"},
      {"h.callback = 5", "4 HTTP callback should be function"},
      {"h.callback = 'f'", "4 HTTP callback should be function"},
  };
  // Each case clears the recorded error first, so the message compared is that case's own.
  for (const Case& c : cases) {
    g_widgetError = {};
    EXPECT_EQ(eval(c.script), "<failed>") << c.script;
    EXPECT_EQ(error(), c.error) << c.script;
  }
  // None of the failed calls moved the object out of state 0.
  EXPECT_EQ(eval("h.netState"), "0");
  EXPECT_EQ(eval("h.callback = null; h.callback = function() {}; typeof h.callback"), "function");
  // Only the six properties enumerate; open, request, close and the header methods do not appear.
  EXPECT_EQ(eval("var k = []; for (var p in h) k.push(p); k.sort().join()"),
            "callback,data,dataSize,netState,responseCode,responseMessage");
}

// With roaming on, both open and request fail with code 9, and no data connection is taken.
TEST_F(HttpScript, RoamingRefusesOpen) {
  ASSERT_EQ(hs_test::ctl("roaming on"), 0);
  ASSERT_EQ(start("var h = new Http(widget);"), 0);
  EXPECT_EQ(eval("h.open('http://127.0.0.1/', 'GET')"), "<failed>");
  EXPECT_EQ(error(), "9 Fail to http connect");
  EXPECT_EQ(eval("h.request(null)"), "<failed>");
  EXPECT_EQ(error(), "9 Fail to http request");
  EXPECT_EQ(wpnet_holders(), 0);
}

// With Wi-Fi and radio both off, open fails at once with code 3 instead of reaching a callback,
// and holds nothing.
TEST_F(HttpScript, NoNetworkFailsOpen) {
  ASSERT_EQ(hs_test::ctl("wifi off"), 0);
  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  ASSERT_EQ(start("var h = new Http(widget);"), 0);
  EXPECT_EQ(eval("h.open('http://127.0.0.1/', 'GET')"), "<failed>");
  EXPECT_EQ(error(), "3 HTTP connect network failed");
  EXPECT_EQ(wpnet_holders(), 0);
}

// ---- Exchanges against the loopback peer. ----

// A script that walks one exchange: `states` lists the netState of each callback; it is done at state 4, or when
// a callback does not move forward (a failure).
std::string exchangeScript(const std::string& url, const std::string& method, const std::string& body) {
  // body is pasted in as script text, so callers pass 'null' or a quoted literal, while url and
  // method go inside single quotes. The prev check makes the header and the request happen once
  // even if state 2 repeats. The last test sets done on the first callback that does not rise
  // above the one before, so in 1,2,0,0 the first 0 ends it and the later 0 is only recorded.
  return "var states = [], done = false, code = 'none', size = -1, text = '', field = null;\n"
         "var h = new Http(widget);\n"
         "h.callback = function(o) {\n"
         "  var s = o.netState, prev = states.length ? states[states.length - 1] : -1;\n"
         "  states.push(s);\n"
         "  if (s == 2 && prev != 2) { o.setRequestHeader('X-Probe', 'yes'); o.request(" +
         body +
         "); return; }\n"
         "  if (s == 3 && prev == 2) { field = o.getHeaderField('content-type'); return; }\n"
         "  if (s == 4) { code = o.responseCode; size = o.dataSize; text = o.data; done = true; return; }\n"
         "  if (s <= prev && s != 1) done = true;\n"
         "};\n"
         "h.open('" +
         url + "', '" + method + "');\n";
}

class HttpExchangeScript : public ScriptHost {
 protected:
  // The default path carries a query, so the request line shows it is sent as given.
  std::string url(const hs_test::LoopbackServer& peer, const char* path = "/d?q=1") {
    return "http://127.0.0.1:" + std::to_string(peer.port()) + path;
  }
};

TEST_F(HttpExchangeScript, GetAndPostGoThroughEveryState) {
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  hs_test::LoopbackServer peer(root_,
                               {"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 5\r\n\r\nhello"});
  ASSERT_EQ(start(exchangeScript(url(peer), "GET", "null")), 0);
  ASSERT_TRUE(runUntilDone()) << eval("states.join()");
  EXPECT_EQ(eval("states.join()"), "1,2,3,4");
  EXPECT_EQ(eval("code + ' ' + size + ' ' + text + ' ' + field"), "200 5 hello text/plain");
  // Even with a null body, the request ends with an extra CRLF after the blank line that closes
  // the head.
  EXPECT_EQ(peer.request(), "GET /d?q=1 HTTP/1.0\r\nX-Probe: yes\r\n\r\n\r\n");
  // After the completion callback the object is back in state 1, its data gone.
  EXPECT_EQ(eval("h.netState"), "1");
  EXPECT_EQ(eval("h.data"), "<failed>");
  // With the radio on, the data connection came up on the cellular profile.
  EXPECT_EQ(wpnet_profile(), TNETWORK_KIND_CELLULAR);

  // Open again from state 1: no new data connection, a POST this time, and a reply read until the server closes.
  peer.answer({"HTTP/1.0 200 OK\r\n\r\n", "until ", "close"});
  // The new callback is set after open in the same script, and it records 2,3,4: no state-1
  // callback for this open reaches states.
  EXPECT_EQ(eval("states = []; done = false; h.open('" + url(peer, "/p") + "', 'POST'); h.callback = "
                 "function(o) { var s = o.netState; states.push(s); if (s == 2) o.request('a=1&b=2'); "
                 "if (s == 4) { size = o.dataSize; text = o.data; done = true; } }; 1"),
            "1");
  ASSERT_TRUE(runUntilDone()) << eval("states.join()");
  EXPECT_EQ(eval("states.join()"), "2,3,4");
  // 11 is the length of 'until ' plus 'close'.
  EXPECT_EQ(eval("size + ' ' + text"), "11 until close");
  // The POST body follows the blank line and is itself followed by a CRLF.
  EXPECT_EQ(peer.request(), "POST /p HTTP/1.0\r\n\r\na=1&b=2\r\n");
  // close returns the object to state 0 and releases the connection, and the profile falls back to
  // 0.
  EXPECT_EQ(eval("h.close(); h.netState"), "0");
  EXPECT_EQ(wpnet_holders(), 0);
  EXPECT_EQ(wpnet_profile(), 0);
}

// Wi-Fi on with the radio off gives the Wi-Fi profile. Wi-Fi only powered with the radio on gives
// the cellular profile.
TEST_F(HttpExchangeScript, ProfileFollowsTheWifiState) {
  hs_test::LoopbackServer peer(root_, {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  struct Case {
    const char* wifi;
    const char* radio;
    int profile;
  };
  const Case cases[] = {{"wifi on", "radio off", TNETWORK_KIND_WIFI},
                        {"wifi powered", "radio on", TNETWORK_KIND_CELLULAR}};
  for (const Case& c : cases) {
    ASSERT_EQ(hs_test::ctl(c.wifi), 0);
    ASSERT_EQ(hs_test::ctl(c.radio), 0);
    ASSERT_EQ(start(exchangeScript(url(peer), "GET", "null")), 0);
    ASSERT_TRUE(runUntilDone()) << c.wifi;
    EXPECT_EQ(eval("states.join() + ' ' + text"), "1,2,3,4 ok") << c.wifi;
    // The connection stays up after the exchange, on the profile it came up on.
    EXPECT_EQ(wpnet_profile(), c.profile) << c.wifi;
    // Each case closes its object and stops the host, so the next case's start begins with no
    // exchange still open.
    eval("h.close()");
    stop();
  }
}

// A head cut short, a 21-line head or a 5,000-byte header line ends 1,2,0,0, failing before state
// 3. A body short of its length, or a length of 99999999999, fails after the head as a second
// state 3, with no state 4. A 404 or garbage status line still reaches 4, with responseCode -1.
TEST_F(HttpExchangeScript, BrokenRepliesEndInTheirCallbacks) {
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  hs_test::LoopbackServer peer(root_, {});
  std::string longHead = "HTTP/1.0 200 OK\r\n";
  for (int i = 0; i < 20; ++i) longHead += "X-Line: " + std::to_string(i) + "\r\n";
  // The 41 bytes of this reply go one at a time, 100 ms apart, about 4.1 s in all. The wait of 30
  // s covers it, and the case shows a slow but steady reply is no failure.
  std::string full = "HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc";
  std::vector<std::string> bytes;
  for (char ch : full) bytes.push_back(std::string(1, ch));
  struct Case {
    const char* name;
    std::vector<std::string> reply;
    int pauseMs;
    const char* states;
    const char* code;
  };
  const Case cases[] = {
      {"closed mid-head", {"HTTP/1.0 200 OK\r\nContent-Le"}, 30, "1,2,0,0", "none"},
      {"1000 announced, 10 sent", {"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789"}, 30, "1,2,3,3",
       "none"},
      {"20-line head", {longHead + "\r\n"}, 30, "1,2,0,0", "none"},
      {"5,000-byte line", {"HTTP/1.0 200 OK\r\nX: " + std::string(5000, 'x') + "\r\n\r\n"}, 30, "1,2,0,0", "none"},
      {"huge length", {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999\r\n\r\nabc"}, 30, "1,2,3,3", "none"},
      {"404", {"HTTP/1.0 404 Not Found\r\nContent-Length: 4\r\n\r\ngone"}, 30, "1,2,3,4", "-1"},
      {"garbage status line", {"garbage\r\n\r\nrest"}, 30, "1,2,3,4", "-1"},
      {"a byte per 100 ms", bytes, 100, "1,2,3,4", "200"},
  };
  for (const Case& c : cases) {
    peer.answer(c.reply, c.pauseMs);
    ASSERT_EQ(start(exchangeScript(url(peer), "GET", "null")), 0) << c.name;
    EXPECT_TRUE(runUntilDone(30000)) << c.name << " " << eval("states.join()");
    EXPECT_EQ(eval("states.join()"), c.states) << c.name;
    EXPECT_EQ(eval("code"), c.code) << c.name;
    // A failed exchange has let go of its handle and the data connection.
    if (std::string(c.code) == "none") EXPECT_EQ(wpnet_holders(), 0) << c.name;
    eval("h.close()");
    stop();
  }
}

// Peers that stall: each exchange ends in its failure callback once no byte has come for the idle limit (set
// short here), lets go of its handle and of the data connection.
TEST_F(HttpExchangeScript, StalledPeersEndAfterTheIdleLimit) {
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  // The idle limit is cut to 1000 ms through the registry, so a stall fails within the test's 30 s
  // wait.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", u"NetworkIdleLimitMs", 1000), S_OK);
  const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n";
  std::vector<std::string> trickle;
  for (char ch : head) trickle.push_back(std::string(1, ch));
  // 600000 ms is a pause far beyond the idle limit and any wait here, so those peers never send
  // their next part.
  constexpr int kForever = 600000;
  struct Case {
    const char* name;
    std::vector<std::string> reply;
    int pauseMs;
    const char* states;
  };
  // The 2 s trickle fails as 1,2,0,0 although bytes keep coming, so the limit is measured on each
  // gap between bytes rather than on the whole reply.
  const Case cases[] = {
      {"accepts and never answers", {""}, kForever, "1,2,0,0"},
      {"stops after the head", {head, "0123"}, kForever, "1,2,3,3"},
      {"a byte every 2 s", trickle, 2000, "1,2,0,0"},
  };
  for (const Case& c : cases) {
    hs_test::LoopbackServer peer(root_, c.reply, c.pauseMs, "", true);
    ASSERT_EQ(start(exchangeScript(url(peer), "GET", "null")), 0) << c.name;
    EXPECT_TRUE(runUntilDone(30000)) << c.name << " " << eval("states.join()");
    EXPECT_EQ(eval("states.join()"), c.states) << c.name;
    EXPECT_EQ(wpnet_holders(), 0) << c.name;
    eval("h.close()");
    stop();
  }

  // Twelve stalled exchanges hold every handle until they end; then a thirteenth goes through.
  hs_test::LoopbackServer silent(root_, {""}, kForever, "", true);
  hs_test::LoopbackServer good(root_, {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  ASSERT_EQ(start("var ended = 0, done = false, all = [];\n"
                  "function make() {\n"
                  "  var h = new Http(widget), over = false;\n"
                  "  h.callback = function(o) {\n"
                  "    if (o.netState == 2) o.request(null);\n"
                  "    if (o.netState == 0 && !over) { over = true; if (++ended == 12) done = true; }\n"
                  "  };\n"
                  "  h.open('" + url(silent) + "', 'GET');\n"
                  "  return h;\n"
                  "}\n"
                  "for (var i = 0; i < 12; i++) all.push(make());\n"),
            0);
  ASSERT_TRUE(runUntilDone(30000)) << eval("ended");
  // The exchange script ends with the call to open, so "1" is appended to give the eval a known
  // result.
  EXPECT_EQ(eval(exchangeScript(url(good), "GET", "null") + "1"), "1");
  ASSERT_TRUE(runUntilDone(30000)) << eval("states.join()");
  EXPECT_EQ(eval("states.join() + ' ' + text"), "1,2,3,4 ok");
}

TEST_F(HttpExchangeScript, TwoCompleteWhileAThirdCloses) {
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  // The head and the body go as two parts 400 ms apart, so each object is in state 3 with its body
  // pending when c closes itself.
  hs_test::LoopbackServer peer(root_, {"HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\n", "body"}, 400, "", true);
  std::string target = url(peer);
  ASSERT_EQ(start("var done = false, finished = [], closed = 0;\n"
                  "function make(name, closer) {\n"
                  "  var h = new Http(widget);\n"
                  "  h.callback = function(o) {\n"
                  "    if (o.netState == 2) o.request(null);\n"
                  "    if (o.netState == 3 && closer) { o.close(); closed++; }\n"
                  "    if (o.netState == 4) finished.push(name + ':' + o.data);\n"
                  "    if (finished.length == 2 && closed == 1) done = true;\n"
                  "  };\n"
                  "  h.open('" + target + "', 'GET');\n"
                  "  return h;\n"
                  "}\n"
                  "var a = make('a', false), b = make('b', false), c = make('c', true);\n"),
            0);
  ASSERT_TRUE(runUntilDone(30000)) << eval("finished.join() + ' ' + closed");
  // c never reaches state 4: its close in state 3 stops its own exchange only.
  EXPECT_EQ(eval("finished.sort().join()"), "a:body,b:body");
  // The closing object let go of its hold only: the connection stays for the others until they close too.
  EXPECT_EQ(wpnet_holders(), 2);
  // The two remaining holds go when a and b close.
  eval("a.close(); b.close();");
  EXPECT_EQ(wpnet_holders(), 0);
}

// Steps that cannot go on end in the failure tail: the script hears of it in state 0 and the object lets go of
// the data connection.
TEST_F(HttpExchangeScript, StepsThatCannotGoOnEndInACallback) {
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  struct Case {
    const char* name;
    bool takeHandles, takeTimers;
  };
  const Case cases[] = {{"no HTTP handle after the last retry", true, false}, {"timer table full", false, true}};
  for (const Case& c : cases) {
    std::vector<int> handles, timers;
    // Taking every HTTP handle or filling every timer slot first leaves the exchange no resource
    // for its next step.
    if (c.takeHandles)
      for (int i = 0; i < kWphttpHandles; ++i) handles.push_back(wphttp_open("http://127.0.0.1/"));
    if (c.takeTimers)
      for (int i = 0; i < kWpTimerSlots; ++i) timers.push_back(wptimer_create([](int, intptr_t) {}));
    ASSERT_EQ(start("var states = [], done = false, h = new Http(widget);\n"
                    "h.callback = function(o) { states.push(o.netState); if (o.netState == 0) done = true; };\n"
                    "h.open('http://127.0.0.1:1/', 'GET');\n"),
              0)
        << c.name;
    EXPECT_TRUE(runUntilDone()) << c.name;
    // In both cases the failure is reported right after the state-1 callback.
    EXPECT_EQ(eval("states.join()"), "1,0") << c.name;
    EXPECT_EQ(wpnet_holders(), 0) << c.name;
    // The handles and timer slots are given back so the next case starts with free tables.
    for (int h : handles) wphttp_close(h);
    for (int t : timers) wptimer_delete(t);
    stop();
  }
}

TEST_F(HttpExchangeScript, FinalizedObjectsStepsNeverRun) {
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  // The status line comes first and the rest 500 ms later, so the object is collected in the
  // middle of reading its head.
  hs_test::LoopbackServer peer(root_, {"HTTP/1.0 200 OK\r\n", "Content-Length: 2\r\n\r\nok"}, 500);
  ASSERT_EQ(start(exchangeScript(url(peer), "GET", "null")), 0);
  // Waiting for the request to reach the peer makes sure the exchange has started its steps before
  // the object is dropped.
  ASSERT_TRUE(widget_test::pumpUntil([&] { return !peer.request().empty(); }, 20000));
  // The object goes away while its head is half read and its steps are pending.
  EXPECT_EQ(eval("h = null; states = null; 1"), "1");
  // Collection is forced here so the object goes away while its steps are still pending; pumpFor
  // then lets their times pass.
  js_gc(instance_->context->jsContext);
  widget_test::pumpFor(1500);
  // No hold remains, so the collected object released the data connection.
  EXPECT_EQ(wpnet_holders(), 0);
}

}  // namespace
