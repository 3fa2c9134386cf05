// Codec porting layer on the host: the heap through malloc, code buffers through mmap and
// mprotect, the instruction cache synchronised after every write window.
#include "codec_port_layer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" {

void* CodecPort_Alloc(void* pool, uint32_t size) {
    if (pool != nullptr) return nullptr;
    return std::malloc(size);
}

void CodecPort_Free(void* pool, void* block) {
    if (pool != nullptr) return;
    std::free(block);
}

void* CodecPort_MemSet(void* address, int32_t value, uint32_t count) {
    return std::memset(address, value & 0xFF, count);
}

void* CodecPort_MemCopy(void* destination, const void* source, uint32_t count) {
    return std::memcpy(destination, source, count);
}

namespace {
// Protection changes work on whole pages: the window covers the pages holding the first n bytes.
size_t PageSpan(uint32_t count) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (static_cast<size_t>(count) + page - 1) / page * page;
}
}  // namespace

CodeBuffer* CodecPort_CodeBufferCreate(uint32_t size) {
    if (size == 0) return nullptr;
    auto* buffer = static_cast<CodeBuffer*>(std::malloc(sizeof(CodeBuffer)));
    if (buffer == nullptr) return nullptr;
    void* memory = mmap(nullptr, PageSpan(size), PROT_READ | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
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
