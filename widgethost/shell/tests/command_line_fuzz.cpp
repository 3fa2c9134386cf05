// libFuzzer target: any bytes as a command line; the splitter must stay inside its table and buffers, and every
// counted entry must be a terminated, non-empty text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int count = 0;
  char** table = nullptr;
  splitNarrowCommandLine(reinterpret_cast<const char*>(data), size, &count, &table);
  if (!table) return 0;
  if (count < 0 || count > kMaxArguments) abort();
  for (int i = 0; i < count; ++i) {
    if (!table[i] || table[i][0] == '\0') abort();
    if (memchr(table[i], '\0', kMaxArgumentBytes) == nullptr) abort();
  }
  for (int i = count; i < kMaxArguments; ++i)
    if (table[i]) abort();
  freeArgumentTable(table);
  return 0;
}
