// Widget port run-time: debug output and formatting into caller buffers.
#include <cstdarg>
#include <cstdio>

#include "wp_runtime.h"

namespace {

// While this is zero wp_printf prints nothing; wp_printf_always ignores it.
unsigned char debugOutput = 0;
char printBuffer[1024];
char alwaysBuffer[1024];
char stagingBuffer[5120];

// Formats into the given buffer first and then prints that text, so the returned count is of the
// possibly cut text; stdout is flushed so each message shows at once.
int Print(char* buffer, size_t size, const char* format, va_list ap) {
    // Text longer than the buffer is cut, never written past it.
    std::vsnprintf(buffer, size, format, ap);
    int n = std::printf("%s", buffer);
    std::fflush(stdout);
    return n;
}

}  // namespace

unsigned char wp_get_debug_output(void) { return debugOutput; }

void wp_set_debug_output(unsigned char on) { debugOutput = on; }

// Returns -1 without formatting anything while debug output is off.
int wp_printf(const char* format, ...) {
    if (!debugOutput) return -1;
    va_list ap;
    va_start(ap, format);
    int n = Print(printBuffer, sizeof printBuffer, format, ap);
    va_end(ap);
    return n;
}

int wp_printf_always(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = Print(alwaysBuffer, sizeof alwaysBuffer, format, ap);
    va_end(ap);
    return n;
}

// Formats through the 5120-byte staging buffer, so text is cut at 5119 characters, then copies it
// with its terminator; destination must have room for the result plus one byte, and the copied
// length is returned.
int wp_sprintf(char* destination, const char* format, ...) {
    std::memset(stagingBuffer, 0, sizeof stagingBuffer);
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(stagingBuffer, sizeof stagingBuffer, format, ap);
    va_end(ap);
    size_t n = std::strlen(stagingBuffer);
    std::memcpy(destination, stagingBuffer, n + 1);
    return int(n);
}

// Goes through wp_printf, so nothing shows while debug output is off; a null file or message
// prints as empty, and the result is always 0.
int wp_print_error(const char* file, int line, const char* message) {
    char buffer[1024];
    std::snprintf(buffer, sizeof buffer, "File : %s\nLine : %d\nError : %s", file ? file : "", line,
                  message ? message : "");
    wp_printf("%s\n", buffer);
    return 0;
}
