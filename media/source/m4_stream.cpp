/*
 * Reads big-endian bits and bytes from a caller's memory buffer or from a ResourceImpl, with a
 * file map that adds a read-ahead window over a resource stream. Resource reads land in a heap
 * staging buffer; with the cache enabled, reads shorter than one block come from up to five blocks
 * refilled from the resource. currentByte holds the byte being read bit by bit and bitCount the
 * bits already taken, 8 meaning aligned; skips, seeks and peeks align first. The map keeps
 * currentOffset in step with the stream so that reads in order need no seek.
 */
#include "m4_stream.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "resource_impl.h"

namespace {

bool isResource(const M4Stream* s) { return s->mode == M4StreamResourceRead; }

// Fills a block with up to its size of bytes from the offset.
int fillBlock(M4Stream* s, M4CacheBlock* b, uint32_t offset) {
  // The resource size is asked on every fill; zero or a negative value is returned as it is, and
  // an offset at or past the end gives 0.
  int64_t resSize = static_cast<int64_t>(s->resource->size());
  if (resSize <= 0) return static_cast<int>(resSize);
  int64_t left = resSize - offset;
  if (left <= 0) return 0;
  uint32_t n = left > kM4CacheBlockSize ? kM4CacheBlockSize : static_cast<uint32_t>(left);
  // The buffer is reallocated only when the size to read changes: for a 25000-byte resource, a
  // fill at 20480 wants 4520 bytes and drops a buffer of any other size.
  if (b->blockSize != n) {
    std::free(b->buffer);
    b->buffer = nullptr;
  }
  b->blockSize = n;
  if (!b->buffer) b->buffer = static_cast<uint8_t*>(std::malloc(n));
  int got = b->buffer ? s->resource->ReadAt(b->buffer, offset, n) : 0;
  // A failed fill frees the buffer and marks the block empty, so the next lookup can take it.
  if (got <= 0) {
    std::free(b->buffer);
    b->buffer = nullptr;
    b->start = -1;
    return got;
  }
  // A short read leaves only the bytes that came in usable.
  b->blockSize = static_cast<uint32_t>(got);
  b->start = static_cast<int32_t>(offset);
  return got;
}

// Takes the first block that is empty or whose range, end included, holds the offset, else block
// 0; a hit needs the whole request inside. A block at 10240 of 10240 bytes matches offset 15000,
// but a length of 8000 runs past 20480, so it is refilled from 15000.
int cachedRead(M4Stream* s, uint8_t* dst, uint32_t offset, uint32_t length) {
  M4ReadCache* c = s->cache;
  M4CacheBlock* use = &c->blocks[0];
  for (auto& b : c->blocks) {
    if (b.start < 0 || (static_cast<uint32_t>(b.start) <= offset &&
                        offset <= static_cast<uint64_t>(static_cast<uint32_t>(b.start)) + b.blockSize)) {
      use = &b;
      break;
    }
  }
  uint64_t end = use->start >= 0 ? static_cast<uint64_t>(static_cast<uint32_t>(use->start)) + use->blockSize : 0;
  bool hit = use->start >= 0 && static_cast<uint32_t>(use->start) <= offset && end >= uint64_t{offset} + length;
  if (!hit) {
    int got = fillBlock(s, use, offset);
    if (got <= 0) return got;
    // After a refill the copy is cut to what came in, so the caller may get fewer bytes than
    // asked.
    if (static_cast<uint32_t>(got) < length) length = static_cast<uint32_t>(got);
  }
  std::memcpy(dst, use->buffer + (offset - static_cast<uint32_t>(use->start)), length);
  return static_cast<int>(length);
}

// Reads from the resource into the staging buffer at the position.
int resourceRead(M4Stream* s, uint32_t length) {
  // Positions of 2^31 or more give -1, so every offset handed on fits the signed start of a cache
  // block.
  if (s->position >= 0x80000000u) return -1;
  uint32_t offset = static_cast<uint32_t>(s->position);
  // Reads of a full block's size or more skip the cache and go straight into staging.
  if (s->cache && length < kM4CacheBlockSize) return cachedRead(s, s->staging, offset, length);
  return s->resource->ReadAt(s->staging, offset, length);
}

uint32_t fetchByte(M4Stream* s) {
  // Past the end, or on a failed read, the byte is 0 and the position stays.
  if (s->position >= s->size) return 0;
  if (!isResource(s)) return s->buffer[s->position++];
  if (resourceRead(s, 1) <= 0) return 0;
  s->position++;
  return s->staging[0];
}

// bitCount 8 means no bits of currentByte remain unread.
bool aligned(const M4Stream* s) { return s->bitCount == 8; }

}  // namespace

M4Stream* M4Stream_OpenMemory(const uint8_t* buffer, uint64_t size, uint32_t mode) {
  // Only reading is built: nothing in the system writes boxes.
  if (size == 0 || mode != M4StreamMemRead || !buffer) return nullptr;
  // The value-initialised stream starts at position 0 with no cache; the caller's buffer is kept
  // by pointer, so it must outlive the stream.
  M4Stream* s = new (std::nothrow) M4Stream();
  if (!s) return nullptr;
  s->size = size;
  s->buffer = buffer;
  s->bitCount = 8;
  s->mode = mode;
  return s;
}

M4Stream* M4Stream_OpenResource(ResourceImpl* resource, uint32_t mode) {
  if (mode != M4StreamResourceRead || !resource) return nullptr;
  M4Stream* s = new (std::nothrow) M4Stream();
  if (!s) return nullptr;
  s->staging = static_cast<uint8_t*>(std::malloc(kM4StagingSize));
  if (!s->staging) {
    delete s;
    return nullptr;
  }
  // The size is taken once, here.
  s->size = resource->size();
  s->resource = resource;
  s->bitCount = 8;
  s->mode = mode;
  return s;
}

void M4Stream_Close(M4Stream* stream) {
  if (!stream) return;
  // The cache goes first so its block buffers are freed; the resource itself is left open.
  M4Stream_DisableCache(stream);
  std::free(stream->staging);
  delete stream;
}

void M4Stream_EnableCache(M4Stream* stream, uint32_t blockSize) {
  if (!stream || stream->cache) return;
  M4ReadCache* c = new (std::nothrow) M4ReadCache();
  if (!c) return;
  // Every block starts empty, with start -1 and no buffer; each fill replaces blockSize with the
  // bytes it got. A second enable is ignored.
  for (int i = 0; i < kM4CacheBlocks; ++i) c->blocks[i] = {static_cast<uint32_t>(i), blockSize, -1, nullptr};
  stream->cache = c;
}

void M4Stream_DisableCache(M4Stream* stream) {
  if (!stream || !stream->cache) return;
  for (auto& b : stream->cache->blocks) std::free(b.buffer);
  delete stream->cache;
  stream->cache = nullptr;
}

uint32_t M4Stream_ReadBit(M4Stream* s) {
  // A new byte is fetched once all eight bits are taken.
  if (s->bitCount >= 8) {
    s->currentByte = fetchByte(s);
    s->bitCount = 0;
  }
  // Shifting left moves the next bit into bit 8, so bits come out most significant first: 0xA0
  // gives 1, 0, 1, 0.
  s->currentByte <<= 1;
  s->bitCount++;
  return (s->currentByte >> 8) & 1;
}

uint32_t M4Stream_ReadBits(M4Stream* s, uint32_t n) {
  // Whole bytes on an aligned stream are read in one go and assembled big-endian; bytes the stream
  // could not supply stay 0.
  if (aligned(s) && (n == 8 || n == 16 || n == 24 || n == 32)) {
    uint8_t bytes[4] = {0, 0, 0, 0};
    M4Stream_ReadBytes(s, bytes, n / 8);
    uint32_t v = 0;
    for (uint32_t i = 0; i < n / 8; ++i) v = (v << 8) | bytes[i];
    return v;
  }
  uint32_t v = 0;
  // Other widths go bit by bit, at most 32.
  for (uint32_t i = 0; i < n && i < 32; ++i) v = (v << 1) | M4Stream_ReadBit(s);
  return v;
}

uint64_t M4Stream_ReadBits64(M4Stream* s, uint32_t n) {
  if (aligned(s) && n == 64) {
    // High word first.
    uint64_t high = M4Stream_ReadBits(s, 32);
    return (high << 32) | M4Stream_ReadBits(s, 32);
  }
  uint64_t v = 0;
  for (uint32_t i = 0; i < n && i < 64; ++i) v = (v << 1) | M4Stream_ReadBit(s);
  return v;
}

int32_t M4Stream_ReadBytes(M4Stream* s, uint8_t* destination, uint32_t count) {
  if (!s || !destination) return 0;
  // The count is cut to the bytes left before the end; nothing left gives 0.
  uint64_t left = s->position >= s->size ? 0 : s->size - s->position;
  if (count > left) count = static_cast<uint32_t>(left);
  if (count == 0) return 0;
  if (!aligned(s)) {
    // Unaligned byte reads go through the bit reader one byte at a time.
    for (uint32_t i = 0; i < count; ++i) destination[i] = static_cast<uint8_t>(M4Stream_ReadBits(s, 8));
    return static_cast<int32_t>(count);
  }
  if (!isResource(s)) {
    std::memcpy(destination, s->buffer + s->position, count);
    s->position += count;
    return static_cast<int32_t>(count);
  }
  // A resource read returns at most one staging buffer.
  if (count > kM4StagingSize) count = kM4StagingSize;
  int got = resourceRead(s, count);
  if (got <= 0) return got;
  // A resource that reports more than asked is held to the count.
  if (static_cast<uint32_t>(got) > count) got = static_cast<int>(count);
  std::memcpy(destination, s->staging, static_cast<size_t>(got));
  s->position += static_cast<uint32_t>(got);
  return got;
}

uint32_t M4Stream_Align(M4Stream* s) {
  // Drops the unread bits of the current byte and returns how many; 0 when already aligned.
  if (s->bitCount >= 8) return 0;
  uint32_t n = 8 - s->bitCount;
  M4Stream_ReadBits(s, n);
  return n;
}

void M4Stream_Skip(M4Stream* s, uint64_t count) {
  M4Stream_Align(s);
  // Saturates instead of wrapping; a position beyond the size makes later reads return nothing.
  s->position = count > UINT64_MAX - s->position ? UINT64_MAX : s->position + count;
}

int M4Stream_Seek(M4Stream* s, uint64_t offset) {
  if (!s || offset > s->size) return M4BadParam;
  M4Stream_Align(s);
  // A memory stream cannot seek to its very end; a resource stream can.
  if (!isResource(s) && offset == s->size) return M4BadParam;
  s->position = offset;
  // Clearing the bit state leaves the stream aligned at the new offset.
  s->currentByte = 0;
  s->bitCount = 8;
  return M4OK;
}

uint32_t M4Stream_Peek(M4Stream* s, uint32_t n, uint64_t distance) {
  if (n == 0) return 0;
  // Resource offsets are 32-bit, so a distance of 2^32 or more gives 0.
  if (isResource(s) && distance >= (1ull << 32)) return 0;
  M4Stream_Align(s);
  // Both tests stay within size, so position plus distance cannot overflow and ends at or before
  // the end.
  if (distance > s->size || s->position > s->size - distance) return 0;
  uint64_t position = s->position;
  uint32_t current = s->currentByte, bits = s->bitCount;
  s->position += distance;
  uint32_t v = M4Stream_ReadBits(s, n);
  // Position and bit state are put back, but the alignment done first stays.
  s->position = position;
  s->currentByte = current;
  s->bitCount = bits;
  return v;
}

uint64_t M4Stream_Available(const M4Stream* s) { return s->position >= s->size ? 0 : s->size - s->position; }
uint64_t M4Stream_GetSize(const M4Stream* s) { return s->size; }
uint64_t M4Stream_GetPosition(const M4Stream* s) { return s->position; }

int M4FileMap_Open(ResourceImpl* resource, int mode, M4FileMap** out) {
  if (!out) return M4BadParam;
  *out = nullptr;
  // Only mode 4 is accepted; kind 1 marks the map as one M4FileMap_Close will close.
  if (mode != 4 || !resource) return M4Unsupported;
  M4Stream* s = M4Stream_OpenResource(resource, M4StreamResourceRead);
  if (!s) return M4Unsupported;
  M4FileMap* map = new (std::nothrow) M4FileMap();
  if (!map) {
    M4Stream_Close(s);
    return M4Unsupported;
  }
  map->kind = 1;
  map->mode = 1;
  map->stream = s;
  map->resource = resource;
  *out = map;
  return M4OK;
}

void M4FileMap_Close(M4FileMap* map) {
  // The resource is not closed here; it stays with its owner.
  if (!map || map->kind != 1) return;
  M4Stream_Close(map->stream);
  delete map;
}

namespace {

int64_t readDirect(M4FileMap* map, uint8_t* destination, uint64_t count, uint64_t offset) {
  M4Stream* s = map->stream;
  // An offset past the end reads nothing.
  if (offset > M4Stream_GetSize(s)) return 0;
  // A seek happens only when the stream is not already at the offset, so reads that follow each
  // other skip it.
  if (offset != map->currentOffset || M4Stream_GetPosition(s) != offset) {
    if (M4Stream_Seek(s, offset) != M4OK) return 0;
    map->currentOffset = offset;
  }
  // One stream read is cut at the staging size: read on until the whole count is in.
  uint64_t done = 0;
  int32_t last = 0;
  while (done < count) {
    uint64_t want = count - done;
    last = M4Stream_ReadBytes(s, destination + done, want > kM4StagingSize ? kM4StagingSize : static_cast<uint32_t>(want));
    if (last <= 0) break;
    done += static_cast<uint32_t>(last);
  }
  if (done < count) {
    // After a short read the stream goes back to the starting offset; the result is the bytes read
    // or, when none, the last stream result.
    M4Stream_Seek(s, map->currentOffset);
    return done > 0 ? static_cast<int64_t>(done) : last;
  }
  // Only a complete read moves currentOffset on.
  map->currentOffset += done;
  return static_cast<int64_t>(done);
}

}  // namespace

int64_t M4FileMap_ReadAt(M4FileMap* map, uint8_t* destination, uint64_t count, uint64_t offset) {
  if (!map || !destination || map->kind != 1) return 0;
  // Empty requests and those over 16384 bytes bypass the window.
  if (count == 0 || count > kM4WindowSize / 4) return readDirect(map, destination, count, offset);
  // The request fits when it starts inside the window and does not run past its end; the
  // subtractions are reached only once offset >= windowStart.
  auto inWindow = [map, count, offset] {
    return offset >= map->windowStart && offset - map->windowStart <= map->windowLength &&
           count <= map->windowLength - (offset - map->windowStart);
  };
  if (map->window.empty() || !inWindow()) {
    if (map->window.empty()) map->window.resize(kM4WindowSize);
    uint64_t size = M4Stream_GetSize(map->stream);
    // The window is filled from the requested offset, up to 65536 bytes or the end of the
    // resource: with a 100000-byte resource, offset 90000 fills 10000 bytes.
    uint64_t want = offset < size ? size - offset : 0;
    if (want > kM4WindowSize) want = kM4WindowSize;
    int64_t got = want ? readDirect(map, map->window.data(), want, offset) : 0;
    map->windowStart = offset;
    map->windowLength = got > 0 ? static_cast<uint32_t>(got) : 0;
    // A short window (the source failed, or the data ends): the caller gets the direct answer.
    if (!inWindow()) return readDirect(map, destination, count, offset);
  }
  // The request lies inside the window, so it is copied from the window at its distance from
  // windowStart.
  std::memcpy(destination, map->window.data() + (offset - map->windowStart), count);
  return static_cast<int64_t>(count);
}

void* (*M4Calloc)(size_t count, size_t size) = std::calloc;

void* M4Realloc(void* block, uint32_t oldLength, uint32_t newLength) {
  // A zero length still gets a one-byte block, so a non-null result means the allocation worked.
  void* fresh = M4Calloc(newLength ? newLength : 1, 1);
  if (!fresh) return nullptr;
  // The copy takes the shorter length, so shrinking keeps the first newLength bytes.
  if (block) std::memcpy(fresh, block, oldLength < newLength ? oldLength : newLength);
  std::free(block);
  return fresh;
}
