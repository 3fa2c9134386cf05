// Widget port: the few platform services the wp_ run-time needs (heap, memory status, clock, time zone).
#ifndef WIDGETHOST_WP_PLATFORM_H
#define WIDGETHOST_WP_PLATFORM_H

#include <cstddef>
#include <cstdint>

// Each is one call of the handset's platform (named beside it).

// TMEM_Calloc, TMEM_Realloc, TMEM_Free: the platform heap.
void* wpplat_calloc(size_t count, size_t size);
void* wpplat_realloc(void* block, size_t size);
void wpplat_free(void* block);

// GlobalMemoryStatus: available and total memory in bytes. The handset stand-in has no such call, so these read
// the host's memory figures.
uint64_t wpplat_available_memory(void);
uint64_t wpplat_total_memory(void);

// GetSystemTime: the current UTC time as seconds since 1970 and the millisecond field.
void wpplat_system_time(int64_t* seconds, int* milliseconds);

// GetAsyncKeyState (the handset's END key): whether END was pressed since the last ask.
bool wpplat_end_key_pressed(void);

// GetTickCount: milliseconds since the system started.
uint32_t wpplat_tick_count(void);

// GetTimeZoneInformation: the bias of the handset's time zone in minutes (UTC = local + bias), standard time, as
// the toolkit's local time takes it.
int wpplat_zone_bias_minutes(void);

// MultiByteToWideChar (UTF-8, invalid sequences refused) then WideCharToMultiByte (code page 949): `length` bytes of
// UTF-8 as narrow text into out[size] with its terminator. The byte count; -1 when the text is not UTF-8, -2 when a
// character has no narrow form or the text does not fit.
int wpplat_utf8_to_narrow(const char* text, size_t length, char* out, size_t size);

#endif
