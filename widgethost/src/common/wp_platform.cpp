// Widget port: platform services over the C library and POSIX.
#include "wp_platform.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unistd.h>

void* wpplat_calloc(size_t count, size_t size) { return std::calloc(count, size); }

void* wpplat_realloc(void* block, size_t size) { return std::realloc(block, size); }

void wpplat_free(void* block) { std::free(block); }

uint64_t wpplat_available_memory(void) {
    // The memory the system can still give without swapping.
    if (FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[128];
        unsigned long long kb = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) {
            found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        }
        std::fclose(f);
        if (found) return uint64_t(kb) * 1024;
    }
    long pages = sysconf(_SC_AVPHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

uint64_t wpplat_total_memory(void) {
    long pages = sysconf(_SC_PHYS_PAGES);
    long size = sysconf(_SC_PAGESIZE);
    return pages > 0 && size > 0 ? uint64_t(pages) * uint64_t(size) : 0;
}

void wpplat_system_time(int64_t* seconds, int* milliseconds) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    *seconds = ts.tv_sec;
    *milliseconds = int(ts.tv_nsec / 1000000);
}

uint32_t wpplat_tick_count(void) {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint32_t(uint64_t(ts.tv_sec) * 1000 + uint64_t(ts.tv_nsec / 1000000));
}

int wpplat_zone_bias_minutes(void) {
    tzset();
    return int(timezone / 60);  // seconds west of UTC in standard time
}
