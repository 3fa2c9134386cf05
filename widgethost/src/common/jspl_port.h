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

// Plain entries: each is the wp_ function of the same role, under the engine port's name.
inline constexpr auto& jspl_memset = wp_memset;
inline constexpr auto& jspl_strlen = wp_strlen;
inline constexpr auto& jspl_memcpy = wp_memcpy;
inline constexpr auto& jspl_strcmp = wp_strcmp;
inline constexpr auto& jspl_memmove = wp_memmove;
inline constexpr auto& jspl_strncmp = wp_strncmp;
inline constexpr auto& jspl_strcpy = wp_strcpy;
inline constexpr auto& jspl_strchr = wp_strchr;
inline constexpr auto& jspl_memcmp = wp_memcmp;
inline constexpr auto& jspl_strdup = wp_strdup;
inline constexpr auto& jspl_sin = wp_sin;
inline constexpr auto& jspl_cos = wp_cos;
inline constexpr auto& jspl_tan = wp_tan;
inline constexpr auto& jspl_asin = wp_asin;
inline constexpr auto& jspl_acos = wp_acos;
inline constexpr auto& jspl_atan = wp_atan;
inline constexpr auto& jspl_atan2 = wp_atan2;
inline constexpr auto& jspl_pow = wp_pow;
inline constexpr auto& jspl_sqrt = wp_sqrt;
inline constexpr auto& jspl_log10 = wp_log10;
inline constexpr auto& jspl_fmod = wp_fmod;
inline constexpr auto& jspl_ceil = wp_ceil;
inline constexpr auto& jspl_exp = wp_exp;
inline constexpr auto& jspl_floor = wp_floor;
inline constexpr auto& jspl_log = wp_log;
inline constexpr auto& jspl_rand = wp_rand;
inline constexpr auto& jspl_srand = wp_srand;
// Character classes: ASCII only, whatever the locale.
inline constexpr auto& jspl_isdigit = wp_isdigit;
inline constexpr auto& jspl_isspace = wp_isspace;
inline constexpr auto& jspl_isalpha = wp_isalpha;
inline constexpr auto& jspl_isalnum = wp_isalnum;
inline constexpr auto& jspl_isxdigit = wp_isxdigit;
inline constexpr auto& jspl_isprint = wp_isprint;
inline constexpr auto& jspl_tolower = wp_tolower;
inline constexpr auto& jspl_toupper = wp_toupper;

#endif
