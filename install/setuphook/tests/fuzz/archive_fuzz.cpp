// Fuzz target: the platform archive's extraction over arbitrary archive bytes, into a scratch handset root that
// holds an earlier platform's file. After every input nothing may stand outside the installation's tree but what
// the root held before, and an extraction that failed, once taken back, leaves the tree exactly as it was.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "setup_hook.h"

namespace {

namespace fs = std::filesystem;

std::string g_fs;  // the scratch root's file system

// Everything below the file system except the installation's tree and the unzip library: must stay empty.
bool onlyExpected() {
  for (auto it = fs::recursive_directory_iterator(g_fs); it != fs::recursive_directory_iterator(); ++it) {
    std::string rel = it->path().string().substr(g_fs.size());
    if (rel == "/Windows" || rel == "/Windows/varn_libz.dll" || rel == "/pack" || rel.rfind("/pack/VARN", 0) == 0)
      continue;
    std::fprintf(stderr, "written outside the installation: %s\n", rel.c_str());
    return false;
  }
  return true;
}

std::string contentOf(const std::string& path) {
  std::string text;
  if (FILE* in = std::fopen(path.c_str(), "rb")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) text.append(buf, n);
    std::fclose(in);
  }
  return text;
}

// The tree holds what it held before the extraction, under the same names (byte for byte, case included): the
// archive and the earlier platform's one file.
bool treeAsItWas(const std::string& archive) {
  size_t entries = 0;
  for (auto it = fs::recursive_directory_iterator(g_fs + "/pack/VARN"); it != fs::recursive_directory_iterator(); ++it)
    ++entries;
  bool ok = entries == 3 && contentOf(g_fs + "/pack/VARN/VARN.zip") == archive &&
            contentOf(g_fs + "/pack/VARN/lib/a.dll") == "earlier";
  if (!ok) std::fprintf(stderr, "the tree was not put back as it was\n");
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* work = std::getenv("SETUPHOOK_FUZZ_ROOT");
  if (!work) {
    std::fprintf(stderr, "SETUPHOOK_FUZZ_ROOT is not set\n");
    std::abort();
  }
  std::string root = fs::absolute(work).string();
  g_fs = root + "/fs";
  setenv("VARN_HANDSET_ROOT", root.c_str(), 1);
  fs::create_directories(g_fs + "/pack/VARN");
  HKEY key;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kPackageKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    std::abort();
  static const char16_t kDir[] = u"\\pack";
  RegSetValueExW(key, u"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(kDir), sizeof kDir);
  RegCloseKey(key);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::error_code ec;
  fs::remove_all(g_fs + "/pack/VARN", ec);
  fs::create_directories(g_fs + "/pack/VARN/lib");
  FILE* out = std::fopen((g_fs + "/pack/VARN/VARN.zip").c_str(), "wb");
  FILE* earlier = std::fopen((g_fs + "/pack/VARN/lib/a.dll").c_str(), "wb");
  if (!out || !earlier) std::abort();
  std::fwrite(data, 1, size, out);
  std::fclose(out);
  std::fputs("earlier", earlier);
  std::fclose(earlier);
  ArchiveChanges changes;
  int rc = ExtractPlatformArchive("\\pack/VARN/VARN.zip", &changes);
  if (rc != 1 && rc != 0 && rc >= 0) std::abort();  // 1, 0 or a negative code, nothing else
  if (!onlyExpected()) std::abort();
  if (rc == 1) {
    changes.keep();
  } else {
    changes.undo();
    if (!treeAsItWas(std::string(reinterpret_cast<const char*>(data), size))) std::abort();
  }
  return 0;
}
