// The command-line splitter. It writes only into the table's own buffers: an argument stops growing at its
// buffer's end and the table at its last entry, so no command line reaches past them.
#include "command_line.h"

#include <cstdlib>

void splitNarrowCommandLine(const char* line, size_t length, int* count, char*** table) {
  *count = 0;
  char** args = static_cast<char**>(calloc(kMaxArguments, sizeof(char*)));
  *table = args;
  if (!args) return;
  int n = 0;
  size_t at = 0;
  bool quoted = false;
  // Ends the argument being written: it counts only when it holds text.
  auto endArgument = [&]() {
    if (n < kMaxArguments && args[n] && args[n][0]) ++n;
  };
  for (size_t i = 0; line && i < length; ++i) {
    char c = line[i];
    if (c == '\0') break;
    if (c == '"') {
      if (quoted) endArgument();
      quoted = !quoted;
      continue;
    }
    if (c == ' ' && !quoted) {
      if (i > 0 && line[i - 1] != ' ' && line[i - 1] != '"') endArgument();
      continue;
    }
    if (n >= kMaxArguments) continue;
    if (!args[n]) {
      args[n] = static_cast<char*>(calloc(kMaxArgumentBytes, 1));
      if (!args[n]) continue;
      at = 0;
    }
    if (at < static_cast<size_t>(kMaxArgumentBytes - 1)) args[n][at++] = c;
  }
  endArgument();
  *count = n;
}

void freeArgumentTable(char** table) {
  if (!table) return;
  for (int i = 0; i < kMaxArguments; ++i) free(table[i]);
  free(table);
}
