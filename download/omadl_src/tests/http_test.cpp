// Plain HTTP exchanges of the library, loaded by name, against the python
// loopback server of the tests, which records each request's bytes and
// answers with the pieces of a canned response.
#include <chrono>

#include "kernel_notify.h"
#include "loaded_fixture.h"
#include "loopback_server.h"

namespace {

using namespace omadl_test;
using hs_test::LoopbackServer;

class OmadlHttp : public OmadlLoaded {
 protected:
  // A plain request of a cellular session with the caller's own device headers.
  int plain(const std::string& url, const char* method = nullptr) {
    int s = session(OMADL_CONNECT_3G);
    EXPECT_EQ(g_dl.SetURL(s, url.c_str(), 2), 1);
    if (method) {
      EXPECT_EQ(g_dl.SetMethod(s, method), 1);
    }
    EXPECT_EQ(g_dl.AddHeader(s, "User-Agent", "VARN/1.0"), 1);
    EXPECT_EQ(g_dl.AddHeader(s, "MDN", "01012345678"), 1);
    return s;
  }
};

TEST_F(OmadlHttp, PlainExchangesEndWithTheirBodyOrTheirCode) {
  const std::string big(5000, 'h');
  struct Case {
    const char* name;
    std::vector<std::string> response;
    const char* method;
    int state, code;
    std::string body;
  } cases[] = {
      {"ok", {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello"}, nullptr, 13, 200, "hello"},
      {"no blank", {"HTTP/1.1 200 OK\r\nContent-Length:5\r\n\r\nhello"}, nullptr, 13, 200, "hello"},
      {"lower case", {"HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello"}, nullptr, 13, 200, "hello"},
      {"split", {"HTTP/1.1 200 OK\r\nConte", "nt-Length: 5\r\n\r\nhel", "lo"}, nullptr, 13, 200, "hello"},
      {"empty", {"HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"}, nullptr, 13, 200, ""},
      {"not found", {"HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nno!"}, nullptr, 13, 404, ""},
      {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"}, nullptr, 13, 1025, ""},
      {"chunked with a length",
       {"HTTP/1.1 200 OK\r\nContent-Length: 15\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n"}, nullptr, 13,
       1025, ""},
      {"two lengths", {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\nhello!"}, nullptr, 13, 1025, ""},
      {"huge length", {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\nx"}, nullptr, 13, 1025, ""},
      {"length over the limit", {"HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\nx"}, nullptr, 13, 1015, ""},
      {"header block of 5000", {"HTTP/1.1 200 OK\r\nX-Big: ", big, "\r\nContent-Length: 1\r\n\r\nx"}, nullptr, 13, 1012, ""},
      {"closed mid-body", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello"}, nullptr, 13, 1012, ""},
  };
  // One server for the table, its answer set case by case.
  LoopbackServer server(root, {});
  ASSERT_NE(server.port(), 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g_calls.clear();
    server.answer(k.response);
    std::string host = "127.0.0.1:" + std::to_string(server.port());
    int s = plain("http://" + host + "/p?q=1", k.method);
    ASSERT_EQ(g_dl.Start(s), 1);
    ASSERT_TRUE(ended());
    EXPECT_EQ(g_calls[0].state, k.state);
    EXPECT_EQ(g_calls[0].code, k.code);
    EXPECT_EQ(g_calls[0].body, k.body);
    EXPECT_EQ(server.request(), std::string(k.method ? k.method : "GET") + " /p?q=1 HTTP/1.1\r\nHost: " + host +
                                    "\r\nUser-Agent: VARN/1.0\r\nMDN: 01012345678\r\n\r\n");
    pumpFor();
    EXPECT_EQ(g_calls.size(), 1u);
    g_dl.Close(s);
  }
}

TEST_F(OmadlHttp, PostsCarryTheirBodyAndNamesAreLookedUp) {
  LoopbackServer server(root, {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  std::string host = "localhost:" + std::to_string(server.port());
  int s = plain("http://" + host + "/up", "POST");
  char body[] = "abcd";
  ASSERT_EQ(g_dl.SetContent(s, body, 4, 0), 1);
  ASSERT_EQ(g_dl.Start(s), 1);
  ASSERT_TRUE(ended());
  EXPECT_EQ(g_calls[0].code, 200);
  EXPECT_EQ(g_calls[0].body, "ok");
  EXPECT_EQ(server.request(), "POST /up HTTP/1.1\r\nHost: " + host +
                                  "\r\nUser-Agent: VARN/1.0\r\nMDN: 01012345678\r\nContent-Length: 4\r\n\r\nabcd");
  g_dl.Close(s);
}

TEST_F(OmadlHttp, AWifiSessionMarksItsUserAgent) {
  varn::subscribeWifi();
  ASSERT_EQ(hs_test::ctl("wifi on"), 0);
  LoopbackServer server(root, {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  std::string host = "127.0.0.1:" + std::to_string(server.port());
  int s = session(OMADL_CONNECT_WIFI);
  ASSERT_EQ(g_dl.SetURL(s, ("http://" + host + "/w").c_str(), 2), 1);
  ASSERT_EQ(g_dl.AddHeader(s, "User-Agent", "VARN/1.0"), 1);
  ASSERT_EQ(g_dl.AddHeader(s, "MDN", "1"), 1);
  ASSERT_EQ(g_dl.Start(s), 1);
  ASSERT_TRUE(ended());
  EXPECT_EQ(g_calls[0].code, 200);
  EXPECT_EQ(server.request(), "GET /w HTTP/1.1\r\nHost: " + host + "\r\nUser-Agent: VARD/1.0\r\nMDN: 1\r\n\r\n");
  g_dl.Close(s);
}

}  // namespace

namespace {

using namespace omadl_test;
using hs_test::LoopbackServer;

// A transfer under way when the data connection goes: 1022 on the cellular
// profile, 1023 on Wi-Fi; the server keeps the rest of the body back.
TEST_F(OmadlHttp, ADroppedDataConnectionFailsTheTransfer) {
  struct Case {
    int connectType;
    const char* up;
    const char* down;
    int code;
  } cases[] = {{OMADL_CONNECT_3G, nullptr, "network lost", 1022}, {OMADL_CONNECT_WIFI, "wifi on", "wifi off", 1023}};
  varn::subscribeWifi();
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    g_calls.clear();
    if (k.up) {
      ASSERT_EQ(hs_test::ctl(k.up), 0);
    }
    // The pause outlasts a slow handsetctl start on a loaded machine, so the
    // connection is still open when the network goes.
    LoopbackServer server(root, {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello", ""}, 20000);
    int s = session(k.connectType);
    ASSERT_EQ(g_dl.SetURL(s, ("http://127.0.0.1:" + std::to_string(server.port()) + "/d").c_str(), 2), 1);
    ASSERT_EQ(g_dl.Start(s), 1);
    EXPECT_FALSE(ended(500));  // the body has begun and waits for the rest
    ASSERT_EQ(hs_test::ctl(k.down), 0);
    ASSERT_TRUE(ended());
    EXPECT_EQ(g_calls[0].code, k.code);
    EXPECT_EQ(g_calls[0].state, 13);
    g_dl.Close(s);
  }
}

// A descriptor request its caller paused waits without a limit meanwhile.
TEST_F(OmadlHttp, AServerThatStopsAnsweringTimesOutAfterThirtySeconds) {
  LoopbackServer server(root, {""}, 32000), held(root, {""}, 32000);
  int s = plain("http://127.0.0.1:" + std::to_string(server.port()) + "/slow");
  int paused = session(OMADL_CONNECT_3G);
  ASSERT_EQ(g_dl.SetURL(paused, ("http://127.0.0.1:" + std::to_string(held.port()) + "/dd.xml").c_str(), 0), 1);
  ASSERT_EQ(g_dl.AddHeader(paused, "User-Agent", "VARN/1.0"), 1);
  ASSERT_EQ(g_dl.AddHeader(paused, "MDN", "01012345678"), 1);
  ASSERT_EQ(g_dl.Start(paused), 1);
  ASSERT_TRUE(hs_test::waitFor(
      [&] {
        pump();
        return held.request().find("\r\n\r\n") != std::string::npos;
      },
      30000));
  auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(g_dl.Start(s), 1);
  ASSERT_EQ(g_dl.Pause(paused), 1);
  ASSERT_TRUE(ended(35000));
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  EXPECT_EQ(g_calls[0].session, s);
  EXPECT_EQ(g_calls[0].code, 1019);
  EXPECT_GE(waited.count(), 29500);
  // The server gives up two seconds later: the paused exchange reports nothing more.
  for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3); std::chrono::steady_clock::now() < until;) {
    pump();
    Sleep(5);
  }
  EXPECT_EQ(g_calls.size(), 1u);
  g_dl.Close(s);
  g_dl.Close(paused);
}

}  // namespace
