// The setup library's hooks called as the CAB installer calls them, on a fresh handset root each: the
// archive unpacked, the registry values, the messages, the restart and the removal, and the failures that
// make the installer take the package back.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "handset.h"
#include "handset_testkit.h"
#include "setup_hook.h"

namespace {

HWND const kParent = reinterpret_cast<HWND>(static_cast<intptr_t>(0x1234));
const std::string kAmbroker = "#!/bin/sh\ntouch \"$0.ran\"\n";

std::string u8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) out += static_cast<char>(c);  // the tests' names are ASCII
  return out;
}

class SetupHook : public ::testing::Test {
 public:
  void SetUp() override { root_ = hs_test::makeRoot(); }

  std::string host(const std::string& handsetPath) {
    std::string p = root_ + "/fs" + handsetPath;
    for (char& c : p)
      if (c == '\\') c = '/';
    return p;
  }

  void setString(HKEY top, const char16_t* key, const char16_t* name, const std::u16string& value) {
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(top, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(k);
  }

  // The value as text, multi-strings joined by '|'; "(none)" when missing.
  std::string value(HKEY top, const char16_t* key, const char16_t* name) {
    HKEY k;
    if (RegOpenKeyExW(top, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return "(none)";
    char16_t buf[1024] = {};
    DWORD type = 0, size = sizeof buf - 4;
    LONG rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(k);
    if (rc != ERROR_SUCCESS) return "(none)";
    std::u16string s(buf, size / 2);
    while (!s.empty() && s.back() == 0) s.pop_back();
    for (char16_t& c : s)
      if (!c) c = u'|';
    return u8(s);
  }

  void setSystemPath(const std::u16string& joined) {
    std::u16string v = joined;
    for (char16_t& c : v)
      if (c == u'|') c = 0;
    v.push_back(0);
    v.push_back(0);
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Loader", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(k, u"SystemPath", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(v.data()),
                   static_cast<DWORD>(v.size() * 2));
    RegCloseKey(k);
  }

  // The package as the installer leaves it before Install_Exit: its folder recorded, its archive copied.
  void package(const std::u16string& installDir, const std::vector<std::string>& entries) {
    installDir_ = installDir;
    setString(HKEY_LOCAL_MACHINE, kPackageKey, u"InstallDir", installDir);
    std::string zip = host(u8(installDir) + "/VARN/VARN.zip");
    std::filesystem::create_directories(zip.substr(0, zip.rfind('/')));
    std::string cmd = SETUPHOOK_ARCHIVER " '" + zip + "'";
    for (const auto& e : entries) cmd += " '" + e + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
  }

  int install(WORD failedFiles = 0) {
    EXPECT_EQ(Install_Init(kParent, TRUE, FALSE, installDir_.c_str()), codeINSTALL_INIT_CONTINUE);
    return Install_Exit(kParent, installDir_.c_str(), 0, failedFiles, 0, 0, 0);
  }

  std::string record(const char* name) { return hs_test::readFile(root_ + "/shell/" + name); }
  bool exists(const std::string& handsetPath) { return std::filesystem::exists(std::filesystem::symlink_status(host(handsetPath))); }

  std::string root_;
  std::u16string installDir_;
};

const std::vector<std::string> kPlatform = {
    "lib/",
    "lib/libVARN.dll=library",
    "system/ambroker/ambroker.exe=" + kAmbroker,
    "VARN/app/m100s00301/m100s00301.exe=store",
    "app/deep/er/file.txt=deep",
};

class CompleteInstall : public SetupHook, public ::testing::WithParamInterface<const char*> {};

// The whole installation: the tree, the stamped times, the registry values, the manager started, the store
// client moved, the message and the restart; the ".mp3" source filter only on the "X1i".
TEST_P(CompleteInstall, UnpacksRegistersStartsAndAsksToRestart) {
  std::string model = GetParam();
  if (model == "SCH_M710") model = "SCH-M710";
  HsProfileSet("model", model.c_str());
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, u"\\Media Type\\Extensions", 0, nullptr, 0, 0, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(k);
  setSystemPath(u"\\VARN\\lib\\");
  package(u"\\Program Files\\Store", kPlatform);

  EXPECT_EQ(install(), codeINSTALL_EXIT_DONE);

  const std::string home = "\\Program Files\\Store\\VARN";
  EXPECT_EQ(hs_test::readFile(host(home + "/lib/libVARN.dll")), "library");
  EXPECT_EQ(hs_test::readFile(host(home + "/app/deep/er/file.txt")), "deep");
  EXPECT_EQ(hs_test::readFile(host(home + "/app/m100s00301/m100s00301.exe")), "store");
  EXPECT_FALSE(exists(home + "/VARN/app/m100s00301"));
  // Stamped with the handset's local time now (the archive says 1980).
  HANDLE f = CreateFileW(u"\\Program Files\\Store\\VARN\\lib\\libVARN.dll", GENERIC_READ, FILE_SHARE_READ, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  FILETIME written, now;
  GetFileTime(f, nullptr, nullptr, &written);
  CloseHandle(f);
  SYSTEMTIME local;
  GetLocalTime(&local);
  SystemTimeToFileTime(&local, &now);
  uint64_t w = (uint64_t{written.dwHighDateTime} << 32) | written.dwLowDateTime;
  uint64_t n = (uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
  EXPECT_LT(n - w, 60ull * 10000000) << "stamped " << w << ", local now " << n;

  EXPECT_EQ(value(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", u"PATH"), "\\Program Files\\Store");
  const std::string paths = "\\VARN\\lib\\|\\Program Files\\Store\\VARN\\system\\ambroker\\";
  EXPECT_EQ(value(HKEY_LOCAL_MACHINE, u"Loader", u"SystemPath"), paths);
  EXPECT_EQ(AddLoaderSystemPath(), 1);  // once only
  EXPECT_EQ(value(HKEY_LOCAL_MACHINE, u"Loader", u"SystemPath"), paths);

  EXPECT_TRUE(hs_test::waitFor([&] { return exists(home + "/system/ambroker/ambroker.exe.ran"); }));
  EXPECT_EQ(record("shown"), "MessageBox 48 패키지 설치 완료: 설치를 완료하려면 장치를 다시 시작해야 합니다.\n");
  EXPECT_EQ(record("restarts"), "restart\n");
  EXPECT_EQ(value(HKEY_CLASSES_ROOT, u"\\Media Type\\Extensions\\.mp3", u"Source Filter"),
            model == "X1i" ? "{2CB115C3-C92A-489e-95FB-02B1358D4C30}" : "(none)");
}

INSTANTIATE_TEST_SUITE_P(SetupHook, CompleteInstall, ::testing::Values("X1i", "SCH_M710"),
                         [](const ::testing::TestParamInfo<const char*>& i) { return std::string(i.param); });

struct FailureCase {
  const char* name;
  std::vector<std::string> entries;
  std::function<void(SetupHook&)> prepare;
  WORD failedFiles;
  int result;
  const char* shown;  // the message-box record
  const char* restarts;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class InstallFailure : public SetupHook, public ::testing::WithParamInterface<FailureCase> {};

// A failed installation leaves the tree as it was, with the platform installed there earlier: what the extraction
// replaced is back, what it made is gone.
TEST_P(InstallFailure, EndsAsTheTableSays) {
  const FailureCase& c = GetParam();
  std::filesystem::create_directories(root_ + "/fs/outside");
  package(u"\\Storage Card", c.entries);
  const std::string home = host("/Storage Card/VARN");
  std::filesystem::create_directories(home + "/lib");
  std::filesystem::create_directories(home + "/system/ambroker");
  std::ofstream(home + "/lib/libVARN.dll") << "earlier library";
  std::ofstream(home + "/system/ambroker/ambroker.exe") << "earlier manager";
  if (c.prepare) c.prepare(*this);
  const std::string look =
      "cd '" + home + "' && find . -printf '%y %s %p %l\\n' | sort && find . -type f -exec md5sum {} + | sort";
  std::string before, after;
  ASSERT_EQ(hs_test::run(look, &before), 0);
  const std::string path = value(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", u"PATH");
  EXPECT_EQ(install(c.failedFiles), c.result);
  ASSERT_EQ(hs_test::run(look, &after), 0);
  if (c.result == codeINSTALL_EXIT_UNINSTALL) {
    EXPECT_EQ(after, before);
    EXPECT_EQ(value(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", u"PATH"), path);
  } else {
    EXPECT_EQ(hs_test::readFile(home + "/lib/libVARN.dll"), "library");
  }
  EXPECT_EQ(record("shown"), c.shown);
  EXPECT_EQ(record("restarts"), c.restarts);
  // Nothing was written outside the installation's tree.
  EXPECT_TRUE(std::filesystem::is_empty(root_ + "/fs/outside"));
  EXPECT_FALSE(exists("/x"));
  EXPECT_FALSE(exists("/Storage Card/x"));
}

const char* const kDone = "MessageBox 48 패키지 설치 완료: 설치를 완료하려면 장치를 다시 시작해야 합니다.\n";

INSTANTIATE_TEST_SUITE_P(
    SetupHook, InstallFailure,
    ::testing::Values(
        FailureCase{"InstallerFailedAFile", kPlatform, nullptr, 1, 1, "", ""},
        FailureCase{"NoUnzipLibrary", kPlatform,
                    [](SetupHook& t) { ASSERT_EQ(unlink(t.host("/Windows/varn_libz.dll").c_str()), 0); }, 0, 1, "", ""},
        FailureCase{"ParentFolderEntry", {"a=1", "../x=evil"}, nullptr, 0, 1, "", ""},
        FailureCase{"DeepParentFolderEntry", {"a/../../x=evil"}, nullptr, 0, 1, "", ""},
        FailureCase{"AbsoluteEntry", {"/x=evil"}, nullptr, 0, 1, "", ""},
        FailureCase{"DriveEntry", {"C:\\x=evil"}, nullptr, 0, 1, "", ""},
        FailureCase{"BackslashParentEntry", {"..\\x=evil"}, nullptr, 0, 1, "", ""},
        FailureCase{"OverlongName", {std::string(300, 'n') + "=x"}, nullptr, 0, 1, "", ""},
        // The handset's names match without regard to case: earlier files named in another case, one of them
        // twice, come back under their own names.
        FailureCase{"EarlierFilesNamedInAnotherCase",
                    {"lib/LIBVARN.DLL=library", "LIB/libvarn.dll=again", "system/ambroker/AMBROKER.exe=x", "../x=evil"},
                    nullptr, 0, 1, "", ""},
        FailureCase{"ThroughLinkOutOfTree",
                    {"a=1", "out/x=evil"},
                    [](SetupHook& t) {
                      ASSERT_EQ(symlink((t.root_ + "/fs/outside").c_str(), t.host("/Storage Card/VARN/out").c_str()), 0);
                    },
                    0,
                    1,
                    "",
                    ""},
        // The archive unpacked whole, the platform's registry key missing: taken back all the same.
        FailureCase{
            "PlatformKeyMissing",
            {"lib/libVARN.dll=library", "lib/new/more.dll=more"},
            [](SetupHook&) { ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN"), ERROR_SUCCESS); },
            0,
            1,
            "",
            ""},
        // The platform's root written, the loader's key missing: the earlier root is back.
        FailureCase{"LoaderKeyMissing", kPlatform,
                    [](SetupHook&) { ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Loader"), ERROR_SUCCESS); }, 0, 1,
                    "", ""},
        FailureCase{"TooLittleSpace", kPlatform, [](SetupHook&) { HsProfileSet("disk.free:\\Storage Card", "10"); }, 0,
                    1, "MessageBox 48 패키지 설치 실패: 저장 공간이 부족합니다. \n", ""},
        FailureCase{"AnsweredCancel", kPlatform, [](SetupHook&) { HsProfileSet("messagebox.answer", "cancel"); }, 0, 0,
                    kDone, ""},
        FailureCase{"RestartRefused", kPlatform, [](SetupHook&) { HsProfileSet("restart.fails", "1"); }, 0, 0,
                    "MessageBox 48 패키지 설치 완료: 설치를 완료하려면 장치를 다시 시작해야 합니다.\n"
                    "MessageBox 16 실패: 장치 재시작을 실패하였습니다.\n",
                    "restart refused\n"}),
    [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// A link entry of the archive is written as a plain file holding its target: nothing is linked.
TEST_F(SetupHook, LinkEntriesAreNotFollowed) {
  package(u"", {"l->/", "l/x=evil"});
  EXPECT_EQ(install(), codeINSTALL_EXIT_UNINSTALL);  // "l" is a file, so "l/x" cannot be made
  EXPECT_FALSE(exists("/x"));
}

TEST_F(SetupHook, SystemPathTooFullIsLeftAlone) {
  // The longest folder the package key holds and the longest list that can be read: no room for both.
  setString(HKEY_LOCAL_MACHINE, kPackageKey, u"InstallDir", u"\\" + std::u16string(120, u'd'));
  std::u16string full(120, u'p');
  setSystemPath(full);
  EXPECT_EQ(AddLoaderSystemPath(), 0);
  EXPECT_EQ(value(HKEY_LOCAL_MACHINE, u"Loader", u"SystemPath"), u8(full));
}

struct RemovalCase {
  const char* name;
  std::u16string installDir;
  bool rootTreeGone;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class Removal : public SetupHook, public ::testing::WithParamInterface<RemovalCase> {};

// Removal deletes the installation's "shared" folder, and "/VARN" only when that is the installation's own.
TEST_P(Removal, DeletesItsOwnFolders) {
  const RemovalCase& c = GetParam();
  setString(HKEY_LOCAL_MACHINE, kPackageKey, u"InstallDir", c.installDir);
  std::string home = u8(c.installDir) + "/VARN";
  std::filesystem::create_directories(host(home + "/shared/data"));
  std::filesystem::create_directories(host("/VARN/app"));
  EXPECT_EQ(Uninstall_Init(kParent, c.installDir.c_str()), codeUNINSTALL_INIT_CONTINUE);
  EXPECT_EQ(Uninstall_Exit(kParent), codeUNINSTALL_EXIT_DONE);
  EXPECT_FALSE(exists(home + "/shared"));
  EXPECT_EQ(exists("/VARN/app"), !c.rootTreeGone);
  EXPECT_NE(record("deleted").find(home + "/shared\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SetupHook, Removal,
                         ::testing::Values(RemovalCase{"MainMemory", u"", true},
                                           RemovalCase{"StorageCard", u"\\Storage Card", false}),
                         [](const ::testing::TestParamInfo<RemovalCase>& i) { return std::string(i.param.name); });

// The named certificate goes into the three stores; without one nothing is provisioned.
TEST_F(SetupHook, ProvisionsTheNamedCertificate) {
  setString(HKEY_LOCAL_MACHINE, kPackageKey, u"InstallDir", u"");
  EXPECT_EQ(Install_Init(kParent, TRUE, FALSE, u""), codeINSTALL_INIT_CONTINUE);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/certstores"));

  std::string pem = root_ + "/fs/tmp/operator.pem";
  std::string cmd = std::string(SETUPHOOK_OPENSSL) + " req -x509 -newkey rsa:1024 -nodes -keyout /dev/null -subj /CN=MRX -days 2 -out '" +
                    pem + "' 2>/dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::string thumbprint;
  ASSERT_EQ(hs_test::run(std::string(SETUPHOOK_OPENSSL) + " x509 -noout -fingerprint -sha1 -in '" + pem + "'", &thumbprint), 0);
  thumbprint = thumbprint.substr(thumbprint.find('=') + 1);
  std::string hex;
  for (char c : thumbprint)
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
  setString(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", u"Certificate", u"\\tmp\\operator.pem");
  EXPECT_EQ(Install_Init(kParent, FALSE, FALSE, u""), codeINSTALL_INIT_CONTINUE);  // only the first call
  EXPECT_FALSE(std::filesystem::exists(root_ + "/certstores"));
  EXPECT_EQ(Install_Init(kParent, TRUE, FALSE, u""), codeINSTALL_INIT_CONTINUE);
  std::string listed;
  ASSERT_EQ(hs_test::ctl("certs", &listed), 0);
  EXPECT_EQ(listed, "Privileged Execution Trust Authorities\t" + hex + "\nSPC\t" + hex +
                        "\nUnprivileged Execution Trust Authorities\t" + hex + "\n");
}

}  // namespace
