// The handset's shared region: one file mapped at the same low address in
// every process of a handset, holding the tables that processes share
// (windows, message queues, named objects, processes) and a small heap.
#pragma once
#include <pthread.h>
#include <sys/types.h>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "ce_types.h"

namespace hs {

constexpr uintptr_t kRegionBase = 0x40000000u;
constexpr size_t kRegionSize = 256u << 20;  // sparse: only touched pages use memory
constexpr uint32_t kRegionMagic = 0x48534531u;  // "HSE1"

constexpr int kMaxProcesses = 256;
constexpr int kMaxWindows = 2048;
constexpr int kMaxQueues = 128;
constexpr int kQueueCapacity = 512;
constexpr int kMaxNamed = 1024;
constexpr int kMaxAtoms = 128;
constexpr int kNameChars = 64;
constexpr int kClassChars = 64;
constexpr int kTitleChars = 128;
constexpr int kWindowExtra = 64;

// A process of the handset, known by its id and start time (ids are reused).
struct ProcIdentity {
  int32_t pid;
  uint64_t start;
};

struct ProcessRec {
  uint32_t used;
  ProcIdentity id;
  char path[256];  // handset path of its program
};

struct QueuedMsg {
  uint32_t hwnd;
  uint32_t message;
  uint64_t wParam;
  int64_t lParam;
  uint32_t time;
  int32_t x, y;
};

// A message sent to another thread: the sender waits on `done`. Who frees
// the block is settled under the region lock through `state`.
enum SentState : uint32_t {
  kSentQueued = 0,     // in the receiver's list
  kSentTaken = 1,      // the receiver runs it
  kSentAbandoned = 2,  // the sender gave up while the receiver ran it: the receiver frees it
};
struct SentMsg {
  uint32_t hwnd;
  uint32_t message;
  uint64_t wParam;
  int64_t lParam;
  int64_t result;
  uint32_t done;  // futex word: 1 answered, 2 the receiving thread ended without answering
  uint32_t next;  // offset of the next sent message in the queue's list
  ProcIdentity sender;
  uint32_t state;
};

struct Queue {
  uint32_t used;
  ProcIdentity owner;
  int32_t tid;
  uint32_t seq;  // futex word: bumped on every change
  uint32_t head, count;
  uint32_t sentHead, sentTail;  // offsets of SentMsg blocks
  uint32_t quit;
  int32_t quitCode;
  uint32_t paint;  // windows of this queue wait to be painted
  QueuedMsg ring[kQueueCapacity];
};

struct WindowRec {
  uint32_t used;
  uint32_t gen;
  ProcIdentity owner;
  int32_t tid;
  int32_t queue;  // index into queues
  char16_t cls[kClassChars];
  char16_t title[kTitleChars];
  uint32_t style, exStyle;
  int32_t x, y, w, h;
  uint32_t parent;
  uint32_t visible, enabled, dirty;
  // Orders windows, the highest on top (RegionHeader::activations): a top-level window when it last became the
  // foreground window, a child when it was made.
  uint32_t activated;
  uint64_t wndproc;   // valid in the owner process only
  uint64_t instance;  // valid in the owner process only
  int64_t userData;
  int64_t id;
  int64_t extra[kWindowExtra / 8];
};

enum NamedKind : uint32_t { kNamedFree = 0, kNamedEvent = 1, kNamedMutex = 2, kNamedSemaphore = 3, kNamedMapping = 4 };

// Events, mutexes, semaphores and mappings: shared objects, named or not.
struct SyncObject {
  uint32_t kind;
  uint32_t refs;
  char16_t name[kNameChars];
  // event: signaled, manual, count (its event data); mutex: owner + count; semaphore: count, max
  uint32_t signaled, manual;
  ProcIdentity owner;
  int32_t ownerTid;
  uint32_t recursion;
  int32_t count, maximum;
  uint32_t abandoned;
  // mapping
  uint32_t block;  // offset of the mapped block
  uint32_t size;
  // The processes holding handles to the object; it ends with the last one.
  struct Holder {
    ProcIdentity id;
    uint32_t handles;
  } holders[16];
};

// One registry write that changed a value, for the watchers of other processes.
constexpr int kRegistryLog = 256;
constexpr uint64_t kRegistryEveryValue = 0;  // the hash of an entry that stands for every value
struct RegistryChange {
  uint32_t seq;
  uint64_t hash;  // of the key's path and the value's name, lower case
  uint32_t present, type, size;
  uint8_t data[64];  // the new value when it fits
};

struct Atom {
  char16_t name[kNameChars];
};

struct RegionHeader {
  uint32_t magic;
  uint32_t version;
  uint64_t size;
  pthread_mutex_t lock;  // every table below
  pthread_mutex_t heapLock;
  uint32_t syncSeq;      // futex word: a waitable object changed
  uint32_t registrySeq;  // futex word: a registry value changed (see registryLog)
  uint32_t registryVersion;  // bumped on every write of the registry file
  uint64_t registryFile;     // identity of the registry file its watchers were told of
  uint32_t nextWindow;
  uint32_t foreground;
  uint32_t focus;
  uint8_t keys[256];  // key state: 0x80 while a key is down
  uint32_t capture;      // the window that takes every touch, 0 for none
  uint32_t penDown;      // 1 between a touch's down and up
  uint32_t allKeys;      // a program asked for every key (AllKeys)
  uint32_t activations;  // counts activations: orders the top-level windows
  uint32_t layout;       // bumped whenever a window is made, goes, moves, shows, hides or changes order
  uint32_t heapStart, heapFree;  // offsets; free list sorted by offset
  ProcessRec procs[kMaxProcesses];
  WindowRec windows[kMaxWindows];
  Queue queues[kMaxQueues];
  SyncObject objects[kMaxNamed];
  Atom atoms[kMaxAtoms];
  RegistryChange registryLog[kRegistryLog];
};

// The region of this process's handset, mapped on first use; null without a handset.
RegionHeader* region();

// Windows for the drawing and input services: a live window's record (null
// for no window or one whose program ended) and the topmost visible
// top-level window other than `except` (null when there is none).
WindowRec* windowOf(HWND hwnd);
HWND topWindow(HWND except);
// Where a window stands among its siblings (top-level windows: the topmost ones above the rest); the higher
// covers the lower.
uint64_t stackKey(const WindowRec& w);
bool isTopLevel(const WindowRec& w);
// The windows' places or order changed: what each may draw on is worked out again.
void layoutChanged();

// Offsets and addresses inside the region.
inline void* at(uint32_t offset) { return offset ? reinterpret_cast<void*>(kRegionBase + offset) : nullptr; }
inline uint32_t offsetOf(const void* p) {
  return p ? static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) - kRegionBase) : 0;
}
inline uint32_t addr32(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

// Blocks of the region's heap. A block belongs to the process that allocated
// it and goes when that process has ended (see reclaim), unless a second
// process shares it or it is kept.
void* sharedAlloc(size_t bytes);
void sharedFree(void* p);
void sharedShare(void* p, const ProcIdentity& sharer);
void sharedKeep(void* p);  // freed only by sharedFree
size_t sharedFreeBytes();
bool isShared(const void* p, size_t bytes = 1);

// Whether processes live, each looked up once: for walks over many records.
class Liveness {
 public:
  bool operator()(const ProcIdentity& p);

 private:
  std::vector<std::pair<ProcIdentity, bool>> known_;
};

// Returns what ended processes left: their records, objects no live process
// holds, their queues and the messages they sent, and blocks that no live
// process owns. Runs when a process joins and when the heap or the object
// table is full.
void reclaim();
// Its parts for the objects and the queues; they hold the region lock.
void reclaimObjectsLocked(RegionHeader* r, Liveness& live);
void reclaimQueuesLocked(RegionHeader* r, Liveness& live);

// The region's lock; a holder that died leaves it consistent again.
class RegionLock {
 public:
  RegionLock();
  ~RegionLock();
  RegionLock(const RegionLock&) = delete;
  RegionLock& operator=(const RegionLock&) = delete;
  bool held() const { return held_; }

 private:
  bool held_;
};

void lockRobust(pthread_mutex_t* m);

// Futex waits on a word of the region, shared between processes.
// Returns when the word differs from `expected`, on a wake, or after timeoutMs (-1: no limit).
void futexWait(uint32_t* word, uint32_t expected, int timeoutMs);
void futexWakeAll(uint32_t* word);
inline void bump(uint32_t* word) {
  __atomic_add_fetch(word, 1, __ATOMIC_SEQ_CST);
  futexWakeAll(word);
}

// This process and process liveness.
ProcIdentity self();
bool alive(const ProcIdentity& p);
bool threadAlive(const ProcIdentity& p, int tid);  // a thread of a live process
uint64_t processStart(int pid);  // 0 when the process does not exist
int gettid();

// Milliseconds since boot of the machine (the handset's tick count).
uint32_t ticks();

}  // namespace hs
