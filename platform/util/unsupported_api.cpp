// Exports that this build does not support.
#include "varn_unsupported.h"

extern "C" {

#define VARN_DEFINE_UNSUPPORTED(name) \
  int name(...) { return VARN_ERR_NOT_SUPPORTED; }
#define VARN_DEFINE_PASSTHROUGH(name) \
  intptr_t name(intptr_t first, ...) { return first; }

VARN_UNSUPPORTED_EXPORTS(VARN_DEFINE_UNSUPPORTED)
VARN_PASSTHROUGH_EXPORTS(VARN_DEFINE_PASSTHROUGH)

}  // extern "C"
