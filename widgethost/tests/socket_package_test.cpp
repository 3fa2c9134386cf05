// A widget package talking over a socket end to end: on a fresh handset, a package made with zip whose root
// <widget> is served by whatever serves that tag sends bytes to the loopback TCP peer with `new Socket(widget,
// 'TCP')`, reads the echo and POSTs it to the loopback HTTP peer; the peers' records hold both.
#include <gtest/gtest.h>

#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "widget_package_kit.h"
#include "loopback_server.h"
#include "socket_peer.h"
#include "windows.h"

namespace {

const char kMarkup[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget name=\"widget\"/>\n";
const char kManifest[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget>\n  <title>Echo Widget</title>\n"
    "  <version>1.0.0</version>\n</widget>\n";

std::string script(int socketPort, int webPort) {
  return "var sent = false, poster = null;\n"
         "var s = new Socket(widget, 'TCP');\n"
         "s.callback = function(o) {\n"
         "  if (o.netState == 2) o.send('ping!', 5);\n"
         "  if (o.netState == 3 && !sent) { sent = true; o.read(5); return; }\n"
         "  if (o.netState == 3) { post(o.data); o.close(); }\n"
         "};\n"
         "s.open('localhost', " + std::to_string(socketPort) + ");\n"
         "function post(text) {\n"
         "  poster = new Http(widget);\n"
         "  poster.callback = function(o) { if (o.netState == 2) o.request('echo=' + text); };\n"
         "  poster.open('http://127.0.0.1:" + std::to_string(webPort) + "/back', 'POST');\n"
         "}\n";
}


TEST(SocketPackage, EchoesAndPostsBack) {
  std::string root = hs_test::makeRoot();
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  widget_test::SocketPeer peer(root);
  ASSERT_NE(peer.port(), 0);
  peer.play({"tcp echo 5", "tcp drain"});
  hs_test::LoopbackServer web(root, {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}, 30, "", true);
  ASSERT_NE(web.port(), 0);

  ASSERT_TRUE(packWidget(root + "/echo-package", "echo.widget",
                         {{"main.xml", kMarkup}, {"widget.manifest", kManifest}, {"main.js", script(peer.port(), web.port())}}));

  hs_test::Programs programs;
  ASSERT_NE(programs.start(u"\\VARN\\app\\m100s00302\\m100s00302.exe", u"VARN_NORMAL_ /My Storage/echo.widget"),
            nullptr);
  const std::string expected = "POST /back HTTP/1.0\r\n\r\necho=ping!\r\n";
  EXPECT_TRUE(hs_test::waitFor([&] { return web.request() == expected; }, 60000)) << web.request();
  EXPECT_TRUE(hs_test::waitFor([&] { return peer.record() == "tcp connect\ntcp read:ping!\ntcp read:\ntcp eof\n"; },
                               20000))
      << peer.record();
  programs.endAll();
  endManager();
}

}  // namespace
