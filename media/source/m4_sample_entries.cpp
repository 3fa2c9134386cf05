// Sample descriptions: the MPEG-4 entries with their elementary-stream boxes, the raw entries of
// every other coding, and their conversion to generic entries once a track has been read.
#include <new>

#include "m4_box_readers.h"
#include "m4_read_util.h"

using namespace m4;

MPEGVisualSampleEntryAtom::~MPEGVisualSampleEntryAtom() { FreeAtom(esd); }
MPEGAudioSampleEntryAtom::~MPEGAudioSampleEntryAtom() { FreeAtom(esd); }
MPEGSampleEntryAtom::~MPEGSampleEntryAtom() { FreeAtom(esd); }
ESDAtom::~ESDAtom() { FreeDesc(descriptor); }

SampleDescriptionAtom::~SampleDescriptionAtom() {
  for (uint32_t i = 0; i < ReaderList_Count(entries); ++i) FreeAtom(static_cast<Atom*>(ReaderList_Get(entries, i)));
  ReaderList_Destroy(entries);
}

namespace {

bool isMpegEntry(uint32_t type) {
  return type == M4Code("mp4a") || type == M4Code("mp4s") || type == M4Code("mp4v");
}

// The first child box of an MPEG-4 entry is its elementary-stream box, kept whatever its type.
// Writers put further boxes after it (a bit-rate box, for one); those are passed over, and the
// boxes must still end at the entry's declared size.
int readEsdChild(Atom* entry, M4Stream* s, uint64_t* read, Atom** slot) {
  return readChildren(entry, s, read, [slot](Atom* c, uint64_t) {
    if (!*slot) *slot = c;
    else FreeAtom(c);
    return int{M4OK};
  });
}

// Replaces the raw entry at `index` with a generic entry of the track's kind.
template <class Generic, class ReadCommon>
int convertEntry(ReaderList* entries, uint32_t index, uint32_t genericType, ReadCommon readCommon) {
  auto* raw = static_cast<EtcAtom*>(ReaderList_Get(entries, index));
  auto* generic = static_cast<Generic*>(MakeAtom(genericType));
  if (!generic) return M4OutOfMem;
  // An entry without payload keeps the defaults of the common fields and no extension data.
  if (!raw->payload.empty()) {
    M4Stream* s = M4Stream_OpenMemory(raw->payload.data(), raw->payload.size(), M4StreamMemRead);
    if (!s) {
      FreeAtom(generic);
      return M4OutOfMem;
    }
    uint64_t read = 0;
    readCommon(generic, s, &read);
    M4Stream_Close(s);
    if (read < raw->payload.size()) {
      try {
        generic->extensionData.assign(raw->payload.begin() + static_cast<std::ptrdiff_t>(read), raw->payload.end());
      } catch (const std::bad_alloc&) {
        FreeAtom(generic);
        return M4OutOfMem;
      }
    }
  }
  generic->size = raw->size;
  generic->offset = raw->offset;
  generic->codingType = raw->type;
  ReaderList_Remove(entries, index);
  FreeAtom(raw);
  // The list had room for the entry just taken out: putting the new one back cannot fail.
  ReaderList_Insert(entries, generic, index);
  return M4OK;
}

}  // namespace

int ConvertSampleEntries(TrackAtom* track) {
  MediaAtom* media = track ? track->media : nullptr;
  if (!media || !media->handler || !media->information || !media->information->sampleTable ||
      !media->information->sampleTable->sampleDescription)
    return M4OK;
  uint32_t handler = media->handler->handlerType;
  if (handler != M4Code("vide") && handler != M4Code("soun")) return M4OK;
  ReaderList* entries = media->information->sampleTable->sampleDescription->entries;
  for (uint32_t i = 0; i < ReaderList_Count(entries); ++i) {
    auto* entry = static_cast<Atom*>(ReaderList_Get(entries, i));
    if (isMpegEntry(entry->type)) continue;
    int e = handler == M4Code("vide")
                ? convertEntry<GenericVisualSampleEntryAtom>(entries, i, M4Code("gnrv"), ReadVisualSampleEntry)
                : convertEntry<GenericAudioSampleEntryAtom>(entries, i, M4Code("gnra"), ReadAudioSampleEntry);
    if (e != M4OK) return e;
  }
  return M4OK;
}

namespace m4readers {

int readStsd(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<SampleDescriptionAtom*>(atom);
  a->entries = ReaderList_Create();
  if (!a->entries) return M4OutOfMem;
  ReadFullAtomHeader(a, s, read);
  uint32_t count = read32(s, read);
  return readCountedChildren(a, s, read, count, [a](Atom* c) {
    switch (c->type) {
      case M4Code("avc1"):
      case M4Code("mp4a"):
      case M4Code("mp4s"):
      case M4Code("mp4v"):
      case M4Code("s263"):
      case M4Code("sevc"): break;
      default:
        // Other entries are kept as raw bytes, and only when those can hold the common fields'
        // data reference index; boxes that are no sample entries at all are dropped.
        if (!IsRawKind(c->type) || static_cast<EtcAtom*>(c)->payload.size() < 8) {
          FreeAtom(c);
          return int{M4OK};
        }
    }
    return ReaderList_Append(a->entries, c);
  });
}

int readMp4v(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MPEGVisualSampleEntryAtom*>(atom);
  ReadVisualSampleEntry(a, s, read);
  return readEsdChild(a, s, read, &a->esd);
}

int readMp4a(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MPEGAudioSampleEntryAtom*>(atom);
  ReadAudioSampleEntry(a, s, read);
  return readEsdChild(a, s, read, &a->esd);
}

int readMp4s(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MPEGSampleEntryAtom*>(atom);
  for (uint8_t& b : a->reserved) b = static_cast<uint8_t>(read8(s, read));
  a->dataReferenceIndex = static_cast<uint16_t>(read16(s, read));
  return readEsdChild(a, s, read, &a->esd);
}

int readEsds(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<ESDAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  std::vector<uint8_t> bytes;
  int e = readRest(a, s, read, &bytes);
  if (e != M4OK) return e;
  Descriptor* d = nullptr;
  // A descriptor that does not parse, or is no ES descriptor, leaves the box without one.
  if (ParseDescFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), &d) == M4OK && d) {
    if (d->tag == 0x03) a->descriptor = static_cast<ESDescriptor*>(d);
    else FreeDesc(d);
  }
  if (ESDescriptor* es = a->descriptor; es && !es->URLString) {
    // Samples of a file carry no sync-layer headers: the configuration is the predefined one.
    if (!es->slConfig) {
      es->slConfig = static_cast<SLConfigDescriptor*>(MakeDesc(0x06));
      if (!es->slConfig) return M4OutOfMem;
    }
    if (es->slConfig->predefined != 2) SetSLPredefined(es->slConfig, 2);
  }
  return endCheck(a, *read);
}

}  // namespace m4readers
