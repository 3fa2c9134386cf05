// The port stand-in: history stores from the test's table, an openable USIM device.
#include "device_port_double.h"

#include <cstdio>
#include <cstring>

#include "varn_memory.h"

namespace port_double {

// The records each history store serves, keyed by store name. A name absent from the map is not
// served: wp_history_list_ids then returns null and wp_history_get_record returns -1.
std::map<std::string, std::vector<history_record_t>> histories;
std::string usimWritten;
// wp_usim_open adds one and wp_usim_close with handle 0 takes one away, so the count is the opens
// still open.
int usimOpen = 0;

history_record_t record(bool sent, const std::string& number, int recvKind, const std::string& date,
                        int talkingTime) {
  // Zero-filling first means any text shorter than its field ends in zero bytes.
  history_record_t r{};
  r.isSent = sent ? 1 : 0;
  std::strncpy(r.number, number.c_str(), sizeof r.number);
  r.recvKind = recvKind;
  std::strncpy(r.date, date.c_str(), sizeof r.date);
  r.talkingTime = talkingTime;
  return r;
}

}  // namespace port_double

using port_double::histories;

bool wp_history_is_served(const char* store) { return store && histories.count(store) > 0; }

char** wp_history_list_ids(const char* store, int* count) {
  if (!wp_history_is_served(store)) return nullptr;
  const auto& records = histories[store];
  // The extra slot stays null and ends the list. For three records the ids are "0", "1" and "2",
  // the fourth slot is null, and the count is 3.
  auto** ids = static_cast<char**>(TMEM_Calloc(records.size() + 1, sizeof(char*)));
  for (size_t i = 0; i < records.size(); ++i) {
    ids[i] = static_cast<char*>(TMEM_Calloc(12, 1));
    std::snprintf(ids[i], 12, "%zu", i);
  }
  *count = static_cast<int>(records.size());
  return ids;
}

int wp_history_get_record(const char* store, const char* id, history_record_t* record) {
  if (!wp_history_is_served(store) || !id) return -1;
  // The id is read as the decimal position that wp_history_list_ids gave. A position at or past
  // the end returns -1 and leaves the record untouched.
  size_t at = std::strtoul(id, nullptr, 10);
  const auto& records = histories[store];
  if (at >= records.size()) return -1;
  *record = records[at];
  return 0;
}

int wp_usim_open(usim_open_param_t* param) {
  // -9 is this port's single error code, and handle 0 is the only handle that read, write and
  // close accept.
  if (!param || !param->buffer) return -9;
  ++port_double::usimOpen;
  return 0;
}

int wp_usim_close(int handle) {
  if (handle != 0) return -9;
  --port_double::usimOpen;
  return 0;
}

int wp_usim_read(int handle, void* buffer, int size) {
  if (handle != 0 || !buffer || size < 1) return -9;
  // The text's length without its terminating zero, which is 26. A read of 10 bytes gets
  // "USIM-DATA-". A read of 30 bytes gets all 26 text bytes and then four 'x'.
  const int text = static_cast<int>(sizeof port_double::kUsimText) - 1;
  int n = size < text ? size : text;
  // Every byte asked for is the device's: the text, then bytes that are not zero.
  std::memset(buffer, 'x', static_cast<size_t>(size));
  std::memcpy(buffer, port_double::kUsimText, static_cast<size_t>(n));
  return size;
}

int wp_usim_write(int handle, const void* data, int size) {
  if (handle != 0 || !data || size < 1) return -9;
  // Each write adds to usimWritten, so a test sees every byte written across all calls, in order.
  port_double::usimWritten.append(static_cast<const char*>(data), static_cast<size_t>(size));
  return size;
}
