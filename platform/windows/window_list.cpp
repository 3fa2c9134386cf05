// The system-wide list of platform window objects.
//
// The head lies in a named mapping of the shared region, so every process
// sees the same list; objects are linked by their 32-bit shared addresses.
// Every change and every walk holds the named mutex, so a process never
// follows an object that another one is releasing. An object stays valid for
// its owner until the owner releases it: other processes release only objects
// whose process has gone (its native window went with it).
#include "window_list.h"

#include <cstring>
#include <mutex>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "cebase.h"
#include "handset.h"

namespace varn {

namespace {

struct ListHead {
  uint32_t first;
};

const WCHAR kListName[] = u"VARN.WindowList";
const WCHAR kLockName[] = u"VARN.WindowListLock";

struct Shared {
  ListHead* head = nullptr;
  HANDLE lock = nullptr;
};

Shared& shared() {
  static Shared s;
  static std::once_flag once;
  std::call_once(once, [] {
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(ListHead), kListName);
    if (mapping) s.head = static_cast<ListHead*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(ListHead)));
    s.lock = CreateMutexW(nullptr, FALSE, kLockName);
  });
  return s;
}

// Holds the list's mutex; a mutex left by a process that died is taken over.
class ListLock {
 public:
  ListLock() : lock_(shared().lock) {
    if (lock_) {
      DWORD rc = WaitForSingleObject(lock_, INFINITE);
      held_ = rc == WAIT_OBJECT_0 || rc == WAIT_ABANDONED;
    }
  }
  ~ListLock() {
    if (held_) ReleaseMutex(lock_);
  }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

 private:
  HANDLE lock_;
  bool held_ = false;
};

uint32_t addressOf(const WindowObject* object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }

WindowObject* objectAt(uint32_t address) { return reinterpret_cast<WindowObject*>(static_cast<uintptr_t>(address)); }

uint32_t self() { return static_cast<uint32_t>(GetCurrentProcessId()); }

// An object whose process has gone: its native window is gone too, or the
// handle now names a window of another process.
bool orphaned(const WindowObject* object) {
  if (object->owner == self()) return false;
  HWND hwnd = hwndOf(object->hwnd);
  DWORD pid = 0;
  return !IsWindow(hwnd) || (GetWindowThreadProcessId(hwnd, &pid), pid != object->owner);
}

// The link that points at `object` (the head or a predecessor's next); null
// when the object is not in the list. Called with the lock held.
uint32_t* linkTo(const WindowObject* object) {
  ListHead* head = shared().head;
  if (!head) return nullptr;
  uint32_t target = addressOf(object);
  for (uint32_t* link = &head->first; *link; link = &objectAt(*link)->next)
    if (*link == target) return link;
  return nullptr;
}

// The live object of a handle. Called with the lock held.
WindowObject* find(TWIN_Handle handle) {
  ListHead* head = shared().head;
  if (!head || !handle) return nullptr;
  for (uint32_t at = head->first; at; at = objectAt(at)->next) {
    WindowObject* o = objectAt(at);
    if (o->hwnd == handle && !orphaned(o)) return o;
  }
  return nullptr;
}

}  // namespace

WindowObject* newWindowObject() {
  WindowObject* object = nullptr;
  // A program started alone has no manager to ask (the request could only fail and say so).
  int block = TAPPC_getFD() >= 0 ? TAPPC_CreateSharedMemory(static_cast<int>(sizeof(WindowObject))) : -1;
  if (block > 0) object = reinterpret_cast<WindowObject*>(static_cast<uintptr_t>(static_cast<uint32_t>(block)));
  // Without the manager's block the object still goes to the shared region:
  // an object in this process's heap could not be followed by the others.
  if (!object) object = static_cast<WindowObject*>(HsSharedAlloc(sizeof(WindowObject)));
  if (!object) return nullptr;
  if (reinterpret_cast<uintptr_t>(object) > 0x7fffffffu) {
    HsSharedFree(object);
    return nullptr;
  }
  // The list links it for every process and frees it when its window has
  // gone: it outlives whichever process allocated it.
  HsSharedKeep(object);
  std::memset(object, 0, sizeof *object);
  object->owner = self();
  return object;
}

void freeWindowObject(WindowObject* object) {
  if (object) freesharedmemory(static_cast<int>(addressOf(object)));
}

bool linkWindow(WindowObject* object) {
  ListLock lock;
  ListHead* head = shared().head;
  if (!head) return false;
  object->next = 0;
  uint32_t* link = &head->first;
  while (*link) link = &objectAt(*link)->next;
  *link = addressOf(object);
  return true;
}

bool unlinkWindow(WindowObject* object) {
  ListLock lock;
  uint32_t* link = linkTo(object);
  if (!link) return false;
  *link = object->next;
  object->next = 0;
  return true;
}

WindowObject* ownWindow(TWIN_Handle handle) {
  ListLock lock;
  WindowObject* o = find(handle);
  return o && o->owner == self() ? o : nullptr;
}

WindowObject* lastOwnWindow() {
  ListLock lock;
  ListHead* head = shared().head;
  WindowObject* last = nullptr;
  if (!head) return nullptr;
  for (uint32_t at = head->first; at; at = objectAt(at)->next)
    if (objectAt(at)->owner == self()) last = objectAt(at);
  return last;
}

bool isListed(TWIN_Handle handle) {
  ListLock lock;
  return find(handle) != nullptr;
}

bool readWindow(TWIN_Handle handle, WindowObject* copy) {
  ListLock lock;
  WindowObject* o = find(handle);
  if (!o) return false;
  *copy = *o;
  return true;
}

int32_t nextWindow(TWIN_Handle handle) {
  ListLock lock;
  WindowObject* o = find(handle);
  if (!o) return -1;
  for (uint32_t at = o->next; at; at = objectAt(at)->next)
    if (!orphaned(objectAt(at))) return static_cast<int32_t>(objectAt(at)->hwnd);
  return -25;
}

int releaseOrphans() {
  ListLock lock;
  ListHead* head = shared().head;
  if (!head) return 0;
  int released = 0;
  for (uint32_t* link = &head->first; *link;) {
    WindowObject* o = objectAt(*link);
    if (!orphaned(o)) {
      link = &o->next;
      continue;
    }
    *link = o->next;
    freeWindowObject(o);
    ++released;
  }
  return released;
}

int windowObjectCount() {
  ListLock lock;
  ListHead* head = shared().head;
  int count = 0;
  for (uint32_t at = head ? head->first : 0; at; at = objectAt(at)->next) ++count;
  return count;
}

}  // namespace varn
