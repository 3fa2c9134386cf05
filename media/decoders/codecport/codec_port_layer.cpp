// Codec porting layer on the host: the heap and local memory through the C heap, a first-fit
// pool in caller memory, and code buffers through mmap and mprotect below 4 GiB, the
// instruction cache synchronised after every write window. The memory status lives in
// codec_port_status.cpp, the one part that asks the handset.
#include "codec_port_layer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" {

void* CodecPort_Alloc(void* pool, uint32_t size) {
    if (pool != nullptr) return CodecPort_PoolAlloc(pool, size);
    return std::malloc(size);
}

void* CodecPort_Realloc(void*, void* block, uint32_t size) { return std::realloc(block, size); }

void CodecPort_Free(void* pool, void* block) {
    if (pool != nullptr) {
        CodecPort_PoolFree(pool, block);
        return;
    }
    std::free(block);
}

// A fixed local-memory block is addressed by its handle; on this host that is the C heap.
void* CodecPort_HandleAlloc(void*, uint32_t size) { return std::malloc(size != 0 ? size : 1); }

void* CodecPort_HandleRealloc(void*, void* handle, uint32_t size) {
    return std::realloc(handle, size != 0 ? size : 1);
}

void CodecPort_HandleFree(void*, void* handle) { std::free(handle); }

void* CodecPort_HandleLock(void*, void* handle) { return handle; }

void* CodecPort_HandleUnlock(void* handle) { return handle; }

void* CodecPort_MemSet(void* address, int32_t value, uint32_t count) {
    return std::memset(address, value & 0xFF, count);
}

void* CodecPort_MemCopy(void* destination, const void* source, uint32_t count) {
    return std::memcpy(destination, source, count);
}

void* CodecPort_MemMove(void* destination, const void* source, uint32_t count) {
    return std::memmove(destination, source, count);
}

int32_t CodecPort_MemCompare(const void* a, const void* b, uint32_t count) { return std::memcmp(a, b, count); }

// ---- Pool ----
// Invariants: headers follow each other with no gap (next = header + 8 + size) from the first
// header at the pool reference to the end header; every size is a multiple of 4; after a free
// no two neighbouring blocks are both free. Sizes are compared as signed 64-bit values so that
// a remainder too small for a header never wraps into a large one.

namespace {
constexpr int64_t kHeader = sizeof(CodecPortPoolHeader);
constexpr int64_t kMinSplit = 32;  // the smallest remainder worth a block of its own

CodecPortPoolHeader* NextHeader(CodecPortPoolHeader* header) {
    return reinterpret_cast<CodecPortPoolHeader*>(reinterpret_cast<uint8_t*>(header) + kHeader + header->size);
}

uint8_t* Payload(CodecPortPoolHeader* header) { return reinterpret_cast<uint8_t*>(header) + kHeader; }
}  // namespace

void* CodecPort_PoolInit(void* memory, uint32_t size) {
    if (memory == nullptr) return nullptr;
    const uintptr_t m = reinterpret_cast<uintptr_t>(memory);
    const uintptr_t start = (m + 3) & ~uintptr_t{3};
    const int64_t usable = (static_cast<int64_t>(size) - static_cast<int64_t>(start - m)) & ~int64_t{3};
    const int64_t payload = usable - 2 * kHeader;
    if (payload <= 0) return nullptr;
    auto* first = reinterpret_cast<CodecPortPoolHeader*>(start);
    first->size = static_cast<int32_t>(payload);
    first->inUse = 0;
    CodecPortPoolHeader* end = NextHeader(first);
    end->size = -1;
    end->inUse = 0;
    return first;
}

void* CodecPort_PoolDone(void* pool) { return pool; }

void* CodecPort_PoolAlloc(void* pool, uint32_t size) {
    if (pool == nullptr || size == 0) return nullptr;
    const int64_t need = (static_cast<int64_t>(size) + 3) & ~int64_t{3};
    for (auto* h = static_cast<CodecPortPoolHeader*>(pool); h->size != -1; h = NextHeader(h)) {
        if (h->inUse != 0 || h->size < need) continue;
        const int64_t rest = h->size - need - kHeader;
        if (rest >= kMinSplit) {
            auto* split = reinterpret_cast<CodecPortPoolHeader*>(Payload(h) + need);
            split->size = static_cast<int32_t>(rest);
            split->inUse = 0;
            h->size = static_cast<int32_t>(need);
        }
        h->inUse = 1;
        return Payload(h);
    }
    return nullptr;
}

void CodecPort_PoolFree(void* pool, void* block) {
    if (pool == nullptr || block == nullptr) return;
    CodecPortPoolHeader* previous = nullptr;
    auto* h = static_cast<CodecPortPoolHeader*>(pool);
    while (h->size != -1 && Payload(h) != block) {
        previous = h;
        h = NextHeader(h);
    }
    if (h->size == -1) return;  // not a block of this pool
    h->inUse = 0;
    CodecPortPoolHeader* next = NextHeader(h);
    if (next->size != -1 && next->inUse == 0) h->size += next->size + static_cast<int32_t>(kHeader);
    if (previous != nullptr && previous->inUse == 0) previous->size += h->size + static_cast<int32_t>(kHeader);
}

// ---- Code buffers ----

namespace {
// Protection changes work on whole pages: the window covers the pages holding the first n bytes.
size_t PageSpan(uint32_t count) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (static_cast<size_t>(count) + page - 1) / page * page;
}

constexpr uintptr_t kFourGiB = uintptr_t{1} << 32;

// Fresh read-and-execute pages that end below 4 GiB, or null.
void* MapLow(size_t bytes) {
#if defined(__x86_64__) && defined(MAP_32BIT)
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
    if (memory != MAP_FAILED && reinterpret_cast<uintptr_t>(memory) + bytes <= kFourGiB) return memory;
    if (memory != MAP_FAILED) munmap(memory, bytes);
#endif
    // Elsewhere: ask for addresses in the low region one hint at a time.
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (uintptr_t hint = uintptr_t{1} << 30; hint + bytes <= kFourGiB; hint += uintptr_t{1} << 28) {
        void* memory = mmap(reinterpret_cast<void*>(hint / page * page), bytes, PROT_READ | PROT_EXEC,
                            MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) continue;
        if (reinterpret_cast<uintptr_t>(memory) + bytes <= kFourGiB) return memory;
        munmap(memory, bytes);
    }
    return nullptr;
}
}  // namespace

CodeBuffer* CodecPort_CodeBufferCreate(uint32_t size) {
    if (size == 0) return nullptr;
    auto* buffer = static_cast<CodeBuffer*>(std::malloc(sizeof(CodeBuffer)));
    if (buffer == nullptr) return nullptr;
    void* memory = MapLow(PageSpan(size));
    if (memory == nullptr) {
        std::free(buffer);
        return nullptr;
    }
    buffer->base = static_cast<uint8_t*>(memory);
    buffer->size = size;
    return buffer;
}

void CodecPort_CodeBufferFree(CodeBuffer* buffer) {
    if (buffer == nullptr) return;
    if (buffer->base != nullptr) munmap(buffer->base, PageSpan(buffer->size));
    std::free(buffer);
}

uint8_t* CodecPort_CodeBufferBeginWrite(CodeBuffer* buffer, uint32_t count) {
    if (buffer == nullptr || buffer->base == nullptr || count > buffer->size) return nullptr;
    if (count > 0 && mprotect(buffer->base, PageSpan(count), PROT_READ | PROT_WRITE) != 0) return nullptr;
    return buffer->base;
}

void CodecPort_CodeBufferEndWrite(CodeBuffer* buffer, uint32_t count) {
    if (buffer == nullptr || buffer->base == nullptr || count == 0 || count > buffer->size) return;
    mprotect(buffer->base, PageSpan(count), PROT_READ | PROT_EXEC);
    __builtin___clear_cache(reinterpret_cast<char*>(buffer->base), reinterpret_cast<char*>(buffer->base + count));
}

}  // extern "C"
