// The table of open devices: one slot per device kind, the records in them and the operations by device handle.
#pragma once
#include <cstdint>
#include <thread>

#include "varn_device.h"

namespace varn {

int deviceOpen(const char* name, TIO_Callback openCallback, intptr_t user);
int deviceClose(int device);
int deviceRead(int device, void* buffer, int size);
int deviceWrite(int device, const void* bytes, int count);
int deviceSetReadCallback(int device, TIO_Callback callback, intptr_t user);
int deviceKnown(int device);
int deviceControl(int device, const char* command, const void* data);

// Waits for a device thread to end; a thread that closes its own device is let go instead.
void finishThread(std::thread& thread);

}  // namespace varn
