// Exported memory functions: the calling process's heap.
#include <cstdlib>
#include <cstring>

#include "handset.h"
#include "varn_memory.h"

extern "C" {

void* TMEM_Malloc(size_t size) { return std::malloc(size); }
void* TMEM_Calloc(size_t count, size_t size) { return std::calloc(count, size); }
// Texts the library posts in 32-bit event words are blocks of the handset's
// shared region; their receivers free and resize them here like any other
// block, so such a block must never reach the C library's allocator.
void* TMEM_Realloc(void* block, size_t size) {
  size_t held = block ? HsSharedSize(block) : 0;
  if (!held) return std::realloc(block, size);
  if (size == 0) {
    HsSharedFree(block);
    return nullptr;
  }
  void* moved = std::malloc(size);
  if (!moved) return nullptr;  // the old block stays valid, as with realloc
  std::memcpy(moved, block, held < size ? held : size);
  HsSharedFree(block);
  return moved;
}

void TMEM_Free(void* block) {
  if (block && HsIsShared(block))
    HsSharedFree(block);
  else
    std::free(block);
}

}  // extern "C"
