// The box factory: one table keyed by four-character code gives every kind its constructor,
// destructor and reader; ParseAtom reads the box head and runs the reader of the kind.
#include <cstring>
#include <new>

#include "m4_atom.h"
#include "m4_box_readers.h"
#include "m4_read_util.h"

namespace {

// Allocates without throwing, so a failed allocation reaches callers as null. The stored type is
// the code the kind was made for, and FreeAtom later uses that type to pick the matching
// destructor.
template <class T>
Atom* create(uint32_t code) {
  T* a = new (std::nothrow) T();
  if (a) a->type = code;
  return a;
}

// Deletes through the concrete type because Atom has no virtual destructor, so deleting as Atom*
// would skip the derived members. An object's type must therefore still map to the kind it was
// built with.
template <class T>
void destroy(Atom* a) {
  delete static_cast<T*>(a);
}

// 'hmhd' and 'iods' boxes become 'free' boxes. Their type is rewritten to 'free', so every later
// lookup by type (reader, name, destructor) goes to the FreeSpaceAtom kind.
Atom* createFree(uint32_t) { return create<FreeSpaceAtom>(M4Code("free")); }
// 'h264' entries likewise become 'avc1' visual entries, which the 'avc1' row destroys as
// VisualSampleEntryAtom.
Atom* createAvc(uint32_t) { return create<VisualSampleEntryAtom>(M4Code("avc1")); }

// One row of the factory: the code it answers to, the name AtomKindName reports, and the
// constructor, destructor and body reader for that code. The constructor and destructor must agree
// on the concrete type.
struct Kind {
  uint32_t code;
  const char* name;
  Atom* (*make)(uint32_t code);
  void (*destroy)(Atom*);
  int (*read)(Atom*, M4Stream*, uint64_t*);
};

using namespace m4readers;

// Every kind read by ReadEtcAtom must derive from EtcAtom, since that reader casts to EtcAtom to
// store the payload.
#define KIND(code, name, T, reader) {M4Code(code), name, create<T>, destroy<T>, reader}
const Kind kKinds[] = {
    KIND("avc1", "AVCSampleEntryAtom", VisualSampleEntryAtom, ReadEtcAtom),
    KIND("avcC", "AVCConfigurationAtom", EtcAtom, ReadEtcAtom),
    KIND("btrt", "MPEG4BitRateAtom", EtcAtom, ReadEtcAtom),
    KIND("co64", "ChunkLargeOffsetAtom", ChunkLargeOffsetAtom, readCo64),
    KIND("cprt", "CopyrightAtom", CopyrightAtom, readCprt),
    KIND("crhd", "ClockReferenceMediaHeaderAtom", MediaHeaderFullAtom, readMpegMediaHeader),
    KIND("ctts", "CompositionOffsetAtom", CompositionOffsetAtom, readCtts),
    KIND("d263", "D263Atom", EtcAtom, ReadEtcAtom),
    KIND("damr", "AMRSpecificAtom", EtcAtom, ReadEtcAtom),
    KIND("devc", "EVRCSpecificAtom", EtcAtom, ReadEtcAtom),
    KIND("dinf", "DataInformationAtom", DataInformationAtom, readDinf),
    KIND("dpnd", "StreamDependenceAtom", TrackReferenceTypeAtom, readReferenceType),
    KIND("dref", "DataReferenceAtom", DataReferenceAtom, readDref),
    KIND("edts", "EditAtom", EditAtom, readEdts),
    KIND("elst", "EditListAtom", EditListAtom, readElst),
    KIND("esds", "ESDAtom", ESDAtom, readEsds),
    KIND("free", "FreeSpaceAtom", FreeSpaceAtom, readFreeSpace),
    KIND("ftyp", "FileTypeAtom", FileTypeAtom, readFtyp),
    KIND("gnra", "GenericAudioSampleEntryAtom", GenericAudioSampleEntryAtom, ReadEtcAtom),
    KIND("gnrv", "GenericVisualSampleEntryAtom", GenericVisualSampleEntryAtom, ReadEtcAtom),
    {M4Code("h264"), "H264SampleEntryAtom", createAvc, destroy<VisualSampleEntryAtom>, ReadEtcAtom},
    KIND("hdlr", "HandlerAtom", HandlerAtom, readHdlr),
    KIND("hint", "HintTrackReferenceAtom", TrackReferenceTypeAtom, readReferenceType),
    {M4Code("hmhd"), "HintMediaHeaderAtom", createFree, destroy<FreeSpaceAtom>, readFreeSpace},
    {M4Code("iods"), "ObjectDescriptorAtom", createFree, destroy<FreeSpaceAtom>, readFreeSpace},
    KIND("ipir", "IPIReferenceAtom", TrackReferenceTypeAtom, readReferenceType),
    KIND("lyrc", "LYRCAtom", LYRCAtom, readLyrc),
    KIND("mdat", "MediaDataAtom", MediaDataAtom, readMdat),
    KIND("mdhd", "MediaHeaderAtom", MediaHeaderAtom, readMdhd),
    KIND("mdia", "MediaAtom", MediaAtom, readMdia),
    KIND("midi", "MIDIAtom", EtcAtom, ReadEtcAtom),
    KIND("minf", "MediaInformationAtom", MediaInformationAtom, readMinf),
    KIND("moov", "MovieAtom", MovieAtom, readMoov),
    KIND("mp4a", "MPEGAudioSampleEntryAtom", MPEGAudioSampleEntryAtom, readMp4a),
    KIND("mp4s", "MPEGSampleEntryAtom", MPEGSampleEntryAtom, readMp4s),
    KIND("mp4v", "MPEGVisualSampleEntryAtom", MPEGVisualSampleEntryAtom, readMp4v),
    KIND("mpod", "ODTrackReferenceAtom", TrackReferenceTypeAtom, readReferenceType),
    KIND("mvhd", "MovieHeaderAtom", MovieHeaderAtom, readMvhd),
    KIND("mxdv", "MRXDVDBoxAtom", MRXDVDBoxAtom, readMxdv),
    KIND("mxlf", "MLFAtom", MLFAtom, readMxlf),
    KIND("mxtm", "MRXDVDTextMenuAtom", MRXDVDTextMenuAtom, readMxtm),
    KIND("nmhd", "MPEGMediaHeaderAtom", MediaHeaderFullAtom, readMpegMediaHeader),
    KIND("odhd", "ObjectDescriptorMediaHeaderAtom", MediaHeaderFullAtom, readMpegMediaHeader),
    KIND("padb", "PaddingBitsAtom", PaddingBitsAtom, readPadb),
    KIND("s263", "H263SampleEntryAtom", VisualSampleEntryAtom, ReadEtcAtom),
    KIND("samr", "AMRSampleEntryAtom", AudioSampleEntryAtom, ReadEtcAtom),
    KIND("sdhd", "SceneDescriptionMediaHeaderAtom", MediaHeaderFullAtom, readMpegMediaHeader),
    KIND("sevc", "EVRCSampleEntryAtom", AudioSampleEntryAtom, ReadEtcAtom),
    KIND("skip", "SkipAtom", FreeSpaceAtom, readFreeSpace),
    KIND("smhd", "SoundMediaHeaderAtom", MediaHeaderFullAtom, readSmhd),
    KIND("stbl", "SampleTableAtom", SampleTableAtom, readStbl),
    KIND("stco", "ChunkOffsetAtom", ChunkOffsetAtom, readStco),
    KIND("stdp", "DegradationPriorityAtom", DegradationPriorityAtom, ReadDegradationPriority),
    KIND("stsc", "SampleToChunkAtom", SampleToChunkAtom, readStsc),
    KIND("stsd", "SampleDescriptionAtom", SampleDescriptionAtom, readStsd),
    KIND("STSF", "SampleFragmentAtom", SampleFragmentAtom, readStsf),
    KIND("stsh", "ShadowSyncAtom", ShadowSyncAtom, readStsh),
    KIND("stss", "SyncSampleAtom", SyncSampleAtom, readStss),
    KIND("stsz", "SampleSizeAtom", SampleSizeAtom, readStsz),
    KIND("stts", "TimeToSampleAtom", TimeToSampleAtom, readStts),
    KIND("stz2", "CompactSampleSizeAtom", SampleSizeAtom, readStz2),
    KIND("sync", "OCRReferenceAtom", TrackReferenceTypeAtom, readReferenceType),
    KIND("tkhd", "TrackHeaderAtom", TrackHeaderAtom, readTkhd),
    KIND("trak", "TrackAtom", TrackAtom, readTrak),
    KIND("tref", "TrackReferenceAtom", TrackReferenceAtom, readTref),
    KIND("udta", "UserDataAtom", UserDataAtom, readUdta),
    KIND("url ", "DataEntryURLAtom", DataEntryURLAtom, readUrl),
    KIND("urn ", "DataEntryURNAtom", DataEntryURNAtom, readUrn),
    KIND("uuid", "ExtendedAtom", EtcAtom, ReadEtcAtom),
    KIND("vdat", "VDATAtom", VDATAtom, readVdat),
    KIND("vmhd", "VideoMediaHeaderAtom", MediaHeaderFullAtom, readVmhd),
    KIND("VOID", "VoidAtom", VoidAtom, readVoid),
    KIND("vtnz", "VTNZAtom", VTNZAtom, readVtnz),
    KIND("vtst", "VTSTAtom", VTSTAtom, readVtst),
};
#undef KIND

// Codes not in the table fall back here. They keep their own type, so FreeAtom finds this same
// fallback and destroys them as EtcAtom.
const Kind kEtc = {0, "EtcAtom", create<EtcAtom>, destroy<EtcAtom>, ReadEtcAtom};

// A linear search in table order, in which the first row with the code wins.
const Kind& kindOf(uint32_t code) {
  for (const Kind& k : kKinds)
    if (k.code == code) return k;
  return kEtc;
}

}  // namespace

// Null when allocation fails, which ParseAtom turns into M4OutOfMem.
Atom* MakeAtom(uint32_t type) { return kindOf(type).make(type); }

void FreeAtom(Atom* atom) {
  if (atom) kindOf(atom->type).destroy(atom);
}

// Deleting the list runs its destructor, which frees each child in order through FreeAtom.
void FreeAtomList(AtomList* list) { delete list; }

const char* AtomKindName(uint32_t type) { return kindOf(type).name; }

// Raw means the kind's reader is ReadEtcAtom. This covers the plain entries such as 'avc1', 's263'
// and 'samr', the configuration boxes, 'uuid', 'midi' and every unknown code.
bool IsRawKind(uint32_t type) { return kindOf(type).read == ReadEtcAtom; }

// Dispatches on the stored type, so a box whose type its constructor rewrote is read by the
// rewritten kind's reader.
int ReadAtomBody(Atom* atom, M4Stream* stream, uint64_t* bytesRead) {
  if (!atom) return M4BadParam;
  return kindOf(atom->type).read(atom, stream, bytesRead);
}

// Reads the one-byte version and three-byte flags that follow a full box's head, counting 4 bytes.
int ReadFullAtomHeader(FullAtom* atom, M4Stream* stream, uint64_t* bytesRead) {
  if (!atom) return M4BadParam;
  atom->version = static_cast<uint8_t>(M4Stream_ReadBits(stream, 8));
  atom->flags = M4Stream_ReadBits(stream, 24);
  *bytesRead += 4;
  return M4OK;
}

int ReadEtcAtom(Atom* atom, M4Stream* stream, uint64_t* bytesRead) {
  if (!atom) return M4BadParam;
  uint32_t left = 0;
  // m4::payload gives the bytes left in the box after the *bytesRead already consumed.
  if (m4::payload(atom, *bytesRead, &left) != M4OK) return M4AtomBadSize;
  if (left > 0) {
    EtcAtom* etc = static_cast<EtcAtom*>(atom);
    try {
      // The buffer is zero-filled first, so any bytes the stream does not supply stay zero. The
      // loop ends on the first read that returns nothing.
      etc->payload.assign(left, 0);
    } catch (const std::bad_alloc&) {
      return M4OutOfMem;
    }
    uint32_t done = 0;
    while (done < left) {
      int32_t got = M4Stream_ReadBytes(stream, etc->payload.data() + done, left - done);
      if (got <= 0) break;
      done += static_cast<uint32_t>(got);
    }
    *bytesRead += left;
  }
  return m4::endCheck(atom, *bytesRead);
}

int ReadVisualSampleEntry(VisualSampleEntryAtom* entry, M4Stream* stream, uint64_t* bytesRead) {
  if (!entry) return M4BadParam;
  // Skips 24 bytes of fields kept at their defaults, reads width and height, then skips 50 more:
  // 24 + 2 + 2 + 50 = 78 bytes.
  M4Stream_Skip(stream, 24);
  entry->width = static_cast<uint16_t>(M4Stream_ReadBits(stream, 16));
  entry->height = static_cast<uint16_t>(M4Stream_ReadBits(stream, 16));
  M4Stream_Skip(stream, 50);
  *bytesRead += 78;
  return M4OK;
}

int ReadAudioSampleEntry(AudioSampleEntryAtom* entry, M4Stream* stream, uint64_t* bytesRead) {
  if (!entry) return M4BadParam;
  // Skips 16 bytes, reads channel count and sample size, then skips 8: 16 + 2 + 2 + 8 = 28 bytes.
  M4Stream_Skip(stream, 16);
  entry->channelCount = static_cast<uint16_t>(M4Stream_ReadBits(stream, 16));
  entry->sampleSize = static_cast<uint16_t>(M4Stream_ReadBits(stream, 16));
  M4Stream_Skip(stream, 8);
  *bytesRead += 28;
  return M4OK;
}

int ParseAtom(Atom** out, M4Stream* stream, uint64_t* bytesRead) {
  if (!stream || !out || !bytesRead) return M4BadParam;
  *out = nullptr;
  const uint64_t offset = M4Stream_GetPosition(stream);
  // The size field counts the whole box, head included; *bytesRead tracks how much of it has been
  // consumed so far.
  uint64_t size = M4Stream_ReadBits(stream, 32);
  *bytesRead = 4;
  uint32_t type = M4Code("VOID");
  uint8_t extended[16] = {};
  // A size of 2 to 4 cannot hold a type, so the box becomes a 4-byte 'VOID' box with nothing after
  // its size field.
  if (size >= 2 && size <= 4) {
    size = 4;
  } else {
    // Size 0 means the box runs to the end of the stream: the bytes remaining plus the 4 size
    // bytes already read.
    if (size == 0) size = M4Stream_Available(stream) + 4;
    type = M4Stream_ReadBits(stream, 32);
    *bytesRead += 4;
    // A type of 0 is read as 'skip'.
    if (type == 0) type = M4Code("skip");
    // Size 1 means a 64-bit size follows the type, which makes a 16-byte head.
    if (size == 1) {
      size = M4Stream_ReadBits64(stream, 64);
      *bytesRead += 8;
    }
    if (type == M4Code("uuid")) {
      M4Stream_ReadBytes(stream, extended, 16);
      *bytesRead += 16;
    }
  }
  // Rejects a size smaller than the head just read. With size 6 and an 8-byte head, 6 - 8 wraps to
  // a huge unsigned value that is -2 as int64_t.
  if (static_cast<int64_t>(size - *bytesRead) < 0) return M4InvalidMP4File;
  Atom* atom = MakeAtom(type);
  if (!atom) return M4OutOfMem;
  atom->size = size;
  atom->offset = offset;
  std::memcpy(atom->extendedType, extended, 16);
  // When the payload is not all in the stream, the box is returned unread with M4UncompleteFile,
  // so the caller can work out how much more data is needed.
  if (size - *bytesRead > M4Stream_Available(stream)) {
    *out = atom;
    return M4UncompleteFile;
  }
  // Its body is left unread here; the sample table reads it once the sample count is known.
  if (atom->type == M4Code("stdp")) {
    *out = atom;
    return M4OK;
  }
  // Containers read their children recursively: a file of boxes nested without end must not run
  // the reader out of stack.
  static thread_local int depth = 0;
  int e;
  if (depth >= kMaxAtomDepth) {
    e = M4InvalidMP4File;
  } else {
    ++depth;
    // The depth is counted per thread. Catching allocation failures lets one thrown deep inside a
    // reader still undo the count and come back as M4OutOfMem.
    try {
      e = ReadAtomBody(atom, stream, bytesRead);
    } catch (const std::bad_alloc&) {
      e = M4OutOfMem;
    }
    --depth;
  }
  // Failures free the box, while M4UncompleteFile and non-negative results hand it to the caller.
  if (e < 0 && e != M4UncompleteFile) {
    FreeAtom(atom);
    return e;
  }
  *out = atom;
  return e;
}

int ParseRootAtom(Atom** out, M4Stream* stream, uint64_t* bytesExpected) {
  if (!stream || !out || !bytesExpected) return M4BadParam;
  *out = nullptr;
  // Even the box head needs 8 bytes, so with fewer available the caller is asked for 8.
  if (M4Stream_Available(stream) < 8) {
    *bytesExpected = 8;
    return M4UncompleteFile;
  }
  uint64_t read = 0;
  int e = ParseAtom(out, stream, &read);
  if (e == M4UncompleteFile) {
    // The payload still missing is size minus the head read, and the shortfall is that minus what
    // the stream holds. With size 100, an 8-byte head and 50 bytes available, need is 92 and the
    // expected count is 42.
    if (*out) {
      uint64_t need = (*out)->size - read, left = M4Stream_Available(stream);
      *bytesExpected = need > left ? need - left : 0;
      // The partial box is freed, so only the byte count reaches the caller.
      FreeAtom(*out);
    }
    *out = nullptr;
  }
  return e;
}
