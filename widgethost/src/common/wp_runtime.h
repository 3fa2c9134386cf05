// Widget port run-time: memory, strings, character classes, math, time and debug output of the widget runtime.
#ifndef WIDGETHOST_WP_RUNTIME_H
#define WIDGETHOST_WP_RUNTIME_H

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

// ---- Memory (the platform heap). ----
void* wp_malloc(size_t n);  // zero-filled
void* wp_zalloc(size_t n);
void* wp_realloc(void* block, size_t n);
void wp_free(void* block);
char* wp_strdup(const char* s);
uint64_t wp_get_free_memory(void);
uint64_t wp_get_total_memory(void);

// ---- Strings, characters and math. ----
inline void* wp_memmove(void* d, const void* s, size_t n) { return std::memmove(d, s, n); }
inline void* wp_memcpy(void* d, const void* s, size_t n) { return std::memcpy(d, s, n); }
inline int wp_memcmp(const void* a, const void* b, size_t n) { return std::memcmp(a, b, n); }
inline void* wp_memset(void* d, int c, size_t n) { return std::memset(d, c, n); }
inline double wp_atof(const char* s) { return std::atof(s); }
inline int wp_atoi(const char* s) { return std::atoi(s); }
inline long wp_atol(const char* s) { return std::atol(s); }
inline double wp_strtod(const char* s, char** end) { return std::strtod(s, end); }
inline long wp_strtol(const char* s, char** end, int base) { return std::strtol(s, end, base); }
inline unsigned long wp_strtoul(const char* s, char** end, int base) { return std::strtoul(s, end, base); }
inline char* wp_strcpy(char* d, const char* s) { return std::strcpy(d, s); }
inline char* wp_strncpy(char* d, const char* s, size_t n) { return std::strncpy(d, s, n); }
inline char* wp_strncat(char* d, const char* s, size_t n) { return std::strncat(d, s, n); }
inline int wp_strcmp(const char* a, const char* b) { return std::strcmp(a, b); }
inline int wp_strncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }
inline const char* wp_strchr(const char* s, int c) { return std::strchr(s, c); }
inline const char* wp_strrchr(const char* s, int c) { return std::strrchr(s, c); }
inline size_t wp_strspn(const char* s, const char* set) { return std::strspn(s, set); }
inline size_t wp_strcspn(const char* s, const char* set) { return std::strcspn(s, set); }
inline const char* wp_strpbrk(const char* s, const char* set) { return std::strpbrk(s, set); }
inline const char* wp_strstr(const char* s, const char* part) { return std::strstr(s, part); }
inline size_t wp_strlen(const char* s) { return std::strlen(s); }
inline char* wp_strtok(char* s, const char* set) { return std::strtok(s, set); }
inline double wp_sin(double x) { return std::sin(x); }
inline double wp_cos(double x) { return std::cos(x); }
inline double wp_tan(double x) { return std::tan(x); }
inline double wp_asin(double x) { return std::asin(x); }
inline double wp_acos(double x) { return std::acos(x); }
inline double wp_atan(double x) { return std::atan(x); }
inline double wp_atan2(double y, double x) { return std::atan2(y, x); }
inline double wp_pow(double x, double y) { return std::pow(x, y); }
inline double wp_sqrt(double x) { return std::sqrt(x); }
inline double wp_log10(double x) { return std::log10(x); }
inline double wp_fmod(double x, double y) { return std::fmod(x, y); }
inline double wp_ceil(double x) { return std::ceil(x); }
inline double wp_exp(double x) { return std::exp(x); }
inline double wp_floor(double x) { return std::floor(x); }
inline double wp_log(double x) { return std::log(x); }
inline int wp_rand(void) { return std::rand(); }
inline void wp_srand(unsigned seed) { std::srand(seed); }

const void* wp_memchr(const void* block, int byte, size_t n);
char* wp_strcat(char* d, const char* s);
int wp_stricmp(const char* a, const char* b);
int wp_strnicmp(const char* a, const char* b, size_t n);
int64_t wp_atoll(const char* s);
int wp_abs(int x);
double wp_fabs(double x);
int wp_isdigit(int c);
int wp_isspace(int c);
int wp_isalpha(int c);
int wp_isalnum(int c);
int wp_isxdigit(int c);
int wp_isprint(int c);
int wp_tolower(int c);
int wp_toupper(int c);

// ---- Text. ----
// True when the bytes are well-formed UTF-8 (no overlong form, no surrogate, nothing above U+10FFFF, no NUL).
bool wp_is_utf8(const char* text, size_t length);
// `length` bytes of UTF-8 as narrow text (the handset's Korean code page) into out[size], terminated. The byte
// count; -1 when the bytes are not well-formed UTF-8, -2 when a character has no narrow form or the text does
// not fit.
int wp_utf8_to_narrow(const char* text, size_t length, char* out, size_t size);

// ---- Time (seconds or milliseconds since 1970-01-01 UTC). ----
int64_t wp_now_ms(void);
int64_t wp_now(void);
int64_t wp_mktime(const struct tm* t);
int64_t wp_mktime_ms(const struct tm* t);
int64_t wp_last_mktime_ms(void);
// Minutes east of UTC of the handset's local standard time at that instant; wp_localtime applies exactly this.
int wp_local_offset_minutes(int64_t seconds);
// Null only for an instant so far off that its year does not fit the record.
struct tm* wp_localtime(int64_t seconds);
struct tm* wp_localtime_ms(int64_t ms);
struct tm* wp_gmtime(int64_t seconds);
struct tm* wp_gmtime_ms(int64_t ms);
double wp_difftime(int64_t a, int64_t b);
float wp_difftime_float(int32_t a, int32_t b);
int64_t wp_time_to_filetime(int64_t seconds);
int wp_day_of_year(int year, int month, int day);  // month 1-12; 0 for January 1

// ---- Debug output. ----
unsigned char wp_get_debug_output(void);
void wp_set_debug_output(unsigned char on);
int wp_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int wp_printf_always(const char* format, ...) __attribute__((format(printf, 1, 2)));
int wp_sprintf(char* destination, const char* format, ...) __attribute__((format(printf, 2, 3)));
int wp_print_error(const char* file, int line, const char* message);

#endif
