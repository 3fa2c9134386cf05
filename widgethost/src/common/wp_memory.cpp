// Widget port run-time: memory on the platform heap.
#include <cstring>

#include "wp_platform.h"
#include "wp_runtime.h"

// Goes through the platform calloc with a count of 1, so this block comes back zero-filled exactly
// as one from wp_zalloc does.
void* wp_malloc(size_t n) { return wpplat_calloc(1, n); }

void* wp_zalloc(size_t n) { return wpplat_calloc(1, n); }

void* wp_realloc(void* block, size_t n) { return wpplat_realloc(block, n); }

void wp_free(void* block) { wpplat_free(block); }

char* wp_strdup(const char* s) {
    if (!s) return nullptr;
    // The length includes the terminator, so copying "ab" takes 3 bytes; a null text or a failed
    // allocation gives null.
    size_t n = std::strlen(s) + 1;
    char* copy = static_cast<char*>(wp_malloc(n));
    if (copy) std::memcpy(copy, s, n);
    return copy;
}

uint64_t wp_get_free_memory(void) { return wpplat_available_memory(); }

uint64_t wp_get_total_memory(void) { return wpplat_total_memory(); }
