// The content-delivery status: the requests widgets made (the operation each waits for, and its widget's id), and
// the delivery events of the program turned into an operation name, a result text and a detail for the listener
// (the application object), which hands them to the widget that asked. One per program, main thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "object.h"

// The event type in which the program's own dispatch carries a delivery record (word 3: the record's address).
constexpr int kDcdEventType = 0x61F1F;
// Record kinds.
constexpr int kDcdProgress = 101;
constexpr int kDcdResult = 103;
// Room for the detail text in a record, its terminating NUL included.
constexpr size_t kDcdDetailBytes = 256;

// A delivery record: word 0 not used here, the kind, the operation code, a signed value, then a NUL-terminated
// detail text that must end inside the record.
struct DcdEventRecord {
  int32_t reserved;
  int32_t kind;
  int32_t operation;
  int32_t value;
  char detail[kDcdDetailBytes];
};

// The operation's name: 1 "DCD_APP_REG", 3 "DCD_SUBSCRIBE", 6 "DCD_UPDATE", 11 "DCD_UTR"; null for other codes.
const char* DcdOpName(int operation);

class IDcdListener {
 public:
  virtual ~IDcdListener() = default;
  virtual void onDcdStatus(const char* name, const char* result, const char* detail, int operation, bool done) = 0;
};

struct DcdRequest {
  int value;       // the operation the widget waits for
  std::string id;  // the widget's id
};

class TDcdStatus : public TObject {
 public:
  TDcdStatus() = default;
  ~TDcdStatus() override = default;
  TDcdStatus(const TDcdStatus&) = delete;
  TDcdStatus& operator=(const TDcdStatus&) = delete;

  // Appends {value, copy of the id}; a null id adds nothing.
  void addRequest(int value, const char* id);
  // The first request or null; when done it also leaves the list and becomes the current request (the previous
  // current one goes).
  DcdRequest* takeRequest(bool done);
  int getRequestCount() const { return static_cast<int>(m_requests.size()); }
  // The listener is set only while none is.
  void setListener(IDcdListener* listener);
  void clearListener() { m_listener = nullptr; }
  IDcdListener* getListener() const { return m_listener; }
  // A delivery record of the program's own dispatch, reported to the listener for the operations that have names.
  void onDcdEvent(const DcdEventRecord* record);

 private:
  std::vector<std::unique_ptr<DcdRequest>> m_requests;
  std::unique_ptr<DcdRequest> m_current;
  IDcdListener* m_listener = nullptr;
};

// The program's status, made on first use (null when it cannot be made); releaseDcdStatus lets it go.
TDcdStatus* getDcdStatus();
TDcdStatus* getDcdStatusIfAny();
void releaseDcdStatus();
