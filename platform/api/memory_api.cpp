// Exported memory functions: the calling process's heap.
#include <cstdlib>

#include "varn_memory.h"

extern "C" {

void* TMEM_Malloc(size_t size) { return std::malloc(size); }
void* TMEM_Calloc(size_t count, size_t size) { return std::calloc(count, size); }
void* TMEM_Realloc(void* block, size_t size) { return std::realloc(block, size); }
void TMEM_Free(void* block) { std::free(block); }

}  // extern "C"
