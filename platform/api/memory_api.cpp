// Exported memory functions: the calling process's heap.
#include <cstdlib>

#include "handset.h"
#include "varn_memory.h"

extern "C" {

void* TMEM_Malloc(size_t size) { return std::malloc(size); }
void* TMEM_Calloc(size_t count, size_t size) { return std::calloc(count, size); }
void* TMEM_Realloc(void* block, size_t size) { return std::realloc(block, size); }

// Texts the library posts in 32-bit event words are blocks of the handset's
// shared region; their receivers free them here like any other block.
void TMEM_Free(void* block) {
  if (block && HsIsShared(block))
    HsSharedFree(block);
  else
    std::free(block);
}

}  // extern "C"
