// libFuzzer target: arbitrary response bytes through the HTTP client's
// receive step and header parse (and the same bytes split as an address), on a stand-in platform where the socket
// hands out the input in pieces (sizes taken from the input's first byte),
// would-block now and then, and timers fire when nothing else is queued.
#include <arpa/inet.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>

#include "dl_http.h"
#include "dl_net.h"
#include "dl_session.h"
#include "fuzz_platform.h"
#include "omadl.h"
#include "varn_fs.h"
#include "varn_memory.h"
#include "varn_network.h"
#include "varn_status.h"
#include "varn_timer.h"
#include "varn_window.h"

namespace {

struct Timer {
  TTM_Callback callback;
  intptr_t user;
  uint64_t period;
  bool fired;
};

std::deque<int32_t> g_posted;
std::map<THandle, Timer> g_timers;
THandle g_nextTimer = 1;
const uint8_t* g_data = nullptr;
size_t g_size = 0, g_at = 0;
unsigned g_piece = 1;
int g_reads = 0;
TNETWORK_SocketCB g_readCallback = nullptr;
intptr_t g_readUser = 0;
bool g_ended = false;

int onEnd(int, int, int, void*, int, int, const char*) {
  g_ended = true;
  return 0;
}

}  // namespace

extern "C" {
int TWIN_PostMessage(TWIN_Handle, uint32_t, int32_t param1, int32_t) {
  g_posted.push_back(param1);
  return 1;
}
THandle TTM_SetTimer(uint64_t period, int, TTM_Callback callback, intptr_t user) {
  g_timers[g_nextTimer] = Timer{callback, user, period, false};
  return g_nextTimer++;
}
int TTM_CancelTimer(THandle timer) { return g_timers.erase(timer) ? 1 : -1; }
uint16_t TNETWORK_Htons(uint16_t value) { return htons(value); }
int TNETWORK_InetAton(const char* text, uint32_t* address) { return inet_pton(AF_INET, text, address) == 1 ? 1 : -1; }
}

// The library's porting layer: one plain socket that hands out the input.
int DLnet_ConnectNetwork(const char*, TNETWORK_ConnectCB, intptr_t) { return -10; }
void DLnet_DisconnectNetwork(int, int) {}
intptr_t DLnet_SocketCreate(int) { return 5; }
int DLnet_SocketConnect(intptr_t socket, uint32_t, uint16_t, TNETWORK_SocketCB callback, intptr_t user) {
  callback(static_cast<int>(socket), 1, user);
  return 1;
}
int DLnet_SecureConnect(uint32_t, int, int, intptr_t, uint32_t, uint16_t, const char*) { return -1; }
int DLnet_SocketClose(int, intptr_t) { return 1; }
int DLnet_Send(int, intptr_t, const char*, int count) { return count; }
int DLnet_OnWritable(int, intptr_t, TNETWORK_SocketCB, intptr_t) { return 1; }
void DLnet_SecureReady(int) {}
int DLnet_OnReadable(int, intptr_t, TNETWORK_SocketCB callback, intptr_t user) {
  g_readCallback = callback;
  g_readUser = user;
  return 1;
}
int DLnet_LookUp(uint32_t, int, int, const char*) { return -1; }
int DLnet_Recv(int, intptr_t, char* buffer, int length) {
  // Every third read would block; the input then comes in pieces of 1 to 256 bytes.
  if (++g_reads % 3 == 0) return VARN_ERR_PENDING;
  if (g_at >= g_size) return 0;
  size_t n = g_piece;
  g_piece = g_piece * 7 % 255 + 1;
  if (n > g_size - g_at) n = g_size - g_at;
  if (n > static_cast<size_t>(length)) n = static_cast<size_t>(length);
  std::memcpy(buffer, g_data + g_at, n);
  g_at += n;
  return static_cast<int>(n);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  g_piece = data[0] % 64 + 1;
  g_data = data + 1;
  g_size = size - 1;
  g_at = 0;
  g_reads = 0;
  g_ended = false;
  g_readCallback = nullptr;

  OMAdl_Init();
  OMAdl_Callbacks callbacks{};
  callbacks.end = onEnd;
  int s = OMAdl_Create(&callbacks, 1, OMADL_CONNECT_3G);
  OMAdl_SetURL(s, "http://127.0.0.1:8080/x", 2);
  OMAdl_Start(s);
  for (int step = 0; step < 100000 && !g_ended; ++step) {
    if (!g_posted.empty()) {
      int32_t record = g_posted.front();
      g_posted.pop_front();
      OMAdl_EventHandler(0, record, 0);
      continue;
    }
    // The soonest timer that has not fired: read delays before the 30-second guard.
    auto next = g_timers.end();
    for (auto it = g_timers.begin(); it != g_timers.end(); ++it)
      if (!it->second.fired && (next == g_timers.end() || it->second.period < next->second.period)) next = it;
    if (next != g_timers.end()) {
      next->second.fired = true;
      next->second.callback(next->first, next->second.user);
      continue;
    }
    if (g_readCallback) {
      TNETWORK_SocketCB callback = g_readCallback;
      g_readCallback = nullptr;
      callback(5, 1, g_readUser);
      continue;
    }
    break;
  }
  OMAdl_Close(s);
  while (!g_posted.empty()) {
    int32_t record = g_posted.front();
    g_posted.pop_front();
    OMAdl_EventHandler(0, record, 0);
  }
  g_timers.clear();
  // The header parse on its own, over the same bytes.
  OMAdl_Response* response = static_cast<OMAdl_Response*>(std::calloc(1, sizeof(OMAdl_Response)));
  DLhttp_ParseHeader(reinterpret_cast<const char*>(data), static_cast<int>(size), response);
  DL_FreeResponse(&response);
  // The same bytes as an address (up to a first NUL): the URL split on its own.
  std::string url(reinterpret_cast<const char*>(data + 1), size - 1);
  int u = OMAdl_Create(&callbacks, 1, OMADL_CONNECT_3G);
  OMAdl_SetURL(u, url.c_str(), 2);
  OMAdl_Close(u);
  while (!g_posted.empty()) {
    int32_t record = g_posted.front();
    g_posted.pop_front();
    OMAdl_EventHandler(0, record, 0);
  }
  return 0;
}
