// The platform heap for the fuzz build, which links no platform library.
#include <cstdlib>

#include "varn_memory.h"

void* TMEM_Calloc(size_t count, size_t size) { return std::calloc(count, size); }
void TMEM_Free(void* block) { std::free(block); }
