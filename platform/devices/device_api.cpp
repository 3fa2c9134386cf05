// Exported devices opened by name.
#include <cstring>

#include "device_table.h"
#include "varn_device.h"

extern "C" {

int TIO_GetDevList(char* buffer, int size) {
  static const char kList[] = "USB,GPS,CAMERA";
  // The list goes out with its closing zero, so size must count it too: the 14 characters need at
  // least 15 bytes. A null buffer gives the same error.
  if (!buffer || size < static_cast<int>(sizeof kList)) return VARN_ERR_BUFFER_SMALL;
  std::memcpy(buffer, kList, sizeof kList);
  return VARN_SUCCESS;
}

// The three unnamed arguments are ignored; only the name, the open callback and its user value
// reach the table.
int TIO_DevOpen(const char* name, intptr_t, intptr_t, intptr_t, TIO_Callback openCallback, intptr_t user) {
  return varn::deviceOpen(name, openCallback, user);
}

int TIO_DevClose(int device) { return varn::deviceClose(device); }

int TIO_DevRead(int device, void* buffer, int size) {
  // An open device with a null buffer is invalid input, while an unknown handle fails whatever the
  // buffer.
  if (!buffer) return varn::deviceKnown(device) == VARN_SUCCESS ? VARN_ERR_INVALID : VARN_FAILURE;
  return varn::deviceRead(device, buffer, size);
}

int TIO_DevWrite(int device, const void* bytes, int count) { return varn::deviceWrite(device, bytes, count); }

int TIO_DevSetReadCB(int device, TIO_Callback callback, intptr_t user) {
  return varn::deviceSetReadCallback(device, callback, user);
}

// No write callback is kept: the answer only tells whether the handle is open.
int TIO_DevSetWriteCB(int device) { return varn::deviceKnown(device); }

int TIO_DevControl(int device, const char* command, intptr_t, const void* data, intptr_t, intptr_t, intptr_t) {
  return varn::deviceControl(device, command, data);
}

}  // extern "C"
