// The TAPPC_ transport against a scripted manager in the test: hello, request buffer, typed replies, channels.
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ambrolink.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "handset_testkit.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The manager's end of the socket, driven by the test.
class FakeManager {
 public:
  // Each FakeManager listens at the manager's socket path, so the tests create one per connection
  // attempt and never hold two at once.
  FakeManager() {
    fd_ = xcesocket(XCE_AF_LOCAL, XCE_SOCK_STREAM, 0);
    xce_sockaddr_un a{};
    a.sun_family = XCE_AF_LOCAL;
    std::strcpy(a.sun_path, appmgr::kServerSocketPath);
    // Removes any socket file left at the path by an earlier manager, so the bind below can take
    // the path again.
    xceunlink(appmgr::kServerSocketPath);
    EXPECT_EQ(xcebind(fd_, &a, sizeof a), 0);
    EXPECT_EQ(xcelisten(fd_, 5), 0);
  }
  // Only the listener is closed here; the accepted channels in channels_ stay open.
  ~FakeManager() {
    xceclose(fd_);
    xceunlink(appmgr::kServerSocketPath);
  }

  // Runs `connect` while accepting its channel and answering its hello with `answer`.
  int serveHello(const std::function<int()>& connect, int32_t answer, appmgr::ConnectRequest* seen = nullptr) {
    int result = 0;
    // TAPPC_Connect waits for the hello's answer, so it runs on its own thread while this thread
    // accepts and answers; result is read only after join.
    std::thread client([&] { result = connect(); });
    int c = xceaccept(fd_, nullptr, nullptr);
    appmgr::PacketHeader h{};
    Bytes payload;
    EXPECT_TRUE(readPacket(c, h, payload));
    EXPECT_EQ(h.category, appmgr::kCatProcess);
    EXPECT_EQ(h.code, appmgr::kConnect);
    EXPECT_EQ(h.type, appmgr::kTypeRequest);
    EXPECT_EQ(payload.size(), sizeof(appmgr::ConnectRequest));
    // The hello is copied out only when its size matches, so a short payload leaves `seen` as the
    // caller zeroed it.
    if (seen && payload.size() == sizeof *seen) std::memcpy(seen, payload.data(), sizeof *seen);
    send(c, appmgr::kCatProcess, appmgr::kConnect, &answer, sizeof answer);
    client.join();
    // The accepted channel is kept, so tests can later read the goodbye or other packets from
    // channel(0), channel(1) and so on, in order of acceptance.
    channels_.push_back(c);
    return result;
  }

  static bool readAll(int fd, void* data, size_t n) {
    char* p = static_cast<char*>(data);
    while (n > 0) {
      int r = xceread(fd, p, static_cast<int>(n));
      // A return of 0 (peer closed) or below (error) ends the read as a failure instead of looping
      // forever.
      if (r <= 0) return false;
      p += r;
      n -= static_cast<size_t>(r);
    }
    return true;
  }
  static bool readPacket(int fd, appmgr::PacketHeader& h, Bytes& payload) {
    if (!readAll(fd, &h, sizeof h)) return false;
    // The payload is sized from the header's announced length; a length of 0 gives an empty read
    // that succeeds at once.
    payload.resize(h.length);
    return readAll(fd, payload.data(), payload.size());
  }
  static Bytes packet(int category, int code, const void* data, uint32_t length, int64_t announce = -1) {
    appmgr::PacketHeader h{};
    // With `announce` the header can claim a length other than the bytes that follow, e.g. 2^30
    // with no payload at all.
    h.length = announce >= 0 ? static_cast<uint32_t>(announce) : length;
    h.type = appmgr::kTypeReply;
    h.category = static_cast<uint16_t>(category);
    h.code = static_cast<uint16_t>(code);
    Bytes b(sizeof h + length);
    std::memcpy(b.data(), &h, sizeof h);
    if (length) std::memcpy(b.data() + sizeof h, data, length);
    return b;
  }
  static void send(int fd, int category, int code, const void* data, uint32_t length) {
    Bytes b = packet(category, code, data, length);
    EXPECT_EQ(xcewrite(fd, b.data(), static_cast<int>(b.size())), static_cast<int>(b.size()));
  }

  int channel(size_t i) const { return channels_.at(i); }
  int listener() const { return fd_; }

 private:
  int fd_ = -1;
  std::vector<int> channels_;
};

class Ambrolink : public ::testing::Test {
 protected:
  void SetUp() override { hs_test::makeRoot(); }
  // Disconnecting after each test means every test starts with no transport open; with none open
  // it returns -1, as the first test shows.
  void TearDown() override { TAPPC_Disconnect(); }

  // A connected transport and the manager's end of its main channel.
  int connect(FakeManager& m) {
    // 1 is the answer the transport accepts; with it TAPPC_Connect also returns 1.
    EXPECT_EQ(m.serveHello([] { return TAPPC_Connect("m100s00302"); }, 1), 1);
    return m.channel(0);
  }
  static void request(int category, int code, int32_t value) {
    void* payload = nullptr;
    // The request is only reserved in the pending buffer here; nothing is written until
    // TAPPC_SendMessage.
    ASSERT_NE(TAPPC_tpacket_alloc(category, code, 0, 1, 0, sizeof value, &payload), nullptr);
    std::memcpy(payload, &value, sizeof value);
  }
};

// A failed connect leaves no descriptor and nothing to disconnect, and a later connect to a real
// manager still succeeds.
TEST_F(Ambrolink, ConnectWithoutManagerFailsAndLeavesNothingOpen) {
  EXPECT_EQ(TAPPC_Connect("m100s00302"), -1);
  EXPECT_EQ(TAPPC_getFD(), -1);
  EXPECT_EQ(TAPPC_Disconnect(), -1);
  FakeManager m;
  connect(m);
  EXPECT_GE(TAPPC_getFD(), 0);
}

TEST_F(Ambrolink, HelloCarriesThePidAndAnAppIdOfAtMost11Characters) {
  struct {
    const char* given;
    const char* sent;
  } const cases[] = {{"m100s00302", "m100s00302"}, {"abcdefghijk", "abcdefghijk"}, {"abcdefghijklmnop", "abcdefghijk"},
                     {"", ""}};
  for (const auto& c : cases) {
    FakeManager m;
    appmgr::ConnectRequest seen{};
    EXPECT_EQ(m.serveHello([&] { return TAPPC_Connect(c.given); }, 1, &seen), 1);
    EXPECT_EQ(seen.processId, getpid());
    EXPECT_EQ(std::string(seen.appId, strnlen(seen.appId, sizeof seen.appId)), c.sent);
    // The twelfth byte stays zero, so an id of 11 characters is still terminated inside the field.
    EXPECT_EQ(seen.appId[11], 0);
    // The goodbye read next has an empty payload and goes out on the main channel.
    EXPECT_EQ(TAPPC_Disconnect(), 1);
    appmgr::PacketHeader h{};
    Bytes payload;
    ASSERT_TRUE(FakeManager::readPacket(m.channel(0), h, payload));
    EXPECT_EQ(h.category, appmgr::kCatProcess);
    EXPECT_EQ(h.code, appmgr::kDisconnect);
    EXPECT_EQ(h.length, 0u);
  }
}

TEST_F(Ambrolink, SecondConnectFailsAndTheFirstKeepsWorking) {
  FakeManager m;
  int c = connect(m);
  int fd = TAPPC_getFD();
  // A second connect while one is open returns -1 and leaves the first descriptor in place.
  EXPECT_EQ(TAPPC_Connect("again"), -1);
  EXPECT_EQ(TAPPC_getFD(), fd);
  request(appmgr::kCatProcess, appmgr::kSetWinHandle, 42);
  EXPECT_EQ(TAPPC_SendMessage(), 0);
  appmgr::PacketHeader h{};
  Bytes payload;
  ASSERT_TRUE(FakeManager::readPacket(c, h, payload));
  EXPECT_EQ(h.code, appmgr::kSetWinHandle);
}

TEST_F(Ambrolink, PendingRequestsGoOutInOrderOfReservation) {
  FakeManager m;
  int c = connect(m);
  request(appmgr::kCatProcess, appmgr::kIsRunning, 1);
  request(appmgr::kCatProcess, appmgr::kCountProcess, 2);
  EXPECT_EQ(TAPPC_SendMessage(), 0);
  // Two packets of a 16-byte header and a 4-byte value each: 2 * (16 + 4) = 40 bytes.
  uint8_t both[40];
  ASSERT_TRUE(FakeManager::readAll(c, both, sizeof both));
  appmgr::PacketHeader h1, h2;
  std::memcpy(&h1, both, 16);
  std::memcpy(&h2, both + 20, 16);
  EXPECT_EQ(h1.code, appmgr::kIsRunning);
  EXPECT_EQ(h2.code, appmgr::kCountProcess);
  // The first value sits right after the first header, at byte 16; the second after the second
  // header, at 20 + 16 = 36.
  EXPECT_EQ(both[16], 1);
  EXPECT_EQ(both[36], 2);
}

TEST_F(Ambrolink, RequestLargerThanTheBufferFlushesWhatIsPendingFirst) {
  FakeManager m;
  int c = connect(m);
  request(appmgr::kCatProcess, appmgr::kIsRunning, 7);
  void* payload = nullptr;
  // Reserving 10000 bytes writes the pending small request out first, so the manager can read it
  // before TAPPC_SendMessage is called.
  ASSERT_NE(TAPPC_tpacket_alloc(appmgr::kCatCollaboration, 0, 0, 1, 0, 10000, &payload), nullptr);
  // The small request left already, before the large one is sent.
  appmgr::PacketHeader h{};
  Bytes body;
  ASSERT_TRUE(FakeManager::readPacket(c, h, body));
  EXPECT_EQ(h.code, appmgr::kIsRunning);
  std::memset(payload, 0x5a, 10000);
  EXPECT_EQ(TAPPC_SendMessage(), 0);
  ASSERT_TRUE(FakeManager::readPacket(c, h, body));
  EXPECT_EQ(h.category, appmgr::kCatCollaboration);
  ASSERT_EQ(body.size(), 10000u);
  EXPECT_EQ(body.front(), 0x5a);
  EXPECT_EQ(body.back(), 0x5a);
  // A larger size and a negative size are both refused with null.
  EXPECT_EQ(TAPPC_tpacket_alloc(1, 0, 0, 1, 0, 19985, &payload), nullptr);
  EXPECT_EQ(TAPPC_tpacket_alloc(1, 0, 0, 1, 0, -1, &payload), nullptr);
}

TEST_F(Ambrolink, RepliesAreReadOnlyIntoTheCallersBufferAndKeepTheStreamInStep) {
  FakeManager m;
  int c = connect(m);
  int32_t value = 77;
  char big[64];
  std::memset(big, 'b', sizeof big);
  // Each odd reply is refused; the one after it must still be read intact.
  std::vector<Bytes> replies = {
      FakeManager::packet(10, 8, nullptr, 0),       // empty payload: 0
      FakeManager::packet(10, 3, &value, 4),        // 4
      FakeManager::packet(11, 3, &value, 4),        // other category: -1
      FakeManager::packet(10, 3, &value, 4),        // 4
      FakeManager::packet(10, 4, &value, 4),        // other code: -1
      FakeManager::packet(10, 3, &value, 4),        // 4
      FakeManager::packet(10, 3, big, sizeof big),  // larger than the buffer: -1
      FakeManager::packet(10, 3, &value, 4),        // 4
  };
  const int expected[] = {0, 4, -1, 4, -1, 4, -1, 4};
  for (const Bytes& r : replies) ASSERT_EQ(xcewrite(c, r.data(), static_cast<int>(r.size())), static_cast<int>(r.size()));
  for (size_t i = 0; i < replies.size(); ++i) {
    // The buffer has 12 bytes but only 8 are offered; byte 8 keeps 0xee unless the read ran past
    // the offered size.
    uint8_t buffer[12];
    std::memset(buffer, 0xee, sizeof buffer);
    // Only the first reply carries code 8; all the others are asked for with code 3.
    int code = i == 0 ? 8 : 3;
    EXPECT_EQ(TAPPC_tpacket_readTypedExtraData(10, code, buffer, 8), expected[i]) << i;
    EXPECT_EQ(buffer[8], 0xee) << "written past the buffer at reply " << i;
    if (expected[i] == 4) {
      EXPECT_EQ(std::memcmp(buffer, &value, 4), 0);
    }
  }
  // An announce beyond the protocol's limit is refused.
  Bytes huge = FakeManager::packet(10, 3, nullptr, 0, 1u << 30);
  xcewrite(c, huge.data(), static_cast<int>(huge.size()));
  int32_t out = 0;
  EXPECT_EQ(TAPPC_tpacket_readTypedExtraData(10, 3, &out, sizeof out), -1);
}

TEST_F(Ambrolink, PayloadArrivingInPiecesIsAssembledInOrder) {
  FakeManager m;
  int c = connect(m);
  char text[300];
  for (size_t i = 0; i < sizeof text; ++i) text[i] = static_cast<char>('a' + i % 26);
  Bytes reply = FakeManager::packet(10, 6, text, sizeof text);
  // The 16-byte header plus 300 bytes arrive in 37-byte pieces 2 ms apart, so the read has to go
  // on until the whole payload is in.
  std::thread writer([&] {
    for (size_t off = 0; off < reply.size(); off += 37) {
      size_t n = reply.size() - off < 37 ? reply.size() - off : 37;
      xcewrite(c, reply.data() + off, static_cast<int>(n));
      usleep(2000);
    }
  });
  char got[400] = {};
  // The buffer offers 400 bytes, but the result is the 300 that were announced.
  EXPECT_EQ(TAPPC_tpacket_readTypedExtraData(10, 6, got, sizeof got), static_cast<int>(sizeof text));
  writer.join();
  EXPECT_EQ(std::memcmp(got, text, sizeof text), 0);
}

TEST_F(Ambrolink, HelloNotAnsweredWithOneClosesTheChannelAndALaterConnectStartsAfresh) {
  // The manager refuses, or drops the channel before it answers.
  for (bool drop : {false, true}) {
    FakeManager m;
    int result = 0;
    std::thread client([&] { result = TAPPC_Connect("m100s00302"); });
    int c = xceaccept(m.listener(), nullptr, nullptr);
    appmgr::PacketHeader h{};
    Bytes payload;
    ASSERT_TRUE(FakeManager::readPacket(c, h, payload));
    int32_t refusal = -1;
    // Closing the accepted channel before any answer is the dropped case.
    if (drop)
      xceclose(c);
    else
      FakeManager::send(c, appmgr::kCatProcess, appmgr::kConnect, &refusal, sizeof refusal);
    client.join();
    EXPECT_EQ(result, -1) << drop;
    // With the channel still held by the transport, the read of 0 below would block instead of
    // seeing the close.
    ASSERT_EQ(TAPPC_getFD(), -1) << drop;  // else the read below would wait
    if (!drop) {
      char byte;
      // A read of 0 means the transport closed the channel without writing a goodbye packet first.
      EXPECT_EQ(xceread(c, &byte, 1), 0);  // closed, with no goodbye
      xceclose(c);
    }
    // After either failure a new connect performs a complete hello again and succeeds.
    EXPECT_EQ(m.serveHello([] { return TAPPC_Connect("m100s00302"); }, 1), 1) << drop;
    EXPECT_EQ(TAPPC_Disconnect(), 1);
  }
}

TEST_F(Ambrolink, PacketsOfAFailedSendNeverGoOutWithTheNextRequest) {
  FakeManager m;
  int c = connect(m);
  int dead[2];
  // Closing dead[1] leaves dead[0] as a socket whose peer is gone, so a write to it fails.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, dead), 0);
  close(dead[1]);
  // A send to no channel, and a send to a channel whose peer is gone.
  for (int fd : {-1, dead[0]}) {
    request(appmgr::kCatProcess, appmgr::kIsRunning, 1);
    // Both failed sends must drop their packets: the next packet the manager reads is
    // kCountProcess, not kIsRunning.
    EXPECT_EQ(TAPPC_SendMessageEx(fd), -1) << fd;
    request(appmgr::kCatProcess, appmgr::kCountProcess, 2);
    EXPECT_EQ(TAPPC_SendMessage(), 0);
    appmgr::PacketHeader h{};
    Bytes payload;
    ASSERT_TRUE(FakeManager::readPacket(c, h, payload));
    EXPECT_EQ(h.code, appmgr::kCountProcess) << fd;
  }
  close(dead[0]);
  // Nothing else was written: the goodbye is the next packet.
  EXPECT_EQ(TAPPC_Disconnect(), 1);
  appmgr::PacketHeader h{};
  Bytes payload;
  ASSERT_TRUE(FakeManager::readPacket(c, h, payload));
  EXPECT_EQ(h.code, appmgr::kDisconnect);
}

TEST_F(Ambrolink, ExtraChannelsHaveTheirOwnHelloAndGoodbye) {
  FakeManager m;
  connect(m);
  // A non-null second argument makes TAPPC_ConnectEx return -1; no hello is served for it.
  EXPECT_EQ(TAPPC_ConnectEx("m100s00302", reinterpret_cast<void*>(1)), -1);
  // The extra channel is the second one accepted, channel(1); the refused one below is channel(2).
  int fd = m.serveHello([] { return TAPPC_ConnectEx("m100s00302", nullptr); }, 1);
  ASSERT_GE(fd, 0);
  // An extra channel gets its own descriptor, distinct from the main one.
  EXPECT_NE(fd, TAPPC_getFD());
  int refused = m.serveHello([] { return TAPPC_ConnectEx("m100s00302", nullptr); }, -1);
  EXPECT_EQ(refused, -1);
  EXPECT_EQ(TAPPC_DisconnectEx(fd, nullptr), 1);
  appmgr::PacketHeader h{};
  Bytes payload;
  ASSERT_TRUE(FakeManager::readPacket(m.channel(1), h, payload));
  EXPECT_EQ(h.code, appmgr::kDisconnect);
  char c;
  EXPECT_EQ(xceread(m.channel(1), &c, 1), 0);  // closed after the goodbye
  EXPECT_EQ(xceread(m.channel(2), &c, 1), 0);  // the refused channel was closed
}

}  // namespace
