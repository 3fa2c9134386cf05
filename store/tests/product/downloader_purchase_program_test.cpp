// A free purchase end to end with the image's real downloader in place of the stand-in: the store buys the free
// product of the product store (provisioning, free payment, descriptor request, order notice) and starts the
// downloader with the descriptor address the store server returned; the downloader fetches the descriptor and a
// CAB made with gcab from nginx, the storage is chosen with handsetctl touch, the handset's CAB installer puts the
// package in place (its key below HKLM "Software\Apps") and "900 SUCCESS" reaches the descriptor's report address,
// a loopback recorder. The downloader's own endpoints point at a loopback port nobody answers: it needs none of them.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "dd_fixture.h"
#include "loopback_server.h"
#include "nginx_server.h"
#include "product_fixture.h"

namespace store_product_test {
namespace {

using hs_test::LoopbackServer;
using omadl_test::NginxServer;

// The product screen's buy button (screen pixels), in the information area below the product's lines, and the
// home row of the free product.
constexpr int kBuyX = 128, kBuyY = kTop + 206 + 184 + 28;
constexpr int kRowFree = 1;
constexpr const char* kPackage = "Free Baduk";
constexpr const char* kPackageId = "QA0000077";

// A text value below HKLM "Software\Apps\<key>", or "(none)".
std::string appValue(const std::string& key, const char* name) {
  std::string out;
  if (hs_test::ctl("reg get 'HKLM\\Software\\Apps\\" + key + "' " + name + " 2>/dev/null", &out) != 0) return "(none)";
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class DownloaderPurchase : public StoreProductTest {
 protected:
  void SetUp() override {
    StoreProductTest::SetUp();
    if (HasFatalFailure()) return;
    // The image's downloader where the stand-in stood, with its trace on.
    ASSERT_TRUE(hs_test::install(DOWNLOADER, kDownloaderPath));
    std::ofstream(folderOf(kDownloaderPath) + "/SetDebugMode.dat").close();
    std::ofstream(folderOf(kDownloaderPath) + "/SetFileDebugMode.dat").close();
    // The storage the downloader's selector offers first on this model.
    std::filesystem::create_directories(root_ + "/fs/Pelo Store");
    www_ = root_ + "/www";
    std::filesystem::create_directories(www_ + "/src");
    nginx_ = std::make_unique<NginxServer>(root_, www_);
    ASSERT_NE(nginx_->port(), 0);
    notify_ = std::make_unique<LoopbackServer>(
        root_, std::vector<std::string>{"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"});
    ASSERT_NE(notify_->port(), 0);
    const std::string nobody = std::to_string(omadl_test::freePort());
    for (const char* prefix : {"", "Test"})
      for (const char* server : {"Purchase", "Agent"}) {
        const std::string name = std::string(prefix) + server;
        setRegistry("HKLM\\Software\\Morvane\\Downloader", name + "Host", "127.0.0.1");
        setRegistry("HKLM\\Software\\Morvane\\Downloader", name + "Port", nobody);
        setRegistry("HKLM\\Software\\Morvane\\Downloader", name + "SecurePort", nobody);
      }
  }

  std::string web(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(nginx_->port()) + path; }

  // The package as a CAB and its descriptor on nginx; the descriptor's address.
  std::string publish() {
    std::ofstream(www_ + "/src/_package.xml")
        << "<package name=\"" << kPackage << "\" folder=\"\\Program Files\\" << kPackage << "\">\n"
        << "  <file source=\"game.exe\"/>\n  <shortcut name=\"" << kPackage << "\" target=\"game.exe\"/>\n</package>\n";
    std::ofstream(www_ + "/src/game.exe") << "#!/bin/sh\necho \"started $*\" >> \"$VARN_HANDSET_ROOT/game.log\"\n";
    EXPECT_EQ(hs_test::run("cd '" + www_ + "/src' && gcab -c '" + www_ + "/game.cab' _package.xml game.exe"), 0);
    std::ofstream(www_ + "/icon.png") << "\x89PNG\r\n\x1a\nicon";
    std::string size = std::to_string(std::filesystem::file_size(www_ + "/game.cab"));
    std::string notify = "http://127.0.0.1:" + std::to_string(notify_->port()) + "/notify";
    omadl_test::Edits edits{{"P0001", kPackageId},
                            {"application/vnd.ms-cab-compressed", "application/x-varn-app"},
                            {"SIZE", size},
                            {"SERVER", web("/game.cab")},
                            {"NOTIFY", notify},
                            {"INFO", web("/none")},
                            {"ICON1", web("/icon.png")},
                            {"ICON2", web("/icon.png")},
                            {"ICON1", web("/icon.png")},
                            {"ICON2", web("/icon.png")}};
    std::ofstream(www_ + "/dd.xml") << omadl_test::descriptor(edits);
    return web("/dd.xml");
  }
  std::string nginxLog() const { return hs_test::readFile(nginx_->log()); }
  std::string trace() const { return hs_test::readFile(folderOf(kDownloaderPath) + "/DOWN_TRACE.log"); }

  std::string www_;
  std::unique_ptr<NginxServer> nginx_;
  std::unique_ptr<LoopbackServer> notify_;
};

TEST_F(DownloaderPurchase, FreePurchaseInstalledAndReported) {
  const std::string address = publish();
  serveFile("INTF/buy.jsp", descriptor(address));
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromHome(kRowFree, kFree)) << describe(requests());
  // The buy button is touched once the product screen takes touches (its icon shown).
  ASSERT_TRUE(productShown(kFree));
  size_t before = requests().size();
  ASSERT_TRUE(touch(kBuyX, kBuyY));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isGetOf("/INTF/provision.jsp"); }))
      << describe(requests());
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(25); })) << describe(requests());
  // The store's side in its order: provisioning, the free payment, the descriptor request, the order notice.
  std::vector<Request> flow = requestsSince(before);
  std::vector<std::function<bool(const Request&)>> steps = {
      [](const Request& r) { return r.isGetOf("/INTF/provision.jsp"); }, [](const Request& r) { return r.isPost(17); },
      [](const Request& r) { return r.isGetOf("/INTF/buy.jsp"); }, [](const Request& r) { return r.isPost(25); }};
  auto at = flow.begin();
  for (const auto& step : steps) {
    at = std::find_if(at, flow.end(), step);
    ASSERT_NE(at, flow.end()) << describe(flow);
  }

  // The downloader fetches the descriptor the store server named, then the package once a storage is chosen.
  ASSERT_TRUE(hs_test::waitFor([&] { return nginxLog().find("GET /dd.xml") != std::string::npos; }, kSlowMs))
      << nginxLog() << trace();
  ASSERT_TRUE(hs_test::waitFor(
      [&] {
        touch(240, 550);
        return nginxLog().find("GET /game.cab") != std::string::npos;
      },
      kSlowMs))
      << nginxLog() << trace();
  // The downloader ends once the package is in place and reported.
  ASSERT_TRUE(hs_test::waitFor([&] { return !running(kDownloaderPath); }, kSlowMs)) << trace();
  EXPECT_EQ(appValue(kPackage, "AID"), kPackageId) << trace();
  EXPECT_EQ(appValue(kPackage, "DDURL"), address);
  EXPECT_TRUE(std::filesystem::exists(root_ + "/fs/Program Files/" + kPackage + "/game.exe"));
  EXPECT_NE(notify_->request().find("900 SUCCESS"), std::string::npos) << notify_->request() << trace();
}

}  // namespace
}  // namespace store_product_test
