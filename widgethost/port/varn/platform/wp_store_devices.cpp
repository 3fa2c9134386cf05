// The device service port's history stores and USIM device: this port serves no history store, and opens the
// platform's USIM device only when the platform's device list names it.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "varn_device.h"
#include "wp_store.h"

namespace {

int passOn(int rc, std::initializer_list<int> kept) {
  if (rc >= 0) return rc;
  for (int k : kept)
    if (rc == k) return rc;
  return -1;
}

}  // namespace

bool wp_history_is_served(const char*) { return false; }

char** wp_history_list_ids(const char*, int*) { return nullptr; }

int wp_history_get_record(const char*, const char*, history_record_t*) { return 0; }

int wp_usim_open(usim_open_param_t* param) {
  char list[256] = {};
  if (TIO_GetDevList(list, sizeof list) < 0 || !std::strstr(list, "USIM")) return -16;
  int rc = TIO_DevOpen("USIM", 1, reinterpret_cast<intptr_t>(param), 0, nullptr, 0);
  return passOn(rc, {-19, -16, -10, -9});
}

int wp_usim_close(int handle) {
  if (handle < 0) return -9;
  return passOn(TIO_DevClose(handle), {-16, -2});
}

int wp_usim_read(int handle, void* buffer, int size) {
  if (!buffer || size < 1 || handle < 0) return -9;
  return passOn(TIO_DevRead(handle, buffer, size), {-19, -14, -9, -2});
}

int wp_usim_write(int handle, const void* data, int size) {
  if (!data || size < 1 || handle < 0) return -9;
  return passOn(TIO_DevWrite(handle, data, size), {-19, -14, -9, -2});
}
