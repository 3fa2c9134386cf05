// The channels of the services, opened at start-up: the collaboration pool and the notification channel.
#include <cstring>
#include <mutex>
#include <string>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "appmgr_protocol.h"
#include "channel_reader.h"
#include "exchange_guard.h"

namespace {

struct PoolChannel {
  int fd;
  uint8_t busy;
};

// Taken after the exchange lock, never before it: opening and closing a
// channel sends its hello or goodbye through the shared request buffer.
std::mutex g_lock;
PoolChannel g_pool[kCollaborationPoolSize] = {};
int g_notificationFd = -1;
std::string g_appId;

int openChannel() {
  int fd = TAPPC_ConnectEx(g_appId.c_str(), nullptr);
  return fd >= 0 ? fd : -1;
}

}  // namespace

int appmgrOpenServiceChannels(const char* appId) {
  ExchangeGuard exchange;
  appmgrCloseServiceChannels();
  std::lock_guard<std::mutex> g(g_lock);
  g_appId = appId ? appId : "";
  int opened = 0;
  for (PoolChannel& c : g_pool) {
    c = PoolChannel{openChannel(), 0};
    if (c.fd >= 0) ++opened;
  }
  g_notificationFd = openChannel();
  if (g_notificationFd >= 0) ++opened;
  return opened;
}

void appmgrCloseServiceChannels(void) {
  ExchangeGuard exchange;
  std::lock_guard<std::mutex> g(g_lock);
  for (PoolChannel& c : g_pool) {
    if (c.fd >= 0) {
      appmgrMonitorRemove(c.fd);
      TAPPC_DisconnectEx(c.fd, nullptr);
    }
    c = PoolChannel{-1, 0};
  }
  if (g_notificationFd >= 0) {
    appmgrMonitorRemove(g_notificationFd);
    TAPPC_DisconnectEx(g_notificationFd, nullptr);
    // Deliveries kept for this channel must not reach whichever channel gets its number next.
    chan::forget(g_notificationFd);
  }
  g_notificationFd = -1;
}

int appmgrTakePoolChannel(void) {
  std::lock_guard<std::mutex> g(g_lock);
  for (PoolChannel& c : g_pool) {
    if (c.fd >= 0 && !c.busy) {
      c.busy = 1;
      return c.fd;
    }
  }
  return -1;
}

void appmgrReleasePoolChannel(int fd) {
  std::lock_guard<std::mutex> g(g_lock);
  for (PoolChannel& c : g_pool)
    if (c.fd == fd && fd >= 0) c.busy = 0;
}

void appmgrReplacePoolChannel(int fd) {
  ExchangeGuard exchange;
  std::lock_guard<std::mutex> g(g_lock);
  for (PoolChannel& c : g_pool) {
    if (c.fd != fd || fd < 0) continue;
    appmgrMonitorRemove(fd);
    TAPPC_DisconnectEx(fd, nullptr);
    c = PoolChannel{openChannel(), 0};
  }
}

int appmgrNotificationChannel(void) {
  std::lock_guard<std::mutex> g(g_lock);
  return g_notificationFd;
}
