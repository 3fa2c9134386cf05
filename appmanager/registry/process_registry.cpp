// The manager's process registry: which connected process runs which application, and its channels and window.
//
// The registry alone pairs processes with descriptors (main connection,
// callback channel) and edits its records; the connection list only tells it
// that a descriptor closed, and answers which process said hello on one.
#include "process_registry.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "connections.h"
#include "server_core.h"
#include "shared_blocks.h"
#include "server_hooks.h"
#include "windows.h"

namespace ambroker {
namespace {

// The list ends with a zero-filled placeholder that no walk returns.
ProcessRecord* g_head = nullptr;

struct Deferred {
  DeferredLaunch callback;
  char appId[appmgr::kAppIdSize];
  void* user;
};
// The window thread sets the awaited launch while the server thread may run it.
std::mutex g_deferredLock;
Deferred g_deferred{};
ProcessCleanup g_cleanup = nullptr;
WindowRelease g_windowRelease = nullptr;

void clearDeferred() {
  std::lock_guard<std::mutex> g(g_deferredLock);
  g_deferred = Deferred{};
}

bool isPlaceholder(const ProcessRecord* r) { return r && !r->next; }

bool sameAppId(const ProcessRecord* r, const char* appId) {
  return appId && std::strncmp(r->appId, appId, appmgr::kAppIdSize) == 0;
}

template <typename Pred>
ProcessRecord* findFirst(Pred pred) {
  for (ProcessRecord* r = g_head; r && !isPlaceholder(r); r = r->next)
    if (pred(r)) return r;
  return nullptr;
}

void unlink(ProcessRecord* record) {
  for (ProcessRecord** p = &g_head; *p; p = &(*p)->next) {
    if (*p == record) {
      *p = record->next;
      return;
    }
  }
}

bool postServerEvent(const ProcessRecord* record) {
  if (!record || !record->window) return false;
  return PostMessageW(reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(record->window))),
                      appmgr::kServerEventMessage, 0, 0);
}

void cleanup(int pid) {
  if (g_cleanup) g_cleanup(pid);
}

}  // namespace

void registryInit() {
  registryFree();
  sharedBlocksReset();
  g_head = static_cast<ProcessRecord*>(std::calloc(1, sizeof(ProcessRecord)));
  clearDeferred();
}

void registryFree() {
  while (g_head) {
    ProcessRecord* next = g_head->next;
    std::free(g_head);
    g_head = next;
  }
  clearDeferred();
}

ProcessRecord* registryByPid(int pid) {
  return findFirst([pid](const ProcessRecord* r) { return r->pid == pid; });
}

ProcessRecord* registryByAppId(const char* appId) {
  return findFirst([appId](const ProcessRecord* r) { return sameAppId(r, appId); });
}

ProcessRecord* registryByMainConnection(int fd) {
  return findFirst([fd](const ProcessRecord* r) { return r->mainConnection == fd; });
}

const char* registryAppIdOf(int pid) {
  ProcessRecord* r = registryByPid(pid);
  return r ? r->appId : nullptr;
}

int registryPidOfApp(const char* appId) {
  ProcessRecord* r = registryByAppId(appId);
  return r ? r->pid : 0;
}

int registryFirstPid() {
  ProcessRecord* r = findFirst([](const ProcessRecord* p) { return p->pid > 0; });
  return r ? r->pid : appmgr::kNotFound;
}

int registryNextPid(int pid) {
  ProcessRecord* r = registryByPid(pid);
  if (!r) return appmgr::kNotFound;
  for (r = r->next; r && !isPlaceholder(r); r = r->next)
    if (r->pid > 0) return r->pid;
  return appmgr::kNotFound;
}

int registryCount() {
  int n = 0;
  for (ProcessRecord* r = registryFirst(); r; r = registryNext(r))
    if (r->pid > 0) ++n;
  return n;
}

ProcessRecord* registryFirst() { return isPlaceholder(g_head) ? nullptr : g_head; }

ProcessRecord* registryNext(const ProcessRecord* record) {
  return record && record->next && !isPlaceholder(record->next) ? record->next : nullptr;
}

ProcessRecord* registryCreate(int pid, int mainConnection, const char* appId) {
  if (!g_head) return nullptr;
  auto* r = static_cast<ProcessRecord*>(std::calloc(1, sizeof(ProcessRecord)));
  if (!r) return nullptr;
  r->pid = pid;
  r->mainConnection = mainConnection;
  appmgr::putAppId(r->appId, appId);
  r->next = g_head;
  g_head = r;
  return r;
}

void registryRemove(ProcessRecord* record) {
  if (!record || isPlaceholder(record)) return;
  unlink(record);
  // Whichever way the record goes (the last goodbye, or its main connection
  // closing), a launch that waits for its application runs now.
  Deferred d{};
  {
    std::lock_guard<std::mutex> g(g_deferredLock);
    if (g_deferred.callback && sameAppId(record, g_deferred.appId)) {
      d = g_deferred;
      g_deferred = Deferred{};
    }
  }
  if (d.callback) d.callback(d.appId, d.user);
  int pid = record->pid;
  std::free(record);
  if (pid > 0) {
    cleanup(pid);
    sharedBlocksProcessGone(pid);
    closeListenersFire(pid);
  }
}

void registrySetWindowRelease(WindowRelease release) { g_windowRelease = release; }

void registryReleaseOrphans() {
  if (g_windowRelease) g_windowRelease(nullptr);
}

void registryConnectionClosed(int fd) {
  ProcessRecord* main = registryByMainConnection(fd);
  if (main && main->window && g_windowRelease)
    g_windowRelease(reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(main->window))));
  // A descriptor number is reused by later connections: no record may keep it.
  for (ProcessRecord* p = registryFirst(); p; p = registryNext(p))
    if (p->callbackFd == fd) p->callbackFd = 0;
  if (main) registryRemove(main);
}

void registrySetDeferredLaunch(DeferredLaunch callback, const char* appId, void* user) {
  std::lock_guard<std::mutex> g(g_deferredLock);
  g_deferred.callback = callback;
  appmgr::putAppId(g_deferred.appId, appId);
  g_deferred.user = user;
}

void registrySetCleanup(ProcessCleanup cleanup) { g_cleanup = cleanup; }

int registrySendNotice(const ProcessRecord* record, int kind, const char* text, bool needWindow) {
  if (!record || record->callbackFd <= 0 || (needWindow && !record->window)) return appmgr::kInvalid;
  appmgr::Notice n{};
  n.kind = kind;
  if (text) std::strncpy(n.text, text, sizeof n.text - 1);
  // The data goes first, so that the client finds it when the announcement arrives.
  if (serverSendPacket(record->callbackFd, appmgr::kCatProcess, appmgr::kNotice, appmgr::kTypeReply, 0, 0,
                       sizeof n, &n) != 0)
    return appmgr::kFail;
  postServerEvent(record);
  return appmgr::kOk;
}

bool registryAnnouncePid(int pid) { return postServerEvent(pid > 0 ? registryByPid(pid) : nullptr); }

bool registryAnnounce(int fd) { return registryAnnouncePid(serverPidOf(fd)); }

}  // namespace ambroker
