// Boxes of MP4 and 3GP files as read by the MP4 reader: the box head every object starts with,
// the factory keyed by four-character code, and the record of every box kind read so far.
#pragma once
#include <cstdint>
#include <vector>

#include "m4_desc.h"
#include "m4_list.h"
#include "m4_stream.h"

struct MovieRecord;

constexpr uint32_t M4Code(const char (&c)[5]) {
  return (static_cast<uint32_t>(static_cast<uint8_t>(c[0])) << 24) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c[1])) << 16) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c[2])) << 8) | static_cast<uint8_t>(c[3]);
}

struct Atom {
  uint32_t type = 0;
  uint8_t extendedType[16] = {};
  uint64_t size = 0;
  uint64_t offset = 0;  // where the box header starts in the stream it was read from
};

struct FullAtom : Atom {
  uint8_t version = 0;
  uint32_t flags = 0;
};

void FreeAtom(Atom* atom);

// Child boxes owned by their parent, destroyed in order with it.
struct AtomList {
  std::vector<Atom*> items;
  AtomList() = default;
  AtomList(const AtomList&) = delete;
  AtomList& operator=(const AtomList&) = delete;
  ~AtomList() {
    for (Atom* a : items) FreeAtom(a);
  }
};

// Fallback kind: the payload kept as bytes. Raw kinds (sample entries and configuration boxes
// without a reader of their own) share it.
struct EtcAtom : Atom {
  std::vector<uint8_t> payload;
};

struct VisualSampleEntryAtom : EtcAtom {
  uint16_t dataReferenceIndex = 1;
  uint16_t width = 0, height = 0;
  uint32_t horizResolution = 0x00480000, vertResolution = 0x00480000;
  uint16_t frameCount = 1;
  uint16_t depth = 0x0018;
  int16_t preDefined = -1;
};

struct AudioSampleEntryAtom : EtcAtom {
  uint16_t dataReferenceIndex = 1;
  uint16_t channelCount = 2;
  uint16_t sampleSize = 16;
};

// The MPEG-4 sample entries keep their elementary-stream box (normally an 'esds').
struct MPEGVisualSampleEntryAtom : VisualSampleEntryAtom {
  Atom* esd = nullptr;
  ~MPEGVisualSampleEntryAtom();
};

struct MPEGAudioSampleEntryAtom : AudioSampleEntryAtom {
  Atom* esd = nullptr;
  ~MPEGAudioSampleEntryAtom();
};

struct MPEGSampleEntryAtom : Atom {
  uint16_t dataReferenceIndex = 0;
  uint8_t reserved[6] = {};
  Atom* esd = nullptr;
  ~MPEGSampleEntryAtom();
};

// What a raw visual or audio entry of a video or sound track becomes once its track is read: the
// common fields, the code the entry had in the file, and the bytes after the common fields.
struct GenericVisualSampleEntryAtom : VisualSampleEntryAtom {
  uint32_t codingType = 0;
  std::vector<uint8_t> extensionData;
};

struct GenericAudioSampleEntryAtom : AudioSampleEntryAtom {
  uint32_t codingType = 0;
  std::vector<uint8_t> extensionData;
};

struct ESDAtom : FullAtom {
  ESDescriptor* descriptor = nullptr;  // none when the payload did not parse
  ~ESDAtom();
};

struct SampleDescriptionAtom : FullAtom {
  ReaderList* entries = nullptr;  // in file order, entry 1 first
  ~SampleDescriptionAtom();
};

// The operator's boxes.
struct MRXDVDTextEntry {
  uint32_t valueA = 0, valueB = 0;
  uint8_t textLength = 0;
  std::vector<uint8_t> text;  // the text bytes and a zero byte
};

struct MRXDVDTextItem {
  uint32_t valueA = 0, valueB = 0, valueC = 0;
  uint8_t textLength = 0;
  std::vector<uint8_t> text;
};

struct MRXDVDTextMenuAtom : Atom {
  uint8_t entryCount1 = 0;
  std::vector<MRXDVDTextEntry> table1;
  uint8_t entryCount2 = 0;
  std::vector<MRXDVDTextEntry> table2;
  uint8_t entryCount3 = 0;
  std::vector<MRXDVDTextItem> table3;
};

struct MRXDVDBoxAtom : Atom {
  uint16_t firstValue = 0, secondValue = 0;
  MRXDVDTextMenuAtom* textMenu = nullptr;  // also in children
  AtomList children;
};

struct LYRCAtom : FullAtom {
  uint32_t textLength = 0;  // counts the added zero byte
  std::vector<uint8_t> text;
};

struct MLFAtom : FullAtom {
  uint32_t dataLength = 0;  // without the added zero byte
  std::vector<uint8_t> data;
};

struct VTNZAtom : FullAtom {
  AtomList children;
};

struct VTSTEntry {
  uint32_t valueA, valueB, valueC;
};

struct VTSTAtom : Atom {
  uint32_t firstValue = 0;
  uint32_t entryCount = 0;
  std::vector<VTSTEntry> entries;
};

struct VDATAtom : Atom {
  uint32_t dataLength = 0;  // without the added zero byte
  std::vector<uint8_t> data;
};

struct VoidAtom : Atom {};

struct FreeSpaceAtom : Atom {
  uint32_t payloadLength = 0;
};

struct MediaDataAtom : Atom {
  uint64_t payloadLength = 0;
};

struct FileTypeAtom : Atom {
  uint32_t majorBrand = 0, minorVersion = 0, brandCount = 0;
  std::vector<uint32_t> brands;
};

struct MovieHeaderAtom : FullAtom {
  uint64_t creationTime = 0, modificationTime = 0;
  uint32_t timeScale = 0;
  uint64_t duration = 0;
  uint32_t nextTrackId = 1;
};

struct TrackHeaderAtom : FullAtom {
  uint64_t creationTime = 0, modificationTime = 0;
  uint32_t trackId = 0;
  uint64_t duration = 0;
};

struct TrackReferenceTypeAtom : Atom {
  uint32_t trackCount = 0;
  std::vector<uint32_t> trackIds;
};

struct TrackReferenceAtom : Atom {
  AtomList children;
};

struct EditListEntry {
  uint64_t segmentDuration;
  int64_t mediaTime;
  uint32_t mediaRate;
};

struct EditListAtom : FullAtom {
  std::vector<EditListEntry> entries;
};

struct EditAtom : Atom {
  EditListAtom* editList = nullptr;  // also in children
  AtomList children;
};

struct MediaHeaderAtom : FullAtom {
  uint64_t creationTime = 0, modificationTime = 0;
  uint32_t timeScale = 0;
  uint64_t duration = 0;
};

struct HandlerAtom : FullAtom {
  uint32_t handlerType = 0;
  uint32_t nameLength = 0;
  std::vector<uint8_t> name;
};

struct MediaHeaderFullAtom : FullAtom {};  // vmhd, smhd and the MPEG media headers

struct DataEntryURLAtom : FullAtom {
  std::vector<uint8_t> location;
};

struct DataEntryURNAtom : FullAtom {
  std::vector<uint8_t> name, location;
};

struct DataReferenceAtom : FullAtom {
  AtomList entries;
};

struct DataInformationAtom : Atom {
  DataReferenceAtom* dataReference = nullptr;  // also in children
  AtomList children;
};

struct SampleTableAtom;

struct MediaInformationAtom : Atom {
  DataInformationAtom* dataInformation = nullptr;
  SampleTableAtom* sampleTable = nullptr;  // also in children
  Atom* mediaHeader = nullptr;
  M4FileMap* currentMap = nullptr;  // the map serving the media's samples; the movie's own is not owned here
  uint32_t currentEntryIndex = 0;
  AtomList children;
  ~MediaInformationAtom();
};

struct TrackAtom;

struct MediaAtom : Atom {
  TrackAtom* track = nullptr;
  MediaHeaderAtom* mediaHeader = nullptr;
  HandlerAtom* handler = nullptr;
  MediaInformationAtom* information = nullptr;  // also in children
  uint64_t bytesMissing = 0;  // set when a sample lies beyond the data
  AtomList children;
  ~MediaAtom();
};

struct UserDataAtom;
struct MovieAtom;

struct TrackAtom : Atom {
  UserDataAtom* userData = nullptr;
  TrackHeaderAtom* header = nullptr;
  MediaAtom* media = nullptr;  // also in children
  EditAtom* edits = nullptr;
  TrackReferenceAtom* references = nullptr;
  MovieAtom* movieBox = nullptr;
  AtomList children;
  ~TrackAtom();
};

struct MovieAtom : Atom {
  MovieHeaderAtom* header = nullptr;
  UserDataAtom* userData = nullptr;
  MovieRecord* movie = nullptr;  // set when the movie opener keeps the box
  AtomList children;
  std::vector<TrackAtom*> tracks;  // shared with children
  ~MovieAtom();
};

struct UserDataRecord {
  uint32_t boxType;
  uint8_t extendedType[16];
  AtomList boxes;
};

struct UserDataAtom : Atom {
  std::vector<UserDataRecord*> records;
  VoidAtom* terminator = nullptr;
  ~UserDataAtom();
};

struct CopyrightAtom : FullAtom {
  std::vector<uint8_t> notice;  // zero-terminated
};

// Sample tables.
struct TimeToSampleEntry {
  uint32_t sampleCount, sampleDelta;
};
struct TimeToSampleAtom : FullAtom {
  std::vector<TimeToSampleEntry> entries;
  // Where the last lookup ended: entry index, its first sample (0: none yet) and that sample's time.
  uint32_t lookupEntry = 0;
  uint64_t lookupFirstSample = 0;
  uint64_t lookupFirstTime = 0;
};

struct CompositionOffsetEntry {
  uint32_t sampleCount, offset;
};
struct CompositionOffsetAtom : FullAtom {
  std::vector<CompositionOffsetEntry> entries;
  uint32_t lookupEntry = 0;
  uint64_t lookupFirstSample = 0;  // 0: none yet
};

struct SampleToChunkEntry {
  uint32_t firstChunk, nextChunk, samplesPerChunk, sampleDescriptionIndex;
};
struct SampleToChunkAtom : FullAtom {
  std::vector<SampleToChunkEntry> entries;
  // Where the last lookup ended: the entry, the first sample of its current chunk (0: none yet),
  // that chunk's place in the entry (from 1) and the number of chunks the entry covers.
  uint32_t currentEntry = 0;
  uint64_t chunkFirstSample = 0;
  uint64_t chunkInEntry = 0;
  uint64_t chunksInEntry = 0;
};

struct SampleSizeAtom : FullAtom {  // stsz and stz2
  uint32_t sampleSizeOrFieldSize = 0;
  uint32_t sampleCount = 0;
  std::vector<uint32_t> sizes;
  // Entry n-1 holds the total size of samples 1 to n-1 (per-sample tables only).
  std::vector<uint64_t> runningOffsets;
};

struct ChunkOffsetAtom : FullAtom {
  uint32_t entryCount = 0;
  std::vector<uint32_t> offsets;
};

struct ChunkLargeOffsetAtom : FullAtom {
  uint32_t entryCount = 0;
  std::vector<uint64_t> offsets;
};

struct SyncSampleAtom : FullAtom {
  uint32_t entryCount = 0;
  std::vector<uint32_t> sampleNumbers;  // entryCount + 1, the last 0
  uint32_t lastSync = 0, lastIndex = 0;  // the last sync sample a lookup met (0: none) and its index
};

struct ShadowSyncEntry {
  uint32_t shadowedSampleNumber, syncSampleNumber;
};
struct ShadowSyncAtom : FullAtom {
  std::vector<ShadowSyncEntry> entries;
  uint32_t lastIndex = 0, lastShadowed = 0;  // the entry the last lookup used (0: none)
};

struct PaddingBitsAtom : FullAtom {
  uint32_t sampleCount = 0;
  std::vector<uint8_t> padding;
};

struct DegradationPriorityAtom : FullAtom {
  uint32_t sampleCount = 0;
  std::vector<uint16_t> priorities;
};

struct SampleFragmentEntry {
  uint32_t sampleNumber, fragmentCount;
  std::vector<uint16_t> fragmentSizes;
};
struct SampleFragmentAtom : FullAtom {
  std::vector<SampleFragmentEntry> entries;
};

struct SampleTableAtom : Atom {
  TimeToSampleAtom* timeToSample = nullptr;
  CompositionOffsetAtom* compositionOffset = nullptr;
  SyncSampleAtom* syncSample = nullptr;
  SampleDescriptionAtom* sampleDescription = nullptr;
  SampleSizeAtom* sampleSize = nullptr;
  SampleToChunkAtom* sampleToChunk = nullptr;
  Atom* chunkOffset = nullptr;  // stco or co64
  ShadowSyncAtom* shadowSync = nullptr;
  DegradationPriorityAtom* degradationPriority = nullptr;
  PaddingBitsAtom* paddingBits = nullptr;
  ~SampleTableAtom();
};

// Factory and header parsing. Boxes nested deeper than this fail with M4InvalidMP4File.
constexpr int kMaxAtomDepth = 64;
Atom* MakeAtom(uint32_t type);
int ParseAtom(Atom** out, M4Stream* stream, uint64_t* bytesRead);
int ParseRootAtom(Atom** out, M4Stream* stream, uint64_t* bytesExpected);
int ReadAtomBody(Atom* atom, M4Stream* stream, uint64_t* bytesRead);
const char* AtomKindName(uint32_t type);
int ReadFullAtomHeader(FullAtom* atom, M4Stream* stream, uint64_t* bytesRead);
int ReadEtcAtom(Atom* atom, M4Stream* stream, uint64_t* bytesRead);
void FreeAtomList(AtomList* list);

// The common fields of visual and audio sample entries: only the picture size, and the channel
// count and sample size, are taken from the file.
int ReadVisualSampleEntry(VisualSampleEntryAtom* entry, M4Stream* stream, uint64_t* bytesRead);
int ReadAudioSampleEntry(AudioSampleEntryAtom* entry, M4Stream* stream, uint64_t* bytesRead);

// Whether the factory keeps boxes of this type as raw payload bytes.
bool IsRawKind(uint32_t type);

// Turns the raw entries of a video or sound track's sample description into generic entries.
int ConvertSampleEntries(TrackAtom* track);

// Chooses the file map that serves the media's sample bytes for its data entry `index` (1-based):
// a self-contained entry is served by the movie's own map (reached through the track and movie
// boxes); an external location is not supported.
int SelectDataEntry(MediaAtom* media, uint32_t index);
// Lets go of the media's current map when it served an external entry; the movie's own map stays.
void CloseDataEntry(MediaInformationAtom* information);

// The degradation priority box is read by the sample table once the sample count is known.
int ReadDegradationPriority(Atom* atom, M4Stream* stream, uint64_t* bytesRead);
