// The protocol's records on the wire: little-endian headers and padded app ids.
#include <cstring>

#include <gtest/gtest.h>

#include "appmgr_protocol.h"

namespace {

using namespace appmgr;

TEST(ProtocolLayout, HeaderIsLittleEndianOnTheWire) {
  // Value-initialized, so the fields this test does not set compare as zero bytes.
  PacketHeader h{};
  h.length = 0x11223344;
  h.type = kTypeReply;
  h.category = kCatProcess;
  h.code = kFindProcess;
  // Each field is laid out lowest byte first: the length 0x11223344 appears as 44 33 22 11.
  const uint8_t expected[16] = {0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0, 0, 2, 0, 10, 0, 4, 0};
  EXPECT_EQ(std::memcmp(&h, expected, sizeof expected), 0);
}

TEST(ProtocolLayout, AppIdIsCutTo11CharactersAndPadded) {
  char field[kAppIdSize];
  // Filled with 'x' so that any byte putAppId leaves unwritten shows up.
  std::memset(field, 'x', sizeof field);
  putAppId(field, "abcdefghijklmnop");
  EXPECT_EQ(std::string(field, 11), "abcdefghijk");
  EXPECT_EQ(field[11], 0);
  // A short id written over the long one: the padding must clear the long id's leftover
  // characters.
  putAppId(field, "ab");
  for (int i = 2; i < kAppIdSize; ++i) EXPECT_EQ(field[i], 0);
}

}  // namespace
