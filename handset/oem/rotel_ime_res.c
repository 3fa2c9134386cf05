/* The handset's input-method resource library "rotelImeRes.dll" in "\Windows". The toolkit loads it at its start
   and frees it at its last stop; the text-entry dialog takes its template (32773), its soft-key menu (105) and its
   header picture (104) from it. The resources are described in rotel_ime_res.txt and made into bytes at build
   time; the table below is the handset's resource table (HsResourceTable of ce_resource.h), written out here
   because this library is C. */
#include <stdint.h>

#include "rotel_ime_res_data.h"

struct Resource {
  uint16_t type, id, language, reserved;
  uint32_t size;
  const void* data;
};

static const struct Resource entries[] = {ROTEL_RESOURCES};

static const struct {
  uint32_t count;
  const struct Resource* entries;
} table = {sizeof entries / sizeof entries[0], entries};

__attribute__((visibility("default"))) const void* hsResources(void) { return &table; }

int rotelImeResVersion(void) { return 1; }
