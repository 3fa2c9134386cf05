// File mappings backed by the paging file: blocks of the shared region, so a
// view has the same address in every process of the handset.
#include <cstring>
#include <map>
#include <mutex>

#include "ce_memory.h"
#include "internal.h"
#include "sync_objects.h"

namespace {
// Guards only g_views; each entry's view address and object are recorded under it, and dropping
// the object's hold happens after it is released.
std::mutex g_viewLock;
// Views mapped by this process, each holding its mapping as a handle does,
// so a view stays valid after the mapping's handle is closed.
std::multimap<const void*, hs::SyncObject*> g_views;
}

extern "C" {

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          LPCWSTR name) {
  // Only mappings of the paging file are made, read-write or read-only; any real file handle is
  // refused.
  if (file != INVALID_HANDLE_VALUE || (protect != PAGE_READWRITE && protect != PAGE_READONLY)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // The size must fit in sizeLow and lie between one byte and 64 MiB: zero gives
  // ERROR_INVALID_PARAMETER, a larger size or any sizeHigh gives ERROR_NOT_ENOUGH_MEMORY.
  if (sizeHigh != 0 || sizeLow == 0 || sizeLow > (64u << 20)) {
    hs::setError(sizeLow == 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  // Lets a failed shared allocation be told apart from other failures of openSyncObject, so only
  // it sets ERROR_NOT_ENOUGH_MEMORY here.
  bool noRoom = false;
  hs::SyncObject* o = hs::openSyncObject(hs::kNamedMapping, name, true, [&](hs::SyncObject& n) {
    void* block = hs::sharedAlloc(sizeLow);
    if (!block) {
      noRoom = true;
      return false;
    }
    // sharedAlloc does not clear a block, and it may hold what an earlier owner wrote.
    std::memset(block, 0, sizeLow);
    // The object keeps the block's offset, not its address; MapViewOfFile turns it back with
    // hs::at.
    n.block = hs::offsetOf(block);
    n.size = sizeLow;
    return true;
  });
  if (!o) {
    if (noRoom) hs::setError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return hs::newHandle(new hs::SyncHandle(hs::Kind::Mapping, o));
}

HANDLE OpenFileMappingW(DWORD, BOOL, LPCWSTR name) {
  if (!name || !*name) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  hs::SyncObject* o = hs::openSyncObject(hs::kNamedMapping, name, false);
  if (!o) return nullptr;
  return hs::newHandle(new hs::SyncHandle(hs::Kind::Mapping, o));
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD, DWORD offsetHigh, DWORD offsetLow, size_t bytes) {
  hs::Held<hs::SyncHandle> h(mapping, hs::Kind::Mapping);
  if (!h) {
    hs::setError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // offsetLow is checked first so that size - offsetLow cannot wrap: with a 4096-byte mapping,
  // offset 4000 and 200 bytes fail because 200 > 96.
  if (offsetHigh || offsetLow > h->obj->size || bytes > h->obj->size - offsetLow) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Each view takes a hold of its own, given back by UnmapViewOfFile.
  if (!hs::holdSyncObject(h->obj)) {
    hs::setError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* view = static_cast<char*>(hs::at(h->obj->block)) + offsetLow;
  std::lock_guard<std::mutex> g(g_viewLock);
  // A multimap, since the same address can be mapped twice (two views at offset 0); each unmap
  // removes one entry and one hold.
  g_views.emplace(view, h->obj);
  return view;
}

BOOL UnmapViewOfFile(LPCVOID address) {
  hs::SyncObject* o = nullptr;
  {
    std::lock_guard<std::mutex> g(g_viewLock);
    // Only the exact address MapViewOfFile returned is found; an address inside a view fails.
    auto it = g_views.find(address);
    if (it == g_views.end()) {
      hs::setError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    o = it->second;
    g_views.erase(it);
  }
  hs::dropSyncObject(o);
  return TRUE;
}

LPVOID LocalAlloc(UINT flags, size_t bytes) {
  // A request for zero bytes allocates one, so success never returns null.
  void* p = (flags & LMEM_ZEROINIT) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
  if (!p) hs::setError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

LPVOID LocalFree(LPVOID block) {
  free(block);
  return nullptr;
}

}  // extern "C"
