// Maps the handset's shared region and keeps its heap, locks and process table.
#include "region.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "handset.h"

namespace hs {
namespace {

constexpr uint32_t kHeapFormat = 2;  // blocks know their owners
constexpr uint32_t kVersion = static_cast<uint32_t>(sizeof(RegionHeader)) + (kHeapFormat << 28);
constexpr uint32_t kBlockMagic = 0x424c4b31u;
constexpr uint32_t kAlign = 16;
constexpr int32_t kKeptBlock = -1;  // owner of a block that no process's end frees

// Blocks tile the heap: each starts with its size. A free block's second word
// is the offset of the next free block, always below the region's size; a
// used block's is the magic number. The tiling stays whole at every step of
// an allocation or a release, so a process that dies in one leaves a heap
// whose free list can be made again from the tiling.
struct FreeBlock {
  uint32_t size;
  uint32_t next;
};
struct UsedBlock {
  uint32_t size;
  uint32_t magic;
  // The process that allocated the block and one that shares it (a
  // receiver running a sent message): it goes when neither lives.
  int32_t ownerPid, sharerPid;
  uint64_t ownerStart, sharerStart;
};
static_assert(sizeof(UsedBlock) % kAlign == 0, "block header keeps user data aligned");

RegionHeader* g_region = nullptr;
std::once_flag g_once;

void initMutex(pthread_mutex_t* m) {
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  pthread_mutexattr_setpshared(&a, PTHREAD_PROCESS_SHARED);
  pthread_mutexattr_setrobust(&a, PTHREAD_MUTEX_ROBUST);
  pthread_mutex_init(m, &a);
  pthread_mutexattr_destroy(&a);
}

// `zeroed`: the region's file was just made, and a new file reads as zeros already; writing them would only
// fill the page cache with megabytes of them.
void initialize(RegionHeader* r, bool zeroed) {
  if (!zeroed) std::memset(r, 0, sizeof(RegionHeader));
  r->size = kRegionSize;
  initMutex(&r->lock);
  initMutex(&r->heapLock);
  r->heapStart = (sizeof(RegionHeader) + 4095u) & ~4095u;
  auto* first = static_cast<FreeBlock*>(at(r->heapStart));
  first->size = static_cast<uint32_t>(kRegionSize - r->heapStart);
  first->next = 0;
  r->heapFree = r->heapStart;
  r->nextWindow = 0;
  r->version = kVersion;
  __atomic_store_n(&r->magic, kRegionMagic, __ATOMIC_RELEASE);
}

void leaveHandset();
bool anyProcessAlive(RegionHeader* r);

void registerProcess(RegionHeader* r) {
  ProcIdentity me = self();
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  exe[n > 0 ? n : 0] = 0;
  char path[256] = "";
  if (HsHandsetPath(exe, path, sizeof path) != 0) {
    // A program outside the handset's file system shows its host name.
    const char* base = std::strrchr(exe, '/');
    std::snprintf(path, sizeof path, "%.200s", base ? base + 1 : exe);
  }
  lockRobust(&r->lock);  // the region is not published yet: no RegionLock here
  ProcessRec* slot = nullptr;
  for (auto& p : r->procs) {
    if (p.used && (p.id.pid == me.pid || !alive(p.id))) p.used = 0;
    if (!p.used && !slot) slot = &p;
  }
  if (slot) {
    slot->used = 1;
    slot->id = me;
    std::snprintf(slot->path, sizeof slot->path, "%s", path);
  }
  pthread_mutex_unlock(&r->lock);
}

void mapRegion() {
  const char* root = HsRoot();
  if (!root) return;
  std::string run = std::string(root) + "/run";
  mkdir(run.c_str(), 0700);
  std::string file = run + "/region";
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "handset: cannot open %s: %s\n", file.c_str(), std::strerror(errno));
    return;
  }
  flock(fd, LOCK_EX);
  struct stat st {};
  fstat(fd, &st);
  bool made = st.st_size == 0;
  if (static_cast<size_t>(st.st_size) < kRegionSize && ftruncate(fd, kRegionSize) != 0) {
    std::fprintf(stderr, "handset: cannot size %s: %s\n", file.c_str(), std::strerror(errno));
    close(fd);
    return;
  }
  void* p = mmap(reinterpret_cast<void*>(kRegionBase), kRegionSize, PROT_READ | PROT_WRITE,
                 MAP_SHARED | MAP_FIXED_NOREPLACE, fd, 0);
  if (p == MAP_FAILED || p != reinterpret_cast<void*>(kRegionBase)) {
    std::fprintf(stderr, "handset: cannot map the shared region at %#lx: %s\n",
                 static_cast<unsigned long>(kRegionBase), std::strerror(errno));
    if (p != MAP_FAILED) munmap(p, kRegionSize);
    flock(fd, LOCK_UN);
    close(fd);
    return;
  }
  auto* r = static_cast<RegionHeader*>(p);
  // A region that no live process uses starts afresh: whatever the ended
  // processes left in it (blocks, objects, registered messages) goes.
  if (r->magic != kRegionMagic || r->version != kVersion || !anyProcessAlive(r)) initialize(r, made);
  registerProcess(r);  // before the file lock goes: the next process sees this one alive
  flock(fd, LOCK_UN);
  close(fd);
  g_region = r;
  std::atexit(leaveHandset);
}

bool anyProcessAlive(RegionHeader* r) {
  for (const auto& p : r->procs)
    if (p.used && alive(p.id)) return true;
  return false;
}

void leaveHandset() {
  RegionHeader* r = g_region;
  if (!r) return;
  ProcIdentity me = self();
  RegionLock lock;
  for (auto& p : r->procs)
    if (p.used && p.id.pid == me.pid && p.id.start == me.start) p.used = 0;
}

}  // namespace

RegionHeader* region() {
  std::call_once(g_once, mapRegion);
  // Each process, once it has joined, returns what ended processes left.
  static std::atomic<bool> reclaimed{false};
  if (g_region && !reclaimed.exchange(true)) reclaim();
  return g_region;
}

void lockRobust(pthread_mutex_t* m) {
  int rc = pthread_mutex_lock(m);
  if (rc == EOWNERDEAD) pthread_mutex_consistent(m);
}

namespace {
thread_local int t_regionLocks = 0;  // this thread holds the region lock
}

RegionLock::RegionLock() : held_(false) {
  RegionHeader* r = region();
  if (r) {
    lockRobust(&r->lock);
    held_ = true;
    ++t_regionLocks;
  }
}

RegionLock::~RegionLock() {
  if (held_) {
    --t_regionLocks;
    pthread_mutex_unlock(&g_region->lock);
  }
}

namespace {

// Makes the free list again from the tiling: after a process died holding
// the heap's lock, the list may be half changed, the tiling is whole.
void rebuildFreeList(RegionHeader* r) {
  uint32_t* link = &r->heapFree;
  FreeBlock* last = nullptr;
  uint32_t lastOff = 0;
  for (uint32_t off = r->heapStart; off < kRegionSize;) {
    auto* b = static_cast<FreeBlock*>(at(off));
    uint32_t size = b->size;
    if (size < kAlign || size % kAlign || size > kRegionSize - off) break;  // a damaged heap: keep what was found
    if (b->next != kBlockMagic) {
      if (last && lastOff + last->size == off) {
        last->size += size;  // two free neighbours become one
      } else {
        *link = off;
        link = &b->next;
        last = b;
        lastOff = off;
      }
    }
    off += size;
  }
  *link = 0;
}

void lockHeap(RegionHeader* r) {
  int rc = pthread_mutex_lock(&r->heapLock);
  if (rc == EOWNERDEAD) {
    rebuildFreeList(r);
    pthread_mutex_consistent(&r->heapLock);
  }
}

// The header of the live block whose data starts at `p`, or null for any
// other address (one inside a table or a block, one freed already). Blocks
// tile the heap, so the walk from its start finds every block's header; a
// header made up inside a block's data is never reached. Holds heapLock.
UsedBlock* liveBlock(const RegionHeader* r, const void* p) {
  auto a = reinterpret_cast<uintptr_t>(p);
  if (a < kRegionBase + r->heapStart + sizeof(UsedBlock) || a >= kRegionBase + kRegionSize || a % kAlign) return nullptr;
  const uint32_t target = static_cast<uint32_t>(a - kRegionBase - sizeof(UsedBlock));
  uint32_t off = r->heapStart;
  while (off < target) {
    uint32_t size = static_cast<const FreeBlock*>(at(off))->size;  // used and free blocks alike start with it
    if (size < kAlign || size % kAlign || size > kRegionSize - off) return nullptr;  // a damaged heap
    off += size;
  }
  auto* u = static_cast<UsedBlock*>(at(target));
  return off == target && u->magic == kBlockMagic ? u : nullptr;
}

// Returns a live block to the free list, merged with free neighbours. Holds heapLock.
void freeLocked(RegionHeader* r, UsedBlock* u) {
  uint32_t off = offsetOf(u);
  uint32_t size = u->size;
  uint32_t prev = 0, cur = r->heapFree;
  while (cur && cur < off) {
    prev = cur;
    cur = static_cast<FreeBlock*>(at(cur))->next;
  }
  auto* b = reinterpret_cast<FreeBlock*>(u);
  b->next = cur;  // over the magic: from here on the block is free
  if (cur && off + size == cur) {  // merge with the following block
    auto* n = static_cast<FreeBlock*>(at(cur));
    b->next = n->next;
    b->size += n->size;
  }
  if (prev) {
    auto* pb = static_cast<FreeBlock*>(at(prev));
    if (prev + pb->size == off) {  // merge with the preceding block
      pb->next = b->next;
      pb->size += b->size;
    } else {
      pb->next = off;
    }
  } else {
    r->heapFree = off;
  }
}

}  // namespace

void* sharedAlloc(size_t bytes) {
  RegionHeader* r = region();
  if (!r || bytes == 0 || bytes > kRegionSize) return nullptr;
  uint32_t need = static_cast<uint32_t>((bytes + sizeof(UsedBlock) + kAlign - 1) & ~(size_t)(kAlign - 1));
  ProcIdentity me = self();
  for (int attempt = 0; attempt < 2; ++attempt) {
    lockHeap(r);
    uint32_t prev = 0, cur = r->heapFree;
    void* result = nullptr;
    while (cur) {
      auto* b = static_cast<FreeBlock*>(at(cur));
      if (b->size >= need) {
        uint32_t size = b->size, next = b->next, take = need;
        if (size - need >= 64) {
          auto* tail = static_cast<FreeBlock*>(at(cur + need));
          tail->size = size - need;
          tail->next = next;
          next = cur + need;
        } else {
          take = size;
        }
        // The owner is in the header before the block counts as used, and
        // the block is used before the list lets go of it: a process that
        // dies anywhere here leaves either a free block or one of its own.
        auto* u = static_cast<UsedBlock*>(at(cur));
        u->ownerPid = me.pid;
        u->ownerStart = me.start;
        u->sharerPid = 0;
        u->sharerStart = 0;
        __atomic_store_n(&u->magic, kBlockMagic, __ATOMIC_RELEASE);
        u->size = take;
        if (prev)
          static_cast<FreeBlock*>(at(prev))->next = next;
        else
          r->heapFree = next;
        result = u + 1;
        break;
      }
      prev = cur;
      cur = b->next;
    }
    pthread_mutex_unlock(&r->heapLock);
    if (result || attempt || t_regionLocks) return result;
    reclaim();  // full: what ended processes left may make room
  }
  return nullptr;
}

void sharedFree(void* p) {
  RegionHeader* r = region();
  if (!r || !p || !isShared(p)) return;
  lockHeap(r);
  if (auto* u = liveBlock(r, p)) freeLocked(r, u);  // else not a block of ours, or freed twice
  pthread_mutex_unlock(&r->heapLock);
}

void sharedShare(void* p, const ProcIdentity& sharer) {
  RegionHeader* r = region();
  if (!r || !p || !isShared(p)) return;
  lockHeap(r);
  if (auto* u = liveBlock(r, p)) u->sharerPid = sharer.pid, u->sharerStart = sharer.start;
  pthread_mutex_unlock(&r->heapLock);
}

void sharedKeep(void* p) {
  RegionHeader* r = region();
  if (!r || !p || !isShared(p)) return;
  lockHeap(r);
  if (auto* u = liveBlock(r, p)) u->ownerPid = kKeptBlock, u->sharerPid = 0;
  pthread_mutex_unlock(&r->heapLock);
}

size_t sharedFreeBytes() {
  RegionHeader* r = region();
  if (!r) return 0;
  size_t total = 0;
  lockHeap(r);
  for (uint32_t cur = r->heapFree; cur; cur = static_cast<FreeBlock*>(at(cur))->next)
    total += static_cast<FreeBlock*>(at(cur))->size;
  pthread_mutex_unlock(&r->heapLock);
  return total;
}

bool Liveness::operator()(const ProcIdentity& p) {
  if (p.pid <= 0) return false;
  for (const auto& k : known_)
    if (k.first.pid == p.pid && k.first.start == p.start) return k.second;
  bool live = alive(p);
  known_.emplace_back(p, live);
  return live;
}

void reclaim() {
  RegionHeader* r = region();
  if (!r) return;
  Liveness live;
  RegionLock lock;
  for (auto& p : r->procs)
    if (p.used && !live(p.id)) p.used = 0;
  reclaimObjectsLocked(r, live);
  reclaimQueuesLocked(r, live);
  // Mapped blocks belong to their objects, whoever made them.
  std::vector<uint32_t> mapped;
  for (const auto& o : r->objects)
    if (o.kind == kNamedMapping && o.block) mapped.push_back(o.block - static_cast<uint32_t>(sizeof(UsedBlock)));
  std::sort(mapped.begin(), mapped.end());
  lockHeap(r);
  std::vector<UsedBlock*> dead;
  for (uint32_t off = r->heapStart; off < kRegionSize;) {
    auto* u = static_cast<UsedBlock*>(at(off));
    if (u->size < kAlign || u->size % kAlign || u->size > kRegionSize - off) break;  // a damaged heap
    if (u->magic == kBlockMagic && u->ownerPid != kKeptBlock &&
        !std::binary_search(mapped.begin(), mapped.end(), off) && !live(ProcIdentity{u->ownerPid, u->ownerStart}) &&
        !live(ProcIdentity{u->sharerPid, u->sharerStart}))
      dead.push_back(u);
    off += u->size;
  }
  for (UsedBlock* u : dead) freeLocked(r, u);
  pthread_mutex_unlock(&r->heapLock);
}

bool isShared(const void* p, size_t bytes) {
  auto a = reinterpret_cast<uintptr_t>(p);
  return g_region && a >= kRegionBase && bytes <= kRegionSize && a - kRegionBase <= kRegionSize - bytes;
}

void futexWait(uint32_t* word, uint32_t expected, int timeoutMs) {
  struct timespec ts, *tp = nullptr;
  if (timeoutMs >= 0) {
    ts.tv_sec = timeoutMs / 1000;
    ts.tv_nsec = (timeoutMs % 1000) * 1000000L;
    tp = &ts;
  }
  syscall(SYS_futex, word, FUTEX_WAIT, expected, tp, nullptr, 0);
}

void futexWakeAll(uint32_t* word) { syscall(SYS_futex, word, FUTEX_WAKE, 0x7fffffff, nullptr, nullptr, 0); }

int gettid() { return static_cast<int>(syscall(SYS_gettid)); }

uint64_t processStart(int pid) {
  char path[64], buf[1024];
  std::snprintf(path, sizeof path, "/proc/%d/stat", pid);
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  ssize_t n = read(fd, buf, sizeof buf - 1);
  close(fd);
  if (n <= 0) return 0;
  buf[n] = 0;
  // Fields after the command name, which may hold blanks and parentheses.
  char* p = std::strrchr(buf, ')');
  if (!p) return 0;
  char state = p[2];
  if (state == 'Z' || state == 'X') return 0;  // ended, waiting to be reaped
  int field = 2;
  for (char* q = p + 1; *q; ++q) {
    if (*q == ' ') {
      ++field;
      if (field == 22) return std::strtoull(q + 1, nullptr, 10) + 1;
    }
  }
  return 0;
}

ProcIdentity self() {
  static thread_local int cachedPid = 0;
  static thread_local uint64_t cachedStart = 0;
  int pid = getpid();
  if (pid != cachedPid) {
    cachedPid = pid;
    cachedStart = processStart(pid);
  }
  return ProcIdentity{pid, cachedStart};
}

bool alive(const ProcIdentity& p) { return p.pid > 0 && processStart(p.pid) == p.start; }

bool threadAlive(const ProcIdentity& p, int tid) {
  if (!alive(p)) return false;
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%d/task/%d", p.pid, tid);
  return access(path, F_OK) == 0;
}

uint32_t ticks() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(ts.tv_sec * 1000ull + ts.tv_nsec / 1000000);
}

}  // namespace hs

extern "C" void* HsSharedAlloc(size_t bytes) { return hs::sharedAlloc(bytes); }
extern "C" void HsSharedFree(void* block) { hs::sharedFree(block); }
extern "C" size_t HsSharedSize(const void* block) {
  hs::RegionHeader* r = hs::region();
  if (!block || !r || !hs::isShared(block)) return 0;
  hs::lockHeap(r);
  const auto* u = hs::liveBlock(r, block);
  size_t size = u ? u->size - sizeof(hs::UsedBlock) : 0;
  pthread_mutex_unlock(&r->heapLock);
  return size;
}
extern "C" void HsSharedKeep(void* block) { hs::sharedKeep(block); }
extern "C" int HsIsShared(const void* address) { return hs::region() && hs::isShared(address) ? 1 : 0; }
