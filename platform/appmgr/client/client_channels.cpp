// The program's channels to the manager: opened at kernel start-up, introduced, and closed at the end.
#include <cstring>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "appmgr_protocol.h"
#include "client_state.h"
#include "exchange_guard.h"

namespace {

HWND g_eventWindow = nullptr;
int g_callbackFd = -1;
char g_appId[appmgr::kAppIdSize] = {};

// A request without reply: reserved, filled and flushed to `fd` (-1: the request channel).
int sendRequest(int fd, int code, const void* payload, int length) {
  ExchangeGuard exchange;
  void* data = nullptr;
  if (!TAPPC_tpacket_alloc(appmgr::kCatProcess, code, 0, appmgr::kTypeRequest, 0, length, &data)) return -1;
  if (length > 0) std::memcpy(data, payload, static_cast<size_t>(length));
  int rc = fd < 0 ? TAPPC_SendMessage() : TAPPC_SendMessageEx(fd);
  return rc == 0 ? 1 : -1;
}

}  // namespace

HWND appmgrEventWindow() { return g_eventWindow; }

const char* appmgrOwnAppId(void) { return g_appId; }

int appmgrConnect(const char* appId) {
  appmgr::putAppId(g_appId, appId);
  // Any answer but 1 leaves the program unregistered (the transport has closed the channel).
  if (TAPPC_Connect(appId) != 1) return -1;
  int fd = TAPPC_ConnectEx(appId, nullptr);
  return fd < 0 ? -1 : fd;
}

int appmgrSetWinHandle(HWND eventWindow) {
  g_eventWindow = eventWindow;
  // Window handles cross processes as 32-bit words: only shared-region handles fit.
  uintptr_t value = reinterpret_cast<uintptr_t>(eventWindow);
  if (value > 0x7fffffffu) return -1;
  appmgr::IntPayload p{static_cast<int32_t>(value)};
  return sendRequest(-1, appmgr::kSetWinHandle, &p, sizeof p);
}

int appmgrSetDefaultCB(int callbackFd) {
  if (callbackFd < 0) return -1;
  return sendRequest(callbackFd, appmgr::kSetDefaultCB, nullptr, 0);
}

void appmgrStartServices(const char* appId, int callbackFd) {
  appmgrSetDefaultCB(callbackFd);
  if (callbackFd >= 0) appmgrMonitorAdd(callbackFd, kMonitorReadable | kMonitorError, appmgrReadNotice);
  appmgrCreateExchangeLock();
  if (callbackFd >= 0) appmgrOpenServiceChannels(appId);
}

int appmgrDisconnect(int callbackFd) {
  // The goodbyes go through the shared request buffer like any request.
  ExchangeGuard exchange;
  appmgrCloseServiceChannels();
  if (callbackFd >= 0) {
    appmgrMonitorRemove(callbackFd);
    TAPPC_DisconnectEx(callbackFd, nullptr);
  }
  return TAPPC_Disconnect();
}

int appmgrClientStart(const char* appId, HWND eventWindow, HINSTANCE) {
  int fd = appmgrConnect(appId);
  if (fd < 0) return -1;
  g_callbackFd = fd;
  appmgrSetWinHandle(eventWindow);
  appmgrStartServices(appId, fd);
  return 1;
}

int appmgrClientStop(void) {
  int fd = g_callbackFd;
  g_callbackFd = -1;
  return appmgrDisconnect(fd);
}

int appmgrCallbackChannel(void) { return g_callbackFd; }
