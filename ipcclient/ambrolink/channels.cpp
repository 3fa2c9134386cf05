// Channels to the manager: the main channel, further channels, the hello and the goodbye.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "ambrolink.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "link_internal.h"

namespace {

std::atomic<int> g_mainFd{-1};
std::mutex g_connectLock;  // one connect or disconnect at a time
bool g_connected = false;  // between a successful connect and its disconnect
int g_datagramFd = -1;

xce_sockaddr_un localAddress(const char* path) {
  xce_sockaddr_un a;
  std::memset(&a, 0, sizeof a);
  a.sun_family = XCE_AF_LOCAL;
  // The handset's socket names are short ("/tmp/appmgr_..."); a longer one is cut, never overrun.
  std::snprintf(a.sun_path, sizeof a.sun_path, "%.*s", static_cast<int>(sizeof a.sun_path - 1), path);
  return a;
}

// The process's datagram name; it carries no traffic, and the name is removed
// at once so that nothing is left behind.
bool openDatagram() {
  char name[256];
  std::snprintf(name, sizeof name, "%s%d", appmgr::kMsgnetPrefix, xcegetpid());
  g_datagramFd = xcesocket(XCE_AF_LOCAL, XCE_SOCK_DGRAM, 0);
  if (g_datagramFd < 0) {
    XCE_ERROR_LINE("client: appmgr_msgnet open error \n");
    return false;
  }
  xce_sockaddr_un a = localAddress(name);
  xceunlink(name);  // a leftover of an earlier process with this id
  int rc = xcebind(g_datagramFd, &a, sizeof a);
  xceunlink(name);
  if (rc != 0) {
    XCE_ERROR_LINE("client: msgnet bind error \n");
    xceclose(g_datagramFd);
    g_datagramFd = -1;
    return false;
  }
  return true;
}

void closeDatagram() {
  if (g_datagramFd >= 0) xceclose(g_datagramFd);
  g_datagramFd = -1;
}

int goodbye(int fd) {
  if (!TAPPC_tpacket_alloc(appmgr::kCatProcess, appmgr::kDisconnect, 0, appmgr::kTypeRequest, 0, 0, nullptr))
    return -1;
  return ambrolink::flushTo(fd);
}

}  // namespace

namespace ambrolink {

int mainChannel() { return g_mainFd.load(); }
void setMainChannel(int fd) { g_mainFd.store(fd); }

int openChannel() {
  int fd = xcesocket(XCE_AF_LOCAL, XCE_SOCK_STREAM, 0);
  if (fd < 0) return -1;
  xce_sockaddr_un a = localAddress(appmgr::kServerSocketPath);
  for (int attempt = 0; attempt < 5; ++attempt)
    if (xceconnect(fd, &a, sizeof a) == 0) return fd;
  xceclose(fd);
  return -1;
}

int hello(int fd, const char* appId) {
  void* payload = nullptr;
  if (!TAPPC_tpacket_alloc(appmgr::kCatProcess, appmgr::kConnect, 0, appmgr::kTypeRequest, 0,
                           sizeof(appmgr::ConnectRequest), &payload))
    return -1;
  appmgr::ConnectRequest req{};
  req.processId = xcegetpid();
  appmgr::putAppId(req.appId, appId);
  std::memcpy(payload, &req, sizeof req);
  if (flushTo(fd) != 0) return -1;
  int32_t answer = -1;
  int n = TAPPC_tpacket_readTypedExtraDataEx(appmgr::kCatProcess, appmgr::kConnect, &answer, fd, sizeof answer);
  return n == static_cast<int>(sizeof answer) ? answer : -1;
}

}  // namespace ambrolink

extern "C" {

int TAPPC_Connect(const char* appId) {
  std::lock_guard<std::mutex> g(g_connectLock);
  if (g_connected) return -1;  // a second connect without a disconnect
  if (!openDatagram()) return -1;
  int fd = ambrolink::openChannel();
  if (fd < 0) {
    closeDatagram();
    return -1;
  }
  g_connected = true;
  ambrolink::setMainChannel(fd);
  int answer = ambrolink::hello(fd, appId);
  if (answer != 1) {
    // Not introduced: nothing is registered for this channel, so it is closed
    // and a later connect starts afresh instead of being refused forever.
    ambrolink::releaseBuffer();
    closeDatagram();
    xceclose(fd);
    ambrolink::setMainChannel(-1);
    g_connected = false;
  }
  return answer;
}

int TAPPC_ConnectEx(const char* appId, void* reserved) {
  if (reserved) return -1;
  int fd = ambrolink::openChannel();
  if (fd < 0) return -1;
  int answer = ambrolink::hello(fd, appId);
  if (answer == 1) return fd;
  xceclose(fd);
  return answer;
}

int TAPPC_Disconnect(void) {
  std::lock_guard<std::mutex> g(g_connectLock);
  int fd = ambrolink::mainChannel();
  if (!g_connected || fd < 0) return -1;
  goodbye(fd);
  ambrolink::releaseBuffer();
  closeDatagram();
  xceclose(fd);
  ambrolink::setMainChannel(-1);
  g_connected = false;
  return 1;
}

int TAPPC_DisconnectEx(int fd, void*) {
  if (fd < 0) return 1;
  goodbye(fd);
  xceclose(fd);
  return 1;
}

int TAPPC_getFD(void) { return ambrolink::mainChannel(); }

}  // extern "C"
