// Telephony, short messages and the SIM card on a fresh handset: the phone
// state, a call and a message that show in the handset root, the phone book,
// its groups and the card's message store.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "regext.h"
#include "simmgr.h"
#include "varn_phone.h"
#include "windows.h"

namespace {

// Narrow text of the handset's code page.
std::string cp949(const std::u16string& text) {
  char out[1024];
  // With a length of -1 the terminator is converted too, so a positive n means the whole text fit
  // in 1024 bytes; any failure gives an empty string.
  int n = WideCharToMultiByte(949, 0, text.c_str(), -1, out, sizeof out, nullptr, nullptr);
  return n > 0 ? std::string(out) : std::string();
}

std::string ctlOut(const std::string& args) {
  std::string out;
  // A non-zero exit status from the testkit command fails the test, with the command shown.
  EXPECT_EQ(hs_test::ctl(args, &out), 0) << args;
  return out;
}

class Phone : public ::testing::Test {
 protected:
  // Each test starts from a new handset root.
  void SetUp() override { root_ = hs_test::makeRoot(); }
  void TearDown() override {
    // Kills the sender process only if this test started it.
    if (!sender_) return;
    TerminateProcess(sender_, 0);
    CloseHandle(sender_);
  }
  void startSender() {
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(
        CreateProcessW(u"\\Windows\\msgsend.exe", u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    sender_ = pi.hProcess;
    // TSMS_Send needs the sender's window, so the wait lasts until a window of that class and
    // title exists.
    ASSERT_TRUE(hs_test::waitFor([] { return FindWindowW(u"APPMGR", u"appmgr") != nullptr; }));
  }
  std::string root_;
  HANDLE sender_ = nullptr;
};

TEST_F(Phone, StateFollowsThePhoneStatus) {
  struct Case {
    DWORD status;
    int state;
  } cases[] = {{0, 31}, {0x10000, 50}, {0x20000000, 64}, {0x20010000, 50}, {0x200, 31}};
  for (const auto& c : cases) {
    // Each status is written to the registry and then read back through the library. A missing
    // value gives -1.
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", c.status), S_OK);
    EXPECT_EQ(TTAPI_GetPhoneState(), c.state) << c.status;
  }
  ASSERT_EQ(hs_test::ctl("reg delete 'HKLM\\System\\State\\Phone' Status"), 0);
  EXPECT_EQ(TTAPI_GetPhoneState(), -1);
}

TEST_F(Phone, AVoiceCallIsPlacedAndOtherKindsAreNot) {
  // An unsupported call kind leaves no call record, as the empty "calls" output shows.
  EXPECT_EQ(TTAPI_CallPlace("0101112222", 2), VARN_ERR_NOT_SUPPORTED);
  EXPECT_EQ(ctlOut("calls"), "");
  EXPECT_EQ(TTAPI_CallPlace("0101112222", TTAPI_CALL_VOICE), 1);
  EXPECT_EQ(ctlOut("calls"), "0101112222\n");
  EXPECT_EQ(TTAPI_GetPhoneState(), TTAPI_STATE_TALKING);
  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  // With the radio off, placing the same voice call fails.
  EXPECT_EQ(TTAPI_CallPlace("0101112222", TTAPI_CALL_VOICE), -1);
}

TEST_F(Phone, AShortMessageIsHandedOverCutToItsFields) {
  // Before the sender runs, sending fails at once.
  EXPECT_EQ(TSMS_Send(0, 0, "0101234567", "hi", 0, 0), -1) << "no message-sending window";
  startSender();
  std::string korean = cp949(u"안녕하세요");
  EXPECT_EQ(TSMS_Send(0, 0, "0101234567", korean.c_str(), 0, 0), 0);

  std::string longNumber(60, '1');
  std::string eighty, oddEighty = "a";
  // eighty is 160 bytes and oddEighty 161. They are recorded as 79 characters (158 bytes) and "a"
  // plus 79 characters (159 bytes), so the cut never splits a two-byte character. The 60-digit
  // number is recorded as 49 digits.
  for (int i = 0; i < 80; ++i) eighty += cp949(u"가");
  oddEighty += eighty;
  EXPECT_EQ(TSMS_Send(0, 0, longNumber.c_str(), "x", 0, 0), 0);
  EXPECT_EQ(TSMS_Send(0, 0, "2", eighty.c_str(), 0, 0), 0);
  EXPECT_EQ(TSMS_Send(0, 0, "3", oddEighty.c_str(), 0, 0), 0);

  std::string seventyNine;
  for (int i = 0; i < 79; ++i) seventyNine += "가";
  std::string expected = "0101234567\t안녕하세요\n" + std::string(49, '1') + "\tx\n" + "2\t" + seventyNine + "\n" +
                         "3\ta" + seventyNine + "\n";
  EXPECT_EQ(ctlOut("sent"), expected);

  ASSERT_EQ(hs_test::ctl("sim absent"), 0);
  // With the card absent, the sender refuses and Send returns -1.
  EXPECT_EQ(TSMS_Send(0, 0, "0101234567", "lost", 0, 0), -1) << "the sender refused it";
}

TEST_F(Phone, PhoneBookRecordsRoundTrip) {
  uint8_t storages[5] = {};
  EXPECT_EQ(TSIM_PBGetStorageList(storages), 1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(storages), 5), std::string("\x01\x02\x04\x08\x10", 5));
  // The count matches the five entries returned by the storage list.
  EXPECT_EQ(TSIM_PBGetStorageCount(), 5);

  std::string name = cp949(u"홍길동");
  TSIM_PBField fields[] = {
      {TSIM_FIELD_NUMBER, SIM_ADDRTYPE_NATIONAL, SIM_NUMPLAN_TELEPHONE, 0, "01012345678"},
      {TSIM_FIELD_SECOND_TEXT, 0, 0, 0, name.c_str()},
      {TSIM_FIELD_THIRD_TEXT, 0, 0, 0, "Hong"},
      {TSIM_FIELD_MORE_NUMBER, 0, 0, 0, "0212345678"},
      {TSIM_FIELD_MORE_NUMBER, 0, 0, 0, "0311112222"},
      {TSIM_FIELD_MORE_NUMBER, 0, 0, 0, "0499999999"},  // beyond the two the card keeps
      {TSIM_FIELD_EMAIL, 0, 0, 0, "hong@example.com"},
      {TSIM_FIELD_EMAIL, 0, 0, 0, "second@example.com"},
      {0x2, 0, 0, 0, "skipped"},
  };
  // The third extra number, the second email and the 0x2 field do not show in the stored record.
  // Extra numbers come back with a leading '+'. This write lands at index 1 although 99 is passed,
  // while the at-index write below keeps 7.
  ASSERT_EQ(TSIM_PBWriteRecord(1, SIM_PBSTORAGE_SIM, 99, 9, fields), 1);
  ASSERT_EQ(TSIM_PBWriteRecord(TSIM_PB_WRITE_AT_INDEX, SIM_PBSTORAGE_SIM, 7, 1, fields), 1);
  EXPECT_EQ(ctlOut("sim pb"),
            "16\t1\t01012345678\t홍길동\tHong\t+0212345678\t+0311112222\thong@example.com\n"
            "16\t7\t01012345678\t\n");

  SIMPHONEBOOKENTRY entry{};
  entry.cbSize = sizeof entry;
  ASSERT_EQ(TSIM_PBGetEntry(SIM_PBSTORAGE_SIM, 1, &entry), 1);
  EXPECT_EQ(std::u16string(entry.lpszAddress), u"01012345678");
  EXPECT_EQ(std::u16string(entry.lpszText), u"홍길동");
  EXPECT_EQ(entry.dwAddressType, static_cast<DWORD>(SIM_ADDRTYPE_NATIONAL));
  // Index 2 was never written, so reading it gives -1.
  EXPECT_EQ(TSIM_PBGetEntry(SIM_PBSTORAGE_SIM, 2, &entry), -1);

  EXPECT_EQ(TSIM_PBDeleteRecord(SIM_PBSTORAGE_SIM, 7), 1);
  // Deleting the same index a second time is invalid.
  EXPECT_EQ(TSIM_PBDeleteRecord(SIM_PBSTORAGE_SIM, 7), VARN_ERR_INVALID);
  EXPECT_EQ(TSIM_PBWriteRecord(1, SIM_PBSTORAGE_SIM, 0, 1, nullptr), VARN_ERR_INVALID);

  ASSERT_EQ(hs_test::ctl("sim group 1 친구"), 0);
  char groupName[16] = {};
  // The name buffer and its size are passed in, and size and length come back filled.
  TSIM_PBGroup group{0, 0, 0, 0, groupName, sizeof groupName};
  ASSERT_EQ(TSIM_PBGetGroupList(1, &group), 1);
  EXPECT_EQ(group.size, 128u);
  EXPECT_EQ(group.length, 2u);
  EXPECT_EQ(std::string(groupName), cp949(u"친구"));
  TSIM_PBGroup tiny{0, 0, 0, 0, groupName, 4};
  // A 4-byte buffer is too small for this group name.
  EXPECT_EQ(TSIM_PBGetGroupList(1, &tiny), VARN_ERR_BUFFER_SMALL);

  ASSERT_EQ(hs_test::ctl("sim absent"), 0);
  // With the card absent, both storage queries report the card unreadable, but a write is reported
  // as invalid.
  EXPECT_EQ(TSIM_PBGetStorageCount(), VARN_ERR_SIM_UNREADABLE);
  EXPECT_EQ(TSIM_PBGetStorageList(storages), VARN_ERR_SIM_UNREADABLE);
  EXPECT_EQ(TSIM_PBWriteRecord(1, SIM_PBSTORAGE_SIM, 0, 1, fields), VARN_ERR_INVALID);
}

TEST_F(Phone, TheCardsMessageStoreKeepsItsMessages) {
  uint32_t total = 0, used = 0;
  ASSERT_EQ(TSIM_SMSGetCapacity(&total, &used), 1);
  EXPECT_EQ(total, 30u);
  EXPECT_EQ(used, 0u);
  ASSERT_EQ(TSIM_SMSWriteMessage("0107654321", 0, cp949(u"문자").c_str(), 0, 0, "20240102"), 1);
  // The 8-digit time is padded with a zero time of day. The message is listed at index 2 although
  // the store was empty.
  EXPECT_EQ(ctlOut("sim messages"), "2\t1\t0107654321\t20240102000000\t문자\n") << "an 8-digit time has no time of day";

  // Read status: written back as a new message with the status as its header; the old one goes.
  ASSERT_EQ(TSIM_SMSUpdateReadStatus(1, 3, 0, 0), 1);
  HSIM sim = nullptr;
  ASSERT_EQ(SimInitialize(0, nullptr, 0, &sim), S_OK);
  SIMMESSAGE m{};
  m.cbSize = sizeof m;
  ASSERT_EQ(SimReadMessage(sim, SIM_SMSSTORAGE_SIM, 2, &m), S_OK);
  EXPECT_EQ(m.cbHdrLength, 1u);
  EXPECT_EQ(m.rgbHeader[0], 3);
  EXPECT_EQ(std::u16string(m.lpszMessage), u"문자");
  EXPECT_FALSE(SUCCEEDED(SimReadMessage(sim, SIM_SMSSTORAGE_SIM, 1, &m)));
  SimDeinitialize(sim);
  // Index 9 holds no message, so the update is invalid.
  EXPECT_EQ(TSIM_SMSUpdateReadStatus(9, 1, 0, 0), VARN_ERR_INVALID);

  EXPECT_EQ(TSIM_SMSDeleteMessage(2), 1);
  // Deleting index 2 a second time is invalid.
  EXPECT_EQ(TSIM_SMSDeleteMessage(2), VARN_ERR_INVALID);

  // Texts longer than the card's fields are cut to 255 characters and stay terminated.
  std::string longNumber(300, '7'), longText(400, 'm');
  // A 300-digit number and a 400-character text are both stored cut to 255 characters.
  ASSERT_EQ(TSIM_SMSWriteMessage(longNumber.c_str(), 0, longText.c_str(), 0, 0, "20240102030405"), 1);
  ASSERT_EQ(SimInitialize(0, nullptr, 0, &sim), S_OK);
  SIMMESSAGE cut{};
  cut.cbSize = sizeof cut;
  ASSERT_EQ(SimReadMessage(sim, SIM_SMSSTORAGE_SIM, 1, &cut), S_OK);
  SimDeinitialize(sim);
  EXPECT_EQ(std::u16string(cut.lpszAddress), std::u16string(255, u'7'));
  EXPECT_EQ(std::u16string(cut.lpszMessage), std::u16string(255, u'm'));
  EXPECT_EQ(TSIM_SMSDeleteMessage(1), 1);

  // A full store takes nothing more.
  ASSERT_EQ(hs_test::ctl("profile set sim.sms.total 1"), 0);
  ASSERT_EQ(TSIM_SMSWriteMessage("1", 0, "one", 0, 0, "20240102030405"), 1);
  EXPECT_EQ(TSIM_SMSWriteMessage("2", 0, "two", 0, 0, "20240102030405"), -1);
  EXPECT_EQ(ctlOut("sim messages"), "2\t1\t1\t20240102030405\tone\n");
}

}  // namespace
