// libFuzzer target: the resource pack's unpack over any "header.h" and "resources.res" in the home folder of a
// temporary handset root (VARN_HANDSET_ROOT, made by the run script). The first two bytes give the table's length
// (at most 1800), the table follows and the rest is the pack data. Whatever the input, nothing may be written
// outside "resources/": the home folder holds only the two pack files and "resources/" after it, the folders above
// the home folder are as they were, and "resources/" holds plain files only.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "qv_resource_pack.h"
#include "varn_fs.h"

namespace {

namespace fs = std::filesystem;

std::string g_home;
std::set<std::string> g_above[2];

std::set<std::string> names(const fs::path& folder) {
  std::set<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.insert(e.path().filename().string());
  return out;
}

void fail(const std::string& what) {
  std::fprintf(stderr, "written outside resources/: %s\n", what.c_str());
  std::abort();
}

void write(const std::string& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char native[1024] = {};
  if (!std::getenv("VARN_HANDSET_ROOT") || TFS_GetSystemAbsPath("probe", native, sizeof native) != 1) {
    std::fprintf(stderr, "no handset root (VARN_HANDSET_ROOT)\n");
    std::abort();
  }
  std::string home = std::string(std::getenv("VARN_HANDSET_ROOT")) + "/fs" + native;
  for (char& c : home)
    if (c == '\\') c = '/';
  g_home = home.substr(0, home.find_last_of('/'));
  fs::create_directories(g_home + "/resources");
  g_above[0] = names(fs::path(g_home).parent_path());
  g_above[1] = names(fs::path(g_home).parent_path().parent_path());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t tableSize = (data[0] | (data[1] << 8)) % (QVResourcePack::kTableSize + 1);
  data += 2, size -= 2;
  if (tableSize > size) tableSize = size;
  write(g_home + "/header.h", data, tableSize);
  write(g_home + "/resources.res", data + tableSize, size - tableSize);

  QVResourcePack::unpack();

  for (const std::string& name : names(g_home))
    if (name != "header.h" && name != "resources.res" && name != "resources") fail(g_home + "/" + name);
  if (names(fs::path(g_home).parent_path()) != g_above[0]) fail("the folder above the home folder");
  if (names(fs::path(g_home).parent_path().parent_path()) != g_above[1]) fail("two folders above the home folder");
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(g_home + "/resources", ec)) {
    if (!e.is_regular_file()) fail("a folder in resources/: " + e.path().string());
    fs::remove(e.path(), ec);
  }
  fs::remove(g_home + "/header.h", ec);
  fs::remove(g_home + "/resources.res", ec);
  return 0;
}
