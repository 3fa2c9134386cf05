// The porting layer's heap wrappers and the write windows of code buffers.
#include "codec_port_layer.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(CodecPortLayer, HeapAndByteFunctions) {
    auto* block = static_cast<uint8_t*>(CodecPort_Alloc(nullptr, 16));
    ASSERT_NE(block, nullptr);
    CodecPort_MemSet(block, 0x1FF, 16);  // only the low 8 bits of the value count
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0xFF);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    CodecPort_MemCopy(block + 2, bytes, 4);
    EXPECT_EQ(0, std::memcmp(block + 2, bytes, 4));
    EXPECT_EQ(block[6], 0xFF);
    CodecPort_Free(nullptr, block);
    int pool = 0;
    EXPECT_EQ(CodecPort_Alloc(&pool, 16), nullptr);
}

TEST(CodecPortLayer, CodeBufferWriteWindow) {
    EXPECT_EQ(CodecPort_CodeBufferCreate(0), nullptr);
    CodeBuffer* buffer = CodecPort_CodeBufferCreate(100);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(buffer->base, nullptr);
    EXPECT_EQ(buffer->size, 100u);
    EXPECT_EQ(CodecPort_CodeBufferBeginWrite(buffer, 101), nullptr);  // larger than the buffer
    EXPECT_EQ(CodecPort_CodeBufferBeginWrite(nullptr, 4), nullptr);
    uint8_t* code = CodecPort_CodeBufferBeginWrite(buffer, 100);
    ASSERT_EQ(code, buffer->base);
    std::memset(code, 0xA5, 100);
    CodecPort_CodeBufferEndWrite(buffer, 100);
    EXPECT_EQ(buffer->base[99], 0xA5);  // still readable after the window closes
    CodecPort_CodeBufferFree(buffer);
    CodecPort_CodeBufferFree(nullptr);
}
