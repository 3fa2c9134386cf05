// The system status table: each setting's read and write by category and key.
#pragma once

namespace varn {

// The read or the write of a key: -9 for an unknown category, -16 for an
// unknown key or one without that operation.
int getSystemStatus(const char* category, const char* key, void* value, int size);
int setSystemStatus(const char* category, const char* key, const void* value, int size);

}  // namespace varn
