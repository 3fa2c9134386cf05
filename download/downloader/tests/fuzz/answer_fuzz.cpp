// libFuzzer target: arbitrary bytes as a store answer through both readers,
// ParseDDUrl and ParseProductList (the parse library linked in), and as a
// notification's text through the address and host check. The list never
// holds more than its entries, and what it holds is terminated text; the
// address lies in the text and the host is empty or a plain host name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "dl_endpoint.h"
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

  char* copy = static_cast<char*>(TMEM_Calloc(size + 1, 1));
  if (!copy) return 0;
  std::memcpy(copy, data, size);
  char host[16];
  const char* at = DL_NotificationAddress(copy, host, sizeof host);
  if (at && (at < copy || at > copy + size)) __builtin_trap();
  if (std::memchr(host, 0, sizeof host) == nullptr) __builtin_trap();
  if (*host && (!at || !DL_IsHostText(host) || std::strstr(at, host) == nullptr)) __builtin_trap();
  TMEM_Free(copy);
  return 0;
}
