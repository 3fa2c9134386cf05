// Shared memory, error reporting and the small memory and text helpers of the run-time.
#include <cerrno>
#include <cstring>

#include "cebase.h"
#include "handset.h"

extern "C" {

int allocsharedmemory(int size) {
  if (size <= 0) return -1;
  void* block = HsSharedAlloc(static_cast<size_t>(size));
  if (!block) return -1;
  uintptr_t address = reinterpret_cast<uintptr_t>(block);
  // Blocks travel as ints: only the shared region's low addresses may be handed out.
  if (address > 0x7fffffffu) {
    HsSharedFree(block);
    return -1;
  }
  std::memset(block, 0, static_cast<size_t>(size));
  return static_cast<int>(address);
}

void freesharedmemory(int block) {
  if (block <= 0) return;
  void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(block));
  if (HsIsShared(p)) HsSharedFree(p);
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
