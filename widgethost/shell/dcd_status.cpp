// The content-delivery status.
#include "dcd_status.h"

#include <cstdio>
#include <cstring>

#include "object_ref.h"

namespace {

// The program's one status object, held through TObjectRef: getDcdStatus makes it on first use,
// and releaseDcdStatus drops it by assigning null.
TObjectRef<TDcdStatus> g_status;

// The result and value texts, shared: the next event overwrites them.
char g_progressText[128];
// Room for the decimal text of any 32-bit value, sign included.
char g_valueText[32];
// The detail, copied so that it ends even when the record's text fills the record.
char g_detailText[kDcdDetailBytes];

}  // namespace

const char* DcdOpName(int operation) {
  switch (operation) {
    case 1: return "DCD_APP_REG";
    case 3: return "DCD_SUBSCRIBE";
    case 6: return "DCD_UPDATE";
    case 11: return "DCD_UTR";
    default: return nullptr;
  }
}

void TDcdStatus::addRequest(int value, const char* id) {
  if (!id) return;
  // The widget's id is stored as its own std::string, so the caller's text need not outlive the
  // call.
  m_requests.push_back(std::make_unique<DcdRequest>(DcdRequest{value, id}));
}

// When not done, the front is only peeked and stays queued. When done, it moves into m_current,
// which frees the previous current one, so a returned pointer stays valid until the next done
// take.
DcdRequest* TDcdStatus::takeRequest(bool done) {
  if (m_requests.empty()) return nullptr;
  if (!done) return m_requests.front().get();
  m_current = std::move(m_requests.front());
  m_requests.erase(m_requests.begin());
  return m_current.get();
}

void TDcdStatus::setListener(IDcdListener* listener) {
  // A later listener is ignored until clearListener has run.
  if (!m_listener) m_listener = listener;
}

void TDcdStatus::onDcdEvent(const DcdEventRecord* record) {
  if (!record) return;
  int operation = record->operation;
  // A failed registration may come back under code 13.
  if (operation == 13 && record->kind == kDcdResult && record->value < 0) operation = 1;
  const char* name = DcdOpName(operation);
  if (!name) return;
  // The detail is bounded by the record. With no NUL in all 256 bytes, the length is clamped to
  // 255, so the last byte is dropped to make room for the terminator.
  size_t length = strnlen(record->detail, sizeof record->detail);
  if (length == sizeof record->detail) length = sizeof record->detail - 1;
  std::memcpy(g_detailText, record->detail, length);
  g_detailText[length] = '\0';
  const char* result;
  const char* detail;
  if (record->kind == kDcdProgress) {
    // The low 16 bits are the count done and the high bits the total: a value of 0x000A0003 gives
    // "3/10".
    std::snprintf(g_progressText, sizeof g_progressText, "%d/%d", record->value & 0xFFFF, record->value >> 16);
    result = g_progressText;
    detail = g_detailText;
  } else if (record->kind == kDcdResult) {
    // A zero value gives "SUCCESS" with the record's detail. Any other value gives "FAIL" with the
    // value itself as the detail, so -5 gives "FAIL" and "-5".
    if (record->value == 0) {
      result = "SUCCESS";
      detail = g_detailText;
    } else {
      std::snprintf(g_valueText, sizeof g_valueText, "%d", record->value);
      result = "FAIL";
      detail = g_valueText;
    }
  } else {
    // Records of other kinds reach no listener.
    return;
  }
  // Only result records are reported as done, so only they remove the waiting request in
  // takeRequest.
  if (m_listener) m_listener->onDcdStatus(name, result, detail, operation, record->kind != kDcdProgress);
}

TDcdStatus* getDcdStatus() {
  if (g_status.isNull()) g_status = new TDcdStatus();
  return g_status.get();
}

TDcdStatus* getDcdStatusIfAny() { return g_status.get(); }

void releaseDcdStatus() { g_status = nullptr; }
