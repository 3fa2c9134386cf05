// The script classes FileSystem and File through the script test host on a fresh handset root: argument errors,
// paths below the widget's source-cache folder (and none that leave it), folders made on the way, listings,
// the free space through the handset's "store.free", open modes, read and write counts, running out of space,
// and a binary file copied by a script in small pieces.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "script_host.h"
#include "varn_fs.h"
#include "wpfile.h"

namespace {

using widget_test::ScriptHost;

// Fixture for FileSystem and File. Each test starts its own widget through begin, which records
// the widget's folder on the host in folder_.
class FileScript : public ScriptHost {
 protected:
  // Starts the widget with the script and finds its source-cache folder on the host.
  void begin(const std::string& script) {
    ASSERT_EQ(start(script), 0);
    folder_ = sourceFolder();
    // Every host path below is built from folder_, so the test stops here if none was found.
    ASSERT_NE(folder_, "");
  }
  // Writes bytes into a file under folder_ directly on the host, making its parent folders, so
  // scripts find ready-made files.
  void put(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(folder_ + "/" + name).parent_path());
    FILE* f = std::fopen((folder_ + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string folder_;
};

TEST_F(FileScript, ArgumentErrors) {
  // none and nf are built with a null widget. Their methods fail with code 2 "null value", while a
  // wrong argument type or count gives code 4. Messages name the check as pinned; for example,
  // getSize reports getFileLength.
  begin("var fs = new FileSystem(widget); var none = new FileSystem(null); var f = new File(widget, 'a.txt');"
        "var nf = new File(null, 'a.txt');");
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"new FileSystem()", "4 FileSystem() invalid parameter"},
      {"new FileSystem('w')", "4 FileSystem() invalid parameter"},
      {"new FileSystem({})", "2 FileSystem() null value"},
      {"new FileSystem(fs)", "2 FileSystem() null value"},
      {"fs.exists()", "4 exists() invalid parameter"},
      {"fs.exists(1)", "4 exists() invalid parameter"},
      {"none.exists('a')", "2 exists() null value"},
      {"fs.getSize(null)", "4 getFileLength() invalid parameter"},
      {"none.getSize('a')", "2 getFileLength() null value"},
      {"fs.makeDir('a', 'b')", "4 makeDir() invalid parameter"},
      {"none.makeDir('a')", "2 makeDir() null value"},
      {"fs.removeDir()", "4 removeDir() invalid parameter"},
      {"none.removeDir('a')", "2 removeDir() null value"},
      {"fs.rename('a')", "4 rename() Invalid parameter"},
      {"none.rename('a', 'b')", "2 rename() null value"},
      {"fs.getFileCount(1)", "4 getFileCount() Invalid parameter"},
      {"none.getFileCount()", "2 getFileCount() null value"},
      {"fs.getFileList('a', 'b')", "4 getFileList() Invalid parameter"},
      {"none.getFileList()", "2 list() null value"},
      {"fs.remove(5)", "4 remove() Invalid parameter"},
      {"none.remove('a')", "2 remove() null value"},
      {"fs.getFreeSpace(1)", "4 getFreeSpace() Invalid parameter"},
      {"new File(widget)", "4 File() invalid parameter"},
      {"new File('w', 'a')", "4 File() invalid parameter"},
      {"new File(widget, 5)", "4 File() invalid parameter"},
      {"new File({}, 'a')", "2 File() null value"},
      {"f.open()", "4 open() invalid parameter"},
      {"nf.open('RW')", "2 open() null value"},
      {"f.read('1')", "4 read() invalid parameter"},
      {"f.read(undefined)", "4 read() invalid parameter"},
      {"nf.read(1)", "2 read() null value"},
      {"f.write('a')", "4 write() invalid parameter"},
      {"f.write('a', '1')", "4 write() invalid parameter"},
      {"nf.write('a', 1)", "2 write() null value"},
      {"f.close(1)", "4 close() invalid parameter"},
      {"nf.close()", "2 close() null value"},
      {"f.seek('1', 'SET')", "4 seek() invalid parameter"},
      {"f.seek(1)", "4 seek() invalid parameter"},
      {"nf.seek(1, 'CUR')", "2 seek() null value"},
      {"f.tell(1)", "4 tell() invalid parameter"},
      {"nf.tell()", "2 tell() null value"},
      {"f.tell()", "6 tell() not supported"},
  };
  // The record is cleared for each case so every expected error comes from its own call.
  for (const auto& c : cases) {
    g_widgetError = {};
    EXPECT_EQ(eval(c.script), "<failed>") << c.script;
    EXPECT_EQ(error(), c.error) << c.script;
  }
  // Some misuses return a value instead of failing: a null text gives false from write, and a file
  // never opened gives false from close and null from read.
  EXPECT_EQ(eval("f.write(null, 1)"), "false");
  EXPECT_EQ(eval("f.close()"), "false");
  EXPECT_EQ(eval("f.read(10)"), "null");
}

TEST_F(FileScript, FoldersAndListings) {
  begin("var fs = new FileSystem(widget);");
  put("img/a.png", "0123456789");
  EXPECT_EQ(eval("[fs.exists('img/a.png'), fs.exists('img/b.png'), fs.getSize('img/a.png'), fs.getSize('b')].join()"),
            "true,false,10,0");
  // makeDir makes the missing parents on the way.
  EXPECT_EQ(eval("fs.makeDir('a/b/c')"), "true");
  EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/a/b/c"));
  EXPECT_EQ(eval("fs.makeDir('a/b/d')"), "true");
  put("l/x", "1");
  put("l/ab", "22");
  put("l/readme.txt", "333");
  // The listing gives names only; their order is not pinned, so they are sorted first.
  EXPECT_EQ(eval("fs.getFileList('l').sort().join()"), "ab,readme.txt,x");
  EXPECT_EQ(eval("fs.getFileCount('l')"), "3");
  // An empty folder gives an empty Array, not null.
  EXPECT_EQ(eval("var e = fs.getFileList('a/b/c'); e.length + ' ' + (e instanceof Array)"), "0 true");
  // The port lists a missing folder as empty.
  EXPECT_EQ(eval("fs.getFileList('missing').length"), "0");
  // Names that do not fit the listing's 2,048 bytes give null.
  for (int i = 0; i < 30; ++i) put("big/" + std::string(80, char('a' + i % 26)) + std::to_string(i), "");
  EXPECT_EQ(eval("fs.getFileList('big')"), "null");
  EXPECT_EQ(eval("fs.rename('l/x', 'l/y') && fs.exists('l/y') && !fs.exists('l/x')"), "true");
  EXPECT_EQ(eval("fs.remove('l/y') && !fs.exists('l/y')"), "true");
  EXPECT_EQ(eval("fs.removeDir('a/b/d') && !fs.exists('a/b/d')"), "true");
  // Free space in kilobytes, 1 below a megabyte.
  const struct {
    const char* free;
    const char* kb;
  } spaces[] = {{"921600", "1"}, {"1048575", "1"}, {"1048576", "1024"}, {"5000000", "4882"}};
  for (const auto& s : spaces) {
    ASSERT_EQ(HsProfileSet("store.free", s.free), 0);
    EXPECT_EQ(eval("fs.getFreeSpace()"), s.kb) << s.free;
  }
}

// Paths that would leave the widget's folder are refused by every method, and nothing outside changes.
TEST_F(FileScript, NoPathLeavesTheFolder) {
  begin("var fs = new FileSystem(widget);");
  // The folder above the widget's folder; x and d made there are what the escapes aim at.
  std::string parent = std::filesystem::path(folder_).parent_path();
  {
    FILE* f = std::fopen((parent + "/x").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("outside", f);
    std::fclose(f);
  }
  std::filesystem::create_directories(parent + "/d");
  put("a/keep", "k");
  // Gathers every path under parent that does not start with folder_, that is, everything outside
  // the widget's folder, so the state can be compared before and after.
  auto listing = [&] {
    std::string out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(parent))
      if (e.path().string().rfind(folder_, 0) != 0) out += e.path().string() + ";";
    return out;
  };
  std::string before = listing();
  // Escapes include up one level, up through a subfolder, absolute, the parent itself, and
  // backslash forms. Their doubled escapes reach the script as single backslashes.
  const char* escapes[] = {"../x", "a/../../x", "/x", "..", "a\\\\..\\\\..\\\\x", "../d", "\\\\x"};
  for (const char* e : escapes) {
    std::string p = std::string("'") + e + "'";
    // Every path-taking method is tried with the escape, including both the source and the target
    // of rename.
    const std::string falseCalls[] = {"fs.exists(" + p + ")", "fs.makeDir(" + p + ")", "fs.removeDir(" + p + ")",
                                      "fs.remove(" + p + ")", "fs.rename(" + p + ", 'y')",
                                      "fs.rename('a/keep', " + p + ")"};
    for (const std::string& c : falseCalls) EXPECT_EQ(eval(c), "false") << c;
    // getSize, getFileCount and getFileList give 0, 0 and null instead of failing.
    EXPECT_EQ(eval("fs.getSize(" + p + ")"), "0") << e;
    EXPECT_EQ(eval("fs.getFileCount(" + p + ")"), "0") << e;
    EXPECT_EQ(eval("fs.getFileList(" + p + ")"), "null") << e;
    g_widgetError = {};
    // File refuses the path when it is built, with code 4.
    EXPECT_EQ(eval("new File(widget, " + p + ")"), "<failed>") << e;
    EXPECT_EQ(error(), "4 File() invalid parameter") << e;
  }
  // Full paths over 127 bytes are refused before the port sees them.
  std::string longName(128, 'n');
  EXPECT_EQ(eval("fs.makeDir('" + longName + "')"), "false");
  EXPECT_EQ(eval("new File(widget, '" + longName + "')"), "<failed>");
  // Nothing outside changed, the outside file kept its text, and the inside file is intact.
  EXPECT_EQ(listing(), before);
  EXPECT_EQ(hs_test::readFile(parent + "/x"), "outside");
  EXPECT_EQ(hs_test::readFile(folder_ + "/a/keep"), "k");
}

TEST_F(FileScript, OpenReadWrite) {
  begin("var f = new File(widget, 'n.txt'); var r = new File(widget, 'missing.txt');");
  put("ten.txt", "0123456789");
  // Opening a missing file for reading fails without creating it.
  EXPECT_EQ(eval("r.open('R')"), "false");
  EXPECT_FALSE(std::filesystem::exists(folder_ + "/missing.txt"));
  // "RW" makes a missing file; a second open keeps the first.
  EXPECT_EQ(eval("f.open('RW') && f.open('R')"), "true");
  // A count of 10 on a 3-byte string still returns true and writes only 'def'. An empty write
  // gives false, and tell gives 6 after 3 + 3 bytes.
  EXPECT_EQ(eval("[f.write('abc', 3), f.write('def', 10), f.write('', 0), f.tell()].join()"), "true,true,false,6");
  EXPECT_EQ(eval("f.seek(1, 'SET') && f.read(2)"), "bc");
  // Seeking -1 from END lands on the last byte.
  EXPECT_EQ(eval("f.seek(-1, 'END') && f.read(100)"), "f");
  // The second close finds nothing open and gives false.
  EXPECT_EQ(eval("f.close() + ' ' + f.close()"), "true false");
  EXPECT_EQ(hs_test::readFile(folder_ + "/n.txt"), "abcdef");
  // "W" appends.
  EXPECT_EQ(eval("f.open('W') && f.write('gh', 2) && f.close()"), "true");
  EXPECT_EQ(hs_test::readFile(folder_ + "/n.txt"), "abcdefgh");
  // A read asks for no more than the file holds: -1 reads the rest.
  EXPECT_EQ(eval("var t = new File(widget, 'ten.txt'); t.open('R') && t.read(100)"), "0123456789");
  EXPECT_EQ(eval("t.seek(4, 'SET') && t.read(-1)"), "456789");
  // At the end of the file a read gives the empty string, not null.
  EXPECT_EQ(eval("t.read(5)"), "");
  // Not enough space: the message is the missing byte count.
  ASSERT_EQ(HsProfileSet("store.free", "3"), 0);
  g_widgetError = {};
  EXPECT_EQ(eval("f.open('W'); f.write('0123456789', 10)"), "<failed>");
  EXPECT_EQ(error(), "8 7");
  EXPECT_EQ(hs_test::readFile(folder_ + "/n.txt"), "abcdefgh");
}

TEST_F(FileScript, CopiesBinaryFileInPieces) {
  begin("var done = false;");
  std::string original = folder_ + "/random.bin";
  // Writes 1500 random bytes with the configured Python.
  ASSERT_EQ(hs_test::run(std::string(VARN_PYTHON) + " -c \"import os,sys; open(sys.argv[1],'wb').write(os.urandom(1500))\" '" +
                         original + "'"),
            0);
  // Copies 100 bytes at a time, 15 reads in all, stopping when read gives null or an empty string.
  // ok stays true only if every write did.
  EXPECT_EQ(eval("var a = new File(widget, 'random.bin'), b = new File(widget, 'copy.bin');"
                 "a.open('R'); b.open('RW'); var ok = true;"
                 "for (var s = a.read(100); s && s.length; s = a.read(100)) ok = b.write(s, s.length) && ok;"
                 "a.close() && b.close() && ok"),
            "true");
  // cmp exits with 0 only when the copy matches byte for byte.
  EXPECT_EQ(hs_test::run("cmp '" + original + "' '" + folder_ + "/copy.bin'"), 0);
  // A piece that begins with a NUL byte is written as it is.
  EXPECT_EQ(eval("var z = new File(widget, 'zero.bin'); z.open('RW') && z.write('\\0ab', 3) && z.close()"), "true");
  EXPECT_EQ(hs_test::readFile(folder_ + "/zero.bin"), std::string("\0ab", 3));
}

}  // namespace
