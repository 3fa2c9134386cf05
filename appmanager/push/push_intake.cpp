// The push module's entry for raw pushes. Until the push module routes them,
// a raw push is recorded in the log and dropped.
#include "push_intake.h"

#include "appmgr_log.h"

namespace ambroker {

void pushRawIntake(const uint8_t* data, int length) {
  if (!data || length < 4) {
    AMS_LOG(kLogPush, "raw push of %d bytes dropped\n", length);
    return;
  }
  AMS_LOG(kLogPush, "raw push of %d bytes, PID %.4s\n", length, reinterpret_cast<const char*>(data));
}

}  // namespace ambroker
