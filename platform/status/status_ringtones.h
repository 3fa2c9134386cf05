// Ring tones: the default and the person's tones in their folders, and the ring tone of line 1.
#pragma once
#include <cstdint>
#include <string>

namespace varn {

// Tones of category 0 (default) or 1 (the person's).
int bellCount(int32_t category);
// The (index + 1)-th tone's file name, or its path as a virtual path
// ("/abspath/..."): 1, or -1 when there are fewer tones.
int bellName(int32_t category, int32_t index, std::string* name);
int bellPath(int32_t category, int32_t index, std::string* path);
// Copies a file (a virtual path) into the tones' folder under its own name: 1 when copied or already there.
int addBell(const char* source);
int removeBell(int32_t category, int32_t index);
// Copies the file into the tones' folder and makes the copy the ring tone of line 1.
int setCurrentBell(const char* source, const char* displayName);
// The ring tone of line 1: its display name, its path (virtual), whether it lies outside the default folder.
int currentBellName(std::string* name);
int currentBellPath(std::string* path);
int currentBellCategory(int32_t* category);

}  // namespace varn
