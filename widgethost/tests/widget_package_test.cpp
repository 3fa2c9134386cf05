// The widget package layer on a fresh handset root: packages made with zip from the
// checked-in widget folder (plain and wrapped), batched installation with its stamp,
// the free-space check through the handset's "store.free", the in-memory file table,
// hostile entry names, a damaged entry and the manifest. The packages are made at build
// time by widget_packages.py.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "widget_package.h"
#include "wpfile.h"

// The runtime core's side, as the package layer sees it.
struct WidgetContext {
  std::string id;
  std::string dir;
};

namespace {

struct Notice {
  int done;
  int total;
};
std::vector<Notice> g_notices;
std::vector<int> g_hostCodes;

}  // namespace

const char* widget_get_id(WidgetContext* context) { return context ? context->id.c_str() : nullptr; }
const char* widget_get_source_dir(WidgetContext* context) { return context ? context->dir.c_str() : nullptr; }
int widget_send_command(WidgetContext* sender, const char* target, const char* command, intptr_t a, intptr_t b) {
  EXPECT_EQ(sender, nullptr);
  EXPECT_EQ(target, nullptr);
  EXPECT_STREQ(command, "SHOW_LOADER");
  g_notices.push_back({static_cast<int>(a), static_cast<int>(b)});
  return 0;
}
void widget_notify_host(WidgetContext*, int code, const char* message) {
  EXPECT_EQ(message, nullptr);
  g_hostCodes.push_back(code);
}

namespace {

std::string fileText(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

bool hostExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

class WidgetPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    packages_ = PACKAGE_DIR;
    g_notices.clear();
    g_hostCodes.clear();
    widget_package_acquire();
  }
  void TearDown() override { widget_package_release(); }
  // Installs a made package as /w/<id>.widget and gives the widget's context.
  WidgetContext widget(const std::string& made, const std::string& id) {
    EXPECT_TRUE(hs_test::install(packages_ + "/" + made, "/w/" + id + ".widget"));
    return WidgetContext{id, "/w/" + id};
  }
  std::string host(const std::string& handsetPath) { return root_ + "/fs" + handsetPath; }
  std::string read(WidgetContext* context, const char* name) {
    int length = -1;
    void* buffer = readWidgetFile(context, name, &length);
    if (!buffer) return "<null>";
    std::string text(static_cast<char*>(buffer), size_t(length));
    EXPECT_EQ(widget_release_file(buffer), 0);
    return text;
  }
  std::string clockFile(const char* name) { return fileText(std::string(PACKAGE_SCRIPTS) + "/widgets/clock/" + name); }
  std::string root_, packages_;
};

TEST_F(WidgetPackage, PlainAndWrappedPackagesInstallAlike) {
  for (const char* made : {"clock.widget", "wrap82.widget", "wrap83.widget"}) {
    SCOPED_TRACE(made);
    std::string id = std::string("c") + made[0] + made[4] + made[5];
    WidgetContext w = widget(made, id);
    ASSERT_EQ(makeSourceCache(&w, 0), 0);
    // Scripts and markup stay in memory; the image and "widget.manifest" (no memory-kept
    // extension) go to the cache.
    EXPECT_EQ(fileText(host(w.dir + "/images/a.png")), clockFile("images/a.png"));
    EXPECT_EQ(fileText(host(w.dir + "/widget.manifest")), clockFile("widget.manifest"));
    EXPECT_FALSE(hostExists(host(w.dir + "/main.js")));
    EXPECT_FALSE(hostExists(host(w.dir + "/main.xml")));
    EXPECT_TRUE(hostExists(host(w.dir + "_info.dat")));
    EXPECT_EQ(read(&w, "main.js"), clockFile("main.js"));
    EXPECT_EQ(read(&w, "main.xml"), clockFile("main.xml"));
    EXPECT_EQ(read(&w, "images/a.png"), clockFile("images/a.png"));
    EXPECT_EQ(read(&w, "missing.txt"), "<null>");
    EXPECT_EQ(read(&w, ("../" + id + ".widget").c_str()), "<null>");
    EXPECT_STREQ(widget_get_package_path(&w), ("/w/" + id + ".widget").c_str());
    const uint8_t* header = widget_get_package_header(&w);
    if (std::strcmp(made, "wrap83.widget") == 0) {
      ASSERT_NE(header, nullptr);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(header), 24), "HEADER-83-0123456789ABCD");
    } else {
      EXPECT_EQ(header, nullptr);
    }
  }
  // A wrapped package shorter than its header is no package.
  WidgetContext s = widget("short.widget", "short");
  ZipArchive* archive = nullptr;
  EXPECT_EQ(widget_open_package("/w/short.widget", &archive), -1);
  EXPECT_EQ(makeSourceCache(&s, 0), -1);
  EXPECT_EQ(widget_prepare_package(&s), 0);
  EXPECT_EQ(g_hostCodes, std::vector<int>{2});
  // No package, a null context, null buffers.
  WidgetContext none{"none", "/w/none"};
  EXPECT_EQ(makeSourceCache(&none, 1), WIDGET_PKG_MISSING);
  EXPECT_EQ(makeSourceCache(nullptr, 1), WIDGET_PKG_NULL_CONTEXT);
  EXPECT_EQ(widget_release_file(nullptr), WIDGET_PKG_MISSING);
  int length;
  EXPECT_EQ(readWidgetFile(nullptr, "main.js", &length), nullptr);
}

TEST_F(WidgetPackage, BatchesOfThirtyAndTheStamp) {
  WidgetContext w = widget("many.widget", "many");
  WidgetContext other = widget("clock.widget", "other");
  EXPECT_EQ(widget_prepare_package(&w), 2);
  EXPECT_EQ(g_notices.size(), 31u);
  // Another widget waits while the first one's installation is under way.
  EXPECT_EQ(makeSourceCache(&other, 1), WIDGET_PKG_NOT_FINISHED);
  EXPECT_FALSE(hostExists(host("/w/other")));
  EXPECT_EQ(g_notices.size(), 31u);
  EXPECT_EQ(makeSourceCache(&w, 1), WIDGET_PKG_NOT_FINISHED);
  EXPECT_EQ(g_notices.size(), 61u);
  EXPECT_FALSE(hostExists(host("/w/many_info.dat")));
  EXPECT_EQ(widget_prepare_package(&w), 1);
  ASSERT_EQ(g_notices.size(), 76u);
  for (int i = 0; i <= 75; ++i) {
    EXPECT_EQ(g_notices[i].done, i);
    EXPECT_EQ(g_notices[i].total, 75);
  }
  for (int i = 0; i < 71; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/data/f%02d.txt", i);
    EXPECT_TRUE(hostExists(host(w.dir + name))) << name;
  }
  WpFileStat stat{};
  ASSERT_EQ(wpfile_stat("/w/many.widget", &stat, WPFILE_AREA_ABS), 0);
  std::string stamp = std::to_string(int32_t(stat.modified)) + ";" + std::to_string(stat.size);
  EXPECT_EQ(fileText(host("/w/many_info.dat")), stamp);
  EXPECT_EQ(makeSourceCache(&other, 1), 0);  // its turn now: four entries, one batch

  // The stamp spares the extraction: a removed file stays removed while it holds.
  const std::string gone = host(w.dir + "/data/f03.txt");
  const struct {
    std::string stamp;
    bool extracted;
  } cases[] = {
      {stamp, false},
      {std::to_string(int32_t(stat.modified) + 1) + ";" + std::to_string(stat.size), true},
      {std::to_string(int32_t(stat.modified)) + ";" + std::to_string(stat.size - 1), true},
      {"", true},
      {"garbage", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    std::remove(gone.c_str());
    std::ofstream(host("/w/many_info.dat"), std::ios::binary) << c.stamp;
    g_notices.clear();
    int result = makeSourceCache(&w, 0);  // without batches: one call
    EXPECT_EQ(result, 0);
    EXPECT_EQ(hostExists(gone), c.extracted);
    EXPECT_EQ(g_notices.size(), c.extracted ? 76u : 0u);
    EXPECT_EQ(fileText(host("/w/many_info.dat")), c.extracted ? stamp : c.stamp);
  }
}

TEST_F(WidgetPackage, FreeSpaceAtTheLimit) {
  ZipArchive* archive;
  WidgetContext w = widget("clock.widget", "clock");
  ASSERT_EQ(widget_open_package("/w/clock.widget", &archive), 0);
  uint64_t total = 0;
  auto add = [](const char* name, void* argument) {
    auto* a = static_cast<std::pair<ZipArchive*, uint64_t*>*>(argument);
    ZipEntry entry;
    uint32_t size = 0;
    if (zip_locate(a->first, name, &entry) == 0 && zip_get_info(a->first, entry, ZIP_INFO_SIZE, &size) == 0)
      *a->second += size;
    return 0;
  };
  std::pair<ZipArchive*, uint64_t*> argument(archive, &total);
  EXPECT_EQ(zip_walk(archive, add, &argument), 4);
  widget_close_package(archive);
  ASSERT_GT(total, 500u);

  ASSERT_EQ(HsProfileSet("store.free", std::to_string(102400 + total - 1).c_str()), 0);
  EXPECT_EQ(makeSourceCache(&w, 1), WIDGET_PKG_NO_SPACE);
  EXPECT_FALSE(hostExists(host("/w/clock/images")));
  EXPECT_TRUE(g_notices.empty());
  EXPECT_EQ(widget_prepare_package(&w), 0);
  EXPECT_EQ(g_hostCodes, std::vector<int>{8});
  ASSERT_EQ(HsProfileSet("store.free", std::to_string(102400 + total).c_str()), 0);
  EXPECT_EQ(widget_prepare_package(&w), 1);
  EXPECT_TRUE(hostExists(host("/w/clock/images/a.png")));
  ASSERT_EQ(HsProfileSet("store.free", ""), 0);
}

TEST_F(WidgetPackage, SixthWidgetTakesSlotZero) {
  std::vector<WidgetContext> widgets;
  for (int i = 0; i < 6; ++i) widgets.push_back(widget("clock.widget", "w" + std::to_string(i)));
  auto bufferOf = [](WidgetContext* w) {
    int length;
    void* buffer = readWidgetFile(w, "main.js", &length);
    widget_release_file(buffer);
    return buffer;
  };
  for (int i = 0; i < 5; ++i) ASSERT_EQ(makeSourceCache(&widgets[i], 0), 0);
  // Memory-kept files come from the table: the same buffer each time.
  void* first = bufferOf(&widgets[0]);
  EXPECT_EQ(bufferOf(&widgets[0]), first);
  ASSERT_EQ(makeSourceCache(&widgets[5], 0), 0);
  EXPECT_EQ(bufferOf(&widgets[5]), bufferOf(&widgets[5]));
  EXPECT_EQ(bufferOf(&widgets[1]), bufferOf(&widgets[1]));
  // The first widget's files are now read from its package, never from the cache.
  EXPECT_FALSE(hostExists(host("/w/w0/main.js")));
  EXPECT_EQ(read(&widgets[0], "main.js"), clockFile("main.js"));
  EXPECT_EQ(read(&widgets[0], "widget.manifest"), clockFile("widget.manifest"));

  // Ids and paths too long for their fields are refused, never cut.
  WidgetContext longId = widget("clock.widget", std::string(68, 'i'));
  EXPECT_EQ(makeSourceCache(&longId, 0), WIDGET_PKG_MISSING);
  WidgetContext longPath{"p", "/" + std::string(120, 'd') + "/p"};
  char path[128];
  EXPECT_EQ(widget_format_package_path(path, &longPath), -1);
  EXPECT_EQ(makeSourceCache(&longPath, 0), WIDGET_PKG_MISSING);
  WidgetContext fits{"p", "/" + std::string(117, 'd') + "/p"};
  EXPECT_EQ(widget_format_package_path(path, &fits), 0);
  EXPECT_EQ(std::strlen(path), 127u);
}

TEST_F(WidgetPackage, HostileNamesStayOutAndDamagedEntriesAreRefused) {
  WidgetContext w = widget("hostile.widget", "hostile");
  ASSERT_EQ(makeSourceCache(&w, 0), 0);
  EXPECT_EQ(fileText(host("/w/hostile/ok.txt")), "inside\n");
  EXPECT_EQ(fileText(host("/w/hostile/sub/win.txt")), "backslash\n");
  for (const char* outside : {"/x", "/abs", "/w/x", "/w/y.js", "/drive", "/w/hostile/b", "/w/hostile/C:"}) {
    EXPECT_FALSE(hostExists(host(outside))) << outside;
  }
  std::string listing;
  hs_test::run("cd '" + host("") + "' && find w | LC_ALL=C sort", &listing);
  EXPECT_EQ(listing, "w\nw/hostile\nw/hostile.widget\nw/hostile/ok.txt\nw/hostile/sub\nw/hostile/sub/win.txt\n"
                     "w/hostile_info.dat\n");
  EXPECT_EQ(read(&w, "../x"), "<null>");
  EXPECT_EQ(read(&w, "main.js"), "function onStart() {}\n");

  WidgetContext f = widget("flipped.widget", "flipped");
  ASSERT_EQ(makeSourceCache(&f, 0), 0);
  EXPECT_FALSE(hostExists(host("/w/flipped/images/a.png")));
  EXPECT_EQ(read(&f, "images/a.png"), "<null>");
  EXPECT_EQ(read(&f, "main.js"), clockFile("main.js"));
}

TEST_F(WidgetPackage, FoldersComeInAnyOrder) {
  WidgetContext w = widget("nested.widget", "nested");
  ASSERT_EQ(makeSourceCache(&w, 0), 0);
  for (const char* name : {"a/b/c/1.txt", "a/2.txt", "d/3.txt", "a/b/4.txt", "a/bc/8.txt", "a/e/5.txt", "a/b/c/6.txt",
                           "d/h/7.txt", "x/yz/9.txt", "x/y/10.txt"})
    EXPECT_EQ(fileText(host(w.dir + "/" + name)), std::string("file ") + name + "\n") << name;
  std::string listing;
  hs_test::run("cd '" + host("/w/nested") + "' && find . -type d | LC_ALL=C sort", &listing);
  EXPECT_EQ(listing, ".\n./a\n./a/b\n./a/b/c\n./a/bc\n./a/e\n./d\n./d/h\n./f\n./f/g\n./x\n./x/y\n./x/yz\n");
}

TEST_F(WidgetPackage, KoreanNamesInUtf8OrCp949LandAsKoreanFiles) {
  // The same two files under Korean names, written by zip (UTF-8, unmarked), zipfile (UTF-8,
  // marked) and in CP949. Scripts name them in CP949; the handset's file system keeps them
  // as Korean text, which the host shows in UTF-8.
  const std::string png = "\xc0\xcc\xb9\xcc\xc1\xf6/\xbe\xc6\xc0\xcc\xc4\xdc.png";  // 이미지/아이콘.png
  const std::string txt = "\xb5\xa5\xc0\xcc\xc5\xcd/\xbc\xb3\xb8\xed.txt";        // 데이터/설명.txt
  int n = 0;
  for (const char* made : {"utf8zip.widget", "utf8py.widget", "cp949.widget"}) {
    SCOPED_TRACE(made);
    std::string id = "k" + std::to_string(n++);
    WidgetContext w = widget(made, id);
    g_hostCodes.clear();
    ASSERT_EQ(widget_prepare_package(&w), 1);
    EXPECT_TRUE(g_hostCodes.empty());
    std::string listing;
    hs_test::run("cd '" + host("/w") + "' && find " + id + " | LC_ALL=C sort", &listing);
    // Nothing else: no folder of broken names, no file whose name has no CP949 form.
    EXPECT_EQ(listing, id + "\n" + id + "/데이터\n" + id + "/데이터/설명.txt\n" + id + "/이미지\n" + id +
                           "/이미지/아이콘.png\n");
    EXPECT_EQ(fileText(host(w.dir + "/이미지/아이콘.png")), clockFile("images/a.png"));
    EXPECT_EQ(read(&w, png.c_str()), clockFile("images/a.png"));
    EXPECT_EQ(read(&w, txt.c_str()), clockFile("widget.manifest"));
    EXPECT_EQ(read(&w, "main.js"), clockFile("main.js"));
    // Read from the package when the cache has lost the file.
    ASSERT_EQ(std::remove(host(w.dir + "/이미지/아이콘.png").c_str()), 0);
    EXPECT_EQ(read(&w, png.c_str()), clockFile("images/a.png"));
  }
}

TEST_F(WidgetPackage, MemoryKeptFilesOverTheLimitAreRefused) {
  // A script of exactly the limit is kept in the table.
  WidgetContext limit = widget("limit.widget", "limit");
  ASSERT_EQ(makeSourceCache(&limit, 0), 0);
  int length = 0;
  void* kept = readWidgetFile(&limit, "main.js", &length);
  EXPECT_EQ(length, int(kWidgetMemoryFileLimit));
  EXPECT_EQ(readWidgetFile(&limit, "main.js", &length), kept);
  widget_release_file(kept);
  widget_release_file(kept);

  // One byte more: the package is not prepared (out of memory) and nothing of it is written.
  WidgetContext big = widget("bigscript.widget", "big");
  EXPECT_EQ(makeSourceCache(&big, 0), WIDGET_PKG_NO_MEMORY);
  EXPECT_EQ(widget_prepare_package(&big), 0);
  EXPECT_EQ(g_hostCodes, std::vector<int>{1});
  EXPECT_FALSE(hostExists(host("/w/big")));
  // Nor is such a file read whole from the package or the cache; other files of its size are.
  EXPECT_EQ(read(&big, "big.js"), "<null>");
  EXPECT_EQ(read(&big, "main.js"), "function onStart() {}\n");
  ASSERT_EQ(std::system(("mkdir -p '" + host("/w/big") + "'").c_str()), 0);
  const std::string over(kWidgetMemoryFileLimit + 1, 'x');
  for (const char* name : {"/w/big/big.js", "/w/big/big.bin"}) std::ofstream(host(name), std::ios::binary) << over;
  EXPECT_EQ(read(&big, "big.js"), "<null>");
  EXPECT_EQ(read(&big, "big.bin"), over);
}

TEST_F(WidgetPackage, OversizedAndOverlappingPackagesAreRefusedBeforeAnyWrite) {
  // Room for anything as far as the handset tells: the bound and the archive's own shape refuse.
  ASSERT_EQ(HsProfileSet("store.free", std::to_string(int64_t(16) << 30).c_str()), 0);
  const struct {
    const char* made;
    int result;
    int hostCode;
  } cases[] = {
      {"huge.widget", WIDGET_PKG_NO_SPACE, 8},  // 66 MiB declared by three entries
      {"overlap.widget", -1, 2},                // 60 records on one stretch of 1 MiB of zeros
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.made);
    WidgetContext w = widget(c.made, std::string(c.made, std::strchr(c.made, '.')));
    g_notices.clear();
    g_hostCodes.clear();
    EXPECT_EQ(makeSourceCache(&w, 1), c.result);
    EXPECT_EQ(widget_prepare_package(&w), 0);
    EXPECT_EQ(g_hostCodes, std::vector<int>{c.hostCode});
    EXPECT_TRUE(g_notices.empty());
    EXPECT_FALSE(hostExists(host(w.dir)));
  }
  ASSERT_EQ(HsProfileSet("store.free", ""), 0);
}

TEST_F(WidgetPackage, ManifestWithTwoPackages) {
  WidgetContext w = widget("clock.widget", "clock");
  ASSERT_EQ(makeSourceCache(&w, 0), 0);
  WidgetManifest m;
  ASSERT_EQ(manifest_open(&m, &w, "Manifest"), 0);  // no "Manifest": "widget.manifest"
  EXPECT_STREQ(manifest_get_title(&m), "시계 Clock");
  EXPECT_STREQ(manifest_get_description(&m), "Shows the time");
  EXPECT_STREQ(manifest_get_icon(&m), "images/a.png");
  EXPECT_STREQ(manifest_get_version(&m), "1.2.0");
  EXPECT_STREQ(manifest_get_author(&m), "MRX");
  const WidgetPackageInfo* framework = manifest_get_framework(&m);
  ASSERT_NE(framework, nullptr);
  EXPECT_STREQ(framework->id, "varn.widget");
  EXPECT_STREQ(framework->url, "http://widgets.mrx.example/framework");
  ASSERT_EQ(manifest_get_package_count(&m), 2);
  const WidgetPackageInfo* first = manifest_get_package(&m, 0);
  const WidgetPackageInfo* second = manifest_get_package(&m, 1);
  ASSERT_TRUE(first && second);
  EXPECT_STREQ(first->id, "net.socket");
  EXPECT_STREQ(first->version, "1.0.0-가나다라");  // 18 bytes: the next character would not fit
  EXPECT_STREQ(second->id, "store.database.widg");  // 19 characters
  EXPECT_STREQ(second->url, "");
  EXPECT_EQ(manifest_get_package(&m, 2), nullptr);
  EXPECT_EQ(manifest_get_package(&m, -1), nullptr);
  EXPECT_STREQ(manifest_get_value(&m, "package", nullptr, 1, "lang"), "ko");
  EXPECT_STREQ(manifest_get_value(&m, "package", "url", 0, nullptr), "http://widgets.mrx.example/net");
  EXPECT_STREQ(manifest_get_value(&m, "package", "url", 2, nullptr), "");
  EXPECT_STREQ(manifest_get_value(&m, "nothing", nullptr, 0, nullptr), "");
  manifest_destroy(&m);

  WidgetContext none{"none", "/w/none"};
  EXPECT_EQ(manifest_open(&m, &none, "Manifest"), -1);
  EXPECT_STREQ(manifest_get_title(&m), "");
  EXPECT_EQ(manifest_get_package(&m, 0), nullptr);
  manifest_destroy(&m);
}

TEST(WidgetPackageNames, MemoryKeptAndSafeNames) {
  const struct {
    const char* name;
    bool kept;
  } kept[] = {
      {"main.js", true},     {"main.JS", true},         {"a/b.xml", true},  {"x.widget", true},
      {"Manifest", true},    {"dir/manifest", true},    {"data.json", false}, {"a.xml.bak", false},
      {"manifest.txt", false}, {"images/a.png", false}, {"js", false},       {"Makefile", false},
  };
  for (const auto& c : kept) EXPECT_EQ(widget_is_memory_kept(c.name), c.kept) << c.name;
  const struct {
    const char* name;
    bool safe;
  } safe[] = {
      {"a.txt", true},   {"dir/", true},     {"a/b/c.png", true}, {"a\\b.png", true}, {"..a/b..", true},
      {"../x", false},   {"/abs", false},    {"\\abs", false},    {"a/../../x", false}, {"..\\x", false},
      {"C:/x", false},   {"c:x", false},     {"a//b", false},     {"", false},          {"..", false},
      {"a/..", false},   {"/", false},
  };
  for (const auto& c : safe) EXPECT_EQ(widget_entry_name_is_safe(c.name), c.safe) << c.name;
}

}  // namespace
