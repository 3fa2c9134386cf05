// Key hashes of the chained tables.
#include "chained_table.h"

unsigned int hashString(const char* text) {
  uint32_t h = 0;
  if (!text) return h;
  // Each char is added as signed after multiplying by 5, so bytes of 0x80 or above subtract; "ab"
  // gives 97 * 5 + 98 = 583.
  for (const char* p = text; *p; ++p) h = h * 5 + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*p)));
  return h;
}

uint64_t TStringKeyPolicy::hash(const TString& key) { return hashString(key.c_str()); }
