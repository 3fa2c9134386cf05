/* The developer's trace shared by the downloader, the upgrader and the download library. */
#ifndef DL_TRACE_H
#define DL_TRACE_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the marker files "SetDebugMode.dat" and "SetFileDebugMode.dat" in the
   program's home folder; the trace keeps what it found until the next call. */
void DL_TraceInit(void);
/* Whether the marker files switched the trace (and the log file) on. */
int DL_TraceOn(void);
int DL_TraceFileOn(void);

void DL_Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DL_ErrTrace(const char* source, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));
void DL_FamilyTrace(int family, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DL_HexDump(const char* name, const void* data, int length);
/* The printable form of up to 16 bytes: out needs 17 bytes. */
void DL_PrintableText(char* out, const void* data, int length);

#ifdef __cplusplus
}
#endif

#endif
