// Codec porting layer: the one place where decoding engines, decoder filters and the picture
// converter get memory from the system, including the executable buffers for generated code.
#pragma once

#include <cstdint>

extern "C" {

// System heap (pool null). A non-null pool is not supported by this build and gives null.
void* CodecPort_Alloc(void* pool, uint32_t size);
void CodecPort_Free(void* pool, void* block);

void* CodecPort_MemSet(void* address, int32_t value, uint32_t count);
void* CodecPort_MemCopy(void* destination, const void* source, uint32_t count);

// Executable memory for generated routines. Outside a begin/end write window the memory is
// read-only and executable; inside it, writable and not executable.
struct CodeBuffer {
    uint8_t* base;  // null when not obtained
    uint32_t size;  // bytes
};

CodeBuffer* CodecPort_CodeBufferCreate(uint32_t size);
void CodecPort_CodeBufferFree(CodeBuffer* buffer);
uint8_t* CodecPort_CodeBufferBeginWrite(CodeBuffer* buffer, uint32_t count);
void CodecPort_CodeBufferEndWrite(CodeBuffer* buffer, uint32_t count);

}  // extern "C"
