// The model's device information file "sysinfo.xml": lines of a name, "=" and a value.
#pragma once
#include <string>

namespace varn {

// The value of the first line that begins with `name` ("VENDOR="), blanks
// trimmed: 1 when a line has it; 0 when none does; -1 without the file.
int sysinfoLookup(const char* name, std::string* value);

// The value of a device-information key ("VENDOR", "MODEL", ...): 1 (the
// buffer untouched when no line has it), -1 without the file, -16 for a key
// the file does not serve, -18 when the value and its zero do not fit.
int sysinfoValue(const char* key, char* buffer, int size);

// The whole file as it is, or the summary written without it.
int systemInfoFile(char* buffer, int size);

}  // namespace varn
