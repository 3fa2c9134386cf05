// Notifications: listeners of pushed messages, the deliveries the manager writes on the notification channel, and their data.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "channel_reader.h"
#include "exchange_guard.h"
#include "client_state.h"
#include "file_bind.h"
#include "handset.h"
#include "varn_notification.h"
#include "virtual_path.h"

struct TNTF_Noti {
  char producer[30];
  char channel[30];
  char originator[30];
  char voiceCount[30];
  char time[30];
  int32_t dataSize;  // body length + 1
  char* data;        // the body and its NUL
  char fileName[32];
  TfsFileHandle* file;
};

namespace {

using appmgr::PushRecordHead;

constexpr int kDeliveryHead = 4;  // the listener id before the push record
constexpr int kBodyOffset = kDeliveryHead + static_cast<int>(sizeof(PushRecordHead));  // 166
constexpr int kDataFileAttempts = 1000;

struct Listener {
  int32_t id;
  TNTF_Callback callback;
};

std::mutex g_lock;
std::vector<Listener> g_listeners;
std::set<TNTF_Noti*> g_records;  // delivered and not yet released
std::set<int> g_fileNumbers;     // of the data files open in this program

bool isRecord(TNTF_Noti* noti) {
  std::lock_guard<std::mutex> g(g_lock);
  return noti && g_records.count(noti) != 0;
}

// The notification of a delivery {listener id; push record}; null when it cannot be one.
TNTF_Noti* makeNoti(const std::vector<uint8_t>& delivery) {
  if (delivery.size() < static_cast<size_t>(kBodyOffset) + 1) return nullptr;
  auto* noti = static_cast<TNTF_Noti*>(std::calloc(1, sizeof(TNTF_Noti)));
  if (!noti) return nullptr;
  PushRecordHead head;
  std::memcpy(&head, delivery.data() + kDeliveryHead, sizeof head);
  appmgr::copyField(noti->producer, head.producer);
  appmgr::copyField(noti->channel, head.channel);
  appmgr::copyField(noti->originator, head.originator);
  appmgr::copyField(noti->voiceCount, head.voiceCount);
  appmgr::copyField(noti->time, head.time);
  size_t dataSize = delivery.size() - kBodyOffset;
  noti->data = static_cast<char*>(std::malloc(dataSize));
  if (!noti->data) {
    std::free(noti);
    return nullptr;
  }
  std::memcpy(noti->data, delivery.data() + kBodyOffset, dataSize);
  noti->data[dataSize - 1] = 0;
  noti->dataSize = static_cast<int32_t>(dataSize);
  std::lock_guard<std::mutex> g(g_lock);
  g_records.insert(noti);
  return noti;
}

TNTF_Callback callbackOf(int32_t id) {
  std::lock_guard<std::mutex> g(g_lock);
  for (const Listener& l : g_listeners)
    if (l.id == id) return l.callback;
  return nullptr;
}

// One delivery: {size}, then that many bytes; 0 when none is waiting any more
// (another thread's exchange met it first and kept it, or read what woke the
// reader), -1 when the channel failed, -17 without memory.
int readOne(int fd, bool mayRead) {
  std::vector<uint8_t> delivery;
  {
    // A subscription may run on any thread while the main thread reads deliveries.
    ExchangeGuard exchange;
    if (!chan::hasKept(fd) && (!mayRead || !chan::readableNow(fd))) return 0;
    int32_t size = 0;
    if (!chan::readNextAs(fd, appmgr::kCatNotification, appmgr::kDelivery, size, mayRead)) return -1;
    if (size < kBodyOffset + 1 || size > appmgr::kMaxPayload) return -1;
    delivery.resize(static_cast<size_t>(size));
    if (chan::readNext(fd, appmgr::kCatNotification, appmgr::kDelivery, delivery.data(), size) != size) return -1;
  }
  int32_t listenerId;
  std::memcpy(&listenerId, delivery.data(), sizeof listenerId);
  TNTF_Noti* noti = makeNoti(delivery);
  if (!noti) return VARN_ERR_NO_MEMORY;
  if (TNTF_Callback callback = callbackOf(listenerId))
    callback(noti, 0, 0, listenerId);
  else
    TNTF_ReleaseNoti(noti);  // nobody listens any more
  return 1;
}

// The deliveries kept, after the one waiting on the channel when `mayRead`:
// 1, 0 when there was none, -1 when the channel failed, -17 without memory.
int readWaiting(int fd, bool mayRead) {
  int result = readOne(fd, mayRead);
  int last = result;
  while (last == 1) last = readOne(fd, false);
  return last == 0 ? result : last;
}

// The notification channel's reader in the monitoring list.
int readDeliveries(int fd, int, int) {
  int result = readWaiting(fd, true);
  if (result == -1) return -1;
  appmgrMonitorAdd(fd, kMonitorReadable | kMonitorError, readDeliveries);
  return result == 0 ? 1 : result;
}

// A data file of the program's own: "/system/<n>.txt", made anew and exclusively.
TfsFileHandle* createDataFile(TNTF_Noti* noti) {
  for (int n = 1; n <= kDataFileAttempts; ++n) {
    {
      std::lock_guard<std::mutex> g(g_lock);
      if (g_fileNumbers.count(n)) continue;
    }
    char name[32];
    std::snprintf(name, sizeof name, "/system/%d.txt", n);
    char native[varn::kNativePathSize], host[4096];
    if (!varn::resolveVirtualPath(name, native) || HsHostPath(native, host, sizeof host) != 0) return nullptr;
    int fd = open(host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EEXIST || errno == ELOOP)) continue;  // a name that is taken
    if (fd < 0) return nullptr;                                   // no folder, no room: no other name helps
    FILE* stream = fdopen(fd, "wb+");
    auto* file = stream ? new (std::nothrow) TfsFileHandle(stream) : nullptr;
    if (!file) {
      if (stream) std::fclose(stream); else close(fd);
      unlink(host);
      return nullptr;
    }
    std::lock_guard<std::mutex> g(g_lock);
    g_fileNumbers.insert(n);
    std::memcpy(noti->fileName, name, sizeof name);
    noti->file = file;
    return file;
  }
  return nullptr;
}

int fileNumberOf(const char* name) { return std::atoi(name + std::strlen("/system/")); }

// Closes and deletes the notification's data file; false when either failed.
bool closeDataFile(TNTF_Noti* noti) {
  TfsFileHandle* file = noti->file;
  noti->file = nullptr;
  bool ok = std::fclose(file->stream) == 0;
  file->stream = nullptr;
  delete file;
  char native[varn::kNativePathSize];
  if (!varn::resolveVirtualPath(noti->fileName, native) || varn::removeFile(native) != 1) ok = false;
  std::lock_guard<std::mutex> g(g_lock);
  g_fileNumbers.erase(fileNumberOf(noti->fileName));
  return ok;
}

}  // namespace

extern "C" {

int TNTF_Subscribe(const char* producer, const char* channel, TNTF_Callback callback) {
  if (!callback) return VARN_ERR_INVALID;
  int fd = appmgrNotificationChannel();
  appmgr::RegisterListenerRequest request{};
  request.processId = xcegetpid();
  request.listenerId = appmgrNewId();
  appmgr::putAppId(request.appId, appmgrOwnAppId());
  if (producer) std::strncpy(request.producer, producer, sizeof request.producer - 1);
  if (channel) std::strncpy(request.channel, channel, sizeof request.channel - 1);
  {
    // The listener is known before any delivery for it can be read.
    ExchangeGuard exchange;
    int answer = chan::exchangeInt(fd, appmgr::kCatNotification, appmgr::kRegisterListener, &request, sizeof request);
    if (answer <= 0) return answer;
    {
      std::lock_guard<std::mutex> l(g_lock);
      try {
        g_listeners.push_back(Listener{request.listenerId, callback});
      } catch (const std::bad_alloc&) {
        return VARN_ERR_NO_MEMORY;
      }
    }
  }
  appmgrMonitorAdd(fd, kMonitorReadable | kMonitorError, readDeliveries);
  // Deliveries the exchange met are read now: nothing is left on the channel to wake the reader.
  readWaiting(fd, false);
  return request.listenerId;
}

int TNTF_Unsubscribe(int listenerId) {
  if (listenerId < 0) return VARN_ERR_INVALID;
  appmgr::UnregisterListenerRequest request{listenerId};
  int32_t answer = -1;
  {
    ExchangeGuard exchange;
    if (!appmgrRequest(appmgr::kCatNotification, appmgr::kUnregisterListener, &request, sizeof request) ||
        TAPPC_tpacket_readTypedExtraData(appmgr::kCatNotification, appmgr::kUnregisterListener, &answer,
                                         sizeof answer) != static_cast<int>(sizeof answer))
      return VARN_FAILURE;
  }
  std::lock_guard<std::mutex> g(g_lock);
  for (auto it = g_listeners.begin(); it != g_listeners.end(); ++it)
    if (it->id == listenerId) {
      g_listeners.erase(it);
      break;
    }
  return answer;
}

const char* TNTF_GetProducer(TNTF_Noti* noti) { return isRecord(noti) ? noti->producer : nullptr; }

const char* TNTF_GetChannel(TNTF_Noti* noti) { return isRecord(noti) ? noti->channel : nullptr; }

int TNTF_GetDataSize(TNTF_Noti* noti) {
  if (!isRecord(noti)) return VARN_ERR_INVALID;
  return noti->data ? noti->dataSize - 1 : VARN_FAILURE;
}

int TNTF_GetDataInfo(TNTF_Noti* noti, const char* key, char* buffer, int capacity) {
  if (!isRecord(noti) || !key || !buffer) return VARN_ERR_INVALID;
  const char* field = nullptr;
  if (std::strcmp(key, "ORG_PHONE_NUMBER") == 0) field = noti->originator;
  if (std::strcmp(key, "VOICE_COUNT") == 0) field = noti->voiceCount;
  if (std::strcmp(key, "TIME") == 0) field = noti->time;
  if (!field) return VARN_ERR_INVALID;
  size_t length = std::strlen(field);
  // The copy ends with its NUL inside the caller's buffer.
  if (capacity < 0 || static_cast<size_t>(capacity) < length + 1) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(buffer, field, length + 1);
  return VARN_SUCCESS;
}

TfsFileHandle* TNTF_GetDataStream(TNTF_Noti* noti) {
  if (!isRecord(noti) || !noti->data) return nullptr;
  if (noti->file) return noti->file;
  TfsFileHandle* file = createDataFile(noti);
  if (!file) return nullptr;
  size_t length = static_cast<size_t>(noti->dataSize - 1);
  // A file that does not hold the whole body is not handed out, nor left behind.
  if (std::fwrite(noti->data, 1, length, file->stream) != length || std::fflush(file->stream) != 0) {
    closeDataFile(noti);
    return nullptr;
  }
  return file;
}

int TNTF_ReleaseNoti(TNTF_Noti* noti) {
  if (!isRecord(noti)) return VARN_ERR_INVALID;
  int result = noti->file && !closeDataFile(noti) ? VARN_FAILURE : VARN_SUCCESS;
  {
    std::lock_guard<std::mutex> g(g_lock);
    g_records.erase(noti);
  }
  std::free(noti->data);
  std::free(noti);
  return result;
}

}  // extern "C"
