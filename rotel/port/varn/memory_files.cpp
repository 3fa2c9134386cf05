// The in-memory files of the port: a list, newest first, of names over bytes that the port does not own.
#include <cstring>

#include "port_bootstrap.h"
#include "varn_memory.h"

namespace {

// One entry: name is the list's own copy, freed on removal, while data is only borrowed and never
// freed here.
struct MemoryFile {
  char* name;
  const unsigned char* data;
  int size;
  MemoryFile* next;
};
MemoryFile* g_files = nullptr;

}  // namespace

// Walks from the newest entry. When nothing matches, null is returned and *size is left untouched.
const unsigned char* findMemoryFile(const char* name, int* size) {
  if (!name) return nullptr;
  for (MemoryFile* f = g_files; f; f = f->next) {
    if (std::strcmp(f->name, name) != 0) continue;
    if (size) *size = f->size;
    return f->data;
  }
  return nullptr;
}

// A name already listed returns the existing copy and keeps its old data and size. A new entry
// goes to the head. A size of 0 is accepted.
const char* addMemoryFile(const char* name, const unsigned char* data, int size) {
  if (!name || size < 0) return nullptr;
  for (MemoryFile* f = g_files; f; f = f->next)
    if (std::strcmp(f->name, name) == 0) return f->name;
  size_t n = std::strlen(name);
  auto* f = static_cast<MemoryFile*>(TMEM_Calloc(1, sizeof(MemoryFile)));
  char* copy = static_cast<char*>(TMEM_Malloc(n + 1));
  if (!f || !copy) {
    TMEM_Free(f);
    TMEM_Free(copy);
    return nullptr;
  }
  std::memcpy(copy, name, n + 1);
  *f = MemoryFile{copy, data, size, g_files};
  g_files = f;
  return f->name;
}

void removeMemoryFile(const char* name) {
  if (!name) return;
  // p points at the link that leads to f, so unlinking f leaves p on the next entry. Every entry
  // with the name is removed.
  for (MemoryFile** p = &g_files; *p;) {
    MemoryFile* f = *p;
    if (std::strcmp(f->name, name) == 0) {
      *p = f->next;
      TMEM_Free(f->name);
      TMEM_Free(f);
    } else {
      p = &f->next;
    }
  }
}
