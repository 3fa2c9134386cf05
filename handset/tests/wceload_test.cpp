// The handset's CAB installer "\Windows\wceload.exe" run as the system runs it, on CABs made with gcab: what
// it places and records, its command line, the packages it refuses (leaving the handset as it was), and its
// package description's reader on its own.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "internal.h"
#include "package.h"
#include "tlhelp32.h"
#include "windows.h"

namespace {

constexpr char kMenu[] = "/fs/Windows/시작 메뉴/프로그램";

std::string root() { return HsRoot(); }
bool exists(const std::string& host) {
  struct stat st;
  return lstat(host.c_str(), &st) == 0;
}

// A CAB made with gcab from files of the given names and texts, written at a handset path.
void makeCab(const std::string& handsetPath, const std::map<std::string, std::string>& files) {
  std::string dir = root() + "/cab-src";
  hs_test::run("rm -rf '" + dir + "'");
  std::string names;
  for (const auto& [name, text] : files) {
    std::string host = dir + "/" + name;
    hs_test::run("mkdir -p \"$(dirname '" + host + "')\"");
    FILE* f = std::fopen(host.c_str(), "wb");
    ASSERT_NE(f, nullptr) << host;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    names += " '" + name + "'";
  }
  char host[1024];
  ASSERT_EQ(HsHostPath(handsetPath.c_str(), host, sizeof host), 0);
  ASSERT_EQ(hs_test::run("cd '" + dir + "' && gcab -c '" + host + "'" + names + " 2>/dev/null"), 0);
}

// Runs the installer (or another program) with the command line; its exit code (-1 when it did not end).
int install(const std::u16string& commandLine, const char16_t* program = u"\\Windows\\wceload.exe") {
  hs_test::Programs programs;
  HANDLE p = programs.start(program, commandLine);
  if (!p || WaitForSingleObject(p, 20000) != WAIT_OBJECT_0) return -1;
  DWORD code = 0;
  GetExitCodeProcess(p, &code);
  return static_cast<int>(code);
}

// A text value of a package's key; "(none)" when the key or the value is missing.
std::string regValue(const std::string& key, const char* name) {
  HKEY k;
  std::u16string path = hs::utf8ToUtf16("Software\\Apps\\" + key);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "(none)";
  char16_t buf[512] = {};
  DWORD type = 0, size = sizeof buf - sizeof(char16_t);
  LONG rc = RegQueryValueExW(k, hs::utf8ToUtf16(name).c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? hs::utf16ToUtf8(buf) : "(none)";
}

const char kPuzzle[] =
    "<package name=\"Puzzle\" folder=\"\\Program Files\\Puzzle\">\n"
    "  <file source=\"puzzle.exe\"/>\n"
    "  <file source=\"data/levels.txt\" target=\"레벨\\levels.txt\"/>\n"
    "  <shortcut name=\"퍼즐\" target=\"puzzle.exe\"/>\n"
    "</package>\n";

TEST(Wceload, InstallsAPackageAndRecordsIt) {
  hs_test::makeRoot();
  makeCab("\\My Storage\\puzzle.cab",
          {{"_package.xml", kPuzzle}, {"puzzle.exe", "#!/bin/sh\nexit 0\n"}, {"data/levels.txt", "1 2 3"}});
  EXPECT_EQ(install(u"/noui /nodelete \"\\My Storage\\puzzle.cab\""), 0);

  std::string dir = root() + "/fs/Program Files/Puzzle";
  EXPECT_EQ(hs_test::readFile(dir + "/puzzle.exe"), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(access((dir + "/puzzle.exe").c_str(), X_OK), 0);
  EXPECT_EQ(hs_test::readFile(dir + "/레벨/levels.txt"), "1 2 3");
  EXPECT_EQ(hs_test::readFile(root() + kMenu + "/퍼즐.lnk"), "34#\"\\Program Files\\Puzzle\\puzzle.exe\"");
  EXPECT_EQ(regValue("Puzzle", "InstallDir"), "\\Program Files\\Puzzle");
  EXPECT_TRUE(exists(root() + "/fs/My Storage/puzzle.cab"));  // /nodelete
  EXPECT_EQ(hs_test::readFile(root() + "/shell/shown"), "");  // /noui
  // Nothing of the unpacking is left behind.
  EXPECT_EQ(hs_test::run("ls '" + root() + "/run' | grep -q wceload"), 1);

  // Opened through the shell, as a person opens a CAB: the installer runs without options, so the result is
  // shown and the CAB goes. A CAB that is not there is not opened.
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpFile = u"\\My Storage\\puzzle.cab";
  info.lpParameters = u"";
  ASSERT_TRUE(ShellExecuteExW(&info));
  ASSERT_NE(info.hProcess, nullptr);
  ASSERT_EQ(WaitForSingleObject(info.hProcess, 20000), WAIT_OBJECT_0);
  DWORD code = 99;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(info.hProcess);
  EXPECT_FALSE(exists(root() + "/fs/My Storage/puzzle.cab"));
  EXPECT_EQ(hs_test::readFile(root() + "/shell/shown"), "MessageBox 0 wceload: Puzzle 설치 완료\n");
  EXPECT_FALSE(ShellExecuteExW(&info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Wceload, APackageOfTheSameNameReplacesItsKey) {
  hs_test::makeRoot();
  makeCab("\\tmp\\a.cab", {{"_package.xml", kPuzzle}, {"puzzle.exe", "v1"}, {"data/levels.txt", "1"}});
  ASSERT_EQ(install(u"/noui \\tmp\\a.cab"), 0);
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Puzzle\\Sub", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &k, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, u"X", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"1"), 4), ERROR_SUCCESS);
  RegCloseKey(k);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Apps\\Puzzle", 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, u"AID", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"QA1"), 8), ERROR_SUCCESS);
  RegCloseKey(k);
  ASSERT_EQ(regValue("Puzzle", "AID"), "QA1");
  std::string moved = kPuzzle;
  moved.replace(moved.find("Program Files"), 13, "Games");
  makeCab("\\tmp\\a.cab", {{"_package.xml", moved}, {"puzzle.exe", "v2"}, {"data/levels.txt", "2"}});
  ASSERT_EQ(install(u"/noui /nodelete \\tmp\\a.cab"), 0);
  EXPECT_EQ(regValue("Puzzle", "AID"), "(none)");
  EXPECT_EQ(regValue("Puzzle\\Sub", "X"), "(none)");
  EXPECT_EQ(regValue("Puzzle", "InstallDir"), "\\Games\\Puzzle");
  EXPECT_EQ(hs_test::readFile(root() + "/fs/Games/Puzzle/puzzle.exe"), "v2");
  // What the earlier package placed and this one does not bring is gone; the shortcut points at the new place.
  EXPECT_FALSE(exists(root() + "/fs/Program Files/Puzzle/puzzle.exe"));
  EXPECT_FALSE(exists(root() + "/fs/Program Files/Puzzle/레벨/levels.txt"));
  EXPECT_EQ(hs_test::readFile(root() + kMenu + "/퍼즐.lnk"), "26#\"\\Games\\Puzzle\\puzzle.exe\"");

  // The person chooses the storage card (with the installer's questions shown).
  ASSERT_EQ(HsProfileSet("wceload.location", "card"), 0);
  ASSERT_EQ(install(u"/nodelete \\tmp\\a.cab"), 0);
  EXPECT_EQ(regValue("Puzzle", "InstallDir"), "\\Storage Card\\Games\\Puzzle");
  EXPECT_EQ(hs_test::readFile(root() + "/fs/Storage Card/Games/Puzzle/puzzle.exe"), "v2");
  EXPECT_FALSE(exists(root() + "/fs/Games/Puzzle/puzzle.exe"));
  ASSERT_EQ(install(u"/noui \\tmp\\a.cab"), 0);  // no question asked: the package's own folder
  EXPECT_EQ(regValue("Puzzle", "InstallDir"), "\\Games\\Puzzle");
}

// Quoted and unquoted paths (blanks and "tmp" in them), options in any case, and no path at all.
TEST(Wceload, CommandLines) {
  hs_test::makeRoot();
  ASSERT_EQ(hs_test::run("mkdir -p '" + root() + "/fs/tmp/my dir'"), 0);
  const std::map<std::string, std::string> files = {{"_package.xml", kPuzzle}, {"puzzle.exe", "x"},
                                                    {"data/levels.txt", "1"}};
  const struct {
    std::u16string line;
    int code;
  } cases[] = {
      {u"/noui /nodelete \\tmp\\my dir\\a.cab", 0},
      {u"/NoUI /NODELETE \"\\tmp\\my dir\\a.cab\"", 0},
      {u"  /noui   /nodelete   \"\\tmp\\my dir\\a.cab\"  ", 0},
      {u"/noui /nodelete \"\\tmp\\my dir\\a.cab", 1},
      {u"/noui /nodelete", 1},
      {u"/noui /nodelete \\tmp\\my dir\\other.cab", 2},
  };
  for (const auto& c : cases) {
    makeCab("\\tmp\\my dir\\a.cab", files);
    EXPECT_EQ(install(c.line), c.code) << hs::utf16ToUtf8(c.line.c_str());
  }
}

// Packages the installer refuses: the exit code, and nothing placed or recorded; the CAB stays.
TEST(Wceload, RefusedPackagesLeaveTheHandsetAsItWas) {
  hs_test::makeRoot();
  // A folder that leads out of the install folder through a link.
  ASSERT_EQ(hs_test::run("mkdir -p '" + root() + "/fs/Program Files/Linked' '" + root() + "/outside' && ln -s '" +
                         root() + "/outside' '" + root() + "/fs/Program Files/Linked/out'"),
            0);
  auto pkg = [](const std::string& folder, const std::string& entries) {
    return "<package name=\"Bad\" folder=\"" + folder + "\">" + entries + "</package>";
  };
  const std::string file = "<file source=\"a.exe\"/>";
  const struct {
    const char* what;
    std::map<std::string, std::string> files;
    int code;
  } cases[] = {
      {"no description", {{"a.exe", "x"}}, 3},
      {"not XML", {{"_package.xml", "<package"}, {"a.exe", "x"}}, 3},
      {"an entity", {{"_package.xml", "<!DOCTYPE p [<!ENTITY e \"x\">]>" + pkg("\\P", file)}, {"a.exe", "x"}}, 3},
      {"target up", {{"_package.xml", pkg("\\P", "<file source=\"a.exe\" target=\"..\\..\\a.exe\"/>")}, {"a.exe", "x"}}, 3},
      {"absolute target", {{"_package.xml", pkg("\\P", "<file source=\"a.exe\" target=\"\\Windows\\a.exe\"/>")}, {"a.exe", "x"}}, 3},
      {"drive", {{"_package.xml", pkg("\\P", "<file source=\"a.exe\" target=\"C:a.exe\"/>")}, {"a.exe", "x"}}, 3},
      {"relative folder", {{"_package.xml", pkg("P", file)}, {"a.exe", "x"}}, 3},
      {"shortcut up", {{"_package.xml", pkg("\\P", file + "<shortcut name=\"..\\..\\x\" target=\"a.exe\"/>")}, {"a.exe", "x"}}, 3},
      {"name with a separator", {{"_package.xml", "<package name=\"A\\B\" folder=\"\\P\">" + file + "</package>"}, {"a.exe", "x"}}, 3},
      {"missing file", {{"_package.xml", pkg("\\P", file + "<file source=\"b.dll\"/>")}, {"a.exe", "x"}}, 4},
      {"missing setup library", {{"_package.xml", pkg("\\P", file + "<setup library=\"s.dll\"/>")}, {"a.exe", "x"}}, 4},
      {"through a link", {{"_package.xml", pkg("\\Program Files\\Linked", "<file source=\"a.exe\" target=\"out\\a.exe\"/>")}, {"a.exe", "x"}}, 4},
      {"folder through a link", {{"_package.xml", pkg("\\Program Files\\Linked\\out", file)}, {"a.exe", "x"}}, 4},
      {"file over a folder", {{"_package.xml", pkg("\\Program Files", "<file source=\"a.exe\" target=\"Linked\"/>")}, {"a.exe", "x"}}, 4},
  };
  for (const auto& c : cases) {
    makeCab("\\tmp\\bad.cab", c.files);
    EXPECT_EQ(install(u"/noui \\tmp\\bad.cab"), c.code) << c.what;
    EXPECT_EQ(regValue("Bad", "InstallDir"), "(none)") << c.what;
    EXPECT_FALSE(exists(root() + "/fs/P")) << c.what;
    EXPECT_FALSE(exists(root() + "/outside/a.exe")) << c.what;
    EXPECT_TRUE(exists(root() + "/fs/tmp/bad.cab")) << c.what;
  }
  EXPECT_EQ(hs_test::run("ls -A '" + root() + kMenu + "' | grep -q ."), 1);  // no shortcut
  EXPECT_EQ(hs_test::run("find '" + root() + "/fs/Program Files' -name '.wceload*' | grep -q ."), 1);
  // A file that is no CAB at all.
  ASSERT_EQ(hs_test::run("echo nothing > '" + root() + "/fs/tmp/bad.cab'"), 0);
  EXPECT_EQ(install(u"\\tmp\\bad.cab"), 2);
  EXPECT_NE(hs_test::readFile(root() + "/shell/shown").find("설치 실패"), std::string::npos);
}

// Every file below a host folder with its kind, size and digest, for byte-for-byte comparisons.
std::string tree(const std::string& host) {
  std::string out;
  hs_test::run("cd '" + host + "' && find . -printf '%y %s %p\\n' | sort && find . -type f -exec md5sum {} + | sort",
               &out);
  return out;
}

// A package places content only: the handset's folders, the platform's libraries and system programs (below the
// file system's root and below the root the platform records) and the files of another installed package are
// refused with the installer's refusal, by name in any case or through a link, and stay byte for byte; the
// installer still installs afterwards.
TEST(Wceload, ContentNeverReplacesTheSystemOrAnotherPackage) {
  hs_test::makeRoot();
  const std::string fs = root() + "/fs";
  // The platform's own files, as the downloader and the installer find them, and a platform on the card too.
  // The agent is replaced, not written through: the root's copy is a link to the image's.
  const std::string agent = "'" + fs + "/VARN/lib/l0000dlagt.dll'";
  ASSERT_EQ(hs_test::run("mkdir -p '" + fs + "/VARN/lib' '" + fs + "/VARN/system' '" + fs +
                         "/Storage Card/VARN/lib' '" + fs + "/Program Files' && rm -f " + agent + " && echo agent > " +
                         agent + " && ln -s '" + fs + "/VARN/lib' '" + fs + "/Program Files/Lib'"),
            0);
  makeCab("\\tmp\\owner.cab", {{"_package.xml",
                                "<package name=\"Owner\" folder=\"\\Program Files\\Shared\">"
                                "<file source=\"a.txt\"/><shortcut name=\"Shared\" target=\"a.txt\"/>"
                                "</package>"},
                               {"a.txt", "owner's"}});
  ASSERT_EQ(install(u"/noui /nodelete \\tmp\\owner.cab"), 0);
  const std::string system =
      tree(fs + "/Windows") + tree(fs + "/VARN") + tree(fs + "/Storage Card") + tree(fs + "/Program Files/Shared");

  auto pkg = [](const std::string& folder, const std::string& target, const std::string& more = "") {
    return "<package name=\"Intruder\" folder=\"" + folder + "\"><file source=\"x.dll\" target=\"" + target + "\"/>" +
           more + "</package>";
  };
  const struct {
    const char* what;
    std::string description;
    const char* platformRoot;  // the root the platform records ("PATH")
  } cases[] = {
      {"the platform's libraries", pkg("\\VARN\\lib", "l0000dlagt.dll"), "\\"},
      {"the platform's system programs", pkg("\\VARN", "system\\ambroker\\ambroker.exe"), "\\"},
      {"the handset's installer", pkg("\\Windows", "wceload.exe"), "\\"},
      {"a new file of the handset's", pkg("\\", "Windows\\new.dll"), "\\"},
      {"in another case", pkg("\\varn\\LIB", "l0000dlagt.dll"), "\\"},
      {"through a link", pkg("\\Program Files\\Lib", "l0000dlagt.dll"), "\\"},
      {"the platform on the card", pkg("\\Storage Card\\VARN\\lib", "x.dll"), "\\Storage Card"},
      {"another package's file", pkg("\\Program Files\\Shared", "A.TXT"), "\\"},
      {"another package's shortcut",
       pkg("\\Program Files\\Intruder", "x.dll", "<shortcut name=\"Shared\" target=\"x.dll\"/>"), "\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(hs_test::ctl(std::string("reg set 'HKLM\\Software\\Morvane\\VARN' PATH sz '") + c.platformRoot + "'"), 0);
    makeCab("\\tmp\\bad.cab", {{"_package.xml", c.description}, {"x.dll", "intruder"}});
    EXPECT_EQ(install(u"/noui \\tmp\\bad.cab"), 4);
    EXPECT_EQ(
        tree(fs + "/Windows") + tree(fs + "/VARN") + tree(fs + "/Storage Card") + tree(fs + "/Program Files/Shared"),
        system);
    EXPECT_EQ(regValue("Intruder", "InstallDir"), "(none)");
  }
  EXPECT_FALSE(exists(fs + "/Program Files/Intruder"));
  // The installer is still there and installs; a package places anew what was its own.
  makeCab("\\tmp\\a.cab", {{"_package.xml", kPuzzle}, {"puzzle.exe", "x"}, {"data/levels.txt", "1"}});
  EXPECT_EQ(install(u"/noui /nodelete \\tmp\\a.cab"), 0);
  EXPECT_EQ(install(u"/noui \\tmp\\a.cab"), 0);
  EXPECT_EQ(install(u"/noui \\tmp\\owner.cab"), 0);
}

// Only the entries the description names are unpacked, once their declared sizes are known to fit: a CAB of under
// two megabytes carrying a 1 GiB entry of zeros installs with no file larger than the named ones ever written
// (the installer runs under a file-size limit that stops a process writing past it), and is refused when the
// package names that entry or when the storage has no room.
TEST(Wceload, UnpacksOnlyTheNamedEntriesAndOnlyWhenTheyFit) {
  hs_test::makeRoot();
  auto makeBigCab = [&](const std::string& description) {
    ASSERT_EQ(hs_test::run("mkdir -p '" + root() + "/fs/tmp' && " HS_CAB_MAKER " '" + root() +
                           "/fs/tmp/big.cab' '_package.xml=" + description + "' zeros.bin@1073741824 a.exe=x"),
              0);
  };
  struct rlimit earlier;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &earlier), 0);
  auto limitedInstall = [&] {
    struct rlimit limit = earlier;
    limit.rlim_cur = 300 << 20;  // above the handset's shared region file, far below the entry
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    int code = install(u"/noui /nodelete \\tmp\\big.cab");
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &earlier), 0);
    return code;
  };
  makeBigCab("<package name=\"Big\" folder=\"\\Program Files\\Big\"><file source=\"a.exe\"/></package>");
  EXPECT_EQ(limitedInstall(), 0);
  EXPECT_EQ(hs_test::readFile(root() + "/fs/Program Files/Big/a.exe"), "x");
  EXPECT_EQ(hs_test::run("ls -A '" + root() + "/run' | grep -q wceload"), 1);

  const struct {
    const char* what;
    const char* description;
    const char* freeBytes;  // the storage's free space ("" as it is)
    int code;
  } refused[] = {
      {"the large entry named",
       "<package name=\"Huge\" folder=\"\\Program Files\\Huge\"><file source=\"zeros.bin\"/></package>", "", 4},
      {"no room", "<package name=\"Huge\" folder=\"\\Program Files\\Huge\"><file source=\"a.exe\"/></package>", "1", 5},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(HsProfileSet("disk.free:\\Program Files", c.freeBytes), 0);
    makeBigCab(c.description);
    EXPECT_EQ(limitedInstall(), c.code);
    EXPECT_FALSE(exists(root() + "/fs/Program Files/Huge"));
    EXPECT_EQ(regValue("Huge", "InstallDir"), "(none)");
  }
}

// A reinstall that is not kept leaves the earlier installation exactly as it was: its files and shortcut, its key
// (with what others added to it), its list of placed files and its kept setup library, whose removal hooks the
// package's removal still hears.
TEST(Wceload, AReinstallNotKeptLeavesTheEarlierInstallation) {
  hs_test::makeRoot();
  const std::string library = hs_test::readFile(HS_SETUPLIB), answer = root() + "/setup-answer";
  ASSERT_FALSE(library.empty());
  const struct {
    const char* what;
    const char* answer;  // the second setup library's
    const char* more;    // what else the second package brings
    int code;
    const char* heard;  // the hooks the second installation called
  } cases[] = {
      {"Install_Init refuses", "init", "", 6, "Install_Init\n"},
      {"Install_Exit takes it back", "exit", "", 6, "Install_Init\nInstall_Exit\n"},
      {"a file cannot be placed", "", "<file source=\"d.txt\" target=\"d\"/>", 4, "Install_Init\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A package of its own for each case, in a folder of its own.
    const std::string name = "Hooked" + std::to_string(++n), dir = root() + "/fs/Program Files/" + name;
    auto pkg = [&](const std::string& entries) {
      return "<package name=\"" + name + "\" folder=\"\\Program Files\\" + name + "\">" + entries +
             "<setup library=\"hook.dll\"/></package>";
    };
    makeCab("\\tmp\\v1.cab", {{"_package.xml", pkg("<file source=\"a.txt\"/><file source=\"b.txt\"/>"
                                                       "<shortcut name=\"" + name + "\" target=\"a.txt\"/>")},
                                {"a.txt", "a1"},
                                {"b.txt", "b1"},
                                {"hook.dll", library}});
    ASSERT_EQ(install(u"/noui \\tmp\\v1.cab"), 0);
    HKEY k;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, hs::utf8ToUtf16("Software\\Apps\\" + name + "\\Sub").c_str(), 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(k, u"X", 0, REG_SZ, reinterpret_cast<const BYTE*>(u"1"), 4), ERROR_SUCCESS);
    RegCloseKey(k);
    // The second brings "a.txt" anew, "c.txt" instead of "b.txt", the shortcut elsewhere and a library of its own.
    makeCab("\\tmp\\v2.cab", {{"_package.xml", pkg("<file source=\"a.txt\"/><file source=\"c.txt\"/><shortcut name=\"" +
                                                       name + "\" target=\"c.txt\"/>" + c.more)},
                                {"a.txt", "a2"},
                                {"c.txt", "c2"},
                                {"d.txt", "d2"},
                                {"hook.dll", library + "second"}});
    ASSERT_EQ(hs_test::run("mkdir '" + dir + "/d' && echo '" + c.answer + "' > '" + answer + "'"), 0);
    const std::string look =
        "cd '" + root() + "/fs' && find . -printf '%y %p\\n' | sort && find . -type f -exec md5sum {} + | sort";
    std::string before, after;
    ASSERT_EQ(hs_test::run(look, &before), 0);

    EXPECT_EQ(install(u"/noui \\tmp\\v2.cab"), c.code);
    ASSERT_EQ(hs_test::run(look, &after), 0);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(hs_test::readFile(root() + "/fs/Windows/" + name + ".dll") == library) << "not the first's library";
    EXPECT_EQ(regValue(name, "InstallDir"), "\\Program Files\\" + name);
    EXPECT_EQ(regValue(name + "\\Sub", "X"), "1");
    EXPECT_EQ(hs_test::readFile(root() + "/setup.log"), std::string("Install_Init\nInstall_Exit\n") + c.heard);

    ASSERT_EQ(hs_test::run("rm '" + answer + "' '" + root() + "/setup.log'"), 0);
    EXPECT_EQ(install(hs::utf8ToUtf16(name), u"\\Windows\\unload.exe"), 0);
    EXPECT_EQ(hs_test::readFile(root() + "/setup.log"), "Uninstall_Init\nUninstall_Exit\n");
    EXPECT_FALSE(exists(dir + "/a.txt"));
    EXPECT_FALSE(exists(dir + "/b.txt"));
    EXPECT_FALSE(exists(root() + kMenu + "/" + name + ".lnk"));
    EXPECT_FALSE(exists(root() + "/fs/Windows/" + name + ".dll"));
    EXPECT_EQ(regValue(name, "InstallDir"), "(none)");
    ASSERT_EQ(hs_test::run("rm '" + root() + "/setup.log'"), 0);
  }
}

// The processes of a snapshot as pid and executable name.
std::vector<std::pair<DWORD, std::string>> snapshot() {
  std::vector<std::pair<DWORD, std::string>> out;
  HANDLE s = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS | TH32CS_SNAPNOHEAPS, 0);
  if (s == INVALID_HANDLE_VALUE) return out;
  PROCESSENTRY32W e{};
  e.dwSize = sizeof e;
  for (BOOL more = Process32FirstW(s, &e); more; more = Process32NextW(s, &e))
    out.emplace_back(e.th32ProcessID, hs::utf16ToUtf8(e.szExeFile));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  EXPECT_TRUE(CloseToolhelp32Snapshot(s));
  return out;
}

// An installer kept waiting by its package is found in a process snapshot by its executable's name, opened and
// ended, as the downloader stops one; it leaves nothing placed, recorded or unpacked. Processes of no handset or
// of another are not this handset's to open.
TEST(Wceload, AnInstallerEndedOnTheWayLeavesNothing) {
  hs_test::makeRoot();
  std::string slow = kPuzzle;
  slow.insert(slow.find("  <file"), "  <pause milliseconds=\"60000\"/>\n");
  makeCab("\\tmp\\slow.cab", {{"_package.xml", slow}, {"puzzle.exe", "x"}, {"data/levels.txt", "1"}});
  hs_test::Programs programs;
  DWORD started = 0;
  HANDLE installer = programs.start(u"\\Windows\\wceload.exe", u"/noui \\tmp\\slow.cab", &started);
  ASSERT_NE(installer, nullptr);
  ASSERT_TRUE(hs_test::waitFor([&] { return exists(root() + "/run/wceload-" + std::to_string(started)); }));

  DWORD found = 0;
  for (const auto& [pid, name] : snapshot())
    if (lstrcmpiW(hs::utf8ToUtf16(name).c_str(), u"WCELOAD.EXE") == 0) found = pid;
  ASSERT_EQ(found, started);
  HANDLE p = OpenProcess(PROCESS_ALL_ACCESS, FALSE, found);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(TerminateProcess(p, 0));
  EXPECT_EQ(WaitForSingleObject(p, 5000), WAIT_OBJECT_0);
  CloseHandle(p);
  EXPECT_EQ(WaitForSingleObject(installer, 5000), WAIT_OBJECT_0);
  for (const auto& [pid, name] : snapshot()) EXPECT_NE(pid, started) << name;
  EXPECT_EQ(regValue("Puzzle", "InstallDir"), "(none)");
  EXPECT_FALSE(exists(root() + "/fs/Program Files/Puzzle"));
  EXPECT_TRUE(exists(root() + "/fs/tmp/slow.cab"));
  // The next installer clears what the ended one had unpacked.
  makeCab("\\tmp\\a.cab", {{"_package.xml", kPuzzle}, {"puzzle.exe", "x"}, {"data/levels.txt", "1"}});
  EXPECT_EQ(install(u"/noui \\tmp\\a.cab"), 0);
  EXPECT_EQ(hs_test::run("ls '" + root() + "/run' | grep -q wceload"), 1);

  // A host process, and one started in another handset's root, are not opened.
  const std::string other = root() + "-other";
  hs_test::run("mkdir -p '" + other + "'");
  std::string otherRoot = "VARN_HANDSET_ROOT=" + other;
  char* environments[2][2] = {{nullptr, nullptr}, {&otherRoot[0], nullptr}};
  pid_t strangers[2];
  for (int i = 0; i < 2; ++i) {
    strangers[i] = fork();
    if (strangers[i] == 0) {
      execle("/bin/sleep", "sleep", "30", static_cast<char*>(nullptr), environments[i]);
      _exit(127);
    }
  }
  for (pid_t s : strangers) {
    EXPECT_EQ(OpenProcess(PROCESS_ALL_ACCESS, FALSE, static_cast<DWORD>(s)), nullptr) << s;
    for (const auto& [pid, name] : snapshot()) EXPECT_NE(pid, static_cast<DWORD>(s)) << name;
    kill(s, SIGKILL);
    waitpid(s, nullptr, 0);
  }
  hs_test::run("rm -rf '" + other + "'");
  EXPECT_EQ(CreateToolhelp32Snapshot(0, 0), INVALID_HANDLE_VALUE);
}

// The description's reader on its own: normal forms and the cases a package may not go beyond.
TEST(WceloadDescription, ReadsWhatAPackageMayAskFor) {
  wceload::Package p;
  std::string error;
  const std::string text =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- a game -->"
      "<package name=\"퍼즐 게임\" folder=\"/Program Files/Puzzle/\">"
      "<setup library=\"Setup.DLL\"/><pause milliseconds=\"1500\"/>"
      "<file source=\"Bin/Puzzle.EXE\" target=\"bin/puzzle.exe\"/>"
      "<shortcut name=\"Games/Puzzle\" target=\"bin\\puzzle.exe\"/><shortcut name=\"b.LNK\" target=\"x\"/>"
      "</package>";
  ASSERT_TRUE(wceload::parsePackage(text.data(), text.size(), p, error)) << error;
  EXPECT_EQ(p.name, "퍼즐 게임");
  EXPECT_EQ(p.folder, "\\Program Files\\Puzzle");
  EXPECT_EQ(p.setupLibrary, "setup.dll");
  EXPECT_EQ(p.pauseMs, 1500);
  ASSERT_EQ(p.files.size(), 1u);
  EXPECT_EQ(p.files[0].source, "bin\\puzzle.exe");
  EXPECT_EQ(p.files[0].target, "bin\\puzzle.exe");
  ASSERT_EQ(p.shortcuts.size(), 2u);
  EXPECT_EQ(p.shortcuts[0].name, "Games\\Puzzle.lnk");
  EXPECT_EQ(p.shortcuts[1].name, "b.LNK");

  std::string root = "<package name=\"R\" folder=\"\\\"/>";
  ASSERT_TRUE(wceload::parsePackage(root.data(), root.size(), p, error)) << error;
  EXPECT_EQ(p.folder, "");  // the root of the file system

  std::string longName(wceload::kMaxNameChars + 1, 'n');
  const std::string refused[] = {
      "<package name=\"A\" folder=\"\\P\"><file source=\"a\"/><file source=\"A\"/></package>",  // one target twice
      "<package name=\"A\" folder=\"\\P\"><file source=\"a\" target=\"x/./y\"/></package>",
      "<package name=\"A\" folder=\"\\P\"><file source=\"a\" target=\"x//y\"/></package>",
      "<package name=\"A\" folder=\"\\P\"><file source=\"a\" target=\". .\"/></package>",
      "<package name=\"A\" folder=\"\\P\"><file source=\"a\" target=\"a&#10;b\"/></package>",
      "<package name=\"A\" folder=\"\\P\\..\"/>",
      "<package name=\"..\" folder=\"\\P\"/>",
      "<package name=\"" + longName + "\" folder=\"\\P\"/>",
      "<package name=\"A\" folder=\"\\P\" extra=\"1\"/>",
      "<package name=\"A\" folder=\"\\P\"><registry/></package>",
      "<package name=\"A\" folder=\"\\P\">text</package>",
      "<package name=\"A\" folder=\"\\P\"><pause milliseconds=\"600001\"/></package>",
      "<package name=\"A\" folder=\"\\P\"><pause milliseconds=\"-1\"/></package>",
      "<package name=\"A\" folder=\"\\P\"><setup library=\"a\"/><setup library=\"b\"/></package>",
      "<package name=\"A\" folder=\"\\P\"><shortcut name=\"s\"/></package>",
      "<package name=\"A\" folder=\"\\" + std::string(300, 'f') + "\"/>",
      "<other name=\"A\" folder=\"\\P\"/>",
      "<package xmlns=\"urn:x\" name=\"A\" folder=\"\\P\"/>",
      std::string(wceload::kMaxDescriptionBytes + 1, ' '),
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(wceload::parsePackage(r.data(), r.size(), p, error)) << r;
    EXPECT_FALSE(error.empty()) << r;
  }
}

}  // namespace
