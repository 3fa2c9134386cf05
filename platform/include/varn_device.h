/* Handset devices opened by name: the serial port ("USB"), the GPS receiver ("GPS", "AGPS"), the camera ("CAMERA"). */
#ifndef VARN_DEVICE_H
#define VARN_DEVICE_H

#include "varn_types.h"

VARN_BEGIN_DECLS

/* Called as callback(device handle, 1, user value). The read callbacks of
   the GPS and the serial port run on the library's own threads. */
typedef void (*TIO_Callback)(int device, int status, intptr_t user);

/* The GPS record that TIO_DevRead copies out: 115 bytes, little-endian. */
#define TIO_GPS_RECORD_SIZE 115

/* Input of "CONFIG_CAPTURE": a field that is 0 keeps the current value. */
typedef struct TIO_CaptureConfig {
  uint32_t width;
  uint32_t height;
  uint32_t unused;
  uint32_t quality;
  uint8_t reserved[516];
} TIO_CaptureConfig;

int TIO_GetDevList(char* buffer, int size);
/* A device handle (a positive number, never reused) or a negative result;
   "AGPS" always gives -19, its handle coming only through the open callback. */
int TIO_DevOpen(const char* name, intptr_t unused1, intptr_t unused2, intptr_t unused3, TIO_Callback openCallback,
                intptr_t user);
int TIO_DevClose(int device);
int TIO_DevRead(int device, void* buffer, int size);
int TIO_DevWrite(int device, const void* bytes, int count);
int TIO_DevSetReadCB(int device, TIO_Callback callback, intptr_t user);
int TIO_DevSetWriteCB(int device);
/* command: "CONFIG_CAPTURE" (data: TIO_CaptureConfig) or "CAPTURE". */
int TIO_DevControl(int device, const char* command, intptr_t unused1, const void* data, intptr_t unused2,
                   intptr_t unused3, intptr_t unused4);

VARN_END_DECLS

#endif
