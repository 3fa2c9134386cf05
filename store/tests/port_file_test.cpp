// The file seam on a fresh handset root: open modes, the handle checks, sizes,
// the shared area and the removal of a tree whose listing outgrows the first buffer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "handset_testkit.h"
#include "qvlstd.h"
#include "store_test_support.h"
#include "varn_fs.h"

namespace {

namespace fs = std::filesystem;

std::string readAll(const char* path, int area = 1) {
  int f = QVLStd_fopen(path, QVLSTD_READ, area);
  if (f < 0) return "open " + std::to_string(f);
  char buffer[256] = {};
  int n = QVLStd_fread(f, buffer, sizeof buffer);
  EXPECT_EQ(QVLStd_fclose(f), 0);
  return std::string(buffer, n > 0 ? n : 0);
}

void writeWith(const char* path, int mode, const std::string& text) {
  int f = QVLStd_fopen(path, mode, 1);
  ASSERT_GE(f, 0) << path << " mode " << mode;
  ASSERT_EQ(QVLStd_fwrite(f, text.data(), static_cast<int>(text.size())), static_cast<int>(text.size()));
  ASSERT_EQ(QVLStd_fclose(f), 0);
}

TEST(StorePortFile, OpenModes) {
  std::string home = store_test::makeRootWithHome();
  EXPECT_EQ(QVLStd_fopen("missing.dat", QVLSTD_READ, 1), -1);
  writeWith("a.dat", QVLSTD_WRITE, "hello");
  EXPECT_EQ(readAll("a.dat"), "hello");
  writeWith("a.dat", QVLSTD_CREATE, "hi");  // emptied first
  EXPECT_EQ(readAll("a.dat"), "hi");
  // Mode 8 on a missing file creates it for appending; on an existing one it writes from the start.
  writeWith("b.dat", QVLSTD_UPDATE, "abc");
  EXPECT_EQ(readAll("b.dat"), "abc");
  writeWith("b.dat", QVLSTD_UPDATE, "X");
  EXPECT_EQ(readAll("b.dat"), "Xbc");
  int f = QVLStd_fopen("b.dat", QVLSTD_UPDATE, 1);
  ASSERT_GE(f, 0);
  EXPECT_EQ(QVLStd_fseek(f, 0, 2), 1);  // the platform's own success
  EXPECT_EQ(QVLStd_fwrite(f, "d", 1), 1);
  EXPECT_EQ(QVLStd_fseek(f, 1, 0), 1);
  char two[2];
  EXPECT_EQ(QVLStd_fread(f, two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "bc");
  EXPECT_EQ(QVLStd_fclose(f), 0);
  EXPECT_EQ(readAll("b.dat"), "Xbcd");
  // What the host sees is what was written, in the home folder.
  EXPECT_EQ(hs_test::readFile(home + "/b.dat"), "Xbcd");
  // Refusals.
  const struct {
    int got, expected;
    const char* what;
  } refusals[] = {
      {QVLStd_fopen("c.dat", 3, 1), -9, "mode 3"},
      {QVLStd_fopen("c.dat", 0, 1), -9, "mode 0"},
      {QVLStd_fopen(nullptr, 1, 1), -3, "null path"},
      {QVLStd_fopen(std::string(256, 'n').c_str(), 2, 1), -9, "path over 255"},
      {QVLStd_fopen(std::string(248, 'n').c_str(), 2, 2), -9, "path over 255 with the shared prefix"},
      {QVLStd_fclose(-1), -2, "close -1"},
      {QVLStd_fclose(4000), -2, "close of a handle never given"},
      {QVLStd_fread(-1, two, 1), -2, "read -1"},
      {QVLStd_fwrite(-1, "x", 1), -2, "write -1"},
      {QVLStd_fseek(-1, 0, 0), -2, "seek -1"},
  };
  for (const auto& r : refusals) EXPECT_EQ(r.got, r.expected) << r.what;
  f = QVLStd_fopen("a.dat", QVLSTD_READ, 1);
  ASSERT_GE(f, 0);
  EXPECT_EQ(QVLStd_fread(f, nullptr, 1), -9);
  EXPECT_EQ(QVLStd_fread(f, two, -1), -9);
  EXPECT_EQ(QVLStd_fwrite(f, nullptr, 1), -9);
  EXPECT_EQ(QVLStd_fwrite(f, "x", 0), -9);
  EXPECT_EQ(QVLStd_fseek(f, 0, 3), -9);
  EXPECT_EQ(QVLStd_fseek(f, 0, -1), -9);
  EXPECT_EQ(QVLStd_fclose(f), 0);
  EXPECT_EQ(QVLStd_fclose(f), -2);  // closed once only
}

TEST(StorePortFile, SizesAccessFoldersAndTheSharedArea) {
  std::string home = store_test::makeRootWithHome();
  writeWith("s.dat", QVLSTD_WRITE, "12345");
  EXPECT_EQ(QVLStd_mkdir("dir", 1), 0);
  EXPECT_TRUE(fs::is_directory(home + "/dir"));
  const struct {
    const char* path;
    int size, access;
  } cases[] = {{"s.dat", 5, 0}, {"missing", -3, -28}};
  for (const auto& c : cases) {
    EXPECT_EQ(QVLStd_getFileSize(c.path, 1), c.size) << c.path;
    EXPECT_EQ(QVLStd_access(c.path, 1), c.access) << c.path;
  }
  EXPECT_EQ(QVLStd_getFileSize("dir", 1), -1);
  // A folder is open for reading as the platform's open says.
  TfsFileHandle* platformOpen = TFS_Fopen("dir", "rb");
  if (platformOpen) TFS_Fclose(platformOpen);
  EXPECT_EQ(QVLStd_access("dir", 1), platformOpen ? 0 : -28);
  EXPECT_EQ(QVLStd_getFileSize(nullptr, 1), -3);
  EXPECT_EQ(QVLStd_access(nullptr, 1), -3);
  EXPECT_EQ(QVLStd_remove(nullptr, 1), -3);
  EXPECT_EQ(QVLStd_mkdir(nullptr, 1), -3);
  EXPECT_EQ(QVLStd_rmdir(nullptr, 1), -3);
  EXPECT_EQ(QVLStd_countFiles(nullptr, 1), -3);
  EXPECT_EQ(QVLStd_countFiles("nofolder", 1), -28);
  EXPECT_EQ(QVLStd_countFiles("", 1), 2);
  char list[64];
  EXPECT_EQ(QVLStd_listFolder(nullptr, list, sizeof list, 1), -3);
  EXPECT_EQ(QVLStd_listFolder("", nullptr, 64, 1), -1);
  EXPECT_EQ(QVLStd_listFolder("", list, -1, 1), -18);
  EXPECT_EQ(QVLStd_listFolder("", list, 3, 1), -18);
  EXPECT_EQ(QVLStd_remove("s.dat", 1), 0);
  EXPECT_EQ(QVLStd_remove("s.dat", 1), -1);
  EXPECT_EQ(QVLStd_rmdir("dir", 1), 1);  // the platform's own answer
  EXPECT_EQ(QVLStd_rmdir("dir", 1), -1);
  // The shared area.
  int f = QVLStd_fopen("shared.dat", QVLSTD_WRITE, 2);
  ASSERT_GE(f, 0);
  EXPECT_EQ(QVLStd_fwrite(f, "sh", 2), 2);
  EXPECT_EQ(QVLStd_fclose(f), 0);
  std::string shared = store_test::hostPath("/shared/shared.dat");
  EXPECT_EQ(hs_test::readFile(shared), "sh");
  EXPECT_EQ(QVLStd_access("shared.dat", 1), -28);
  EXPECT_EQ(QVLStd_getFileSize("shared.dat", 2), 2);
  EXPECT_GT(QVLStd_getFreeSpace(), 0u);
}

TEST(StorePortFile, RemoveTreeOfAFolderWhoseListingOutgrowsTheFirstBuffers) {
  std::string home = store_test::makeRootWithHome();
  // 400 names of 120 characters: a listing of about 48 KB, read after three doublings of 10240 bytes.
  fs::create_directories(home + "/cache/sub/deeper");
  for (int i = 0; i < 400; ++i) {
    std::string name = std::to_string(i) + std::string(120 - std::to_string(i).size(), 'f');
    std::ofstream(home + "/cache/" + name) << i;
  }
  std::ofstream(home + "/cache/sub/one.png") << "png";
  std::ofstream(home + "/cache/sub/deeper/two.png") << "png";
  std::ofstream(home + "/keep.dat") << "keep";
  EXPECT_EQ(QVLStd_countFiles("cache", 1), 401);
  EXPECT_EQ(QVLStd_removeTree("cache", 1), 0);
  EXPECT_FALSE(fs::exists(home + "/cache"));
  EXPECT_TRUE(fs::exists(home + "/keep.dat"));
  // An empty folder goes as well; a missing one fails; a null path is refused.
  fs::create_directories(home + "/empty");
  EXPECT_EQ(QVLStd_removeTree("empty", 1), 0);
  EXPECT_FALSE(fs::exists(home + "/empty"));
  EXPECT_EQ(QVLStd_removeTree("empty", 1), -1);
  EXPECT_EQ(QVLStd_removeTree(nullptr, 1), -3);
}

}  // namespace
