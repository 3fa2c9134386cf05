// The protocol's records keep their byte layout: sizes, field offsets and little-endian encoding.
#include <cstddef>
#include <cstring>

#include <gtest/gtest.h>

#include "appmgr_protocol.h"

namespace {

using namespace appmgr;

TEST(ProtocolLayout, RecordsHaveTheirWireSizes) {
  struct {
    const char* name;
    size_t size;
    size_t expected;
  } const cases[] = {
      {"header", sizeof(PacketHeader), 16},           {"hello", sizeof(ConnectRequest), 16},
      {"find process", sizeof(FindProcessRequest), 16}, {"count reply", sizeof(CountReply), 8},
      {"app name reply", sizeof(AppNameReply), 16},    {"notice", sizeof(Notice), 68},
      {"queued message", sizeof(MessageRecord), 52},   {"pouch", sizeof(Pouch), 220},
      {"collaboration record", sizeof(CollaborationRecord), 140},
      {"search URI", sizeof(SearchURIRequest), 92},    {"search MIME", sizeof(SearchMIMERequest), 76},
      {"data-proxy event", sizeof(DataProxyEvent), 12}, {"query record", sizeof(QueryRecord), 400},
      {"column name", sizeof(ColumnNameReply), 136},   {"float value", sizeof(FloatValueReply), 24},
      {"char value", sizeof(CharValueReply), 140},     {"cursor create", sizeof(CursorCreateReply), 12},
      {"get instance", sizeof(GetInstanceRequest), 76}, {"provider answer", sizeof(ProviderAnswer), 12},
      {"register data proxy", sizeof(RegisterDataProxyRequest), 80},
      {"put int", sizeof(PutIntResult), 16},           {"put float", sizeof(PutFloatResult), 24},
      {"add column", sizeof(AddColumnRequest), 136},   {"close instance", sizeof(CloseInstanceRequest), 20},
      {"system status", sizeof(SystemStatusReply), 268}, {"contents info", sizeof(ContentsInfo), 520},
      {"contents list", sizeof(ContentsListReply), 1028}, {"contents info reply", sizeof(ContentsInfoReply), 524},
      {"collaboration info", sizeof(CollaborationInfoReply), 4612}, {"sdp info", sizeof(SDPInfoReply), 2052},
      {"noti info", sizeof(NotiInfoReply), 3844},     {"interface list", sizeof(InterfaceListReply), 1636},
      {"search interface", sizeof(SearchInterfaceReply), 6532}, {"image info", sizeof(ImageInfoReply), 8196},
      {"register listener", sizeof(RegisterListenerRequest), 80},
  };
  for (const auto& c : cases) EXPECT_EQ(c.size, c.expected) << c.name;
  EXPECT_EQ(kMaxPayload, 19984);
}

TEST(ProtocolLayout, FieldsLieAtTheirOffsets) {
  struct {
    const char* name;
    size_t offset;
    size_t expected;
  } const cases[] = {
      {"header length", offsetof(PacketHeader, length), 4},
      {"header type", offsetof(PacketHeader, type), 10},
      {"header category", offsetof(PacketHeader, category), 12},
      {"header code", offsetof(PacketHeader, code), 14},
      {"hello app id", offsetof(ConnectRequest, appId), 4},
      {"find capacity", offsetof(FindProcessRequest, capacity), 12},
      {"app name result", offsetof(AppNameReply, result), 12},
      {"notice text", offsetof(Notice, text), 4},
      {"collaboration target", offsetof(CollaborationRecord, targetAppId), 16},
      {"collaboration uri", offsetof(CollaborationRecord, uri), 28},
      {"collaboration action", offsetof(CollaborationRecord, actionType), 92},
      {"collaboration result", offsetof(CollaborationRecord, result), 116},
      {"collaboration handler kind", offsetof(CollaborationRecord, handlerKind), 120},
      {"collaboration in-pouches", offsetof(CollaborationRecord, inPouchCount), 124},
      {"collaboration requester pid", offsetof(CollaborationRecord, requesterPid), 132},
      {"pouch file path", offsetof(Pouch, filePath), 72},
      {"pouch shared key", offsetof(Pouch, sharedKey), 212},
      {"query text3", offsetof(QueryRecord, text3), 272},
      {"status found", offsetof(SystemStatusReply, found), 264},
      {"listener channel", offsetof(RegisterListenerRequest, channel), 50},
  };
  for (const auto& c : cases) EXPECT_EQ(c.offset, c.expected) << c.name;
}

TEST(ProtocolLayout, HeaderIsLittleEndianOnTheWire) {
  PacketHeader h{};
  h.length = 0x11223344;
  h.type = kTypeReply;
  h.category = kCatProcess;
  h.code = kFindProcess;
  const uint8_t expected[16] = {0, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0, 0, 2, 0, 10, 0, 4, 0};
  EXPECT_EQ(std::memcmp(&h, expected, sizeof expected), 0);
}

TEST(ProtocolLayout, AppIdIsCutTo11CharactersAndPadded) {
  char field[kAppIdSize];
  std::memset(field, 'x', sizeof field);
  putAppId(field, "abcdefghijklmnop");
  EXPECT_EQ(std::string(field, 11), "abcdefghijk");
  EXPECT_EQ(field[11], 0);
  putAppId(field, "ab");
  for (int i = 2; i < kAppIdSize; ++i) EXPECT_EQ(field[i], 0);
}

}  // namespace
