// Short messages sent through the message library: what reaches the phone's
// log, the callback number read from the provider data, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "sms.h"

namespace {

// Copies at most SMS_MAX_ADDRESS_LENGTH UTF-16 units into a zeroed address, so a shorter number
// stays ended by a zero unit and a full-length one has none.
SMS_ADDRESS address(const std::u16string& number) {
  SMS_ADDRESS a{};
  a.smsatAddressType = SMSAT_UNKNOWN;
  std::memcpy(a.ptsAddress, number.data(), std::min<size_t>(number.size(), SMS_MAX_ADDRESS_LENGTH) * 2);
  return a;
}

// The count is written apart from the callback bytes, so a test can give a count that does not fit
// the buffer.
std::vector<BYTE> providerData(const std::vector<BYTE>& callback, int32_t count) {
  std::vector<BYTE> d(SMS_TEXT_PROVIDER_DATA_SIZE);
  d[4] = 1;
  std::memcpy(&d[SMS_CALLBACK_COUNT_OFFSET], &count, 4);
  std::copy(callback.begin(), callback.end(), d.begin() + SMS_CALLBACK_OFFSET);
  d[168] = 1;
  return d;
}

class Sms : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    // The root is made before the first handset call; the library opens only the text protocol in
    // send mode with no message event.
    ASSERT_EQ(SmsOpen(u"Microsoft Text SMS Protocol", SMS_MODE_SEND, &handle, nullptr), S_OK);
  }
  void TearDown() override { EXPECT_EQ(SmsClose(handle), S_OK); }
  HRESULT send(const std::u16string& to, const std::u16string& text, const std::vector<BYTE>& provider,
               SMS_MESSAGE_ID* id) {
    SMS_ADDRESS dest = address(to);
    // The size is in bytes, two per UTF-16 unit, since the library refuses an odd size.
    return SmsSendMessage(handle, nullptr, &dest, nullptr, reinterpret_cast<const BYTE*>(text.data()),
                          static_cast<DWORD>(text.size() * 2), provider.data(), static_cast<DWORD>(provider.size()),
                          SMSDE_OPTIMAL, SMS_OPTION_DELIVERY_NO_RETRY, id);
  }
  std::string root;
  SMS_HANDLE handle = 0;
};

TEST_F(Sms, SentMessagesReachThePhoneLogWithTheirCallbackNumber) {
  SMS_MESSAGE_ID first = 0, second = 0;
  // Callback bytes 10 and 11 become '*' and '#', so {10, 49, 50, 51, 11} with a count of 5 is
  // logged as "*123#".
  ASSERT_EQ(send(u"01099998888", u"안녕하세요 반가워요", providerData({10, 49, 50, 51, 11}, 5), &first), S_OK);
  ASSERT_EQ(send(u"0101", u"hi", providerData({}, 0), &second), S_OK);
  EXPECT_NE(first, second);
  std::string out;
  ASSERT_EQ(hs_test::ctl("sent", &out), 0);
  // A message whose callback count is 0 is logged with no callback field.
  EXPECT_EQ(out, "01099998888\t안녕하세요 반가워요\t*123#\n0101\thi\n");
}

TEST_F(Sms, RefusesWithoutPhoneOrWithBadArguments) {
  SMS_MESSAGE_ID id = 0;
  // Callback counts that do not fit the provider data.
  EXPECT_EQ(send(u"0101", u"x", providerData({}, -1), &id), E_INVALIDARG);
  EXPECT_EQ(send(u"0101", u"x", providerData({}, SMS_CALLBACK_MAX + 1), &id), E_INVALIDARG);
  // A destination that fills its whole field has no end.
  EXPECT_EQ(send(std::u16string(SMS_MAX_ADDRESS_LENGTH, u'1'), u"x", providerData({}, 0), &id), E_INVALIDARG);
  // An empty number has length 0, which addressText refuses.
  EXPECT_EQ(send(u"", u"x", providerData({}, 0), &id), E_INVALIDARG);
  // The handle is checked first, so the null arguments are never looked at.
  EXPECT_EQ(SmsSendMessage(handle + 1, nullptr, nullptr, nullptr, nullptr, 0, nullptr, 0, 0, 0, &id), E_HANDLE);

  ASSERT_EQ(hs_test::ctl("radio off"), 0);
  EXPECT_EQ(send(u"0101", u"x", providerData({}, 0), &id), SMS_E_NOTAVAILABLE);
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  ASSERT_EQ(hs_test::ctl("sim absent"), 0);
  EXPECT_EQ(send(u"0101", u"x", providerData({}, 0), &id), SMS_E_NOTAVAILABLE);
  // Refused sends record nothing in the sent log.
  EXPECT_EQ(hs_test::readFile(root + "/phone/sms-sent"), "");

  SMS_HANDLE other = 0;
  EXPECT_EQ(SmsOpen(u"Another Protocol", SMS_MODE_SEND, &other, nullptr), SMS_E_INVALIDPROTOCOL);
  // SmsOpen clears the handle before it checks the protocol.
  EXPECT_EQ(other, 0u);
}

}  // namespace
