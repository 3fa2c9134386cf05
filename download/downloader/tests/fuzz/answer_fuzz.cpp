// libFuzzer target: arbitrary bytes as a store answer through both readers,
// ParseDDUrl and ParseProductList (the parse library linked in). The list
// never holds more than its entries, and what it holds is terminated text.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dl_store_answer.h"
#include "fuzz_platform.h"

// Reads a text to its terminator, so that an unterminated copy shows.
volatile size_t g_seen;
void touch(const char* text) {
  if (text) g_seen = std::strlen(text);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  int length = static_cast<int>(size);
  char* address = nullptr;
  ParseDDUrl(text, length, &address);
  touch(address);
  TMEM_Free(address);

  ProductList* list = static_cast<ProductList*>(TMEM_Calloc(1, sizeof(ProductList)));
  ParseProductList(text, length, list);
  if (list->count < 0 || list->count > DL_PRODUCT_MAX) __builtin_trap();
  for (int i = 0; i < DL_PRODUCT_MAX; ++i) {
    const ProductEntry* e = list->entries[i];
    if (!e) continue;
    // Only the entries read, and the one left open by a stopped parse.
    if (i > list->count || (i == list->count && !list->bOpen)) __builtin_trap();
    for (const char* t : {e->prchsId, e->prodId, e->charge})
      touch(t);
  }
  DL_FreeProductList(list);
  return 0;
}
