// Worked cases of the MP4 reader: the bit stream, the read cache, the file map, box heads, the
// factory and the box readers, each over a small file built from the box layouts.
#include <gtest/gtest.h>

#include <memory>

#include "m4_atom.h"
#include "m4_test_util.h"

using namespace m4test;

namespace {

// Deleter that lets a unique_ptr close the stream with M4Stream_Close when the scope ends,
// including when an ASSERT returns early from a test.
struct StreamCloser {
  void operator()(M4Stream* s) const { M4Stream_Close(s); }
};
using StreamPtr = std::unique_ptr<M4Stream, StreamCloser>;
// Deleter for parsed atoms; a null AtomPtr never reaches FreeAtom, because unique_ptr skips the
// deleter for null.
struct AtomFree {
  void operator()(Atom* a) const { FreeAtom(a); }
};
using AtomPtr = std::unique_ptr<Atom, AtomFree>;

// Parses one box from the bytes through a resource stream with the read cache on.
struct Parsed {
  // Return code of ParseAtom, compared against the M4 status values.
  int result;
  AtomPtr atom;
  // Stream position after the parse, read before the stream closes; it shows how far the reader
  // moved even when parsing fails.
  uint64_t position;
  // Count that ParseAtom reports through its out parameter, starting from zero.
  uint64_t bytesRead;
};
// The resource is declared before the stream, so the stream is closed before the resource it reads
// from is destroyed.
Parsed parse(const Bytes& bytes) {
  MemoryResource resource(bytes);
  StreamPtr s(M4Stream_OpenResource(&resource, M4StreamResourceRead));
  M4Stream_EnableCache(s.get(), kM4CacheBlockSize);
  Atom* a = nullptr;
  uint64_t read = 0;
  int e = ParseAtom(&a, s.get(), &read);
  return {e, AtomPtr(a), M4Stream_GetPosition(s.get()), read};
}

// Unchecked static_cast: the caller must already know the atom's kind, usually from the box type
// and an asserted M4OK.
template <class T>
T* as(const Parsed& p) {
  return static_cast<T*>(p.atom.get());
}

// Byte i is i*7+1 mod 256, so neighbouring bytes differ and a misplaced offset shows up in
// comparisons; for example, filler(3) is {1, 8, 15}.
Bytes filler(size_t n) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + 1);
  return b;
}

}  // namespace

TEST(M4Stream, BitsBytesAndMovesOverMemory) {
  Bytes data = {0xA5, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0xAB, 0xCD};
  StreamPtr s(M4Stream_OpenMemory(data.data(), data.size(), M4StreamMemRead));
  EXPECT_EQ(M4Stream_ReadBits(s.get(), 3), 5u);  // 101
  EXPECT_EQ(M4Stream_ReadBits(s.get(), 5), 5u);  // 00101
  // The 12 bits are all of 0x01 and the high nibble of 0x02.
  EXPECT_EQ(M4Stream_ReadBits(s.get(), 12), 0x010u);
  // Align skips the 4 bits left in 0x02 and returns that count, leaving the position at byte 3.
  EXPECT_EQ(M4Stream_Align(s.get()), 4u);
  // Peek starts one byte past position 3, so it reads bytes 4 and 5 without moving the position.
  EXPECT_EQ(M4Stream_Peek(s.get(), 16, 1), 0x0405u);
  EXPECT_EQ(M4Stream_GetPosition(s.get()), 3u);
  // Seeking to 17 in 16 bytes of data is refused.
  EXPECT_EQ(M4Stream_Seek(s.get(), 17), M4BadParam);
  ASSERT_EQ(M4Stream_Seek(s.get(), 14), M4OK);
  // Two bytes left: a 32-bit read gets them followed by zeros and stops at the end.
  EXPECT_EQ(M4Stream_ReadBits(s.get(), 32), 0xABCD0000u);
  EXPECT_EQ(M4Stream_GetPosition(s.get()), 16u);
  ASSERT_EQ(M4Stream_Seek(s.get(), 0), M4OK);
  // Skipping past the end leaves nothing available, so the next read returns zero.
  M4Stream_Skip(s.get(), 20);
  EXPECT_EQ(M4Stream_ReadBits(s.get(), 8), 0u);
  EXPECT_EQ(M4Stream_Available(s.get()), 0u);
  // A zero-length memory stream is not opened, so there is nothing to close.
  EXPECT_EQ(M4Stream_OpenMemory(data.data(), 0, M4StreamMemRead), nullptr);
}

TEST(M4Stream, ReadCacheBlockChoices) {
  MemoryResource resource(filler(60000));
  StreamPtr s(M4Stream_OpenResource(&resource, M4StreamResourceRead));
  M4Stream_EnableCache(s.get(), kM4CacheBlockSize);
  // The blocks are examined directly; a start of -1 marks a block that holds no range.
  const M4CacheBlock* b = s->cache->blocks;
  auto byteAt = [&](uint64_t at) {
    M4Stream_Seek(s.get(), at);
    return M4Stream_ReadBits(s.get(), 8);
  };
  Bytes expect = filler(60000);
  // Three reads far apart fill blocks 0, 1 and 2 in order.
  EXPECT_EQ(byteAt(0), expect[0]);
  EXPECT_EQ(byteAt(20000), expect[20000]);
  EXPECT_EQ(byteAt(40000), expect[40000]);
  EXPECT_EQ(b[0].start, 0);
  EXPECT_EQ(b[1].start, 20000);
  EXPECT_EQ(b[2].start, 40000);
  EXPECT_EQ(b[3].start, -1);
  // MemoryResource counts its reads, so the next check proves the byte came from block 1.
  int reads = resource.reads;
  EXPECT_EQ(byteAt(25000), expect[25000]);  // inside block 1: no resource read
  EXPECT_EQ(resource.reads, reads);
  // These fill blocks 3 and 4, which shows 10500 lies past block 0's range and 31000 past block
  // 1's.
  byteAt(10500);
  byteAt(31000);
  EXPECT_EQ(b[3].start, 10500);
  EXPECT_EQ(b[4].start, 31000);
  // All five hold other ranges: block 0 is reloaded.
  EXPECT_EQ(byteAt(55000), expect[55000]);
  // Block 0 was loaded first and not used since, and it is the one replaced; block 1, read at
  // 25000, keeps its range.
  EXPECT_EQ(b[0].start, 55000);
  EXPECT_EQ(b[1].start, 20000);
  // Reads of a whole block or more go straight to the resource.
  Bytes big(kM4CacheBlockSize);
  M4Stream_Seek(s.get(), 100);
  EXPECT_EQ(M4Stream_ReadBytes(s.get(), big.data(), kM4CacheBlockSize), static_cast<int32_t>(kM4CacheBlockSize));
  EXPECT_EQ(0, std::memcmp(big.data(), expect.data() + 100, big.size()));
  // Block 0 still starts at 55000, so the large read left the cache unchanged.
  EXPECT_EQ(b[0].start, 55000);
}

// A block loaded near the end of the file is cut to what remains: 25000 - 20480 = 4520 bytes.
TEST(M4Stream, LastCacheBlockHoldsTheFileTail) {
  MemoryResource resource(filler(25000));
  StreamPtr s(M4Stream_OpenResource(&resource, M4StreamResourceRead));
  M4Stream_EnableCache(s.get(), kM4CacheBlockSize);
  M4Stream_Seek(s.get(), 20480);
  uint8_t four[4];
  EXPECT_EQ(M4Stream_ReadBytes(s.get(), four, 4), 4);
  EXPECT_EQ(s->cache->blocks[0].start, 20480);
  EXPECT_EQ(s->cache->blocks[0].blockSize, 4520u);
  // four[3] is the byte at 20480 + 3.
  EXPECT_EQ(four[3], filler(25000)[20483]);
  M4Stream_DisableCache(s.get());
  // Disabling the cache frees it and resets the pointer.
  EXPECT_EQ(s->cache, nullptr);
}

TEST(M4FileMap, LargeReadsLoopAndFailuresLeaveTheOffset) {
  Bytes data = filler(200000);
  MemoryResource resource(data);
  resource.chunk = 30000;  // the source hands out short reads
  M4FileMap* map = nullptr;
  // The open mode 1 is refused and the out pointer stays null.
  EXPECT_EQ(M4FileMap_Open(&resource, 1, &map), M4Unsupported);
  EXPECT_EQ(map, nullptr);
  ASSERT_EQ(M4FileMap_Open(&resource, 4, &map), M4OK);
  // One stream read stops at the staging size.
  Bytes out(150000);
  M4Stream_Seek(map->stream, 1000);
  // With the resource capped at 30000 per read, one stream read returns just that.
  EXPECT_EQ(M4Stream_ReadBytes(map->stream, out.data(), 150000), 30000);
  resource.chunk = 0;
  M4Stream_Seek(map->stream, 1000);
  // With no cap, one stream read still stops at kM4StagingSize, which is below 150000.
  EXPECT_EQ(M4Stream_ReadBytes(map->stream, out.data(), 150000), static_cast<int32_t>(kM4StagingSize));
  resource.chunk = 30000;
  // Through the map the whole count comes in.
  EXPECT_EQ(M4FileMap_ReadAt(map, out.data(), 150000, 1000), 150000);
  EXPECT_EQ(0, std::memcmp(out.data(), data.data() + 1000, 150000));
  // The offset is 1000 + 150000.
  EXPECT_EQ(map->currentOffset, 151000u);
  // Running past the end returns what there was; the map stays at the request's offset.
  EXPECT_EQ(M4FileMap_ReadAt(map, out.data(), 100000, 150000), 50000);
  EXPECT_EQ(map->currentOffset, 150000u);
  EXPECT_EQ(M4Stream_GetPosition(map->stream), 150000u);
  // An offset past the end of the data gives zero bytes.
  EXPECT_EQ(M4FileMap_ReadAt(map, out.data(), 4, 200001), 0);
  M4FileMap_Close(map);
}

TEST(M4Realloc, KeepsTheOldBytes) {
  // A null block with an old size of 0 acts as a fresh allocation.
  void* block = M4Realloc(nullptr, 0, 4);
  std::memcpy(block, "abcd", 4);
  uint8_t* grown = static_cast<uint8_t*>(M4Realloc(block, 4, 8));
  // The first four bytes are copied and the four new bytes are zero.
  EXPECT_EQ(0, std::memcmp(grown, "abcd\0\0\0\0", 8));
  // std::free releases the block, so M4Realloc memory is compatible with free.
  std::free(grown);
}

// Box heads: each case is one small file and what ParseAtom makes of it.
TEST(M4Atom, BoxHeads) {
  // A type of 0 marks a case where ParseAtom gives no atom.
  struct Case {
    const char* name;
    Bytes bytes;
    int result;
    uint32_t type;
    uint64_t size;
    uint64_t position;
  };
  // A size field of 0 means the box runs to the end of the data: 1000 bytes, of which 992 are
  // payload.
  Bytes sizeZero;
  put32(sizeZero, 0);
  putCode(sizeZero, "abcd");
  sizeZero.resize(1000, 0x5A);
  // Size 1 means a 64-bit size follows; 2^32+16 exceeds the 64 bytes given, and reading stops
  // after the 16-byte head.
  Bytes large;
  put32(large, 1);
  putCode(large, "free");
  put64(large, (1ull << 32) + 16);
  large.resize(64, 0);
  // 36 = 8 head + 8 largesize + 16 extended type + 4 payload.
  Bytes uuid;
  put32(uuid, 1);
  putCode(uuid, "uuid");
  put64(uuid, 8 + 8 + 16 + 4);
  for (int i = 0; i < 16; ++i) uuid.push_back(static_cast<uint8_t>(0xE0 + i));
  put32(uuid, 0xDEADBEEF);
  // Only the size word 3 is consumed, becoming a 4-byte VOID box; the free box after it is left
  // unread.
  Bytes voidBox = words({3});
  voidBox = cat({voidBox, box("free", {})});
  // A zero type becomes skip and covers the whole 12 bytes.
  Bytes typeZero = words({12, 0, 0x11223344});
  // A size of 7 is smaller than the 8-byte head, so no atom is made after the head is read.
  Bytes seven = words({7, M4Code("free")});
  // 1000 is declared and 600 are present: the atom is still returned, with the position right
  // after its head.
  Bytes tooLong = words({1000, M4Code("free")});
  tooLong.resize(600, 0);
  Bytes unknown = box("abcd", {1, 2, 3});
  // Sizes: h264 is 8 + 78 = 86; hmhd is 8 + 4 + 16 = 28; iods is 8 + 4 + 7 = 19; unknown is 8 + 3
  // = 11.
  const Case cases[] = {
      {"size 0 runs to the end", sizeZero, M4OK, M4Code("abcd"), 1000, 1000},
      {"largesize past the data", large, M4UncompleteFile, M4Code("free"), (1ull << 32) + 16, 16},
      {"uuid with largesize", uuid, M4OK, M4Code("uuid"), 36, 36},
      {"size 3 is a void box", voidBox, M4OK, M4Code("VOID"), 4, 4},
      {"type 0 is skip", typeZero, M4OK, M4Code("skip"), 12, 12},
      {"size below the head", seven, M4InvalidMP4File, 0, 0, 8},
      {"box past the data", tooLong, M4UncompleteFile, M4Code("free"), 1000, 8},
      {"h264 becomes avc1", box("h264", filler(78)), M4OK, M4Code("avc1"), 86, 86},
      {"hmhd becomes free", fullBox("hmhd", 0, 0, filler(16)), M4OK, M4Code("free"), 28, 28},
      {"iods becomes free", fullBox("iods", 0, 0, filler(7)), M4OK, M4Code("free"), 19, 19},
      {"unknown kept raw", unknown, M4OK, M4Code("abcd"), 11, 11},
      {"sqcp kept raw", box("sqcp", {9}), M4OK, M4Code("sqcp"), 9, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Parsed p = parse(c.bytes);
    EXPECT_EQ(p.result, c.result);
    EXPECT_EQ(p.position, c.position);
    if (c.type == 0) {
      EXPECT_EQ(p.atom, nullptr);
      continue;
    }
    ASSERT_NE(p.atom, nullptr);
    EXPECT_EQ(p.atom->type, c.type);
    EXPECT_EQ(p.atom->size, c.size);
  }
  Parsed u = parse(uuid);
  // The sixteenth extended-type byte pushed was 0xE0 + 15.
  EXPECT_EQ(u.atom->extendedType[15], 0xEF);
  EXPECT_STREQ(AtomKindName(u.atom->type), "ExtendedAtom");
  EXPECT_EQ(as<EtcAtom>(u)->payload, (Bytes{0xDE, 0xAD, 0xBE, 0xEF}));
  Parsed z = parse(sizeZero);
  // 1000 - 8 head bytes.
  EXPECT_EQ(as<EtcAtom>(z)->payload.size(), 992u);
  EXPECT_STREQ(AtomKindName(M4Code("abcd")), "EtcAtom");
  EXPECT_STREQ(AtomKindName(M4Code("sqcp")), "EtcAtom");
  EXPECT_EQ(as<EtcAtom>(parse(unknown))->payload, (Bytes{1, 2, 3}));

  // The root walk reports what a cut box still needs and releases it.
  for (auto [bytes, expected] : {std::pair<Bytes, uint64_t>{tooLong, 400}, {Bytes(5, 0), 8}}) {
    MemoryResource resource(bytes);
    StreamPtr s(M4Stream_OpenResource(&resource, M4StreamResourceRead));
    // A non-null placeholder, never dereferenced, shows that ParseRootAtom writes null back on
    // failure.
    Atom* a = reinterpret_cast<Atom*>(1);
    uint64_t need = 0;
    // For the cut box, 1000 - 600 = 400 bytes are still needed; for five bytes with no full head,
    // the need reported is 8.
    EXPECT_EQ(ParseRootAtom(&a, s.get(), &need), M4UncompleteFile);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(need, expected);
  }
}

TEST(M4Atom, FileTypeBrands) {
  // Payload: major brand, minor version 512, two compatible brands and 2 stray bytes.
  Parsed p = parse(box("ftyp", cat({words({M4Code("isom"), 512, M4Code("mp41"), M4Code("3gp4")}), Bytes{0, 0}})));
  ASSERT_EQ(p.result, M4OK);
  EXPECT_EQ(as<FileTypeAtom>(p)->brands, (std::vector<uint32_t>{M4Code("mp41"), M4Code("3gp4")}));
  // 26 = 8 head + 16 words + 2 stray bytes: leftovers shorter than a brand are consumed but not
  // kept.
  EXPECT_EQ(p.bytesRead, 26u);
  Parsed q = parse(box("ftyp", cat({words({M4Code("isom"), 1}), Bytes{0, 0}})));
  ASSERT_EQ(q.result, M4OK);
  EXPECT_EQ(as<FileTypeAtom>(q)->brandCount, 0u);
  // 18 = 8 + 8 + 2, with no compatible brands.
  EXPECT_EQ(q.position, 18u);
}

namespace {

// One trak holding a tkhd, any extra boxes, and an mdia whose only child is the handler box.
Bytes track(uint32_t id, const char* handler, const Bytes& extra = {}) {
  return box("trak", cat({tkhd(id), extra, box("mdia", hdlr(handler, 'n'))}));
}

}  // namespace

TEST(M4Atom, MovieStructure) {
  // A hint track first: nothing after it is read.
  Parsed first = parse(box("moov", cat({mvhd(), track(1, "hint"), track(2, "vide")})));
  ASSERT_EQ(first.result, M4OK);
  auto* movie = as<MovieAtom>(first);
  ASSERT_EQ(movie->tracks.size(), 1u);
  // Track 2 follows the hint track and is never read, yet the position still reaches the end of
  // moov.
  EXPECT_EQ(movie->tracks[0]->header->trackId, 1u);
  EXPECT_EQ(movie->header->timeScale, 600u);
  EXPECT_EQ(movie->header->nextTrackId, 3u);
  EXPECT_EQ(first.position, first.atom->size);
  // Hint last (by track reference): every track is there.
  Parsed last = parse(box("moov", cat({mvhd(), track(1, "vide"), track(2, "soun", box("tref", box("hint", words({1}))))})));
  ASSERT_EQ(last.result, M4OK);
  ASSERT_EQ(as<MovieAtom>(last)->tracks.size(), 2u);
  EXPECT_EQ(as<MovieAtom>(last)->tracks[0]->media->handler->handlerType, M4Code("vide"));
  // Each media keeps a pointer back to the track that holds it.
  EXPECT_EQ(as<MovieAtom>(last)->tracks[0]->media->track, as<MovieAtom>(last)->tracks[0]);
  // A second movie header or edit list.
  EXPECT_EQ(parse(box("moov", cat({mvhd(), mvhd()}))).result, M4AtomBadSize);
  // One entry: duration 100, media time 0xFFFFFFFF, rate 0x10000.
  Bytes elst = fullBox("elst", 0, 0, words({1, 100, 0xFFFFFFFF, 0x10000}));
  EXPECT_EQ(parse(box("edts", cat({elst, elst}))).result, M4BadParam);
  Parsed edits = parse(box("edts", elst));
  ASSERT_EQ(edits.result, M4OK);
  // The media time is signed, so 0xFFFFFFFF reads as -1.
  EXPECT_EQ(as<EditAtom>(edits)->editList->entries[0].mediaTime, -1);
  // An entry count beyond the payload fails before anything is allocated.
  EXPECT_EQ(parse(fullBox("elst", 0, 0, words({0x40000000, 1, 2, 3}))).result, M4AtomSizeMismatch);
  // Version-1 durations are read whole.
  Bytes mdhd1 = fullBox("mdhd", 1, 0, cat({words({0, 1, 0, 2, 44100}), words({1, 16}), words({0})}));
  Parsed m = parse(mdhd1);
  ASSERT_EQ(m.result, M4OK);
  EXPECT_EQ(as<MediaHeaderAtom>(m)->duration, (1ull << 32) + 16);
  Parsed m0 = parse(fullBox("mdhd", 0, 0, words({1, 2, 1000, 77, 0})));
  ASSERT_EQ(m0.result, M4OK);
  EXPECT_EQ(as<MediaHeaderAtom>(m0)->duration, 77u);
}

TEST(M4Atom, DataEntriesAndUserData) {
  // The name runs up to and includes the first zero byte; the location is the rest, with no
  // terminator.
  Parsed urn = parse(fullBox("urn ", 0, 0, {0x61, 0x62, 0x63, 0x00, 0x6C, 0x6F, 0x63}));
  ASSERT_EQ(urn.result, M4OK);
  EXPECT_EQ(as<DataEntryURNAtom>(urn)->name, (Bytes{0x61, 0x62, 0x63, 0x00}));
  EXPECT_EQ(as<DataEntryURNAtom>(urn)->location, (Bytes{0x6C, 0x6F, 0x63}));
  // Without a zero byte the name never ends inside the box.
  EXPECT_EQ(parse(fullBox("urn ", 0, 0, {0x61, 0x62})).result, M4AtomSizeMismatch);
  // Two entries: a url with flag 1 and no payload, and a urn with a one-character name.
  Parsed dinf = parse(box("dinf", fullBox("dref", 0, 0, cat({words({2}), fullBox("url ", 0, 1, {}), fullBox("urn ", 0, 0, {'a', 0})}))));
  ASSERT_EQ(dinf.result, M4OK);
  ASSERT_EQ(as<DataInformationAtom>(dinf)->dataReference->entries.items.size(), 2u);
  EXPECT_EQ(parse(fullBox("dref", 0, 0, words({0x7FFFFFFF}))).result, M4AtomSizeMismatch);

  // A broken third child ends the user data; the first two stay and the parent reads on.
  Bytes cprt = fullBox("cprt", 0, 0, {0x15, 0xC7, 'c', 0});
  Bytes broken = words({12, M4Code("cprt"), 0});
  // The box after the broken one is never reached, and neither is the zero terminator.
  Bytes udta = box("udta", cat({cprt, box("abcd", {1}), broken, box("abcd", {2}), words({0})}));
  Parsed u = parse(box("moov", cat({udta, mvhd()})));
  ASSERT_EQ(u.result, M4OK);
  auto* user = as<MovieAtom>(u)->userData;
  ASSERT_EQ(user->records.size(), 2u);
  EXPECT_EQ(user->records[0]->boxType, M4Code("cprt"));
  // The two notice bytes are stored with one extra zero after them.
  EXPECT_EQ(static_cast<CopyrightAtom*>(user->records[0]->boxes.items[0])->notice, (Bytes{'c', 0, 0}));
  EXPECT_NE(as<MovieAtom>(u)->header, nullptr);
  // Four zero bytes at the end are a terminator, read cleanly.
  EXPECT_EQ(parse(box("udta", cat({cprt, words({0})}))).result, M4OK);
}

namespace {

Bytes stbl(std::initializer_list<Bytes> children) { return box("stbl", cat(children)); }

}  // namespace

TEST(M4SampleTable, Tables) {
  Bytes stsz = fullBox("stsz", 0, 0, words({0, 3, 10, 20, 30}));
  // Two entries: (2 samples, delta 100) and (1 sample, delta 50).
  Bytes stts = fullBox("stts", 0, 0, words({2, 2, 100, 1, 50}));
  // Entries (first chunk 1, 4 samples, description 1) and (3, 2, 1); nextChunk is the next entry's
  // first chunk, or 0 for the last.
  Bytes stsc = fullBox("stsc", 0, 0, words({2, 1, 4, 1, 3, 2, 1}));
  Bytes stss = fullBox("stss", 0, 0, words({2, 1, 3}));
  Bytes co64 = fullBox("co64", 0, 0, cat({words({1}), Bytes{0, 0, 0, 1, 0, 0, 1, 0}}));
  Bytes padb = fullBox("padb", 0, 0, cat({words({3}), Bytes{0x12, 0x40}}));
  Bytes stdp = fullBox("stdp", 0, 0, {0x80, 0x05, 0x00, 0x06, 0x00, 0x07});
  Bytes stsf = fullBox("STSF", 0, 0, cat({words({1, 1, 2}), Bytes{0, 5, 0, 6}}));
  Parsed p = parse(stbl({stts, stsz, stsc, stss, fullBox("stco", 0, 0, words({1, 99})), co64, padb, stdp, stsf}));
  ASSERT_EQ(p.result, M4OK);
  auto* t = as<SampleTableAtom>(p);
  EXPECT_EQ(t->timeToSample->entries.size(), 2u);
  EXPECT_EQ(t->timeToSample->entries[1].sampleDelta, 50u);
  // The running offsets are sums of the earlier sizes: 0, then 10, then 10 + 20 = 30.
  EXPECT_EQ(t->sampleSize->runningOffsets, (std::vector<uint64_t>{0, 10, 30}));
  ASSERT_EQ(t->sampleToChunk->entries.size(), 2u);
  EXPECT_EQ(t->sampleToChunk->entries[0].nextChunk, 3u);
  EXPECT_EQ(t->sampleToChunk->entries[1].nextChunk, 0u);
  // The two sample numbers are followed by a zero.
  EXPECT_EQ(t->syncSample->sampleNumbers, (std::vector<uint32_t>{1, 3, 0}));
  ASSERT_EQ(t->chunkOffset->type, M4Code("co64"));  // the later chunk-offset box wins
  // The eight bytes are 0x00000001 and 0x00000100, which give 2^32 + 256.
  EXPECT_EQ(static_cast<ChunkLargeOffsetAtom*>(t->chunkOffset)->offsets[0], (1ull << 32) + 256);
  // Two samples per byte, high nibble first: 0x12 gives 1 and 2, and 0x40 gives 4 for the third
  // sample.
  EXPECT_EQ(t->paddingBits->padding, (Bytes{1, 2, 4}));
  // The top bit of each 16-bit value is dropped, so 0x8005 gives 5; the three entries match stsz's
  // sample count.
  EXPECT_EQ(t->degradationPriority->priorities, (std::vector<uint16_t>{5, 6, 7}));

  // stdp placed ahead of stsz fails.
  EXPECT_EQ(parse(stbl({stdp, stsz})).result, M4InvalidMP4File);
  EXPECT_EQ(parse(stbl({stts, stts})).result, M4AtomBadSize);
  // Counts that the payload cannot hold fail before any allocation.
  for (const char* type : {"stts", "ctts", "stsc", "stco", "co64", "stss", "stsh", "STSF"})
    EXPECT_EQ(parse(fullBox(type, 0, 0, words({0xFFFFFFFF, 1}))).result, M4AtomSizeMismatch) << type;
  EXPECT_EQ(parse(fullBox("stsz", 0, 0, words({0, 0xFFFFFFFF, 1}))).result, M4AtomSizeMismatch);
  EXPECT_EQ(parse(fullBox("padb", 0, 0, words({0xFFFFFFFF, 1}))).result, M4AtomSizeMismatch);
  // A constant size followed by entries does not end at the declared size.
  EXPECT_EQ(parse(fullBox("stsz", 0, 0, words({7, 2, 1, 1}))).result, M4AtomSizeMismatch);
}

TEST(M4SampleTable, CompactSampleSizes) {
  struct Case {
    const char* name;
    uint8_t field;
    uint32_t count;
    Bytes sizes;
    int result;
    uint32_t fieldUsed;
    std::vector<uint32_t> expected;
  };
  // The inferred cases divide the table bytes by the count: 12 bytes for 6 samples gives 16 bits,
  // and 3 bytes gives 4 bits; 5 bytes fit no width. A field of 3 with no samples reports 16.
  const Case cases[] = {
      {"nibbles", 4, 5, {0x12, 0x34, 0x50}, M4OK, 4, {1, 2, 3, 4, 5}},
      {"inferred 16", 0, 6, {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 1, 0}, M4OK, 16, {1, 2, 3, 4, 5, 256}},
      {"inferred 4", 0, 6, {0x12, 0x34, 0x56}, M4OK, 4, {1, 2, 3, 4, 5, 6}},
      {"inferred 8", 7, 2, {9, 8}, M4OK, 8, {9, 8}},
      {"not inferable", 0, 6, {1, 2, 3, 4, 5}, M4InvalidMP4File, 0, {}},
      {"no samples", 3, 0, {}, M4OK, 16, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Three reserved zero bytes, then the field-size byte, then the count.
    Bytes payload = {0, 0, 0, c.field};
    put32(payload, c.count);
    Parsed p = parse(fullBox("stz2", 0, 0, cat({payload, c.sizes})));
    ASSERT_EQ(p.result, c.result);
    if (c.result != M4OK) continue;
    EXPECT_EQ(as<SampleSizeAtom>(p)->sampleSizeOrFieldSize, c.fieldUsed);
    EXPECT_EQ(as<SampleSizeAtom>(p)->sizes, c.expected);
    // Prefix sums starting at 0; for nibbles {1,2,3,4,5} these are {0,1,3,6,10}.
    std::vector<uint64_t> running(c.expected.size());
    for (size_t i = 1; i < running.size(); ++i) running[i] = running[i - 1] + c.expected[i - 1];
    EXPECT_EQ(as<SampleSizeAtom>(p)->runningOffsets, running);
  }
}

TEST(M4SampleEntry, CommonFields) {
  // Reserved 6, data reference index 7, 16 zero bytes, width 176, height 144, then 50 bytes of
  // 0xFF: 78 bytes in all.
  Bytes visual = cat({Bytes(6, 0), Bytes{0, 7}, Bytes(16, 0), Bytes{0, 176, 0, 144}, Bytes(50, 0xFF)});
  // Reserved 6, index 7, 8 zero bytes, channel count 1, sample size 8, then 8 bytes: 28 bytes, so
  // the count ends at 8 + 28 = 36.
  Bytes audio = cat({Bytes(6, 0), Bytes{0, 7}, Bytes(8, 0), Bytes{0, 1, 0, 8}, Bytes(8, 0xFF)});
  StreamPtr vs(M4Stream_OpenMemory(visual.data(), visual.size(), M4StreamMemRead));
  VisualSampleEntryAtom v;
  // The count starts at 8 because the box head is already read; it ends at 8 + 78 = 86.
  uint64_t read = 8;
  ASSERT_EQ(ReadVisualSampleEntry(&v, vs.get(), &read), M4OK);
  EXPECT_EQ(read, 86u);
  EXPECT_EQ(v.width, 176);
  EXPECT_EQ(v.height, 144);
  EXPECT_EQ(v.dataReferenceIndex, 1);  // kept from the defaults
  // The depth also keeps its default, although its bytes hold 0xFF.
  EXPECT_EQ(v.depth, 0x18);
  StreamPtr as(M4Stream_OpenMemory(audio.data(), audio.size(), M4StreamMemRead));
  AudioSampleEntryAtom a;
  read = 8;
  ASSERT_EQ(ReadAudioSampleEntry(&a, as.get(), &read), M4OK);
  EXPECT_EQ(read, 36u);
  EXPECT_EQ(a.channelCount, 1);
  EXPECT_EQ(a.sampleSize, 8);
}

TEST(M4Atom, NestingIsBounded) {
  // Each level wraps the previous bytes in another dinf, adding 8 bytes around the innermost empty
  // free box.
  auto nested = [](int levels) {
    Bytes b = box("free", {});
    for (int i = 0; i < levels; ++i) b = box("dinf", b);
    return b;
  };
  EXPECT_EQ(parse(nested(kMaxAtomDepth - 1)).result, M4OK);
  // 5000 levels are rejected with InvalidMP4File.
  EXPECT_EQ(parse(nested(5000)).result, M4InvalidMP4File);
}
