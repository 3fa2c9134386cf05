// Script engine port: the engine-facing platform entries (allocation, output, time, Korean date texts).
#ifndef WIDGETHOST_JSPL_PORT_H
#define WIDGETHOST_JSPL_PORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "wp_runtime.h"

// The packaged engine keeps its own allocator and clock; these entries serve
// the layer's own allocations (js_malloc), its clock (js_now) and the date
// texts it gives scripts.
void* jspl_malloc(size_t n);
void* jspl_realloc(void* block, size_t n);
void* jspl_calloc(size_t count, size_t size);
void jspl_free(void* block);

int jspl_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int jspl_fprintf(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
int jspl_report(const char* file, int line, const char* message);

int64_t jspl_mktime(const struct tm* t);
struct tm* jspl_localtime(int64_t seconds);
int64_t jspl_now_ms(void);
// Formats a broken-down time with the port's Korean texts; 0 when the result
// does not fit in size bytes, else its length.
size_t jspl_strftime(char* destination, size_t size, const char* format, const struct tm* t);

// Plain entries of the same role as the wp_ function.
inline void* jspl_memset(void* d, int c, size_t n) { return wp_memset(d, c, n); }
inline size_t jspl_strlen(const char* s) { return wp_strlen(s); }
inline void* jspl_memcpy(void* d, const void* s, size_t n) { return wp_memcpy(d, s, n); }
inline int jspl_strcmp(const char* a, const char* b) { return wp_strcmp(a, b); }
inline void* jspl_memmove(void* d, const void* s, size_t n) { return wp_memmove(d, s, n); }
inline int jspl_strncmp(const char* a, const char* b, size_t n) { return wp_strncmp(a, b, n); }
inline char* jspl_strcpy(char* d, const char* s) { return wp_strcpy(d, s); }
inline const char* jspl_strchr(const char* s, int c) { return wp_strchr(s, c); }
inline int jspl_memcmp(const void* a, const void* b, size_t n) { return wp_memcmp(a, b, n); }
inline char* jspl_strdup(const char* s) { return wp_strdup(s); }

#endif
