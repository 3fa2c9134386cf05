// Widget port: platform services through the platform library and the handset's own calls.
#include "wp_platform.h"

#include <cstdio>
#include <unistd.h>

#include <climits>
#include <vector>

#include "jepclib_time.h"
#include "varn_memory.h"
#include "windows.h"

// The three heap calls pass straight to the platform's TMEM_ allocator.
void* wpplat_calloc(size_t count, size_t size) { return TMEM_Calloc(count, size); }

void* wpplat_realloc(void* block, size_t size) { return TMEM_Realloc(block, size); }

void wpplat_free(void* block) { TMEM_Free(block); }

// The handset's own memory figures (its profile sets them), as the handset reports them to programs.
uint64_t wpplat_available_memory(void) {
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    // Only the physical figure of the record is used.
    return status.dwAvailPhys;
}

uint64_t wpplat_total_memory(void) {
    MEMORYSTATUS status{};
    GlobalMemoryStatus(&status);
    return status.dwTotalPhys;
}

// Tests only the low bit of GetAsyncKeyState, which reports a press since the previous call, not
// whether the key is held now.
bool wpplat_end_key_pressed(void) { return (GetAsyncKeyState(VK_TEND) & 0x0001) != 0; }

void wpplat_system_time(int64_t* seconds, int* milliseconds) {
    SYSTEMTIME st{};
    GetSystemTime(&st);
    // struct tm counts years from 1900 and months from 0, so wMonth 1 to 12 becomes 0 to 11; the
    // day-of-week and daylight fields stay zero.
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

// Returns -2 for null buffers, a zero size or a length too large for the int the Win32 calls take;
// an empty text only writes the terminator.
int wpplat_utf8_to_narrow(const char* text, size_t length, char* out, size_t size) {
    if (!text || !out || size == 0 || length >= INT_MAX) return -2;
    if (length == 0) {
        out[0] = '\0';
        return 0;
    }
    // This first call, with no output buffer, only counts UTF-16 units; with MB_ERR_INVALID_CHARS
    // ill-formed input makes it return 0, reported as -1.
    int units = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, int(length), nullptr, 0);
    if (units <= 0) return -1;
    std::vector<WCHAR> wide(size_t(units) + 1);
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text, int(length), wide.data(), units) != units) return -1;
    BOOL usedDefault = FALSE;
    // One byte is kept for the terminator: with size 4 at most 3 bytes of text fit, and a text
    // needing 4 gives -2.
    int room = size - 1 < size_t(INT_MAX) ? int(size - 1) : INT_MAX;
    // Sizing call; usedDefault turns true when a character has no form in code page 949 and would
    // become a default byte.
    int bytes = WideCharToMultiByte(949, 0, wide.data(), units, nullptr, 0, nullptr, &usedDefault);
    if (bytes <= 0 || usedDefault || bytes > room) return -2;
    if (WideCharToMultiByte(949, 0, wide.data(), units, out, room, nullptr, nullptr) != bytes) return -2;
    // bytes is at most size - 1 here, so the terminator stays inside out.
    out[bytes] = '\0';
    return bytes;
}
