// The toolkit's runtime functions: the formatter entries and the standard string and memory functions under the
// names the program exports to the toolkit.
#pragma once
#include <cstddef>

extern "C" {
// Formats with the toolkit's engine and prints "[jeppl_cstdlib.cpp:174] " and the text (cut to 1,023 bytes) to
// the debug console; returns the formatted length.
int JEPCLIB_printf(const char* format, ...);
// Formats with the toolkit's engine into the caller's buffer, which must hold the text; returns its length.
int JEPCLIB_sprintf(char* buffer, const char* format, ...);

int JEPCLIB_atoi(const char* text);
size_t JEPCLIB_strlen(const char* text);
char* JEPCLIB_strcpy(char* to, const char* from);
char* JEPCLIB_strncpy(char* to, const char* from, size_t count);
int JEPCLIB_strcmp(const char* a, const char* b);
int JEPCLIB_strncmp(const char* a, const char* b, size_t count);
const char* JEPCLIB_strstr(const char* text, const char* part);
const char* JEPCLIB_strchr(const char* text, int c);
char* JEPCLIB_strtok(char* text, const char* separators);
void* JEPCLIB_memcpy(void* to, const void* from, size_t count);
int JEPCLIB_memcmp(const void* a, const void* b, size_t count);
void* JEPCLIB_memset(void* to, int value, size_t count);
void* JEPCLIB_memmove(void* to, const void* from, size_t count);
}

// The port's console: formats into one shared 1,024-byte buffer (longer output is cut) and prints the result as
// text on the debug console. Main thread only.
int debugPrint(const char* format, ...);
// The part of a path after its last '/' or '\', or the whole path.
const char* baseName(const char* path);
