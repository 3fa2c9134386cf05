// The HTTP/1.0 client: URL parts, the head reader and its lookups as tables, then exchanges on a fresh handset
// root against the loopback peer, which records each request's exact bytes and plays scripted replies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "loopback_server.h"
#include "net_loop.h"
#include "platform_loop.h"
#include "wp_http.h"
#include "wp_network.h"
#include "wp_runtime.h"

namespace {

using widget_test::pumpUntil;

// Each URL is split into host, port and path. The port keeps only its low 16 bits: 65616 − 65536 =
// 80. The fourteen-digit port keeps eleven digits, 12345678901, and 12345678901 − 188380 × 65536 =
// 7221. A port of 0 falls back to 80.
TEST(HttpUrl, Parts) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* path;
  };
  const Case cases[] = {
      {"http://example.test", "example.test", 80, "/"},
      {"HTTP://example.test:8080/a?b", "example.test", 8080, "/a?b"},
      {"example.test:8080/a?b", "example.test", 8080, "/a?b"},
      {"http://h:0/x", "h", 80, "/x"},
      {"http://h:80:81/x", "h", 8081, "/x"},  // a further ':' is skipped
      {"http://h:65616/", "h", 80, "/"},      // 16 bits of the number: 65616 is 80
      {"http://h:12345678901234/", "h", 7221, "/"},  // 11 digits kept, 16 bits of them
      {"ftp://h/x", "ftp", 80, "//h/x"},  // no other scheme is known
      {"", "", 80, "/"},
  };
  for (const Case& c : cases) {
    WphttpUrl parts;
    ASSERT_TRUE(wphttp_split_url(c.url, &parts)) << c.url;
    EXPECT_STREQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.port, c.port) << c.url;
    EXPECT_STREQ(parts.path, c.path) << c.url;
  }
  WphttpUrl parts;
  EXPECT_FALSE(wphttp_split_url(("http://h/" + std::string(1015, 'a')).c_str(), &parts));
  EXPECT_TRUE(wphttp_split_url(("http://h/" + std::string(1014, 'a')).c_str(), &parts));
  // Only dotted digits count as a literal host; a letter or an empty host does not.
  EXPECT_TRUE(wphttp_host_is_literal("10.0.0.1"));
  EXPECT_FALSE(wphttp_host_is_literal("10.0.0.a"));
  EXPECT_FALSE(wphttp_host_is_literal(""));
}

// A head fed byte by byte: the reader's answer at the end and the lookups over it.
struct Head {
  // The lines are zeroed first because the reader keeps its whole state in them. Feeding stops at
  // the first nonzero answer, so result stays 0 while the head is still incomplete.
  explicit Head(const std::string& text) {
    std::memset(&lines, 0, sizeof lines);
    for (char c : text) {
      result = wphttp_head_take(&lines, static_cast<uint8_t>(c));
      if (result != 0) break;
    }
  }
  std::string field(const char* key) {
    // The buffer is preset so that a lookup which finds nothing shows it was left unwritten.
    char out[256] = "untouched";
    int n = wphttp_head_field(&lines, key, out, sizeof out);
    return std::to_string(n) + ":" + out;
  }
  WphttpLines lines;
  int result = 0;
};

TEST(HttpHead, ReaderAndLookups) {
  Head ok("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\ncontent-length: 12\r\n\r\n");
  EXPECT_EQ(ok.result, 1);
  // The status line and the two fields are counted; the blank line that ends the head is not.
  EXPECT_EQ(ok.lines.lineCount, 3);
  EXPECT_EQ(wphttp_head_status_code(&ok.lines), 200);
  char text[32];
  EXPECT_EQ(wphttp_head_status_text(&ok.lines, text, sizeof text), 4);
  // The status text runs to the end of its line and keeps the CR LF.
  EXPECT_STREQ(text, "OK\r\n");
  // Names match without regard to case, and a key matches a longer name it begins.
  EXPECT_EQ(ok.field("Content-Length"), "2:12");
  // "Content" begins the earlier "Content-Type" line, so everything after the key comes back, 17
  // characters, rather than only the value.
  EXPECT_EQ(ok.field("Content"), "17:-Type: text/plain");
  EXPECT_EQ(ok.field("Accept-Encoding"), "0:untouched");
  char small[3];
  // A buffer of 3 takes two characters and the terminating zero.
  EXPECT_EQ(wphttp_head_field(&ok.lines, "Content-Type", small, sizeof small), 2);
  EXPECT_STREQ(small, "te");

  Head bad("HTTP/1.0 400 Bad Request\r\n\r\n");
  EXPECT_EQ(wphttp_head_status_code(&bad.lines), 400);
  EXPECT_EQ(wphttp_head_status_text(&bad.lines, text, sizeof text), 12);
  // The spaces inside the status text are dropped, which leaves 10 characters plus CR LF.
  EXPECT_STREQ(text, "BadRequest\r\n");
  // The status text keeps room for its zero.
  EXPECT_EQ(wphttp_head_status_text(&bad.lines, text, 4), 3);
  EXPECT_STREQ(text, "Bad");

  for (const char* status : {"HTTP/1.0 302 Found\r\n\r\n", "HTTP/1.0 404 Not Found\r\n\r\n", "garbage\r\n\r\n",
                             "HTTP/1.0 500\r\n\r\n"}) {
    Head h(status);
    EXPECT_EQ(h.result, 1) << status;
    // Only 200 and 400 are given a code here. The other statuses, and a line with no text, still
    // complete the head but give -1.
    EXPECT_EQ(wphttp_head_status_code(&h.lines), -1) << status;
  }
  // A bare LF line does not end the head.
  Head bare("HTTP/1.0 200 OK\n\nX: y\r\n");
  // Lines are split at each LF, yet only a CR LF blank line ends the head.
  EXPECT_EQ(bare.result, 0);
  EXPECT_EQ(bare.lines.lineCount, 3);

  // Beyond the slots: 16 lines with the blank one fit, 17 do not; a line of 1,023 bytes fits, 1,024 do not.
  std::string fifteen = "HTTP/1.0 200 OK\r\n";
  // The status line plus 14 fields is 15 lines, and the blank one makes 16.
  for (int i = 0; i < 14; ++i) fifteen += "X: y\r\n";
  EXPECT_EQ(Head(fifteen + "\r\n").result, 1);
  EXPECT_EQ(Head(fifteen + "X: y\r\n\r\n").result, -1);
  // "X: " plus 1,018 a's plus CR LF is 1,023 bytes; one more a makes 1,024.
  EXPECT_EQ(Head("HTTP/1.0 200 OK\r\nX: " + std::string(1018, 'a') + "\r\n\r\n").result, 1);
  EXPECT_EQ(Head("HTTP/1.0 200 OK\r\nX: " + std::string(1019, 'a') + "\r\n\r\n").result, -1);
}

TEST(HttpHead, ContentLengths) {
  struct Case {
    const char* text;
    int value;
  };
  // Lengths run from 0 to 4,194,304 and may have surrounding spaces and leading zeros. A sign, a
  // hex prefix, trailing letters, an empty string or anything past the limit gives -1.
  const Case cases[] = {{"0", 0},          {"1000", 1000}, {" 12 ", 12},    {"4194304", 4194304},
                        {"4194305", -1},   {"-5", -1},     {"12a", -1},     {"", -1},
                        {"99999999999", -1}, {"0x10", -1}, {"000000000000000000007", 7}};
  for (const Case& c : cases) EXPECT_EQ(wphttp_parse_length(c.text), c.value) << c.text;
}

// ---- Exchanges. ----

struct Answer {
  int handle, socket, status;
  intptr_t user;
};
std::vector<Answer> g_answers;
// Each callback appends what it was given, so a test counts answers by the vector's size.
void onAnswer(int handle, int socket, int status, intptr_t user) {
  g_answers.push_back({handle, socket, status, user});
}

class HttpExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test starts on a fresh program root with no answers recorded.
    root_ = net_test::startProgram();
    g_answers.clear();
  }
  void TearDown() override {
    // Every handle number is closed, so a failed test cannot leave a handle taken for the next
    // one.
    for (int h = 1; h <= kWphttpHandles; ++h) wphttp_close(h);
  }
  std::string url(const hs_test::LoopbackServer& peer, const char* path) {
    return "http://127.0.0.1:" + std::to_string(peer.port()) + path;
  }
  // Runs one exchange to its callback; the handle.
  int exchange(const std::string& target, const char* method, const std::string& body,
               const std::vector<std::pair<const char*, const char*>>& headers = {}) {
    // EXPECT rather than ASSERT keeps the helper returning a handle that the caller can still
    // close.
    int h = wphttp_open(target.c_str());
    EXPECT_GT(h, 0);
    EXPECT_EQ(wphttp_set_request_line(h, method, body.empty() ? nullptr : body.data(), int(body.size())), 0);
    for (auto& kv : headers) EXPECT_EQ(wphttp_set_request_header(h, kv.first, kv.second), 0);
    // The size before the request lets the wait see this exchange's own callback and not an
    // earlier one.
    size_t before = g_answers.size();
    EXPECT_EQ(wphttp_request(h, onAnswer, 42), 0);
    // The callback arrives only while the main loop is pumped.
    EXPECT_TRUE(pumpUntil([&] { return g_answers.size() > before; }, 20000));
    return h;
  }
  std::string root_;
};

TEST_F(HttpExchange, RequestsGoOutAsAssembled) {
  hs_test::LoopbackServer peer(root_, {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"});
  struct Case {
    const char* method;
    std::string body;
    std::vector<std::pair<const char*, const char*>> headers;
    std::string expected;
  };
  // Each expected string holds the exact bytes the peer received, with headers in the order they
  // were set.
  const Case cases[] = {
      {"GET", "", {}, "GET /a?b=1 HTTP/1.0\r\n\r\n"},
      {"GET", "", {{"X-One", "1"}, {"Accept", "*/*"}}, "GET /a?b=1 HTTP/1.0\r\nX-One: 1\r\nAccept: */*\r\n\r\n\r\n"},
      {"POST", "name=value", {}, "POST /a?b=1 HTTP/1.0\r\n\r\nname=value\r\n"},
  };
  for (const Case& c : cases) {
    // The reply is re-armed for every case, since each exchange uses its own connection.
    peer.answer({"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    int h = exchange(url(peer, "/a?b=1"), c.method, c.body, c.headers);
    ASSERT_FALSE(g_answers.empty());
    EXPECT_EQ(g_answers.back().status, 0) << c.expected;
    EXPECT_EQ(g_answers.back().handle, h);
    EXPECT_EQ(g_answers.back().user, 42);
    // The peer records the request on its own time, so the test waits for the bytes to match.
    EXPECT_TRUE(hs_test::waitFor([&] { return peer.request() == c.expected; })) << peer.request();
    EXPECT_EQ(wphttp_get_response_code(h), 200);
    EXPECT_EQ(wphttp_get_content_length(h), 2);
    char method[8];
    // The method's length is returned.
    EXPECT_EQ(wphttp_get_method(h, method, sizeof method), int(std::strlen(c.method)));
    // One exchange per handle.
    EXPECT_EQ(wphttp_request(h, onAnswer, 0), -1);
    // The socket is at the body.
    char body[4] = {};
    // The socket handed to the callback is left past the head, so the next two bytes read are the
    // body.
    ASSERT_TRUE(pumpUntil([&] { return wpsock_recv(g_answers.back().socket, body, 2) == 2; }));
    EXPECT_STREQ(body, "ok");
    EXPECT_EQ(wphttp_close(h), 0);
  }
}

TEST_F(HttpExchange, LookupsAndRefusals) {
  hs_test::LoopbackServer peer(root_, {"HTTP/1.0 400 Bad Request\r\nX: y\r\n\r\n"});
  // A name is looked up.
  int h = exchange("http://localhost:" + std::to_string(peer.port()) + "/", "GET", "");
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].status, 0);
  EXPECT_EQ(wphttp_get_response_code(h), 400);
  wphttp_close(h);

  // What the request side refuses.
  EXPECT_EQ(wphttp_open(("http://h/" + std::string(1015, 'a')).c_str()), -9);
  // A space, CR LF or any control byte in a URL is refused at open, before any request.
  for (const char* bad : {"http://h/a b", "http://h/a\r\nX: y", "http://h/\x01", "http://h/\x7f"})
    EXPECT_EQ(wphttp_open(bad), -9) << bad;
  h = wphttp_open("http://127.0.0.1/");
  ASSERT_GT(h, 0);
  std::string big(2049, 'b');
  // A body of 2,049 bytes is refused when the line is set.
  EXPECT_EQ(wphttp_set_request_line(h, "POST", big.data(), 2049), -9);
  EXPECT_EQ(wphttp_set_request_line(h, nullptr, nullptr, 0), -9);
  EXPECT_EQ(wphttp_set_request_line(h, "GET", nullptr, 0), 0);
  // "X: " plus 1,019 v's plus CR LF would make a 1,024-byte line.
  const std::string longValue(1019, 'v');
  const std::pair<const char*, const char*> injected[] = {
      {"X\r\nY", "v"}, {"X", "v\r\nY: z"}, {"X", "v\nY"}, {"X:Y", "v"}, {"X", longValue.c_str()}};
  for (auto& kv : injected) EXPECT_EQ(wphttp_set_request_header(h, kv.first, kv.second), -9) << kv.first;
  // With the request line counted, kWphttpLines − 1 headers fill the table.
  for (int i = 1; i < kWphttpLines; ++i) EXPECT_EQ(wphttp_set_request_header(h, "K", "v"), 0) << i;
  EXPECT_EQ(wphttp_set_request_header(h, "K", "v"), -9);  // the 17th line
  char value[8];
  EXPECT_EQ(wphttp_get_request_header(h, "K", value, sizeof value), 1);
  // A buffer of 1 has no room for "v" and its zero.
  EXPECT_EQ(wphttp_get_request_header(h, "K", value, 1), -18);
  EXPECT_EQ(wphttp_get_request_header(h, "k", value, sizeof value), -1);  // request names are compared exactly
  // There is no code before an exchange.
  EXPECT_EQ(wphttp_get_response_code(h), -1);
  wphttp_close(h);

  // An octet over 255 and an empty host fail in the request call itself, and no callback follows.
  for (const char* target : {"http://999.1.1.1/", "http://:80/"}) {
    h = wphttp_open(target);
    wphttp_set_request_line(h, "GET", nullptr, 0);
    EXPECT_EQ(wphttp_request(h, onAnswer, 0), -1) << target;
    wphttp_close(h);
  }
  // 13 and 0 lie outside the handle numbers, which gives -2 rather than -1.
  EXPECT_EQ(wphttp_request(13, onAnswer, 0), -2);
  EXPECT_EQ(wphttp_close(0), -2);
  // Twelve handles, then none.
  for (int i = 1; i <= kWphttpHandles; ++i) EXPECT_EQ(wphttp_open("http://h/"), i);
  // With all handles closed, opens hand out the lowest free number first.
  EXPECT_EQ(wphttp_open("http://h/"), -1);
}

TEST_F(HttpExchange, FailuresEndInTheCallback) {
  hs_test::LoopbackServer peer(root_, {});
  struct Case {
    const char* name;
    std::vector<std::string> reply;
    std::string body;
    int status;
  };
  // 21 lines, past the 16 the reader holds.
  std::string longHead = "HTTP/1.0 200 OK\r\n";
  for (int i = 0; i < 20; ++i) longHead += "X: y\r\n";
  // Every failure here is reported through the callback with -1, after the request call itself
  // returned 0.
  const Case cases[] = {
      {"closed mid-head", {"HTTP/1.0 200 OK\r\nCont"}, "", -1},
      {"20-line head", {longHead + "\r\n"}, "", -1},
      {"5,000-byte line", {"HTTP/1.0 200 OK\r\nX: " + std::string(5000, 'a') + "\r\n\r\n"}, "", -1},
      {"head and body over 2,048", {"HTTP/1.0 200 OK\r\n\r\n"}, std::string(2048 - 18, 'p'), -1},
      {"head and body of 2,048", {"HTTP/1.0 200 OK\r\n\r\n"}, std::string(2048 - 19, 'p'), 0},
  };
  for (const Case& c : cases) {
    peer.answer(c.reply);
    g_answers.clear();
    int h = exchange(url(peer, "/"), c.body.empty() ? "GET" : "POST", c.body);
    ASSERT_EQ(g_answers.size(), 1u) << c.name;
    EXPECT_EQ(g_answers[0].status, c.status) << c.name;
    wphttp_close(h);
  }
  // A closed port.
  g_answers.clear();
  // Port 1 has no listener, and the refused connection is reported through the callback.
  int h = exchange("http://127.0.0.1:1/", "GET", "");
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].status, -1);
  wphttp_close(h);
}

TEST_F(HttpExchange, DebugLinesShowNoQueryNorHeadBytes) {
  hs_test::LoopbackServer peer(root_, {"HTTP/1.0 200 OK\r\nSet-Cookie: session=topsecret\r\n\r\n"});
  // Debug lines go to stdout, which is captured so the test can search them.
  wp_set_debug_output(1);
  ::testing::internal::CaptureStdout();
  int h = exchange(url(peer, "/a?token=hidden"), "GET", "");
  std::string out = ::testing::internal::GetCapturedStdout();
  wp_set_debug_output(0);
  ASSERT_EQ(g_answers.size(), 1u);
  EXPECT_EQ(g_answers[0].status, 0);
  // The logged URL stops before the query, and the received head is shown only as ".".
  EXPECT_NE(out.find("wphttp_open(" + url(peer, "/a") + ")"), std::string::npos) << out;
  EXPECT_NE(out.find("__wphttp_receiveHeader(0, 1, .)"), std::string::npos) << out;
  for (const char* secret : {"hidden", "token", "topsecret", "Cookie"})
    EXPECT_EQ(out.find(secret), std::string::npos) << secret;
  wphttp_close(h);
}

TEST_F(HttpExchange, ClosedHandleHearsNothing) {
  // The reply comes in two parts, the second after a delay of 300, so the close lands while the
  // head is still incomplete.
  hs_test::LoopbackServer peer(root_, {"HTTP/1.0 200 OK\r\n", "\r\n"}, 300);
  int h = wphttp_open(url(peer, "/").c_str());
  wphttp_set_request_line(h, "GET", nullptr, 0);
  ASSERT_EQ(wphttp_request(h, onAnswer, 1), 0);
  ASSERT_TRUE(pumpUntil([&] { return !peer.request().empty(); }, 10000));
  EXPECT_EQ(wphttp_close(h), 0);
  // The same handle taken again by another exchange is not confused with the closed one.
  EXPECT_EQ(wphttp_open("http://h/"), h);
  // Pumping longer than the peer's delay lets the rest of the reply arrive. Neither the closed
  // exchange nor the reopened handle answers.
  widget_test::pumpFor(800);
  EXPECT_TRUE(g_answers.empty());
}

}  // namespace
