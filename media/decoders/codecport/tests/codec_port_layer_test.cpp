// The porting layer: heap and local-memory wrappers, byte functions, the memory status, the
// first-fit pool's layout, splitting and merging, and the write windows of code buffers.
#include "codec_port_layer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "handset_testkit.h"

namespace {

CodecPortPoolHeader* HeaderOf(void* payload) {
    return reinterpret_cast<CodecPortPoolHeader*>(static_cast<uint8_t*>(payload) - sizeof(CodecPortPoolHeader));
}

// The payload sizes of a pool's blocks, negative for blocks in use, up to the end header.
std::vector<int32_t> Blocks(void* pool) {
    std::vector<int32_t> sizes;
    auto* h = static_cast<CodecPortPoolHeader*>(pool);
    while (h->size != -1) {
        sizes.push_back(h->inUse ? -h->size : h->size);
        h = reinterpret_cast<CodecPortPoolHeader*>(reinterpret_cast<uint8_t*>(h) + 8 + h->size);
    }
    return sizes;
}

// A pool whose first block has a payload of exactly `payload` bytes.
struct Pool {
    explicit Pool(uint32_t payload) : memory(payload / 4 + 4) {
        pool = CodecPort_PoolInit(memory.data(), payload + 16);
    }
    std::vector<uint32_t> memory;  // word-aligned
    void* pool;
};

}  // namespace

TEST(CodecPortLayer, HeapLocalMemoryAndByteFunctions) {
    auto* block = static_cast<uint8_t*>(CodecPort_Alloc(nullptr, 16));
    ASSERT_NE(block, nullptr);
    CodecPort_MemSet(block, 0x1FF, 16);  // only the low 8 bits of the value count
    for (int i = 0; i < 16; ++i) EXPECT_EQ(block[i], 0xFF);
    const uint8_t bytes[4] = {1, 2, 3, 4};
    CodecPort_MemCopy(block + 2, bytes, 4);
    EXPECT_EQ(0, CodecPort_MemCompare(block + 2, bytes, 4));
    EXPECT_LT(CodecPort_MemCompare(bytes, block + 3, 2), 0);
    EXPECT_GT(CodecPort_MemCompare(block + 3, bytes, 2), 0);
    CodecPort_MemMove(block + 3, block + 2, 4);  // overlapping
    const uint8_t moved[5] = {1, 1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(block + 2, moved, 5));
    block = static_cast<uint8_t*>(CodecPort_Realloc(nullptr, block, 64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[6], 4);
    CodecPort_Free(nullptr, block);
    CodecPort_Free(nullptr, CodecPort_Alloc(nullptr, 0));  // as the heap's own allocation of 0 bytes

    void* handle = CodecPort_HandleAlloc(nullptr, 8);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(CodecPort_HandleLock(nullptr, handle), handle);
    std::memcpy(handle, "abcdefgh", 8);
    handle = CodecPort_HandleRealloc(nullptr, handle, 4096);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(0, std::memcmp(handle, "abcdefgh", 8));
    EXPECT_EQ(CodecPort_HandleUnlock(handle), handle);
    CodecPort_HandleFree(nullptr, handle);
}

TEST(CodecPortLayer, MemoryStatusIsTheHandsetsInUseAndFree) {
    hs_test::makeRoot();
    ASSERT_EQ(hs_test::ctl("profile set memory.total 100000000"), 0);
    ASSERT_EQ(hs_test::ctl("profile set memory.available 40000000"), 0);
    CodecPortMemoryStatus status{};
    EXPECT_EQ(CodecPort_MemoryStatus(&status, 0, 0, 0), 1);
    // The handset reports 32 MiB of virtual memory, all of it available.
    EXPECT_EQ(status.inUse, 60000000u);
    EXPECT_EQ(status.free, 40000000u + (32u << 20));
}

TEST(CodecPortLayer, PoolLayout) {
    uint32_t memory[32];
    EXPECT_EQ(CodecPort_PoolInit(nullptr, 64), nullptr);
    EXPECT_EQ(CodecPort_PoolInit(memory, 16), nullptr);  // room for the two headers only
    EXPECT_EQ(CodecPort_PoolInit(reinterpret_cast<uint8_t*>(memory) + 1, 19), nullptr);  // 16 once aligned
    void* pool = CodecPort_PoolInit(memory, 64);
    ASSERT_EQ(pool, memory);
    EXPECT_EQ(Blocks(pool), std::vector<int32_t>{48});
    EXPECT_EQ(reinterpret_cast<int32_t*>(memory)[14], -1);  // the end header fills the last 8 bytes
    // An unaligned start moves to the next word and loses the bytes before it.
    pool = CodecPort_PoolInit(reinterpret_cast<uint8_t*>(memory) + 1, 67);
    ASSERT_EQ(pool, memory + 1);
    EXPECT_EQ(Blocks(pool), std::vector<int32_t>{48});
    EXPECT_EQ(CodecPort_PoolDone(pool), pool);
}

TEST(CodecPortLayer, PoolSplitsOnlyWhenTheRestHoldsABlock) {
    struct Case {
        uint32_t request;
        std::vector<int32_t> after;
    } cases[] = {
        {10, {-12, 236}},  // 12 bytes taken, the rest split off behind its header
        {220, {-256}},     // only 28 bytes would remain after a header: the whole block
        {252, {-256}},     // the remainder is negative: never split into a bogus header
        {256, {-256}},
        {216, {-216, 32}},  // exactly the smallest block worth splitting
        {257, {256}},       // too large: nothing taken
    };
    for (const Case& c : cases) {
        Pool p(256);
        ASSERT_NE(p.pool, nullptr);
        void* block = CodecPort_PoolAlloc(p.pool, c.request);
        EXPECT_EQ(Blocks(p.pool), c.after) << c.request;
        if (block) {
            EXPECT_EQ(HeaderOf(block), p.pool);
        }
    }
    Pool p(256);
    EXPECT_EQ(CodecPort_PoolAlloc(p.pool, 0), nullptr);
    EXPECT_EQ(CodecPort_PoolAlloc(nullptr, 4), nullptr);
    EXPECT_EQ(CodecPort_PoolAlloc(p.pool, 0xFFFFFFFFu), nullptr);
}

TEST(CodecPortLayer, PoolMergesFreedNeighboursInEitherOrder) {
    for (bool firstFirst : {true, false}) {
        Pool p(256);
        void* a = CodecPort_Alloc(p.pool, 40);
        void* b = CodecPort_Alloc(p.pool, 60);
        void* c = CodecPort_Alloc(p.pool, 20);
        ASSERT_TRUE(a && b && c);
        EXPECT_EQ(Blocks(p.pool), (std::vector<int32_t>{-40, -60, -20, 112}));
        CodecPort_Free(p.pool, firstFirst ? a : b);
        CodecPort_Free(p.pool, firstFirst ? b : a);
        EXPECT_EQ(Blocks(p.pool), (std::vector<int32_t>{108, -20, 112})) << firstFirst;
        // First fit: the merged block serves the next request that fits it.
        EXPECT_EQ(CodecPort_PoolAlloc(p.pool, 100), a);
        CodecPort_PoolFree(p.pool, static_cast<uint8_t*>(c) + 4);  // not a block: ignored
        CodecPort_PoolFree(p.pool, nullptr);
        EXPECT_EQ(Blocks(p.pool)[2], 112);
        CodecPort_Free(p.pool, c);  // merges with the free tail, not with the used block before it
        EXPECT_EQ(Blocks(p.pool), (std::vector<int32_t>{-108, 140}));
        CodecPort_Free(p.pool, a);
        EXPECT_EQ(Blocks(p.pool), std::vector<int32_t>{256});
    }
}

TEST(CodecPortLayer, CodeBufferWriteWindow) {
    EXPECT_EQ(CodecPort_CodeBufferCreate(0), nullptr);
    CodeBuffer* buffer = CodecPort_CodeBufferCreate(100);
    ASSERT_NE(buffer, nullptr);
    ASSERT_NE(buffer->base, nullptr);
    // A 32-bit address word holds the buffer, end included.
    EXPECT_LE(reinterpret_cast<uintptr_t>(buffer->base) + buffer->size, uintptr_t{1} << 32);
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

// Writing outside a window faults: the memory is read-only and executable then.
TEST(CodecPortLayerDeathTest, CodeBufferIsReadOnlyOutsideTheWindow) {
    CodeBuffer* buffer = CodecPort_CodeBufferCreate(16);
    ASSERT_NE(buffer, nullptr);
    EXPECT_DEATH({ *reinterpret_cast<volatile uint8_t*>(buffer->base) = 1; }, "");
    CodecPort_CodeBufferFree(buffer);
}
