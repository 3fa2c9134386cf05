// Calls placed, short messages handed to the message-sending window, the
// connection confirmation program, and the libraries the system loads by
// name: the radio interface and the handset makers' libraries.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "handset.h"
#include "handset_testkit.h"
#include "internal.h"
#include "oem_profile.h"
#include "ril.h"
#include "tapi.h"
#include "windows.h"

namespace {

// Each test gets a fresh root from makeRoot, and every program started through start() is ended in
// TearDown, so no test's processes or windows outlive it.
class Phone : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  void TearDown() override { programs.endAll(); }
  // Starting programs through the Programs member is what lets TearDown end them.
  HANDLE start(const char16_t* program, const char16_t* commandLine) { return programs.start(program, commandLine); }
  // Reads the DWORD Status value under System\State\Phone and answers 0 when the key cannot be
  // opened, so a missing key reads the same as "no bits set".
  DWORD phoneStatus() {
    DWORD v = 0;
    HKEY k;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", 0, 0, &k) == ERROR_SUCCESS) {
      DWORD size = 4;
      // The result is ignored: if the value is absent, v keeps its starting 0.
      RegQueryValueExW(k, u"Status", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size);
      RegCloseKey(k);
    }
    return v;
  }
  std::string root;
  hs_test::Programs programs;
};

// A placed call is appended to phone/calls and listed by handsetctl; "call end" clears the status;
// an empty number and a call with the radio off both fail without adding a line.
TEST_F(Phone, PlacedCallIsRecordedAndPutsThePhoneInACall) {
  ASSERT_EQ(tapiRequestMakeCall(u"0212345678", nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(hs_test::readFile(root + "/phone/calls"), "0212345678\n");
  // Only this one bit is checked while the call is up; after "call end" the whole value must be 0.
  EXPECT_EQ(phoneStatus() & 0x20000000u, 0x20000000u);
  std::string out;
  ASSERT_EQ(hs_test::ctl("calls", &out), 0);
  EXPECT_EQ(out, "0212345678\n");
  ASSERT_EQ(hs_test::ctl("call end"), 0);
  EXPECT_EQ(phoneStatus(), 0u);

  EXPECT_EQ(tapiRequestMakeCall(u"", nullptr, nullptr, nullptr), TAPIERR_INVALDESTADDRESS);
  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  EXPECT_EQ(tapiRequestMakeCall(u"112", nullptr, nullptr, nullptr), TAPIERR_REQUESTFAILED);
  // Still only the first number: neither refused request was written.
  EXPECT_EQ(hs_test::readFile(root + "/phone/calls"), "0212345678\n");
}

// The 210-byte record of the system: number (50 bytes) then text (160), narrow text.
BOOL sendMessage(HWND w, const std::string& number, const std::u16string& text, DWORD size = 210) {
  // Zeroed so that every byte the number and text do not fill is 0; the buffer is larger than the
  // 210 bytes the window is told about.
  char record[256] = {};
  // A number longer than 50 bytes is cut; one of exactly 50 bytes fills its field with no zero
  // after it.
  std::memcpy(record, number.data(), std::min<size_t>(number.size(), 50));
  // The text is converted to narrow bytes, at most 159 including the terminator, so byte 209, the
  // last of the record, always stays 0.
  WideCharToMultiByte(949, 0, text.c_str(), -1, record + 50, 159, nullptr, nullptr);
  // cbData is the size the window is told; callers pass another value to check that a wrong size
  // is refused.
  COPYDATASTRUCT cd{0, size, record};
  // SendMessageW waits for the window procedure, so its result is the window's accept (TRUE) or
  // refuse (FALSE) answer.
  return static_cast<BOOL>(SendMessageW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd)));
}

// A record sent to the program's window is written to phone/sms-sent as number, tab, text; the
// comma in the text comes back as "\,".
TEST_F(Phone, ShortMessageHandedToTheSendingWindowIsSent) {
  ASSERT_NE(start(u"\\Windows\\msgsend.exe", u""), nullptr);
  HWND w = nullptr;
  // Polls until the started program has made its window; the lambda keeps the handle in w.
  ASSERT_TRUE(hs_test::waitFor([&] { return (w = FindWindowW(u"APPMGR", u"appmgr")) != nullptr; }));
  EXPECT_EQ(sendMessage(w, "01099998888", u"안녕하세요, 반가워요"), TRUE);
  EXPECT_EQ(hs_test::readFile(root + "/phone/sms-sent"), "01099998888\t안녕하세요\\, 반가워요\n");
  std::string out;
  ASSERT_EQ(hs_test::ctl("sent", &out), 0);
  EXPECT_EQ(out, "01099998888\t안녕하세요\\, 반가워요\n");

  // Records the window does not take: a wrong size, a number without its
  // zero, no number; and nothing is sent while the radio is off.
  EXPECT_EQ(sendMessage(w, "0101", u"x", 209), FALSE);
  // Fifty '1's fill the number field to its end, with no zero inside it.
  EXPECT_EQ(sendMessage(w, std::string(50, '1'), u"x"), FALSE);
  EXPECT_EQ(sendMessage(w, "", u"x"), FALSE);
  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  // A record the window would otherwise take is refused once the radio is off.
  EXPECT_EQ(sendMessage(w, "0101", u"x"), FALSE);
  // None of the four refused records reached the file.
  EXPECT_EQ(hs_test::readFile(root + "/phone/sms-sent"), "01099998888\t안녕하세요\\, 반가워요\n");
}

// The program writes its command line unchanged to net/confirmations; waiting for it to exit makes
// sure the file is complete before it is read.
TEST_F(Phone, ConfirmationProgramRecordsItsCommandLine) {
  HANDLE p = start(u"\\Windows\\CfmDataCon.exe", u"-CMERROR 0x27 -report");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(WaitForSingleObject(p, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(hs_test::readFile(root + "/net/confirmations"), "-CMERROR 0x27 -report\n");
}

// What rilResult last saw, kept for the test thread to check once the event is signalled; thread
// is the id of the thread that ran the callback.
struct RilAnswer {
  HANDLE event;
  DWORD code = 0;
  std::string text;
  DWORD param = 0;
  std::thread::id thread;
};
// Global because the callback is given no pointer back to the test.
RilAnswer g_answer;

// Stores the code, param and calling thread, then decodes data by param: 2 as a subscriber record
// whose address is turned into UTF-8, 1 as narrow text cut at its zero or at size; the event is
// set last so the waiting thread sees every field.
void rilResult(DWORD code, HRESULT, const void* data, DWORD size, DWORD param) {
  g_answer.code = code;
  g_answer.param = param;
  g_answer.thread = std::this_thread::get_id();
  // The size check keeps a shorter buffer from being read as a whole subscriber record.
  if (param == 2 && data && size >= sizeof(RILSUBSCRIBERINFO))
    g_answer.text = hs::utf16ToUtf8(static_cast<const RILSUBSCRIBERINFO*>(data)->raAddress.wszAddress);
  else if (param == 1 && data)
    g_answer.text.assign(static_cast<const char*>(data), strnlen(static_cast<const char*>(data), size));
  SetEvent(g_answer.event);
}

TEST_F(Phone, RadioInterfaceLoadedByNameAnswersOnItsOwnThread) {
  // The values the radio answers with in the first two cases.
  HsProfileSet("phone.number", "01055556666");
  HsProfileSet("imsi", "450059876543210");
  HMODULE ril = LoadLibraryW(u"ril.dll");
  ASSERT_NE(ril, nullptr);
  // Each entry point is looked up by name and given the header's signature through decltype.
  auto init = reinterpret_cast<decltype(&RIL_Initialize)>(GetProcAddress(ril, "RIL_Initialize"));
  auto deinit = reinterpret_cast<decltype(&RIL_Deinitialize)>(GetProcAddress(ril, "RIL_Deinitialize"));
  auto numbers = reinterpret_cast<decltype(&RIL_GetSubscriberNumbers)>(GetProcAddress(ril, "RIL_GetSubscriberNumbers"));
  auto identity = reinterpret_cast<decltype(&RIL_GetUserIdentity)>(GetProcAddress(ril, "RIL_GetUserIdentity"));
  // RIL_GetCellTowerInfo is only checked to exist here; the next test calls it.
  ASSERT_TRUE(init && deinit && numbers && identity && GetProcAddress(ril, "RIL_GetCellTowerInfo"));
  // Reset before the event is made: assigning a fresh RilAnswer afterwards would lose the handle.
  g_answer = RilAnswer{};
  // Auto-reset, so each wait below consumes exactly one answer.
  g_answer.event = CreateEventW(nullptr, FALSE, FALSE, nullptr);

  // param is handed to init, comes back in the callback and picks how rilResult decodes the data;
  // simState is set in the profile before the request.
  struct Case {
    DWORD param;
    decltype(&RIL_GetUserIdentity) ask;
    const char* simState;
    DWORD code;
    const char* text;
  } cases[] = {{2, numbers, "present", RIL_RESULT_OK, "01055556666"},
               {1, identity, "present", RIL_RESULT_OK, "450059876543210"},
               {1, identity, "absent", RIL_RESULT_ERROR, ""}};
  for (const auto& c : cases) {
    HsProfileSet("sim", c.simState);
    // Cleared so the absent-card case, which gets no data decoded, must leave it empty.
    g_answer.text.clear();
    HRIL h = nullptr;
    // The fifth argument is the value the callback receives as param.
    ASSERT_EQ(init(1, rilResult, nullptr, 0, c.param, &h), S_OK);
    // The request answers at once with a positive id; the result itself comes later through the
    // callback.
    EXPECT_GT(c.ask(h), 0);
    ASSERT_EQ(WaitForSingleObject(g_answer.event, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(g_answer.code, c.code);
    EXPECT_EQ(g_answer.param, c.param);
    EXPECT_EQ(g_answer.text, c.text);
    // The answer must arrive on a thread other than the test's.
    EXPECT_NE(g_answer.thread, std::this_thread::get_id());
    EXPECT_EQ(deinit(h), S_OK);
    // A handle already closed is refused.
    EXPECT_EQ(deinit(h), E_INVALIDARG);
  }
  CloseHandle(g_answer.event);
  FreeLibrary(ril);
}

// A radio closed from inside its own callback gives no answer after the close,
// though requests were still waiting.
struct ClosingRadio {
  // deinit is called from inside the callback; queued is a manual-reset event the test sets once
  // both requests are out; answers counts callback runs; closed holds deinit's result and starts
  // at 1 so the test can see when it changes.
  decltype(&RIL_Deinitialize) deinit;
  HRIL handle;
  HANDLE queued;
  std::atomic<int> answers{0};
  std::atomic<HRESULT> closed{1};
};
// The callback reaches the test's state only through this global.
ClosingRadio* g_closing = nullptr;

// answers++ yields the count before the increment, so only the first run goes on; later runs just
// count.
void closeOnFirstAnswer(DWORD, HRESULT, const void*, DWORD, DWORD) {
  if (g_closing->answers++ > 0) return;
  // Without this wait the handle could be closed before the test has issued its second request.
  WaitForSingleObject(g_closing->queued, 5000);
  g_closing->closed = g_closing->deinit(g_closing->handle);
}

TEST_F(Phone, RadioClosedFromItsCallbackAnswersNoMore) {
  HMODULE ril = LoadLibraryW(u"ril.dll");
  ASSERT_NE(ril, nullptr);
  auto init = reinterpret_cast<decltype(&RIL_Initialize)>(GetProcAddress(ril, "RIL_Initialize"));
  auto tower = reinterpret_cast<decltype(&RIL_GetCellTowerInfo)>(GetProcAddress(ril, "RIL_GetCellTowerInfo"));
  ClosingRadio radio;
  radio.deinit = reinterpret_cast<decltype(&RIL_Deinitialize)>(GetProcAddress(ril, "RIL_Deinitialize"));
  ASSERT_TRUE(init && tower && radio.deinit);
  radio.queued = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_closing = &radio;
  ASSERT_EQ(init(1, closeOnFirstAnswer, nullptr, 0, 0, &radio.handle), S_OK);
  // Both requests are issued before the callback may close; their ids are positive and rising.
  HRESULT first = tower(radio.handle), second = tower(radio.handle);
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  // Lets the first callback go on to close the handle.
  SetEvent(radio.queued);
  ASSERT_TRUE(hs_test::waitFor([&] { return radio.closed != 1; }));
  EXPECT_EQ(radio.closed.load(), S_OK);
  // An answer after the close would follow at once.
  hs_test::waitFor([&] { return radio.answers > 1; }, 300);
  // Exactly one answer: the request still waiting at the close was never answered.
  EXPECT_EQ(radio.answers.load(), 1);
  // Cleared before radio, a local, goes out of scope.
  g_closing = nullptr;
  CloseHandle(radio.queued);
}

TEST_F(Phone, HandsetMakersLibrariesGiveTheirTexts) {
  HsProfileSet("phone.number", "01187654321");
  HMODULE kav = LoadLibraryW(u"Kavlib.dll");
  ASSERT_NE(kav, nullptr);
  auto profileUri = reinterpret_cast<KavDOMESTICGetPROFILEURI_t>(GetProcAddress(kav, "KavDOMESTICGetPROFILEURI"));
  auto irm = reinterpret_cast<KavRSIMGetIRM_t>(GetProcAddress(kav, "KavRSIMGetIRM"));
  ASSERT_TRUE(profileUri && irm);
  char text[512] = {};
  // Answers the length written; it must exceed 33 so the field read at offset 25 for 8 characters
  // lies inside it.
  int n = profileUri(text, sizeof text);
  ASSERT_GT(n, 33);
  EXPECT_EQ(std::string(text).substr(0, 3), "MRX");  // the carrier of an 011 number
  EXPECT_EQ(std::string(text).substr(5, 2), "SS");
  // The number 01187654321 without its 011 prefix gives 87654321 at offset 25.
  EXPECT_EQ(std::string(text).substr(25, 8), "87654321");
  // A buffer of exactly n bytes holds the n characters but not the terminator, so the call answers
  // -1.
  EXPECT_EQ(profileUri(text, n), -1);  // no room for the zero
  // With roaming on, the first three characters change.
  HsProfileSet("roaming", "on");
  ASSERT_GT(profileUri(text, sizeof text), 0);
  EXPECT_EQ(std::string(text).substr(0, 3), "I10");
  // Four bytes with no room for a zero: irm fills all four, so the text is read with an explicit
  // length.
  char four[4];
  EXPECT_EQ(irm(four, 4), 4);
  EXPECT_EQ(std::string(four, 4), "RM01");
  // Three bytes cannot hold the four characters, so the call answers -1.
  EXPECT_EQ(irm(four, 3), -1);
  FreeLibrary(kav);

  // Both libraries export the same OEM_GetUAString and are checked alike.
  for (const char16_t* name : {u"htcWIPIRIL.dll", u"lws_mp_ril.dll"}) {
    HMODULE lib = LoadLibraryW(name);
    ASSERT_NE(lib, nullptr);
    auto ua = reinterpret_cast<OEM_GetUAString_t>(GetProcAddress(lib, "OEM_GetUAString"));
    ASSERT_NE(ua, nullptr);
    // An empty profile value gives the library's default text.
    HsProfileSet("oem.useragent", "");
    ASSERT_GT(ua(text, sizeof text), 0);
    EXPECT_EQ(std::string(text).substr(5, 2), "LG");
    HsProfileSet("oem.useragent", "UA-TEXT");
    // A value set in the profile is returned as it stands, and the answer is its length, 7.
    EXPECT_EQ(ua(text, sizeof text), 7);
    EXPECT_STREQ(text, "UA-TEXT");
    FreeLibrary(lib);
  }
}

}  // namespace
