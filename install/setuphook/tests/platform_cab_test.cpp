// The platform as a user's handset got it: one CAB made with gcab, holding the setup library and the platform
// archive made with zip from the build's installation image, installed on a fresh handset by the handset's CAB
// installer, then removed again; and a CAB whose setup library asks for it to be taken back.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "handset.h"
#include "handset_testkit.h"
#include "windows.h"

namespace {

namespace fs = std::filesystem;

const char kPackage[] = "Morvane Kivo store Windows Mobile PACK";
const char kDescription[] =
    "<package name=\"Morvane Kivo store Windows Mobile PACK\" folder=\"\\\">\n"
    "  <file source=\"VARN.zip\" target=\"VARN\\VARN.zip\"/>\n"
    "  <setup library=\"VARNSetupHook.dll\"/>\n"
    "</package>\n";

std::string sh(const std::string& cmd) {
  std::string out;
  EXPECT_EQ(hs_test::run(cmd, &out), 0) << cmd;
  return out;
}

std::string regGet(const std::string& key, const std::string& name) {
  std::string out;
  if (hs_test::ctl("reg get '" + key + "' '" + name + "' 2>/dev/null", &out) != 0) return "(none)";
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

class PlatformCab : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    // A handset before the platform: none of it in its file system, its loader path without the manager.
    sh("rm -rf '" + root_ + "/fs/VARN' && mkdir '" + root_ + "/fs/VARN'");
    hs_test::ctl("reg set 'HKLM\\Loader' SystemPath multi_sz '\\VARN\\lib\\'");
    work_ = root_ + "/work";
    fs::create_directories(work_);
  }
  void TearDown() override { endManager(); }

  // The application manager the installation started runs on its own; the test ends it.
  void endManager() {
    std::string running;
    hs_test::ctl("processes", &running);
    std::istringstream lines(running);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.find("ambroker.exe") == std::string::npos) continue;
      HANDLE p = OpenProcess(0, FALSE, static_cast<DWORD>(std::strtoul(line.c_str(), nullptr, 10)));
      if (!p) continue;
      TerminateProcess(p, 1);
      WaitForSingleObject(p, 5000);
      CloseHandle(p);
    }
  }

  // The CAB of the package description, the setup library and the archive, at "\My Storage\VARN.cab".
  void makeCab(const std::string& archive) {
    sh("printf '%s' '" + std::string(kDescription) + "' > '" + work_ + "/_package.xml'");
    sh("cp '" SETUPHOOK_LIBRARY "' '" + work_ + "/VARNSetupHook.dll'");
    if (archive != work_ + "/VARN.zip") sh("cp '" + archive + "' '" + work_ + "/VARN.zip'");
    sh("cd '" + work_ + "' && gcab -c '" + root_ + "/fs/My Storage/VARN.cab' _package.xml VARNSetupHook.dll VARN.zip");
  }

  int runProgram(const std::u16string& program, const std::u16string& commandLine) {
    hs_test::Programs programs;
    HANDLE p = programs.start(program, commandLine);
    if (!p || WaitForSingleObject(p, 110000) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    GetExitCodeProcess(p, &code);
    return static_cast<int>(code);
  }

  int installCab() { return runProgram(u"\\Windows\\wceload.exe", u"/noui \"\\My Storage\\VARN.cab\""); }

  std::string root_, work_;
};

TEST_F(PlatformCab, InstallsTheWholePlatformAndRemovesIt) {
  // The archive: the image's platform, with the store client's folder where the package carries it.
  std::string image = hs_test::imageDir() + "/VARN", stage = work_ + "/stage";
  fs::create_directories(stage + "/VARN/app");
  if (fs::exists(image + "/app/m100s00301"))
    sh("cp -r '" + image + "/app/m100s00301' '" + stage + "/VARN/app/'");
  else
    sh("mkdir -p '" + stage + "/VARN/app/m100s00301' && echo store > '" + stage + "/VARN/app/m100s00301/m100s00301.exe'");
  std::string zip = work_ + "/VARN.zip";
  sh("cd '" + image + "' && zip -q -1 -r '" + zip + "' . -x 'app/m100s00301/*'");
  sh("cd '" + stage + "' && zip -q -1 -r '" + zip + "' VARN");
  makeCab(zip);

  ASSERT_EQ(installCab(), 0);

  // Every entry of the archive is there with its size (the store client's folder moved out of "VARN/VARN").
  std::istringstream listing(sh("unzip -l '" + zip + "'"));
  std::string line;
  int files = 0;
  while (std::getline(listing, line)) {
    std::istringstream cols(line);
    unsigned long long size;
    std::string date, time, name;
    if (!(cols >> size >> date >> time) || !std::getline(cols >> std::ws, name) || name.empty()) continue;
    if (name.rfind("VARN/app/m100s00301", 0) == 0) name = name.substr(5);
    std::string host = root_ + "/fs/VARN/" + name;
    if (name.back() == '/') {
      EXPECT_TRUE(fs::is_directory(host)) << name;
      continue;
    }
    ++files;
    ASSERT_TRUE(fs::is_regular_file(host)) << name;
    EXPECT_EQ(fs::file_size(host), size) << name;
  }
  EXPECT_GT(files, 3);
  EXPECT_FALSE(fs::exists(root_ + "/fs/VARN/VARN/app/m100s00301"));
  EXPECT_TRUE(fs::exists(root_ + "/fs/VARN/app/m100s00301"));

  // The hook records the root as "" (the package's folder); the manager, once started, writes it as "\".
  std::string path = regGet("HKLM\\Software\\Morvane\\VARN", "PATH");
  EXPECT_TRUE(path.empty() || path == "\\") << path;
  EXPECT_EQ(regGet("HKLM\\Loader", "SystemPath"), "\\VARN\\lib\\|\\VARN\\system\\ambroker\\");
  EXPECT_TRUE(hs_test::waitFor([] {
    std::string running;
    hs_test::ctl("processes", &running);
    return running.find("ambroker.exe") != std::string::npos;
  }, 10000));
  EXPECT_NE(hs_test::readFile(root_ + "/shell/shown").find("패키지 설치 완료"), std::string::npos);
  EXPECT_EQ(hs_test::readFile(root_ + "/shell/restarts"), "restart\n");
  EXPECT_EQ(regGet(std::string("HKLM\\Software\\Apps\\") + kPackage, "InstallDir"), "");

  endManager();
  fs::create_directories(root_ + "/fs/VARN/shared/cache");
  EXPECT_EQ(runProgram(u"\\Windows\\unload.exe", u"Morvane Kivo store Windows Mobile PACK"), 0);
  EXPECT_FALSE(fs::exists(root_ + "/fs/VARN"));  // a root in main memory: the whole tree is the package's
  EXPECT_EQ(regGet(std::string("HKLM\\Software\\Apps\\") + kPackage, "InstallDir"), "(none)");
  EXPECT_FALSE(fs::exists(root_ + "/fs/Windows/" + kPackage + ".dll"));
}

// A platform package that fails leaves the platform installed earlier byte for byte: its tree (the archive the
// installer placed included), whatever the failing archive replaced or added before its failure.
TEST_F(PlatformCab, AFailedPackageLeavesTheInstalledPlatform) {
  const std::string zip = work_ + "/VARN.zip";
  sh(SETUPHOOK_ARCHIVER " '" + zip +
     "' 'lib/libVARN.dll=first' 'system/ambroker/ambroker.dat=manager' 'app/a/a.txt=a'");
  makeCab(zip);
  ASSERT_EQ(installCab(), 0);
  fs::create_directories(root_ + "/fs/VARN/shared/cache");
  const std::string look =
      "cd '" + root_ + "/fs/VARN' && find . -printf '%y %s %p\\n' | sort && find . -type f -exec md5sum {} + | sort";
  const std::string installed = sh(look), library = hs_test::readFile(root_ + "/fs/Windows/" + kPackage + ".dll");
  ASSERT_NE(installed.find("./lib/libVARN.dll"), std::string::npos);

  const struct {
    const char* what;
    const char* entries;  // the failing archive's
    const char* freeBytes;
  } cases[] = {
      {"an entry refused after others", "'lib/libVARN.dll=second' 'lib/new/n.dll=new' 'app/b/b.txt=b' '../x=evil'", ""},
      {"no room for an entry", "'lib/libVARN.dll=second' 'app/b/big.bin@100000'", "50000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(zip);
    sh(std::string(SETUPHOOK_ARCHIVER " '") + zip + "' " + c.entries);
    makeCab(zip);
    ASSERT_EQ(HsProfileSet("disk.free:\\VARN", c.freeBytes), 0);
    EXPECT_EQ(installCab(), 6);
    ASSERT_EQ(HsProfileSet("disk.free:\\VARN", ""), 0);
    EXPECT_EQ(sh(look), installed);
    EXPECT_TRUE(hs_test::readFile(root_ + "/fs/Windows/" + kPackage + ".dll") == library);
    EXPECT_EQ(regGet(std::string("HKLM\\Software\\Apps\\") + kPackage, "InstallDir"), "");
  }
}

// A package whose setup library asks for it to be taken back leaves nothing of it: no unzip library here.
TEST_F(PlatformCab, ATakenBackPackageLeavesNothing) {
  fs::remove(root_ + "/fs/Windows/varn_libz.dll");
  sh(SETUPHOOK_ARCHIVER " '" + work_ + "/VARN.zip' 'lib/libVARN.dll=x'");
  makeCab(work_ + "/VARN.zip");
  EXPECT_EQ(installCab(), 6);
  EXPECT_FALSE(fs::exists(root_ + "/fs/VARN/VARN.zip"));
  EXPECT_FALSE(fs::exists(root_ + "/fs/VARN/lib"));
  EXPECT_EQ(regGet(std::string("HKLM\\Software\\Apps\\") + kPackage, "InstallDir"), "(none)");
  EXPECT_FALSE(fs::exists(root_ + "/fs/Windows/" + kPackage + ".dll"));
  EXPECT_EQ(hs_test::readFile(root_ + "/shell/restarts"), "");
}

}  // namespace
