// Device facts of the read-only status category "DEV_SYSTEM", and the version summary of the installed packages.
#pragma once

namespace varn {

// The key's value into the buffer: 1, -16 for a key without a value, -18
// when it does not fit, -1 or -63 when its source cannot be read.
int systemStatusValue(const char* key, char* buffer, int size);

// "VARN_DL Ver 1.07 (" and each installed package's version, cut to the size.
void packageVersionSummary(char* buffer, int size);

}  // namespace varn
