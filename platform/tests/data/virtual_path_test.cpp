// The virtual path resolver, and the file API on a fresh handset.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "handset_testkit.h"
#include "varn_fs.h"
#include "virtual_path.h"

namespace {

// Fixed answers replace the registry, so the resolver's rules can be checked without a handset.
class FixedLookups : public varn::PathLookups {
 public:
  // The home is given with a backslash, and it comes out as /VARN in the results.
  std::string home = "\\VARN";
  std::string storage = "Storage Card";
  std::string card = "SD Card";
  std::string app = "/VARN/app/m100s00302/";
  std::string platformHome() const override { return home; }
  std::string storagePath() const override { return storage; }
  std::string storageCardFolder() const override { return card; }
  std::string applicationHome() const override { return app; }
};

// The check requires success to give a non-empty path and failure an empty one, so every refusal
// below reads as "".
std::string resolve(const char* path, const varn::PathLookups& lookups) {
  char out[varn::kNativePathSize];
  bool ok = varn::resolveVirtualPath(path, out, lookups);
  EXPECT_EQ(ok, out[0] != 0) << path;
  return out;
}

TEST(VirtualPath, ResolvesEachArea) {
  FixedLookups l;
  const struct {
    const char* path;
    const char* native;
  } cases[] = {
      {"/VARN/system/x", "/VARN/system/x"},
      {"\\VARN\\system\\x", "/VARN/app/m100s00302/\\VARN\\system\\x"},
      {"/abspath/Windows/a.txt", "/Windows/a.txt"},
      {"/abspath/", "/"},
      {"/abspath/../../etc/x", "/../../etc/x"},  // a native path is its job
      {"/extmem/a.mp3", "/SD Card/a.mp3"},
      {"/extmem/", "/SD Card/"},
      {"/contents/a/b", "/Storage Card/Program Files/VARN/contents/a/b"},
      {"/contents/extend/x", "/Storage Card/Program Files/VARN/contents/extend/x"},
      {"/shared/a.txt", "/VARN/shared/a.txt"},
      {"/system/db/x", "/VARN/system/db/x"},
      {"/system", "/VARN/app/m100s00302/system"},
      {"/shared", "/VARN/app/m100s00302/shared"},
      {"/data/a.txt", "/VARN/app/m100s00302/data/a.txt"},
      {"./data/a.txt", "/VARN/app/m100s00302/data/a.txt"},
      {"data/a.txt", "/VARN/app/m100s00302/data/a.txt"},
      {"/", "/VARN/app/m100s00302/"},
      {"", "/VARN/app/m100s00302/"},
      {"./", "/VARN/app/m100s00302/"},
      {".", ""},
      {"..", ""},
      {".x", ""},
      {"../x", ""},
      // ".." inside an area is fine; out of it is refused.
      {"/shared/a/../b", "/VARN/shared/a/../b"},
      {"/shared/../x", ""},
      {"/shared/../../x", ""},
      {"/shared/a/../../x", ""},
      {"/shared/a/..\\..\\x", ""},
      {"/system/./../x", ""},
      {"/contents/../../../Windows/x", ""},
      {"/extmem/../Windows/x", ""},
      {"/VARN/../Windows/x", ""},
      {"data/../../x", ""},
      {"data/../x", "/VARN/app/m100s00302/data/../x"},
      {"./../x", ""},
      {"/..", ""},
  };
  // A leading dot is accepted only as "./". The paths ".", "..", ".x" and "../x" are all refused.
  // A ".." that climbs above an area's base is refused wherever it appears.
  for (const auto& c : cases) EXPECT_EQ(resolve(c.path, l), c.native) << c.path;
}

TEST(VirtualPath, MissingValuesAndLimits) {
  FixedLookups l;
  l.storage = "";
  l.card = "";
  // An empty storage or card name leaves a double slash: the name's place stays, with nothing in
  // it.
  EXPECT_EQ(resolve("/contents/a", l), "//Program Files/VARN/contents/a");
  EXPECT_EQ(resolve("/extmem/a", l), "//a");
  std::string longName(246, 'n');  // "/VARN/shared/" and it: 259 bytes
  EXPECT_EQ(resolve(("/shared/" + longName).c_str(), l), "/VARN/shared/" + longName);
  // 259 bytes plus the terminator fit, but five more bytes are refused whole and not cut short.
  EXPECT_EQ(resolve(("/shared/" + longName + "/more").c_str(), l), "");
  // A home of 128 characters is refused, so even a short path below it fails.
  l.home = "\\" + std::string(127, 'h');
  EXPECT_EQ(resolve("/shared/a", l), "");
}

TEST(VirtualPath, ReadsTheRegistryOfTheHandset) {
  // The default handset maps the home to the root, the storage to "My Storage" and the card to
  // "Storage Card".
  hs_test::makeRoot();
  char out[varn::kNativePathSize];
  ASSERT_EQ(TFS_GetSystemAbsPath("/shared/a", out, sizeof out), 1);
  EXPECT_STREQ(out, "/VARN/shared/a");
  ASSERT_EQ(TFS_GetSystemAbsPath("/contents/b", out, sizeof out), 1);
  EXPECT_STREQ(out, "/My Storage/Program Files/VARN/contents/b");
  ASSERT_EQ(TFS_GetSystemAbsPath("/extmem/c", out, sizeof out), 1);
  EXPECT_STREQ(out, "/Storage Card/c");
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\VARN' PATH sz '\\Apps'"), 0);
  ASSERT_EQ(TFS_GetSystemAbsPath("/system/d", out, sizeof out), 1);
  EXPECT_STREQ(out, "/Apps/VARN/system/d");
  // "/Apps/VARN/system/d" is 19 characters and needs 20 bytes with its NUL, so a size of 19 gives
  // -18.
  EXPECT_EQ(TFS_GetSystemAbsPath("/system/d", out, 19), -18);
  // A null output buffer gives -9 before the size is looked at.
  EXPECT_EQ(TFS_GetSystemAbsPath("/system/d", nullptr, 19), -9);
  EXPECT_EQ(TFS_GetSystemAbsPath("../d", out, sizeof out), -1);
  // Values too long for their place are refused, never read as missing
  // (which would put the paths below the default home or storage).
  const struct {
    const char* value;
    const char* path;
  } tooLong[] = {
      {"StoragePath", "/contents/d"},
      {"PATH", "/system/d"},  // last: a refused home refuses every path
  };
  for (const auto& c : tooLong) {
    // A 600-character value is set for one registry entry at a time.
    std::string set = std::string("reg set 'HKLM\\Software\\Morvane\\VARN' ") + c.value + " sz '" +
                      std::string(600, 'v') + "'";
    ASSERT_EQ(hs_test::ctl(set), 0) << c.value;
    EXPECT_EQ(TFS_GetSystemAbsPath(c.path, out, sizeof out), -1) << c.value;
  }
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    // TFS_Mkdir makes only /shared/t, so its parent is made on the host first.
    ASSERT_EQ(std::system(("mkdir -p '" + host("/VARN/shared") + "'").c_str()), 0);
    ASSERT_EQ(TFS_Mkdir("/shared/t"), 1);
  }
  // A handset path maps to a host file below root/fs.
  std::string host(const std::string& handsetPath) { return root_ + "/fs" + handsetPath; }
  void write(const char* path, const std::string& text) {
    TfsFileHandle* f = TFS_Fopen(path, "wb");
    ASSERT_NE(f, nullptr) << path;
    EXPECT_EQ(TFS_Fwrite(text.data(), 1, text.size(), f), static_cast<int>(text.size()));
    EXPECT_EQ(TFS_Fclose(f), 1);
  }
  std::string root_;
};

TEST_F(Files, StreamsLandInsideTheHandset) {
  write("/shared/t/a.txt", "hello\nworld\n");
  EXPECT_EQ(hs_test::readFile(host("/VARN/shared/t/a.txt")), "hello\nworld\n");
  TfsFileHandle* f = TFS_Fopen("/shared/t/a.txt", "rb");
  ASSERT_NE(f, nullptr);
  char line[16];
  EXPECT_STREQ(TFS_Fgets(line, sizeof line, f), "hello\n");
  EXPECT_EQ(TFS_Getc(f), 'w');
  // The position is 7: "hello\n" is 6 bytes and getc read one more.
  EXPECT_EQ(TFS_Ftell(f), 7);
  // A whence of 3 is refused, and the position does not move.
  EXPECT_EQ(TFS_Fseek(f, 3, 3), -1);
  EXPECT_EQ(TFS_Ftell(f), 7);
  EXPECT_EQ(TFS_Fseek(f, 0x100000000ll + 1, 0), 1);  // the low 32 bits count
  EXPECT_EQ(TFS_Getc(f), 'e');
  // A whence of 2 seeks from the end, so the next getc gives -1 and sets end-of-file.
  EXPECT_EQ(TFS_Fseek(f, 0, 2), 1);
  EXPECT_EQ(TFS_Getc(f), -1);
  EXPECT_NE(TFS_FEOF(f), 0);
  TFS_Clearerr(f);
  EXPECT_EQ(TFS_FEOF(f), 0);
  EXPECT_EQ(TFS_Fclose(f), 1);

  EXPECT_EQ(TFS_Fopen("/shared/../../x", "wb"), nullptr);
  EXPECT_EQ(TFS_Fopen("/shared/t/missing", "rb"), nullptr);
  // With a null handle, Fread gives 0 items and the other calls give -1.
  EXPECT_EQ(TFS_Fclose(nullptr), -1);
  EXPECT_EQ(TFS_Fread(line, 1, 1, nullptr), 0u);
  EXPECT_EQ(TFS_Fwrite(line, 1, 1, nullptr), -1);
  EXPECT_EQ(TFS_Fflush(nullptr), -1);
  EXPECT_EQ(TFS_Ftell(nullptr), -1);
}

TEST_F(Files, AWriteThatCannotLandIsAFailure) {
  // A file of the handset that takes no bytes: what the stream buffered is lost at the close.
  ASSERT_EQ(symlink("/dev/full", host("/VARN/shared/t/full").c_str()), 0);
  // The link points to /dev/full, where every write fails because there is no space.
  TfsFileHandle* f = TFS_Fopen("/shared/t/full", "wb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(TFS_Fwrite("0123456789", 1, 10, f), 10);  // buffered
  // The flush at close fails, so the buffered bytes are reported as lost.
  EXPECT_EQ(TFS_Fclose(f), -1);
}

TEST_F(Files, TruncateKeepsWhatTheLengthKeeps) {
  write("/shared/t/a.txt", "0123456789");
  EXPECT_EQ(TFS_Truncate("/shared/t/a.txt", 4), 1);
  EXPECT_EQ(hs_test::readFile(host("/VARN/shared/t/a.txt")), "0123");
  // Growing the file pads it with zero bytes.
  EXPECT_EQ(TFS_Truncate("/shared/t/a.txt", 6), 1);
  EXPECT_EQ(hs_test::readFile(host("/VARN/shared/t/a.txt")), std::string("0123\0\0", 6));
  // A missing file is created at the asked length.
  EXPECT_EQ(TFS_Truncate("/shared/t/new.txt", 3), 1);
  EXPECT_EQ(TFS_GetFileSize("/shared/t/new.txt"), 3);
  // A negative length gives -1.
  EXPECT_EQ(TFS_Truncate("/shared/t/a.txt", -1), -1);
}

TEST_F(Files, ASizeOfAllOnesIsASizeNotAFailure) {
  write("/shared/t/big", "");
  ASSERT_EQ(::truncate(host("/VARN/shared/t/big").c_str(), 0xFFFFFFFFll), 0);  // sparse: no space taken
  // The all-ones size comes back as the size itself and not as an error value.
  EXPECT_EQ(TFS_GetFileSize("/shared/t/big"), 0xFFFFFFFFll);
}

TEST_F(Files, FoldersListsAndQueries) {
  write("/shared/t/a", "1");
  write("/shared/t/bb", "22");
  ASSERT_EQ(TFS_Mkdir("/shared/t/sub"), 1);
  // Making a folder that already exists gives -1.
  EXPECT_EQ(TFS_Mkdir("/shared/t/sub"), -1);
  // The count includes the subfolder along with the two files.
  EXPECT_EQ(TFS_GetCount("/shared/t"), 3);
  EXPECT_EQ(TFS_GetCount("/shared/none"), -28);
  // An empty folder gives -28, the same as a missing one.
  EXPECT_EQ(TFS_GetCount("/shared/t/sub"), -28);

  char list[32];
  int n = TFS_GetList("/shared/t", list, sizeof list);
  ASSERT_EQ(n, 3);
  std::set<std::string> names;
  // The names end with an extra empty string, which stops the walk.
  for (const char* p = list; *p; p += std::strlen(p) + 1) names.insert(p);
  EXPECT_EQ(names, (std::set<std::string>{"a", "bb", "sub"}));
  // Room for the first name but not the second: the first stays, closed by the final NUL.
  char small[4];
  std::memset(small, 'x', sizeof small);
  // The list that does not fit gives -18.
  EXPECT_EQ(TFS_GetList("/shared/t", small, 4), -18);
  size_t first = std::strlen(small);
  // Directory order is not fixed, so the first name is "a" or "bb". "sub" would leave no room for
  // the final NUL.
  EXPECT_TRUE(first == 1 || first == 2) << small;
  // The byte after the first name's NUL is the list's final NUL.
  EXPECT_EQ(small[first + 1], '\0');

  EXPECT_EQ(TFS_IsDir("/shared/t/sub"), 1);
  EXPECT_EQ(TFS_IsDir("/shared/t/a"), 0);
  EXPECT_EQ(TFS_IsDir("/shared/t/none"), -3);
  EXPECT_EQ(TFS_IsDir(".."), -3);
  EXPECT_EQ(TFS_GetFileSize("/shared/t/bb"), 2);
  EXPECT_EQ(TFS_GetFileSize("/shared/t/none"), -3);
  // File times count 100-nanosecond steps since 1601, and this value is 1970, so any file made now
  // is above it. Selectors 0 and 1 are accepted.
  EXPECT_GT(TFS_GetFileTime("/shared/t/bb", 1), 116444736000000000ull);
  EXPECT_GT(TFS_GetFileTime("/shared/t/bb", 0), 116444736000000000ull);
  // Selector 2, like a missing file, gives 0.
  EXPECT_EQ(TFS_GetFileTime("/shared/t/bb", 2), 0u);
  EXPECT_EQ(TFS_GetFileTime("/shared/t/none", 1), 0u);

  EXPECT_EQ(TFS_Rename("/shared/t/bb", "/shared/t/sub/cc"), 1);
  EXPECT_EQ(TFS_GetFileSize("/shared/t/sub/cc"), 2);
  // A folder that still holds a file cannot be removed.
  EXPECT_EQ(TFS_Rmdir("/shared/t/sub"), -1);
  EXPECT_EQ(TFS_Remove("/shared/t/sub/cc"), 1);
  EXPECT_EQ(TFS_Rmdir("/shared/t/sub"), 1);
  EXPECT_EQ(TFS_Remove("/shared/t/sub/cc"), -1);
  EXPECT_GT(TFS_GetTotalSpace(), 0);
  EXPECT_GE(TFS_GetFreeSpace(), 0);
}

TEST_F(Files, AccessRules) {
  write("/shared/t/ro", "r");
  ASSERT_EQ(chmod(host("/VARN/shared/t/ro").c_str(), 0444), 0);
  EXPECT_EQ(TFS_Access("/shared/t/ro", 6), 1);  // read is enough
  // Mode 2 alone asks for write access and is refused on a read-only file.
  EXPECT_EQ(TFS_Access("/shared/t/ro", 2), -1);
  EXPECT_EQ(TFS_Access("/shared/t/ro", 0), 1);
  // Mode 1 is refused on this file, whose mode is 0444.
  EXPECT_EQ(TFS_Access("/shared/t/ro", 1), -1);
  EXPECT_EQ(TFS_Access("/shared/t/none", 0), -1);
}

}  // namespace
