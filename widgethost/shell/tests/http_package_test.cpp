// A widget package reaching the network end to end: on a fresh handset, a package made with zip whose root
// <widget> is served by whatever serves that tag fetches a text from the loopback peer with `new Http(widget)` and
// POSTs what it read back; the peer's record holds both requests.
#include <gtest/gtest.h>

#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "widget_package_kit.h"
#include "loopback_server.h"
#include "windows.h"

namespace {

const char kMarkup[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget name=\"widget\"/>\n";
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget>\n  <title>Fetch Widget</title>\n"
    "  <version>1.0.0</version>\n</widget>\n";

// The fetch names the peer by address, the post by name (looked up on a thread of its own and handed to the
// host's main loop).
std::string script(int port) {
  std::string base = "http://127.0.0.1:" + std::to_string(port);
  std::string named = "http://localhost:" + std::to_string(port);
  return "var sender = null;\n"
         "var fetcher = new Http(widget);\n"
         "fetcher.callback = function(o) {\n"
         "  if (o.netState == 2) o.request(null);\n"
         "  if (o.netState == 4) send(o.data);\n"
         "};\n"
         "fetcher.open('" + base + "/fetch?n=1', 'GET');\n"
         "function send(text) {\n"
         "  sender = new Http(widget);\n"
         "  sender.callback = function(o) { if (o.netState == 2) o.request('echo=' + text); };\n"
         "  sender.open('" + named + "/back', 'POST');\n"
         "}\n";
}

TEST(HttpPackage, FetchesAndPostsBack) {
  std::string root = hs_test::makeRoot();
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  hs_test::LoopbackServer peer(root, {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"}, 30, "", true);
  ASSERT_NE(peer.port(), 0);

  ASSERT_TRUE(packWidget(root + "/fetch-package", "fetch.widget",
                         {{"main.xml", kMarkup}, {"widget.manifest", kManifest}, {"main.js", script(peer.port())}}));

  hs_test::Programs programs;
  ASSERT_NE(programs.start(u"\\VARN\\app\\m100s00302\\m100s00302.exe", u"VARN_NORMAL_ /My Storage/fetch.widget"),
            nullptr);
  const std::string expected = "GET /fetch?n=1 HTTP/1.0\r\n\r\nPOST /back HTTP/1.0\r\n\r\necho=hello\r\n";
  EXPECT_TRUE(hs_test::waitFor([&] { return peer.request() == expected; }, 60000)) << peer.request();
  programs.endAll();
  endManager();
}

}  // namespace
