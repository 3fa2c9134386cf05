// Script engine port: allocation with its out-of-memory messages, output, time and the Korean strftime.
#include "jspl_port.h"

#include <cstdarg>

namespace {

// Output buffers for jspl_printf and jspl_fprintf; formatted text longer than a buffer less one
// byte is cut by vsnprintf.
char printBuffer[1024];
char fprintBuffer[5120];
// jspl_localtime copies the platform's record here, so each call overwrites the result of the
// previous one.
struct tm localRecord;  // the port's own copy of the local time record

// Narrow text is CP949: the day names 일 월 화 수 목 금 토 and the words 월 (month),
// 년 (year) and 일 (day), two bytes each.
const char* const kDayNames[] = {"\xC0\xCF", "\xBF\xF9", "\xC8\xAD", "\xBC\xF6", "\xB8\xF1", "\xB1\xDD", "\xC5\xE4"};
#define KO_MONTH "\xBF\xF9"
#define KO_YEAR "\xB3\xE2"
#define KO_DAY "\xC0\xCF"

// Appends one item when it fits with the terminator.
bool Put(char* destination, size_t size, size_t& used, const char* text) {
    size_t n = std::strlen(text);
    // The one extra byte reserves room for the terminator that jspl_strftime writes. With size 8,
    // used 5 and a three-byte text, 5 + 3 + 1 = 9 exceeds 8, and nothing is appended.
    if (used + n + 1 > size) return false;
    std::memcpy(destination + used, text, n);
    used += n;
    return true;
}

// Expands one conversion at a time into item and appends it through Put, so the first piece that
// does not fit stops the whole format with false. used keeps the count of bytes written so far.
bool Format(char* destination, size_t size, size_t& used, const char* format, const struct tm* t) {
    char item[64];
    for (const char* p = format; *p; p++) {
        if (*p != '%') {
            const char one[2] = {*p, '\0'};
            if (!Put(destination, size, used, one)) return false;
            continue;
        }
        p++;
        // A '#' flag is skipped, and the conversion after it is handled as if the flag were
        // absent.
        if (*p == '#') p++;
        item[0] = '\0';
        switch (*p) {
            // A format ending in a lone '%' just stops there.
            case '\0':
                return true;
            case 'a':
                if (t->tm_wday >= 0 && t->tm_wday < 7) std::snprintf(item, sizeof item, "%s", kDayNames[t->tm_wday]);
                break;
            case 'b':
            case 'B':
                std::snprintf(item, sizeof item, "%d" KO_MONTH, t->tm_mon + 1);
                break;
            case 'c':
                // %c is expanded by formatting a fixed pattern straight into destination, then
                // continues so the empty item is not appended.
                if (!Format(destination, size, used, "%Y" KO_YEAR " %b %e" KO_DAY " %H:%M:%S (%Z)", t)) return false;
                continue;
            case 'd':
                std::snprintf(item, sizeof item, "%.2d", t->tm_mday);
                break;
            case 'e':
                std::snprintf(item, sizeof item, "%d", t->tm_mday);
                break;
            case 'H':
                std::snprintf(item, sizeof item, "%.2d", t->tm_hour);
                break;
            case 'M':
                std::snprintf(item, sizeof item, "%.2d", t->tm_min);
                break;
            case 'S':
                std::snprintf(item, sizeof item, "%.2d", t->tm_sec);
                break;
            case 'X':
                std::snprintf(item, sizeof item, "%.2d:%.2d:%.2d", t->tm_hour, t->tm_min, t->tm_sec);
                break;
            case 'x':
                // The year keeps two digits: tm_year 124 gives 24.
                std::snprintf(item, sizeof item, "%.2d/%.2d/%.2d", t->tm_mon + 1, t->tm_mday, t->tm_year % 100);
                break;
            case 'Y':
                std::snprintf(item, sizeof item, "%.4d", t->tm_year + 1900);
                break;
            case 'Z':
                // Any tm_isdst below 1, including a negative one, gives the standard-time name.
                std::snprintf(item, sizeof item, "%s", t->tm_isdst < 1 ? "KST" : "KDT");
                break;
            case '%':
                std::snprintf(item, sizeof item, "%%");
                break;
            default:
                break;  // unknown conversions give nothing
        }
        if (!Put(destination, size, used, item)) return false;
    }
    return true;
}

}  // namespace

void* jspl_malloc(size_t n) {
    void* block = wp_malloc(n);
    if (!block) wp_printf("jspl_malloc: not enough memory from js engine\n");
    return block;
}

void* jspl_realloc(void* block, size_t n) {
    void* grown = wp_realloc(block, n);
    if (!grown) wp_printf("jspl_realloc: not enough memory from js engine\n");
    return grown;
}

void* jspl_calloc(size_t count, size_t size) {
    // A product beyond 32 bits fails, as on the handset.
    uint64_t total = uint64_t(count) * uint64_t(size);
    // The division test catches a product that overflows, and anything above UINT32_MAX is refused
    // too; for example, 65536 × 65536 = 4294967296 gets null. A refused size also prints the
    // message.
    void* block = (size && total / size != count) || total > UINT32_MAX ? nullptr : wp_zalloc(size_t(total));
    if (!block) wp_printf("jspl_calloc: not enough memory from js engine\n");
    return block;
}

void jspl_free(void* block) { wp_free(block); }

int jspl_printf(const char* format, ...) {
    std::memset(printBuffer, 0, sizeof printBuffer);
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(printBuffer, sizeof printBuffer, format, ap);
    va_end(ap);
    // The buffer is passed as the argument of "%s", so any '%' in the formatted text is printed
    // and not read as a conversion.
    return wp_printf("%s", printBuffer);
}

// The stream argument is ignored, and output goes to the same place as jspl_printf.
int jspl_fprintf(FILE*, const char* format, ...) {
    std::memset(fprintBuffer, 0, sizeof fprintBuffer);
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(fprintBuffer, sizeof fprintBuffer, format, ap);
    va_end(ap);
    return wp_printf("%s", fprintBuffer);
}

int jspl_report(const char* file, int line, const char* message) { return wp_print_error(file, line, message); }

int64_t jspl_mktime(const struct tm* t) { return wp_mktime(t); }

struct tm* jspl_localtime(int64_t seconds) {
    const struct tm* local = wp_localtime(seconds);
    if (!local) return nullptr;
    localRecord = *local;
    return &localRecord;
}

int64_t jspl_now_ms(void) { return wp_now_ms(); }

size_t jspl_strftime(char* destination, size_t size, const char* format, const struct tm* t) {
    // A zero size gets 0 without any write, since there would be no room even for the terminator.
    if (!destination || !format || !t || size == 0) return 0;
    size_t used = 0;
    if (!Format(destination, size, used, format, t)) {
        destination[0] = '\0';  // no cut text without its terminator
        return 0;
    }
    // Put always left a byte free, so used is below size here.
    destination[used] = '\0';
    return used;
}
