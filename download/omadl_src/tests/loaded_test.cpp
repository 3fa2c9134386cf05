// The library loaded by name: sessions created, started and stepped through
// the program's loop; records handed back are run once and only when issued;
// the trace file in the program's home folder.
#include "loaded_fixture.h"

namespace {

using namespace omadl_test;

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
