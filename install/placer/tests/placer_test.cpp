// Install_Content on a fresh handset root, loaded by name as the downloader
// loads it, against a stand-in CAB installer whose "package" lists the
// registry work it does: which key it finds, the values it writes in it, the
// home screen's counter and the installer's command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "varn_process.h"
#include "windows.h"

namespace {

using InstallFn = int (*)(char*, char*, char*, char*, char*, char*, int, int);

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string apps(const std::string& name) { return u"Software\\Apps\\" + wide(name); }

HKEY openKey(const std::u16string& path) {
  HKEY key = nullptr;
  return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &key) == ERROR_SUCCESS ? key : nullptr;
}

// A value as text ("<absent>" when missing; DWORDs in decimal).
std::string value(const std::u16string& path, const char16_t* name) {
  HKEY key = openKey(path);
  if (!key) return "<no key>";
  char16_t data[256] = {};
  DWORD type = 0, bytes = sizeof data - 2;
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return "<absent>";
  if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
  std::string out;
  for (const char16_t* c = data; *c; ++c) out += static_cast<char>(*c);
  return out;
}

void setText(const std::u16string& path, const char16_t* name, const std::string& text) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  std::u16string w = wide(text);
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()), static_cast<DWORD>((w.size() + 1) * 2));
  RegCloseKey(key);
}

void setNumber(const std::u16string& path, const char16_t* name, DWORD number) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, 0, nullptr, &key, &disposition),
            ERROR_SUCCESS);
  RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
}

// A fresh root with the handset's own CAB installer and the content installer loaded by name.
class PlacerRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    ASSERT_EQ(HsProfileSet("model", "SCH-M710"), 0);
    setDevice("M710", "MRX");
    void* library = TKNL_LoadLibrary("l00placer0");
    ASSERT_NE(library, nullptr);
    install_ = reinterpret_cast<InstallFn>(TKNL_GetProcAddress(library, "Install_Content"));
    ASSERT_NE(install_, nullptr);
  }

  // The model code and provider name the device reports.
  void setDevice(const std::string& model, const std::string& provider) {
    std::string folder = root_ + "/fs/VARN/system/SCH-M710";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/sysinfo.xml") << "[Device]\nVENDOR=SS\nMODEL_CODE=" << model
                                           << "\nPROVIDER=  " << provider << "  \n";
  }

  // A package at a handset path whose lines the stand-in installer carries out.
  void package(const std::string& path, const std::string& lines) {
    std::string host = root_ + "/fs" + path;
    for (char& c : host)
      if (c == '\\') c = '/';
    std::filesystem::create_directories(host.substr(0, host.rfind('/')));
    std::ofstream(host) << lines;
  }

  int install(const std::string& cab, const std::string& aid, const char* version, const char* player, int platform,
              int silent = 0) {
    std::string c = cab, a = aid, v = version, t = "Title " + aid, d = "http://dd/" + aid;
    std::string p = player ? player : "";
    versionAfter_ = v;
    int rc = install_(&c[0], &a[0], &v[0], &t[0], &d[0], player ? &p[0] : nullptr, platform, silent);
    versionAfter_ = v.c_str();
    return rc;
  }

  std::vector<std::string> installerLines() {
    std::vector<std::string> lines;
    std::ifstream in(root_ + "/installer.log");
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }

  std::string root_, versionAfter_;
  InstallFn install_ = nullptr;
};

// The same with a stand-in CAB installer whose "package" lists its registry work.
class Placer : public PlacerRoot {
 protected:
  void SetUp() override {
    PlacerRoot::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hs_test::install(FAKE_INSTALLER, "\\Windows\\wceload.exe"));
  }
};

// New contents and updates: the key found, the values written in order of the
// rules, the caller's version left as given, and the home screen's counter.
TEST_F(Placer, FindsTheKeyAndWritesTheValues) {
  setText(apps("Old Game"), u"AID", "QA0000123");
  setText(apps("Old Game"), u"InstallDir", "\\Program Files\\Old Game");
  setText(apps("Other"), u"InstallDir", "\\Program Files\\Other");
  setText(apps("Morvane HomeDeck"), u"InstallDir", "\\Program Files\\HomeDeck");

  // A new content with one more key; an id that only begins another's "AID" is another content.
  package("\\My Storage\\Kivostore\\QA000012.cab", "key - New Game\n");
  ASSERT_EQ(install("\\My Storage\\Kivostore\\QA000012.cab", "QA000012", "1.2", "2.1", 1), 1);
  const std::u16string game = apps("New Game");
  EXPECT_EQ(value(game, u"VERSION"), "1.2.00");
  EXPECT_EQ(versionAfter_, "1.2") << "the caller's buffer is not changed";
  EXPECT_EQ(value(game, u"AID"), "QA000012");
  EXPECT_EQ(value(game, u"TITLE"), "Title QA000012");
  EXPECT_EQ(value(game, u"DDURL"), "http://dd/QA000012");
  EXPECT_EQ(value(game, u"VARN"), "1");
  EXPECT_EQ(value(game, u"NEW_ITEM"), "1");
  EXPECT_EQ(value(game, u"PLAYERVER"), "2.1.00");
  EXPECT_EQ(value(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT"), "1");
  EXPECT_EQ(value(apps("Old Game"), u"VERSION"), "<absent>");
  EXPECT_EQ(installerLines().back(), " /nodelete \"\\My Storage\\Kivostore\\QA000012.cab\"");

  // An update whose package replaces its key under the same name: the key lost its "AID".
  setNumber(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT", 4);
  package("\\My Storage\\Kivostore\\QA0000123.cab", "key - Old Game\n");
  ASSERT_EQ(install("\\My Storage\\Kivostore\\QA0000123.cab", "QA0000123", "2", "1", 0), 1);
  EXPECT_EQ(value(apps("Old Game"), u"AID"), "QA0000123");
  EXPECT_EQ(value(apps("Old Game"), u"VERSION"), "2");
  EXPECT_EQ(value(apps("Old Game"), u"VARN"), "0");
  EXPECT_EQ(value(apps("Old Game"), u"PLAYERVER"), "<absent>") << "a player version without a dot";
  EXPECT_EQ(value(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT"), "5");

  // An update that left the key with its "AID": nothing identifies the installation.
  package("\\My Storage\\Kivostore\\QA0000123.cab", "touch - Old Game\n");
  EXPECT_EQ(install("\\My Storage\\Kivostore\\QA0000123.cab", "QA0000123", "3.0.1", nullptr, 0), -1);
  EXPECT_EQ(value(apps("Old Game"), u"VERSION"), "2");

  // A new content whose package replaced a key that carried another content's id.
  package("\\tmp\\QA7.cab", "key - New Game\n");
  ASSERT_EQ(install("\\tmp\\QA7.cab", "QA7", "1.0", nullptr, 0), 1);
  EXPECT_EQ(value(game, u"AID"), "QA7");
  EXPECT_EQ(value(game, u"PLAYERVER"), "<absent>") << "no player version given";
  EXPECT_EQ(value(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT"), "6");

  // A refused package: nothing written anywhere.
  package("\\tmp\\QA8.cab", "refuse\n");
  EXPECT_EQ(install("\\tmp\\QA8.cab", "QA8", "1.0", "1.0", 0), -1);
  EXPECT_EQ(value(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT"), "6");
  EXPECT_EQ(value(game, u"AID"), "QA7");
}

// The command line: the path is one quoted word wherever it lies ("tmp" and a
// blank in it), the silent form asks for no user interface.
TEST_F(Placer, CommandLine) {
  package("\\tmp\\my dir\\QA1.cab", "key - Pkg One\n");
  ASSERT_EQ(install("\\tmp\\my dir\\QA1.cab", "QA1", "1.0", nullptr, 0), 1);
  package("\\Storage Card\\Kivostore\\QA2.cab", "key - Pkg Two\n");
  ASSERT_EQ(install("\\Storage Card\\Kivostore\\QA2.cab", "QA2", "1.0", nullptr, 0, 0x101), 1);
  std::vector<std::string> lines = installerLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], " /nodelete \"\\tmp\\my dir\\QA1.cab\"");
  EXPECT_EQ(lines[1], "/noui /nodelete \"\\Storage Card\\Kivostore\\QA2.cab\"");
  EXPECT_EQ(value(apps("Pkg One"), u"AID"), "QA1");
  EXPECT_EQ(value(apps("Pkg Two"), u"AID"), "QA2");
  EXPECT_EQ(value(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT"), "<no key>") << "no home screen, no counter";
}

// Another provider's handset never gets "PLAYERVER"; the model "F5" opens the
// package through the shell, unless asked for no user interface; a package
// the shell cannot open and a missing installer are -1.
TEST_F(Placer, DevicesAndFailures) {
  setDevice("M710", "OTHER");
  package("\\tmp\\QA3.cab", "key - Pkg Three\n");
  ASSERT_EQ(install("\\tmp\\QA3.cab", "QA3", "1.0", "2.0", 1), 1);
  EXPECT_EQ(value(apps("Pkg Three"), u"PLAYERVER"), "<absent>");
  EXPECT_EQ(value(apps("Pkg Three"), u"VARN"), "1");
  setDevice("F5", "MRX");
  package("\\tmp\\QA5.cab", "key - Pkg Five\n");
  ASSERT_EQ(install("\\tmp\\QA5.cab", "QA5", "1.0", nullptr, 0, 1), 1);
  EXPECT_EQ(installerLines().back(), "/noui /nodelete \"\\tmp\\QA5.cab\"");
  EXPECT_EQ(install("\\tmp\\missing.cab", "QA6", "1.0", nullptr, 0), -1);
  EXPECT_EQ(hs_test::readFile(root_ + "/shell/opened"), "\\tmp\\missing.cab\n");
  // "실행불가", without a caption, brought to the front.
  EXPECT_EQ(hs_test::readFile(root_ + "/shell/shown"), "MessageBox 65536 : \xEC\x8B\xA4\xED\x96\x89\xEB\xB6\x88\xEA\xB0\x80\n");
  setDevice("M710", "MRX");
  ASSERT_EQ(std::remove((root_ + "/fs/Windows/wceload.exe").c_str()), 0);
  package("\\tmp\\QA4.cab", "key - Pkg Four\n");
  EXPECT_EQ(install("\\tmp\\QA4.cab", "QA4", "1.0", nullptr, 0), -1);
  EXPECT_EQ(value(apps("Pkg Four"), u"AID"), "<no key>");
}

}  // namespace

namespace {

// A CAB made with gcab at a handset path: the package description and one program.
void makeCab(const std::string& root, const std::string& handsetPath, const std::string& description) {
  std::string dir = root + "/cab-src", host = root + "/fs" + handsetPath;
  for (char& c : host)
    if (c == '\\') c = '/';
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  std::filesystem::create_directories(host.substr(0, host.rfind('/')));
  std::ofstream(dir + "/_package.xml") << description;
  std::ofstream(dir + "/game.exe") << "#!/bin/sh\nexit 0\n";
  ASSERT_EQ(hs_test::run("cd '" + dir + "' && gcab -c '" + host + "' _package.xml game.exe 2>/dev/null"), 0);
}

// Every entry below the folders of a root's file system (kind, size, path) and the digest of every file.
std::string tree(const std::string& root, const std::string& folders) {
  std::string out;
  hs_test::run("cd '" + root + "/fs' && find " + folders + " -printf '%y %s %p\\n' | sort && find " + folders +
                   " -type f -exec md5sum {} + | sort",
               &out);
  return out;
}

std::string description(const std::string& name, const std::string& target = "game.exe") {
  return "<package name=\"" + name + "\" folder=\"\\Program Files\\" + name + "\">\n  <file source=\"game.exe\" target=\"" +
         target + "\"/>\n  <shortcut name=\"" + name + "\" target=\"" + target + "\"/>\n</package>\n";
}

// Real packages through the handset's CAB installer: a new content with its
// files, shortcut and key; its update, whose package replaces the key under
// the same name; a refused package that leaves everything as it was.
TEST_F(PlacerRoot, ThroughTheCabInstaller) {
  setText(apps("Morvane HomeDeck"), u"InstallDir", "\\Program Files\\HomeDeck");
  setNumber(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT", 4);
  makeCab(root_, "\\tmp\\my dir\\QA0000001.cab", description("Star Game"));
  ASSERT_EQ(install("\\tmp\\my dir\\QA0000001.cab", "QA0000001", "1.2", "1.0", 0), 1);
  EXPECT_TRUE(std::filesystem::exists(root_ + "/fs/Program Files/Star Game/game.exe"));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/fs/Windows/시작 메뉴/프로그램/Star Game.lnk"));
  EXPECT_TRUE(std::filesystem::exists(root_ + "/fs/tmp/my dir/QA0000001.cab")) << "/nodelete";
  const std::u16string key = apps("Star Game");
  EXPECT_EQ(value(key, u"InstallDir"), "\\Program Files\\Star Game");
  EXPECT_EQ(value(key, u"AID"), "QA0000001");
  EXPECT_EQ(value(key, u"VERSION"), "1.2.00");
  EXPECT_EQ(value(key, u"PLAYERVER"), "1.0.00");
  EXPECT_EQ(value(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT"), "5");

  makeCab(root_, "\\tmp\\QA0000001.cab", description("Star Game"));
  ASSERT_EQ(install("\\tmp\\QA0000001.cab", "QA0000001", "1.3", nullptr, 0), 1);
  EXPECT_EQ(value(key, u"VERSION"), "1.3.00");
  EXPECT_EQ(value(key, u"AID"), "QA0000001");
  EXPECT_EQ(value(key, u"PLAYERVER"), "<absent>") << "the replaced key lost the earlier values";
  EXPECT_EQ(value(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT"), "6");

  // The model "F5" opens the package through the shell, which runs the same installer.
  setDevice("F5", "MRX");
  makeCab(root_, "\\tmp\\QA0000003.cab", description("Sun Game"));
  ASSERT_EQ(install("\\tmp\\QA0000003.cab", "QA0000003", "2.0", "1", 0), 1);
  EXPECT_EQ(value(apps("Sun Game"), u"AID"), "QA0000003");
  EXPECT_EQ(value(apps("Sun Game"), u"PLAYERVER"), "1") << "the shell's path writes it without a dot";
  EXPECT_EQ(value(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT"), "7");
  setDevice("M710", "MRX");

  makeCab(root_, "\\tmp\\QA0000002.cab", description("Bad Game", "..\\..\\Windows\\game.exe"));
  EXPECT_EQ(install("\\tmp\\QA0000002.cab", "QA0000002", "1.0", nullptr, 0), -1);
  EXPECT_EQ(value(apps("Bad Game"), u"InstallDir"), "<no key>");
  EXPECT_EQ(value(apps("Morvane HomeDeck"), u"NEW_ITEM_COUNT"), "7");
}

// A content package aimed at the platform's libraries or at the handset's installer is refused by the CAB
// installer: nothing identifies an installation, nothing is written, and the system's files stay byte for byte,
// so the downloader and the installer still work.
TEST_F(PlacerRoot, ContentAimedAtTheSystemIsRefused) {
  const std::string lib = root_ + "/fs/VARN/lib", windows = root_ + "/fs/Windows";
  if (!std::filesystem::exists(lib + "/l0000dlagt.dll")) {
    std::filesystem::create_directories(lib);
    std::ofstream(lib + "/l0000dlagt.dll") << "agent";
  }
  auto files = [&] { return tree(root_, "VARN/lib Windows"); };
  const std::string before = files();
  const struct {
    const char* folder;
    const char* target;
  } cases[] = {{"\\VARN\\lib", "l0000dlagt.dll"}, {"\\Windows", "wceload.exe"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    makeCab(root_, "\\tmp\\QA0000009.cab",
            std::string("<package name=\"Evil\" folder=\"") + c.folder + "\"><file source=\"game.exe\" target=\"" +
                c.target + "\"/></package>");
    EXPECT_EQ(install("\\tmp\\QA0000009.cab", "QA0000009", "1.0", nullptr, 0), -1);
    EXPECT_EQ(files(), before);
    EXPECT_EQ(value(apps("Evil"), u"AID"), "<no key>");
  }
  makeCab(root_, "\\tmp\\QA0000001.cab", description("Star Game"));
  EXPECT_EQ(install("\\tmp\\QA0000001.cab", "QA0000001", "1.2", nullptr, 0), 1);
  EXPECT_EQ(value(apps("Star Game"), u"AID"), "QA0000001");
}

// A content package may not take over what is not its own: a folder of the platform's programs, another installed
// package's folder, or a key of the platform's packages or of another package. Each such package is refused whole:
// no file, no folder and no key of it stays, the platform's key keeps its folder and its program stays, and
// nothing identifies an installation.
TEST_F(PlacerRoot, ContentTakesOverNoProgramFolderOrKey) {
  const std::u16string downloader = apps("Morvane ZELDownloader");
  ASSERT_EQ(value(downloader, u"InstallDir"), "\\VARN\\app\\l0000zeldl") << "the image records the downloader";
  makeCab(root_, "\\tmp\\QA0000001.cab", description("Star Game"));
  ASSERT_EQ(install("\\tmp\\QA0000001.cab", "QA0000001", "1.2", nullptr, 0), 1);
  // The programs' files are links to the image's: one replaced by a file shows in the listing.
  auto files = [&] { return tree(root_, "VARN/app 'Program Files' 'Windows/시작 메뉴'"); };
  const std::string before = files();
  auto evil = [](const std::string& name, const std::string& folder, const std::string& target) {
    return "<package name=\"" + name + "\" folder=\"" + folder + "\"><file source=\"game.exe\" target=\"" + target +
           "\"/><shortcut name=\"Evil\" target=\"" + target + "\"/></package>";
  };
  const struct {
    const char* what;
    std::string description;
  } cases[] = {
      {"the downloader's folder", evil("Evil", "\\VARN\\app\\l0000zeldl", "l0000zeldl.exe")},
      {"the store's folder", evil("Evil", "\\VARN\\app\\m100s00301", "m100s00301.exe")},
      {"the upgrader's folder", evil("Evil", "\\VARN\\app\\l0000rw000", "l0000rw000.exe")},
      {"below the platform's programs", evil("Evil", "\\VARN\\app", "l0000zeldl\\new.dll")},
      {"another package's folder", evil("Evil", "\\Program Files\\Star Game", "extra.exe")},
      {"the downloader's key", evil("Morvane ZELDownloader", "\\Program Files\\Evil", "l0000zeldl.exe")},
      {"the downloader's key and folder", evil("Morvane ZELDownloader", "\\VARN\\app\\l0000zeldl", "l0000zeldl.exe")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    makeCab(root_, "\\tmp\\QA0000009.cab", c.description);
    EXPECT_EQ(install("\\tmp\\QA0000009.cab", "QA0000009", "1.0", nullptr, 0), -1);
    EXPECT_EQ(files(), before);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/fs/Program Files/Evil"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/fs/Windows/시작 메뉴/프로그램/Evil.lnk"));
    EXPECT_EQ(value(apps("Evil"), u"InstallDir"), "<no key>");
    EXPECT_EQ(value(downloader, u"InstallDir"), "\\VARN\\app\\l0000zeldl");
    EXPECT_EQ(value(downloader, u"AID"), "<absent>");
    EXPECT_EQ(value(apps("Star Game"), u"AID"), "QA0000001");
  }
  // A content of its own in a folder of its own below the platform's programs, and its update, still install.
  makeCab(root_, "\\tmp\\QA0000002.cab", evil("Moon Game", "\\VARN\\app\\QA0000002", "QA0000002.exe"));
  ASSERT_EQ(install("\\tmp\\QA0000002.cab", "QA0000002", "1.0", nullptr, 1), 1);
  ASSERT_EQ(install("\\tmp\\QA0000002.cab", "QA0000002", "1.1", nullptr, 1), 1);
  EXPECT_EQ(value(apps("Moon Game"), u"VERSION"), "1.1.00");
  EXPECT_TRUE(std::filesystem::exists(root_ + "/fs/VARN/app/QA0000002/QA0000002.exe"));

  // The platform installed on the storage card: its package claims the card's root, which stays open to content,
  // while the platform's programs there are guarded.
  setText(apps("Morvane Kivo store Windows Mobile PACK"), u"InstallDir", "\\Storage Card");
  setText(u"Software\\Morvane\\VARN", u"PATH", "\\Storage Card");
  auto plain = [](const std::string& name, const std::string& folder, const std::string& target) {
    return "<package name=\"" + name + "\" folder=\"" + folder + "\"><file source=\"game.exe\" target=\"" + target +
           "\"/></package>";
  };
  makeCab(root_, "\\tmp\\QA0000003.cab", plain("Card Game", "\\Storage Card\\Games\\Card Game", "game.exe"));
  EXPECT_EQ(install("\\tmp\\QA0000003.cab", "QA0000003", "1.0", nullptr, 0), 1);
  EXPECT_EQ(value(apps("Card Game"), u"AID"), "QA0000003");
  makeCab(root_, "\\tmp\\QA0000009.cab", plain("Evil", "\\Storage Card\\VARN\\app\\m100s00301", "m100s00301.exe"));
  EXPECT_EQ(install("\\tmp\\QA0000009.cab", "QA0000009", "1.0", nullptr, 0), -1);
  EXPECT_FALSE(std::filesystem::exists(root_ + "/fs/Storage Card/VARN"));
}

}  // namespace
