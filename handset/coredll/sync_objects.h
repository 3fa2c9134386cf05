// Shared kernel objects (events, mutexes, semaphores, mappings) and the handles that hold them.
#pragma once
#include <functional>

#include "ce_types.h"
#include "handles.h"
#include "region.h"

namespace hs {

// Opens the object of that name (or a new unnamed one). The last error is
// ERROR_ALREADY_EXISTS when a named object existed. Null on failure (the name
// belongs to an object of another kind, too long a name, no room, no room
// for one more process holding it, `init` failed). `init` sets up a new
// object before any other process can open it.
SyncObject* openSyncObject(uint32_t kind, const char16_t* name, bool create,
                           const std::function<bool(SyncObject&)>& init = nullptr);

// One more, or one less, use of an object by this process (a handle or a
// mapped view); the object ends when no live process uses it.
bool holdSyncObject(SyncObject* o);
void dropSyncObject(SyncObject* o);

struct SyncHandle : HandleObj {
  SyncHandle(Kind k, SyncObject* o) : HandleObj(k), obj(o) {}
  ~SyncHandle() override;
  SyncObject* obj;
};

bool processEnded(HandleObj* h);

}  // namespace hs
