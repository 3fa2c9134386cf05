// File mappings backed by the paging file: blocks of the shared region, so a
// view has the same address in every process of the handset.
#include <cstring>
#include <mutex>
#include <set>

#include "ce_memory.h"
#include "internal.h"
#include "sync_objects.h"

namespace {
std::mutex g_viewLock;
std::multiset<const void*> g_views;  // views mapped by this process
}

extern "C" {

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD sizeHigh, DWORD sizeLow,
                          LPCWSTR name) {
  if (file != INVALID_HANDLE_VALUE || (protect != PAGE_READWRITE && protect != PAGE_READONLY)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (sizeHigh != 0 || sizeLow == 0 || sizeLow > (64u << 20)) {
    hs::setError(sizeLow == 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  hs::SyncObject* o = hs::openSyncObject(hs::kNamedMapping, name, true);
  if (!o) return nullptr;
  DWORD err = GetLastError();
  if (err != ERROR_ALREADY_EXISTS) {
    void* block = hs::sharedAlloc(sizeLow);
    if (!block) {
      hs::SyncHandle drop(hs::Kind::Mapping, o);  // gives the fresh object back
      hs::setError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    std::memset(block, 0, sizeLow);
    o->block = hs::offsetOf(block);
    o->size = sizeLow;
  }
  SetLastError(err);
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
  auto* h = hs::lookupAs<hs::SyncHandle>(mapping, hs::Kind::Mapping);
  if (!h) {
    hs::setError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (offsetHigh || offsetLow > h->obj->size || bytes > h->obj->size - offsetLow) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  void* view = static_cast<char*>(hs::at(h->obj->block)) + offsetLow;
  std::lock_guard<std::mutex> g(g_viewLock);
  g_views.insert(view);
  return view;
}

BOOL UnmapViewOfFile(LPCVOID address) {
  std::lock_guard<std::mutex> g(g_viewLock);
  auto it = g_views.find(address);
  if (it == g_views.end()) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  g_views.erase(it);
  return TRUE;
}

LPVOID LocalAlloc(UINT flags, size_t bytes) {
  void* p = (flags & LMEM_ZEROINIT) ? calloc(1, bytes ? bytes : 1) : malloc(bytes ? bytes : 1);
  if (!p) hs::setError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

LPVOID LocalFree(LPVOID block) {
  free(block);
  return nullptr;
}

}  // extern "C"
