// Worked cases of the movie layer: descriptors, sample entries and their conversion, movie open,
// the lookups along the track chain and the reader's list, each over bytes built from the layouts
// of ISO/IEC 14496-1, -12 and -14.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

#include "m4_atom.h"
#include "m4_movie.h"
#include "m4_test_util.h"

using namespace m4test;

namespace {

// The same with the size written in four bytes, three of them padding.
Bytes paddedDesc(uint8_t tag, const Bytes& payload) {
  // The size field is always four bytes, seven bits each, most significant first, with 0x80 set on
  // the first three as the continuation mark. For a payload of 5 the bytes are 0x80, 0x80, 0x80,
  // 0x05, so the header takes 5 bytes where one size byte would do. The top byte is not masked, so
  // the layout holds only for sizes below 2^28.
  uint32_t n = static_cast<uint32_t>(payload.size());
  Bytes b = {tag, static_cast<uint8_t>(0x80 | (n >> 21)), static_cast<uint8_t>(0x80 | ((n >> 14) & 0x7F)),
             static_cast<uint8_t>(0x80 | ((n >> 7) & 0x7F)), static_cast<uint8_t>(n & 0x7F)};
  b.insert(b.end(), payload.begin(), payload.end());
  return b;
}
// A descriptor of tag 0x06 whose one payload byte is the predefined value, with none of the custom
// fields after it.
Bytes slPredefined(uint8_t v) { return desc(0x06, {v}); }
// An SL configuration of predefined 0: flags byte, resolutions, lengths, and the byte holding
// degradationPriorityLength (4 bits) with the top of AU_seqNumLength.
Bytes slCustom(uint8_t flags, uint8_t seqNumLength) {
  // The payload is predefined 0 and the flags byte, then two 32-bit resolutions (90000, then 0),
  // then four one-byte lengths of which the first is 32.
  Bytes p = {0, flags};
  put32(p, 90000);
  put32(p, 0);
  p.insert(p.end(), {32, 0, 0, 0});
  // The 16 bits are 4 + 5 + 5 + 2 from the top: 0, seqNumLength, 0 and 3. With 16 this is (16 <<
  // 7) | 3 = 0x0803, and with 17 it is 0x0883. 17 still fits the five-bit field, so the parser
  // turns it away by its value, not because the bits overflow.
  uint32_t packed = (0u << 12) | (uint32_t{seqNumLength} << 7) | (0u << 2) | 3;  // 4+5+5+2 bits
  put16(p, packed);
  return desc(0x06, p);
}

// Each parsed descriptor goes back through FreeDesc when its DescPtr leaves scope, so a failing
// ASSERT inside a case leaks nothing.
struct DescFree {
  void operator()(Descriptor* d) const { FreeDesc(d); }
};
using DescPtr = std::unique_ptr<Descriptor, DescFree>;

}  // namespace

// Each case parses its bytes from a buffer and compares the result code. On success the optional
// check looks at the tree; on failure the out pointer must come back null.
TEST(M4Descriptor, WorkedCases) {
  // A tag 0x05 descriptor of five bytes, used as the decoder specific information. The first case
  // reads it back byte for byte as its hex string.
  const Bytes dsi = desc(0x05, {0x14, 0x08, 0x56, 0xE5, 0x00});
  // Object type 0x40 and stream type 5. The helper's other fixed fields come back as the buffer
  // size, up-stream flag and bit rates checked in the first case.
  const Bytes aac = decoderConfig(0x40, 5, dsi);
  struct Case {
    const char* name;
    Bytes bytes;
    int result;
    // Null when the result code alone is the point of the case.
    std::function<void(Descriptor*)> check;
  };
  const Case cases[] = {
      {"ES with decoder and SL configurations", desc(0x03, esPayload(7, 0x03, cat({aac, slPredefined(2)}))), M4OK,
       [](Descriptor* d) {
         auto* es = static_cast<ESDescriptor*>(d);
         EXPECT_EQ(es->ES_ID, 7);
         EXPECT_EQ(es->streamPriority, 3);
         EXPECT_EQ(es->decoderConfig->objectTypeIndication, 0x40);
         EXPECT_EQ(es->decoderConfig->streamType, 5);
         EXPECT_EQ(es->decoderConfig->upStream, 1);
         EXPECT_EQ(es->decoderConfig->bufferSizeDB, 0x1000u);
         EXPECT_EQ(es->decoderConfig->maxBitrate, 64000u);
         EXPECT_EQ(es->decoderConfig->avgBitrate, 48000u);
         // The specific information is held as raw bytes in a default descriptor, not parsed
         // further.
         DefaultDescriptor* info = es->decoderConfig->decoderSpecificInfo;
         EXPECT_EQ(hex(info->data, info->dataLength), "140856e500");
         EXPECT_EQ(es->slConfig->predefined, 2);
       }},
      // Padding bytes in the size field: 5 bytes of payload and 5 of header, and the ES counts 10.
      {"padded size field", desc(0x03, esPayload(1, 0, paddedDesc(0xC0, {1, 2, 3, 4, 5}))), M4OK,
       [](Descriptor* d) {
         // Tag 0xC0 falls in the range kept as extension descriptors. Its dataLength is the 5
         // payload bytes; the three padding size bytes are not counted in it.
         auto* es = static_cast<ESDescriptor*>(d);
         ASSERT_EQ(ReaderList_Count(es->extensionDescriptors), 1u);
         EXPECT_EQ(static_cast<DefaultDescriptor*>(ReaderList_Get(es->extensionDescriptors, 0))->dataLength, 5u);
       }},
      // 126 bytes padded: reported as 129, counted as 132 for the 131 it took.
      {"padded size field across a threshold", desc(0x03, esPayload(1, 0, paddedDesc(0xC0, Bytes(126, 9)))),
       M4DescBadSize, nullptr},
      {"URL skipped", desc(0x03, esPayload(1, 0x40, cat({Bytes{10}, Bytes(10, 'u'), slPredefined(2)}))), M4OK,
       [](Descriptor* d) {
         // The 0x40 flag announces a URL: its length byte of 10 and the ten bytes after it are
         // passed over, URLString stays null, and the SL configuration after it is still read.
         EXPECT_EQ(static_cast<ESDescriptor*>(d)->URLString, nullptr);
         EXPECT_NE(static_cast<ESDescriptor*>(d)->slConfig, nullptr);
       }},
      {"dependence and OCR ids skipped", desc(0x03, esPayload(1, 0xA0, cat({Bytes{0, 2, 0, 3}, aac}))), M4OK,
       [](Descriptor* d) { EXPECT_NE(static_cast<ESDescriptor*>(d)->decoderConfig, nullptr); }},
      {"tag 0x0A in an ES descriptor", desc(0x03, esPayload(1, 0, desc(0x0A, {1}))), M4DescUnexpected, nullptr},
      // A sub-descriptor of size 0 ends the list whatever follows it.
      {"zero-size sub-descriptor", desc(0x03, esPayload(1, 0, cat({desc(0x06, {}), Bytes{0xEE, 0xEE, 0xEE}}))),
       M4OK, [](Descriptor* d) { EXPECT_EQ(static_cast<ESDescriptor*>(d)->slConfig->predefined, 2); }},
      {"two decoder configurations", desc(0x03, esPayload(1, 0, cat({aac, aac}))), M4DescNotAllowed, nullptr},
      {"two decoder specific informations", decoderConfig(0x40, 5, cat({dsi, dsi})), M4DescNotAllowed, nullptr},
      {"profile level indications and unknown tags in a decoder configuration",
       decoderConfig(0x20, 4, cat({desc(0x13, {1, 2}), desc(0x42, {3}), dsi})), M4OK,
       [](Descriptor* d) {
         // The tag 0x13 descriptor is counted as a profile level indication. The unknown tag 0x42
         // before the specific information neither stops the parse nor takes the place of that
         // information.
         auto* dc = static_cast<DecoderConfigDescriptor*>(d);
         EXPECT_EQ(ReaderList_Count(dc->profileLevelIndications), 1u);
         EXPECT_EQ(dc->decoderSpecificInfo->dataLength, 5u);
       }},
      {"SL of one byte 0", slPredefined(0), M4OK,
       [](Descriptor* d) {
         // A lone byte 0 has no room for the custom fields. The result carries predefined 1 with a
         // resolution of 1000 and 32-bit timestamps.
         auto* sl = static_cast<SLConfigDescriptor*>(d);
         EXPECT_EQ(sl->predefined, 1);
         EXPECT_EQ(sl->timestampResolution, 1000u);
         EXPECT_EQ(sl->timestampLength, 32);
       }},
      {"SL predefined 1 in one byte", slPredefined(1), M4DescBadSize, nullptr},
      {"SL predefined 1 with its two timestamps", desc(0x06, cat({Bytes{1}, words({5, 6})})), M4OK,
       [](Descriptor* d) {
         // Predefined 1 needs its two 32-bit start timestamps after the byte; the one-byte case
         // before this fails with a bad size for lack of them.
         auto* sl = static_cast<SLConfigDescriptor*>(d);
         EXPECT_EQ(sl->useTimestampsFlag, 0);
         EXPECT_EQ(sl->startDecodingTimeStamp, 5u);
         EXPECT_EQ(sl->startCompositionTimeStamp, 6u);
       }},
      {"SL predefined 0 written out", slCustom(0x04, 16), M4OK,
       [](Descriptor* d) {
         // Flag 0x04 comes back as useTimestampsFlag, and the 16 packed at bits 7 to 11 comes back
         // as AU_seqNumLength, with packetSeqNumLength 0 beside it.
         auto* sl = static_cast<SLConfigDescriptor*>(d);
         EXPECT_EQ(sl->useTimestampsFlag, 1);
         EXPECT_EQ(sl->timestampResolution, 90000u);
         EXPECT_EQ(sl->AU_seqNumLength, 16);
         EXPECT_EQ(sl->packetSeqNumLength, 0);
       }},
      {"SL AU_seqNumLength 17", slCustom(0x04, 17), M4DescNotAllowed, nullptr},
      {"tag 0x70", desc(0x70, {1, 2}), M4DescReservedTag, nullptr},
      {"reserved extension tag in an ES descriptor", desc(0x03, esPayload(1, 0, desc(0x80, {1}))), M4DescReservedTag, nullptr},
      {"tag 0xC3 with 6 bytes", desc(0xC3, {1, 2, 3, 4, 5, 6}), M4DescBadSize, nullptr},
      {"tag 0xC3 with 7 bytes", desc(0xC3, {0, 0, 1, 2, 7, 8, 9}), M4OK,
       [](Descriptor* d) {
         // Seven bytes are the least this tag takes. The first four read big-endian give 0x102,
         // and bytes holds the remaining three, so bytes[2] is the seventh byte, 9.
         auto* p = static_cast<PrivateDescriptorC3*>(d);
         EXPECT_EQ(p->value, 0x102u);
         EXPECT_EQ(p->bytes[2], 9);
       }},
      {"object descriptor tag kept as bytes", desc(0x01, {0x00, 0x4F}), M4OK,
       [](Descriptor* d) { EXPECT_EQ(static_cast<DefaultDescriptor*>(d)->dataLength, 2u); }},
      // Sizes from outside: at most four size bytes, and never beyond what encloses them.
      {"five size bytes", {0x05, 0x80, 0x80, 0x80, 0x80, 0x01, 0x00}, M4DescBadSize, nullptr},
      {"size beyond the buffer", cat({Bytes{0x05, 0x7F}, Bytes(3, 0)}), M4DescBadSize, nullptr},
      {"size beyond the enclosing descriptor",
       desc(0x03, esPayload(1, 0, cat({Bytes{0x80, 0x8F, 0xFF, 0xFF, 0x7F}, Bytes(20, 0)}))), M4DescBadSize, nullptr},
      {"size field cut by the buffer's end", {0x05, 0x81}, M4DescBadSize, nullptr},
  };
  // SCOPED_TRACE names the case in every failure reported inside the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Seeded with a non-null dummy, so each failing case proves the parser writes null rather than
    // leaving the slot alone.
    Descriptor* raw = reinterpret_cast<Descriptor*>(1);
    int e = ParseDescFromBuffer(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()), &raw);
    // Ownership is taken at once; on failure the pointer is null and FreeDesc is given nothing.
    DescPtr d(raw);
    EXPECT_EQ(e, c.result);
    if (c.result != M4OK) {
      EXPECT_EQ(raw, nullptr);
      continue;
    }
    ASSERT_NE(raw, nullptr);
    if (c.check) c.check(raw);
  }
  Descriptor* none = nullptr;
  // A zero-length buffer is refused before any byte is read.
  EXPECT_EQ(ParseDescFromBuffer(dsi.data(), 0, &none), M4BadParam);
  EXPECT_EQ(FreeDesc(nullptr), M4BadParam);

  // ParseDesc reports the padded field's extra bytes in the size it hands back.
  Bytes padded = paddedDesc(0xC0, {1, 2, 3, 4, 5});
  // Parsed from a stream this time, which reports the size it consumed as well as the descriptor.
  M4Stream* s = M4Stream_OpenMemory(padded.data(), padded.size(), M4StreamMemRead);
  Descriptor* d = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(ParseDesc(s, &d, &size), M4OK);
  // 5 payload bytes plus the 3 padding size bytes make 8. DescHeaderSize(8) adds 2 for the tag and
  // one size byte, which gives the 10 bytes the descriptor really took.
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(size + DescHeaderSize(size), 10u);
  FreeDesc(d);
  M4Stream_Close(s);
  // Tag byte plus size bytes: up to 0x7F one size byte (2 in all), up to 0x1FFFFF three (4), up to
  // 0xFFFFFFF four (5). 0x10000000 needs more than four size bytes, and the answer is 0xFFFFFFFF.
  EXPECT_EQ(DescHeaderSize(0x7F), 2u);
  EXPECT_EQ(DescHeaderSize(0x80), 3u);
  EXPECT_EQ(DescHeaderSize(0x1FFFFF), 4u);
  EXPECT_EQ(DescHeaderSize(0xFFFFFFF), 5u);
  EXPECT_EQ(DescHeaderSize(0x10000000), 0xFFFFFFFFu);
}

namespace {

// One sample of 4 bytes at chunk offset 0, lasting 100 units at 1000 a second. The sample
// description, extra boxes placed before 'mdia' and the 'dinf' payload are supplied by the caller.
Bytes track(uint32_t id, const char* handler, const Bytes& sampleDescription, const Bytes& extra = {},
            const Bytes& dataReference = selfRef()) {
  Bytes stbl = box("stbl", cat({sampleDescription, fullBox("stts", 0, 0, words({1, 1, 100})),
                                fullBox("stsc", 0, 0, words({1, 1, 1, 1})), fullBox("stsz", 0, 0, words({4, 1})),
                                fullBox("stco", 0, 0, words({1, 0}))}));
  Bytes minf = box("minf", cat({box("dinf", dataReference), stbl}));
  Bytes mdia = box("mdia", cat({fullBox("mdhd", 0, 0, words({0, 0, 1000, 100, 0})), hdlr(handler), minf}));
  return box("trak", cat({tkhd(id), extra, mdia}));
}
// The movie header comes first, then the tracks in the order given.
Bytes moov(std::initializer_list<Bytes> tracks) { return box("moov", cat({mvhd(), cat(tracks)})); }
// Four bytes of media data, matching the single 4-byte sample each track declares.
Bytes mdat() { return box("mdat", {1, 2, 3, 4}); }

// ES_ID 2 (checked later through GetESDescriptor), object type 0x40 and stream type 5, with a
// two-byte specific information.
const Bytes kAacDescriptor = desc(0x03, esPayload(2, 0, decoderConfig(0x40, 5, desc(0x05, {0x14, 0x08}))));
// Kept as one box so it can be compared byte for byte with a generic entry's extension data.
const Bytes kAvcC = box("avcC", {1, 0x42, 0, 0x1E, 0xFF, 0xE0, 0x00});
// An 'mp4a' entry of one channel, as read back through channelCount.
Bytes aacTrack(uint32_t id) { return track(id, "soun", stsd({audioEntry("mp4a", 1, esds(kAacDescriptor))})); }

struct MovieCloser {
  void operator()(MovieRecord* m) const { MovieClose(m); }
};
using MoviePtr = std::unique_ptr<MovieRecord, MovieCloser>;

// Opens the bytes; the resource lives as long as the movie.
struct Opened {
  // Declared before movie, so members are destroyed in reverse order and the movie is closed while
  // the resource it reads from still exists.
  std::unique_ptr<MemoryResource> resource;
  MoviePtr movie;
};
// Only mode 1 opens here; modes 0 and 2 give a null movie.
Opened open(const Bytes& bytes, uint8_t mode = 1) {
  // The resource is built before the movie. Its heap address survives moves of the returned
  // Opened, so the pointer the movie holds stays valid.
  Opened o{std::make_unique<MemoryResource>(bytes), nullptr};
  o.movie.reset(MovieOpen(o.resource.get(), mode));
  return o;
}

// The lookup's result code is ignored; when the lookup fails the function returns null.
Atom* entryOf(MovieRecord* movie, uint32_t trackNumber, uint32_t index) {
  Atom* entry = nullptr;
  GetSampleDescription(GetTrack(movie, trackNumber)->media, index, &entry, nullptr);
  return entry;
}

}  // namespace

// Every case is opened twice: movieOpenResult gives the error code, and open gives the movie
// itself. A null movie must go with any result other than M4OK, and an opened movie must leave
// lastError at M4OK.
TEST(M4Movie, OpenCases) {
  struct Case {
    const char* name;
    Bytes bytes;
    int result;
    std::function<void(MovieRecord*)> check;
  };
  // The 'btrt' box after 'avcC' checks that a generic entry keeps every child box, not just the
  // first.
  const Bytes avc = visualEntry("avc1", 176, 144, cat({kAvcC, box("btrt", words({0, 1, 2}))}));
  const Case cases[] = {
      {"movie after its media data", cat({ftyp("isom"), mdat(), moov({aacTrack(1)})}), M4OK,
       [](MovieRecord* m) {
         // Only 'mdat' and 'moov' are in the root list; mediaData is the first of them and the
         // movie box links back to its movie.
         EXPECT_EQ(ReaderList_Count(m->rootList), 2u);  // the file type box stands apart
         EXPECT_EQ(m->mediaData, ReaderList_Get(m->rootList, 0));
         EXPECT_EQ(m->movieBox->movie, m);
       }},
      {"two file type boxes keep the first", cat({ftyp("3gp4"), moov({aacTrack(1)}), ftyp("isom")}), M4OK,
       [](MovieRecord* m) { EXPECT_EQ(m->fileType->majorBrand, M4Code("3gp4")); }},
      {"no movie box", cat({ftyp("isom"), mdat()}), M4InvalidMP4File, nullptr},
      {"movie box without its header", cat({box("moov", aacTrack(1))}), M4InvalidMP4File, nullptr},
      {"two movie boxes", cat({moov({aacTrack(1)}), moov({aacTrack(1)})}), M4InvalidMP4File, nullptr},
      {"two operator boxes", cat({moov({aacTrack(1)}), box("mxdv", {0, 1, 0, 2}), box("mxdv", {0, 1, 0, 2})}),
       M4InvalidMP4File, nullptr},
      {"cut inside the movie box", [] {
         // Cutting 40 bytes from the end lands inside the movie box, since it is the last box.
         Bytes b = cat({ftyp("isom"), moov({aacTrack(1)})});
         b.resize(b.size() - 40);
         return b;
       }(), M4InvalidMP4File, nullptr},
      {"cut inside the media data after the movie box", [] {
         // Here the cut lands in the media data after the movie box: the open still succeeds, with
         // no media data box kept.
         Bytes b = cat({moov({aacTrack(1)}), box("mdat", Bytes(100, 7))});
         b.resize(b.size() - 50);
         return b;
       }(), M4OK, [](MovieRecord* m) { EXPECT_EQ(m->mediaData, nullptr); }},
      {"mp4a keeps its descriptor and gets SL predefined 2", moov({aacTrack(1)}), M4OK,
       [](MovieRecord* m) {
         // The ES descriptor of an 'mp4a' entry comes with data reference index 1 and an SL
         // configuration of predefined 2 with random access points in use.
         ESDescriptor* es = nullptr;
         uint32_t dataIndex = 0;
         ASSERT_EQ(GetESDescriptor(GetTrack(m, 1), 1, &es, &dataIndex), M4OK);
         EXPECT_EQ(dataIndex, 1u);
         EXPECT_EQ(es->ES_ID, 2);
         ASSERT_NE(es->slConfig, nullptr);
         EXPECT_EQ(es->slConfig->predefined, 2);
         EXPECT_EQ(es->slConfig->useRandomAccessPointFlag, 1);
         EXPECT_EQ(entryOf(m, 1, 1)->type, M4Code("mp4a"));
         EXPECT_EQ(static_cast<MPEGAudioSampleEntryAtom*>(entryOf(m, 1, 1))->channelCount, 1);
       }},
      {"the file's own SL configuration is reset to predefined 2",
       moov({track(1, "soun", stsd({audioEntry("mp4a", 2, esds(desc(0x03, esPayload(2, 0, cat({decoderConfig(0x40, 5, {}), slCustom(0x84, 3)})))))}))}),
       M4OK, [](MovieRecord* m) {
         // The custom SL configuration (flags 0x84, sequence number length 3) is replaced
         // wholesale: timestamps on, timestamp length 0, access unit start flag off, sequence
         // number length 0.
         ESDescriptor* es = nullptr;
         ASSERT_EQ(GetESDescriptor(GetTrack(m, 1), 1, &es, nullptr), M4OK);
         EXPECT_EQ(es->slConfig->predefined, 2);
         EXPECT_EQ(es->slConfig->useTimestampsFlag, 1);
         EXPECT_EQ(es->slConfig->timestampLength, 0);
         EXPECT_EQ(es->slConfig->useAccessUnitStartFlag, 0);
         EXPECT_EQ(es->slConfig->AU_seqNumLength, 0);
       }},
      // Writers put a bit-rate box after the descriptor box: passed over, the entry stays whole.
      {"mp4a with a second box after esds",
       moov({track(1, "soun", stsd({audioEntry("mp4a", 2, cat({esds(kAacDescriptor), box("btrt", words({0, 1, 2}))}))}))}),
       M4OK, [](MovieRecord* m) {
         // The entry keeps its 'esds' child whole; the 'btrt' box behind it does not take its
         // place.
         auto* a = static_cast<MPEGAudioSampleEntryAtom*>(entryOf(m, 1, 1));
         EXPECT_EQ(a->esd->type, M4Code("esds"));
       }},
      {"mp4a whose boxes run past its end",
       moov({track(1, "soun", stsd({audioEntry("mp4a", 2, cat({esds(kAacDescriptor), words({16, M4Code("free")})}))}))}),
       M4AtomSizeMismatch, nullptr},
      {"corrupt esds still opens",
       moov({track(1, "soun", stsd({audioEntry("mp4a", 2, esds({0x03, 0x7F, 0, 1, 0}))}))}), M4OK,
       [](MovieRecord* m) {
         // The ES descriptor claims 0x7F bytes but has three. The entry is still built, with its
         // descriptor left null, and the ES lookup reports a missing entry.
         ESDescriptor* es = nullptr;
         EXPECT_EQ(GetESDescriptor(GetTrack(m, 1), 1, &es, nullptr), M4MissingEntry);
         EXPECT_EQ(static_cast<ESDAtom*>(static_cast<MPEGAudioSampleEntryAtom*>(entryOf(m, 1, 1))->esd)->descriptor, nullptr);
       }},
      {"esds holding another descriptor than an ES descriptor",
       moov({track(1, "soun", stsd({audioEntry("mp4a", 2, esds(desc(0x06, {2})))}))}), M4OK,
       [](MovieRecord* m) {
         ESDescriptor* es = nullptr;
         EXPECT_EQ(GetESDescriptor(GetTrack(m, 1), 1, &es, nullptr), M4MissingEntry);
       }},
      {"mp4v and mp4s", moov({track(1, "vide", stsd({visualEntry("mp4v", 320, 240, esds(kAacDescriptor))})),
                              track(2, "odsm", stsd({box("mp4s", cat({Bytes(6, 0), Bytes{0, 1}, esds(kAacDescriptor)}))}))}),
       M4OK, [](MovieRecord* m) {
         // Width and height come from the visual entry's fixed fields, 320 by 240 as written.
         auto* v = static_cast<MPEGVisualSampleEntryAtom*>(entryOf(m, 1, 1));
         EXPECT_EQ(v->width, 320);
         EXPECT_EQ(v->height, 240);
         ESDescriptor* es = nullptr;
         EXPECT_EQ(GetESDescriptor(GetTrack(m, 1), 1, &es, nullptr), M4OK);
         EXPECT_EQ(GetESDescriptor(GetTrack(m, 2), 1, &es, nullptr), M4OK);
         // An 'odsm' track has one entry here, so index 2 is out of range.
         EXPECT_EQ(GetESDescriptor(GetTrack(m, 2), 2, &es, nullptr), M4BadParam);
       }},
      {"avc1 becomes gnrv", moov({track(1, "vide", stsd({avc}))}), M4OK,
       [&avc](MovieRecord* m) {
         // An 'avc1' entry in a video track is turned into a generic visual entry. The coding type
         // keeps the original code, the size stays that of the whole entry, and the child boxes
         // are kept as raw bytes in order. No ES descriptor can be had from it.
         auto* g = static_cast<GenericVisualSampleEntryAtom*>(entryOf(m, 1, 1));
         ASSERT_EQ(g->type, M4Code("gnrv"));
         EXPECT_EQ(g->codingType, M4Code("avc1"));
         EXPECT_EQ(g->width, 176);
         EXPECT_EQ(g->height, 144);
         EXPECT_EQ(g->size, avc.size());
         EXPECT_EQ(g->extensionData, cat({kAvcC, box("btrt", words({0, 1, 2}))}));
         ESDescriptor* es = nullptr;
         EXPECT_EQ(GetESDescriptor(GetTrack(m, 1), 1, &es, nullptr), M4MissingEntry);
       }},
      {"h264 becomes gnrv coded avc1", moov({track(1, "vide", stsd({visualEntry("h264", 8, 8, kAvcC)}))}), M4OK,
       [](MovieRecord* m) {
         // Both 'h264' and 'avc1' get the coding type 'avc1'.
         EXPECT_EQ(static_cast<GenericVisualSampleEntryAtom*>(entryOf(m, 1, 1))->codingType, M4Code("avc1"));
       }},
      {"samr becomes gnra", moov({track(1, "soun", stsd({audioEntry("samr", 1, box("damr", {'F', 'F', 'M', 'P', 0, 0x81, 0xFF, 0, 1}))}))}),
       M4OK, [](MovieRecord* m) {
         // The extension data begins with the 'damr' box itself: bytes 4 to 7 are its type, after
         // its four size bytes.
         auto* g = static_cast<GenericAudioSampleEntryAtom*>(entryOf(m, 1, 1));
         ASSERT_EQ(g->type, M4Code("gnra"));
         EXPECT_EQ(g->codingType, M4Code("samr"));
         EXPECT_EQ(g->channelCount, 1);
         ASSERT_GE(g->extensionData.size(), 8u);
         EXPECT_EQ(std::string(g->extensionData.begin() + 4, g->extensionData.begin() + 8), "damr");
       }},
      {"avc1 in a text track stays raw", moov({track(1, "text", stsd({avc}))}), M4OK,
       [](MovieRecord* m) {
         // Under a 'text' handler no conversion happens; the entry keeps the type 'avc1' and
         // counts as a raw kind.
         EXPECT_EQ(entryOf(m, 1, 1)->type, M4Code("avc1"));
         EXPECT_TRUE(IsRawKind(entryOf(m, 1, 1)->type));
       }},
      {"a 4-byte unknown entry is dropped", moov({track(1, "soun", stsd({audioEntry("mp4a", 2, esds(kAacDescriptor)), box("abcd", {1, 2, 3, 4})}))}),
       M4OK, [](MovieRecord* m) {
         // The 4-byte entry is not kept, so the description holds one entry and index 2 is
         // refused.
         EXPECT_EQ(entryOf(m, 1, 1)->type, M4Code("mp4a"));
         Atom* e = nullptr;
         EXPECT_EQ(GetSampleDescription(GetTrack(m, 1)->media, 2, &e, nullptr), M4BadParam);
       }},
      {"an entry without payload keeps the defaults", moov({track(1, "vide", stsd({box("s263", {})}))}), M4OK,
       [](MovieRecord* m) {
         // An entry with no fixed fields still becomes a generic visual entry, with empty
         // extension data.
         auto* g = static_cast<GenericVisualSampleEntryAtom*>(entryOf(m, 1, 1));
         EXPECT_EQ(g->codingType, M4Code("s263"));
         EXPECT_TRUE(g->extensionData.empty());
       }},
      {"a sample description count beyond its payload", moov({track(1, "soun", fullBox("stsd", 0, 0, words({0x40000000})))}),
       M4AtomSizeMismatch, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(movieOpenResult(c.bytes), c.result);
    Opened o = open(c.bytes);
    ASSERT_EQ(o.movie != nullptr, c.result == M4OK);
    if (o.movie) {
      EXPECT_EQ(o.movie->lastError, M4OK);
      if (c.check) c.check(o.movie.get());
    }
  }
  // The same good movie is refused in modes 0 and 2.
  const Bytes good = moov({aacTrack(1)});
  EXPECT_EQ(open(good, 0).movie, nullptr);
  EXPECT_EQ(open(good, 2).movie, nullptr);
  EXPECT_EQ(MovieOpenEx(nullptr, 1, 1), nullptr);
  EXPECT_EQ(MovieClose(nullptr), M4InvalidMP4File);
}

// Tracks with ids 5 and 7 sit at track numbers 1 and 2, so lookups by number and by id give
// different answers for the same track.
TEST(M4Movie, TrackLookups) {
  Bytes references = box("tref", box("dpnd", words({5})));
  // Three data references: a 'url ' with location "http:x", a 'urn ' with name "urn" and location
  // "l", and a 'url ' with flag 1 and no location.
  Bytes locations = dref({fullBox("url ", 0, 0, {'h', 't', 't', 'p', ':', 'x', 0}), fullBox("urn ", 0, 0, {'u', 'r', 'n', 0, 'l', 0}),
                          fullBox("url ", 0, 1, {})});
  Bytes second = track(7, "vide", stsd({visualEntry("mp4v", 8, 8, esds(kAacDescriptor))}), references, locations);
  Opened o = open(cat({moov({aacTrack(5), second}), mdat()}));
  MovieRecord* m = o.movie.get();
  ASSERT_NE(m, nullptr);
  // Track number 0 returns null and also records M4BadParam as the movie's last error.
  EXPECT_EQ(GetTrack(m, 0), nullptr);
  EXPECT_EQ(m->lastError, M4BadParam);
  EXPECT_EQ(GetTrack(m, 3), nullptr);
  TrackAtom* t2 = GetTrack(m, 2);
  ASSERT_NE(t2, nullptr);
  EXPECT_EQ(GetTrackFromMovieBox(m->movieBox, 2), t2);
  EXPECT_EQ(GetTrackById(m->movieBox, 7), t2);
  EXPECT_EQ(GetTrackByIdWithHeader(m->movieBox, 5), GetTrack(m, 1));
  EXPECT_EQ(GetTrackById(m->movieBox, 6), nullptr);
  EXPECT_EQ(GetTrackNumberOfId(m, 7), 2u);
  // An id no track carries maps to track number 0.
  EXPECT_EQ(GetTrackNumberOfId(m, 9), 0u);
  uint32_t id = 0;
  EXPECT_EQ(GetTrackIdOfNumber(m, 1, &id), M4OK);
  EXPECT_EQ(id, 5u);
  EXPECT_EQ(GetTrackIdOfNumber(m, 3, &id), M4BadParam);
  EXPECT_EQ(GetTrackIdOfNumber(m, 0, &id), M4BadParam);
  EXPECT_EQ(GetTrackIdOfNumber(m, 1, nullptr), M4BadParam);

  TrackReferenceTypeAtom* ref = nullptr;
  EXPECT_EQ(GetReferenceTypeBox(t2, M4Code("dpnd"), &ref), M4OK);
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->trackIds, std::vector<uint32_t>{5});
  // A reference type the track lacks is not an error: the result is M4OK with a null box.
  EXPECT_EQ(GetReferenceTypeBox(t2, M4Code("sync"), &ref), M4OK);
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(GetReferenceTypeBox(nullptr, M4Code("dpnd"), &ref), M4BadParam);

  Atom* entry = nullptr;
  // Entry indexes count from 1; a null media gives a different code, M4InvalidMP4File.
  EXPECT_EQ(GetSampleDescription(t2->media, 0, &entry, nullptr), M4BadParam);
  EXPECT_EQ(GetSampleDescription(nullptr, 1, &entry, nullptr), M4InvalidMP4File);
  EXPECT_EQ(GetSampleDescription(t2->media, 1, &entry, nullptr), M4OK);

  const DataReferenceAtom* d = t2->media->information->dataInformation->dataReference;
  uint32_t index = 9;
  // With neither URL nor URN given, the match is the flagged self-reference, entry 3.
  EXPECT_EQ(FindDataReferenceIndex(d, nullptr, nullptr, &index), M4OK);
  EXPECT_EQ(index, 3u);
  // Here the result code is ignored and only the index is checked: a URL match gives entry 1, a
  // URN name match entry 2, and no match leaves 0.
  FindDataReferenceIndex(d, "http:x", nullptr, &index);
  EXPECT_EQ(index, 1u);
  FindDataReferenceIndex(d, nullptr, "urn", &index);
  EXPECT_EQ(index, 2u);
  FindDataReferenceIndex(d, "http:y", nullptr, &index);
  EXPECT_EQ(index, 0u);
  // Entry 1 points at data reference 1, an external location.
  EXPECT_EQ(IsSelfContained(t2->media, 1), 0);
  EXPECT_EQ(IsSelfContained(GetTrack(m, 1)->media, 1), 1);

  // The data served for a self-contained entry comes through the movie's own map.
  MediaAtom* media = GetTrack(m, 1)->media;
  // Index 0 is a missing entry and index 2 is beyond the one data reference; the two give
  // different codes.
  EXPECT_EQ(SelectDataEntry(media, 0), M4MissingEntry);
  EXPECT_EQ(SelectDataEntry(media, 2), M4BadParam);
  ASSERT_EQ(SelectDataEntry(media, 1), M4OK);
  // Selecting a self-contained entry points the media's current map at the movie's file map.
  EXPECT_EQ(media->information->currentMap, m->fileMap);
  // Entry 1 of the second track names an external location, which is refused; entry 3 is the
  // self-reference and is served from the file map.
  EXPECT_EQ(SelectDataEntry(t2->media, 1), M4Unsupported);
  ASSERT_EQ(SelectDataEntry(t2->media, 3), M4OK);
  EXPECT_EQ(t2->media->information->currentMap, m->fileMap);
  // A media outside any opened movie has no map to be served from.
  Opened lone = open(moov({aacTrack(1)}));
  MediaAtom* loneMedia = GetTrack(lone.movie.get(), 1)->media;
  // Detaching the movie box from its movie leaves the media with no file map to use.
  lone.movie->movieBox->movie = nullptr;
  EXPECT_EQ(SelectDataEntry(loneMedia, 1), M4InvalidMP4File);
}

namespace {

// An allocator that always fails, used to make list growth fail on demand.
void* failingCalloc(size_t, size_t) { return nullptr; }

}  // namespace

// 1024 appends fill a capacity of 1024 exactly, and the 1025th needs a larger array.
TEST(M4List, GrowsByBlocksAndKeepsItsArrayWhenGrowingFails) {
  ReaderList* list = ReaderList_Create();
  int items[1025];
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(ReaderList_Append(list, &items[i]), M4OK);
  EXPECT_EQ(list->capacity, 1024u);
  void** array = list->items;
  // M4Calloc is the hook the list allocates through. It is restored right after the one failing
  // call, so no later allocation sees the failing version.
  M4Calloc = failingCalloc;
  // The failed growth returns M4BadParam and leaves the old array, capacity and count as they
  // were.
  EXPECT_EQ(ReaderList_Append(list, &items[1024]), M4BadParam);
  M4Calloc = std::calloc;
  EXPECT_EQ(list->items, array);
  EXPECT_EQ(list->capacity, 1024u);
  EXPECT_EQ(list->count, 1024u);
  EXPECT_EQ(ReaderList_Get(list, 1023), &items[1023]);
  ASSERT_EQ(ReaderList_Append(list, &items[1024]), M4OK);
  EXPECT_EQ(list->capacity, 2048u);
  EXPECT_EQ(ReaderList_Get(list, 1024), &items[1024]);
  EXPECT_EQ(ReaderList_Get(list, 1025), nullptr);

  // Inserting at 0 shifts every item up by one, so the item appended last now sits at index 1025.
  ASSERT_EQ(ReaderList_Insert(list, &items[5], 0), M4OK);
  EXPECT_EQ(ReaderList_Get(list, 0), &items[5]);
  EXPECT_EQ(ReaderList_Get(list, 1), &items[0]);
  EXPECT_EQ(ReaderList_Find(list, &items[1024]), 1025);
  // Returns 1 here. The count goes from 1026 after the insert back to 1025.
  EXPECT_EQ(ReaderList_RemoveItem(list, &items[0]), 1);
  EXPECT_EQ(ReaderList_Find(list, &items[0]), -1);
  // An index equal to the count is one past the end and is refused without removing anything.
  EXPECT_EQ(ReaderList_Remove(list, ReaderList_Count(list)), M4BadParam);
  EXPECT_EQ(ReaderList_Count(list), 1025u);
  EXPECT_EQ(ReaderList_Get(nullptr, 0), nullptr);
  ReaderList_Destroy(list);
}

// The operator's boxes alone: every length and count inside them against the payload.
TEST(M4OperatorBoxes, LengthsAgainstThePayload) {
  // Each operator box is parsed alone through ParseAtom, which must yield an atom exactly when the
  // result is M4OK.
  struct Case {
    const char* name;
    Bytes bytes;
    int result;
  };
  const Case cases[] = {
      {"lyrc shorter than its skipped bytes", fullBox("lyrc", 0, 0, Bytes(10, 0)), M4AtomBadSize},
      {"vtst count beyond the payload", box("vtst", words({0, 0x1C71C71D, 0})), M4AtomSizeMismatch},
      {"vtst entries not ending the box", box("vtst", cat({words({0, 1}), Bytes(10, 0)})), M4AtomSizeMismatch},
      {"text menu cut inside an entry's fixed fields", box("mxtm", {1, 0, 0, 0, 1, 0}), M4AtomSizeMismatch},
      {"text menu form B text past the payload", box("mxtm", cat({Bytes{0, 0, 1}, Bytes(12, 0), Bytes{200, 'a'}})),
       M4AtomSizeMismatch},
      {"text menu without count bytes keeps empty tables", box("mxtm", {}), M4OK},
      {"mxdv too short for its values", box("mxdv", {0, 1}), M4AtomSizeMismatch},
      {"mxdv child failing", box("mxdv", cat({Bytes{0, 1, 0, 2}, box("mxtm", {1, 0})})), M4AtomSizeMismatch},
      {"mxlf empty", fullBox("mxlf", 0, 0, {}), M4OK},
      {"vdat empty", box("vdat", {}), M4OK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    M4Stream* s = M4Stream_OpenMemory(c.bytes.data(), c.bytes.size(), M4StreamMemRead);
    Atom* a = nullptr;
    uint64_t read = 0;
    // The consumed-size output is not checked; only the result code and whether an atom was
    // produced.
    EXPECT_EQ(ParseAtom(&a, s, &read), c.result);
    EXPECT_EQ(a == nullptr, c.result != M4OK);
    // Called whether or not parsing succeeded; on failure the atom is null.
    FreeAtom(a);
    M4Stream_Close(s);
  }
}
