// Host-name lookups on threads of their own.
#pragma once
#include <cstdint>

#include "varn_network.h"

namespace varn {

// Starts the lookup: 1, or -1 for a null or overlong name or when no thread
// can be started. The callback runs on the lookup's own thread.
int lookUpHost(const char* name, TNETWORK_HostCB callback, intptr_t user);

}  // namespace varn
