// libFuzzer target: any bytes as a content-delivery record (the record at the end of its allocation, so that a read
// past it is seen); the texts handed to the listener must end within their buffers, and only named operations
// may be reported.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dcd_status.h"

namespace {

class CheckingListener : public IDcdListener {
 public:
  void onDcdStatus(const char* name, const char* result, const char* detail, int operation, bool done) override {
    if (!name || !result || !detail || DcdOpName(operation) != name) abort();
    if (strnlen(result, 128) == 128 || strnlen(detail, kDcdDetailBytes) == kDcdDetailBytes) abort();
    (void)done;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto record = std::make_unique<DcdEventRecord>();
  std::memset(record.get(), 0, sizeof *record);
  std::memcpy(record.get(), data, size < sizeof *record ? size : sizeof *record);
  static TDcdStatus* status = [] {
    TDcdStatus* s = getDcdStatus();
    static CheckingListener listener;
    s->setListener(&listener);
    return s;
  }();
  status->onDcdEvent(record.get());
  return 0;
}
