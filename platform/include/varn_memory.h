/* Memory of the calling process's heap, as the platform library hands it out. */
#ifndef VARN_MEMORY_H
#define VARN_MEMORY_H

#include <stddef.h>

#include "varn_types.h"

VARN_BEGIN_DECLS

void* TMEM_Malloc(size_t size);
void* TMEM_Calloc(size_t count, size_t size);
void* TMEM_Realloc(void* block, size_t size);
void TMEM_Free(void* block);

VARN_END_DECLS

#endif
