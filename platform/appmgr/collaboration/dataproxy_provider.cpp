// The provider's side of data proxies: registration, the requests it is handed, and the cursors it answers with.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "appmgr_protocol.h"
#include "client_state.h"
#include "channel_reader.h"
#include "exchange_guard.h"
#include "varn_dataproxy.h"

namespace {

using appmgr::DataProxyEvent;

// The callbacks in the order TSDP_RegisterDataProxy takes them.
enum Slot { kWanted, kClose, kSelect, kInsert, kUpdate, kDelete, kSeventh, kSlots };

// One registration. It is copied out of g_providers under g_lock, so callbacks and exchanges work
// on the copy without holding the lock.
struct Provider {
  int32_t id;
  // Holds at most 63 characters, always zero-terminated because the registration starts zeroed.
  char name[64];
  int fd;  // the registration's own channel
  // Indexed by Slot, in the order of TSDP_RegisterDataProxy's callback parameters.
  TSDP_ProviderCallback callbacks[kSlots];
};

// Guards only g_providers. It is held just for a lookup or change and never across a callback or a
// channel exchange.
std::mutex g_lock;
std::vector<Provider> g_providers;

// Copies the first provider on the channel. It returns false when none remains, for example after
// deregistration.
bool byFd(int fd, Provider& copy) {
  std::lock_guard<std::mutex> g(g_lock);
  for (const Provider& p : g_providers)
    if (p.fd == fd) {
      copy = p;
      return true;
    }
  return false;
}

// Whether the registration is still there on its channel: a callback may have deregistered it.
bool stillRegistered(const Provider& p) {
  std::lock_guard<std::mutex> g(g_lock);
  // The id and the channel must both match, so a later registration that reuses the descriptor
  // does not count.
  for (const Provider& q : g_providers)
    if (q.id == p.id && q.fd == p.fd) return true;
  return false;
}

// Removes and copies the provider in one locked step, so every later byFd or stillRegistered check
// fails. The caller then owns closing the copy's channel.
bool takeProvider(int32_t id, Provider& copy) {
  std::lock_guard<std::mutex> g(g_lock);
  for (auto it = g_providers.begin(); it != g_providers.end(); ++it)
    if (it->id == id) {
      copy = *it;
      g_providers.erase(it);
      return true;
    }
  return false;
}

// A query handed on: read after its event, given to the callback, and for the
// changes answered with their result so that the requester hears of it.
void handleQuery(const Provider& p, int event, int code, Slot slot, int resultCode) {
  appmgr::QueryRecord q{};
  {
    ExchangeGuard g;
    // The record is read only while the registration stands. A vanished provider or a failed read
    // drops the query silently.
    if (!stillRegistered(p) || !chan::readNextAs(p.fd, appmgr::kCatDataProxy, code, q)) return;
  }
  // The callback runs after the guard is released, so it may make its own exchanges or deregister.
  if (TSDP_ProviderCallback cb = p.callbacks[slot])
    cb(p.id, event, q.instanceId, appmgr::endInside(q.text1), appmgr::endInside(q.text2),
       appmgr::endInside(q.text3));
  // Select passes -1: no result is sent back for it.
  if (resultCode < 0) return;
  ExchangeGuard g;
  if (!stillRegistered(p)) return;
  // The callback's return value is not part of the answer, which is always {0, id, 0}.
  appmgr::ProviderAnswer result{0, p.id, 0};
  chan::exchangeInt(p.fd, appmgr::kCatDataProxy, resultCode, &result, sizeof result);
}

void dispatch(const Provider& p, const DataProxyEvent& e) {
  switch (e.event) {
    case TSDP_EV_INSTANCE_WANTED: {
      TSDP_ProviderCallback cb = p.callbacks[kWanted];
      // A missing callback counts as a refusal. Any nonzero return answers 1, and zero answers -1.
      int accepted = cb ? cb(p.id, e.event, 0, nullptr, nullptr, nullptr) : 0;
      ExchangeGuard g;
      if (!stillRegistered(p)) break;
      appmgr::ProviderAnswer result{accepted ? 1 : -1, p.id, p.fd};
      chan::exchangeInt(p.fd, appmgr::kCatDataProxy, appmgr::kSDPGetInstanceProviderResult, &result, sizeof result);
      break;
    }
    case TSDP_EV_CLOSE: {
      appmgr::CloseInstanceRequest close{};
      bool read;
      {
        ExchangeGuard g;
        // The registration check and the read share one guard, so a provider deregistered
        // meanwhile is not read from.
        read = stillRegistered(p) && chan::readNextAs(p.fd, appmgr::kCatDataProxy, appmgr::kSDPCloseInstance, close);
      }
      // The close callback learns which instance closed only from the record. If the read failed,
      // it is not called.
      if (read && p.callbacks[kClose]) p.callbacks[kClose](p.id, e.event, close.instanceId, nullptr, nullptr, nullptr);
      break;
    }
    case TSDP_EV_SELECT:
      handleQuery(p, e.event, appmgr::kSDPSelect, kSelect, -1);
      break;
    case TSDP_EV_UPDATE:
      handleQuery(p, e.event, appmgr::kSDPUpdate, kUpdate, appmgr::kSDPUpdateResult);
      break;
    case TSDP_EV_INSERT:
      handleQuery(p, e.event, appmgr::kSDPInsert, kInsert, appmgr::kSDPInsertResult);
      break;
    case TSDP_EV_DELETE:
      handleQuery(p, e.event, appmgr::kSDPDelete, kDelete, appmgr::kSDPDeleteResult);
      break;
    default:
      break;
  }
}

// The provider channel's reader: the events kept, or else the one that is waiting.
int readProviderEvents(int fd, int, int) {
  // byFd fills this before each event, so dispatch always sees the current registration.
  Provider p;
  // Looked up again for each event: a callback may have deregistered it.
  int served = chan::serve<DataProxyEvent>(
      fd, appmgr::kCatDataProxy, appmgr::kSDPEvent, [&] { return byFd(fd, p); },
      [&](const DataProxyEvent& e) { dispatch(p, e); });
  if (served < 0) return -1;  // the channel failed: it is not watched again
  // A deregistered provider's channel is closed: watching the descriptor again
  // would stall the whole list, or read a later connection's packets.
  if (byFd(fd, p)) appmgrMonitorAdd(fd, kMonitorReadable | kMonitorError, readProviderEvents);
  return 1;
}

// Sends a request on the manager's main channel under the guard and returns its integer answer.
int mainInt(int code, const void* payload, int length) {
  ExchangeGuard g;
  return appmgrRequestInt(appmgr::kCatDataProxy, code, payload, length);
}

// Monitoring stops and the channel's pending state is forgotten before the disconnect, so no
// reader is left holding the descriptor.
void closeChannel(int fd) {
  appmgrMonitorRemove(fd);
  chan::forget(fd);
  TAPPC_DisconnectEx(fd, nullptr);
}

}  // namespace

extern "C" {

int TSDP_RegisterDataProxy(const char* name, TSDP_ProviderCallback instanceWanted, TSDP_ProviderCallback close,
                           TSDP_ProviderCallback select, TSDP_ProviderCallback insert, TSDP_ProviderCallback update,
                           TSDP_ProviderCallback remove, TSDP_ProviderCallback seventh) {
  if (!name) return VARN_ERR_INVALID;
  Provider p{};
  p.id = appmgrNewId();
  // Truncates the name to 63 characters. The zeroed record keeps it terminated.
  std::strncpy(p.name, name, sizeof p.name - 1);
  TSDP_ProviderCallback callbacks[kSlots] = {instanceWanted, close, select, insert, update, remove, seventh};
  std::memcpy(p.callbacks, callbacks, sizeof callbacks);
  appmgr::RegisterDataProxyRequest registration{};
  registration.providerId = p.id;
  std::memcpy(registration.name, p.name, sizeof registration.name);
  {
    ExchangeGuard g;
    p.fd = TAPPC_ConnectEx(appmgrOwnAppId(), nullptr);
    // A failed connection returns before anything is stored.
    if (p.fd < 0) return VARN_FAILURE;
    {
      std::lock_guard<std::mutex> l(g_lock);
      // Stored before the handshake so that readProviderEvents can find the provider by this fd.
      g_providers.push_back(p);
    }
    chan::exchangeInt(p.fd, appmgr::kCatDataProxy, appmgr::kSDPRegisterDataProxy, &registration, sizeof registration);
    appmgr::ProviderAnswer confirm{1, p.id, p.fd};
    // Only an answer of exactly 1 completes the registration. The first exchange's answer is not
    // checked.
    int answer =
        chan::exchangeInt(p.fd, appmgr::kCatDataProxy, appmgr::kSDPGetInstanceProvider, &confirm, sizeof confirm);
    if (answer != 1) {
      Provider dropped;
      // On refusal, the entry is removed and the channel closed before the answer itself is
      // returned.
      takeProvider(p.id, dropped);
      closeChannel(p.fd);
      return answer;
    }
    appmgrMonitorAdd(p.fd, kMonitorReadable | kMonitorError, readProviderEvents);
  }
  // Events kept while the handshake's answers were awaited are served here, after the guard is
  // released.
  if (chan::hasKept(p.fd)) readProviderEvents(p.fd, 0, 0);
  return p.id;
}

int TSDP_DeregisterDataProxy(int providerId) {
  ExchangeGuard g;
  Provider p;
  // Taking the provider out first makes any reader or query in flight see it as gone before the
  // channel closes.
  if (!takeProvider(providerId, p)) return VARN_FAILURE;
  appmgr::ProviderRequest request{providerId};
  // The deregistration notice is sent without waiting for an answer.
  chan::send(p.fd, appmgr::kCatDataProxy, appmgr::kSDPDeregisterDataProxy, &request, sizeof request);
  closeChannel(p.fd);
  return VARN_SUCCESS;
}

int TSDP_CreateCursor(int handle) {
  appmgr::CursorCreateRequest request{handle};
  ExchangeGuard g;
  if (!appmgrRequest(appmgr::kCatDataProxy, appmgr::kSDPCursorCreate, &request, sizeof request)) return VARN_FAILURE;
  appmgr::CursorCreateReply answer{};
  if (TAPPC_tpacket_readTypedExtraData(appmgr::kCatDataProxy, appmgr::kSDPCursorCreate, &answer, sizeof answer) !=
      static_cast<int>(sizeof answer))
    return VARN_FAILURE;
  // A result of 1 yields the cursor id. Any other result is returned unchanged.
  return answer.result == 1 ? answer.cursor : answer.result;
}

int TSDP_AddColumn(int cursor, const char* name, int type) {
  if (!name) return VARN_ERR_INVALID;
  // Mirrors AddColumnRequest. The static_assert checks only its size, so the field order must
  // match by hand.
  struct {
    int32_t cursor;
    int32_t type;
    char name[128];
  } request{cursor, type, {}};
  static_assert(sizeof request == sizeof(appmgr::AddColumnRequest), "add column");
  // Truncates the name to 127 characters, and it stays terminated.
  std::strncpy(request.name, name, sizeof request.name - 1);
  return mainInt(appmgr::kSDPAddColumn, &request, sizeof request);
}

int TSDP_PutIntResult(int cursor, int row, int column, int value) {
  appmgr::PutIntResult request{cursor, {row, column}, value};
  return mainInt(appmgr::kSDPCursorPutIntResult, &request, sizeof request);
}

int TSDP_PutFloatResult(int cursor, int row, int column, double value) {
  appmgr::PutFloatResult request{cursor, {row, column}, 0, value};
  return mainInt(appmgr::kSDPPutFloatResult, &request, sizeof request);
}

int TSDP_PutCharResult(int cursor, int row, int column, const char* text) {
  if (!text) return VARN_ERR_INVALID;
  size_t length = std::strlen(text) + 1;
  // Bounds the text so that the header plus the text, including its NUL, fits in kMaxPayload.
  if (length > static_cast<size_t>(appmgr::kMaxPayload) - sizeof(appmgr::PutCharResult)) return VARN_ERR_INVALID;
  std::string request(sizeof(appmgr::PutCharResult) + length, '\0');
  // The header's length counts the NUL. For "abc" it is 4, and the payload is sizeof head + 4
  // bytes.
  appmgr::PutCharResult head{cursor, {row, column}, static_cast<int32_t>(length)};
  std::memcpy(&request[0], &head, sizeof head);
  std::memcpy(&request[sizeof head], text, length);
  return mainInt(appmgr::kSDPPutCharResult, request.data(), static_cast<int>(request.size()));
}

int TSDP_SendCursor(int providerId) {
  appmgr::ProviderRequest request{providerId};
  return mainInt(appmgr::kSDPSendCursor, &request, sizeof request);
}

int TSDP_SetColumn(int, int, int) { return VARN_FAILURE; }
int TSDP_SearchDataProxy(const char*) { return VARN_FAILURE; }
int TSDP_NotifyDataChange(const char*) { return VARN_FAILURE; }

}  // extern "C"
