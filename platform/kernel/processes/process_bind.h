// Processes, libraries and shared memory over the handset's processes, modules and file mappings.
#pragma once
#include <cstdint>
#include <string>

#include "varn_process.h"

namespace varn {

constexpr size_t kHomeBufferSize = 128;     // the home has at most 127 characters
constexpr size_t kProgramPathSize = 128;    // program and library paths: at most 127
constexpr size_t kCommandLineSize = 1024;   // the launch command line: at most 1,023

// The platform home with '/' separators into `buffer`: 1, -17 without buffer,
// -18 when it does not fit, -1 when it is empty.
int varnHome(char* buffer, int size);

// The launch command line of the table: start word, id, action, arguments,
// each after the first preceded by one blank. False when an argument is null
// or the line would exceed 1,023 characters.
bool launchCommandLine(const char* appId, const char* action, int argc, const char** argv, int flags,
                       std::string& line);

int createProcess(const char* appId, const char* action, int argc, const char** argv, int flags);

void* loadLibrary(const char* name);
void* procAddress(void* module, const char* name);
int freeLibrary(void* module);

// Creates (or, with `mustExist`, only opens) the block of `key` and maps `size` bytes of it.
int mapSharedMemory(uint32_t key, uint32_t size, VARN_SharedMemory* record, bool mustExist);
int unmapSharedMemory(VARN_SharedMemory* record);

}  // namespace varn
