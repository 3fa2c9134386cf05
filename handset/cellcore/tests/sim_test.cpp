// The SIM manager over the simulated card: opening, capabilities, the phone
// book round trip, group names and the message store; and handsetctl's view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "simmgr.h"
#include "windows.h"

namespace {

// SetUp opens the SIM manager on a fresh root; if its ASSERT fails, sim stays null and TearDown
// skips the close.
class Sim : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    ASSERT_EQ(SimInitialize(SIM_INIT_NONE, nullptr, 0, &sim), S_OK);
  }
  void TearDown() override {
    if (sim) SimDeinitialize(sim);
  }
  std::string root;
  HSIM sim = nullptr;
};

// Copies the text and its terminator, (length + 1) 16-bit units; the caller must pass text that
// fits the field.
void copy(WCHAR* field, const char16_t* text) { std::memcpy(field, text, (std::char_traits<char16_t>::length(text) + 1) * 2); }

// With no card, SimInitialize fails with SIM_E_NOSIM and writes null to the handle; a handle that
// has been closed is refused by the calls that follow.
TEST(SimCard, AbsentCardCannotBeOpenedAndHandlesAreChecked) {
  hs_test::makeRoot();
  ASSERT_EQ(hs_test::ctl("sim absent"), 0);
  // Set to 1 so the null check below proves the failing call wrote it.
  HSIM sim = reinterpret_cast<HSIM>(1);
  EXPECT_EQ(SimInitialize(0, nullptr, 0, &sim), SIM_E_NOSIM);
  EXPECT_EQ(sim, nullptr);
  ASSERT_EQ(hs_test::ctl("sim present"), 0);
  ASSERT_EQ(SimInitialize(0, nullptr, 0, &sim), S_OK);
  ASSERT_EQ(SimDeinitialize(sim), S_OK);
  SIMCAPS caps{};
  // The handle closed just above is refused.
  EXPECT_EQ(SimGetDevCaps(sim, SIM_CAPSTYPE_ALL, &caps), E_INVALIDARG);
  EXPECT_EQ(SimDeinitialize(sim), E_INVALIDARG);
}

// The storage mask and the count of additional numbers come from the profile; one e-mail address
// and a lowest index of 1 are expected alongside them.
TEST_F(Sim, CapabilitiesFollowTheProfile) {
  HsProfileSet("sim.pb.storages", "0x18");
  HsProfileSet("sim.pb.numbers", "3");
  SIMCAPS caps{};
  caps.cbSize = sizeof caps;
  ASSERT_EQ(SimGetDevCaps(sim, SIM_CAPSTYPE_ALL, &caps), S_OK);
  EXPECT_EQ(caps.dwPBStorages, static_cast<DWORD>(SIM_PBSTORAGE_OWNNUMBERS | SIM_PBSTORAGE_SIM));
  EXPECT_EQ(caps.dwMaxPBEAdditionalNumbers, 3u);
  EXPECT_EQ(caps.dwMaxPBEEmailAddresses, 1u);
  EXPECT_EQ(caps.dwMinPBIndex, 1u);
}

TEST_F(Sim, PhoneBookRoundTrip) {
  // Two slots, though only one is counted until the write at 325 asks for three.
  SIMPHONEBOOKADDITIONALNUMBER more[2] = {};
  copy(more[0].lpszAddress, u"0212345678");
  more[0].dwAddressType = SIM_ADDRTYPE_NATIONAL;
  SIMPHONEBOOKEMAILADDRESS mail{};
  copy(mail.lpszAddress, u"hong@example.com");
  SIMPHONEBOOKENTRYEX e{};
  e.cbSize = sizeof e;
  // dwParams marks which fields of the entry are valid.
  e.dwParams = 0x7 | SIM_PARAM_PBE_TEXT | SIM_PARAM_PBE_SECONDNAME | 0x600 | 0x1800;
  copy(e.lpszAddress, u"01011112222");
  e.dwAddressType = SIM_ADDRTYPE_NATIONAL;
  e.dwNumPlan = SIM_NUMPLAN_TELEPHONE;
  copy(e.lpszText, u"홍길동, \"팀장\"");
  copy(e.lpszSecondName, u"Hong");
  e.dwAdditionalNumberCount = 1;
  e.lpAdditionalNumbers = more;
  e.dwEmailCount = 1;
  e.lpEmailAddresses = &mail;
  // Written twice to the first free place, the same entry lands at index 1 and then at index 2.
  ASSERT_EQ(SimWritePhonebookEntryEx(sim, SIM_PBSTORAGE_SIM, SIM_PBINDEX_FIRSTAVAILABLE, &e), S_OK);
  ASSERT_EQ(SimWritePhonebookEntryEx(sim, SIM_PBSTORAGE_SIM, SIM_PBINDEX_FIRSTAVAILABLE, &e), S_OK);

  // The plain entry structure reads back only the base fields.
  SIMPHONEBOOKENTRY read{};
  read.cbSize = sizeof read;
  ASSERT_EQ(SimReadPhonebookEntry(sim, SIM_PBSTORAGE_SIM, 2, &read), S_OK);
  EXPECT_EQ(std::u16string(read.lpszAddress), u"01011112222");
  EXPECT_EQ(std::u16string(read.lpszText), u"홍길동, \"팀장\"");
  EXPECT_EQ(read.dwAddressType, static_cast<DWORD>(SIM_ADDRTYPE_NATIONAL));
  EXPECT_EQ(read.dwNumPlan, static_cast<DWORD>(SIM_NUMPLAN_TELEPHONE));

  std::string listed;
  ASSERT_EQ(hs_test::ctl("sim pb", &listed), 0);
  // handsetctl lists tab-separated fields: index, number, text with its comma escaped, second
  // name, the additional number with '+' before it, and the e-mail address.
  EXPECT_NE(listed.find("16\t1\t01011112222\t홍길동\\, \"팀장\"\tHong\t+0212345678\thong@example.com\n"), std::string::npos)
      << listed;

  // Over what the card allows, a bad index, a storage it does not have.
  e.dwAdditionalNumberCount = 3;
  // Three additional numbers are more than the card allows.
  EXPECT_EQ(SimWritePhonebookEntryEx(sim, SIM_PBSTORAGE_SIM, 3, &e), E_INVALIDARG);
  e.dwAdditionalNumberCount = 1;
  // 251 is past the indexes the card has.
  EXPECT_EQ(SimWritePhonebookEntryEx(sim, SIM_PBSTORAGE_SIM, 251, &e), SIM_E_INVALIDINDEX);
  // The storage mask is changed under the open handle; the next write sees it.
  HsProfileSet("sim.pb.storages", "0x10");
  EXPECT_EQ(SimWritePhonebookEntryEx(sim, SIM_PBSTORAGE_FIXEDDIALING, 1, &e), E_INVALIDARG);

  ASSERT_EQ(SimDeletePhonebookEntry(sim, SIM_PBSTORAGE_SIM, 1), S_OK);
  // A second delete of the same index finds nothing.
  EXPECT_EQ(SimDeletePhonebookEntry(sim, SIM_PBSTORAGE_SIM, 1), SIM_E_NOTFOUND);
  EXPECT_EQ(SimReadPhonebookEntry(sim, SIM_PBSTORAGE_SIM, 1, &read), SIM_E_NOTFOUND);
  // The freed place is the first available again.
  ASSERT_EQ(SimWritePhonebookEntryEx(sim, SIM_PBSTORAGE_SIM, SIM_PBINDEX_FIRSTAVAILABLE, &e), S_OK);
  // Index 1, freed above, was taken by the write just made.
  EXPECT_EQ(SimReadPhonebookEntry(sim, SIM_PBSTORAGE_SIM, 1, &read), S_OK);
}

TEST_F(Sim, EntriesAddedByHandsetctlAndGroupNames) {
  std::string index;
  // handsetctl takes the number and the name and prints the index the entry got.
  ASSERT_EQ(hs_test::ctl("sim pb 0101234 Kim", &index), 0);
  EXPECT_EQ(index, "1\n");
  SIMPHONEBOOKENTRY read{};
  ASSERT_EQ(SimReadPhonebookEntry(sim, SIM_PBSTORAGE_SIM, 1, &read), S_OK);
  EXPECT_EQ(std::u16string(read.lpszText), u"Kim");

  ASSERT_EQ(hs_test::ctl("sim group 2 Family"), 0);
  WCHAR name[4];
  // A four-unit buffer holds three characters and the terminator.
  ASSERT_EQ(SimReadPhonebookGroupName(sim, 2, name, 4), S_OK);
  EXPECT_EQ(std::u16string(name), u"Fam");  // cut to the buffer
  // Group 3 was never named.
  EXPECT_EQ(SimReadPhonebookGroupName(sim, 3, name, 4), SIM_E_NOTFOUND);
}

// A store of total 2 takes two messages and then reports full; a message read back keeps every
// field, and handsetctl lists what remains.
TEST_F(Sim, MessageStoreFillsUpAndKeepsEveryField) {
  // The store's capacity comes from the profile.
  HsProfileSet("sim.sms.total", "2");
  SIMMESSAGE m{};
  static_assert(sizeof(SIMMESSAGE) == 1316, "the SIM manager's message record");
  m.cbSize = sizeof m;
  m.dwParams = SIM_PARAM_MSG_ALL;
  copy(m.lpszAddress, u"01099998888");
  m.dwAddressType = SIM_ADDRTYPE_INTERNATIONAL;
  // Year, month, day of week, day, hour, minute, second, milliseconds; the listing at the end
  // prints year through second run together.
  m.stReceiveTime = SYSTEMTIME{2010, 3, 0, 14, 9, 5, 7, 0};
  m.cbHdrLength = 1;
  m.rgbHeader[0] = 0x01;
  copy(m.lpszMessage, u"첫 문자\t두 줄\n끝");
  // Set to 9 so the checks show the status call writes both values.
  DWORD used = 9, total = 9, index = 0;
  ASSERT_EQ(SimGetSmsStorageStatus(sim, SIM_SMSSTORAGE_SIM, &used, &total), S_OK);
  EXPECT_EQ(used, 0u);
  EXPECT_EQ(total, 2u);
  // index receives the slot the message was put in: 1, then 2.
  ASSERT_EQ(SimWriteMessage(sim, SIM_SMSSTORAGE_SIM, &index, &m), S_OK);
  EXPECT_EQ(index, 1u);
  ASSERT_EQ(SimWriteMessage(sim, SIM_SMSSTORAGE_SIM, &index, &m), S_OK);
  EXPECT_EQ(index, 2u);
  // A third write into a store of total 2 is refused.
  EXPECT_EQ(SimWriteMessage(sim, SIM_SMSSTORAGE_SIM, &index, &m), SIM_E_MEMORYFULL);
  ASSERT_EQ(SimGetSmsStorageStatus(sim, SIM_SMSSTORAGE_SIM, &used, &total), S_OK);
  EXPECT_EQ(used, 2u);

  SIMMESSAGE back{};
  ASSERT_EQ(SimReadMessage(sim, SIM_SMSSTORAGE_SIM, 2, &back), S_OK);
  EXPECT_EQ(std::u16string(back.lpszAddress), u"01099998888");
  EXPECT_EQ(std::u16string(back.lpszMessage), u"첫 문자\t두 줄\n끝");
  EXPECT_EQ(back.dwAddressType, static_cast<DWORD>(SIM_ADDRTYPE_INTERNATIONAL));
  EXPECT_EQ(back.stReceiveTime.wYear, 2010);
  EXPECT_EQ(back.stReceiveTime.wSecond, 7);
  EXPECT_EQ(back.cbHdrLength, 1u);
  EXPECT_EQ(back.rgbHeader[0], 0x01);
  EXPECT_EQ(back.dwParams, static_cast<DWORD>(SIM_PARAM_MSG_ALL));

  ASSERT_EQ(SimDeleteMessage(sim, SIM_SMSSTORAGE_SIM, 1), S_OK);
  EXPECT_EQ(SimDeleteMessage(sim, SIM_SMSSTORAGE_SIM, 1), SIM_E_NOTFOUND);
  EXPECT_EQ(SimReadMessage(sim, SIM_SMSSTORAGE_SIM, 1, &back), SIM_E_NOTFOUND);
  // 7 is not a storage the call accepts.
  EXPECT_EQ(SimGetSmsStorageStatus(sim, 7, &used, &total), E_INVALIDARG);
  // A header length of 300 is refused.
  m.cbHdrLength = 300;
  EXPECT_EQ(SimWriteMessage(sim, SIM_SMSSTORAGE_SIM, &index, &m), E_INVALIDARG);
  std::string listed;
  ASSERT_EQ(hs_test::ctl("sim messages", &listed), 0);
  // Only message 2 is left; the tab and newline in its text are listed as "\t" and "\n".
  EXPECT_EQ(listed, "2\t2\t01099998888\t20100314090507\t첫 문자\\t두 줄\\n끝\n");
}

}  // namespace
