// The widget file port on a fresh handset: area mapping, modes, result codes, listings and trees.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "varn_fs.h"
#include "wpfile.h"

namespace {

// Area 1 maps under "/", 2 under the shared folder, 3 under the system folder and 4 under
// "/abspath/". Any other area leaves the path as it is. ".." as a whole part is refused after
// either separator, but "..b" and "b.." are ordinary names.
TEST(WpfileMap, AreasAndRefusals) {
  const std::string long247(247, 'n');  // "/abspath/" and it: 256 characters
  const struct {
    const char* path;
    int area;
    const char* mapped;  // null: refused
  } cases[] = {
      {"db/a.dat", 1, "/db/a.dat"},
      {"db/a.dat", 2, "/abspath/VARN/shared/db/a.dat"},
      {"db/a.dat", 3, "/abspath/VARN/system/db/a.dat"},
      {"db/a.dat", 4, "/abspath/db/a.dat"},
      {"db/a.dat", 0, "db/a.dat"},
      {"db/a.dat", 9, "db/a.dat"},
      {"../a", 1, "/a"},  // only the leading run of '/' and '.' goes
      {"/./../.", 2, "/abspath/VARN/shared/"},
      {"", 3, "/abspath/VARN/system/"},
      {"a/../b", 1, nullptr},
      {"a/..", 2, nullptr},
      {"a\\..\\b", 3, nullptr},
      {"a/..b/c", 1, "/a/..b/c"},
      {"a/../b", 4, "/abspath/a/../b"},  // the absolute area stays absolute
      {"a/b..", 3, "/abspath/VARN/system/a/b.."},
  };
  for (const auto& c : cases) {
    const char* got = wpfile_map_path(c.path, c.area);
    if (c.mapped)
      EXPECT_STREQ(got, c.mapped) << c.path << " " << c.area;
    else
      EXPECT_EQ(got, nullptr) << c.path << " " << c.area;
  }
  // 255 characters fit; one more is refused, never cut.
  EXPECT_NE(wpfile_map_path((std::string(254, 'x')).c_str(), 1), nullptr);
  EXPECT_EQ(wpfile_map_path((std::string(255, 'x')).c_str(), 1), nullptr);
  // "/abspath/" is nine characters, so 247 more make 256 and are refused.
  EXPECT_EQ(wpfile_map_path(long247.c_str(), 4), nullptr);
  EXPECT_EQ(wpfile_open(std::string(300, 'x').c_str(), 1, 1), -9);
  // Open refuses this area-4 path with -9, even though area-4 mapping leaves ".." in place.
  EXPECT_EQ(wpfile_open("a/../../x", 4, 2), -9);
}

// The handset takes its root once per process: the tests share one, and each
// begins with an empty folder "w" of the shared area.
class RootEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { hs_test::makeProcessRoot("wpfile_test"); }
};
// Registers the environment at startup, so the process root exists before any test.
const auto* const g_rootEnvironment = ::testing::AddGlobalTestEnvironment(new RootEnvironment);

class Wpfile : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = HsRoot();
    // The result is not checked, since the shared folder may already be there.
    TFS_Mkdir("/shared/");
    std::error_code ec;
    // The error code keeps a missing folder from throwing; "w" must then be newly made.
    std::filesystem::remove_all(host("/shared/w"), ec);
    ASSERT_EQ(TFS_Mkdir("/shared/w"), 1);
  }
  // Turns a virtual path into its native path through the file system, then places it under
  // root/fs on the host.
  std::string host(const char* virtualPath) {
    char native[300];
    EXPECT_EQ(TFS_GetSystemAbsPath(virtualPath, native, sizeof native), 1) << virtualPath;
    return root_ + "/fs" + native;
  }
  void put(const char* path, const std::string& bytes) {
    int h = wpfile_open(path, WPFILE_WRITE, WPFILE_AREA_SHARED);
    ASSERT_GT(h, 0) << path;
    // Skipped for empty contents, since a zero-length write gives -9.
    if (!bytes.empty()) {
      EXPECT_EQ(wpfile_write(h, bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
    }
    EXPECT_EQ(wpfile_close(h), 0);
  }
  std::string root_;
};

TEST_F(Wpfile, ModesHandlesAndResults) {
  // Mode 3 gives -9, a null path gives -3 and reading a missing file gives -1.
  EXPECT_EQ(wpfile_open("w/a.dat", 3, WPFILE_AREA_SHARED), -9);
  EXPECT_EQ(wpfile_open(nullptr, 1, WPFILE_AREA_SHARED), -3);
  EXPECT_EQ(wpfile_open("w/missing", WPFILE_READ, WPFILE_AREA_SHARED), -1);
  // Mode 8 creates a missing file, then updates it in place.
  int h = wpfile_open("w/a.dat", WPFILE_UPDATE, WPFILE_AREA_SHARED);
  ASSERT_GT(h, 0);
  EXPECT_EQ(wpfile_write(h, "0123456789", 10), 10);
  // Whence 0 counts from the start and whence 2 from the end, so "AB" overwrites bytes 2 and 3.
  EXPECT_EQ(wpfile_seek(h, 2, 0), 2);
  EXPECT_EQ(wpfile_write(h, "AB", 2), 2);
  EXPECT_EQ(wpfile_seek(h, 0, 2), 10);
  EXPECT_EQ(wpfile_seek(h, 0, 3), -9);
  EXPECT_EQ(wpfile_write(h, "x", 0), -9);
  EXPECT_EQ(wpfile_close(h), 0);
  EXPECT_EQ(hs_test::readFile(host("/shared/w/a.dat")), "01AB456789");
  // Reopening in update mode keeps the contents, so the first four bytes read back as "01AB".
  h = wpfile_open("w/a.dat", WPFILE_UPDATE, WPFILE_AREA_SHARED);
  char buf[16] = {};
  EXPECT_EQ(wpfile_read(h, buf, 4), 4);
  EXPECT_STREQ(buf, "01AB");
  EXPECT_EQ(wpfile_read(h, nullptr, 4), -9);
  EXPECT_EQ(wpfile_read(h, buf, -1), -9);
  EXPECT_EQ(wpfile_close(h), 0);
  EXPECT_EQ(wpfile_close(h), -2);  // handed back already
  // A handle that was never handed out gives -2 as well.
  EXPECT_EQ(wpfile_read(-4, buf, 1), -2);
  h = wpfile_open("w/a.dat", WPFILE_APPEND, WPFILE_AREA_SHARED);
  EXPECT_EQ(wpfile_write(h, "!", 1), 1);
  EXPECT_EQ(wpfile_close(h), 0);
  EXPECT_EQ(wpfile_get_size("w/a.dat", WPFILE_AREA_SHARED), 11);
  // A missing file gives -3 here, not -1.
  EXPECT_EQ(wpfile_get_size("w/none", WPFILE_AREA_SHARED), -3);

  WpFileStat st{};
  st.reserved = 77;
  EXPECT_EQ(wpfile_stat("w/a.dat", &st, WPFILE_AREA_SHARED), 0);
  // The reserved field is left as the caller set it.
  EXPECT_EQ(st.reserved, 77u);
  EXPECT_EQ(st.size, 11);
  EXPECT_NE(st.modified, 0u);
  EXPECT_EQ(st.changed, st.modified);
  EXPECT_EQ(wpfile_stat("w/a.dat", nullptr, WPFILE_AREA_SHARED), -1);

  // Rename reports success as 1; the others as 0.
  EXPECT_EQ(wpfile_rename("w/a.dat", "w/b.dat", WPFILE_AREA_SHARED), 1);
  // Exists gives 0 when the file is there and -1 when it is not.
  EXPECT_EQ(wpfile_exists("w/b.dat", WPFILE_AREA_SHARED), 0);
  EXPECT_EQ(wpfile_exists("w/a.dat", WPFILE_AREA_SHARED), -1);
  EXPECT_EQ(wpfile_rename("w/a.dat", "w/c.dat", WPFILE_AREA_SHARED), -1);
  EXPECT_EQ(wpfile_remove("w/b.dat", WPFILE_AREA_SHARED), 0);
  EXPECT_EQ(wpfile_remove("w/b.dat", WPFILE_AREA_SHARED), -1);
  EXPECT_EQ(wpfile_mkdir("w/d", WPFILE_AREA_SHARED), 0);
  EXPECT_EQ(wpfile_mkdir("w/d", WPFILE_AREA_SHARED), -1);
  EXPECT_EQ(wpfile_is_dir("w/d", WPFILE_AREA_SHARED), 1);
  EXPECT_EQ(wpfile_is_dir("w/missing", WPFILE_AREA_SHARED), 0);  // missing is no directory
  put("w/d/f", "x");
  EXPECT_EQ(wpfile_is_dir("w/d/f", WPFILE_AREA_SHARED), 0);
  EXPECT_EQ(wpfile_rmdir("w/d", WPFILE_AREA_SHARED), -1);  // not empty
  EXPECT_EQ(wpfile_count("w/d", WPFILE_AREA_SHARED), 1);
  // A missing folder gives -28.
  EXPECT_EQ(wpfile_count("w/none", WPFILE_AREA_SHARED), -28);
  EXPECT_EQ(wpfile_not_supported(), -16);
  EXPECT_EQ(wpfile_is_kept("anything"), 1);
  EXPECT_GT(wpfile_get_free_space(), 0);
  WpVolumeInfo v{};
  EXPECT_EQ(wpfile_get_volume_info(&v), 0);
  // Used and free space add up to the total.
  EXPECT_EQ(v.used + v.free, v.total);
}

TEST_F(Wpfile, AreaZeroIsAbsoluteWhereFilesChange) {
  // The same file through area 0 and area 4; listings take area 0 as no prefix.
  int h = wpfile_open("VARN/shared/w/z.txt", WPFILE_WRITE, WPFILE_AREA_NONE);
  ASSERT_GT(h, 0);
  EXPECT_EQ(wpfile_write(h, "zz", 2), 2);
  EXPECT_EQ(wpfile_close(h), 0);
  EXPECT_EQ(wpfile_get_size("VARN/shared/w/z.txt", WPFILE_AREA_ABS), 2);
  EXPECT_EQ(wpfile_exists("/shared/w/z.txt", WPFILE_AREA_NONE), -1);  // "shared/w/z.txt": the program's own folder
  EXPECT_EQ(wpfile_exists("/abspath/VARN/shared/w/z.txt", WPFILE_AREA_NONE), -1);  // leading '/' removed
  EXPECT_EQ(wpfile_exists("w/z.txt", WPFILE_AREA_SHARED), 0);
}

TEST_F(Wpfile, ListingsAndTrees) {
  char list[64];
  std::memset(list, 'x', sizeof list);
  // A missing folder lists as empty, two NUL bytes, with result 0.
  EXPECT_EQ(wpfile_list("w/none", list, sizeof list, WPFILE_AREA_SHARED), 0);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[1], 0);
  // A 1-byte buffer gives -1.
  EXPECT_EQ(wpfile_list("w", list, 1, WPFILE_AREA_SHARED), -1);
  ASSERT_EQ(wpfile_mkdir("w/t", WPFILE_AREA_SHARED), 0);
  put("w/t/ten", "0123456789");
  ASSERT_EQ(wpfile_mkdir("w/t/sub", WPFILE_AREA_SHARED), 0);
  put("w/t/sub/five", "01234");
  put("w/t/seven", "0123456");
  // 10 + 5 + 7 = 22 bytes, counting the subfolder's file; a trailing slash gives the same total.
  EXPECT_EQ(wpfile_get_tree_size("w/t", WPFILE_AREA_SHARED), 22);
  EXPECT_EQ(wpfile_get_tree_size("w/t/", WPFILE_AREA_SHARED), 22);
  EXPECT_EQ(wpfile_get_tree_size(nullptr, WPFILE_AREA_SHARED), -3);
  // Six bytes cannot hold the listing, which gives -18.
  EXPECT_EQ(wpfile_list("w/t", list, 6, WPFILE_AREA_SHARED), -18);
  ASSERT_EQ(wpfile_list("w/t", list, sizeof list, WPFILE_AREA_SHARED), 0);
  int names = 0;
  // Names are NUL-separated and end at an empty name: ten, sub and seven.
  for (const char* n = list; *n; n += std::strlen(n) + 1) ++names;
  EXPECT_EQ(names, 3);

  // Entry paths of 64 bytes or more are refused, not cut.
  std::string deepName(60, 'd');
  ASSERT_EQ(wpfile_mkdir(("w/t/" + deepName).c_str(), WPFILE_AREA_SHARED), 0);
  EXPECT_LT(wpfile_get_tree_size("w/t", WPFILE_AREA_SHARED), 0);

  // Many entries: the listing buffer grows.
  ASSERT_EQ(wpfile_mkdir("w/many", WPFILE_AREA_SHARED), 0);
  for (int i = 0; i < 300; ++i) put(("w/many/entry-with-a-long-name-" + std::to_string(i)).c_str(), "ab");
  // 300 files of two bytes each make 600.
  EXPECT_EQ(wpfile_get_tree_size("w/many", WPFILE_AREA_SHARED), 600);

  EXPECT_EQ(wpfile_remove_tree("w/t", WPFILE_AREA_SHARED), 0);
  EXPECT_EQ(wpfile_exists("w/t", WPFILE_AREA_SHARED), -1);
  EXPECT_EQ(wpfile_remove_tree("w/many", WPFILE_AREA_SHARED), 0);
  // ".." is refused here too, and the shared folder "w" stays in place.
  EXPECT_EQ(wpfile_remove_tree("w/../w", WPFILE_AREA_SHARED), -9);
  EXPECT_EQ(wpfile_exists("w", WPFILE_AREA_SHARED), 0);
}

}  // namespace
