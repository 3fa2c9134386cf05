// Requests of category 10: hello and goodbye, the callback channel, the event window and the process queries.
#include <cstdio>
#include <cstring>
#include <string>

#include "appmgr_log.h"
#include "cebase.h"
#include "dispatch_table.h"
#include "process_registry.h"
#include "server_core.h"
#include "server_hooks.h"
#include "shared_blocks.h"
#include "windows.h"

namespace ambroker {
namespace {

using namespace appmgr;

// Appends an item to a comma-separated list of at most kListTextMax - 1 bytes; false when it does not fit.
bool appendItem(std::string& text, const char* item) {
  // The comma counts only when the list already holds an item. If kListTextMax - 1 were 8,
  // "12,345" (6 bytes) fits, but adding ",67" would need 9 and is refused.
  size_t extra = std::strlen(item) + (text.empty() ? 0 : 1);
  if (text.size() + extra > static_cast<size_t>(kListTextMax - 1)) return false;
  if (!text.empty()) text += ',';
  text += item;
  return true;
}

// {count, size} and, when the count announces data, the text with its terminator.
void replyList(const Connection* conn, int code, int count, const std::string& text) {
  // A count below 1 is a status code: only {code, 0} goes out and no text follows.
  if (count < 1) {
    CountReply r{count, 0};
    serverReply(conn, kCatProcess, code, &r, sizeof r);
    return;
  }
  CountReply r{count, static_cast<int32_t>(text.size() + 1)};
  // The text follows only when the header went out. Its length includes the terminator, as the
  // header's size announced.
  if (serverReply(conn, kCatProcess, code, &r, sizeof r) == 0)
    serverReply(conn, kCatProcess, code, text.c_str(), static_cast<int>(text.size() + 1));
}

// Only a connection whose hello was accepted has a pid above 0, so requests sent before a checked
// hello find no record.
ProcessRecord* thisProcess(const Connection* conn) { return conn->pid > 0 ? registryByPid(conn->pid) : nullptr; }

void onConnect(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<ConnectRequest>(packet);
  terminateAppId(req.appId);
  // The hello's process id must be the peer's own: every later request of this
  // connection acts for that process.
  int peer = xcegetpeerpid(conn->fd);
  // The peer's process id comes from the socket itself, so a client cannot claim another process's
  // id. A refused hello leaves conn->pid untouched.
  if (req.processId <= 0 || peer != req.processId) {
    logWrite(kLogAny, __FILE_NAME__, __func__, __LINE__, 0, "hello refused: pid %d, peer %d, app %s\n",
             req.processId, peer, req.appId);
    serverReplyInt(conn, kCatProcess, kConnect, kFail);
    return;
  }
  conn->pid = req.processId;
  putAppId(conn->appId, req.appId);
  int32_t answer = kOk;
  // A further hello from a process already registered only raises its connection count; the record
  // keeps the main connection of the first hello.
  if (ProcessRecord* r = registryByPid(req.processId))
    r->connectionCount += 1;
  else if (!registryCreate(req.processId, conn->fd, req.appId))
    answer = kFail;
  serverReplyInt(conn, kCatProcess, kConnect, answer);
}

void onDisconnect(Connection* conn, const uint8_t*) {
  ProcessRecord* r = thisProcess(conn);
  if (!r) return;
  // The record goes when its count was at most 1 before this goodbye. registryRemove then runs the
  // deferred launch and the clean-ups.
  int before = r->connectionCount;
  r->connectionCount -= 1;
  if (before <= 1) registryRemove(r);
}

void onSetDefaultCB(Connection* conn, const uint8_t*) {
  // The connection that sent this request becomes the channel that registrySendNotice writes
  // notices to.
  if (ProcessRecord* r = thisProcess(conn)) r->callbackFd = conn->fd;
}

void onIsRunning(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<AppIdPayload>(packet);
  terminateAppId(req.appId);
  serverReplyInt(conn, kCatProcess, kIsRunning, registryByAppId(req.appId) ? kExists : kNotFound);
}

void onFindProcess(Connection* conn, const uint8_t* packet) {
  auto req = payloadAs<FindProcessRequest>(packet);
  terminateAppId(req.appId);
  std::string text;
  int count = 0;
  for (ProcessRecord* r = registryFirst(); r; r = registryNext(r)) {
    // Matching compares the whole fixed app-id field. Listing stops once the text is full, so
    // count covers only the ids actually sent.
    if (std::strncmp(r->appId, req.appId, kAppIdSize) != 0) continue;
    char id[16];
    std::snprintf(id, sizeof id, "%d", r->pid);
    if (!appendItem(text, id)) break;
    ++count;
  }
  if (count < 1) return replyList(conn, kFindProcess, kNotFound, text);
  // When there are more matches than the client's capacity, the too-small code replaces the count
  // and no text is sent.
  if (count > req.capacity) return replyList(conn, kFindProcess, kTooSmall, text);
  replyList(conn, kFindProcess, count, text);
}

void onCountProcess(Connection* conn, const uint8_t*) {
  serverReplyInt(conn, kCatProcess, kCountProcess, registryCount());
}

void onGetProcessList(Connection* conn, const uint8_t*) {
  std::string text;
  int count = 0;
  for (ProcessRecord* r = registryFirst(); r; r = registryNext(r)) {
    // Records without a positive pid are left out, just as registryCount leaves them out.
    if (r->pid <= 0) continue;
    // The buffer is one byte longer than the field, so an id that fills its field still ends in a
    // NUL. Each process has its own record, so an app id may appear more than once.
    char id[kAppIdSize + 1] = {};
    std::memcpy(id, r->appId, kAppIdSize);
    if (!appendItem(text, id)) break;
    ++count;
  }
  replyList(conn, kGetProcessList, count < 1 ? kNotFound : count, text);
}

void onSetWinHandle(Connection* conn, const uint8_t* packet) {
  ProcessRecord* r = thisProcess(conn);
  if (!r) return;
  int32_t handle = payloadAs<IntPayload>(packet).value;
  // Only a window of the process itself: the manager posts to it and releases
  // its resources when the process leaves.
  if (handle != 0) {
    // A handle of 0 clears the window without any check. GetWindowThreadProcessId returns 0 for a
    // handle that names no window, and that case is refused too. A refused handle gets no reply
    // and the old window stays.
    DWORD owner = 0;
    HWND w = reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
    if (!GetWindowThreadProcessId(w, &owner) || static_cast<int>(owner) != conn->pid) {
      logWrite(kLogAny, __FILE_NAME__, __func__, __LINE__, 0, "window %x refused for pid %d\n",
               static_cast<unsigned>(handle), conn->pid);
      return;
    }
  }
  r->window = handle;
}

void onGetAppName(Connection* conn, const uint8_t* packet) {
  int32_t pid = payloadAs<IntPayload>(packet).value;
  ProcessRecord* r = pid > 0 ? registryByPid(pid) : nullptr;
  // An unknown or non-positive pid, or a record without an app id, gets an empty reply of zero
  // bytes.
  if (!r || !r->appId[0]) {
    serverReply(conn, kCatProcess, kGetAppNameWithProcessID, nullptr, 0);
    return;
  }
  AppNameReply reply{};
  putAppId(reply.appId, r->appId);
  reply.result = kOk;
  serverReply(conn, kCatProcess, kGetAppNameWithProcessID, &reply, sizeof reply);
}

void onGetVarnHome(Connection* conn, const uint8_t*) {
  const char* home = serverHome();
  // The home path is cut to kVarnHomeMax - 1 characters. Without one the reply is {kFail, 0} and
  // no text follows.
  std::string text = home ? std::string(home).substr(0, kVarnHomeMax - 1) : std::string();
  CountReply r{text.empty() ? kFail : kOk, text.empty() ? 0 : static_cast<int32_t>(text.size() + 1)};
  if (serverReply(conn, kCatProcess, kGetVarnHome, &r, sizeof r) == 0 && !text.empty())
    serverReply(conn, kCatProcess, kGetVarnHome, text.c_str(), static_cast<int>(text.size() + 1));
}

// Category 11: queued messages and the old window requests.
void onGetMessage(Connection* conn, const uint8_t*) { conn->messageWanted = 1; }
// Sent messages are accepted and ignored, with no reply.
void onSendMessage(Connection*, const uint8_t*) {}
// Window creation always answers -1, and destruction always answers 0, on the window-reply
// category.
void onWinCreate(Connection* conn, const uint8_t*) { serverReplyInt(conn, kCatWindowReply, 0, -1); }
void onWinDestroy(Connection* conn, const uint8_t*) { serverReplyInt(conn, kCatWindowReply, 1, 0); }

// Category 14: a block of the shared region for the client's window objects,
// only for a checked process and within its bound; a refused client keeps its
// objects elsewhere.
void onGetMemory(Connection* conn, const uint8_t* packet) {
  int32_t size = payloadAs<IntPayload>(packet).value;
  // Only a connection with a registered process may get a block. The reply is whatever
  // sharedBlocksGrant returns for that pid and size.
  if (!thisProcess(conn)) {
    logWrite(kLogAny, __FILE_NAME__, __func__, __LINE__, 0, "shared block refused to fd %d: no checked hello\n",
             conn->fd);
    serverReplyInt(conn, kCatState, kGetMemory, kFail);
    return;
  }
  serverReplyInt(conn, kCatState, kGetMemory, sharedBlocksGrant(conn->pid, size));
}

void sweepTimer(void*) { sharedBlocksSweep(); }

}  // namespace

void registryInstallHandlers() {
  const HandlerEntry handlers[] = {
      {kCatProcess, kConnect, onConnect},
      {kCatProcess, kDisconnect, onDisconnect},
      {kCatProcess, kSetDefaultCB, onSetDefaultCB},
      {kCatProcess, kIsRunning, onIsRunning},
      {kCatProcess, kFindProcess, onFindProcess},
      {kCatProcess, kCountProcess, onCountProcess},
      {kCatProcess, kGetProcessList, onGetProcessList},
      {kCatProcess, kSetWinHandle, onSetWinHandle},
      {kCatProcess, kGetAppNameWithProcessID, onGetAppName},
      {kCatProcess, kGetVarnHome, onGetVarnHome},
      {kCatMessage, kGetMessage, onGetMessage},
      {kCatMessage, kSendMessage, onSendMessage},
      {kCatMessage, kWinCreate, onWinCreate},
      {kCatMessage, kWinDestroy, onWinDestroy},
      {kCatState, kGetMemory, onGetMemory},
  };
  dispatchSetHandlers(handlers);
  // The shared-block sweep runs on a timer from the moment the handlers are installed.
  timerAdd(1, 0, sweepTimer, nullptr);
}

}  // namespace ambroker
