// A program's command line split into arguments as the start-up module hands them on.
#pragma once
#include <cstddef>

// At most this many arguments of at most kMaxArgumentBytes - 1 bytes each; more is refused.
constexpr int kMaxArguments = 20;
constexpr int kMaxArgumentBytes = 1024;

// Splits `length` bytes of narrow text at blanks outside double quotes; a quoted run inside a word continues it
// ("ab\"cd ef\"gh" gives "abcd ef" and "gh"). Several blanks, and a blank after a closing quote, add no argument.
// The table has kMaxArguments zero-filled entries, the used ones first, each a kMaxArgumentBytes buffer; free it
// with freeArgumentTable. Text beyond the table's room is dropped, and an empty quoted argument gives no entry.
// The table is null (and the count 0) without memory.
void splitNarrowCommandLine(const char* line, size_t length, int* count, char*** table);
void freeArgumentTable(char** table);
