// Fuzz target: arbitrary text through orbxml's parser, its text writer, and the parser again.
// Whatever parses must write back into text that parses.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "orbxml.h"

// The few run-time services orbxml uses, over the C library for the fuzzer.
void* wp_zalloc(size_t n) { return std::calloc(1, n ? n : 1); }
void* wp_realloc(void* block, size_t n) { return std::realloc(block, n ? n : 1); }
void wp_free(void* block) { std::free(block); }
int wp_printf(const char*, ...) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  OrbxmlNode* doc = orbxml_parse(text.c_str());
  if (!doc) return 0;
  char* written = orbxml_to_text(doc);
  if (!written) std::abort();
  OrbxmlNode* again = orbxml_parse(written);
  if (!again) std::abort();  // a document's own text must parse
  char* rewritten = orbxml_to_text(again);
  if (!rewritten) std::abort();
  std::free(rewritten);
  orbxml_free_document(again);
  std::free(written);
  orbxml_free_document(doc);
  return 0;
}
