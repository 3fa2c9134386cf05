// The handset's side of module resources: a resource's bytes by number, and the resource a loaded pointer
// starts, so that readers of resource data stay inside it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "windows.h"

namespace hs {

bool resourceBytes(HMODULE module, WORD type, WORD id, const uint8_t*& data, size_t& size);
// The loaded resource whose data starts at `data`; null for memory that no LoadResource handed out.
const HsResource* resourceHolding(const void* data);

}  // namespace hs
