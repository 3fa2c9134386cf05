// Big-endian bit stream of the MP4 reader, over a memory buffer or a media resource, with the
// read cache used while the box tree is parsed, and the movie's file map.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class ResourceImpl;

// What the source filter library exports; everything else stays inside it.
#define M4_EXPORT __attribute__((visibility("default")))

enum M4Result : int {
  M4OK = 0,
  M4DescUnexpected = 2,
  M4BadParam = -10,
  M4OutOfMem = -11,
  M4Unsupported = -13,
  M4NoSuchTrack = -14,
  M4AtomSizeMismatch = -30,
  M4AtomBadSize = -32,
  M4UncompleteFile = -33,
  M4InvalidMP4File = -35,
  M4MissingEntry = -36,
  M4WrongOpenMode = -37,
  M4DescBadSize = -50,
  M4DescNotAllowed = -52,
  M4DescTooLarge = -55,
  M4DescReservedTag = -58,
};

enum M4StreamMode : uint32_t {
  M4StreamMemRead = 0,
  M4StreamMemWrite = 1,
  M4StreamResourceRead = 2,
  M4StreamMemWriteGrow = 5,
};

constexpr uint32_t kM4StagingSize = 102400;
constexpr uint32_t kM4CacheBlockSize = 10240;
constexpr int kM4CacheBlocks = 5;

struct M4CacheBlock {
  uint32_t index;
  uint32_t blockSize;
  int32_t start;  // -1: empty
  uint8_t* buffer;
};

struct M4ReadCache {
  M4CacheBlock blocks[kM4CacheBlocks];
};

struct M4Stream {
  uint64_t size;
  uint64_t position;
  ResourceImpl* resource;
  const uint8_t* buffer;
  uint32_t currentByte;
  uint32_t bitCount;
  uint32_t mode;
  uint8_t* staging;
  M4ReadCache* cache;
};

M4Stream* M4Stream_OpenMemory(const uint8_t* buffer, uint64_t size, uint32_t mode);
M4Stream* M4Stream_OpenResource(ResourceImpl* resource, uint32_t mode);
void M4Stream_Close(M4Stream* stream);
void M4Stream_EnableCache(M4Stream* stream, uint32_t blockSize);
void M4Stream_DisableCache(M4Stream* stream);

uint32_t M4Stream_ReadBit(M4Stream* stream);
uint32_t M4Stream_ReadBits(M4Stream* stream, uint32_t n);
uint64_t M4Stream_ReadBits64(M4Stream* stream, uint32_t n);
// Bytes read; a resource failure gives the resource's result (0 or negative). One call over a
// resource returns at most kM4StagingSize bytes.
int32_t M4Stream_ReadBytes(M4Stream* stream, uint8_t* destination, uint32_t count);
uint32_t M4Stream_Align(M4Stream* stream);
void M4Stream_Skip(M4Stream* stream, uint64_t count);
int M4Stream_Seek(M4Stream* stream, uint64_t offset);
uint32_t M4Stream_Peek(M4Stream* stream, uint32_t n, uint64_t distance);
uint64_t M4Stream_Available(const M4Stream* stream);
uint64_t M4Stream_GetSize(const M4Stream* stream);
uint64_t M4Stream_GetPosition(const M4Stream* stream);

// Small reads (samples) are served from a read-ahead window, so that reading samples in file
// order costs a memory copy rather than a source read each.
constexpr uint32_t kM4WindowSize = 65536;

struct M4FileMap {
  uint8_t kind;  // 1: a stream over the resource
  uint64_t currentOffset;
  uint8_t mode;
  M4Stream* stream;
  ResourceImpl* resource;
  std::vector<uint8_t> window;  // kM4WindowSize bytes once used
  uint64_t windowStart;
  uint32_t windowLength;
};

int M4FileMap_Open(ResourceImpl* resource, int mode, M4FileMap** out);
void M4FileMap_Close(M4FileMap* map);
// Reads until count bytes are in or the source fails; returns the bytes read (0 or negative when
// nothing could be read), and the map stays at the offset when fewer came back.
int64_t M4FileMap_ReadAt(M4FileMap* map, uint8_t* destination, uint64_t count, uint64_t offset);

// Zero-filled block of newLength holding the old block's first bytes; when the new block cannot
// be had the old one is kept and null returned.
void* M4Realloc(void* block, uint32_t oldLength, uint32_t newLength);
// The allocator behind M4Realloc (calloc); tests replace it to make an allocation fail.
extern void* (*M4Calloc)(size_t count, size_t size);
