// The requester's side of data proxies: instances, queries and their completion events, and reading cursors.
#include <cstdlib>
#include <cstring>
#include <mutex>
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

// The completion events whose callbacks a query stores, in event order.
enum Slot { kCursorSlot, kUpdateSlot, kInsertSlot, kDeleteSlot, kSlots };

struct Instance {
  int32_t id;
  int* handle;
  char name[64];
  int fd;  // the instance's own channel
  bool ready;
  TSDP_RequesterCallback providerReady;
  TSDP_RequesterCallback sixth;
  TSDP_RequesterCallback done[kSlots];
};

std::mutex g_lock;
std::vector<Instance> g_instances;

template <typename Pred>
bool withInstance(Pred pred, Instance& copy) {
  std::lock_guard<std::mutex> g(g_lock);
  for (const Instance& i : g_instances)
    if (pred(i)) {
      copy = i;
      return true;
    }
  return false;
}

bool byHandle(const int* handle, Instance& copy) {
  return handle && withInstance([handle](const Instance& i) { return i.handle == handle; }, copy);
}

// Whether an instance still reads from the channel: a callback may have closed it.
bool owned(int fd) {
  Instance copy;
  return withInstance([fd](const Instance& i) { return i.fd == fd; }, copy);
}

void remove(int32_t id) {
  std::lock_guard<std::mutex> g(g_lock);
  for (auto it = g_instances.begin(); it != g_instances.end(); ++it)
    if (it->id == id) {
      g_instances.erase(it);
      return;
    }
}

int readRequesterEvents(int fd, int, int);

// Events kept while an answer was awaited are handled before the caller goes on.
void handleKept(int fd) {
  if (chan::hasKept(fd)) readRequesterEvents(fd, 0, 0);
}

void dispatch(int fd, const DataProxyEvent& e) {
  Instance copy;
  if (!withInstance([&](const Instance& i) { return i.id == e.requesterInstance && i.fd == fd; }, copy)) return;
  if (e.event == TSDP_EV_PROVIDER_READY) {
    {
      std::lock_guard<std::mutex> g(g_lock);
      for (Instance& i : g_instances)
        if (i.id == copy.id) i.ready = true;
    }
    if (copy.providerReady) copy.providerReady(copy.id, e.event, copy.handle, nullptr);
    return;
  }
  // Only the completion events are handed on; the manager sends no other.
  if (e.event < TSDP_EV_CURSOR_READY || e.event > TSDP_EV_DELETE_DONE) return;
  int block[2] = {e.providerId, 0};
  TSDP_RequesterCallback cb = copy.done[e.event - TSDP_EV_CURSOR_READY];
  if (cb) cb(copy.id, e.event, copy.handle, block);
}

// The instance channel's reader: the events kept, or else the one that is waiting.
int readRequesterEvents(int fd, int, int) {
  // An instance closed meanwhile has nothing more to read.
  int served = chan::serve<DataProxyEvent>(
      fd, appmgr::kCatDataProxy, appmgr::kSDPEvent, [&] { return owned(fd); },
      [&](const DataProxyEvent& e) { dispatch(fd, e); });
  if (served < 0) return -1;  // the channel failed: it is not watched again
  // A callback that closed the instance closed its channel too: watching the
  // descriptor again would hand a later connection's packets to this reader,
  // or stall the whole list on a closed descriptor.
  if (owned(fd)) appmgrMonitorAdd(fd, kMonitorReadable | kMonitorError, readRequesterEvents);
  return 1;
}

int query(int* handle, int code, Slot slot, const char* text1, const char* text2, const char* text3,
          TSDP_RequesterCallback callback) {
  Instance copy;
  if (!byHandle(handle, copy)) return VARN_FAILURE;
  {
    std::lock_guard<std::mutex> g(g_lock);
    for (Instance& i : g_instances)
      if (i.id == copy.id) i.done[slot] = callback;  // a later query replaces the callback
  }
  appmgr::QueryRecord q{};
  q.instanceId = copy.id;
  appmgr::putText(q.text1, text1);
  appmgr::putText(q.text2, text2);
  appmgr::putText(q.text3, text3);
  int answer;
  {
    ExchangeGuard g;
    // Closed on another thread meanwhile: its channel is gone.
    Instance still;
    answer = withInstance([&copy](const Instance& i) { return i.id == copy.id && i.fd == copy.fd; }, still)
                 ? chan::exchangeInt(copy.fd, appmgr::kCatDataProxy, code, &q, sizeof q)
                 : VARN_FAILURE;
  }
  handleKept(copy.fd);
  return answer;
}

int cursorInt(int code, const void* payload, int length) {
  ExchangeGuard g;
  return appmgrRequestInt(appmgr::kCatDataProxy, code, payload, length);
}

// An answer that is either {-1} or a record of `size` bytes; the record's size, -1 otherwise.
// The caller holds the exchange lock.
int cursorRecord(int code, const void* payload, int length, void* record, int size) {
  if (!appmgrRequest(appmgr::kCatDataProxy, code, payload, length)) return VARN_FAILURE;
  int n = TAPPC_tpacket_readTypedExtraData(appmgr::kCatDataProxy, code, record, size);
  return n == size ? n : VARN_FAILURE;
}

}  // namespace

extern "C" {

int TSDP_GetInstance(const char* name, int** handle, void*, void*, TSDP_RequesterCallback providerReady, int value,
                     TSDP_RequesterCallback callback6, void*) {
  if (!name || !handle) return VARN_ERR_INVALID;
  Instance instance{};
  instance.id = appmgrNewId();
  instance.handle = static_cast<int*>(std::malloc(sizeof(int)));
  if (!instance.handle) return VARN_ERR_NO_MEMORY;
  *instance.handle = instance.id;
  std::strncpy(instance.name, name, sizeof instance.name - 1);
  instance.providerReady = providerReady;
  instance.sixth = callback6;
  appmgr::GetInstanceRequest request{};
  request.instanceId = instance.id;
  std::memcpy(request.name, instance.name, sizeof request.name);
  request.kept = value;
  {
    ExchangeGuard g;
    instance.fd = TAPPC_ConnectEx(appmgrOwnAppId(), nullptr);
    if (instance.fd < 0) {
      std::free(instance.handle);
      return VARN_FAILURE;
    }
    {
      std::lock_guard<std::mutex> l(g_lock);
      g_instances.push_back(instance);
    }
    int answer =
        chan::exchangeInt(instance.fd, appmgr::kCatDataProxy, appmgr::kSDPGetInstance, &request, sizeof request);
    if (answer != 1) {
      // Nobody will ever write on this channel: it goes with the instance.
      remove(instance.id);
      chan::forget(instance.fd);
      TAPPC_DisconnectEx(instance.fd, nullptr);
      std::free(instance.handle);
      return answer;
    }
    *handle = instance.handle;
    appmgrMonitorAdd(instance.fd, kMonitorReadable | kMonitorError, readRequesterEvents);
  }
  handleKept(instance.fd);
  return VARN_SUCCESS;
}

int TSDP_Select(int* handle, const char* text1, const char* text2, TSDP_RequesterCallback callback, void*,
                const char* text3) {
  return query(handle, appmgr::kSDPSelect, kCursorSlot, text1, text2, text3, callback);
}

int TSDP_Update(int* handle, const char* text1, const char* text2, TSDP_RequesterCallback callback, void*,
                const char* text3) {
  return query(handle, appmgr::kSDPUpdate, kUpdateSlot, text1, text2, text3, callback);
}

int TSDP_Insert(int* handle, const char* text1, const char* text2, TSDP_RequesterCallback callback, void*,
                const char* text3) {
  return query(handle, appmgr::kSDPInsert, kInsertSlot, text1, text2, text3, callback);
}

int TSDP_Delete(int* handle, const char* text2, TSDP_RequesterCallback callback, void*, const char* text3) {
  if (!handle) return VARN_ERR_INVALID;
  return query(handle, appmgr::kSDPDelete, kDeleteSlot, nullptr, text2, text3, callback);
}

int TSDP_CloseInstance(int* handle) {
  Instance copy;
  // Looked up under the lock: two closes of one handle free it once.
  ExchangeGuard g;
  if (!byHandle(handle, copy)) return VARN_NOTHING;
  appmgr::CloseInstanceRequest request{};
  request.instanceId = copy.id;
  bool sent = appmgrRequest(appmgr::kCatDataProxy, appmgr::kSDPCloseInstance, &request, sizeof request);
  // The channel closes under the lock: no reader is looking at it, and one
  // that looks later finds the instance gone.
  remove(copy.id);
  appmgrMonitorRemove(copy.fd);
  chan::forget(copy.fd);
  TAPPC_DisconnectEx(copy.fd, nullptr);
  std::free(copy.handle);
  return sent ? VARN_SUCCESS : VARN_FAILURE;
}

int TSDP_CursorCount(int cursor) { return cursorInt(appmgr::kSDPCursorCount, &cursor, sizeof cursor); }

int TSDP_CursorGoto(int cursor, int row) {
  appmgr::CursorRowRequest r{cursor, row};
  return cursorInt(appmgr::kSDPCursorGoto, &r, sizeof r);
}

int TSDP_CursorNext(int cursor) { return cursorInt(appmgr::kSDPCursorNext, &cursor, sizeof cursor); }
int TSDP_CursorPrev(int cursor) { return cursorInt(appmgr::kSDPCursorPrev, &cursor, sizeof cursor); }
int TSDP_CursorTell(int cursor) { return cursorInt(appmgr::kSDPCursorTell, &cursor, sizeof cursor); }

int TSDP_CursorGetColumnName(int cursor, int column, char* buffer, int size) {
  if (!buffer || size < 1) return VARN_ERR_INVALID;
  appmgr::CursorColumnRequest r{cursor, column};
  ExchangeGuard g;
  if (!appmgrRequest(appmgr::kCatDataProxy, appmgr::kSDPCursorGetColumnName, &r, sizeof r)) return VARN_FAILURE;
  int32_t answer = 0;
  if (TAPPC_tpacket_readTypedExtraData(appmgr::kCatDataProxy, appmgr::kSDPCursorGetColumnName, &answer,
                                       sizeof answer) != static_cast<int>(sizeof answer) ||
      answer != 1)
    return VARN_FAILURE;
  appmgr::ColumnNameReply name{};
  if (TAPPC_tpacket_readTypedExtraData(appmgr::kCatDataProxy, appmgr::kSDPCursorGetColumnName, &name,
                                       sizeof name) != static_cast<int>(sizeof name))
    return VARN_FAILURE;
  appmgr::endInside(name.name);
  std::strncpy(buffer, name.name, static_cast<size_t>(size) - 1);
  buffer[size - 1] = 0;
  return VARN_SUCCESS;
}

int TSDP_CursorGetColumnDataType(int cursor, int column) {
  appmgr::CursorColumnRequest r{cursor, column};
  return cursorInt(appmgr::kSDPCursorGetColumnDatatype, &r, sizeof r);
}

int TSDP_CursorGetIntValue(int cursor, int column) {
  appmgr::CursorColumnRequest r{cursor, column};
  return cursorInt(appmgr::kSDPCursorGetIntvalue, &r, sizeof r);
}

int TSDP_CursorGetFloatValue(int cursor, int column, double* value) {
  appmgr::CursorColumnRequest r{cursor, column};
  appmgr::FloatValueReply answer{};
  ExchangeGuard g;
  if (cursorRecord(appmgr::kSDPCursorGetFloatvalue, &r, sizeof r, &answer, sizeof answer) < 0) return VARN_FAILURE;
  if (value) *value = answer.value;
  return answer.value == -1.0 ? VARN_FAILURE : VARN_SUCCESS;
}

int TSDP_CursorGetStrValue(int cursor, int column, char* buffer, int size) {
  if (!buffer || size < 1) return VARN_ERR_INVALID;
  appmgr::CursorColumnRequest r{cursor, column};
  appmgr::CharValueReply head{};
  ExchangeGuard g;
  if (cursorRecord(appmgr::kSDPCursorGetCharvalue, &r, sizeof r, &head, sizeof head) < 0) return VARN_FAILURE;
  if (head.length < 1 || head.length > appmgr::kMaxPayload) return VARN_FAILURE;
  std::vector<char> text(static_cast<size_t>(head.length) + 1, 0);
  if (TAPPC_tpacket_readTypedExtraData(appmgr::kCatDataProxy, appmgr::kSDPCursorGetCharvalue, text.data(),
                                       head.length) < 0)
    return VARN_FAILURE;
  std::strncpy(buffer, text.data(), static_cast<size_t>(size) - 1);
  buffer[size - 1] = 0;
  return VARN_SUCCESS;
}

int TSDP_CursorGetColumnCount(int cursor) {
  return cursorInt(appmgr::kSDPCursorGetColumnCount, &cursor, sizeof cursor);
}

int TSDP_CursorClose(int cursor) {
  // No cursor is ever created without a cursor engine: none is known here to forget.
  ExchangeGuard g;
  appmgrRequest(appmgr::kCatDataProxy, appmgr::kSDPCursorClose, &cursor, sizeof cursor);
  return VARN_FAILURE;
}

}  // extern "C"
