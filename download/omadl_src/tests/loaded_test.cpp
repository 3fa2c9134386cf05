// The library as a program loads it: the test process is a platform program
// on a fresh handset, loads "l0000dlagt" with TKNL_LoadLibrary, resolves the
// exports by name and hands every OMADL_EVENT its window receives back to
// OMAdl_EventHandler from its own loop.
#include <cstring>
#include <string>
#include <vector>

#include "home_folders.h"
#include "omadl.h"
#include "varn_fs.h"
#include "varn_process.h"
#include "window_fixture.h"

namespace {

struct Exports {
  int (*Init)();
  int (*Create)(const OMAdl_Callbacks*, uint32_t, int);
  int (*SetMethod)(int, const char*);
  int (*SetURL)(int, const char*, int);
  int (*AddHeader)(int, const char*, const char*);
  int (*SetContent)(int, char*, int, unsigned char);
  int (*Start)(int);
  int (*Pause)(int);
  int (*Resume)(int);
  int (*Close)(int);
  void* (*GetMO)(int);
  int (*GetTotalSizeMO)(int);
  int (*SetMOPath)(int, const char*);
  int (*AfterSigned)(int, int);
  int (*Reply)(int, int, int);
  void (*EventHandler)(intptr_t, intptr_t, intptr_t);
};

Exports g_dl;
std::vector<intptr_t> g_records;  // parameter 1 of every OMADL_EVENT received
bool g_handBack = true;
struct Call {
  std::string what;
  int session, state, code;
};
std::vector<Call> g_calls;

int onEvent(TWIN_Handle, uint32_t code, intptr_t param1, intptr_t) {
  if (code != OMADL_EVENT) return 0;
  g_records.push_back(param1);
  if (g_handBack) g_dl.EventHandler(0, param1, 0);
  return 1;
}

int onEnd(int session, int state, int code, void*, int, int, const char*) {
  g_calls.push_back(Call{"end", session, state, code});
  return 0;
}
int onBegin(int session, int state, void*, const char*, const char*, int) {
  g_calls.push_back(Call{"begin", session, state, 0});
  return 1;
}

class OmadlLoaded : public PlatformWindowTest {
 protected:
  void SetUp() override {
    PlatformWindowTest::SetUp();
    omadl_test::makeHomeFolders();
    g_records.clear();
    g_calls.clear();
    g_handBack = true;
    void* lib = TKNL_LoadLibrary("l0000dlagt");
    ASSERT_NE(lib, nullptr);
    struct Named {
      const char* name;
      void** slot;
    } names[] = {
        {"OMAdl_Init", reinterpret_cast<void**>(&g_dl.Init)},
        {"OMAdl_Create", reinterpret_cast<void**>(&g_dl.Create)},
        {"OMAdl_SetMethod", reinterpret_cast<void**>(&g_dl.SetMethod)},
        {"OMAdl_SetURL", reinterpret_cast<void**>(&g_dl.SetURL)},
        {"OMAdl_AddHeader", reinterpret_cast<void**>(&g_dl.AddHeader)},
        {"OMAdl_SetContent", reinterpret_cast<void**>(&g_dl.SetContent)},
        {"OMAdl_Start", reinterpret_cast<void**>(&g_dl.Start)},
        {"OMAdl_Pause", reinterpret_cast<void**>(&g_dl.Pause)},
        {"OMAdl_Resume", reinterpret_cast<void**>(&g_dl.Resume)},
        {"OMAdl_Close", reinterpret_cast<void**>(&g_dl.Close)},
        {"OMAdl_GetMO", reinterpret_cast<void**>(&g_dl.GetMO)},
        {"OMAdl_GetTotalSizeMO", reinterpret_cast<void**>(&g_dl.GetTotalSizeMO)},
        {"OMAdl_SetMOPath", reinterpret_cast<void**>(&g_dl.SetMOPath)},
        {"OMAdl_AfterSigned", reinterpret_cast<void**>(&g_dl.AfterSigned)},
        {"OMAdl_Reply", reinterpret_cast<void**>(&g_dl.Reply)},
        {"OMAdl_EventHandler", reinterpret_cast<void**>(&g_dl.EventHandler)},
    };
    for (const Named& n : names) {
      *n.slot = TKNL_GetProcAddress(lib, n.name);
      ASSERT_NE(*n.slot, nullptr) << n.name;
    }
    TWIN_Desc d = desc(0, 0, 480, 800, "omadl");
    d.callback = onEvent;
    window = TWIN_Create(&d);
    ASSERT_NE(window, 0u);
    pump();
    ASSERT_EQ(g_dl.Init(), 1);
  }
  void TearDown() override {
    g_handBack = true;
    pumpFor();
    g_dl.Init();  // frees what a case left open
  }

  // The program's loop, for long enough to see every step it posted to itself.
  static void pumpFor() {
    for (int i = 0; i < 20; ++i) {
      pump();
      Sleep(5);
    }
  }
  int session(int connectType = 0) {
    OMAdl_Callbacks callbacks{};
    callbacks.begin = onBegin;
    callbacks.end = onEnd;
    return g_dl.Create(&callbacks, window, connectType);
  }

  TWIN_Handle window = 0;
};

TEST_F(OmadlLoaded, SessionsAreCreatedStartedAndSteppedThroughTheProgramsLoop) {
  int first = session(), second = session(OMADL_CONNECT_WIFI);
  EXPECT_GT(first, 0);
  EXPECT_EQ(second, first + 1);

  // Start without a URL: -9 at once, end with 1003 from the loop.
  EXPECT_EQ(g_dl.Start(first), -9);
  EXPECT_EQ(g_dl.Start(first + 100), -9);
  EXPECT_EQ(g_dl.SetMethod(first, "PATCH"), -62);
  EXPECT_EQ(g_dl.SetMethod(first, "POST"), 1);
  EXPECT_EQ(g_dl.SetMethod(first + 100, "GET"), -9);
  EXPECT_EQ(g_dl.SetURL(first, nullptr, 0), -9);
  EXPECT_EQ(g_dl.SetURL(first, ("http://h/" + std::string(600, 'a')).c_str(), 0), -9);
  EXPECT_EQ(g_dl.AddHeader(first, "X", nullptr), -9);
  EXPECT_EQ(g_dl.SetContent(first, const_cast<char*>("x"), 0, 0), -9);
  EXPECT_EQ(g_dl.GetMO(first), nullptr);
  EXPECT_EQ(g_dl.GetTotalSizeMO(first), 0);
  EXPECT_EQ(g_dl.SetMOPath(first, "/contents/"), -1);
  EXPECT_EQ(g_dl.Reply(first, 1, 1), -1);  // no products to go on with
  pumpFor();
  ASSERT_EQ(g_calls.size(), 1u);
  EXPECT_EQ(g_calls[0].session, first);
  EXPECT_EQ(g_calls[0].state, 1);
  EXPECT_EQ(g_calls[0].code, 1003);

  // A request that cannot reach the network ends in end with 1005, or 1023 in a Wi-Fi session.
  for (int id : {first, second}) {
    ASSERT_EQ(g_dl.SetURL(id, "http://127.0.0.1:9/x", 2), 1);
    ASSERT_EQ(g_dl.AddHeader(id, "Accept-Charset", "iso-8859-1"), 1);
    ASSERT_EQ(g_dl.Start(id), 1);
  }
  pumpFor();
  ASSERT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_calls[1].session, first);
  EXPECT_EQ(g_calls[1].code, 1005);
  EXPECT_EQ(g_calls[2].session, second);
  EXPECT_EQ(g_calls[2].code, 1023);

  // Answer 0 closes the session; no callback follows.
  EXPECT_EQ(g_dl.Reply(first, 1, 0), 1);
  pumpFor();
  EXPECT_EQ(g_dl.SetMethod(first, "GET"), -9);
  EXPECT_EQ(g_calls.size(), 3u);
  EXPECT_EQ(g_dl.Close(second), 1);
  EXPECT_EQ(g_dl.Close(second), 1);
}

TEST_F(OmadlLoaded, RecordsNotIssuedOrAlreadyBackAreDropped) {
  struct Case {
    const char* name;
    void (*between)(int session);  // after the start was posted, before its record comes back
    bool twice;
    size_t ends;
  } cases[] = {
      {"as issued", [](int) {}, false, 1},
      {"twice", [](int) {}, true, 1},
      {"after close", [](int s) { g_dl.Close(s); }, false, 0},
      {"after a second init", [](int) { g_dl.Init(); }, false, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    g_calls.clear();
    g_records.clear();
    g_handBack = false;
    int s = session();
    ASSERT_EQ(g_dl.SetURL(s, "http://localhost/dd", 0), 1);
    ASSERT_EQ(g_dl.Start(s), 1);
    pumpFor();
    ASSERT_EQ(g_records.size(), 1u);
    k.between(s);
    g_handBack = true;
    g_dl.EventHandler(0, g_records[0], 0);
    if (k.twice) g_dl.EventHandler(0, g_records[0], 0);
    pumpFor();  // the failure of the start comes back as one more record
    EXPECT_EQ(g_calls.size(), k.ends);
    g_dl.Close(s);
  }

  // Records nobody issued: forged by another poster of the window's events, or made up.
  g_calls.clear();
  int s = session();
  ASSERT_EQ(g_dl.SetURL(s, "http://localhost/dd", 0), 1);
  for (int32_t forged : {0, 1, -1, 0x7fffffff, 12345}) ASSERT_GE(TWIN_PostMessage(window, OMADL_EVENT, forged, 0), 0);
  g_dl.EventHandler(0, static_cast<intptr_t>(0x7fff12345678), 0);
  pumpFor();
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(g_dl.SetMethod(s, "GET"), 1);  // the session is untouched
}

TEST_F(OmadlLoaded, WritesItsTraceInTheProgramsHomeFolderWhenTheMarkersAreThere) {
  for (const char* marker : {"SetDebugMode.dat", "SetFileDebugMode.dat"}) {
    TfsFileHandle* f = TFS_Fopen(marker, "wb");
    ASSERT_NE(f, nullptr);
    TFS_Fclose(f);
  }
  TFS_Remove("OMA20_TRACE.log");
  ASSERT_EQ(g_dl.Init(), 1);
  g_dl.EventHandler(0, 777, 0);
  char text[4096] = {};
  TfsFileHandle* log = TFS_Fopen("OMA20_TRACE.log", "rb");
  ASSERT_NE(log, nullptr);
  TFS_Fread(text, 1, sizeof text - 1, log);
  TFS_Fclose(log);
  EXPECT_NE(std::strstr(text, "E_DL_EVENT:OMAdl_EventHandler():record 777 was not issued"), nullptr) << text;
  for (const char* name : {"SetDebugMode.dat", "SetFileDebugMode.dat", "OMA20_TRACE.log"}) TFS_Remove(name);
  g_dl.Init();
}

}  // namespace
