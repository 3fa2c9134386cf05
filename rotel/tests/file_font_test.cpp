// TFile, TMemFile and TFont on a fresh handset's files and fonts, and the debug log's housekeeping and traces.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "cebase.h"
#include "debug_log.h"
#include "handset.h"
#include "handset_testkit.h"
#include "kernel_windows.h"
#include "object_ref.h"
#include "port_bootstrap.h"
#include "port_fixture.h"
#include "t_file.h"
#include "t_font.h"
#include "varn_font.h"
#include "varn_kernel.h"

namespace {

std::string hostFile(const std::string& handsetPath) {
  char out[4096];
  return HsHostPath(handsetPath.c_str(), out, sizeof out) == 0 ? std::string(out) : std::string();
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  }
  static std::string readAll(const char* name, int root) {
    TObjectRef<TFile> f(TFile::createFile(name, root));
    if (f->open(TFile::READ, root) != 0) return "<not opened>";
    unsigned char buf[256];
    int n = f->read(buf, sizeof buf);
    return n < 0 ? "<read failed>" : std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n));
  }
  static int writeAll(const char* name, int root, int mode, const std::string& text) {
    TObjectRef<TFile> f(new TFile(name, root));
    int r = f->open(mode, root);
    if (r != 0) return r;
    return f->write(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  }
};

TEST_F(Files, RootsAndModes) {
  // Root 2 and 3 are the installation's shared and system folders; root 0 counts as 1, the program's own folder
  // (relative paths), as does a root without a prefix.
  ASSERT_EQ(std::system(("mkdir -p '" + std::string(HsRoot()) + "/fs/VARN/shared'").c_str()), 0);
  EXPECT_STREQ(TFile::fullPath("//data/a.txt", 0), "/data/a.txt");
  EXPECT_STREQ(TFile::fullPath("data/a.txt", 1), "/data/a.txt");
  EXPECT_STREQ(TFile::fullPath("x", 2), "/shared/x");
  EXPECT_STREQ(TFile::fullPath("/y", 3), "/system/y");
  EXPECT_STREQ(TFile::fullPath("x", 7), "x");
  EXPECT_EQ(writeAll("x", 2, TFile::WRITE | TFile::CREATE, "shared"), 6);
  EXPECT_EQ(hs_test::readFile(hostFile("\\VARN\\shared\\x")), "shared");
  EXPECT_EQ(writeAll("/y", 3, TFile::WRITE | TFile::TRUNCATE, "system"), 6);
  EXPECT_EQ(hs_test::readFile(hostFile("\\VARN\\system\\y")), "system");
  EXPECT_EQ(TFile::createDir(const_cast<char*>("//data"), 2), 0);
  EXPECT_EQ(writeAll("data/a.txt", 2, TFile::WRITE | TFile::CREATE, "one"), 3);
  EXPECT_EQ(readAll("//data/a.txt", 2), "one");
  EXPECT_EQ(writeAll("data/a.txt", 2, TFile::WRITE | TFile::APPEND, "+two"), 4);
  EXPECT_EQ(readAll("data/a.txt", 2), "one+two");
  EXPECT_EQ(TFile::getFileSize("data/a.txt", 2), 7);
  EXPECT_TRUE(TFile::fileIsExist("data/a.txt", 2));
  EXPECT_EQ(TFile::isDirectory("data", 2), 1);
  EXPECT_EQ(TFile::isDirectory("data/a.txt", 2), 0);
  EXPECT_NE(TFile::getFileCreateTime("data/a.txt", 2), 0u);
  EXPECT_EQ(TFile::remove("data/a.txt", 2), 0);
  EXPECT_FALSE(TFile::fileIsExist("data/a.txt", 2));
  EXPECT_EQ(TFile::remove("data/a.txt", 2), -121);
  EXPECT_EQ(TFile::getFileSize("data/a.txt", 2), -121);

  // Flags that name no platform mode are refused before the platform is asked.
  TObjectRef<TFile> f(new TFile("x", 2));
  EXPECT_EQ(f->read(nullptr, 1), -126);
  EXPECT_EQ(f->close(), 0);
  EXPECT_EQ(f->open(TFile::WRITE, 2), -121);
  EXPECT_EQ(f->open(TFile::READ_WRITE, 2), -121);
  EXPECT_EQ(f->open(TFile::APPEND, 2), -121);
  EXPECT_EQ(f->open(TFile::READ, 2), 0);
  EXPECT_EQ(f->seek(2, 0), 0);
  EXPECT_EQ(f->getFilePos(), 2);
  EXPECT_EQ(f->open(TFile::READ_WRITE | TFile::APPEND, 2), 0);
  EXPECT_EQ(readAll("nothing-here", 2), "<not opened>");
}

TEST_F(Files, NameLengths) {
  // 1,015 bytes fit every prefix with the terminator; 1,016 are refused by every path operation.
  std::string fits(1015, 'n'), over(1016, 'n');
  for (int root : {0, 1, 2, 3, 7}) {
    const char* path = TFile::fullPath(fits.c_str(), root);
    ASSERT_NE(path, nullptr) << root;
    EXPECT_LE(std::strlen(path), 1023u);
    EXPECT_EQ(TFile::fullPath(over.c_str(), root), nullptr) << root;
    TObjectRef<TFile> f(new TFile(over.c_str(), root));
    EXPECT_EQ(f->open(TFile::READ, root), -121);
    EXPECT_EQ(TFile::getFileSize(over.c_str(), root), -121);
    EXPECT_EQ(TFile::remove(over.c_str(), root), -121);
    EXPECT_EQ(TFile::createDir(&over[0], root), -121);
    EXPECT_EQ(TFile::getFileCreateTime(over.c_str(), root), static_cast<unsigned>(-121));
    EXPECT_FALSE(TFile::fileIsExist(over.c_str(), root));
    EXPECT_EQ(TFile::isDirectory(over.c_str(), root), 0);
  }
  EXPECT_STREQ(TFile::fullPath("//a", 2), "/shared/a");
  EXPECT_STREQ(TFile::fullPath("a", 7), "a");
}

TEST_F(Files, MemoryFiles) {
  static const unsigned char bytes[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
  addMemoryFile("mem/skin.res", bytes, 10);
  TObjectRef<TFile> f(TFile::createFile("mem/skin.res", 1));
  EXPECT_EQ(f->open(TFile::READ, 1), 0);  // no file system behind it
  unsigned char out[8] = {0};
  EXPECT_EQ(f->seek(0, 2), 10);
  EXPECT_EQ(f->seek(8, 0), 8);
  EXPECT_EQ(f->read(out, 4), 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 2), "89");
  EXPECT_EQ(f->getFilePos(), 10);
  EXPECT_EQ(f->read(out, 4), 0);
  EXPECT_EQ(f->seek(-20, 1), -10);
  EXPECT_EQ(f->read(out, 4), 0);  // nothing before the bytes either
  EXPECT_EQ(f->seek(3, 9), -10);  // an unknown origin leaves the position
  EXPECT_EQ(f->seek(-3, 2), 7);
  EXPECT_EQ(static_cast<TMemFile*>(f.get())->getCurrentAddress(), bytes + 7);
  EXPECT_EQ(f->write(bytes, 1), -126);
  EXPECT_EQ(f->close(), 0);
  TMemFile empty(nullptr, 0);
  EXPECT_EQ(empty.open(TFile::READ, 1), -1);
  removeMemoryFile("mem/skin.res");
  TObjectRef<TFile> disk(TFile::createFile("mem/skin.res", 1));
  EXPECT_EQ(disk->open(TFile::READ, 1), -121);
}

// "jep.log" lies in the program's own folder: a program of the handset keeps it there.
TEST_F(Files, LogHousekeeping) {
  ASSERT_TRUE(hs_test::install(PORT_PEER, "\\VARN\\app\\peer\\peer.exe"));
  const std::string log = hostFile("\\VARN\\app\\peer") + "/jep.log";
  const std::string result = std::string(HsRoot()) + "/housekeeping";
  auto run = [&] {
    hs_test::Programs programs;
    HANDLE p = programs.start(u"\\VARN\\app\\peer\\peer.exe", u"housekeeping");
    if (!p || WaitForSingleObject(p, 30000) != WAIT_OBJECT_0) return std::string("<no run>");
    return hs_test::readFile(result);
  };
  ASSERT_EQ(std::system(("head -c 102400 /dev/zero > '" + log + "'").c_str()), 0);
  EXPECT_EQ(run(), "102400");
  EXPECT_EQ(hs_test::readFile(log).size(), 102400u);  // kept
  ASSERT_EQ(std::system(("head -c 102401 /dev/zero > '" + log + "'").c_str()), 0);
  EXPECT_EQ(run(), "0");
  EXPECT_EQ(access(log.c_str(), F_OK), -1);  // removed
}

class Sink : public IJepLogSink {
 public:
  void write(const char* text, int length) override { written += std::string(text, static_cast<size_t>(length)); }
  void close() override { closed = true; }
  std::string written;
  bool closed = false;
};

TEST_F(Files, DebugLogMessagesAreFormattedOnce) {
  Sink sink;
  setJepLogSink(&sink);
  hs_test::DebugOutput debug;
  EXPECT_EQ(debugAssertf("table %s full at %d%%", "%s%n", 5), 0);
  std::string console = debug.taken();
  EXPECT_EQ(sink.written, "table %s%n full at 5%");
  EXPECT_EQ(console,
            "[jeppl_cstdlib.cpp:174] table %s%n full at 5%[jeppl_system.cpp:21] JEP_ASSERT: table %s%n full at 5%\n");

  sink.written.clear();
  jepTraceTime("first %d\n", 1);
  jepTraceTimeAfter("after %s", "x");
  console = debug.taken();
  EXPECT_EQ(console.substr(0, 48), "[jeppl_cstdlib.cpp:174] [time:    0, now: .0f]\r\n");
  EXPECT_NE(console.find("first 1\n[jeppl_cstdlib.cpp:174] after x[time:    0, now: .0f]\r\n"), std::string::npos)
      << console;
  EXPECT_EQ(sink.written, "after x[time:    0, now: .0f]\r\n");  // only the suffix form goes to the sink
  closeJepLogSink();
  EXPECT_TRUE(sink.closed);
  setJepLogSink(nullptr);
}

// The fonts: a handset whose code is "LGF5" (vendor "LG", model code "F5..."), and any other.
class Fonts : public ::testing::Test {
 protected:
  void useHandset(const char* vendor, const char* modelCode) {
    // Fonts measure on a window's surface: the program's window, under its platform class.
    port_fixture::startHandsetWithCode(vendor, modelCode);
    TWIN_Desc desc{};
    desc.width = 100;
    desc.height = 100;
    std::strncpy(desc.title, "fonts", sizeof desc.title - 1);
    ASSERT_NE(TWIN_Create(&desc), 0u);
  }
  static int platformHeight(const char* face, int size, int style) {
    TFONT* f = TFONT_GetFont(face, size, style, 0);
    int h = f ? TFONT_GetHeight(f) : -1;
    if (f) TFONT_ReleaseFont(f);
    return h;
  }
  static int platformWidth(const char* face, int size, int style, const char* text) {
    TFONT* f = TFONT_GetFont(face, size, style, 0);
    int w = f ? TFONT_GetStringWidth(f, text, static_cast<int>(std::strlen(text))) : -1;
    if (f) TFONT_ReleaseFont(f);
    return w;
  }
};

TEST_F(Fonts, DefaultFaceOnTheLGF5Handset) {
  useHandset("LG", "F5");
  TObjectRef<TFont> f(new TFont("DEFAULT", 16, FONT_STYLE_PLAIN, 0));
  ASSERT_NE(f->getNativeFont(), 0);
  EXPECT_STREQ(f->getFontName().c_str(), "Tahoma");
  EXPECT_EQ(f->getFontSizeEx(), 16);
  EXPECT_EQ(f->getFontSize(), -1);
  EXPECT_EQ(f->getHeight(), platformHeight("Tahoma", 20, 0));  // four pixels larger
  EXPECT_NE(f->getHeight(), platformHeight("Tahoma", 16, 0));
  TObjectRef<TFont> c(new TFont("DEFAULT", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN));
  EXPECT_EQ(c->getHeight(), platformHeight("Tahoma", 20, 0));
  EXPECT_EQ(c->getFontSizeEx(), 0);
}

TEST_F(Fonts, DefaultFaceElsewhereStylesAndWidths) {
  useHandset("SS", "M7");
  const char gulim[] = "\xB1\xBC\xB8\xB2";
  TObjectRef<TFont> f(new TFont("DEFAULT", 16, FONT_STYLE_PLAIN, 0));
  ASSERT_NE(f->getNativeFont(), 0);
  EXPECT_STREQ(f->getFontName().c_str(), gulim);
  EXPECT_EQ(f->getHeight(), platformHeight(gulim, 16, 0));

  // The toolkit's bold is the platform's bold (and its italic the platform's italic); the font keeps its flags.
  TObjectRef<TFont> bold(new TFont(gulim, 16, FONT_STYLE_BOLD, 0));
  EXPECT_EQ(bold->getFontStyle(), FONT_STYLE_BOLD);
  EXPECT_EQ(bold->getStringWidth("WWWWWWWW", -1), platformWidth(gulim, 16, TFONT_STYLE_BOLD, "WWWWWWWW"));
  TObjectRef<TFont> italic(new TFont(gulim, 16, FONT_STYLE_ITALIC, 0));
  EXPECT_EQ(italic->getStringWidth("WWWWWWWW", -1), platformWidth(gulim, 16, TFONT_STYLE_ITALIC, "WWWWWWWW"));

  // One leading space before a character is widened by an "a"; two spaces are not.
  int a = f->getCharWidth('a');
  ASSERT_GT(a, 0);
  EXPECT_EQ(f->getStringWidth(" x", -1), platformWidth(gulim, 16, 0, " x") + a);
  EXPECT_EQ(f->getStringWidth("  x", 3), platformWidth(gulim, 16, 0, "  x"));
  EXPECT_EQ(f->getStringWidth("xyz", 1), platformWidth(gulim, 16, 0, "x"));

  // Size classes, and an unknown face standing in with the default face under the asked-for name.
  TObjectRef<TFont> large(new TFont(gulim, FONT_SIZE_SMALL, FONT_STYLE_PLAIN));
  EXPECT_EQ(large->getHeight(), platformHeight(gulim, 18, 0));
  EXPECT_EQ(large->getFontSize(), FONT_SIZE_SMALL);
  TObjectRef<TFont> unknown(new TFont("No Such Face", 16, FONT_STYLE_PLAIN, 0));
  EXPECT_NE(unknown->getNativeFont(), 0);
  EXPECT_STREQ(unknown->getFontName().c_str(), "No Such Face");

  // A copy holds a platform font of its own: both can go without releasing a handle twice.
  TObjectRef<TFont> copy(new TFont());
  f->copyData(copy.get());
  EXPECT_NE(copy->getNativeFont(), 0);
  EXPECT_NE(copy->getNativeFont(), f->getNativeFont());
  EXPECT_EQ(copy->getHeight(), f->getHeight());
  f = TObjectRef<TFont>();
  EXPECT_GT(copy->getHeight(), 0);
}

}  // namespace
