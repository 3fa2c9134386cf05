// Widget storage end to end: on a fresh handset, a package made with zip is run twice by the host; the first run
// makes the widget's database and stores two records, the second reads them back and POSTs them, enciphered and
// plain, to the loopback peer.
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
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<widget>\n  <title>Memo Widget</title>\n"
    "  <version>1.0.0</version>\n</widget>\n";

std::string script(int port) {
  return "var db = new DB(widget, 'memo');\n"
         "var first = !db.exists();\n"
         "if (first) db.create(10, 20);\n"
         "db.open();\n"
         "var text = 'run=1';\n"
         "if (first) {\n"
         "  db.insertRecord('ab', 'cd');\n"
         "  db.insertRecord('ef', 'gh');\n"
         "} else {\n"
         "  var ids = db.getAllRecords(), parts = [];\n"
         "  for (var i = 0; i < ids.length; i++) parts.push(db.getField(ids[i], 0) + db.getField(ids[i], 1));\n"
         "  text = 'records=' + parts.join(',') + '&sealed=' + new Cipher().encrypt(parts.join(','));\n"
         "}\n"
         "db.close();\n"
         "var sender = new Http(widget);\n"
         "sender.callback = function(o) { if (o.netState == 2) o.request(text); };\n"
         "sender.open('http://127.0.0.1:" + std::to_string(port) + "/memo', 'POST');\n";
}


TEST(StoragePackage, SecondRunReadsTheFirstRunsRecords) {
  std::string root = hs_test::makeRoot();
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  hs_test::LoopbackServer peer(root, {"HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"}, 30, "", true);
  ASSERT_NE(peer.port(), 0);

  ASSERT_TRUE(packWidget(root + "/memo-package", "W0000A1.widget",
                         {{"main.xml", kMarkup}, {"widget.manifest", kManifest}, {"main.js", script(peer.port())}}));

  const std::string firstRun = "POST /memo HTTP/1.0\r\n\r\nrun=1\r\n";
  // "abcd,efgh" under the host's shipped cipher key, as OpenSSL's SEED-ECB and Python's Base64 make it.
  const std::string secondRun = "POST /memo HTTP/1.0\r\n\r\nrecords=abcd,efgh&sealed=";
  for (int run = 1; run <= 2; ++run) {
    hs_test::Programs programs;
    ASSERT_NE(programs.start(u"\\VARN\\app\\m100s00302\\m100s00302.exe", u"VARN_NORMAL_ /My Storage/W0000A1.widget"),
              nullptr);
    if (run == 1)
      EXPECT_TRUE(hs_test::waitFor([&] { return peer.request() == firstRun; }, 60000)) << peer.request();
    else
      EXPECT_TRUE(hs_test::waitFor([&] { return peer.request().rfind(firstRun + secondRun, 0) == 0; }, 60000))
          << peer.request();
    programs.endAll();
    endManager();
  }
  std::string sealed = peer.request().substr(firstRun.size() + secondRun.size());
  std::string expected;
  ASSERT_EQ(hs_test::run("printf 'abcd,efgh\\0\\0\\0\\0\\0\\0\\7' | openssl enc -seed-ecb -nopad -provider legacy "
                         "-provider default -K $(printf 'ta$mu$kronbelfix' | od -An -tx1 | tr -d ' \\n') | "
                         "python3 -c 'import base64,sys; print(base64.b64encode(sys.stdin.buffer.read()).decode())'",
                         &expected),
            0);
  EXPECT_EQ(sealed, expected.substr(0, expected.find('\n')) + "\r\n");
}

}  // namespace
