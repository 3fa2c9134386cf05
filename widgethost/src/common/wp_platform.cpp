// Widget port: platform services through the platform library and the handset's own calls.
#include "wp_platform.h"

#include <cstdio>
#include <unistd.h>

#include "jepclib_time.h"
#include "varn_memory.h"
#include "windows.h"

void* wpplat_calloc(size_t count, size_t size) { return TMEM_Calloc(count, size); }

void* wpplat_realloc(void* block, size_t size) { return TMEM_Realloc(block, size); }

void wpplat_free(void* block) { TMEM_Free(block); }

// The handset's own memory figures (its profile sets them), as the handset reports them to programs.
uint64_t wpplat_available_memory(void) {
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    return status.dwAvailPhys;
}

uint64_t wpplat_total_memory(void) {
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    return status.dwTotalPhys;
}

void wpplat_system_time(int64_t* seconds, int* milliseconds) {
    SYSTEMTIME st{};
    GetSystemTime(&st);
    struct tm fields {};
    fields.tm_year = st.wYear - 1900;
    fields.tm_mon = st.wMonth - 1;
    fields.tm_mday = st.wDay;
    fields.tm_hour = st.wHour;
    fields.tm_min = st.wMinute;
    fields.tm_sec = st.wSecond;
    *seconds = jepSecondsOf(&fields);
    *milliseconds = st.wMilliseconds;
}

uint32_t wpplat_tick_count(void) { return GetTickCount(); }

int wpplat_zone_bias_minutes(void) { return jepStandardBiasMinutes(); }
