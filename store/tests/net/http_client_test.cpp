// The HTTP/1.0 client over both transports against loopback peers: the
// request's exact bytes, the response table (status, head lines, lengths,
// bodies cut short or without a length, a head slow enough to need more
// than 20 waits) and the silent peers' time-outs.
#include <memory>
#include <string>
#include <vector>

#include "loopback_server.h"
#include "net_loop.h"
#include "qv_http_client.h"

namespace {

using hs_test::LoopbackServer;
using store_net_test::NetLoop;

struct Outcome {
  bool done = false;
  int error = 1;
  std::string body;
  int status = -2;
  int expected = -2;  // the Content-Length the target was told of
};

class Exchange : public QVHttpResultTarget {
 public:
  Exchange(bool secure, std::string method, std::string url, std::string body)
      : method_(std::move(method)), url_(std::move(url)), body_(std::move(body)) {
    if (secure) client.reset(new QVSecureTransport);
    else client.reset(new QVPlainTransport);
    client->setResultTarget(this, this);
  }
  void start(const char* host, int port) {
    int s = client->createSocket(1, 0);
    ASSERT_GT(s, 0);
    int rc = client->connect(s, host, port, onConnect, this);
    if (rc == 0) send();
    else if (rc != QVLSTD_PENDING && rc != QVLSTD_PENDING_SOCKET) outcome = {true, -1013, "", -2};
  }
  void send() {
    int s = client->connection();
    client->setUrl(url_.c_str());
    if (client->openRequest(s, method_.c_str(), body_.data(), static_cast<int>(body_.size())) != 0) return;
    client->addHeader(s, "Host", "localhost");
    client->addHeader(s, "Content-length", std::to_string(body_.size()).c_str());
    client->setBody(s, body_.data(), static_cast<int>(body_.size()));
    client->sendRequest(s);
  }
  static void onConnect(int error, void* user) {
    auto* self = static_cast<Exchange*>(user);
    if (error) self->outcome = {true, -1001, "", -2};
    else self->send();
  }
  void onHttpResult(const unsigned char* data, int length, int error, void* message) override {
    EXPECT_EQ(message, this);
    EXPECT_FALSE(outcome.done) << "reported twice";
    outcome.done = true;
    outcome.error = error;
    outcome.body.assign(reinterpret_cast<const char*>(data ? data : reinterpret_cast<const unsigned char*>("")),
                        data ? length : 0);
    outcome.status = lastHttpStatus;
    outcome.expected = lastExpectedLength;
    if (error == 0) EXPECT_NE(data, nullptr);
  }
  std::unique_ptr<QVHttpClient> client;
  Outcome outcome;

 private:
  std::string method_, url_, body_;
};

class StoreHttpClient : public NetLoop {
 protected:
  // One exchange with the peer; the client is deleted after its report, as the session does.
  Outcome run(bool secure, LoopbackServer& server, const std::string& method = "GET",
              const std::string& url = "http://localhost/a/b.png?x=1", const std::string& body = "",
              int ms = 30000) {
    Exchange x(secure, method, url, body);
    x.start(secure ? "localhost" : "127.0.0.1", server.port());
    EXPECT_TRUE(pumpUntil([&] { return x.outcome.done; }, ms));
    x.client.reset();
    // Nothing more arrives after the report.
    pumpFor(250);
    return x.outcome;
  }
};

std::string head(const std::string& lines) { return "HTTP/1.0 200 OK\r\n" + lines + "\r\n"; }

// The text in `n` pieces of about one size (each sent after the pause of the one before), then `rest`.
std::vector<std::string> split(const std::string& text, size_t n, const std::string& rest) {
  std::vector<std::string> pieces;
  for (size_t i = 0; i < n; ++i) pieces.push_back(text.substr(i * text.size() / n, (i + 1) * text.size() / n - i * text.size() / n));
  pieces.push_back(rest);
  return pieces;
}

TEST_F(StoreHttpClient, ResponsesOverBothTransports) {
  std::string sixteen = "HTTP/1.0 200 OK\r\n";
  for (int i = 0; i < 15; ++i) sixteen += "X-Line: " + std::to_string(i) + "\r\n";
  std::string fifteen = "HTTP/1.0 200 OK\r\n";
  for (int i = 0; i < 14; ++i) fifteen += "X-Line: " + std::to_string(i) + "\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> pieces;
    int plain, secure;  // the codes reported
    std::string body;
    int status;
    int pauseMs = 30;  // after each piece
    int expected = -2;  // the Content-Length told with the body (-2: not looked at)
  } cases[] = {
      {"ok", {head("Content-Length: 5\r\n"), "hello"}, 0, 0, "hello", 200, 30, 5},
      {"name in any case", {head("content-LENGTH:3\r\n") + "abc"}, 0, 0, "abc", 200},
      {"empty body", {head("Content-Length: 0\r\n")}, 0, 0, "", 200},
      {"no length: to the end", {head(""), "part one,", " part two"}, 0, 0, "part one, part two", 200, 30, -1},
      {"404", {"HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nnot"}, -1017, -1025, "", 404},
      {"sixteen head lines", {sixteen + "\r\n"}, -1011, -1025, "", -1},
      {"fifteen head lines", {fifteen + "\r\nbody"}, 0, 0, "body", 200},
      {"length over the buffer", {head("Content-Length: 307201\r\n"), "x"}, -1012, -1025, "", 200},
      {"length not a number", {head("Content-Length: 12x\r\n") + "abc"}, -1011, -1025, "", 200},
      {"length negative", {head("Content-Length: -1\r\n") + "abc"}, -1011, -1025, "", 200},
      {"line past its slot", {head("X-Long: " + std::string(1100, 'a') + "\r\n")}, -1011, -1025, "", -1},
      // What arrived is reported with the length it should have had; the receiver decides.
      {"body cut short", {head("Content-Length: 10\r\n") + "abcd"}, 0, 0, "abcd", 200, 30, 10},
      {"nothing at all", {}, -1010, -1010, "", -1},
      // The plain transport waits for the head at most 20 times; the secure one waits as long as data comes.
      // (Pauses longer than a delayed acknowledgement, so that the pieces do not merge on the way.)
      {"head in eight pieces", split(head("Content-Length: 2\r\n"), 8, "ok"), 0, 0, "ok", 200, 80},
      {"head in 40 pieces", split(head("Content-Length: 2\r\n"), 40, "ok"), -1018, 0, "ok", 200, 80},
  };
  LoopbackServer plain(certs, {}, 30, "", true);
  LoopbackServer secure(certs, {}, 30, cert("good"), true);
  for (const Case& c : cases) {
    for (bool tls : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (tls ? " (secure)" : " (plain)"));
      LoopbackServer& server = tls ? secure : plain;
      server.answer(c.pieces, c.pauseMs);
      Outcome o = run(tls, server);
      int want = tls ? c.secure : c.plain;
      EXPECT_EQ(o.error, want);
      EXPECT_EQ(o.body, want == 0 ? c.body : "");
      // A plain transport that stops waiting has no whole head, so no status.
      EXPECT_EQ(o.status, !tls && c.plain == -1018 ? -1 : c.status);
      if (c.expected != -2) EXPECT_EQ(o.expected, c.expected);
    }
  }
}

TEST_F(StoreHttpClient, RequestBytesAsTheServerSeesThem) {
  LoopbackServer plain(certs, {head("Content-Length: 2\r\n") + "ok"}, 0);
  // A GET names the path and query of its URL only.
  ASSERT_EQ(run(false, plain).error, 0);
  EXPECT_EQ(plain.request(), "GET /a/b.png?x=1 HTTP/1.0\r\nHost: localhost\r\nContent-length: 0\r\n\r\n\r\n");
  // A POST sends the text given as its target, the body and a CRLF after it.
  plain.answer({head("Content-Length: 2\r\n") + "ok"}, 0);
  std::string body("\x01\x02\r\n\x00z", 6);
  ASSERT_EQ(run(false, plain, "POST", "/shop_client/scproxy.zel", body).error, 0);
  EXPECT_EQ(plain.request(), "POST /shop_client/scproxy.zel HTTP/1.0\r\nHost: localhost\r\nContent-length: 6\r\n\r\n" +
                                 body + "\r\n");
  // A request that does not fit 2048 bytes is refused before anything is sent.
  plain.answer({head("Content-Length: 2\r\n") + "ok"}, 0);
  Outcome o = run(false, plain, "POST", "/p", std::string(2000, 'b'));
  EXPECT_EQ(o.error, -1007);
  pumpFor(400);
  EXPECT_EQ(plain.request(), "");
}

TEST_F(StoreHttpClient, ASilentSecurePeerTimesOutTheHead) {
  LoopbackServer secure(certs, {""}, 25000, cert("good"));
  Outcome o = run(true, secure, "GET", "http://localhost/a", "", 40000);
  EXPECT_EQ(o.error, -1021);
}

TEST_F(StoreHttpClient, ASilentPlainPeerEndsAfterTwentySeconds) {
  LoopbackServer plain(certs, {""}, 35000);
  auto asked = std::chrono::steady_clock::now();
  Outcome o = run(false, plain, "GET", "http://localhost/a", "", 40000);
  EXPECT_EQ(o.error, -1027);
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(19500));
}

}  // namespace
