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
  // The text is in code page 949: a byte 0x81-0xFE starts a two-byte character whose second byte is 0x41-0xFE.
  // An argument that reaches its buffer's end is cut before the character that no longer fits whole.
  bool trailNext = false;  // the previous byte started a double-byte character
  bool cut = false;        // the argument is full: its remaining bytes are dropped
  auto isLead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
  auto isTrail = [](unsigned char b) { return b >= 0x41 && b <= 0xFE; };
  // Ends the argument being written: it counts only when it holds text.
  auto endArgument = [&]() {
    if (n < kMaxArguments && args[n] && args[n][0]) ++n;
  };
  for (size_t i = 0; line && i < length; ++i) {
    char c = line[i];
    if (c == '\0') break;
    const bool trail = trailNext && isTrail(static_cast<unsigned char>(c));
    trailNext = false;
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
      cut = false;
    }
    const size_t room = static_cast<size_t>(kMaxArgumentBytes - 1);
    if (trail) {
      if (!cut) args[n][at++] = c;  // its lead byte kept the room for it
      continue;
    }
    const bool lead = isLead(static_cast<unsigned char>(c));
    trailNext = lead;
    if (!cut && at + (lead ? 2 : 1) <= room)
      args[n][at++] = c;
    else
      cut = true;
  }
  endArgument();
  *count = n;
}

void freeArgumentTable(char** table) {
  if (!table) return;
  for (int i = 0; i < kMaxArguments; ++i) free(table[i]);
  free(table);
}
