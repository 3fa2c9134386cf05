// The GPS receiver through the handset's GPS intermediate driver, and the platform's 115-byte position record.
#pragma once
#include <cstdint>
#include <memory>

#include "gpsapi.h"
#include "varn_device.h"

namespace varn {

// The platform's position record made from the driver's.
void buildGpsRecord(const GPS_POSITION& position, uint8_t record[TIO_GPS_RECORD_SIZE]);

// An open GPS: the driver, its events and the worker that reads each new
// position and calls the read callback on the worker's thread.
class GpsSession {
 public:
  // Null when the driver cannot be opened (what was made is undone).
  static std::shared_ptr<GpsSession> open(int device);
  ~GpsSession();
  GpsSession(const GpsSession&) = delete;
  GpsSession& operator=(const GpsSession&) = delete;

  void setReadCallback(TIO_Callback callback, intptr_t user);
  void copyRecord(uint8_t record[TIO_GPS_RECORD_SIZE]);
  // Stops the worker and closes the driver; the session can only be dropped afterwards.
  void close();

  struct Shared;

 private:
  explicit GpsSession(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
  std::shared_ptr<Shared> shared_;
};

// Whether this process has a GPS open (one driver serves both GPS kinds).
bool gpsOpen();

}  // namespace varn
