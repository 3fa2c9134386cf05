// Video calls: the flag of one maker's telephony software that turns the
// next calls into video calls, the other maker's video-telephony program
// asked through its shared record and event, and event data across handles.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "tapi.h"
#include "windows.h"

namespace {

// Each test gets a fresh root; programs it starts are ended in TearDown.
class VideoCall : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  void TearDown() override { programs.endAll(); }
  // Writes the flag as a DWORD; only calls placed while it holds 1 are made video calls.
  void setVideoMode(DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Samsung\\VT\\KeyValue", 0, nullptr, 0, 0, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, u"IS_VMODE", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }
  // The calls list as handsetctl prints it, one line per call.
  std::string calls() {
    std::string out;
    EXPECT_EQ(hs_test::ctl("calls", &out), 0);
    return out;
  }
  std::string root;
  hs_test::Programs programs;
};

// Data set on a named event is seen through every handle to that event and is gone once all of
// them are closed; a null handle and a mutex are refused.
TEST_F(VideoCall, EventDataTravelsWithTheNamedEvent) {
  HANDLE a = CreateEventW(nullptr, TRUE, FALSE, u"DATA_EVENT");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(GetEventData(a), 0u);
  ASSERT_TRUE(SetEventData(a, 2));
  HANDLE b = CreateEventW(nullptr, TRUE, FALSE, u"DATA_EVENT");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(GetEventData(b), 2u);
  CloseHandle(a);
  CloseHandle(b);
  // Both handles are closed, so this is a new event whose data starts at 0.
  HANDLE fresh = CreateEventW(nullptr, TRUE, FALSE, u"DATA_EVENT");
  EXPECT_EQ(GetEventData(fresh), 0u);
  CloseHandle(fresh);
  EXPECT_FALSE(SetEventData(nullptr, 1));
  HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
  EXPECT_FALSE(SetEventData(mutex, 1));
  CloseHandle(mutex);
}

TEST_F(VideoCall, CallsPlacedWhileTheVideoFlagIsSetAreVideoCalls) {
  ASSERT_EQ(tapiRequestMakeCall(u"0101", nullptr, nullptr, nullptr), 0);
  setVideoMode(1);
  ASSERT_EQ(tapiRequestMakeCall(u"0102", nullptr, nullptr, nullptr), 0);
  setVideoMode(0);
  ASSERT_EQ(tapiRequestMakeCall(u"0103", nullptr, nullptr, nullptr), 0);
  // Each call is a line; a video call carries a tab and "video" after its number.
  EXPECT_EQ(calls(), "0101\n0102\tvideo\n0103\n");
}

TEST_F(VideoCall, VideoTelephonyProgramCallsTheRequestedNumber) {
  ASSERT_NE(programs.start(u"\\Windows\\LGVTCallExt.exe", u""), nullptr);
  HANDLE mapping = nullptr;
  ASSERT_TRUE(hs_test::waitFor([&] { return (mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"MEMSHAREVTCALLEXT")) != nullptr; }));
  // The program's shared record is 432 bytes; the number is written at byte 160.
  auto* record = static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 432));
  ASSERT_NE(record, nullptr);
  HANDLE event = nullptr;
  // The program makes its event after its record.
  ASSERT_TRUE(hs_test::waitFor([&] {
    // A handle from a try that created the event itself is closed before trying again, so the test
    // never holds an event the program has not made.
    if (event) CloseHandle(event);
    event = CreateEventW(nullptr, TRUE, FALSE, u"VTCALLEXTEND");
    // ERROR_ALREADY_EXISTS means the program's event was opened rather than a new one made.
    return event && GetLastError() == ERROR_ALREADY_EXISTS;
  }));
  const char16_t number[] = u"01098765432";
  // sizeof includes the terminating zero, so the number is stored terminated.
  std::memcpy(record + 160, number, sizeof number);
  // Data other than the outside dial asks for nothing.
  ASSERT_TRUE(SetEventData(event, 1));
  ASSERT_TRUE(SetEvent(event));
  // The program sets the data back to 0 once it has handled the signal, so this wait means data 1
  // was seen and ignored.
  ASSERT_TRUE(hs_test::waitFor([&] { return GetEventData(event) == 0; }));
  EXPECT_EQ(calls(), "");
  ASSERT_TRUE(SetEventData(event, 2));
  ASSERT_TRUE(SetEvent(event));
  // Data 2 makes the program call the number in the record as a video call.
  ASSERT_TRUE(hs_test::waitFor([&] { return calls() == "01098765432\tvideo\n"; })) << calls();
  UnmapViewOfFile(record);
  CloseHandle(mapping);
  CloseHandle(event);
}

}  // namespace
