// Readers of the movie-structure boxes: file type, movie, track, media, media information, data
// references, edits, track references, user data, free space, media data and the void box.
#include <algorithm>
#include <cstring>

#include "m4_box_readers.h"
#include "m4_movie.h"
#include "m4_read_util.h"

using namespace m4;

MovieAtom::~MovieAtom() {
  FreeAtom(header);
  FreeAtom(userData);
}

// readTrak keeps the track header, edits, references and user data only in their slots, so they
// are freed here. The media box also sits in children.items and is not freed here.
TrackAtom::~TrackAtom() {
  FreeAtom(userData);
  FreeAtom(header);
  FreeAtom(edits);
  FreeAtom(references);
}

// The media header and handler are slot-only in readMdia. The media information box is also pushed
// onto children.items and is not freed here.
MediaAtom::~MediaAtom() {
  FreeAtom(mediaHeader);
  FreeAtom(handler);
}

// CloseDataEntry must run before dataInformation is freed, because it finds the current entry
// through dataInformation->dataReference.
MediaInformationAtom::~MediaInformationAtom() {
  CloseDataEntry(this);
  FreeAtom(dataInformation);
  FreeAtom(mediaHeader);
}

// The VOID terminator lives only in its slot, never in a record, so it is freed separately from
// the records.
UserDataAtom::~UserDataAtom() {
  for (UserDataRecord* r : records) delete r;
  FreeAtom(terminator);
}

namespace {

// Only 'url ' and 'urn ' entries are cast to FullAtom for their flags. Any other entry type counts
// as self-contained.
bool isLocationEntry(const Atom* entry) {
  return entry && (entry->type == M4Code("url ") || entry->type == M4Code("urn "));
}

// Data reference indices are 1-based. With 3 entries, index 3 gives entries[2], while index 0 or 4
// gives null.
Atom* dataEntry(const MediaInformationAtom* info, uint32_t index) {
  if (!info || !info->dataInformation || !info->dataInformation->dataReference || index == 0) return nullptr;
  const auto& entries = info->dataInformation->dataReference->entries.items;
  return index <= entries.size() ? entries[index - 1] : nullptr;
}

}  // namespace

// Closes only a map that SelectDataEntry opened itself, meaning a location entry whose flags are
// not 1. A self-contained entry's map belongs to the movie, so currentMap is left pointing at it.
void CloseDataEntry(MediaInformationAtom* information) {
  if (!information || !information->currentMap) return;
  Atom* entry = dataEntry(information, information->currentEntryIndex);
  if (isLocationEntry(entry) && static_cast<FullAtom*>(entry)->flags != 1) {
    M4FileMap_Close(information->currentMap);
    information->currentMap = nullptr;
  }
}

// Index 0 or missing tables give M4MissingEntry, and an index past the entry count gives
// M4BadParam. On success currentMap is set for the entry and currentEntryIndex records the index.
int SelectDataEntry(MediaAtom* media, uint32_t index) {
  MediaInformationAtom* info = media ? media->information : nullptr;
  if (!info || !info->dataInformation || !info->dataInformation->dataReference || index == 0) return M4MissingEntry;
  if (index > info->dataInformation->dataReference->entries.items.size()) return M4BadParam;
  Atom* entry = dataEntry(info, index);
  if (!entry) return M4MissingEntry;
  // Only the location entries are full boxes with flags.
  bool flaggedSelf = isLocationEntry(entry) && static_cast<FullAtom*>(entry)->flags == 1;
  // Flags 1 on a location entry mean the data is in the movie's own file, just like a non-location
  // entry.
  bool selfContained = !isLocationEntry(entry) || flaggedSelf;
  // Reselecting the current index returns at once, unless it is a flags-1 location entry, which
  // goes through the selection again.
  if (info->currentEntryIndex == index && !flaggedSelf) return M4OK;
  // CloseDataEntry decides by the previous currentEntryIndex, so it must run before that index is
  // overwritten below.
  if (info->currentMap) CloseDataEntry(info);
  if (selfContained) {
    // The movie's own map, reached through the record chain.
    MovieAtom* movieBox = media->track ? media->track->movieBox : nullptr;
    M4FileMap* movieMap = movieBox && movieBox->movie ? movieBox->movie->fileMap : nullptr;
    if (!movieMap) return M4InvalidMP4File;
    info->currentMap = movieMap;
  } else {
    M4FileMap* map = nullptr;
    int e = M4FileMap_Open(nullptr, 1, &map);
    if (e != M4OK) return e;
    info->currentMap = map;
  }
  // The index is stored only once a map is in place. On a failure above, the old index stays.
  info->currentEntryIndex = index;
  return M4OK;
}

namespace m4readers {

namespace {

constexpr uint32_t kHint = M4Code("hint");

// The track references are checked first, since 'tref' may come before 'mdia'. After that the
// media handler type is checked.
bool isHintTrack(const TrackAtom* t) {
  if (t->references)
    for (const Atom* c : t->references->children.items)
      if (c->type == kHint) return true;
  return t->media && t->media->handler && t->media->handler->handlerType == kHint;
}

// Creation and modification times, timescale and duration: 64-bit times in version 1.
template <class T>
void readTimes(T* a, M4Stream* s, uint64_t* read) {
  // Version 0 reads 16 bytes here and version 1 reads 28. The timescale is 32 bits in both.
  bool wide = a->version == 1;
  a->creationTime = wide ? read64(s, read) : read32(s, read);
  a->modificationTime = wide ? read64(s, read) : read32(s, read);
  a->timeScale = read32(s, read);
  a->duration = wide ? read64(s, read) : read32(s, read);
}

}  // namespace

// The brands fill whatever payload follows the two fixed fields. Example: size 30 and 16 bytes
// read leaves 14, so 3 brands are read and 2 bytes are skipped.
int readFtyp(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<FileTypeAtom*>(atom);
  a->majorBrand = read32(s, read);
  a->minorVersion = read32(s, read);
  uint32_t left = 0;
  // payload fails when more has been read than the box declares.
  if (payload(a, *read, &left) != M4OK) return M4AtomBadSize;
  a->brandCount = left / 4;
  a->brands.resize(a->brandCount);
  for (uint32_t& b : a->brands) b = read32(s, read);
  skip(s, read, left % 4);
  return M4OK;
}

int readMoov(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MovieAtom*>(atom);
  // Each single-box slot rejects a second copy with M4AtomBadSize, which makes readChildren free
  // that child and fail the movie box.
  return readChildren(a, s, read, [a](Atom* c, uint64_t) {
    switch (c->type) {
      case M4Code("mvhd"): return intoSlot(a->header, c, M4AtomBadSize);
      case M4Code("udta"): return intoSlot(a->userData, c, M4AtomBadSize);
      case M4Code("trak"): {
        auto* t = static_cast<TrackAtom*>(c);
        t->movieBox = a;
        a->tracks.push_back(t);
        a->children.items.push_back(t);
        // Reaching a hint track ends the movie box: readChildren skips the remaining children and
        // reports the box as fully read.
        return isHintTrack(t) ? kStop : M4OK;
      }
      default: a->children.items.push_back(c); return int{M4OK};
    }
  });
}

int readMvhd(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MovieHeaderAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  readTimes(a, s, read);
  // Skips the fixed fields that lie between the duration and the next track ID.
  skip(s, read, 76);
  a->nextTrackId = read32(s, read);
  return endCheck(a, *read);
}

int readTrak(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<TrackAtom*>(atom);
  int result = readChildren(a, s, read, [a](Atom* c, uint64_t) {
    int e = M4OK;
    switch (c->type) {
      case M4Code("tkhd"): e = intoSlot(a->header, c, M4AtomBadSize); break;
      case M4Code("edts"): e = intoSlot(a->edits, c, M4AtomBadSize); break;
      case M4Code("tref"): e = intoSlot(a->references, c, M4AtomBadSize); break;
      case M4Code("udta"): e = intoSlot(a->userData, c, M4AtomBadSize); break;
      case M4Code("mdia"):
        // The back link from media to track is needed by SelectDataEntry to find the movie's file
        // map.
        e = intoSlot(a->media, c, M4AtomBadSize);
        if (e == M4OK) {
          a->media->track = a;
          a->children.items.push_back(c);
        }
        break;
      default: a->children.items.push_back(c);
    }
    if (e != M4OK) return e;
    // Re-checked after every child, because a 'tref' or 'mdia' read just now can make the track a
    // hint track.
    return isHintTrack(a) ? kStop : int{M4OK};
  });
  // Sample entries are converted only for fully read tracks that are not hint tracks.
  if (result != M4OK || isHintTrack(a)) return result;
  return ConvertSampleEntries(a);
}

int readTkhd(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<TrackHeaderAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  if (a->version == 1) {
    a->creationTime = read64(s, read);
    a->modificationTime = read64(s, read);
    a->trackId = read32(s, read);
    // Skips the reserved word that lies between the track ID and the duration.
    skip(s, read, 4);
    a->duration = read64(s, read);
  } else {
    a->creationTime = read32(s, read);
    a->modificationTime = read32(s, read);
    a->trackId = read32(s, read);
    skip(s, read, 4);
    a->duration = read32(s, read);
  }
  // Skips the fixed fields after the duration, leaving none of the header unread.
  skip(s, read, 60);
  return endCheck(a, *read);
}

int readTref(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<TrackReferenceAtom*>(atom);
  return readChildren(a, s, read, [a](Atom* c, uint64_t) {
    a->children.items.push_back(c);
    return int{M4OK};
  });
}

int readReferenceType(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<TrackReferenceTypeAtom*>(atom);
  uint32_t left = 0;
  if (payload(a, *read, &left) != M4OK) return M4AtomBadSize;
  // An empty reference list is valid and leaves trackCount untouched.
  if (left == 0) return M4OK;
  // A payload that is not a multiple of 4 leaves bytes unread, so endCheck reports a mismatch.
  // Example: left 10 gives 2 IDs and a failure.
  a->trackCount = left / 4;
  a->trackIds.resize(a->trackCount);
  for (uint32_t& id : a->trackIds) id = read32(s, read);
  return endCheck(a, *read);
}

int readEdts(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<EditAtom*>(atom);
  return readChildren(a, s, read, [a](Atom* c, uint64_t) {
    if (c->type == M4Code("elst")) {
      // A second edit list fails with M4BadParam rather than M4AtomBadSize.
      int e = intoSlot(a->editList, c, M4BadParam);
      if (e != M4OK) return e;
    }
    a->children.items.push_back(c);
    return int{M4OK};
  });
}

int readElst(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<EditListAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  uint32_t count = read32(s, read);
  uint32_t left = 0;
  if (payload(a, *read, &left) != M4OK) return M4AtomBadSize;
  // Entries are 12 bytes in version 0 and 20 in version 1. The check runs before reserving, so
  // count 3 in version 0 needs 36 payload bytes.
  if (!fits(count, a->version == 1 ? 20 : 12, left)) return M4AtomSizeMismatch;
  a->entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    EditListEntry e;
    if (a->version == 1) {
      e.segmentDuration = read64(s, read);
      e.mediaTime = static_cast<int64_t>(read64(s, read));
    } else {
      e.segmentDuration = read32(s, read);
      // The cast through int32_t sign-extends, so a stored 0xFFFFFFFF becomes -1.
      e.mediaTime = static_cast<int32_t>(read32(s, read));
    }
    e.mediaRate = read32(s, read);
    a->entries.push_back(e);
  }
  return endCheck(a, *read);
}

int readMdia(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MediaAtom*>(atom);
  return readChildren(a, s, read, [a](Atom* c, uint64_t) {
    switch (c->type) {
      case M4Code("mdhd"): return intoSlot(a->mediaHeader, c, M4AtomBadSize);
      case M4Code("hdlr"): {
        int e = intoSlot(a->handler, c, M4AtomBadSize);
        if (e != M4OK) return e;
        // A hint handler stops the media box, leaving any later children such as 'minf' unread.
        return a->handler->handlerType == kHint ? kStop : int{M4OK};
      }
      case M4Code("minf"): {
        int e = intoSlot(a->information, c, M4AtomBadSize);
        if (e == M4OK) a->children.items.push_back(c);
        return e;
      }
      default: a->children.items.push_back(c); return int{M4OK};
    }
  });
}

int readMdhd(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MediaHeaderAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  readTimes(a, s, read);
  // Skips the 4 bytes that follow the duration.
  skip(s, read, 4);
  return endCheck(a, *read);
}

int readHdlr(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<HandlerAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  // Skips the 4 bytes before the handler type.
  skip(s, read, 4);
  a->handlerType = read32(s, read);
  // Skips the 12 bytes after the handler type.
  skip(s, read, 12);
  // The name is every remaining byte, so nameLength includes any terminator stored in the file.
  int e = readRest(a, s, read, &a->name);
  if (e != M4OK) return e;
  a->nameLength = static_cast<uint32_t>(a->name.size());
  return endCheck(a, *read);
}

int readMinf(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MediaInformationAtom*>(atom);
  return readChildren(a, s, read, [a](Atom* c, uint64_t) {
    switch (c->type) {
      case M4Code("dinf"): return intoSlot(a->dataInformation, c, M4AtomBadSize);
      case M4Code("vmhd"):
      case M4Code("smhd"):
      // The three media header kinds share one slot, so a second one of any kind is rejected.
      case M4Code("nmhd"): return intoSlot(a->mediaHeader, c, M4AtomBadSize);
      case M4Code("stbl"): {
        int e = intoSlot(a->sampleTable, c, M4AtomBadSize);
        if (e == M4OK) a->children.items.push_back(c);
        return e;
      }
      default: a->children.items.push_back(c); return int{M4OK};
    }
  });
}

// The full-box header is followed by count fixed bytes that are skipped. endCheck then requires
// the box to end exactly there.
static int readSkippingFullBox(Atom* atom, M4Stream* s, uint64_t* read, uint32_t count) {
  ReadFullAtomHeader(static_cast<FullAtom*>(atom), s, read);
  skip(s, read, count);
  return endCheck(atom, *read);
}

int readVmhd(Atom* atom, M4Stream* s, uint64_t* read) { return readSkippingFullBox(atom, s, read, 8); }
int readSmhd(Atom* atom, M4Stream* s, uint64_t* read) { return readSkippingFullBox(atom, s, read, 4); }
// The 'nmhd' box carries nothing beyond its full-box header.
int readMpegMediaHeader(Atom* atom, M4Stream* s, uint64_t* read) { return readSkippingFullBox(atom, s, read, 0); }

int readDinf(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<DataInformationAtom*>(atom);
  return readChildren(a, s, read, [a](Atom* c, uint64_t) {
    if (c->type == M4Code("dref")) {
      int e = intoSlot(a->dataReference, c, M4BadParam);
      if (e != M4OK) return e;
    }
    a->children.items.push_back(c);
    return int{M4OK};
  });
}

int readDref(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<DataReferenceAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  uint32_t count = read32(s, read);
  // readCountedChildren rejects a count larger than the payload could hold at 4 bytes per box,
  // before parsing any entry.
  return readCountedChildren(a, s, read, count, [a](Atom* c) {
    a->entries.items.push_back(c);
    return int{M4OK};
  });
}

int readUrl(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<DataEntryURLAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  int e = readRest(a, s, read, &a->location);
  return e != M4OK ? e : endCheck(a, *read);
}

int readUrn(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<DataEntryURNAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  std::vector<uint8_t> bytes;
  int e = readRest(a, s, read, &bytes);
  if (e != M4OK) return e;
  // An empty URN returns before endCheck, which matches anyway because nothing is left.
  if (bytes.empty()) return M4OK;
  auto zero = std::find(bytes.begin(), bytes.end(), uint8_t{0});
  if (zero == bytes.end()) return M4AtomSizeMismatch;
  // The name keeps its zero byte. The location is whatever follows, which may be empty and is not
  // zero-terminated.
  a->name.assign(bytes.begin(), zero + 1);
  a->location.assign(zero + 1, bytes.end());
  return endCheck(a, *read);
}

int readUdta(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<UserDataAtom*>(atom);
  // This is the stream position of the box's end. Example: position 1000 with 8 read and size 50
  // gives 1042.
  uint64_t boxEnd = M4Stream_GetPosition(s) - *read + a->size;
  while (*read < a->size) {
    // A zero 32-bit word is consumed as 4 bytes of padding rather than parsed as a box.
    if (M4Stream_Peek(s, 32, 0) == 0) {
      M4Stream_Skip(s, 4);
      *read += 4;
      continue;
    }
    uint64_t start = M4Stream_GetPosition(s);
    Atom* c = nullptr;
    uint64_t childRead = 0;
    if (ParseAtom(&c, s, &childRead) < 0) {
      // A broken child ends the user data; what was read before stays.
      FreeAtom(c);
      // The stream moves to the box end, and the box reports itself fully read so the parent
      // carries on.
      passOver(s, boxEnd);
      *read = a->size;
      return M4OK;
    }
    // The stream is moved to the child's declared end whatever its reader consumed.
    passOver(s, start + c->size);
    *read += c->size;
    if (c->type == M4Code("VOID")) {
      // A second VOID box fails with M4BadParam and is freed here.
      int e = intoSlot(a->terminator, c, M4BadParam);
      if (e != M4OK) {
        FreeAtom(c);
        return e;
      }
      continue;
    }
    UserDataRecord* record = nullptr;
    // Records group children by box type, and 'uuid' children also by their 16-byte extended type.
    // Since a new record is made only when none matches, each key has at most one record.
    for (UserDataRecord* r : a->records)
      if (r->boxType == c->type && (c->type != M4Code("uuid") || !std::memcmp(r->extendedType, c->extendedType, 16)))
        record = r;
    if (!record) {
      record = new UserDataRecord();
      record->boxType = c->type;
      std::memcpy(record->extendedType, c->extendedType, 16);
      a->records.push_back(record);
    }
    record->boxes.items.push_back(c);
  }
  return endCheck(a, *read);
}

int readCprt(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<CopyrightAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  // Skips the 2 bytes that precede the notice text.
  skip(s, read, 2);
  int e = readRest(a, s, read, &a->notice);
  if (e != M4OK) return e;
  // The notice always gets a zero byte appended, even when it is empty.
  a->notice.push_back(0);
  return endCheck(a, *read);
}

int readMdat(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<MediaDataAtom*>(atom);
  // The media data is not read. Its length is the declared size less the header bytes already
  // counted.
  a->payloadLength = a->size - *read;
  M4Stream_Skip(s, a->payloadLength);
  *read = a->size;
  return M4OK;
}

int readFreeSpace(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<FreeSpaceAtom*>(atom);
  // Payloads beyond 32 bits are refused before payload() truncates the size to 32 bits.
  if (a->size < *read || a->size - *read > 0xFFFFFFFFu) return M4Unsupported;
  uint32_t left = 0;
  if (payload(a, *read, &left) != M4OK) return M4AtomBadSize;
  a->payloadLength = left;
  skip(s, read, left);
  return endCheck(a, *read);
}

// Valid only as a bare 4-byte box whose header was the whole of it.
int readVoid(Atom* atom, M4Stream*, uint64_t* read) { return *read == 4 && atom->size == 4 ? M4OK : M4AtomSizeMismatch; }

}  // namespace m4readers
