// The store's answers read with the XML parse library, loaded by name on every
// parse. Only the named elements are read; structure, nesting and attributes
// are not looked at. The answer comes from the network: its length is the
// caller's, so the text is copied with a terminator before the reader sees it,
// and the product list never holds more than its DL_PRODUCT_MAX entries.
#include "dl_store_answer.h"

#include <cstdlib>
#include <cstring>

#include "dl_trace.h"
#include "varn_memory.h"
#include "varn_process.h"
#include "xmlscn.h"

namespace {

constexpr const char* kSource = "..\\..\\source\\DLParser";

typedef int (*ParseStringFn)(const char*, void*, const SaxCallbacks*);

// A copy of a text run; a later run for the same element replaces the earlier one.
int replaceText(char** field, const char* text, int length) {
  char* copy = static_cast<char*>(TMEM_Calloc(static_cast<size_t>(length) + 1, 1));
  if (!copy) return -17;
  std::memcpy(copy, text, static_cast<size_t>(length));
  TMEM_Free(*field);
  *field = copy;
  return 0;
}

bool badText(void* user, const char* text, int length) {
  if (user && text && length > 0) return false;
  DL_ErrTrace(kSource, __LINE__, "character()_[pUserData == NULL || pCharacter == NULL || nLength <= 0] \n");
  return true;
}

int noElement(void*, const char*) { return 0; }
int noStart(void*, const char*, const SaxAttributeList*) { return 0; }
void noDocument(void*) {}

void ParsingError(void*, int code, const char*) { DL_ErrTrace(kSource, __LINE__, "ParsingError()_[nErrCode:%d] \n", code); }

int ddUrlText(void* user, const char* text, int length, const char* element) {
  if (badText(user, text, length)) return -1;
  if (!element) return 0;
  if (std::strcmp(element, "code") == 0) {
    char value[16] = {};
    std::memcpy(value, text, length < 15 ? static_cast<size_t>(length) : 15);
    return std::atoi(value) != 0 ? -1 : 0;
  }
  if (std::strcmp(element, "dd_url") == 0) return replaceText(static_cast<char**>(user), text, length);
  return 0;
}

int productStart(void* user, const char* name, const SaxAttributeList*) {
  ProductList* list = static_cast<ProductList*>(user);
  if (!list || !name || std::strcmp(name, "pending_info") != 0) return 0;
  // A nested or surplus "pending_info" is read past: nothing is written beyond the array.
  if (list->bOpen || list->count >= DL_PRODUCT_MAX) return 0;
  ProductEntry* entry = static_cast<ProductEntry*>(TMEM_Calloc(1, sizeof(ProductEntry)));
  if (!entry) return -17;
  list->entries[list->count] = entry;
  list->bOpen = 1;
  return 0;
}

int productEnd(void* user, const char* name) {
  ProductList* list = static_cast<ProductList*>(user);
  if (!list || !name || std::strcmp(name, "pending_info") != 0 || !list->bOpen) return 0;
  list->bOpen = 0;
  list->count += 1;
  return 0;
}

int productText(void* user, const char* text, int length, const char* element) {
  if (badText(user, text, length)) return -1;
  if (!element) return 0;
  ProductList* list = static_cast<ProductList*>(user);
  if (std::strcmp(element, "code") == 0) {
    char value[16] = {};
    std::memcpy(value, text, length < 15 ? static_cast<size_t>(length) : 15);
    list->code = std::atoi(value);
    return 0;
  }
  if (std::strcmp(element, "ip") == 0) return replaceText(&list->ip, text, length);
  if (std::strcmp(element, "port") == 0) return replaceText(&list->port, text, length);
  ProductEntry* entry = list->bOpen ? list->entries[list->count] : nullptr;
  if (!entry) return 0;
  if (std::strcmp(element, "prchsId") == 0) return replaceText(&entry->prchsId, text, length);
  if (std::strcmp(element, "prodId") == 0) return replaceText(&entry->prodId, text, length);
  if (std::strcmp(element, "charge") == 0) return replaceText(&entry->charge, text, length);
  return 0;
}

// Loads the reader and parses a terminated copy of the answer.
int parse(const char* function, const char* text, int length, void* user, const SaxCallbacks& callbacks) {
  ParseStringFn parseString =
      reinterpret_cast<ParseStringFn>(TKNL_GetProcAddress(TKNL_LoadLibrary("l000xmlscn"), "parseString"));
  if (!parseString) {
    DL_ErrTrace(kSource, __LINE__, "DDParsing():DL_GetProcAddress()_[parse_func == NULL] \n");
    return -1;
  }
  char* copy = static_cast<char*>(TMEM_Calloc(static_cast<size_t>(length) + 1, 1));
  if (!copy) return -17;
  std::memcpy(copy, text, static_cast<size_t>(length));
  int rc = parseString(copy, user, &callbacks);
  TMEM_Free(copy);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "%s():parseString()_[nRet:%d] \n", function, rc);
  return rc;
}

SaxCallbacks callbacksWith(int (*start)(void*, const char*, const SaxAttributeList*), int (*end)(void*, const char*),
                           int (*characters)(void*, const char*, int, const char*)) {
  SaxCallbacks c{};
  c.startDocument = noDocument;
  c.endDocument = noDocument;
  c.startElement = start;
  c.endElement = end;
  c.characters = characters;
  c.error = ParsingError;
  return c;
}

}  // namespace

extern "C" {

int ParseDDUrl(const char* text, int length, char** out) {
  if (!text || length < 1 || !out) {
    DL_ErrTrace(kSource, __LINE__, "ParseDDUrl()_[Invalid param] \n");
    return -1;
  }
  return parse("ParseDDUrl", text, length, out, callbacksWith(noStart, noElement, ddUrlText));
}

int ParseProductList(const char* text, int length, ProductList* list) {
  if (!text || length < 1 || !list) {
    DL_ErrTrace(kSource, __LINE__, "ParseProductList()_[Invalid param] \n");
    return -1;
  }
  int rc = parse("ParseProductList", text, length, list, callbacksWith(productStart, productEnd, productText));
  // An entry left open by a stopped parse stays allocated at entries[count], where the list's free finds it.
  return rc;
}

void DL_FreeProductList(ProductList* list) {
  if (!list) return;
  for (int i = 0; i < DL_PRODUCT_MAX; ++i) {
    ProductEntry* entry = list->entries[i];
    if (!entry) continue;
    TMEM_Free(entry->prchsId);
    TMEM_Free(entry->prodId);
    TMEM_Free(entry->charge);
    TMEM_Free(entry);
  }
  TMEM_Free(list->ip);
  TMEM_Free(list->port);
  TMEM_Free(list);
}

}  // extern "C"
