// The table of open devices. A device handle is a number given at the first
// successful open of a record and never again, valid while a slot holds that
// record. The table's lock is held only to find or change a record; the
// device work runs outside it, on references that keep the device alive, so
// a read callback may call back into the table and a close may wait for the
// device's thread.
#include "device_table.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "device_camera.h"
#include "device_gps.h"
#include "device_serial.h"

namespace varn {

namespace {

enum Kind { kSerial = 0, kGps = 1, kAssistedGps = 2, kCamera = 3, kKinds = 4 };

const char* const kNames[kKinds] = {"USB", "GPS", "AGPS", "CAMERA"};

struct Record {
  int handle = -1;
  int kind = 0;
  std::shared_ptr<GpsSession> gps;
  std::shared_ptr<Camera> camera;
  std::shared_ptr<SerialPort> serial;
};

struct Table {
  std::mutex lock;
  std::unique_ptr<Record> slots[kKinds];
  int lastHandle = 0;
};

Table& table() {
  static Table* t = new Table;
  return *t;
}

using Guard = std::lock_guard<std::mutex>;

// Under the lock.
Record* findRecord(Table& t, int handle) {
  if (handle <= 0) return nullptr;
  for (auto& slot : t.slots)
    if (slot && slot->handle == handle) return slot.get();
  return nullptr;
}

int kindOf(const char* name) {
  for (int k = 0; k < kKinds; ++k)
    if (std::strcmp(kNames[k], name) == 0) return k;
  return -1;
}

// Under the lock: the record's handle, or the one it will have once open.
int handleFor(Table& t, const Record& r) { return r.handle > 0 ? r.handle : t.lastHandle + 1; }

void claimHandle(Table& t, Record& r, int handle) {
  if (r.handle > 0) return;
  r.handle = handle;
  t.lastHandle = handle;
}

// Under the lock: the GPS of any record, taken out of it.
std::shared_ptr<GpsSession> takeOpenGps(Table& t) {
  for (int k : {kGps, kAssistedGps})
    if (t.slots[k] && t.slots[k]->gps) return std::move(t.slots[k]->gps);
  return nullptr;
}

// Opens the record's device under the lock: the handle, or a negative result.
int openRecord(Table& t, Record& r, std::shared_ptr<GpsSession>* closing) {
  int handle = handleFor(t, r);
  switch (r.kind) {
    case kSerial:
      // The port is not shared: an open port stays as it is.
      if (r.serial) return VARN_FAILURE;
      r.serial = SerialPort::open(handle);
      if (!r.serial) return VARN_FAILURE;
      break;
    case kGps:
    case kAssistedGps:
      // One driver serves both kinds: a second open closes the first and fails.
      if (gpsOpen()) {
        *closing = takeOpenGps(t);
        return VARN_FAILURE;
      }
      r.gps = GpsSession::open(handle);
      if (!r.gps) return VARN_FAILURE;
      break;
    default:
      if (!r.camera) r.camera.reset(new (std::nothrow) Camera);
      if (!r.camera) return VARN_FAILURE;
      break;
  }
  claimHandle(t, r, handle);
  return handle;
}

}  // namespace

void finishThread(std::thread& thread) {
  if (!thread.joinable()) return;
  if (thread.get_id() == std::this_thread::get_id())
    thread.detach();
  else
    thread.join();
}

int deviceOpen(const char* name, TIO_Callback openCallback, intptr_t user) {
  if (!name) return VARN_ERR_INVALID;
  int kind = kindOf(name);
  if (kind < 0) return VARN_ERR_NOT_SUPPORTED;
  Table& t = table();
  std::shared_ptr<GpsSession> closing;
  int handle;
  {
    Guard g(t.lock);
    std::unique_ptr<Record>& slot = t.slots[kind];
    if (!slot) {
      slot.reset(new (std::nothrow) Record);
      if (!slot) return VARN_FAILURE;
      slot->kind = kind;
    }
    handle = openRecord(t, *slot, &closing);
  }
  if (closing) closing->close();
  // The assisted GPS always answers "pending": its handle reaches the caller
  // only through the open callback, which a failed open never calls.
  if (kind == kAssistedGps && handle < 0) return VARN_ERR_PENDING;
  if (handle < 0) return handle;
  if (openCallback && kind != kCamera) openCallback(handle, 1, user);
  return kind == kAssistedGps ? VARN_ERR_PENDING : handle;
}

int deviceClose(int device) {
  Table& t = table();
  std::unique_ptr<Record> record;
  {
    Guard g(t.lock);
    for (auto& slot : t.slots)
      if (slot && device > 0 && slot->handle == device) record = std::move(slot);
  }
  if (!record) return VARN_FAILURE;
  if (record->gps) record->gps->close();
  if (record->serial) record->serial->close();
  return VARN_SUCCESS;
}

int deviceRead(int device, void* buffer, int size) {
  Table& t = table();
  std::unique_lock<std::mutex> g(t.lock);
  Record* r = findRecord(t, device);
  if (!r) return VARN_FAILURE;
  switch (r->kind) {
    case kSerial: {
      std::shared_ptr<SerialPort> serial = r->serial;
      g.unlock();
      return serial ? serial->copyLastText(static_cast<char*>(buffer), size) : VARN_FAILURE;
    }
    case kGps:
    case kAssistedGps: {
      if (size < TIO_GPS_RECORD_SIZE) return VARN_ERR_BUFFER_SMALL;
      std::shared_ptr<GpsSession> gps = r->gps;
      g.unlock();
      if (!gps) return VARN_FAILURE;
      gps->copyRecord(static_cast<uint8_t*>(buffer));
      return VARN_SUCCESS;
    }
    case kCamera: {
      std::shared_ptr<Camera> camera = r->camera;
      g.unlock();
      return camera ? camera->copyPath(static_cast<char*>(buffer), size) : VARN_FAILURE;
    }
    default:
      return VARN_ERR_NOT_SUPPORTED;
  }
}

int deviceWrite(int device, const void* bytes, int count) {
  std::shared_ptr<SerialPort> serial;
  {
    Table& t = table();
    Guard g(t.lock);
    Record* r = findRecord(t, device);
    if (!r) return VARN_FAILURE;
    if (r->kind != kSerial) return VARN_ERR_NOT_SUPPORTED;
    serial = r->serial;
  }
  if (!bytes) return 0;
  if (count < 1 || !serial) return VARN_FAILURE;
  return serial->write(static_cast<const uint8_t*>(bytes), count);
}

int deviceSetReadCallback(int device, TIO_Callback callback, intptr_t user) {
  Table& t = table();
  Guard g(t.lock);
  Record* r = findRecord(t, device);
  if (!r) return VARN_FAILURE;
  if (r->gps) r->gps->setReadCallback(callback, user);
  if (r->serial) r->serial->setReadCallback(callback, user);
  return VARN_SUCCESS;
}

int deviceKnown(int device) {
  Table& t = table();
  Guard g(t.lock);
  return findRecord(t, device) ? VARN_SUCCESS : VARN_FAILURE;
}

int deviceControl(int device, const char* command, const void* data) {
  std::shared_ptr<Camera> camera;
  {
    Table& t = table();
    Guard g(t.lock);
    Record* r = findRecord(t, device);
    if (!r) return VARN_FAILURE;
    if (r->kind == kGps || r->kind == kAssistedGps) return VARN_ERR_NOT_SUPPORTED;
    if (r->kind != kCamera) return VARN_FAILURE;
    camera = r->camera;
  }
  if (command && std::strcmp(command, "CONFIG_CAPTURE") == 0) {
    if (!data || !camera) return VARN_FAILURE;
    camera->configure(*static_cast<const TIO_CaptureConfig*>(data));
    return VARN_SUCCESS;
  }
  if (command && std::strcmp(command, "CAPTURE") == 0) return camera ? camera->capture() : VARN_FAILURE;
  return VARN_ERR_NOT_SUPPORTED;
}

}  // namespace varn
