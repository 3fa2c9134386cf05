// The GPS intermediate driver over the fed position (gps_feed.h): each open
// device watches the position file and sets the caller's new-position event
// whenever a position is fed.
#include <sys/stat.h>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "../cellcore/file_watch.h"
#include "gps_feed.h"
#include "handset.h"
#include "internal.h"
#include "windows.h"

namespace {

struct Device {
  HANDLE newPosition = nullptr;
  std::unique_ptr<hswatch::FileWatch> watch;
};

struct Devices {
  std::mutex lock;
  std::map<uintptr_t, std::unique_ptr<Device>> open;
  uintptr_t next = 0x6100;
};

// Never destroyed: devices may be closed while the process ends.
Devices& devices() {
  static Devices* d = new Devices;
  return *d;
}

bool gpsOn() { return hs::profile("gps") != "off"; }

bool isOpen(HANDLE h) {
  Devices& ds = devices();
  std::lock_guard<std::mutex> g(ds.lock);
  return ds.open.count(reinterpret_cast<uintptr_t>(h)) != 0;
}

// Closes the devices a process leaves open before the services their
// watches call are gone (made after the first open used them).
struct CloseAtExit {
  ~CloseAtExit() {
    std::map<uintptr_t, std::unique_ptr<Device>> closing;
    Devices& ds = devices();
    std::lock_guard<std::mutex> g(ds.lock);
    closing.swap(ds.open);
  }
};

}  // namespace

extern "C" {

HANDLE GPSOpenDevice(HANDLE newLocationData, HANDLE deviceStateChange, const WCHAR*, DWORD) {
  if (!HsRoot() || !gpsOn()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  static CloseAtExit closeAtExit;
  std::string path = hsgps::positionPath();
  std::string folder = path.substr(0, path.rfind('/'));
  mkdir(folder.c_str(), 0755);
  auto d = std::make_unique<Device>();
  d->newPosition = newLocationData;
  if (newLocationData) d->watch = std::make_unique<hswatch::FileWatch>(folder, "position", [newLocationData] {
    SetEvent(newLocationData);
  });
  // The receiver has come on; a position fed before is there at once.
  if (deviceStateChange) SetEvent(deviceStateChange);
  struct stat st;
  if (newLocationData && stat(path.c_str(), &st) == 0) SetEvent(newLocationData);
  Devices& ds = devices();
  std::lock_guard<std::mutex> g(ds.lock);
  uintptr_t h = ds.next;
  ds.next += 4;
  ds.open[h] = std::move(d);
  return reinterpret_cast<HANDLE>(h);
}

DWORD GPSGetPosition(HANDLE device, GPS_POSITION* position, DWORD maximumAge, DWORD) {
  if (!isOpen(device)) return ERROR_INVALID_HANDLE;
  if (!position || position->dwVersion != GPS_VERSION_1 || position->dwSize < sizeof(GPS_POSITION))
    return ERROR_INVALID_PARAMETER;
  DWORD size = position->dwSize;
  std::memset(position, 0, sizeof *position);
  position->dwVersion = GPS_VERSION_1;
  position->dwSize = size;
  long long age = 0;
  // No fix yet, or one older than the caller takes: the record holds no valid field.
  if (hsgps::readPosition(*position, age) && age > static_cast<long long>(maximumAge))
    position->dwValidFields = 0;
  return ERROR_SUCCESS;
}

DWORD GPSGetDeviceState(GPS_DEVICE* device) {
  if (!device || device->dwVersion != GPS_VERSION_1 || device->dwSize < sizeof(GPS_DEVICE))
    return ERROR_INVALID_PARAMETER;
  DWORD size = device->dwSize;
  std::memset(device, 0, sizeof *device);
  device->dwVersion = GPS_VERSION_1;
  device->dwSize = size;
  DWORD state = gpsOn() ? SERVICE_STATE_ON : SERVICE_STATE_OFF;
  device->dwServiceState = state;
  device->dwDeviceState = state;
  hs::u16copy(device->szGPSDriverPrefix, GPS_MAX_PREFIX_NAME, u"GPD0:");
  hs::u16copy(device->szGPSMultiplexPrefix, GPS_MAX_PREFIX_NAME, u"GPD1:");
  hs::u16copy(device->szGPSFriendlyName, GPS_MAX_FRIENDLY_NAME, u"Simulated GPS receiver");
  return ERROR_SUCCESS;
}

DWORD GPSCloseDevice(HANDLE device) {
  std::unique_ptr<Device> closing;
  {
    Devices& ds = devices();
    std::lock_guard<std::mutex> g(ds.lock);
    auto it = ds.open.find(reinterpret_cast<uintptr_t>(device));
    if (it == ds.open.end()) return ERROR_INVALID_HANDLE;
    closing = std::move(it->second);
    ds.open.erase(it);
  }
  return ERROR_SUCCESS;  // the watch ends here, with `closing`
}

}  // extern "C"
