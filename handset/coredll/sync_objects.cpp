// The table of shared kernel objects in the region, their names and holders.
#include "sync_objects.h"

#include <cstring>

#include "internal.h"

namespace hs {

// False when every holder slot belongs to another live process: a handle
// the object does not count would outlive it.
static bool addHolder(SyncObject* o, const ProcIdentity& me) {
  for (auto& h : o->holders)
    if (h.handles && h.id.pid == me.pid && h.id.start == me.start) {
      ++h.handles;
      return true;
    }
  for (auto& h : o->holders)
    if (!h.handles) {
      h.id = me;
      h.handles = 1;
      return true;
    }
  return false;
}

static bool pruneHolders(SyncObject* o) {
  bool any = false;
  for (auto& h : o->holders) {
    if (h.handles && !alive(h.id)) h.handles = 0;
    any |= h.handles != 0;
  }
  return any;
}

static void release(SyncObject* o) {
  if (o->kind == kNamedMapping && o->block) sharedFree(at(o->block));
  std::memset(o, 0, sizeof *o);
}

SyncObject* openSyncObject(uint32_t kind, const char16_t* name, bool create,
                           const std::function<bool(SyncObject&)>& init) {
  RegionHeader* r = region();
  if (!r) {
    setError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (name && !*name) name = nullptr;
  if (name && u16len(name) >= static_cast<size_t>(kNameChars)) {
    setError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  ProcIdentity me = self();
  RegionLock lock;
  if (name) {
    for (auto& o : r->objects) {
      if (o.kind == kNamedFree || std::memcmp(o.name, name, (u16len(name) + 1) * 2) != 0) continue;
      if (!pruneHolders(&o)) {  // everyone who held it has ended
        release(&o);
        break;
      }
      if (o.kind != kind) {
        setError(ERROR_INVALID_HANDLE);
        return nullptr;
      }
      if (!addHolder(&o, me)) {
        setError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      }
      setError(ERROR_ALREADY_EXISTS);
      return &o;
    }
  }
  if (!create) {
    setError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // A free slot is taken as it is; the objects of ended processes are looked
  // at only when none is left.
  auto freeSlot = [&]() -> SyncObject* {
    for (auto& o : r->objects)
      if (o.kind == kNamedFree) return &o;
    return nullptr;
  };
  SyncObject* slot = freeSlot();
  if (!slot) {
    Liveness live;
    reclaimObjectsLocked(r, live);
    slot = freeSlot();
  }
  if (!slot) {
    setError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memset(slot, 0, sizeof *slot);
  slot->kind = kind;
  if (init && !init(*slot)) {
    std::memset(slot, 0, sizeof *slot);
    return nullptr;
  }
  if (name) u16copy(slot->name, kNameChars, name);
  addHolder(slot, me);
  setError(ERROR_SUCCESS);
  return slot;
}

void reclaimObjectsLocked(RegionHeader* r, Liveness& live) {
  for (auto& o : r->objects) {
    if (o.kind == kNamedFree) continue;
    bool any = false;
    for (auto& h : o.holders) {
      if (h.handles && !live(h.id)) h.handles = 0;
      any |= h.handles != 0;
    }
    if (!any) release(&o);
  }
}

bool holdSyncObject(SyncObject* o) {
  RegionLock lock;
  return addHolder(o, self());
}

void dropSyncObject(SyncObject* o) {
  ProcIdentity me = self();
  RegionLock lock;
  for (auto& h : o->holders)
    if (h.handles && h.id.pid == me.pid && h.id.start == me.start) {
      --h.handles;
      break;
    }
  if (!pruneHolders(o)) release(o);
}

SyncHandle::~SyncHandle() { dropSyncObject(obj); }

}  // namespace hs
