// The session callbacks and the error handling in the test process, on a
// platform window with the progress screen, against the stub library that
// holds one media object and counts pauses and resumes: the progress table,
// the media object's begin, the completion and error notices by their lines,
// the retry count, the cancel question and the notification scenario's walk
// through the store's answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dl_endpoint.h"
#include "dl_install_data.h"
#include "dl_instance.h"
#include "dl_records.h"
#include "dl_screen.h"
#include "dlui_fixture.h"
#include "dlui_notice.h"
#include "handset_setup.h"
#include "home_folders.h"
#include "screen_composite.h"
#include "varn_memory.h"
#include "varn_process.h"

namespace {

using namespace dlui_test;

// "예", "아니오", "확인"
const std::string kYes = "\xBF\xB9", kNo = "\xBE\xC6\xB4\xCF\xBF\xC0", kOk = "\xC8\xAE\xC0\xCE";
const std::string kRetryLater = "\xC0\xE1\xBD\xC3 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4.";

class Callbacks : public DluiTest {
 protected:
  void SetUp() override {
    DluiTest::SetUp();
    if (HasFatalFailure()) return;
    downloader_test::useDefaultModel();
    omadl_test::makeHomeFolders();
    ASSERT_TRUE(hs_test::install(STUB_DESCRIPTOR, "\\VARN\\lib\\l0000dlagt.dll"));
    lib = TKNL_LoadLibrary("l0000dlagt");
    ASSERT_NE(lib, nullptr);
    counts = reinterpret_cast<void (*)(int*, int*)>(TKNL_GetProcAddress(lib, "stub_Counts"));
    ASSERT_NE(counts, nullptr);
    d.hOMADL = lib;
    d.nSesId = 1;
    d.hWin = window;
    d.pPopupRes = UICreateResPopup();
    ASSERT_NE(d.pPopupRes, nullptr);
    std::strcpy(d.szFontName, face);
    d.ppszParam = words;
    d.nParamCnt = 4;
    d.EState = STATE_DOWNLOAD;
    d.hScreen = UICreateScreen(window, face, 1, OnScreenResult);
    ASSERT_GT(d.hScreen, 0);
    g_dlui.hWin = window;
    g_dlui.pPopupRes = d.pPopupRes;
    std::memcpy(g_dlui.szFontName, face, sizeof g_dlui.szFontName);
    g_ptInstance = &d;
    g_nNetTryCnt = g_bCancelQuestion = g_bPausedForCancel = g_bReopenCombo = g_nHeldErrCode = g_bFetchingMO = 0;
  }
  void TearDown() override {
    if (d.hPopup) UIDestroyPopup(d.hPopup, 1);
    if (d.hCombo) UIDestroyCombo(d.hCombo, 1);
    if (d.hScreen) UIDestroyScreen(d.hScreen);
    g_dlui.hPopup = 0;
    g_dlui.pPopupRes = nullptr;
    UIDestroyResPopup(d.pPopupRes);
    for (char** text : {&d.pszMOTitle, &d.pszMOVersion, &d.pszGotoURL, &d.pszInstDDData, &d.pszMineType, &d.pszPlayerVersion,
                        &d.pszDDAddress, &d.pszDDData, &d.pszSaveMoLocation, &d.pszInstallMoLocation})
      TMEM_Free(*text);
    DL_FreeProductList(d.ptProductList);
    g_ptInstance = nullptr;
    TMEM_Free(InstallData.pszModel);
    std::memset(&InstallData, 0, sizeof InstallData);
    DluiTest::TearDown();
  }
  void service(const char* name) { words[2] = const_cast<char*>(name); }
  std::vector<RecordedEvent> posted(uint32_t code) {
    pump();
    return of(code);
  }
  // The lines and buttons of the popup on screen.
  static std::vector<std::string> lines(HPOPUP popup) {
    std::vector<std::string> out;
    const auto* p = reinterpret_cast<const PopupInfo*>(popup);
    if (popup <= 1) return out;
    for (int i = 0; i < p->nLineCount; ++i) out.push_back(p->ppszText[i]);
    for (int i = 0; i < p->nBtnCount; ++i) out.push_back("[" + std::string(p->ppszBtnText[i]) + "]");
    return out;
  }
  // The progress screen as the composite shows it at a percentage, outside the title's rows.
  bool screenAt(int percent) {
    std::vector<uint16_t> expected = composite(screenLayers("scr", "scr_bg_store", percent));
    return differences(expected, 0, 235).empty() && differences(expected, 321, kH - 1).empty();
  }

  DLInstance d{};
  char* words[4] = {const_cast<char*>("l0000zeldl"), const_cast<char*>("CREATE_ACTION"),
                    const_cast<char*>("DL_CONTENTS"), const_cast<char*>("http://x/dd")};
  void* lib = nullptr;
  void (*counts)(int*, int*) = nullptr;
};

TEST_F(Callbacks, ProgressTable) {
  ASSERT_EQ(UIDrawScreen(d.hScreen, 0, "Alpha"), 1);
  d.pszMOTitle = DL_CopyText("Alpha");
  g_nNetTryCnt = 2;
  EXPECT_EQ(DLProgressCB(1, 8, 500, 1000), 1);
  EXPECT_EQ(d.nLastPercent, 50);
  EXPECT_EQ(g_nNetTryCnt, 0) << "progress resets the retry count";
  EXPECT_TRUE(screenAt(50));
  // Backwards: refused, the screen stays.
  EXPECT_EQ(DLProgressCB(1, 8, 400, 1000), -1);
  EXPECT_EQ(d.nLastPercent, 50);
  EXPECT_TRUE(screenAt(50));
  // Nothing announced: nothing drawn, no division.
  EXPECT_EQ(DLProgressCB(1, 8, 600, 0), 1);
  EXPECT_EQ(d.nLastPercent, 50);
  // More than announced stops the download.
  EXPECT_EQ(DLProgressCB(1, 8, 1001, 1000), -32);
  // Large sizes are computed without overflow.
  EXPECT_EQ(DLProgressCB(1, 8, 2000000000, 2100000000), 1);
  EXPECT_EQ(d.nLastPercent, 95);

  // A notice up: nothing until 100 %, where the notice goes and 100 is drawn.
  d.nLastPercent = 50;
  ASSERT_EQ(DLUI_PopupTwoBtn(10, kYes.c_str(), kNo.c_str(), nullptr, 1012), 1);
  d.hPopup = g_dlui.hPopup;
  EXPECT_EQ(DLProgressCB(1, 8, 700, 1000), 1);
  EXPECT_EQ(d.nLastPercent, 50);
  EXPECT_NE(d.hPopup, 0);
  EXPECT_EQ(DLProgressCB(1, 8, 1000, 1000), 1);
  EXPECT_EQ(d.hPopup, 0);
  EXPECT_EQ(d.nLastPercent, 100);
  EXPECT_TRUE(screenAt(100));

  // Covered: the percentage is kept, nothing drawn.
  d.nLastPercent = 10;
  ASSERT_EQ(UIDrawScreen(d.hScreen, 10, "Alpha"), 1);
  d.bCovered = 1;
  EXPECT_EQ(DLProgressCB(1, 8, 300, 1000), 1);
  EXPECT_EQ(d.nLastPercent, 30);
  EXPECT_TRUE(screenAt(10));
  d.bCovered = 0;

  // The cancel question open: the session is paused and nothing else happens.
  int pauses = 0, resumes = 0;
  counts(&pauses, &resumes);
  g_bCancelQuestion = 1;
  EXPECT_EQ(DLProgressCB(1, 8, 900, 1000), 1);
  counts(&pauses, &resumes);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(g_bPausedForCancel, 1);
  EXPECT_EQ(d.nLastPercent, 30);
}

TEST_F(Callbacks, BeginTakesTheObjectOrRefusesIt) {
  OMAdl_MediaObject mo{};
  std::strcpy(mo.info.name, "Alpha game");
  struct Case {
    const char* id;
    int result;
  } cases[] = {{"APPID000001", 1}, {"APPID0000012", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    d.nBeginCount = 0;
    std::memset(d.szAppId, 0, sizeof d.szAppId);
    EXPECT_EQ(DLBeginCB(1, 3, &mo, c.id, "1.0", 4096), c.result);
    EXPECT_EQ(d.nBeginCount, 1);
    ASSERT_NE(d.pszMOTitle, nullptr);
    EXPECT_STREQ(d.pszMOTitle, "Alpha game");
    EXPECT_STREQ(d.szAppId, c.result == 1 ? c.id : "");
  }
  EXPECT_STREQ(InstallData.szContentId, "APPID000001");
  EXPECT_STREQ(d.pszMOVersion, "1.0");
  EXPECT_TRUE(screenAt(0));
  EXPECT_EQ(DLBeginCB(1, 3, nullptr, "APPID", "1.0", 1), -1);
  EXPECT_EQ(DLBeginCB(1, 3, &mo, "APPID", nullptr, 1), -1);
  g_ptInstance = nullptr;
  EXPECT_EQ(DLBeginCB(1, 3, &mo, "APPID", "1.0", 1), -9);
  EXPECT_EQ(DLProgressCB(1, 8, 1, 2), 1);
  g_ptInstance = &d;
}

TEST_F(Callbacks, CompletionNoticeAndEnd) {
  struct Case {
    const char* service;
    int begun, installed;
    std::vector<std::string> lines;  // empty: no notice
  } cases[] = {
      {"DL_CONTENTS", 0, 0, {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xB9\xDE\xC0\xBB \xC4\xC1\xC5\xD9\xC3\xF7\xB0\xA1",
                             "\xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.", "[" + kOk + "]"}},
      {"DL_CONTENTS", 1, 1, {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5\xB0\xA1", "\xBF\xCF\xB7\xE1\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.",
                             "[" + kOk + "]"}},
      {"DL_RETURN", 2, 1, {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5\xB0\xA1", "\xBF\xCF\xB7\xE1\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.",
                           "\xC0\xE1\xBD\xC3 \xC8\xC4 \xBD\xC7\xC7\xE0\xB5\xCB\xB4\xCF\xB4\xD9.", "[" + kOk + "]"}},
      {"DL_CONTENTS", 1, 0, {"\xC0\xCC\xB9\xCC \xBC\xB3\xC4\xA1\xB5\xC7\xBE\xEE \xC0\xD6\xB4\xC2",
                             "\xC4\xC1\xC5\xD9\xC3\xF7 \xC0\xD4\xB4\xCF\xB4\xD9.", "[" + kOk + "]"}},
      {"DL_RETURN", 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.service) + " " + std::to_string(c.begun) + "/" + std::to_string(c.installed));
    events().clear();
    service(c.service);
    d.nBeginCount = c.begun;
    d.nInstallCount = c.installed;
    EXPECT_EQ(DLEndNormalCB(1, 15, 200, nullptr, 0, 0, nullptr), 1);
    EXPECT_EQ(lines(d.hPopup), c.lines);
    auto exits = posted(DL_EVENT_EXIT);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].param1, 3000);
    DL_ClosePopup(&d, 1);
  }
  // A failure goes to the error event; a dropped cellular connection shows notice 4 at once.
  events().clear();
  EXPECT_EQ(DLEndNormalCB(1, 8, 1012, nullptr, 0, 0, nullptr), 1);
  EXPECT_EQ(d.eLastResult, 1012);
  auto errors = posted(DL_EVENT_ERR_POPUP_OPEN);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].param1, 1012);
  EXPECT_EQ(DLEndNormalCB(1, 8, 1022, nullptr, 0, 0, nullptr), 1);
  EXPECT_EQ(lines(d.hPopup).size(), 3u);
  EXPECT_EQ(posted(DL_EVENT_ERR_POPUP_OPEN).size(), 1u);
  // The descriptor is kept as a NUL-terminated copy and state 9 moves to the media object's end.
  DL_ClosePopup(&d, 1);
  OMAdl_Descriptor dd{};
  char body[] = {'<', 'd', 'd', '>'};
  dd.ddBody = body;
  dd.ddLength = 4;
  EXPECT_EQ(DLEndNormalCB(1, 5, 200, &dd, 0, 0, nullptr), 1);
  EXPECT_EQ(DLEndNormalCB(1, 3, 200, nullptr, 0, 0, nullptr), -1);
  EXPECT_EQ(DLEndNormalCB(1, 9, 200, &dd, 0, 0, nullptr), 1);
  EXPECT_EQ(d.EState, STATE_MO_DONE);
}

TEST_F(Callbacks, ErrorNoticesByCode) {
  const std::string http = "HTTP \xC0\xC0\xB4\xE4 \xBF\xC0\xB7\xF9", code = "\xBF\xA1\xB7\xAF\xC4\xDA\xB5\xE5";
  const std::string button = "[" + kOk + "]";
  struct Case {
    int code;
    int scenario;
    std::vector<std::string> lines;  // empty: no notice (1)
  } cases[] = {
      {302, SCEN_TYPE_NORMAL, {}},
      {404, SCEN_TYPE_NORMAL, {http, code, "(404)", kRetryLater, button}},
      {505, SCEN_TYPE_NORMAL, {http, code, "(505)", kRetryLater, button}},
      {1012, SCEN_TYPE_NORMAL, {"\xB5\xA5\xC0\xCC\xC5\xCD \xBC\xF6\xBD\xC5 \xBF\xA1\xB7\xAF", kRetryLater, button}},
      {1019, SCEN_TYPE_NORMAL,
       {"\xBC\xAD\xB9\xF6\xB7\xCE\xBA\xCE\xC5\xCD \xC0\xC0\xB4\xE4\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.",
        "\xB4\xD9\xBF\xEE\xB7\xCE\xB4\xF5\xB8\xA6 \xC1\xBE\xB7\xE1\xC7\xD5\xB4\xCF\xB4\xD9.", button}},
      {1019, SCEN_TYPE_NOTI,
       {"\xBC\xAD\xBA\xF1\xBD\xBA \xC3\xCA\xB1\xE2\xC8\xAD\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.",
        "\xB4\xD9\xC0\xBD \xC0\xCC\xBF\xEB \xBD\xC3\xBF\xA1", "\xC3\xCA\xB1\xE2\xC8\xAD\xB8\xA6 \xBD\xC3\xB5\xB5\xC7\xD5\xB4\xCF\xB4\xD9.",
        button}},
      {1018, SCEN_TYPE_NORMAL,
       {"\xC0\xFA\xC0\xE5 \xB0\xF8\xB0\xA3\xC0\xCC \xBA\xCE\xC1\xB7\xC7\xD5\xB4\xCF\xB4\xD9.",
        "\xBB\xE8\xC1\xA6 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4.", button}},
      {2001, SCEN_TYPE_NORMAL,
       {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xB9\xDE\xC0\xBB \xB0\xE6\xB7\xCE\xB0\xA1",
        "\xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.", button}},
      {-2147483647 - 1, SCEN_TYPE_NORMAL,
       {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5\xB8\xA6 \xBD\xC7\xC6\xD0\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.", code,
        "(-2147483648)", kRetryLater, button}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    d.EScenType = c.scenario;
    HPOPUP popup = OpenErrPopup(window, face, c.code);
    if (c.lines.empty()) {
      EXPECT_EQ(popup, 1);
      continue;
    }
    ASSERT_GT(popup, 1);
    EXPECT_EQ(lines(popup), c.lines);
    const auto* p = reinterpret_cast<const PopupInfo*>(popup);
    EXPECT_EQ(p->pfnResult, ResultPopupGoExitCB);
    EXPECT_EQ(p->nFocus, porting_IsTouchScreen() == 1 ? 0 : 1) << "not pre-selected on a touch handset";
    UIDestroyPopup(popup, 1);
  }
}

// Three accepted retries without progress, then the notice and the end; an
// error while another is handled is dropped; the reconnect question resumes too.
TEST_F(Callbacks, RetriesThenTheNotice) {
  d.pszMOTitle = DL_CopyText("Alpha");
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(round);
    events().clear();
    ASSERT_EQ(DL_OnErrPopupOpen(&d, 1012), 1);
    EXPECT_EQ(lines(d.hPopup),
              (std::vector<std::string>{"\xBC\xAD\xB9\xF6\xB7\xCE\xBA\xCE\xC5\xCD \xC0\xC0\xB4\xE4\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.",
                                        "(1012)", "\xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?",
                                        "[" + kYes + "]", "[" + kNo + "]"}));
    EXPECT_EQ(d.nErrCode, 0);
    ProcessNetRetryErrPopupCB(d.hPopup, 0);
    auto answers = posted(DL_EVENT_NET_RETRY);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].param1, 0);
    EXPECT_EQ(posted(DL_EVENT_POPUP_DESTROY).size(), 1u);
    DL_ClosePopup(&d, 1);
    DL_OnNetRetry(&d, 0);
    int pauses = 0, resumes = 0;
    counts(&pauses, &resumes);
    EXPECT_EQ(resumes, 1);
  }
  EXPECT_EQ(g_nNetTryCnt, 3);
  events().clear();
  ASSERT_EQ(DL_OnErrPopupOpen(&d, 1012), 1);
  EXPECT_EQ(lines(d.hPopup)[0], "\xB5\xA5\xC0\xCC\xC5\xCD \xBC\xF6\xBD\xC5 \xBF\xA1\xB7\xAF");
  auto exits = posted(DL_EVENT_EXIT);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].param1, 3000);

  // Handled while another is being handled: dropped.
  d.nErrCode = 404;
  HPOPUP before = d.hPopup;
  EXPECT_EQ(DL_OnErrPopupOpen(&d, 500), 1);
  EXPECT_EQ(d.hPopup, before);
  d.nErrCode = 0;

  // Progress resets the count; the reconnect question's "no" ends the program.
  DL_ClosePopup(&d, 1);
  ASSERT_EQ(DLProgressCB(1, 8, 10, 100), 1);
  events().clear();
  ASSERT_EQ(DL_OnErrPopupOpen(&d, 1006), 1);
  EXPECT_EQ(lines(d.hPopup)[0], "\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xC5\xEB\xBD\xC5 \xBF\xA1\xB7\xAF");
  ProcessNetReconnectPopupCB(d.hPopup, 1);
  auto answers = posted(DL_EVENT_NET_RETRY);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].param1, 1);
  events().clear();
  DL_OnNetRetry(&d, 1);
  exits = posted(DL_EVENT_EXIT);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].param1, 0);
}

// The cancel question closes the selector, pauses at the next progress (at
// once while a media object is on its way), and "no" resumes and brings the
// selector back on the popup's destruction; an error waits for its answer.
TEST_F(Callbacks, CancelQuestion) {
  d.pszMOTitle = DL_CopyText("Alpha");
  const char* names[] = {"Storage Card"};
  int needed[] = {10}, avail[] = {100};
  uint8_t greyed[] = {0};
  d.hCombo = UICreateCombo(window, face, 0, 88, 1, names, needed, avail, greyed, AfterDDResultComboCB);
  ASSERT_GT(d.hCombo, 0);
  ASSERT_EQ(OpenCancelPopup(d.hScreen), 1);
  EXPECT_EQ(d.hCombo, 0);
  EXPECT_EQ(g_bReopenCombo, 1);
  EXPECT_EQ(d.bCancelPopup, 1);
  EXPECT_EQ(lines(d.hPopup),
            (std::vector<std::string>{"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC1\xDF\xC0\xD4\xB4\xCF\xB4\xD9.",
                                      "\xC3\xEB\xBC\xD2\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?", "[" + kYes + "]",
                                      "[" + kNo + "]"}));
  EXPECT_EQ(DLProgressCB(1, 8, 50, 100), 1);
  EXPECT_EQ(g_bPausedForCancel, 1);
  events().clear();
  CancelQuestionCB(d.hPopup, 1);
  int pauses = 0, resumes = 0;
  counts(&pauses, &resumes);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(resumes, 1);
  EXPECT_EQ(g_bCancelQuestion, 0);
  EXPECT_EQ(g_bPausedForCancel, 0);
  EXPECT_EQ(d.bCancelPopup, 0);
  EXPECT_EQ(posted(DL_EVENT_POPUP_DESTROY).size(), 1u);
  // "yes" ends the program.
  DL_ClosePopup(&d, 1);
  ASSERT_EQ(OpenCancelPopup(d.hScreen), 1);
  events().clear();
  CancelQuestionCB(d.hPopup, 0);
  auto exits = posted(DL_EVENT_EXIT);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].param1, 0);
  g_bCancelQuestion = 0;  // the program ends there; the test goes on

  // While a media object's bytes arrive the question holds the session at
  // once (a stalled server sends no progress); CLEAR resumes it.
  DL_ClosePopup(&d, 1);
  EXPECT_EQ(DLProgressCB(1, 8, 55, 100), 1);
  EXPECT_EQ(g_bFetchingMO, 1);
  counts(&pauses, &resumes);
  ASSERT_EQ(OpenCancelPopup(d.hScreen), 1);
  counts(&pauses, &resumes);
  EXPECT_EQ(pauses, 1);
  EXPECT_EQ(g_bPausedForCancel, 1);
  DL_CloseCancelQuestion(&d);
  counts(&pauses, &resumes);
  EXPECT_EQ(resumes, 1);
  // A failure ends the arrival: the next question waits for progress again.
  EXPECT_EQ(DLEndNormalCB(1, 7, 1012, nullptr, 0, 0, nullptr), 1);
  EXPECT_EQ(g_bFetchingMO, 0);
  pump();
  events().clear();

  // An error while the question is open leaves it on screen and waits: a
  // retry question never takes its place (nor its "yes"). "no" then shows
  // the error's question, without resuming: the library paused the session
  // for the error, and the retry's "yes" resumes it.
  DL_ClosePopup(&d, 1);
  ASSERT_EQ(OpenCancelPopup(d.hScreen), 1);
  HPOPUP cancel = d.hPopup;
  events().clear();
  EXPECT_EQ(DLEndNormalCB(1, 8, 1012, nullptr, 0, 0, nullptr), 1);
  auto errors = posted(DL_EVENT_ERR_POPUP_OPEN);
  ASSERT_EQ(errors.size(), 1u);
  ASSERT_EQ(DL_OnErrPopupOpen(&d, static_cast<int>(errors[0].param1)), 1);
  EXPECT_EQ(d.hPopup, cancel);
  EXPECT_EQ(d.bCancelPopup, 1);
  EXPECT_EQ(g_bCancelQuestion, 1);
  events().clear();
  CancelQuestionCB(d.hPopup, 1);
  counts(&pauses, &resumes);
  EXPECT_EQ(resumes, 0);
  EXPECT_EQ(g_bCancelQuestion, 0);
  pump();
  std::vector<RecordedEvent> order;  // the downloader's own events, in order
  for (const RecordedEvent& e : events())
    if (e.code >= 0x60000) order.push_back(e);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].code, static_cast<uint32_t>(DL_EVENT_POPUP_DESTROY));
  EXPECT_EQ(order[1].code, static_cast<uint32_t>(DL_EVENT_ERR_POPUP_OPEN));
  EXPECT_EQ(order[1].param1, 1012);
  // "yes" with an error waiting ends the program all the same.
  DL_ClosePopup(&d, 1);
  ASSERT_EQ(OpenCancelPopup(d.hScreen), 1);
  ASSERT_EQ(DL_OnErrPopupOpen(&d, 1019), 1);
  events().clear();
  CancelQuestionCB(d.hPopup, 0);
  EXPECT_EQ(posted(DL_EVENT_EXIT).size(), 1u);
  EXPECT_TRUE(of(DL_EVENT_ERR_POPUP_OPEN).empty());
  g_bCancelQuestion = g_nHeldErrCode = 0;  // the program ends there; the test goes on

  // A question with buttons is not replaced by the cancel question.
  DL_ClosePopup(&d, 1);
  ASSERT_EQ(DL_OnErrPopupOpen(&d, 1012), 1);
  HPOPUP question = d.hPopup;
  ASSERT_EQ(OpenCancelPopup(d.hScreen), 1);
  EXPECT_EQ(d.hPopup, question);
  EXPECT_EQ(g_bCancelQuestion, 0);
}

// The notification scenario: the product list's first entry, then its descriptor address.
TEST_F(Callbacks, NotificationScenarioWalksTheAnswers) {
  d.EScenType = SCEN_TYPE_NOTI;
  d.EState = STATE_GET_PRODUCT;
  d.ptProductList = static_cast<ProductList*>(TMEM_Calloc(1, sizeof(ProductList)));
  std::string list =
      "<result><code>0</code><ip>127.0.0.1</ip><port>8080</port>"
      "<pending_info><prchsId>P1</prchsId><prodId>0000000011</prodId><charge>Y</charge></pending_info>"
      "<pending_info><prchsId>P2</prchsId><prodId>0000000022</prodId><charge>N</charge></pending_info></result>";
  events().clear();
  EXPECT_EQ(DLEndNotiCB(1, 13, 200, nullptr, 0, static_cast<int>(list.size()), list.c_str()), 1);
  EXPECT_EQ(d.EState, STATE_GET_DD);
  ASSERT_NE(d.pszGotoURL, nullptr);
  EXPECT_EQ(std::string(d.pszGotoURL).rfind("http://127.0.0.1:8080/INTF/buy.jsp?P=0000000011&ID=STORDL&RM=", 0), 0u)
      << d.pszGotoURL;
  auto restarts = posted(DL_EVENT_RESTART_DL);
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_EQ(restarts[0].param1, DL_REQUEST_PLAIN);

  std::string noAddress = "<result><code>0</code></result>";
  events().clear();
  EXPECT_EQ(DLEndNotiCB(1, 13, 200, nullptr, 0, static_cast<int>(noAddress.size()), noAddress.c_str()), -1);
  auto errors = posted(DL_EVENT_ERR_POPUP_OPEN);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].param1, 2001);

  std::string address = "<result><code>0</code><dd_url>http://127.0.0.1/dd.xml</dd_url></result>";
  events().clear();
  EXPECT_EQ(DLEndNotiCB(1, 13, 200, nullptr, 0, static_cast<int>(address.size()), address.c_str()), 1);
  EXPECT_EQ(d.EState, STATE_DOWNLOAD);
  EXPECT_STREQ(d.pszGotoURL, "http://127.0.0.1/dd.xml");
  restarts = posted(DL_EVENT_RESTART_DL);
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_EQ(restarts[0].param1, DL_REQUEST_DD);

  // An empty list: notice 3 and the end eight seconds later.
  d.EState = STATE_GET_PRODUCT;
  DL_FreeProductList(d.ptProductList);
  d.ptProductList = static_cast<ProductList*>(TMEM_Calloc(1, sizeof(ProductList)));
  std::string empty = "<result><code>0</code><ip>127.0.0.1</ip><port>8080</port></result>";
  events().clear();
  EXPECT_EQ(DLEndNotiCB(1, 13, 200, nullptr, 0, static_cast<int>(empty.size()), empty.c_str()), 1);
  EXPECT_EQ(lines(d.hPopup),
            (std::vector<std::string>{"Kivo store \xBC\xB3\xC4\xA1 \xC0\xCE\xC1\xF5\xC0\xCC \xBF\xCF\xB7\xE1\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.",
                                      "[" + kOk + "]"}));
  auto exits = posted(DL_EVENT_EXIT);
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].param1, 8000);
}

}  // namespace

namespace {

// The address a notification's text carries and the host it names.
TEST(NotificationAddress, FirstAddressAndItsHost) {
  struct Case {
    std::string text;
    const char* address;  // null: none
    const char* host;
  } cases[] = {
      {"go http://buy.kivo.mrx/dd", "http://buy.kivo.mrx/dd", "buy.kivo.mrx"},
      {"\v\v\vl0000zeldl http://127.0.0.1:8080/dd.xml\r\n", "http://127.0.0.1:8080/dd.xml\r\n", "127.0.0.1"},
      {"x http://a.b?q http://c.d/", "http://a.b?q http://c.d/", "a.b"},
      {"https://buy.kivo.mrx/dd", nullptr, ""},
      {"http://evil@buy.kivo.mrx/", "http://evil@buy.kivo.mrx/", ""},
      {"http://buy.kivo.mrx:99999/", "http://buy.kivo.mrx:99999/", ""},
      {"http://buy.kivo.mrx:80x/", "http://buy.kivo.mrx:80x/", ""},
      {"http://buy.kivo.mrx:/", "http://buy.kivo.mrx:/", ""},
      {"http://" + std::string(300, 'a') + "/", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    char host[256] = "unchanged";
    const char* at = DL_NotificationAddress(c.text.c_str(), host, sizeof host);
    if (!c.address) {
      EXPECT_EQ(at, nullptr);
    } else {
      ASSERT_NE(at, nullptr);
      if (*c.address) {
        EXPECT_STREQ(at, c.address);
      }
    }
    EXPECT_STREQ(host, c.host);
  }
}

}  // namespace
