// The push module's entry for raw pushes: copy data at the manager's window and the manager's command line.
#include "push_intake.h"

#include <vector>

#include "appmgr_log.h"
#include "push_module.h"

namespace ambroker {

void pushRawIntake(const uint8_t* data, int length) {
  std::vector<uint8_t> record;
  if (!pushRecordFromRaw(data, length, record)) {
    AMS_LOG(kLogPush, "raw push of %d bytes dropped\n", length);
    return;
  }
  AMS_LOG(kLogPush, "raw push of %d bytes, PID %.4s\n", length, reinterpret_cast<const char*>(data));
  pushQueueIncoming(std::move(record));
}

}  // namespace ambroker
