// The MP4 reader's exported functions over the movie record and the sample lookup.
#include "m4_api.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Follows track, media, information and sample table in turn and yields null at the first missing
// link, so callers only need to test the result for null.
SampleTableAtom* tableOf(const TrackAtom* track) {
  return track && track->media && track->media->information ? track->media->information->sampleTable : nullptr;
}

// Yields 0 when any link is missing; M4_GetMediaType turns that 0 into M4BadParam, and the handler
// checks below treat it as a mismatch.
uint32_t handlerOf(const TrackAtom* track) {
  return track && track->media && track->media->handler ? track->media->handler->handlerType : 0;
}

// Entry types that M4_GetMediaSubType reports as the single code "MPEG" rather than as their own
// type.
bool isMpeg4Entry(uint32_t type) {
  return type == M4Code("avc1") || type == M4Code("mp4a") || type == M4Code("mp4s") || type == M4Code("mp4v") ||
         type == M4Code("s263");
}

// A missing track or any result other than M4OK from GetSampleDescription gives null, so callers
// can test only the returned entry.
Atom* entryOf(const TrackAtom* track, uint32_t descriptionIndex) {
  Atom* entry = nullptr;
  if (!track || GetSampleDescription(track->media, descriptionIndex, &entry, nullptr) != M4OK) return nullptr;
  return entry;
}

// The decoder configuration a generic entry carries in its extension data: the body of the
// first box there (the codec's configuration box). Everything after that box's header would
// also take in the boxes writers put after it ('pasp', 'btrt', ...), which no decoder expects;
// when the first box's size does not fit, the bytes after its header are all there is.
void configOfExtension(const std::vector<uint8_t>& ext, const uint8_t** data, uint32_t* length) {
  *data = nullptr;
  *length = 0;
  // The first 8 bytes are the box header (a 4-byte size, then a 4-byte type), so 8 bytes or fewer
  // hold no body and the outputs stay null and 0.
  if (ext.size() <= 8) return;
  // The box size is read big-endian from the first four bytes.
  uint32_t size = (uint32_t{ext[0]} << 24) | (uint32_t{ext[1]} << 16) | (uint32_t{ext[2]} << 8) | ext[3];
  // A size is used only if it covers at least its header and fits in the data. With 40 bytes and a
  // stated size of 20, the body is 12 bytes from offset 8. A stated size of 0, 4 or 60 falls back
  // to all 40 bytes, giving 32.
  uint64_t end = size >= 8 && size <= ext.size() ? size : ext.size();
  *data = ext.data() + 8;
  *length = static_cast<uint32_t>(end - 8);
}

// Track number 0 selects the movie's own user data, and any other number selects that track's.
const UserDataAtom* userDataOf(MovieRecord* movie, uint32_t trackNumber) {
  if (!movie || !movie->movieBox) return nullptr;
  if (trackNumber == 0) return movie->movieBox->userData;
  TrackAtom* t = GetTrack(movie, trackNumber);
  return t ? t->userData : nullptr;
}

// Returns the first record of the type. A 'uuid' record must also match the 16-byte extended type,
// so a 'uuid' lookup with a null extended type finds nothing.
const UserDataRecord* recordOf(const UserDataAtom* u, uint32_t type, const uint8_t* extendedType) {
  if (!u) return nullptr;
  for (const UserDataRecord* r : u->records) {
    if (r->boxType != type) continue;
    if (type == M4Code("uuid") && (!extendedType || std::memcmp(r->extendedType, extendedType, 16) != 0)) continue;
    return r;
  }
  return nullptr;
}

const UserDataRecord* userDataRecord(MovieRecord* movie, uint32_t trackNumber, uint32_t type,
                                     const uint8_t* extendedType) {
  return recordOf(userDataOf(movie, trackNumber), type, extendedType);
}

// The first box of the type in the movie's user data, else in the tracks' in order.
const Atom* firstUserDataBox(MovieRecord* movie, uint32_t type) {
  if (!movie || !movie->movieBox) return nullptr;
  // The bound is inclusive. n == 0 is the movie, and n from 1 on is track n - 1, so every track is
  // visited once.
  for (uint32_t n = 0; n <= movie->movieBox->tracks.size(); ++n) {
    const UserDataAtom* u = n == 0 ? movie->movieBox->userData : movie->movieBox->tracks[n - 1]->userData;
    const UserDataRecord* r = recordOf(u, type, nullptr);
    // A matching record with no boxes does not end the search; later tracks are still tried.
    if (r && !r->boxes.items.empty()) return r->boxes.items[0];
  }
  return nullptr;
}

// The data a user data box carries: the operator's boxes their data, other boxes their payload.
void boxData(const Atom* a, const uint8_t** data, uint32_t* length) {
  *data = nullptr;
  *length = 0;
  // For 'lyrc' and 'mxlf' the stated length is capped at the bytes actually held, so the pointer
  // and length never cover more than the vector.
  switch (a->type) {
    case M4Code("lyrc"): {
      auto* l = static_cast<const LYRCAtom*>(a);
      *data = l->text.data();
      *length = std::min<uint32_t>(l->textLength, static_cast<uint32_t>(l->text.size()));
      return;
    }
    case M4Code("mxlf"): {
      auto* m = static_cast<const MLFAtom*>(a);
      *data = m->data.data();
      *length = std::min<uint32_t>(m->dataLength, static_cast<uint32_t>(m->data.size()));
      return;
    }
    default:
      // Types that are neither of these nor raw kinds leave the outputs null and 0, which both
      // callers treat as having no data.
      if (IsRawKind(a->type)) {
        auto* e = static_cast<const EtcAtom*>(a);
        *data = e->payload.data();
        *length = static_cast<uint32_t>(e->payload.size());
      }
  }
}

}  // namespace

extern "C" {

// A null movie gives M4BadParam cast to unsigned. A movie without a movie box records
// M4InvalidMP4File and reports 0 tracks.
uint32_t M4_GetTrackCount(MovieRecord* movie) {
  if (!movie) return static_cast<uint32_t>(M4BadParam);
  if (!movie->movieBox) {
    movie->lastError = M4InvalidMP4File;
    return 0;
  }
  return static_cast<uint32_t>(movie->movieBox->tracks.size());
}

// Zero is the "no handler" result of handlerOf and is reported as M4BadParam.
uint32_t M4_GetMediaType(MovieRecord* movie, uint32_t trackNumber) {
  uint32_t handler = handlerOf(GetTrack(movie, trackNumber));
  return handler ? handler : static_cast<uint32_t>(M4BadParam);
}

// Returns 0 when the entry can't be found. Generic visual and audio entries report the coding type
// they carry instead of their own box type.
uint32_t M4_GetMediaSubType(MovieRecord* movie, uint32_t trackNumber, uint32_t descriptionIndex) {
  Atom* entry = entryOf(GetTrack(movie, trackNumber), descriptionIndex);
  if (!entry) return 0;
  if (isMpeg4Entry(entry->type)) return M4Code("MPEG");
  if (entry->type == M4Code("gnrv")) return static_cast<GenericVisualSampleEntryAtom*>(entry)->codingType;
  if (entry->type == M4Code("gnra")) return static_cast<GenericAudioSampleEntryAtom*>(entry)->codingType;
  return entry->type;
}

// Returns 0 when the track, media or media header is missing, the same as for an empty track.
uint64_t M4_GetMediaDuration(MovieRecord* movie, uint32_t trackNumber) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  return t && t->media && t->media->mediaHeader ? t->media->mediaHeader->duration : 0;
}

// A result of 0 doubles as "unknown". Callers that divide by it, such as M4_GetMaxChunkDuration,
// check for it first.
uint32_t M4_GetMediaTimeScale(MovieRecord* movie, uint32_t trackNumber) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  return t && t->media && t->media->mediaHeader ? t->media->mediaHeader->timeScale : 0;
}

// Average bit rate over the media duration. For example, duration 90000 at scale 9000 gives 10000
// ms, and 1,250,000 bytes then give 1,250,000 * 8 * 1000 / 10000 = 1,000,000 bits per second.
uint32_t M4_EXT_GetTrackBitRate(MovieRecord* movie, uint32_t trackNumber) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  if (!t || !t->media || !t->media->mediaHeader || t->media->mediaHeader->timeScale == 0) return 0;
  const MediaHeaderAtom* h = t->media->mediaHeader;
  // The product is taken in 128 bits so a 64-bit duration times 1000 can't overflow before the
  // division.
  uint64_t ms = static_cast<uint64_t>((unsigned __int128){h->duration} * 1000 / h->timeScale);
  const SampleTableAtom* table = tableOf(t);
  const SampleSizeAtom* z = table ? table->sampleSize : nullptr;
  // A duration under 1 ms truncates to 0 and returns here, so the final division never divides by
  // zero.
  if (ms == 0 || !z || z->sampleCount == 0) return 0;
  uint64_t total = 0;
  // Only an 'stsz' table with a nonzero size gives one size for every sample. Every other case,
  // including the compact form whose field is a field size, sums the per-sample list.
  if (z->type == M4Code("stsz") && z->sampleSizeOrFieldSize != 0)
    total = uint64_t{z->sampleSizeOrFieldSize} * z->sampleCount;
  else
    for (uint32_t s : z->sizes) total += s;
  // The result is cut to 32 bits on return.
  return static_cast<uint32_t>((unsigned __int128){total} * 8 * 1000 / ms);
}

uint32_t M4_GetSampleCount(MovieRecord* movie, uint32_t trackNumber) {
  const SampleTableAtom* table = tableOf(GetTrack(movie, trackNumber));
  return table && table->sampleSize ? table->sampleSize->sampleCount : 0;
}

// Passes the caller's record to ReadMediaSample. The result is 1 or 0, not an error code; the
// error itself goes to lastError.
int M4_GetSample(MovieRecord* movie, uint32_t trackNumber, uint32_t sampleNumber, uint32_t* descriptionIndex,
                 SampleRecord* sample) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  // Sample numbers count from 1, so 0 is rejected together with a missing track or record.
  if (!t || sampleNumber == 0 || !sample) return 0;
  uint32_t index = 0;
  SampleRecord* record = sample;
  int e = ReadMediaSample(t->media, sampleNumber, &record, &index, false, nullptr);
  if (e != M4OK) {
    movie->lastError = e;
    // On a failed read the record's fields are zeroed, so the caller never sees a partly filled
    // sample.
    sample->length = sample->decodingTime = sample->compositionOffset = sample->syncFlag = 0;
    return 0;
  }
  // A track starting with an empty or dwelling edit starts that much later. The edit's duration
  // counts movie time-scale units; the sample's times count media units.
  const EditListAtom* edits = t->edits ? t->edits->editList : nullptr;
  // Only the first edit is checked: an empty edit (media time -1) or a dwell (rate 0) delays the
  // whole track.
  if (edits && !edits->entries.empty() && (edits->entries[0].mediaTime == -1 || edits->entries[0].mediaRate == 0)) {
    uint32_t movieScale = M4_GetMovieTimeScale(movie);
    uint32_t mediaScale = M4_GetMediaTimeScale(movie, trackNumber);
    if (movieScale != 0) {
      // For example, a segment of 300 at movie scale 600 and media scale 44100 shifts the time by
      // 300 * 44100 / 600 = 22050 media units.
      auto shift = (unsigned __int128){edits->entries[0].segmentDuration} * mediaScale / movieScale;
      sample->decodingTime += static_cast<uint32_t>(shift);
    }
  }
  // The description index is optional, and it is written only on success.
  if (descriptionIndex) *descriptionIndex = index;
  return 1;
}

// The time is compared in media units against the track duration in movie units, so both sides are
// cross-multiplied. At media scale 1000, movie scale 600 and duration 6000, time 10001 gives
// 6,000,600 > 6,000,000 and counts as past the end.
int M4_GetSampleForMovieTime(MovieRecord* movie, uint32_t trackNumber, uint32_t time, uint32_t* descriptionIndex,
                             uint8_t mode, SampleRecord** sample, uint32_t* sampleNumber) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  if (!t || !t->header || !descriptionIndex || !sample) return M4BadParam;
  uint64_t movieScale = M4_GetMovieTimeScale(movie);
  uint64_t mediaScale = M4_GetMediaTimeScale(movie, trackNumber);
  uint64_t duration = t->header->duration;
  bool forward = mode == M4SearchForward || mode == M4SearchSyncForward;
  // A duration of 0 means no known length: there only a forward search from a nonzero time counts
  // as past the end.
  if ((duration != 0 && (unsigned __int128){time} * movieScale > (unsigned __int128){duration} * mediaScale) ||
      (duration == 0 && time != 0 && forward)) {
    *descriptionIndex = 0;
    if (sampleNumber) *sampleNumber = 0;
    return 1;
  }
  uint64_t mediaTime = 0;
  int64_t segmentStart = 0, mediaOffset = 0;
  uint8_t editUsed = 0;
  // Besides the media time, MapMovieTimeToMedia gives the edit's start, its media offset and
  // whether an edit was applied. The last two decide the branches below.
  int e = MapMovieTimeToMedia(t, time, &mediaTime, &segmentStart, &mediaOffset, &editUsed);
  if (e != M4OK) return e;
  // A media offset of -1 from an applied edit marks an empty edit.
  if (editUsed && mediaOffset == -1) {
    // The time falls in an empty edit.
    if (mode == M4SearchForward || mode == M4SearchBackward) {
      uint64_t moved = 0;
      // A plain forward or backward search moves to the next or previous mapped edit time, then
      // retries as a forward sync search.
      e = mode == M4SearchForward ? GetNextMappedEditTime(t, time, &moved) : GetPreviousMappedEditTime(t, time, &moved);
      if (e != M4OK) return e;
      return M4_GetSampleForMovieTime(movie, trackNumber, static_cast<uint32_t>(moved), descriptionIndex,
                                      M4SearchSyncForward, sample, sampleNumber);
    }
    // Sync searches and other modes in an empty edit give sample number 0 and a sample holding
    // only the requested time. A sample is made if the caller passed none.
    if (sampleNumber) *sampleNumber = 0;
    if (!*sample) {
      *sample = M4_NewSample();
      if (!*sample) return M4OutOfMem;
    }
    (*sample)->decodingTime = time;
    return M4OK;
  }
  uint32_t found = 0;
  // Searches the media time, then writes the found sample's number into found, which is passed on
  // only at the end.
  e = FindSampleByMediaTime(movie, trackNumber, static_cast<uint32_t>(mediaTime), descriptionIndex, mode, sample, &found);
  if (e != M4OK) return e;
  // Rebases the sample onto the edit. Segment start 600 at movie scale 600 and media scale 1000
  // gives 1000, so a decoding time of 5000 with media offset 4000 becomes 1000 + 5000 - 4000 =
  // 2000.
  if (editUsed) {
    // A movie scale of 0 takes the segment start as 0 rather than dividing by it.
    uint32_t start = movieScale ? static_cast<uint32_t>(uint64_t(segmentStart) * mediaScale / movieScale) : 0;
    (*sample)->decodingTime = start + (*sample)->decodingTime - static_cast<uint32_t>(mediaOffset);
  }
  if (sampleNumber) *sampleNumber = found;
  return M4OK;
}

uint32_t MP4_EXT_GetDecoderInfoObjectTypeIndication(MovieRecord* movie, uint32_t trackNumber,
                                                    uint32_t descriptionIndex) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  Atom* entry = entryOf(t, descriptionIndex);
  if (!entry) return 0;
  // These two entry types return fixed values with no ES descriptor; other types read the
  // indication from the descriptor's decoder config, or give 0.
  if (entry->type == M4Code("avc1")) return 500;
  if (entry->type == M4Code("s263")) return 600;
  ESDescriptor* es = nullptr;
  if (GetESDescriptor(t, descriptionIndex, &es, nullptr) != M4OK || !es->decoderConfig) return 0;
  return es->decoderConfig->objectTypeIndication;
}

int M4_GetTrackReference(MovieRecord* movie, uint32_t trackNumber, uint32_t referenceType, uint32_t referenceIndex,
                         uint32_t* referencedTrack) {
  // The output is cleared first, so every failure and the null-id case leave 0 behind.
  if (referencedTrack) *referencedTrack = 0;
  TrackAtom* t = GetTrack(movie, trackNumber);
  if (!t || !t->references || !referencedTrack) return M4BadParam;
  TrackReferenceTypeAtom* ref = nullptr;
  GetReferenceTypeBox(t, referenceType, &ref);
  // Reference indices count from 1 up to the number of ids in the reference box.
  if (!ref || referenceIndex == 0 || referenceIndex > ref->trackIds.size()) return M4BadParam;
  uint32_t id = ref->trackIds[referenceIndex - 1];
  // An id of 0 succeeds with no referenced track.
  if (id == 0) return M4OK;
  uint32_t number = GetTrackNumberOfId(movie, id);
  // An id that names no track in the movie is reported as an invalid file.
  if (number == 0) return M4InvalidMP4File;
  *referencedTrack = number;
  return M4OK;
}

int M4_GetVisualEntrySize(MovieRecord* movie, uint32_t trackNumber, uint32_t descriptionIndex, uint32_t* width,
                          uint32_t* height) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  if (!t || descriptionIndex == 0) return M4NoSuchTrack;
  Atom* entry = entryOf(t, descriptionIndex);
  if (!entry || !width || !height) return M4BadParam;
  switch (entry->type) {
    case M4Code("mp4a"):
    // MPEG-4 audio and scene entries succeed but leave width and height untouched.
    case M4Code("mp4s"): return M4OK;
    case M4Code("avc1"):
    case M4Code("s263"): return M4BadParam;
    case M4Code("mp4v"):
    case M4Code("gnrv"): break;
    default: return M4BadParam;  // raw entries and audio entries hold no picture size
  }
  // A 'gnrv' entry gives a size only in a track whose handler is 'vide'.
  if (entry->type != M4Code("mp4v") && handlerOf(t) != M4Code("vide")) return M4BadParam;
  auto* v = static_cast<VisualSampleEntryAtom*>(entry);
  *width = v->width;
  *height = v->height;
  return M4OK;
}

// On success the caller gets a fresh M4_Alloc copy of the decoder configuration and takes
// ownership of it.
int MP4_EXT_GetDecoderConfigData(MovieRecord* movie, uint32_t trackNumber, uint32_t descriptionIndex,
                                 uint8_t** data, uint32_t* length) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  if (!t || descriptionIndex == 0) return M4NoSuchTrack;
  Atom* entry = entryOf(t, descriptionIndex);
  if (!entry || !data || !length) return M4BadParam;
  const uint8_t* bytes = nullptr;
  uint32_t count = 0;
  // 'mp4a' and 'mp4v' take the decoder-specific info from the ES descriptor. Generic entries take
  // the first extension box's body, and only when the handler matches their kind.
  if (entry->type == M4Code("mp4a") || entry->type == M4Code("mp4v")) {
    ESDescriptor* es = nullptr;
    if (GetESDescriptor(t, descriptionIndex, &es, nullptr) == M4OK && es->decoderConfig &&
        es->decoderConfig->decoderSpecificInfo) {
      bytes = es->decoderConfig->decoderSpecificInfo->data;
      count = es->decoderConfig->decoderSpecificInfo->dataLength;
    }
  } else if (entry->type == M4Code("gnra") && handlerOf(t) == M4Code("soun")) {
    configOfExtension(static_cast<GenericAudioSampleEntryAtom*>(entry)->extensionData, &bytes, &count);
  } else if (entry->type == M4Code("gnrv") && handlerOf(t) == M4Code("vide")) {
    configOfExtension(static_cast<GenericVisualSampleEntryAtom*>(entry)->extensionData, &bytes, &count);
  }
  // No configuration, an empty one and an unmatched entry type all give M4BadParam, as does the
  // failed allocation below.
  if (count == 0 || !bytes) return M4BadParam;
  auto* copy = static_cast<uint8_t*>(M4_Alloc(count));
  if (!copy) return M4BadParam;
  std::memcpy(copy, bytes, count);
  *data = copy;
  *length = count;
  return M4OK;
}

// Only a movie's stored error is read; a null movie gives M4BadParam.
int M4_GetLastError(MovieRecord* movie) { return movie ? movie->lastError : M4BadParam; }

uint32_t M4_GetMovieTimeScale(MovieRecord* movie) {
  return movie && movie->movieBox && movie->movieBox->header ? movie->movieBox->header->timeScale : 0;
}

uint64_t M4_GetMovieDuration(MovieRecord* movie) {
  return movie && movie->movieBox && movie->movieBox->header ? movie->movieBox->header->duration : 0;
}

uint64_t M4_GetTrackDuration(MovieRecord* movie, uint32_t trackNumber) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  return t && t->header ? t->header->duration : 0;
}

// Returns 0 with no sync sample table, 2 when the table is present but empty, and 1 otherwise.
uint32_t M4_HasSyncPoints(MovieRecord* movie, uint32_t trackNumber) {
  const SampleTableAtom* table = tableOf(GetTrack(movie, trackNumber));
  if (!table || !table->syncSample) return 0;
  return table->syncSample->entryCount == 0 ? 2 : 1;
}

int M4_GetMediaTimeForMovieTime(MovieRecord* movie, uint32_t trackNumber, uint32_t time, uint64_t* mediaTime) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  if (!t || !mediaTime) return M4BadParam;
  int64_t start = 0, offset = 0;
  uint8_t used = 0;
  // The segment start, offset and edit flag are filled but dropped; only the media time and the
  // error code reach the caller.
  return MapMovieTimeToMedia(t, time, mediaTime, &start, &offset, &used);
}

SampleRecord* M4_GetSampleInfo(MovieRecord* movie, uint32_t trackNumber, uint32_t sampleNumber,
                               uint32_t* descriptionIndex, uint64_t* offset) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  if (!t || !descriptionIndex) return nullptr;
  SampleRecord* sample = nullptr;
  // Starts from a null record and asks ReadMediaSample for the data offset too. On failure the
  // record is deleted here; on success the caller owns it.
  int e = ReadMediaSample(t->media, sampleNumber, &sample, descriptionIndex, true, offset);
  if (e != M4OK) {
    movie->lastError = e;
    M4_DeleteSample(sample);
    return nullptr;
  }
  return sample;
}

int M4_GetSampleForMediaTime(MovieRecord* movie, uint32_t trackNumber, uint32_t time, uint32_t* descriptionIndex,
                             uint8_t mode, SampleRecord** sample, uint32_t* sampleNumber) {
  // A plain wrapper: unlike the movie-time search, no edit list is applied.
  return FindSampleByMediaTime(movie, trackNumber, time, descriptionIndex, mode, sample, sampleNumber);
}

uint32_t M4_GetTrackId(MovieRecord* movie, uint32_t trackNumber) {
  if (!movie) return 0;
  uint32_t id = 0;
  int e = GetTrackIdOfNumber(movie, trackNumber, &id);
  if (e != M4OK) movie->lastError = e;
  // Returns 0 on failure, and the error is also left in lastError.
  return e == M4OK ? id : 0;
}

uint32_t M4_GetTrackNumberOfId(MovieRecord* movie, uint32_t trackId) { return GetTrackNumberOfId(movie, trackId); }

uint32_t M4_IsTrackEnabled(MovieRecord* movie, uint32_t trackNumber) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  // Returns bit 0 of the track header flags, so 0 or 1, and 2 when the track or header is missing.
  return t && t->header ? (t->header->flags & 1) : 2;
}

int M4_GetBrands(MovieRecord* movie, uint32_t* majorBrand, uint32_t* minorVersion, uint32_t* brandCount) {
  if (!movie || !majorBrand || !minorVersion || !brandCount) return M4BadParam;
  const FileTypeAtom* f = movie->fileType;
  *majorBrand = f ? f->majorBrand : 0;
  *minorVersion = f ? f->minorVersion : 0;
  *brandCount = f ? static_cast<uint32_t>(f->brands.size()) : 0;
  return M4OK;
}

int M4_GetCompatibleBrand(MovieRecord* movie, uint32_t index, uint32_t* brand) {
  // Brand indices count from 1, and index 0 is rejected.
  if (!movie || !brand || !movie->fileType || index == 0 || index > movie->fileType->brands.size()) return M4BadParam;
  *brand = movie->fileType->brands[index - 1];
  return M4OK;
}

uint32_t M4_GetStreamType(MovieRecord* movie, uint32_t trackNumber, uint32_t descriptionIndex) {
  ESDescriptor* es = nullptr;
  // No ES descriptor or decoder config gives 0.
  if (GetESDescriptor(GetTrack(movie, trackNumber), descriptionIndex, &es, nullptr) != M4OK || !es->decoderConfig)
    return 0;
  return es->decoderConfig->streamType;
}

int M4_IsSelfContained(MovieRecord* movie, uint32_t trackNumber, uint32_t descriptionIndex) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  return t ? IsSelfContained(t->media, descriptionIndex) : 0;
}

uint32_t M4_GetUserDataCount(MovieRecord* movie, uint32_t trackNumber, uint32_t type, const uint8_t* extendedType) {
  const UserDataRecord* r = userDataRecord(movie, trackNumber, type, extendedType);
  // Counts the boxes of the first matching record; no record gives 0.
  return r ? static_cast<uint32_t>(r->boxes.items.size()) : 0;
}

int M4_GetUserDataItem(MovieRecord* movie, uint32_t trackNumber, uint32_t type, const uint8_t* extendedType,
                       uint32_t index, uint8_t** data, uint32_t* length) {
  // *data must be null on entry, and the buffer made below belongs to the caller.
  if (!data || *data || !length) return M4BadParam;
  const UserDataRecord* r = userDataRecord(movie, trackNumber, type, extendedType);
  if (!r || index == 0 || index > r->boxes.items.size()) return M4BadParam;
  const uint8_t* bytes = nullptr;
  uint32_t count = 0;
  boxData(r->boxes.items[index - 1], &bytes, &count);
  *data = static_cast<uint8_t*>(M4_Alloc(count));
  if (!*data) return M4OutOfMem;
  if (count) std::memcpy(*data, bytes, count);
  *length = count;
  return M4OK;
}

// Looks in the movie's user data, then each track's. The pointer is into the box itself, not a
// copy, and the result is 1 only for nonempty data.
int MP4_EXT_GetOperatorUserData(MovieRecord* movie, uint32_t type, const uint8_t** data, uint32_t* length) {
  if (!data || !length) return 0;
  const Atom* a = firstUserDataBox(movie, type);
  if (!a) return 0;
  boxData(a, data, length);
  return *data && *length ? 1 : 0;
}

int MP4_EXT_GetOperatorTextBox(MovieRecord* movie, uint32_t type, uint32_t* versionFlags, uint32_t* firstValue,
                               uint32_t* entryCount, const uint32_t** entries, uint32_t* dataLength,
                               const uint8_t** data) {
  if (!versionFlags || !firstValue || !entryCount || !entries || !dataLength || !data) return 0;
  const Atom* a = firstUserDataBox(movie, type);
  // Only a 'vtnz' box is read; any other first box of the type gives 0.
  if (!a || a->type != M4Code("vtnz")) return 0;
  auto* box = static_cast<const VTNZAtom*>(a);
  *versionFlags = (uint32_t{box->version} << 24) | (box->flags & 0xFFFFFF);
  const VTSTAtom* values = nullptr;
  const VDATAtom* bytes = nullptr;
  for (const Atom* c : box->children.items) {
    // Only the first 'vtst' and first 'vdat' child are used.
    if (c->type == M4Code("vtst") && !values) values = static_cast<const VTSTAtom*>(c);
    if (c->type == M4Code("vdat") && !bytes) bytes = static_cast<const VDATAtom*>(c);
  }
  if (values) {
    *firstValue = values->firstValue;
    *entryCount = static_cast<uint32_t>(values->entries.size());
    *entries = values->entries.empty() ? nullptr : &values->entries[0].valueA;
  }
  if (bytes) {
    *dataLength = std::min<uint32_t>(bytes->dataLength, static_cast<uint32_t>(bytes->data.size()));
    *data = bytes->data.data();
  }
  // Outputs are written for whichever child was found, but the result is 1 only when both were.
  return values && bytes ? 1 : 0;
}

MovieRecord* M4_OpenMovieForRead(ResourceImpl* source, uint8_t openMode) {
  // Open mode 1 is the only mode accepted; any other mode gives null without opening.
  return openMode == 1 ? MovieOpen(source, openMode) : nullptr;
}

uint64_t M4_GetMovieCreationTime(MovieRecord* movie) {
  // A null movie gives M4BadParam widened as a signed value, then reinterpreted as unsigned.
  if (!movie) return static_cast<uint64_t>(int64_t{M4BadParam});
  return movie->movieBox && movie->movieBox->header ? movie->movieBox->header->creationTime : 0;
}

uint64_t M4_GetMovieModificationTime(MovieRecord* movie) {
  if (!movie) return static_cast<uint64_t>(int64_t{M4BadParam});
  return movie->movieBox && movie->movieBox->header ? movie->movieBox->header->modificationTime : 0;
}

uint32_t M4_GetMovieBitRate(MovieRecord* movie) {
  uint32_t scale = M4_GetMovieTimeScale(movie);
  // The scale is 0 for a null movie, so the rootList access only happens once the movie is known
  // to be present.
  if (!scale || !movie->rootList) return 0;
  uint64_t ms = static_cast<uint64_t>((unsigned __int128){M4_GetMovieDuration(movie)} * 1000 / scale);
  if (ms == 0) return 0;
  uint64_t total = 0;
  // Sums the stated sizes of the top-level 'mdat' boxes, headers included. For example, 2,500,000
  // bytes over 20000 ms give 2,500,000 * 8000 / 20000 = 1,000,000 bits per second.
  for (uint32_t i = 0; i < ReaderList_Count(movie->rootList); ++i) {
    auto* a = static_cast<const Atom*>(ReaderList_Get(movie->rootList, i));
    if (a && a->type == M4Code("mdat")) total += a->size;
  }
  return static_cast<uint32_t>((unsigned __int128){total} * 8000 / ms);
}

// Multiplies the largest sample delta by the largest samples-per-chunk, even if the two come from
// different entries. For example, 1024 * 20 * 1000 / 44100 gives 464 ms.
uint32_t M4_GetMaxChunkDuration(MovieRecord* movie, uint32_t trackNumber) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  const SampleTableAtom* table = tableOf(t);
  uint32_t scale = M4_GetMediaTimeScale(movie, trackNumber);
  if (!table || !table->timeToSample || !table->sampleToChunk || !scale) return 0;
  uint64_t delta = 0, perChunk = 0;
  for (const TimeToSampleEntry& e : table->timeToSample->entries)
    if (e.sampleCount >= 2 && e.sampleDelta > delta) delta = e.sampleDelta;
  for (const SampleToChunkEntry& e : table->sampleToChunk->entries)
    if (e.samplesPerChunk > perChunk) perChunk = e.samplesPerChunk;
  return static_cast<uint32_t>((unsigned __int128){delta} * perChunk * 1000 / scale);
}

int M4_GetHandlerName(MovieRecord* movie, uint32_t trackNumber, const uint8_t** name) {
  TrackAtom* t = GetTrack(movie, trackNumber);
  if (!t || !name || !t->media || !t->media->handler) return M4BadParam;
  *name = t->media->handler->name.data();
  return M4OK;
}

int32_t M4_GetReferenceCount(MovieRecord* movie, uint32_t trackNumber, uint32_t referenceType) {
  if (!movie) return -1;
  // Every failure returns -1, but only a wrong open mode also records lastError. A track without a
  // reference box of the type gives 0.
  if (movie->openMode != 1) {
    movie->lastError = M4WrongOpenMode;
    return -1;
  }
  TrackAtom* t = GetTrack(movie, trackNumber);
  if (!t) return -1;
  TrackReferenceTypeAtom* ref = nullptr;
  GetReferenceTypeBox(t, referenceType, &ref);
  return ref ? static_cast<int32_t>(ref->trackIds.size()) : 0;
}

int M4_GetPaddingBits(MovieRecord* movie, uint32_t trackNumber, uint32_t sampleNumber, uint8_t* padding) {
  const SampleTableAtom* table = tableOf(GetTrack(movie, trackNumber));
  if (!table) return M4BadParam;
  // Returns M4BadParam when there is no sample table; otherwise GetPaddingBits decides the result.
  return GetPaddingBits(table->paddingBits, sampleNumber, padding);
}

int M4_HasPaddingBits(MovieRecord* movie, uint32_t trackNumber) {
  const SampleTableAtom* table = tableOf(GetTrack(movie, trackNumber));
  return table && table->paddingBits ? 1 : 0;
}

int M4_GetTrackDefaults(MovieRecord* movie, uint32_t trackNumber, uint32_t* sampleDelta, uint32_t* sampleSize,
                        uint32_t* descriptionIndex, uint8_t* mostlySync, uint8_t* padding, uint16_t* priority) {
  const SampleTableAtom* table = tableOf(GetTrack(movie, trackNumber));
  if (!table || !sampleDelta || !sampleSize || !descriptionIndex || !mostlySync || !padding || !priority)
    return M4BadParam;
  *sampleDelta = 0;
  // The delta comes from the entry covering the most samples, and with strict > the first entry
  // wins a tie.
  if (table->timeToSample) {
    uint32_t most = 0;
    for (const TimeToSampleEntry& e : table->timeToSample->entries)
      if (e.sampleCount > most) most = e.sampleCount, *sampleDelta = e.sampleDelta;
  }
  *sampleSize = table->sampleSize && table->sampleSize->type == M4Code("stsz") ? table->sampleSize->sampleSizeOrFieldSize : 0;
  *descriptionIndex = 1;
  if (table->sampleToChunk) {
    uint64_t most = 0;
    for (const SampleToChunkEntry& e : table->sampleToChunk->entries) {
      // An entry's weight is its chunk count times its samples per chunk. Entries whose next chunk
      // is not past their first chunk weigh 0 and can't replace the default index of 1.
      uint64_t chunks = e.nextChunk > e.firstChunk ? e.nextChunk - e.firstChunk : 0;
      if (chunks * e.samplesPerChunk > most) most = chunks * e.samplesPerChunk, *descriptionIndex = e.sampleDescriptionIndex;
    }
  }
  uint32_t samples = table->sampleSize ? table->sampleSize->sampleCount : 0;
  *mostlySync = !table->syncSample || uint64_t{table->syncSample->entryCount} * 2 >= samples ? 1 : 0;
  // The most frequent values, counted once each (the first to reach the top count wins) rather
  // than by comparing every pair, which a long table would make quadratic.
  auto mostFrequent = [](const auto& values) {
    // For example, values 3, 5, 5, 3 give 5: 5 reaches 2 first, and a later tie does not replace
    // it. Empty input gives 0.
    std::map<uint32_t, uint64_t> counts;
    uint32_t best = 0;
    uint64_t bestCount = 0;
    for (auto v : values) {
      uint64_t c = ++counts[v];
      if (c > bestCount) best = v, bestCount = c;
    }
    return best;
  };
  *padding = table->paddingBits ? static_cast<uint8_t>(mostFrequent(table->paddingBits->padding)) : 0;
  *priority = table->degradationPriority ? static_cast<uint16_t>(mostFrequent(table->degradationPriority->priorities)) : 0;
  return M4OK;
}

}  // extern "C"
