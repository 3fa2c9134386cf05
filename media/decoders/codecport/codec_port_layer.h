// Codec porting layer: the one place where decoding engines, decoder filters and the picture
// converter get memory from the system, including the executable buffers for generated code.
#pragma once

#include <cstdint>

extern "C" {

// System heap (pool null) or a first-fit pool laid out by CodecPort_PoolInit.
void* CodecPort_Alloc(void* pool, uint32_t size);
void* CodecPort_Realloc(void* context, void* block, uint32_t size);
void CodecPort_Free(void* pool, void* block);

// Local-memory blocks: a handle is the block's own address, so Lock hands it back unchanged.
void* CodecPort_HandleAlloc(void* context, uint32_t size);
void* CodecPort_HandleRealloc(void* context, void* handle, uint32_t size);
void CodecPort_HandleFree(void* context, void* handle);
void* CodecPort_HandleLock(void* context, void* handle);
void* CodecPort_HandleUnlock(void* handle);

void* CodecPort_MemSet(void* address, int32_t value, uint32_t count);  // low 8 bits of value
void* CodecPort_MemCopy(void* destination, const void* source, uint32_t count);
void* CodecPort_MemMove(void* destination, const void* source, uint32_t count);
int32_t CodecPort_MemCompare(const void* a, const void* b, uint32_t count);

// {memory in use, memory free} in bytes, from the system's memory status; the three further
// words are not used. Returns 1.
struct CodecPortMemoryStatus {
    uint32_t inUse;
    uint32_t free;
};
int32_t CodecPort_MemoryStatus(CodecPortMemoryStatus* status, uint32_t unused1, uint32_t unused2, uint32_t unused3);

// A pool in the caller's memory. Blocks are {payload size, in-use flag} headers (32-bit words)
// followed by their payload; a header of size -1 ends the pool. No lock: one thread at a time.
struct CodecPortPoolHeader {
    int32_t size;   // payload bytes, a multiple of 4; -1 marks the end
    int32_t inUse;  // 0 free, 1 used
};
void* CodecPort_PoolInit(void* memory, uint32_t size);
void* CodecPort_PoolDone(void* pool);
void* CodecPort_PoolAlloc(void* pool, uint32_t size);
void CodecPort_PoolFree(void* pool, void* block);

// Executable memory for generated routines, placed below 4 GiB so that a 32-bit address word
// holds it. Outside a begin/end write window the memory is read-only and executable; inside
// it, writable and not executable.
struct CodeBuffer {
    uint8_t* base;  // null when not obtained
    uint32_t size;  // bytes
};

CodeBuffer* CodecPort_CodeBufferCreate(uint32_t size);
void CodecPort_CodeBufferFree(CodeBuffer* buffer);
uint8_t* CodecPort_CodeBufferBeginWrite(CodeBuffer* buffer, uint32_t count);
void CodecPort_CodeBufferEndWrite(CodeBuffer* buffer, uint32_t count);

}  // extern "C"
