// Pouches: the records that name a block of shared memory or a file, and the streams that read and write their data.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "appmgr_client.h"
#include "collaboration_internal.h"
#include "file_bind.h"
#include "handset.h"
#include "virtual_path.h"

namespace collab {

namespace {

std::mutex g_lock;
// Pouches made by newPouch; ownedPouch looks pointers up here by address, so a pouch inside a
// received record is never taken for one made in this process.
std::set<OwnedPouch*> g_owned;

TfsFileHandle* wrap(FILE* stream) {
  if (!stream) return nullptr;
  // On allocation failure the stream is closed here, so the caller has nothing to release.
  auto* file = new (std::nothrow) TfsFileHandle(stream);
  if (!file) std::fclose(stream);
  return file;
}

long fileLength(FILE* f) {
  // Leaves the position at the end; TCLB_PouchOpenStream seeks back to the start before handing
  // the stream out.
  if (std::fseek(f, 0, SEEK_END) != 0) return -1;
  return std::ftell(f);
}

// The memory pouch's data as a file: the block copied into a fresh exchange
// file, which is then opened again in the pouch's mode.
TfsFileHandle* memoryStream(TCLB_Pouch* pouch) {
  const appmgr::Pouch& p = pouch->wire;
  if (p.sharedKey <= 0 || p.size <= 0) return nullptr;
  VARN_SharedMemory memory;
  if (VARN_OpenSharedMemory(static_cast<uint32_t>(p.sharedKey), static_cast<uint32_t>(p.size), &memory) != 1)
    return nullptr;
  FILE* out = createExchangeFile(p.sharedKey);
  // True only when the whole block reached the stream, for example 100 bytes written out of 100.
  bool written = out && std::fwrite(memory.address, 1, static_cast<size_t>(p.size), out) == static_cast<size_t>(p.size);
  // The close result counts too, since buffered bytes may reach the file only when it closes.
  if (out) written = std::fclose(out) == 0 && written;
  VARN_CloseSharedMemory(&memory);
  if (!written) return nullptr;
  // Any mode but read reopens the file truncated, so the target writes from an empty file;
  // dispatchCompletion later reads that file back into the requester's block and memory.
  return wrap(openExchangeFile(p.sharedKey, p.accessMode != TCLB_MODE_READ));
}

}  // namespace

OwnedPouch* newPouch() {
  // calloc leaves data, memory and the wire record zeroed; freePouch releases it with free to
  // match.
  auto* p = static_cast<OwnedPouch*>(std::calloc(1, sizeof(OwnedPouch)));
  if (!p) return nullptr;
  std::lock_guard<std::mutex> g(g_lock);
  g_owned.insert(p);
  return p;
}

OwnedPouch* ownedPouch(TCLB_Pouch* pouch) {
  std::lock_guard<std::mutex> g(g_lock);
  // The cast works because the pouch is OwnedPouch's first member, so both share one address; only
  // the address is compared, nothing is read through it.
  auto it = g_owned.find(reinterpret_cast<OwnedPouch*>(pouch));
  return it == g_owned.end() ? nullptr : *it;
}

void freePouch(OwnedPouch* pouch) {
  {
    std::lock_guard<std::mutex> g(g_lock);
    // Deregistered before the memory goes, so no other thread can find a freed pointer.
    g_owned.erase(pouch);
  }
  std::free(pouch);
}

bool validMode(int mode) {
  return mode == TCLB_MODE_READ || mode == TCLB_MODE_WRITE || mode == TCLB_MODE_WRITE4 || mode == TCLB_MODE_WRITE8 ||
         mode == TCLB_MODE_WRITE128;
}

}  // namespace collab

using collab::OwnedPouch;

extern "C" {

TCLB_Pouch* TCLB_OpenMemoryPouch(void* data, int size, int mode) {
  // A size of 0 passes, giving a pouch with an empty block.
  if (!data || size < 0) return nullptr;
  OwnedPouch* p = collab::newPouch();
  if (!p) return nullptr;
  int32_t key = collab::newSharedKey();
  // On failure the pouch is deregistered and freed, so nothing is left behind.
  if (VARN_CreateSharedMemory(static_cast<uint32_t>(key), static_cast<uint32_t>(size), &p->memory) != 1) {
    collab::freePouch(p);
    return nullptr;
  }
  // The caller's data is copied now; later changes to it do not reach the block.
  std::memcpy(p->memory.address, data, static_cast<size_t>(size));
  // Kept so that, used as an out-pouch, the target's data can be copied back into the caller's
  // memory.
  p->data = data;
  appmgr::Pouch& w = p->pouch.wire;
  appmgr::putAppId(w.ownerAppId, appmgrOwnAppId());
  w.size = size;
  w.accessMode = mode;
  // The data block's address means something in this process only, and a
  // pointer does not fit the record's 32 bits: the record says only that
  // there is one, the process keeps the address.
  w.ownerData = 1;
  // The key names both the shared block and the exchange file "<home>/system/pouch/<key>".
  w.sharedKey = key;
  w.kind = appmgr::kPouchMemory;
  return &p->pouch;
}

TCLB_Pouch* TCLB_OpenFilePouch(const char* path, int mode) {
  if (!path || !collab::validMode(mode)) return nullptr;
  char native[varn::kNativePathSize];
  if (!varn::resolveVirtualPath(path, native)) return nullptr;
  // A path whose length reaches the field's size would leave no room for its terminator, so it is
  // refused.
  if (std::strlen(native) >= sizeof(appmgr::Pouch::filePath)) return nullptr;
  // Proven to exist (a write pouch's file is made when missing), never truncated here.
  FILE* f = HsFopen(native, mode == TCLB_MODE_READ ? "rb" : "ab");
  if (!f) return nullptr;
  long length = collab::fileLength(f);
  std::fclose(f);
  OwnedPouch* p = collab::newPouch();
  if (!p) return nullptr;
  appmgr::Pouch& w = p->pouch.wire;
  appmgr::putAppId(w.ownerAppId, appmgrOwnAppId());
  appmgr::putText(w.filePath, native);
  // A failed tell or a length above INT32_MAX is recorded as -1.
  w.size = length < 0 || length > INT32_MAX ? -1 : static_cast<int32_t>(length);
  w.accessMode = mode;
  // -1 marks that the pouch has no shared block.
  w.sharedKey = -1;
  w.kind = appmgr::kPouchFile;
  return &p->pouch;
}

int TCLB_ClosePouch(TCLB_Pouch* pouch) {
  OwnedPouch* p = pouch ? collab::ownedPouch(pouch) : nullptr;
  if (!p) return VARN_ERR_INVALID;
  int result = VARN_FAILURE;
  // The block is closed only for a memory pouch made with one; any other pouch, a file pouch among
  // them, is still freed but returns VARN_FAILURE.
  if (p->pouch.wire.kind == appmgr::kPouchMemory && p->data && p->pouch.wire.sharedKey >= 1 && p->memory.address)
    result = VARN_CloseSharedMemory(&p->memory);
  collab::freePouch(p);
  return result;
}

int TCLB_PouchSetMime(TCLB_Pouch* pouch, const char* mime) {
  if (!pouch || !mime) return VARN_ERR_INVALID;
  // Works on any pouch pointer, owned or received, writing into its record directly.
  appmgr::putText(pouch->wire.mimeType, mime);
  return VARN_SUCCESS;
}

const char* TCLB_PouchGetMime(TCLB_Pouch* pouch) {
  if (!pouch) return nullptr;
  // The returned text lies inside the pouch itself and is valid only while the pouch is.
  return appmgr::endInside(pouch->wire.mimeType);
}

int TCLB_PouchAddReceiverApp(TCLB_Pouch* pouch, const char* appId) {
  if (!pouch || !appId) return VARN_ERR_INVALID;
  appmgr::putAppId(pouch->wire.receiverAppId, appId);
  return VARN_SUCCESS;
}

int TCLB_PouchSetAccessLevel(TCLB_Pouch* pouch, int level) {
  // Any level from 0 up is stored, but TCLB_PouchOpenStream refuses levels validMode rejects.
  if (!pouch || level < 0) return VARN_ERR_INVALID;
  pouch->wire.accessMode = level;
  return VARN_SUCCESS;
}

int TCLB_PouchGetAccessLevel(TCLB_Pouch* pouch) { return pouch ? pouch->wire.accessMode : VARN_ERR_INVALID; }

int TCLB_PouchGetSize(TCLB_Pouch* pouch) { return pouch ? pouch->wire.size : VARN_ERR_INVALID; }

TfsFileHandle* TCLB_PouchOpenStream(TCLB_Pouch* pouch) {
  if (!pouch || !collab::validMode(pouch->wire.accessMode)) return nullptr;
  appmgr::Pouch& w = pouch->wire;
  if (w.kind == appmgr::kPouchFile) {
    // The path is ended inside its field before use, since a received record's text may fill the
    // field.
    appmgr::endInside(w.filePath);
    // A write pouch's file is truncated here, unlike in TCLB_OpenFilePouch.
    FILE* f = HsFopen(w.filePath, w.accessMode == TCLB_MODE_READ ? "rb" : "wb");
    if (!f) {
      std::printf("can't open file %s\n", w.filePath);
      std::fflush(stdout);
      return nullptr;
    }
    long length = collab::fileLength(f);
    std::fseek(f, 0, SEEK_SET);
    // The size follows the file as it is opened, so a write pouch reports 0.
    w.size = length < 0 || length > INT32_MAX ? -1 : static_cast<int32_t>(length);
    return collab::wrap(f);
  }
  if (w.kind == appmgr::kPouchMemory && w.sharedKey > 0) return collab::memoryStream(pouch);
  return nullptr;
}

int TCLB_PouchCloseStream(TCLB_Pouch* pouch, TfsFileHandle* file) {
  if (!pouch || !file) return VARN_FAILURE;
  appmgr::Pouch& w = pouch->wire;
  if (w.kind != appmgr::kPouchFile && w.kind != appmgr::kPouchMemory) return VARN_FAILURE;
  std::fflush(file->stream);
  delete file;
  if (w.kind == appmgr::kPouchFile) {
    // After writing, the file's length is no longer known, so the size is reset to -1.
    w.size = -1;
  } else if (w.accessMode == TCLB_MODE_READ) {
    // Only the carrier of data read: nobody reads it again.
    collab::removeExchangeFile(w.sharedKey);
  }
  return VARN_SUCCESS;
}

}  // extern "C"
