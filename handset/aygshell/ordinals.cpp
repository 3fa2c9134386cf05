// The shell library's exports that programs take by ordinal only.
#include "ce_types.h"

extern "C" {
// Ordinal 9: programs call it once after starting COM; it prepares nothing the handset needs and answers 0.
__attribute__((visibility("default"))) int hsOrdinal9(void) { return 0; }
}
