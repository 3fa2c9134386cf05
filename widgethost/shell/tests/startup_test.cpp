// The start-up module: the installation root, the memory and landscape checks driven by the profile (in
// process), and m100s00303 asking the message-box program about another party's program.
#include <gtest/gtest.h>

#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "startup_module.h"
#include "windows.h"

namespace {

// The manager that the programs started ends on its window's close request ("handsetctl stop" would end this
// test's own process as well, which belongs to the handset).
void endManager() {
  HWND manager = FindWindowW(u"VARNAPPMGR", u"AppMgr");
  if (manager) PostMessageW(manager, WM_CLOSE, 0, 0);
  EXPECT_TRUE(hs_test::waitFor([] { return FindWindowW(u"VARNAPPMGR", u"AppMgr") == nullptr; }, 10000));
}

std::string shellRecord(const char* name) { return hs_test::readFile(std::string(HsRoot()) + "/shell/" + name); }

void setRegistryText(const char16_t* path, const char16_t* name, const char16_t* value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, 0, nullptr, &key, &disposition), ERROR_SUCCESS);
  if (value)
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>((std::char_traits<char16_t>::length(value) + 1) * 2));
  else
    RegDeleteValueW(key, name);
  RegCloseKey(key);
}

TEST(Startup, InstallRootFromTheRegistry) {
  hs_test::makeRoot();
  struct Case {
    const char16_t* path;
    const char16_t* root;
  } cases[] = {
      {u"\\", u"\\VARN"}, {u"\\Storage Card", u"\\Storage Card\\VARN"}, {u"", u"\\VARN"}, {nullptr, u"\\VARN"}};
  for (const Case& c : cases) {
    setRegistryText(u"Software\\Morvane\\VARN", u"PATH", c.path);
    char16_t root[300];
    getInstallRoot(root, 300);
    EXPECT_EQ(std::u16string(root), c.root);
  }
}

// Memory thresholds by application and the landscape refusal of one model, as the profile sets the handset.
TEST(Startup, MemoryAndLandscapeChecksFollowTheProfile) {
  hs_test::makeRoot();
  struct Case {
    const char* model;
    const char* memory;
    DWORD angle;
    const char16_t* id;
    int memoryRefused;
    const char16_t* shownName;  // what the refusal names
    int instance;               // checkSingleInstance
  } cases[] = {
      {"SCH-M710", "8388608", 0, u"m100s00302", 0, u"", 1},  // the widget host is in no table
      {"SCH-M710", "16777216", 0, u"PortalView", 1, u"KOLI", 1},
      {"SCH-M710", "16777217", 0, u"PortalView", 0, u"", 1},
      {"SCH-M710", "13631488", 0, u"m100s00304", 1, u"KOLI Player", 1},
      {"SCH-M710", "10485760", 0, u"m100s00301", 1, u"Kivo-Store", 1},
      {"SCH-M710", "10485761", 0, u"m100s00301", 0, u"", 1},
      {"SCH-M710", "1", 0, u"m100s00303", 0, u"", 1},  // no memory check
      {"X1i", "67108864", 0, u"m100s00302", 0, u"", 1},
      {"X1i", "67108864", 270, u"m100s00302", 0, u"", 0},
      {"SCH-M715", "67108864", 270, u"m100s00302", 0, u"", 1},  // only that model refuses landscape
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + " " + c.memory + " angle " + std::to_string(c.angle));
    ASSERT_EQ(HsProfileSet("model", c.model), 0);
    ASSERT_EQ(HsProfileSet("memory.available", c.memory), 0);
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"System\\GDI\\Rotation", 0, nullptr, 0, 0, nullptr, &key,
                              &disposition),
              ERROR_SUCCESS);
    RegSetValueExW(key, u"Angle", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.angle), sizeof c.angle);
    RegCloseKey(key);

    char16_t name[64] = u"unchanged";
    EXPECT_EQ(checkAppMemory(c.id, name, 64), c.memoryRefused);
    EXPECT_EQ(std::u16string(name), c.memoryRefused ? c.shownName : u"unchanged");

    setStartupProcessName("m100s00302");
    std::string before = shellRecord("shown");
    EXPECT_EQ(checkSingleInstance(GetModuleHandleW(nullptr), SW_SHOW), c.instance);
    releaseStartupResources();
    std::string shown = shellRecord("shown").substr(before.size());
    if (c.instance == 0)
      EXPECT_EQ(shown, "MessageBox 0 알림: m100s00302는 가로모드를 지원하지 않습니다.슬라이드를 내리고 사용해주세요.\n");
    else
      EXPECT_EQ(shown, "");
  }
}

TEST(Startup, DisplayNamesOfTheKnownApplications) {
  char16_t name[16] = u"kept";
  getAppDisplayName(u"m100s00302", name, 16);
  EXPECT_EQ(std::u16string(name), u"kept");
  getAppDisplayName(u"m100s00303", name, 16);
  EXPECT_EQ(std::u16string(name), u"TIDEMARK");
  getAppDisplayName(u"m100s00304", name, 5);  // cut to the buffer
  EXPECT_EQ(std::u16string(name), u"KOLI");
}

// The other party's program that m100s00303 asks about: a window of class "Jbed" in this process.
bool g_jbedClosed = false;
LRESULT jbedProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_CLOSE) {
    g_jbedClosed = true;
    DestroyWindow(hwnd);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

// Runs m100s00303 to its end while this process answers its window messages; the exit code (or -1000).
int runProbe(hs_test::Programs& programs) {
  HANDLE p = programs.start(u"\\VARN\\app\\m100s00303\\m100s00303.exe", u"VARN_NORMAL_ m100s00303 DEFAULT_ACTION x");
  if (!p) return -1000;
  for (int i = 0; i < 3000 && WaitForSingleObject(p, 0) != WAIT_OBJECT_0; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    Sleep(10);
  }
  DWORD code = 0;
  if (WaitForSingleObject(p, 0) != WAIT_OBJECT_0 || !GetExitCodeProcess(p, &code)) return -1000;
  return static_cast<int>(code);
}

TEST(Startup, AsksBeforeClosingAnotherPartysProgram) {
  hs_test::makeRoot();
  ASSERT_EQ(HsProfileSet("model", "SCH-M710"), 0);
  WNDCLASSW wc{};
  wc.lpfnWndProc = jbedProc;
  wc.lpszClassName = u"Jbed";
  RegisterClassW(&wc);
  hs_test::Programs programs;
  const std::string question =
      "MsgBox 1_VARNApp_TIDEMARK_TIDEMARK 실행을 위해 웹서핑(Opera Mini) 을(를) 종료합니다_0_확인_취소\n";

  // Refused: the program ends with 0 before the platform starts; the other programs stay. With two of them
  // the question names the last one in the table's order and counts them.
  HWND jbed = CreateWindowExW(0, u"Jbed", u"Opera Mini", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(jbed, nullptr);
  wc.lpszClassName = u"IEMobile";
  RegisterClassW(&wc);
  HWND ie = CreateWindowExW(0, u"IEMobile", u"IE", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(ie, nullptr);
  ASSERT_EQ(hs_test::ctl("shell answer Button2"), 0);
  EXPECT_EQ(runProbe(programs), 0);
  const std::string several =
      "MsgBox 1_VARNApp_TIDEMARK_TIDEMARK 실행을 위해 IE 포함 실행중인 프로그램 2개를 종료합니다_0_확인_취소\n";
  EXPECT_EQ(shellRecord("shown"), several);
  EXPECT_TRUE(IsWindow(jbed));
  EXPECT_TRUE(IsWindow(ie));
  EXPECT_EQ(hs_test::readFile(std::string(HsRoot()) + "/probe-args"), "");
  DestroyWindow(ie);

  // Consent: the other program is closed by WM_CLOSE and the program runs with its arguments.
  ASSERT_EQ(hs_test::ctl("shell answer Button1"), 0);
  EXPECT_EQ(runProbe(programs), 0);
  EXPECT_EQ(shellRecord("shown"), several + question);
  EXPECT_TRUE(g_jbedClosed);
  EXPECT_FALSE(IsWindow(jbed));
  EXPECT_EQ(hs_test::readFile(std::string(HsRoot()) + "/probe-args"), "m100s00303|DEFAULT_ACTION|x\n");
  endManager();
}

}  // namespace
