// The manager's log: "AMS.log" lines in the installation home, filtered by the mask of "appmgrlog.conf".
#pragma once
#include <cstdarg>
#include <cstdint>

namespace ambroker {

// The mask of lines that every enabled category writes (refusals and faults of peers).
constexpr uint32_t kLogAny = 0xffffffffu;

// Categories of lines; "appmgrlog.conf" switches each on by the "1" at its
// position (the first character is the highest bit).
constexpr uint32_t kLogStart = 1u << 31;     // start-up and stop of the manager
constexpr uint32_t kLogLaunch = 1u << 30;    // launch requests from the window
constexpr uint32_t kLogService = 1u << 29;   // service registration and control
constexpr uint32_t kLogContents = 1u << 28;  // contents and state requests
constexpr uint32_t kLogPush = 1u << 27;      // pushed messages
constexpr uint32_t kLogCollaboration = 1u << 26;  // collaboration requests and completions
constexpr uint32_t kLogDataProxy = 1u << 25;      // data-proxy instances and providers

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

// A log line of this source file, function and line.
#define AMS_LOG(mask, ...) ::ambroker::logWrite((mask), __FILE_NAME__, __func__, __LINE__, 0, __VA_ARGS__)
