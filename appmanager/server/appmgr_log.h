// The manager's log: "AMS.log" lines in the installation home, filtered by the mask of "appmgrlog.conf".
#pragma once
#include <cstdarg>
#include <cstdint>

namespace ambroker {

// The mask of lines that every enabled category writes (refusals and faults of peers).
constexpr uint32_t kLogAny = 0xffffffffu;

// Reads the mask from "<home>/appmgrlog.conf" and keeps the home for the writer;
// the mask stays 0 when the file is missing or shorter than 32 characters.
uint32_t logInit(const char* home);
uint32_t logMask();
void logShutdown();

// Appends "<source, function:line>  message" when (mask AND the log mask) is not 0;
// with `console` set, the same line goes to the debug console.
void logWrite(uint32_t mask, const char* source, const char* function, int line, int console, const char* format,
              ...) __attribute__((format(printf, 6, 7)));

}  // namespace ambroker
