// Worked cases of the sample lookup and the reader API over sample tables and movies built box
// by box: times, sizes, sync samples, chunks, the six search modes through edit lists, bit
// rates, decoder configurations and track references.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "m4_api.h"
#include "m4_test_util.h"

using namespace m4test;

namespace {

template <typename T>
T* make(const char (&type)[5]) {
  T* a = new T();
  a->type = M4Code(type);
  return a;
}

struct TableFree {
  void operator()(SampleTableAtom* t) const { FreeAtom(t); }
};
using TablePtr = std::unique_ptr<SampleTableAtom, TableFree>;

TablePtr tableWithTimes(std::vector<TimeToSampleEntry> entries) {
  TablePtr t(make<SampleTableAtom>("stbl"));
  t->timeToSample = make<TimeToSampleAtom>("stts");
  t->timeToSample->entries = std::move(entries);
  return t;
}

// A movie of one track whose media data comes first: chunk offsets count from kData.
constexpr uint32_t kData = 8;
struct TrackSpec {
  const char* handler = "vide";
  Bytes sampleEntry;
  uint32_t movieScale = 600, mediaScale = 1000;
  uint64_t mediaDuration = 0, trackDuration = 0;
  Bytes tables;  // the sample tables but 'stsd'
  Bytes edits;   // an 'edts' box or nothing
  Bytes references;
};

Bytes visual(const char* type, const Bytes& children) {
  Bytes p = cat({Bytes(6, 0), Bytes{0, 1}, Bytes(16, 0), Bytes{0, 176, 0, 144}, words({0x00480000, 0x00480000, 0}),
                 Bytes{0, 1}, Bytes(32, 0), Bytes{0, 0x18, 0xFF, 0xFF}});
  return box(type, cat({p, children}));
}

Bytes trackBox(uint32_t id, const TrackSpec& s) {
  Bytes stsd = fullBox("stsd", 0, 0, cat({words({1}), s.sampleEntry.empty() ? visual("s263", {}) : s.sampleEntry}));
  Bytes hdlr = fullBox("hdlr", 0, 0, cat({words({0}), Bytes(s.handler, s.handler + 4), Bytes(13, 0)}));
  Bytes minf = box("minf", cat({box("dinf", fullBox("dref", 0, 0, cat({words({1}), fullBox("url ", 0, 1, {})}))),
                               box("stbl", cat({stsd, s.tables}))}));
  Bytes mdhd = fullBox("mdhd", 0, 0, words({0, 0, s.mediaScale, static_cast<uint32_t>(s.mediaDuration), 0}));
  Bytes tkhd = fullBox("tkhd", 0, 1, cat({words({0, 0, id, 0, static_cast<uint32_t>(s.trackDuration)}), Bytes(60, 0)}));
  return box("trak", cat({tkhd, s.edits, s.references, box("mdia", cat({mdhd, hdlr, minf}))}));
}

Bytes movieFile(const Bytes& data, std::initializer_list<TrackSpec> tracks, uint32_t movieScale = 600) {
  Bytes mvhd = fullBox("mvhd", 0, 0, cat({words({0, 0, movieScale, 0}), Bytes(76, 0), words({9})}));
  Bytes moov = mvhd;
  uint32_t id = 1;
  for (const TrackSpec& t : tracks) moov = cat({moov, trackBox(id++, t)});
  return cat({box("mdat", data), box("moov", moov)});
}

Bytes edts(std::initializer_list<std::array<int64_t, 3>> entries) {
  Bytes p = words({static_cast<uint32_t>(entries.size())});
  for (const auto& e : entries) p = cat({p, words({uint32_t(e[0]), uint32_t(int32_t(e[1])), uint32_t(e[2])})});
  return box("edts", fullBox("elst", 0, 0, p));
}

// Ten samples of 10 bytes in two chunks of five, 100 media units apart, sync samples 1 and 6.
Bytes tenSamples(bool sync = true) {
  return cat({fullBox("stts", 0, 0, words({1, 10, 100})), fullBox("stsc", 0, 0, words({1, 1, 5, 1})),
              fullBox("stsz", 0, 0, words({10, 10})), fullBox("stco", 0, 0, words({2, kData, kData + 50})),
              sync ? fullBox("stss", 0, 0, words({2, 1, 6})) : Bytes{}});
}
Bytes hundredBytes() {
  Bytes b(100);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i);
  return b;
}

struct Opened {
  std::unique_ptr<MemoryResource> resource;
  MovieRecord* movie = nullptr;
  explicit Opened(const Bytes& bytes) : resource(std::make_unique<MemoryResource>(bytes)) {
    movie = MovieOpen(resource.get(), 1);
  }
  ~Opened() { MovieClose(movie); }
};

struct SampleFree {
  void operator()(SampleRecord* s) const { M4_DeleteSample(s); }
};
using SamplePtr = std::unique_ptr<SampleRecord, SampleFree>;

}  // namespace

TEST(M4Lookup, TimesSizesAndSyncSamples) {
  TablePtr t = tableWithTimes({{3, 10}, {2, 20}});
  uint32_t time = 0;
  EXPECT_EQ(GetSampleDecodingTime(t->timeToSample, 5, &time), M4OK);
  EXPECT_EQ(time, 50u);
  EXPECT_EQ(GetSampleDecodingTime(t->timeToSample, 6, &time), M4OK);  // past the table
  EXPECT_EQ(time, 70u);
  EXPECT_EQ(GetSampleDecodingTime(t->timeToSample, 0, &time), M4BadParam);
  uint32_t sample = 9, previous = 9;
  EXPECT_EQ(LocateSampleAtTime(t.get(), 35, true, &sample, &previous), M4OK);
  EXPECT_EQ(sample, 0u);
  EXPECT_EQ(previous, 4u);
  EXPECT_EQ(LocateSampleAtTime(t.get(), 20, true, &sample, &previous), M4OK);  // before the cache: restarts
  EXPECT_EQ(sample, 3u);
  EXPECT_EQ(LocateSampleAtTime(t.get(), 71, true, &sample, &previous), M4OK);  // past the last sample
  EXPECT_EQ(sample + previous, 0u);

  // Composition offsets: entries of one sample each, read in order and then backwards.
  t->compositionOffset = make<CompositionOffsetAtom>("ctts");
  t->compositionOffset->entries = {{1, 5}, {1, 7}, {2, 9}};
  const uint32_t expected[] = {5, 7, 9, 9};
  for (int pass = 0; pass < 2; ++pass)
    for (uint32_t i = 1; i <= 4; ++i) {
      uint32_t n = pass ? 5 - i : i, offset = 0;
      EXPECT_EQ(GetSampleCompositionOffset(t->compositionOffset, n, &offset), M4OK);
      EXPECT_EQ(offset, expected[n - 1]) << n;
    }
  uint32_t offset = 1;
  EXPECT_EQ(GetSampleCompositionOffset(t->compositionOffset, 5, &offset), M4BadParam);

  t->sampleSize = make<SampleSizeAtom>("stsz");
  t->sampleSize->sampleCount = 80;
  t->sampleSize->sampleSizeOrFieldSize = 1;
  t->syncSample = make<SyncSampleAtom>("stss");
  t->syncSample->entryCount = 3;
  t->syncSample->sampleNumbers = {1, 31, 61, 0};
  struct Case {
    uint32_t sample;
    uint8_t mode;
    uint32_t expected;
  } cases[] = {{45, 4, 31}, {45, 3, 61}, {70, 3, 70}, {31, 3, 31}, {31, 4, 31}, {80, 3, 80}, {0, 4, 1}, {1, 4, 1}};
  for (const Case& c : cases) {
    uint32_t out = 0;
    EXPECT_EQ(FindSyncSample(t.get(), c.sample, &out, c.mode), M4OK);
    EXPECT_EQ(out, c.expected) << c.sample << " mode " << int{c.mode};
  }
  uint8_t isSync = 0;
  uint32_t next = 0;
  EXPECT_EQ(GetSyncSampleInfo(t->syncSample, 31, &isSync, &previous, &next), M4OK);
  EXPECT_EQ(isSync, 1);
  EXPECT_EQ(next, 61u);
}

TEST(M4Lookup, ChunksAndOffsets) {
  // Samples of 100, 200 and 300 bytes in one chunk at 1000, with 'stsz' sizes and with 'stz2'.
  for (bool compact : {false, true}) {
    const char* kind = compact ? "stz2" : "stsz";
    TablePtr t = tableWithTimes({{3, 1}});
    t->sampleSize = compact ? make<SampleSizeAtom>("stz2") : make<SampleSizeAtom>("stsz");
    t->sampleSize->sampleCount = 3;
    t->sampleSize->sampleSizeOrFieldSize = compact ? 16 : 0;
    t->sampleSize->sizes = {100, 200, 300};
    t->sampleSize->runningOffsets = {0, 100, 300};
    t->sampleToChunk = make<SampleToChunkAtom>("stsc");
    t->sampleToChunk->entries = {{1, 0, 3, 1}};
    auto* stco = make<ChunkOffsetAtom>("stco");
    stco->entryCount = 1;
    stco->offsets = {1000};
    t->chunkOffset = stco;
    uint64_t at = 0;
    uint32_t chunk = 0, index = 0, size = 0;
    EXPECT_EQ(GetSampleChunk(t.get(), 3, &at, &chunk, &index), M4OK);
    EXPECT_EQ(at, 1300u) << kind;
    EXPECT_EQ(chunk, 1u);
    EXPECT_EQ(index, 1u);
    EXPECT_EQ(SampleSizeOf(t->sampleSize, 3, &size), M4OK);
    EXPECT_EQ(size, 300u);
    EXPECT_EQ(SampleSizeOf(t->sampleSize, 4, &size), M4BadParam);
    // Two samples per chunk: sample 3 lies in chunk 2, which the offset table does not hold.
    t->sampleToChunk->entries = {{1, 0, 2, 1}};
    t->sampleToChunk->chunkFirstSample = 0;
    EXPECT_EQ(GetSampleChunk(t.get(), 3, &at, &chunk, &index), M4InvalidMP4File);
    // A run of four billion chunks of no samples is stepped over, not walked.
    t->sampleToChunk->entries = {{1, 0xFFFFFFFF, 0, 1}, {0xFFFFFFFF, 0, 3, 2}};
    t->sampleToChunk->chunkFirstSample = 0;
    EXPECT_EQ(GetSampleChunk(t.get(), 2, &at, &chunk, &index), M4InvalidMP4File);
  }
}

TEST(M4Lookup, ReadsSamplesOfABuiltMovie) {
  Bytes data = hundredBytes();
  TrackSpec s;
  s.tables = tenSamples();
  s.mediaDuration = 1000;
  s.trackDuration = 600;
  Opened o(movieFile(data, {s}));
  ASSERT_NE(o.movie, nullptr);
  EXPECT_EQ(M4_GetTrackCount(o.movie), 1u);
  EXPECT_EQ(M4_GetSampleCount(o.movie, 1), 10u);
  SampleRecord r{};
  uint32_t index = 0;
  for (uint32_t n : {1u, 7u, 10u, 2u}) {
    ASSERT_EQ(M4_GetSample(o.movie, 1, n, &index, &r), 1) << n;
    EXPECT_EQ(r.length, 10u);
    EXPECT_EQ(r.decodingTime, (n - 1) * 100);
    EXPECT_EQ(r.syncFlag, n == 1 ? 1u : 0u);
    EXPECT_EQ(r.data[0], (n - 1) * 10);
    EXPECT_EQ(index, 1u);
    M4_Free(r.data);
    r.data = nullptr;
  }
  // In file order the samples come from one read-ahead of the source.
  int reads = o.resource->reads;
  for (uint32_t n = 1; n <= 10; ++n) {
    ASSERT_EQ(M4_GetSample(o.movie, 1, n, &index, &r), 1);
    EXPECT_EQ(r.data[9], n * 10 - 1);
    M4_Free(r.data);
    r.data = nullptr;
  }
  EXPECT_LE(o.resource->reads - reads, 1);
  // Sample 0 fails without touching the record; a sample past the count sets the error.
  r.length = 77;
  EXPECT_EQ(M4_GetSample(o.movie, 1, 0, &index, &r), 0);
  EXPECT_EQ(r.length, 77u);
  EXPECT_EQ(M4_GetSample(o.movie, 1, 11, &index, &r), 0);
  EXPECT_EQ(r.length, 0u);
  EXPECT_EQ(M4_GetLastError(o.movie), M4BadParam);
  EXPECT_EQ(M4_GetSample(o.movie, 2, 1, &index, &r), 0);
}

TEST(M4Lookup, HostileSizesAndOffsetsFailBeforeAnyBuffer) {
  struct Case {
    Bytes tables;
    int result;
    uint64_t missing;
  } cases[] = {
      // A sample of 3 GB inside a file of a few hundred bytes.
      {cat({fullBox("stts", 0, 0, words({1, 1, 1})), fullBox("stsc", 0, 0, words({1, 1, 1, 1})),
            fullBox("stsz", 0, 0, words({0xC0000000u, 1})), fullBox("stco", 0, 0, words({1, kData}))}),
       M4UncompleteFile, 0},
      // A chunk offset near the end of 64 bits: the sum must not wrap.
      {cat({fullBox("stts", 0, 0, words({1, 1, 1})), fullBox("stsc", 0, 0, words({1, 1, 1, 1})),
            fullBox("stsz", 0, 0, words({16, 1})), fullBox("co64", 0, 0, words({1, 0xFFFFFFFF, 0xFFFFFFF8}))}),
       M4UncompleteFile, UINT64_MAX},
      // A chunk the offset table lacks.
      {cat({fullBox("stts", 0, 0, words({1, 2, 1})), fullBox("stsc", 0, 0, words({1, 1, 1, 1})),
            fullBox("stsz", 0, 0, words({1, 2})), fullBox("stco", 0, 0, words({1, kData}))}),
       M4InvalidMP4File, 0},
  };
  for (const Case& c : cases) {
    TrackSpec s;
    s.tables = c.tables;
    Opened o(movieFile(hundredBytes(), {s}));
    ASSERT_NE(o.movie, nullptr);
    MediaAtom* media = GetTrack(o.movie, 1)->media;
    SampleRecord* r = nullptr;
    uint32_t index = 0;
    uint32_t n = c.result == M4InvalidMP4File ? 2 : 1;
    EXPECT_EQ(ReadMediaSample(media, n, &r, &index, false, nullptr), c.result);
    ASSERT_NE(r != nullptr, c.result == M4InvalidMP4File);
    if (r) {
      EXPECT_EQ(r->data, nullptr);
    }
    if (c.missing) {
      EXPECT_EQ(media->bytesMissing, c.missing);
    }
    M4_DeleteSample(r);
  }
}

TEST(M4Lookup, SearchModesThroughEditLists) {
  Bytes data = hundredBytes();
  // Ten samples at 0, 100, ... 900 media units (1000 a second), sync samples 1 and 6. The movie
  // counts 600 a second: an empty edit of 0.5 s (300), then the media from its start for 1 s.
  TrackSpec s;
  s.tables = tenSamples();
  s.mediaDuration = 1000;
  s.trackDuration = 900;
  s.edits = edts({{300, -1, 0x10000}, {600, 0, 0x10000}});
  TrackSpec plain = s;
  plain.edits = {};
  plain.trackDuration = 600;
  TrackSpec noSync = plain;
  noSync.tables = tenSamples(false);
  TrackSpec shadow = plain;
  shadow.tables = cat({tenSamples(), fullBox("stsh", 0, 0, words({1, 4, 2}))});
  Opened o(movieFile(data, {s, plain, noSync, shadow}));
  ASSERT_NE(o.movie, nullptr);
  struct Case {
    uint32_t track, time;
    uint8_t mode;
    int result;
    uint32_t sample, decodingTime;
  } cases[] = {
      // Without an edit list, media time: 350 lies between samples 4 (300) and 5 (400).
      {2, 350, 0, M4OK, 4, 300}, {2, 350, 1, M4OK, 5, 400}, {2, 350, 2, M4OK, 4, 300},
      {2, 350, 3, M4OK, 6, 500}, {2, 350, 4, M4OK, 1, 0},   {2, 350, 5, M4OK, 1, 0},
      {2, 400, 0, M4OK, 5, 400}, {2, 950, 1, 1, 0, 0},        {2, 950, 2, M4OK, 10, 900},
      {2, 1001, 0, 1, 0, 0},
      // Mode 3 without a sync table is mode 1, and mode 4 mode 2.
      {3, 350, 3, M4OK, 5, 400}, {3, 350, 4, M4OK, 4, 300},
      // Inside the empty edit (0 to 500 media units): no sample in modes 0, 3, 4 and 5, the time
      // kept; mode 1 goes on to the first mapped edit.
      {1, 200, 0, M4OK, 0, 200}, {1, 200, 3, M4OK, 0, 200}, {1, 200, 4, M4OK, 0, 200},
      {1, 200, 5, M4OK, 0, 200}, {1, 200, 1, M4OK, 1, 500},
      // In the mapped edit: media time 850 - 500 = 350, times in the track's time line again.
      {1, 850, 0, M4OK, 4, 800}, {1, 850, 1, M4OK, 5, 900}, {1, 850, 4, M4OK, 1, 500},
      {1, 1600, 0, 1, 0, 0},
      // Shadow sync: sample 4 has sample 2 as its stand-in; at 450 the sync sample before (1)
      // lies before it, so sample 4 comes with sample 2's bytes; at 650 sync sample 6 is later.
      {4, 450, 5, M4OK, 4, 300}, {4, 650, 5, M4OK, 6, 500},
  };
  for (const Case& c : cases) {
    SampleRecord* raw = nullptr;
    uint32_t index = 0, sample = 99;
    int e = M4_GetSampleForMovieTime(o.movie, c.track, c.time, &index, c.mode, &raw, &sample);
    SamplePtr r(raw);
    std::string what = "track " + std::to_string(c.track) + " time " + std::to_string(c.time) + " mode " +
                       std::to_string(c.mode);
    ASSERT_EQ(e, c.result) << what;
    if (e != M4OK) continue;
    EXPECT_EQ(sample, c.sample) << what;
    ASSERT_NE(r, nullptr) << what;
    EXPECT_EQ(r->decodingTime, c.decodingTime) << what;
    uint32_t bytesOf = c.track == 4 && c.sample == 4 ? 2 : c.sample;
    if (c.sample) {
      EXPECT_EQ(r->data[0], (bytesOf - 1) * 10) << what;
    }
  }
  // A sample the shadow sync table names as a stand-in has sync flag 2.
  SampleRecord named{};
  ASSERT_EQ(M4_GetSample(o.movie, 4, 2, nullptr, &named), 1);
  EXPECT_EQ(named.syncFlag, 2u);
  M4_Free(named.data);
  ShadowSyncAtom* table = GetTrack(o.movie, 4)->media->information->sampleTable->shadowSync;
  table->entries = {{5, 1}, {12, 10}};
  struct Shadow {
    uint32_t sample, shadowed, sync;
  } shadows[] = {{7, 5, 1}, {12, 12, 10}, {20, 12, 10}, {3, 3, 0}, {5, 5, 1}};
  for (const Shadow& c : shadows) {
    uint32_t n = c.sample, sync = 9;
    EXPECT_EQ(LookupShadowSync(table, &n, &sync), M4OK);
    EXPECT_EQ(n, c.shadowed) << c.sample;
    EXPECT_EQ(sync, c.sync) << c.sample;
  }
  EXPECT_TRUE(InShadowSyncTable(table, 10));
  EXPECT_FALSE(InShadowSyncTable(table, 5));
  // The empty edit's 300 movie units are 500 media units before sample 1.
  SampleRecord r{};
  ASSERT_EQ(M4_GetSample(o.movie, 1, 1, nullptr, &r), 1);
  EXPECT_EQ(r.decodingTime, 500u);
  M4_Free(r.data);
}

TEST(M4Api, QueriesOfBuiltMovies) {
  Bytes data = hundredBytes();
  TrackSpec avc;
  avc.sampleEntry = visual("avc1", cat({box("avcC", {1, 0x42, 0, 0x1E}), box("pasp", words({1, 1}))}));
  avc.tables = tenSamples();
  avc.mediaScale = 90000;
  avc.mediaDuration = 180000;  // 2 s
  avc.references = box("tref", box("dpnd", words({2, 0, 9})));
  // An 'mp4v' entry whose decoder configuration has no specific information.
  Bytes dcd = {0x04, 13, 0x20, 0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes es = cat({Bytes{0x03, static_cast<uint8_t>(3 + dcd.size()), 0, 1, 0}, dcd});
  TrackSpec mp4v;
  mp4v.sampleEntry = visual("mp4v", fullBox("esds", 0, 0, es));
  mp4v.tables = tenSamples();
  mp4v.mediaScale = 25;
  mp4v.mediaDuration = 50;  // 2 s
  // Ten samples of 1000 bytes over 2 s (the bytes need not be there for the bit rate).
  TrackSpec thousands = mp4v;
  thousands.tables = cat({fullBox("stts", 0, 0, words({1, 10, 5})), fullBox("stsc", 0, 0, words({1, 1, 10, 1})),
                          fullBox("stsz", 0, 0, words({1000, 10})), fullBox("stco", 0, 0, words({1, kData}))});
  Opened o(movieFile(data, {avc, mp4v, thousands}));
  ASSERT_NE(o.movie, nullptr);
  EXPECT_EQ(M4_GetMediaType(o.movie, 1), M4Code("vide"));
  EXPECT_EQ(M4_GetMediaType(o.movie, 0), static_cast<uint32_t>(M4BadParam));
  EXPECT_EQ(M4_GetMediaType(o.movie, 4), static_cast<uint32_t>(M4BadParam));
  EXPECT_EQ(M4_GetMediaSubType(o.movie, 1, 1), M4Code("avc1"));  // held as a generic entry
  EXPECT_EQ(MP4_EXT_GetDecoderInfoObjectTypeIndication(o.movie, 1, 1), 0u);
  EXPECT_EQ(M4_GetMediaSubType(o.movie, 2, 1), M4Code("MPEG"));
  EXPECT_EQ(MP4_EXT_GetDecoderInfoObjectTypeIndication(o.movie, 2, 1), 0x20u);
  EXPECT_EQ(M4_GetMediaSubType(o.movie, 2, 0), 0u);
  // Ten samples of 10 bytes over 2 s, whatever the time scale.
  EXPECT_EQ(M4_EXT_GetTrackBitRate(o.movie, 1), 400u);
  EXPECT_EQ(M4_EXT_GetTrackBitRate(o.movie, 2), 400u);
  EXPECT_EQ(M4_EXT_GetTrackBitRate(o.movie, 3), 40000u);
  EXPECT_EQ(M4_GetMediaDuration(o.movie, 1), 180000u);
  EXPECT_EQ(M4_GetMediaTimeScale(o.movie, 2), 25u);
  EXPECT_EQ(M4_HasSyncPoints(o.movie, 1), 1u);
  EXPECT_EQ(M4_GetTrackId(o.movie, 2), 2u);
  EXPECT_EQ(M4_GetTrackNumberOfId(o.movie, 2), 2u);
  EXPECT_EQ(M4_IsTrackEnabled(o.movie, 1), 1u);
  EXPECT_EQ(M4_IsTrackEnabled(o.movie, 4), 2u);
  EXPECT_EQ(M4_IsSelfContained(o.movie, 1, 1), 1);
  EXPECT_EQ(M4_GetStreamType(o.movie, 2, 1), 4u);
  EXPECT_EQ(M4_GetMaxChunkDuration(o.movie, 1), 5u);  // 100 units × 5 samples at 90000 a second
  EXPECT_EQ(M4_GetMaxChunkDuration(o.movie, 2), 20000u);
  EXPECT_EQ(M4_GetReferenceCount(o.movie, 1, M4Code("dpnd")), 3);
  EXPECT_EQ(M4_GetReferenceCount(o.movie, 2, M4Code("dpnd")), 0);
  EXPECT_EQ(M4_GetReferenceCount(o.movie, 9, M4Code("dpnd")), -1);
  uint32_t delta = 0, size = 0, description = 0;
  uint8_t mostlySync = 9, padding = 9;
  uint16_t priority = 9;
  ASSERT_EQ(M4_GetTrackDefaults(o.movie, 1, &delta, &size, &description, &mostlySync, &padding, &priority), M4OK);
  EXPECT_EQ(delta, 100u);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(description, 1u);
  EXPECT_EQ(mostlySync, 0);  // two sync samples of ten
  EXPECT_EQ(padding + priority, 0);
  EXPECT_EQ(M4_OpenMovieForRead(o.resource.get(), 2), nullptr);
  uint32_t major = 1, minor = 1, brands = 1;
  EXPECT_EQ(M4_GetBrands(o.movie, &major, &minor, &brands), M4OK);  // no file type box
  EXPECT_EQ(major + minor + brands, 0u);

  uint8_t* config = nullptr;
  uint32_t length = 0;
  // The 'avcC' body alone, without the 'pasp' box after it.
  ASSERT_EQ(MP4_EXT_GetDecoderConfigData(o.movie, 1, 1, &config, &length), M4OK);
  EXPECT_EQ(hex(config, length), "0142001e");
  M4_Free(config);
  EXPECT_EQ(MP4_EXT_GetDecoderConfigData(o.movie, 2, 1, &config, &length), M4BadParam);
  EXPECT_EQ(MP4_EXT_GetDecoderConfigData(o.movie, 2, 0, &config, &length), M4NoSuchTrack);
  EXPECT_EQ(MP4_EXT_GetDecoderConfigData(o.movie, 5, 1, &config, &length), M4NoSuchTrack);

  uint32_t w = 0, h = 0;
  EXPECT_EQ(M4_GetVisualEntrySize(o.movie, 2, 1, &w, &h), M4OK);
  EXPECT_EQ(w * 1000 + h, 176144u);
  EXPECT_EQ(M4_GetVisualEntrySize(o.movie, 1, 1, &w, &h), M4OK);  // generic entry of a video track
  EXPECT_EQ(M4_GetVisualEntrySize(o.movie, 1, 0, &w, &h), M4NoSuchTrack);

  uint32_t referenced = 7;
  EXPECT_EQ(M4_GetTrackReference(o.movie, 1, M4Code("dpnd"), 1, &referenced), M4OK);
  EXPECT_EQ(referenced, 2u);
  EXPECT_EQ(M4_GetTrackReference(o.movie, 1, M4Code("dpnd"), 2, &referenced), M4OK);  // identifier 0
  EXPECT_EQ(referenced, 0u);
  EXPECT_EQ(M4_GetTrackReference(o.movie, 1, M4Code("dpnd"), 3, &referenced), M4InvalidMP4File);
  EXPECT_EQ(M4_GetTrackReference(o.movie, 1, M4Code("dpnd"), 4, &referenced), M4BadParam);
  EXPECT_EQ(M4_GetTrackReference(o.movie, 1, M4Code("sync"), 1, &referenced), M4BadParam);
  EXPECT_EQ(M4_GetTrackReference(o.movie, 2, M4Code("dpnd"), 1, &referenced), M4BadParam);

  EXPECT_EQ(M4_GetTrackCount(nullptr), static_cast<uint32_t>(M4BadParam));
  EXPECT_EQ(M4_GetSampleCount(nullptr, 1), 0u);
}
