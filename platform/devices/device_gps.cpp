// The GPS receiver. The worker waits for the driver's events, turns each new
// position into the platform's record and calls the read callback on its own
// thread. The record is written and copied under the session's lock.
#include "device_gps.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

#include "device_table.h"
#include "windows.h"

namespace varn {

namespace {

// Passed to the driver as the oldest a position may be, in milliseconds, when a fix is read.
constexpr DWORD kMaximumAgeMs = 3000;

// Set once a driver is open and cleared when a session closes it; the table reads it to keep a
// second GPS from opening.
std::atomic<bool> g_gpsOpen{false};

// Floating values become unsigned integers by truncation; a negative value
// wraps as its truncated signed value would.
uint64_t truncated(double v) {
  // As doubles, the first two limits round to 2^64 and 2^63. Example: -1.7 goes through int64 to
  // -1 and so becomes all ones; 2.9 becomes 2.
  if (std::isnan(v)) return 0;
  if (v >= 18446744073709551615.0) return UINT64_MAX;
  if (v >= 9223372036854775807.0) return static_cast<uint64_t>(v);
  if (v <= -9223372036854775808.0) return static_cast<uint64_t>(INT64_MIN);
  return static_cast<uint64_t>(static_cast<int64_t>(v));
}

// Little-endian: the low byte first, as many bytes as asked; the value's higher bytes are dropped.
void put(uint8_t* at, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Degrees × 10^8; a negative angle is first turned by 360.
uint64_t angle(double degrees) { return truncated((degrees < 0 ? degrees + 360 : degrees) * 1e8); }

}  // namespace

// Example: a latitude of -33.5 is turned to 326.5 and stored as 32650000000 in bytes 0 to 7.
void buildGpsRecord(const GPS_POSITION& p, uint8_t r[TIO_GPS_RECORD_SIZE]) {
  std::memset(r, 0, TIO_GPS_RECORD_SIZE);
  put(r + 0, angle(p.dblLatitude), 8);
  put(r + 8, angle(p.dblLongitude), 8);
  uint64_t altitude = truncated(p.flAltitudeWRTSeaLevel);
  // The ellipsoid altitude, cut to its low 16 bits, is used when not zero; otherwise the sea-level
  // altitude fills the 4 bytes.
  uint64_t ellipsoid = truncated(p.flAltitudeWRTEllipsoid) & 0xFFFF;
  if (ellipsoid) altitude = ellipsoid;
  put(r + 16, altitude, 4);
  // The speed, cut to 16 bits, is written twice, at 20 and at 24. Byte 30 stays zero from the
  // clearing above.
  uint64_t speed = truncated(p.flSpeed) & 0xFFFF;
  put(r + 20, speed, 4);
  put(r + 24, speed, 4);
  put(r + 28, truncated(p.flHeading), 2);
  r[31] = static_cast<uint8_t>(p.FixType);
  r[32] = static_cast<uint8_t>(p.stUTCTime.wHour);
  r[33] = static_cast<uint8_t>(p.stUTCTime.wMinute);
  put(r + 34, p.stUTCTime.wSecond, 2);
  put(r + 36, p.stUTCTime.wDayOfWeek, 4);
  put(r + 40, truncated(p.flHorizontalDilutionOfPrecision), 4);
  put(r + 44, truncated(p.flPositionDilutionOfPrecision), 4);
  put(r + 48, truncated(p.flVerticalDilutionOfPrecision), 4);
  put(r + 52, p.dwSatelliteCount, 4);
  put(r + 56, truncated(p.dblMagneticVariation), 8);
  r[64] = static_cast<uint8_t>(p.SelectionType);
  r[65] = static_cast<uint8_t>(p.FixQuality);
  r[66] = static_cast<uint8_t>(p.dwSatellitesInView);
  for (int i = 0; i < GPS_MAX_SATELLITES; ++i) {
    // Each satellite takes 4 bytes from offset 67: its index, its elevation as one byte and its
    // azimuth as two.
    uint8_t* e = r + 67 + 4 * i;
    e[0] = static_cast<uint8_t>(i);
    e[1] = static_cast<uint8_t>(p.rgdwSatellitesInViewElevation[i]);
    put(e + 2, p.rgdwSatellitesInViewAzimuth[i], 2);
  }
}

// The worker keeps its own shared pointer, so this state outlives the session until the worker has
// returned.
struct GpsSession::Shared {
  HANDLE driver = nullptr;
  HANDLE newPosition = nullptr, stateChanged = nullptr, stop = nullptr;
  std::thread worker;
  std::atomic<bool> stopping{false};
  std::mutex lock;  // guards the callback and the record
  TIO_Callback callback = nullptr;
  intptr_t user = 0;
  int device = 0;
  uint8_t record[TIO_GPS_RECORD_SIZE] = {};

  // Only the events are closed here; the driver is closed by close().
  ~Shared() {
    for (HANDLE h : {newPosition, stateChanged, stop})
      if (h) CloseHandle(h);
  }

  void newFix() {
    GPS_POSITION position{};
    position.dwVersion = GPS_VERSION_1;
    position.dwSize = sizeof position;
    // A failed read keeps the last record and calls no callback.
    if (GPSGetPosition(driver, &position, kMaximumAgeMs, 0) != ERROR_SUCCESS) return;
    TIO_Callback cb;
    intptr_t u;
    {
      std::lock_guard<std::mutex> g(lock);
      buildGpsRecord(position, record);
      cb = callback;
      u = user;
    }
    // The callback runs after the lock is let go, so it may call copyRecord, which takes the same
    // lock, without waiting on itself.
    if (cb) cb(device, 1, u);
    Sleep(1);
  }

  static void run(std::shared_ptr<Shared> self) {
    HANDLE events[] = {self->newPosition, self->stateChanged, self->stop};
    while (!self->stopping) {
      DWORD which = WaitForMultipleObjects(3, events, FALSE, INFINITE);
      // Checked after each wake, so a stop that comes together with a position event ends the loop
      // before the driver is used.
      if (self->stopping) return;
      if (which == WAIT_OBJECT_0) {
        self->newFix();
      } else if (which == WAIT_OBJECT_0 + 1) {
        GPS_DEVICE state{};
        state.dwVersion = GPS_VERSION_1;
        state.dwSize = sizeof state;
        GPSGetDeviceState(&state);
      } else {
        // The stop event or a failed wait ends the worker.
        return;
      }
    }
  }
};

std::shared_ptr<GpsSession> GpsSession::open(int device) {
  auto shared = std::make_shared<Shared>();
  shared->device = device;
  // Auto-reset events, unsignalled at first.
  shared->newPosition = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  shared->stateChanged = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  shared->stop = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // Any event already made is closed by the state's destructor when shared is dropped on return.
  if (!shared->newPosition || !shared->stateChanged || !shared->stop) return nullptr;
  try {
    // The worker starts before the driver is opened; if the open fails, close() below signals stop
    // and waits for it.
    shared->worker = std::thread(Shared::run, shared);
  } catch (const std::exception&) {
    return nullptr;
  }
  std::shared_ptr<GpsSession> session(new GpsSession(shared));
  shared->driver = GPSOpenDevice(shared->newPosition, shared->stateChanged, nullptr, 0);
  if (!shared->driver) {
    session->close();
    return nullptr;
  }
  g_gpsOpen = true;
  return session;
}

GpsSession::~GpsSession() { close(); }

void GpsSession::setReadCallback(TIO_Callback callback, intptr_t user) {
  std::lock_guard<std::mutex> g(shared_->lock);
  shared_->callback = callback;
  shared_->user = user;
}

void GpsSession::copyRecord(uint8_t record[TIO_GPS_RECORD_SIZE]) {
  std::lock_guard<std::mutex> g(shared_->lock);
  std::memcpy(record, shared_->record, TIO_GPS_RECORD_SIZE);
}

void GpsSession::close() {
  Shared& s = *shared_;
  // A second call, such as the destructor's after an explicit close, does nothing.
  if (s.stopping.exchange(true)) return;
  SetEvent(s.stop);
  // The worker is stopped before the driver is closed, so no fix is read from a closed driver.
  finishThread(s.worker);
  if (s.driver) {
    GPSCloseDevice(s.driver);
    s.driver = nullptr;
    g_gpsOpen = false;
  }
}

bool gpsOpen() { return g_gpsOpen; }

}  // namespace varn
