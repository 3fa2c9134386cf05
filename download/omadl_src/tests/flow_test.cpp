// A whole OMA download as the downloader drives it, against nginx serving a
// descriptor, an install descriptor, a CAB made with gcab and two icons, and
// a python recorder at the install-notify address; then the failures, each of
// which reaches the program as end with its code.
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "dd_fixture.h"
#include "loaded_fixture.h"
#include "loopback_server.h"
#include "nginx_server.h"
#include "varn_process.h"

namespace {

using namespace omadl_test;
using hs_test::LoopbackServer;

// What the program saw, in order: "end STATE CODE", "begin STATE", "progress"
// (once for a run of them), "install".
std::vector<std::string> g_flow;
// The values from the latest progress call, compared with the served size once the download ends.
int g_lastReceived = 0, g_lastTotal = 0;
// Callback answers; SetUp resets them and each table case sets its own. A begin answer of 0 skips
// the object, and a progress answer of -32 leads to "end 8 1021".
int g_installAnswer = 1, g_beginAnswer = 1, g_progressAnswer = 0;
// Copied by value, so the test can read the record after the run has finished.
GContentInstall g_installed;
bool g_pauseAtProgress = false;  // a call comes in while the object arrives
// Zero until the first pause; once it is set, flowProgress never pauses again.
int g_pausedSession = 0;

int flowEnd(int, int state, int code, void*, int, int, const char*) {
  g_flow.push_back("end " + std::to_string(state) + " " + std::to_string(code));
  return 0;
}
int flowBegin(int, int state, void*, const char*, const char*, int) {
  g_flow.push_back("begin " + std::to_string(state));
  return g_beginAnswer;
}
// A run of progress calls is logged once. The pause happens only while received < total, so a call
// on the last byte never pauses.
int flowProgress(int session, int, int received, int total) {
  if (g_flow.empty() || g_flow.back() != "progress") g_flow.push_back("progress");
  g_lastReceived = received;
  g_lastTotal = total;
  if (g_pauseAtProgress && !g_pausedSession && received < total) {
    g_pausedSession = session;
    g_dl.Pause(session);
  }
  return g_progressAnswer;
}
int flowInstall(int, void* record, const char*, int, const char*, int) {
  g_flow.push_back("install");
  g_installed = *static_cast<GContentInstall*>(record);
  return g_installAnswer;
}

// Media objects without anything in them, one a line.
std::string emptyObjects(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "    <mediaObject/>\n";
  return text;
}

std::string sha256(const std::string& path) {
  std::string out;
  // sha256sum prints the 64 hex digits first, so cut keeps just the digest.
  hs_test::run("sha256sum '" + path + "' | cut -c1-64", &out);
  return out;
}

// The native path of a handset path.
std::string native(const std::string& root, const std::string& path) {
  char buffer[1024] = {};
  // An empty string comes back when the handset path cannot be resolved.
  if (TFS_GetSystemAbsPath(path.c_str(), buffer, sizeof buffer) != 1) return "";
  return root + "/fs" + buffer;
}

struct Options {
  bool askInstallDescriptor = true;  // answer kind 0 first, then kind 1
  int verdict = -1;                  // with install answering other than 1: OMAdl_AfterSigned's verdict
  bool pauseOnce = false;            // pause at the first progress, resume a moment later from the loop
  bool resumeFailures = false;       // resume after a resumable failure
  std::function<void()> beforeResume;
  int ms = 30000;
};

class OmadlFlow : public OmadlLoaded {
 protected:
  void SetUp() override {
    OmadlLoaded::SetUp();
    if (HasFatalFailure()) return;
    g_flow.clear();
    g_installAnswer = 1;
    g_beginAnswer = 1;
    g_progressAnswer = 0;
    g_installed = GContentInstall{};
    g_pauseAtProgress = false;
    g_pausedSession = 0;
    www_ = root + "/www";
    ASSERT_EQ(std::system(("mkdir -p '" + www_ + "/pkg'").c_str()), 0);
    // The package: a CAB of a program-sized file of noise and a text, made with gcab.
    {
      std::ofstream program(www_ + "/pkg/puzzle.exe", std::ios::binary);
      // A linear congruential sequence from a fixed seed writes (3 << 20) / 4 = 786432 words, the
      // same 3 MiB of noise on every run. The archive must then be larger than 3 << 20 bytes,
      // which ASSERT_GT checks.
      uint32_t x = 12345;
      for (int i = 0; i < (3 << 20) / 4; ++i) {
        x = x * 1664525u + 1013904223u;
        program.write(reinterpret_cast<const char*>(&x), 4);
      }
      std::ofstream(www_ + "/pkg/readme.txt") << "Puzzle for VARN\n";
    }
    ASSERT_EQ(hs_test::run("cd '" + www_ + "/pkg' && gcab -c '" + www_ + "/pkg.cab' puzzle.exe readme.txt"), 0);
    std::ifstream cab(www_ + "/pkg.cab", std::ios::binary | std::ios::ate);
    size_ = static_cast<long>(cab.tellg());
    ASSERT_GT(size_, 3 << 20);
    std::ofstream(www_ + "/install.dd") << "<installDescriptor><program>puzzle.exe</program></installDescriptor>\n";
    std::ofstream(www_ + "/big.png") << "\x89PNG\r\n\x1a\nbig icon";
    std::ofstream(www_ + "/small.png") << "\x89PNG\r\n\x1a\nsmall icon";
    std::ofstream(www_ + "/page.html") << "<html><body>Service unavailable</body></html>\n";
    nginx_ = std::make_unique<NginxServer>(root, www_);
    // The nginx error log is printed when the server did not come up.
    ASSERT_NE(nginx_->port(), 0) << hs_test::readFile(root + "/nginx/error.log");
    // The notify server starts out answering 200 "ok"; the failure table replaces that answer for
    // each case.
    notify_ = std::make_unique<LoopbackServer>(root, std::vector<std::string>{
                                                         "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    ASSERT_NE(notify_->port(), 0);
  }
  void TearDown() override {
    OmadlLoaded::TearDown();
    nginx_.reset();
    notify_.reset();
  }

  std::string web(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(nginx_->port()) + path;
  }
  // Writes a descriptor with the served addresses, and the edits before them; checked with xmllint.
  std::string publish(const std::string& name, Edits edits = {}) {
    Edits all = edits;
    for (auto e : Edits{{"SIZE", std::to_string(size_)},
                        {"SERVER", web("/pkg.cab")},
                        {"INFO", web("/install.dd")},
                        {"NOTIFY", "http://127.0.0.1:" + std::to_string(notify_->port()) + "/notify"},
                        {"ICON1", web("/big.png")},
                        {"ICON2", web("/small.png")},
                        {"ICON1", web("/big.png")},
                        {"ICON2", web("/small.png")}})
      all.push_back(e);
    std::ofstream(www_ + "/" + name) << descriptor(all);
    EXPECT_EQ(hs_test::run("xmllint --noout '" + www_ + "/" + name + "'"), 0);
    return web("/" + name);
  }

  // The downloader's calling order, from the descriptor's address to the end.
  void run(const std::string& url, const Options& o = {}) {
    OMAdl_Callbacks callbacks{};
    callbacks.begin = flowBegin;
    callbacks.end = flowEnd;
    callbacks.progress = flowProgress;
    callbacks.install = flowInstall;
    session_ = g_dl.Create(&callbacks, window, OMADL_CONNECT_3G);
    ASSERT_GT(session_, 0);
    ASSERT_EQ(g_dl.SetURL(session_, url.c_str(), 0), 1);
    ASSERT_EQ(g_dl.AddHeader(session_, "User-Agent", "VARN/2.0 (480x800)"), 1);
    ASSERT_EQ(g_dl.AddHeader(session_, "MDN", "01012345678"), 1);
    ASSERT_EQ(g_dl.AddHeader(session_, "Accept-Charset", "iso-8859-1"), 1);
    ASSERT_EQ(g_dl.Start(session_), 1);
    size_t seen = 0;
    bool resumed = false;
    g_pauseAtProgress = o.pauseOnce;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(o.ms);
    while (std::chrono::steady_clock::now() < deadline) {
      pump();
      Sleep(1);
      // After the one pause, pumpFor gives the library time; the last call must still be
      // "progress", which shows nothing arrived while paused, before Resume goes in.
      if (g_pausedSession && !resumed) {
        resumed = true;
        pumpFor();  // nothing comes while paused
        EXPECT_EQ(g_flow.back(), "progress");
        ASSERT_EQ(g_dl.Resume(session_), 1);
      }
      // Each new callback is answered in order, as the downloader does it. At "end 3 200" the test
      // either asks for the install descriptor with kind 0, or sets the path and replies kind 1 to
      // go straight to the object. At "end 5 200" it sets the path and replies kind 1. An install
      // answered other than 1 gets the case's verdict. "end 15" closes the session.
      for (; seen < g_flow.size(); ++seen) {
        const std::string& call = g_flow[seen];
        if (call == "end 3 200") {
          if (o.askInstallDescriptor) {
            ASSERT_EQ(g_dl.Reply(session_, INSDD_DOWN_QUESTION, 1), 1);
          } else {
            ASSERT_EQ(g_dl.SetMOPath(session_, ""), 1);
            ASSERT_EQ(g_dl.Reply(session_, 1, 1), 1);
          }
        } else if (call == "end 5 200") {
          ASSERT_EQ(g_dl.SetMOPath(session_, ""), 1);
          ASSERT_EQ(g_dl.Reply(session_, 1, 1), 1);
        } else if (call == "install" && g_installAnswer != 1 && o.verdict >= 0) {
          ASSERT_EQ(g_dl.AfterSigned(session_, o.verdict), 1);
        } else if (call.rfind("end 15 ", 0) == 0) {
          finish();
          return;
        } else if (call.rfind("end ", 0) == 0) {
          int code = std::atoi(call.c_str() + call.rfind(' ') + 1);
          if (code != 200 && code != 206) {
            // Codes 1005 to 1013 run from OMADL_E_SEND_START to OMADL_E_LITERAL. With
            // resumeFailures set they are resumed; any other failure ends the run.
            if (o.resumeFailures && code >= 1005 && code <= 1013) {
              if (o.beforeResume) o.beforeResume();
              ASSERT_EQ(g_dl.Resume(session_), 1);
              continue;
            }
            finish();
            return;
          }
        }
      }
    }
    ADD_FAILURE() << "the download did not end";
    finish();
  }
  // A moment for anything that should not come, then the session closes.
  void finish() {
    pumpFor();
    g_dl.Close(session_);
  }
  std::string flowText() const {
    std::string text;
    for (const std::string& call : g_flow) text += call + "\n";
    return text;
  }
  // Set with an empty folder, the media object path is objectID + ".cab", so here "P0001.cab".
  std::string package() const { return native(root, "P0001.cab"); }
  std::string icon(const char* suffix) const {
    char home[256] = {};
    TKNL_GetVarnHome(home, sizeof home);
    return native(root, std::string(home) + "/app/icon/P0001" + suffix);
  }
  std::string served(const char* name) const { return sha256(www_ + "/" + name); }

  std::string www_;
  long size_ = 0;
  int session_ = 0;
  std::unique_ptr<NginxServer> nginx_;
  std::unique_ptr<LoopbackServer> notify_;
};

TEST_F(OmadlFlow, APackageIsFetchedInstalledAndReportedInTheDownloadersOrder) {
  run(publish("dd.xml"));
  EXPECT_EQ(flowText(),
            "end 3 200\nend 5 200\nbegin 5\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 200\nend 15 200\n");
  EXPECT_EQ(g_lastReceived, size_);
  EXPECT_EQ(g_lastTotal, size_);
  EXPECT_EQ(sha256(package()), served("pkg.cab"));
  // The second icon is fetched first and is the small one.
  EXPECT_EQ(hs_test::readFile(icon("_L.png")), hs_test::readFile(www_ + "/big.png"));
  EXPECT_EQ(hs_test::readFile(icon(".png")), hs_test::readFile(www_ + "/small.png"));
  EXPECT_STREQ(g_installed.objectID, "P0001");
  EXPECT_STREQ(g_installed.fileName, "pkg.cab");
  EXPECT_STREQ(g_installed.vendorName, "MRX");
  EXPECT_STREQ(g_installed.title, "Puzzle game");
  EXPECT_EQ(g_installed.contentSize, size_);
  EXPECT_EQ(g_installed.content, nullptr);  // it lies in the path that was set
  EXPECT_EQ(g_installed.mediaObjectCount, 1);
  // The report is a POST to the notify address carrying its own Host line; the body "900 SUCCESS"
  // is 11 bytes, matching its Content-Length.
  std::string report = notify_->request();
  EXPECT_EQ(report.rfind("POST /notify HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(notify_->port()) + "\r\n", 0), 0u)
      << report;
  EXPECT_NE(report.find("\r\nContent-Length: 11\r\n"), std::string::npos) << report;
  EXPECT_EQ(report.substr(report.find("\r\n\r\n")), "\r\n\r\n900 SUCCESS");
  // nginx saw the requests in the scenario's order; the media object whole.
  EXPECT_EQ(hs_test::readFile(nginx_->log()),
            "GET /dd.xml 200 \"-\"\nGET /install.dd 200 \"-\"\nGET /pkg.cab 200 \"" + std::to_string(size_) +
                "\"\nGET /small.png 200 \"-\"\nGET /big.png 200 \"-\"\n");
}

TEST_F(OmadlFlow, EveryFailureReachesEndWithItsCode) {
  std::string certs = root + "/certs";
  ASSERT_EQ(std::system(("sh " MAKE_CERTS " '" + certs + "'").c_str()), 0);
  LoopbackServer stranger(certs, {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}, 30, certs + "/unknown");
  ASSERT_NE(stranger.port(), 0);
  // A media object sent in chunks with a length as well: the length counts the chunks' framing.
  const std::string chunks = "5\r\nhello\r\n0\r\n\r\n";
  LoopbackServer chunked(root, {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(chunks.size()) +
                                    "\r\nTransfer-Encoding: chunked\r\n\r\n" + chunks});
  ASSERT_NE(chunked.port(), 0);
  const std::string elsewhere = "https://localhost:" + std::to_string(stranger.port());
  const std::string success =
      "end 3 200\nend 5 200\nbegin 5\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 200\nend 15 200\n";
  // By default a case installs with answer 1, sends no verdict, has the report answered 200,
  // expects no report request, and uses begin answer 1 and progress answer 0.
  struct Case {
    const char* name;
    std::string url;
    std::string flow;
    int installAnswer = 1, verdict = -1;
    const char* notifyAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
    bool reported = false;
    int beginAnswer = 1, progressAnswer = 0;
  } cases[] = {
      {"descriptor 404", web("/missing.xml"), "end 3 404\n"},
      {"an HTML page", web("/page.html"), "end 3 1014\n"},
      {"a descriptor that fails the check", publish("dd_bad.xml", {{">P0001<", ">../P0001<"}}), "end 3 1012\n"},
      // Past a descriptor's bounds (64 KB, 16 media objects): the descriptor's own failure.
      {"a descriptor over 64 KB", publish("dd_big.xml", {{"  <vendor>", std::string(64 * 1024, ' ') + "  <vendor>"}}),
       "end 3 1014\n"},
      {"a descriptor over 8 MiB",
       publish("dd_huge.xml", {{"  <vendor>", std::string(8 * 1024 * 1024, ' ') + "  <vendor>"}}), "end 3 1014\n"},
      {"seventeen media objects",
       publish("dd_many.xml", {{"</mediaObject>\n", "</mediaObject>\n" + emptyObjects(16)}}), "end 3 1014\n"},
      {"declared size off by one", publish("dd_size.xml", {{"SIZE", std::to_string(size_ + 1)}}),
       "end 3 200\nend 5 200\nbegin 5\nend 7 1025\n"},
      {".smf", publish("dd_smf.xml", {{"SERVER", web("/pkg.smf")}}), "end 3 200\nend 5 200\nend 5 1020\n"},
      {"icon 404", publish("dd_icon.xml", {{"ICON1", web("/none.png")}, {"ICON1", web("/none.png")}}),
       "end 3 200\nend 5 200\nbegin 5\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 200\nend 15 200\n", 1, -1,
       "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
      {"report refused", publish("dd.xml"),
       "end 3 200\nend 5 200\nbegin 5\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 1017\n", 1, -1,
       "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n", true},
      // The scheme is what comes before the first ':'; an address further on names no server.
      {"an object address naming another in its query",
       publish("dd_mirror.xml", {{"SERVER", web("/pkg.cab?mirror=" + elsewhere + "/evil/pkg.cab")}}), success, 1, -1,
       "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
      {"a notify address of another scheme",
       publish("dd_mailto.xml",
               {{"NOTIFY", "mailto:x@y?http://127.0.0.1:" + std::to_string(notify_->port()) + "/notify2"}}),
       "end 3 200\nend 5 200\nbegin 5\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 1003\n"},
      {"a chunked object with a length",
       publish("dd_chunked.xml", {{"SIZE", std::to_string(chunks.size())},
                                  {"SERVER", "http://127.0.0.1:" + std::to_string(chunked.port()) + "/pkg.cab"}}),
       "end 3 200\nend 5 200\nbegin 5\nend 7 1025\n"},
      {"untrusted server", "https://localhost:" + std::to_string(stranger.port()) + "/dd.xml", "end 1 1010\n"},
      {"verdict 0", publish("dd.xml"),
       "end 3 200\nend 5 200\nbegin 5\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 200\nend 15 200\n", 0, 0},
      {"begin skips the object", publish("dd.xml"), "end 3 200\nend 5 200\nbegin 5\nend 15 200\n", 1, -1,
       "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, 0},
      {"progress stops", publish("dd.xml"), "end 3 200\nend 5 200\nbegin 5\nprogress\nend 8 1021\n", 1, -1,
       "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, 1, -32},
      // The parse stops at the third icon, after everything the download needs.
      {"three icons", publish("dd_icons.xml", {{"<nextURL>http://mrx.example/next</nextURL>", ""},
                                              {"<vendor>", "<nextURL>http://mrx.example/next</nextURL><vendor>"},
                                              {"<addInfo key=\"ID\"", "<iconURI>ICON1</iconURI><addInfo key=\"ID\""}}),
       "end 3 200\nend 5 200\nbegin 5\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 200\nend 15 200\n", 1, -1,
       "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
      {"verdict 0 for a non-compound product", publish("dd_single.xml", {{">true<", ">false<"}}),
       "end 3 200\nend 5 200\nbegin 5\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 200\nend 15 200\n", 0, 0},
      {"verdict 1 later", publish("dd.xml"),
       "end 3 200\nend 5 200\nbegin 5\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 200\nend 15 200\n", 0, 1,
       "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", true},
  };
  // Before each case the package and the access log are removed and nginx gets USR1, which makes
  // it reopen its log files, so each case's log holds only its own requests.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g_flow.clear();
    g_installAnswer = k.installAnswer;
    g_beginAnswer = k.beginAnswer;
    g_progressAnswer = k.progressAnswer;
    std::system(("rm -f '" + package() + "' '" + nginx_->log() + "'").c_str());
    std::system(("kill -USR1 $(cat '" + root + "/nginx/nginx.pid')").c_str());  // a new access log
    notify_->answer({k.notifyAnswer});
    Options o;
    o.verdict = k.verdict;
    run(k.url, o);
    EXPECT_EQ(flowText(), k.flow);
    // A case counts as reported when the notify server received any request.
    EXPECT_EQ(!notify_->request().empty(), k.reported);
    std::string log = hs_test::readFile(nginx_->log());
    if (std::string(k.name) == "declared size off by one") {
      EXPECT_EQ(hs_test::readFile(package()), "");  // nothing written
    }
    if (std::string(k.name) == ".smf" || std::string(k.name) == "begin skips the object") {
      EXPECT_EQ(log.find("/pkg."), std::string::npos);  // no request made
    }
    if (std::string(k.name) == "progress stops") {
      EXPECT_LT(hs_test::readFile(package()).size(), static_cast<size_t>(size_));
    }
    if (std::string(k.name) == "three icons") {
      EXPECT_EQ(hs_test::readFile(icon(".png")), hs_test::readFile(www_ + "/small.png"));
    }
    if (std::string(k.name) == ".smf") {
      EXPECT_EQ(log.find(".smf"), std::string::npos);  // no request made
    }
    if (std::string(k.name) == "icon 404") {
      EXPECT_NE(log.find("GET /none.png 404"), std::string::npos);
      EXPECT_EQ(sha256(package()), served("pkg.cab"));
      EXPECT_EQ(hs_test::readFile(icon(".png")), hs_test::readFile(www_ + "/small.png"));
    }
  }
}

// With askInstallDescriptor off, the install descriptor is never fetched, so begin comes at state
// 3. The log must show the whole-object request answered 200, followed by a 206 for a bytes=
// range.
TEST_F(OmadlFlow, APauseAndResumeFetchesTheRestAsARange) {
  Options o;
  o.askInstallDescriptor = false;
  o.pauseOnce = true;
  run(publish("dd.xml"), o);
  EXPECT_EQ(flowText(), "end 3 200\nbegin 3\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 200\nend 15 200\n");
  EXPECT_EQ(sha256(package()), served("pkg.cab"));
  std::string log = hs_test::readFile(nginx_->log());
  EXPECT_NE(log.find("GET /pkg.cab 200 \"" + std::to_string(size_) + "\"\nGET /pkg.cab 206 \"bytes="),
            std::string::npos)
      << log;
}

TEST_F(OmadlFlow, AServerThatDropsTheObjectIsResumedFromTheBytesStored) {
  std::string portFile = root + "/range.port", rangeLog = root + "/range.log";
  // The child dies with the test through PR_SET_PDEATHSIG, and exits 127 when python cannot be
  // started.
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execl(VARN_PYTHON, "python3", "-S", RANGE_SERVER, portFile.c_str(), rangeLog.c_str(), (www_ + "/pkg.cab").c_str(),
           nullptr);
    _exit(127);
  }
  ASSERT_TRUE(hs_test::waitFor([&] { return !hs_test::readFile(portFile).empty(); }, 30000));
  std::string server = "http://127.0.0.1:" + hs_test::readFile(portFile) + "/pkg.cab";
  Options o;
  o.askInstallDescriptor = false;
  o.resumeFailures = true;
  run(publish("dd_range.xml", {{"SERVER", server}}), o);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  EXPECT_EQ(flowText(),
            "end 3 200\nbegin 3\nprogress\nend 7 1012\nprogress\nend 9 200\nend 9 200\ninstall\nend 12 200\nend 15 200\n");
  EXPECT_EQ(sha256(package()), served("pkg.cab"));
  // The expected log shows the range server's first request had no Range ("-") and the second
  // asked for bytes from 4/10 of the size up to the last byte.
  long stored = size_ * 4 / 10;
  EXPECT_EQ(hs_test::readFile(rangeLog),
            "-\nRange: bytes=" + std::to_string(stored) + "-" + std::to_string(size_ - 1) + "\n");
}

}  // namespace

namespace {

// The first answer promises 1000 bytes but sends 400 and closes, giving end 7 1012. Both resumes
// ask for bytes=400-999. A 206 that starts at 300 is refused and the 400 stored bytes stay; a
// plain 200 then replaces the file with the whole body.
TEST_F(OmadlFlow, AResumeKeepsTheBytesStoredOnlyForTheirExactRange) {
  const std::string body(1000, 'b');
  std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n";
  LoopbackServer server(root, {head + std::string(400, 'a')});  // 400 bytes of a first answer, then gone
  ASSERT_NE(server.port(), 0);
  std::string url = "http://127.0.0.1:" + std::to_string(server.port()) + "/pkg.cab";
  std::vector<std::string> requests;
  int resumes = 0;
  Options o;
  o.askInstallDescriptor = false;
  o.resumeFailures = true;
  o.beforeResume = [&] {
    requests.push_back(server.request());
    EXPECT_EQ(hs_test::readFile(package()), std::string(400, 'a'));  // nothing appended by a refused answer
    // A range that starts elsewhere, then the whole object again.
    if (++resumes == 1)
      server.answer({"HTTP/1.1 206 Partial\r\nContent-Length: 700\r\nContent-Range: bytes 300-999/1000\r\n\r\n" +
                     std::string(700, 'x')});
    else
      server.answer({head + body});
  };
  // All four icon lines are removed, so the single-answer server only ever sees requests for the
  // object.
  run(publish("dd_resume.xml", {{"SIZE", "1000"}, {"SERVER", url}, {"<iconURI>ICON1</iconURI>", ""},
                                {"<iconURI>ICON2</iconURI>", ""}, {"<iconURI>ICON1</iconURI>", ""},
                                {"<iconURI>ICON2</iconURI>", ""}}),
      o);
  requests.push_back(server.request());
  EXPECT_EQ(flowText(), "end 3 200\nbegin 3\nprogress\nend 7 1012\nend 7 1012\nprogress\nend 9 200\ninstall\n"
                        "end 12 200\nend 15 200\n");
  EXPECT_EQ(hs_test::readFile(package()), body);  // never a mix of two bodies
  ASSERT_EQ(requests.size(), 3u);
  // The first object request carries "Range: 1000", the declared size, as its Range header.
  EXPECT_NE(requests[0].find("\r\nRange: 1000\r\n"), std::string::npos) << requests[0];
  EXPECT_NE(requests[1].find("\r\nRange: bytes=400-999\r\n"), std::string::npos) << requests[1];
  EXPECT_NE(requests[2].find("\r\nRange: bytes=400-999\r\n"), std::string::npos) << requests[2];
}

}  // namespace
