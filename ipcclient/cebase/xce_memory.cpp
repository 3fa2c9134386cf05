// Shared memory, error reporting and the small memory and text helpers of the run-time.
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "cebase.h"
#include "handset.h"

namespace {

// The tag lies in the last aligned word of the block's room, past the caller's bytes.
constexpr int kTagRoom = 16;
constexpr uint32_t kTagMagic = 0x58534842u;
static_assert(sizeof(std::atomic<uint64_t>) == 8 && std::atomic<uint64_t>::is_always_lock_free,
              "the tag is one lock-free word shared between processes");

void* blockAt(int block) {
  void* p = block > 0 ? reinterpret_cast<void*>(static_cast<uintptr_t>(block)) : nullptr;
  return p && HsIsShared(p) ? p : nullptr;
}

std::atomic<uint64_t>* tagOf(void* block) {
  size_t room = HsSharedSize(block);
  if (room < static_cast<size_t>(kTagRoom)) return nullptr;
  uintptr_t at = (reinterpret_cast<uintptr_t>(block) + room - 8) & ~uintptr_t{7};
  return reinterpret_cast<std::atomic<uint64_t>*>(at);
}

// Unique enough across the processes of a handset: the process id mixed with a count, never 0.
uint32_t nextSerial() {
  static std::atomic<uint32_t> count{0};
  uint32_t serial = (static_cast<uint32_t>(getpid()) * 2654435761u) ^ (++count * 40503u);
  return serial ? serial : 1;
}

}  // namespace

extern "C" {

int allocsharedmemory(int size) {
  if (size <= 0 || size > 0x7fffffff - kTagRoom) return -1;
  void* block = HsSharedAlloc(static_cast<size_t>(size) + kTagRoom);
  if (!block) return -1;
  uintptr_t address = reinterpret_cast<uintptr_t>(block);
  // Blocks travel as ints: only the shared region's low addresses may be handed out.
  std::atomic<uint64_t>* tag = tagOf(block);
  if (address > 0x7fffffffu || !tag) {
    HsSharedFree(block);
    return -1;
  }
  std::memset(block, 0, static_cast<size_t>(size));
  tag->store(uint64_t{kTagMagic} << 32 | nextSerial(), std::memory_order_release);
  return static_cast<int>(address);
}

void freesharedmemory(int block) {
  void* p = blockAt(block);
  if (!p || !HsSharedSize(p)) return;
  std::atomic<uint64_t>* tag = tagOf(p);
  uint64_t seen = tag ? tag->load(std::memory_order_acquire) : 0;
  if (seen >> 32 == kTagMagic) {
    // Another process may be freeing it too: only the one that takes the tag frees.
    if (tag->compare_exchange_strong(seen, 0)) HsSharedFree(p);
    return;
  }
  HsSharedFree(p);  // a block the region handed out directly
}

uint32_t xcesharedtag(int block) {
  void* p = blockAt(block);
  std::atomic<uint64_t>* tag = p && HsSharedSize(p) ? tagOf(p) : nullptr;
  uint64_t seen = tag ? tag->load(std::memory_order_acquire) : 0;
  return seen >> 32 == kTagMagic ? static_cast<uint32_t>(seen) : 0;
}

int xcefreesharedtagged(int block, uint32_t serial) {
  void* p = blockAt(block);
  std::atomic<uint64_t>* tag = p && serial && HsSharedSize(p) ? tagOf(p) : nullptr;
  uint64_t expected = uint64_t{kTagMagic} << 32 | serial;
  if (!tag || !tag->compare_exchange_strong(expected, 0)) return 0;
  HsSharedFree(p);
  return 1;
}

int xceerrno(void) { return errno; }

const char* xcestrerror(int error) { return std::strerror(error); }

void ShowErrorCode(const char* format, ...) {
  if (!format) return;
  va_list ap;
  va_start(ap, format);
  std::vprintf(format, ap);
  va_end(ap);
  std::fflush(stdout);
}

int xcesprintf(char* buffer, const char* format, ...) {
  if (!buffer || !format) return -1;
  va_list ap;
  va_start(ap, format);
  int n = std::vsprintf(buffer, format, ap);
  va_end(ap);
  return n;
}

void xcebzero(void* buffer, size_t size) {
  if (buffer) std::memset(buffer, 0, size);
}

void XCEZeroMemory(void* buffer, size_t size) { xcebzero(buffer, size); }

}  // extern "C"
