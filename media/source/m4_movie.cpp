// Movie open and close, the root walk that keeps the top-level boxes, and the lookups along the
// record chain movie → track → media → sample description.
#include "m4_movie.h"

#include <cstring>
#include <new>

#include "m4_read_util.h"

namespace {

// Frees every listed box, including those that movieBox, mediaData and operatorBox point at. The
// file type box is not in the list, so MovieClose frees it separately.
void freeRoot(MovieRecord* movie) {
  for (uint32_t i = 0; i < ReaderList_Count(movie->rootList); ++i)
    FreeAtom(static_cast<Atom*>(ReaderList_Get(movie->rootList, i)));
  ReaderList_Destroy(movie->rootList);
  movie->rootList = nullptr;
}

// Keeps one top-level box; the result fails the walk.
int keep(MovieRecord* movie, Atom* a) {
  // A box that cannot be listed is freed, so each path through keep either keeps a or frees it.
  auto append = [movie, a] {
    int e = ReaderList_Append(movie->rootList, a);
    if (e != M4OK) FreeAtom(a);
    return e;
  };
  switch (a->type) {
    case M4Code("ftyp"):
      // Only the first 'ftyp' is kept; later ones are freed without error.
      if (movie->fileType) FreeAtom(a);
      else movie->fileType = static_cast<FileTypeAtom*>(a);
      return M4OK;
    // Every 'mdat' is listed, and mediaData moves to the newest one.
    case M4Code("mdat"): {
      int e = append();
      if (e == M4OK) movie->mediaData = static_cast<MediaDataAtom*>(a);
      return e;
    }
    case M4Code("moov"): {
      // A second 'moov' fails the movie.
      if (movie->movieBox) {
        FreeAtom(a);
        return M4InvalidMP4File;
      }
      int e = append();
      if (e == M4OK) {
        movie->movieBox = static_cast<MovieAtom*>(a);
        // Gives the movie box its way back to the record.
        movie->movieBox->movie = movie;
      }
      return e;
    }
    case M4Code("mxdv"): {
      if (movie->operatorBox) {
        FreeAtom(a);
        return M4InvalidMP4File;
      }
      int e = append();
      if (e == M4OK) movie->operatorBox = static_cast<MRXDVDBoxAtom*>(a);
      return e;
    }
    default:
      append();  // a box nothing needs is not worth failing the movie for
      return M4OK;
  }
}

// The field counts up to its first zero byte or its end. For example, a field holding "a.mp4"
// followed by zeros matches "a.mp4" but not "a.mp".
bool sameText(const std::vector<uint8_t>& field, const char* text) {
  size_t n = 0;
  while (n < field.size() && field[n]) ++n;
  return std::strlen(text) == n && std::memcmp(field.data(), text, n) == 0;
}

// Walks media, information, data information and data reference, giving null at the first missing
// link.
const DataReferenceAtom* dataReferenceOf(const MediaAtom* media) {
  const MediaInformationAtom* info = media ? media->information : nullptr;
  return info && info->dataInformation ? info->dataInformation->dataReference : nullptr;
}

}  // namespace

MovieRecord* MovieOpen(ResourceImpl* source, uint8_t openMode) { return MovieOpenEx(source, openMode, 0); }

// Any failure closes the half-built movie and returns null, so the caller sees no error code.
MovieRecord* MovieOpenEx(ResourceImpl* source, uint8_t openMode, int bPmpParsing) {
  (void)bPmpParsing;
  MovieRecord* movie = new (std::nothrow) MovieRecord();
  if (!movie) return nullptr;
  movie->rootList = ReaderList_Create();
  if (!movie->rootList) {
    delete movie;
    return nullptr;
  }
  movie->openMode = openMode;
  movie->source = source;
  // Only mode 1 is accepted.
  if (openMode != 1) {
    movie->lastError = M4InvalidMP4File;
    MovieClose(movie);
    return nullptr;
  }
  int e = M4FileMap_Open(source, 4, &movie->fileMap);
  if (e == M4OK) {
    uint64_t missing = 0;
    // How many bytes the last box still needed is dropped here.
    e = ParseMovieAtoms(movie, &missing);
  }
  movie->lastError = e;
  if (e != M4OK) {
    MovieClose(movie);
    return nullptr;
  }
  return movie;
}

int ParseMovieAtoms(MovieRecord* movie, uint64_t* bytesMissing) {
  if (!movie || !movie->fileMap || !bytesMissing) return M4BadParam;
  M4Stream* s = movie->fileMap->stream;
  // The cache is on for the walk and is turned off on every exit below.
  M4Stream_EnableCache(s, kM4CacheBlockSize);
  int e = M4OK;
  while (M4Stream_Available(s) > 0) {
    *bytesMissing = 0;
    Atom* a = nullptr;
    e = ParseRootAtom(&a, s, bytesMissing);
    // An incomplete box ends the walk with success, and *bytesMissing keeps what it needed.
    if (e == M4UncompleteFile) {
      e = M4OK;  // the file is taken as complete up to here
      break;
    }
    if (e != M4OK) break;
    e = keep(movie, a);
    if (e != M4OK) break;
  }
  M4Stream_DisableCache(s);
  if (e != M4OK) return e;
  // Success also needs a 'moov' with a header. For example, a file holding only 'ftyp' and 'mdat'
  // parses cleanly yet fails here.
  return movie->movieBox && movie->movieBox->header ? int{M4OK} : int{M4InvalidMP4File};
}

int MovieClose(MovieRecord* movie) {
  // A null movie gives M4InvalidMP4File, not M4BadParam.
  if (!movie) return M4InvalidMP4File;
  // The boxes go first: a media may still hold the map of an external data entry.
  FreeAtom(movie->fileType);
  freeRoot(movie);
  M4FileMap_Close(movie->fileMap);
  delete movie;
  return M4OK;
}

// Numbers are 1-based, so 0 is rejected.
TrackAtom* GetTrackFromMovieBox(const MovieAtom* movieBox, uint32_t trackNumber) {
  if (!movieBox || trackNumber == 0 || trackNumber > movieBox->tracks.size()) return nullptr;
  return movieBox->tracks[trackNumber - 1];
}

TrackAtom* GetTrack(MovieRecord* movie, uint32_t trackNumber) {
  if (!movie) return nullptr;
  TrackAtom* t = GetTrackFromMovieBox(movie->movieBox, trackNumber);
  if (!t) movie->lastError = M4BadParam;
  return t;
}

// A track without a header counts as ID 0, so ID 0 finds the first track that is headerless or has
// ID 0.
TrackAtom* GetTrackById(const MovieAtom* movieBox, uint32_t trackId) {
  if (!movieBox) return nullptr;
  for (TrackAtom* t : movieBox->tracks)
    if ((t->header ? t->header->trackId : 0) == trackId) return t;
  return nullptr;
}

// Headerless tracks never match, even for ID 0.
TrackAtom* GetTrackByIdWithHeader(const MovieAtom* movieBox, uint32_t trackId) {
  if (!movieBox) return nullptr;
  for (TrackAtom* t : movieBox->tracks)
    if (t->header && t->header->trackId == trackId) return t;
  return nullptr;
}

// Gives the 1-based number, or 0 when no headed track has the ID.
uint32_t GetTrackNumberOfId(const MovieRecord* movie, uint32_t trackId) {
  if (!movie || !movie->movieBox) return 0;
  const auto& tracks = movie->movieBox->tracks;
  for (size_t i = 0; i < tracks.size(); ++i)
    if (tracks[i]->header && tracks[i]->header->trackId == trackId) return static_cast<uint32_t>(i + 1);
  return 0;
}

// A headerless track yields ID 0 with M4OK.
int GetTrackIdOfNumber(const MovieRecord* movie, uint32_t trackNumber, uint32_t* trackId) {
  if (!movie || !movie->movieBox) return M4InvalidMP4File;
  if (!trackId || trackNumber == 0) return M4BadParam;
  TrackAtom* t = GetTrackFromMovieBox(movie->movieBox, trackNumber);
  if (!t) return M4BadParam;
  *trackId = t->header ? t->header->trackId : 0;
  return M4OK;
}

// A missing 'tref' is not an error: the result is M4OK with *out null. The first child of the type
// wins.
int GetReferenceTypeBox(const TrackAtom* track, uint32_t referenceType, TrackReferenceTypeAtom** out) {
  if (!track || !out) return M4BadParam;
  *out = nullptr;
  if (!track->references) return M4OK;
  for (Atom* c : track->references->children.items) {
    if (c->type == referenceType) {
      *out = static_cast<TrackReferenceTypeAtom*>(c);
      break;
    }
  }
  return M4OK;
}

uint16_t SampleEntryDataReferenceIndex(const Atom* entry) {
  if (!entry) return 0;
  switch (entry->type) {
    case M4Code("avc1"):
    case M4Code("s263"):
    case M4Code("mp4v"):
    case M4Code("gnrv"): return static_cast<const VisualSampleEntryAtom*>(entry)->dataReferenceIndex;
    case M4Code("mp4a"):
    case M4Code("samr"):
    case M4Code("sevc"):
    case M4Code("gnra"): return static_cast<const AudioSampleEntryAtom*>(entry)->dataReferenceIndex;
    case M4Code("mp4s"): return static_cast<const MPEGSampleEntryAtom*>(entry)->dataReferenceIndex;
    default: {
      // Other entries are raw: the index stands after six reserved bytes of the payload.
      if (!IsRawKind(entry->type)) return 1;
      const auto& p = static_cast<const EtcAtom*>(entry)->payload;
      // Big-endian 16 bits at bytes 6 and 7; for example, 0x00 0x02 gives 2. A payload shorter
      // than 8 bytes gives 1.
      return p.size() >= 8 ? static_cast<uint16_t>((p[6] << 8) | p[7]) : 1;
    }
  }
}

// Gives M4InvalidMP4File when the chain to the description box breaks, and M4BadParam when the
// 1-based index is out of range. Both outputs are optional.
int GetSampleDescription(const MediaAtom* media, uint32_t descriptionIndex, Atom** entry,
                         uint32_t* dataReferenceIndex) {
  const SampleTableAtom* table = media && media->information ? media->information->sampleTable : nullptr;
  if (!table || !table->sampleDescription) return M4InvalidMP4File;
  ReaderList* entries = table->sampleDescription->entries;
  if (descriptionIndex == 0 || descriptionIndex > ReaderList_Count(entries)) return M4BadParam;
  auto* e = static_cast<Atom*>(ReaderList_Get(entries, descriptionIndex - 1));
  if (!e) return M4InvalidMP4File;
  if (entry) *entry = e;
  if (dataReferenceIndex) *dataReferenceIndex = SampleEntryDataReferenceIndex(e);
  return M4OK;
}

// The descriptor handed out still belongs to the 'esds' box and lives as long as the movie.
int GetESDescriptor(const TrackAtom* track, uint32_t descriptionIndex, ESDescriptor** out,
                    uint32_t* dataReferenceIndex) {
  if (!out) return M4BadParam;
  *out = nullptr;
  Atom* entry = nullptr;
  int e = GetSampleDescription(track ? track->media : nullptr, descriptionIndex, &entry, dataReferenceIndex);
  if (e == M4InvalidMP4File) return M4BadParam;  // no description table
  if (e != M4OK) return e;
  const Atom* esd = nullptr;
  switch (entry->type) {
    case M4Code("mp4a"): esd = static_cast<const MPEGAudioSampleEntryAtom*>(entry)->esd; break;
    case M4Code("mp4v"): esd = static_cast<const MPEGVisualSampleEntryAtom*>(entry)->esd; break;
    case M4Code("mp4s"): esd = static_cast<const MPEGSampleEntryAtom*>(entry)->esd; break;
    default: return M4MissingEntry;  // 'avc1' and 's263' carry no ES descriptor box
  }
  // A child that is missing, not an 'esds', or holds no descriptor all answer M4MissingEntry.
  if (!esd || esd->type != M4Code("esds") || !static_cast<const ESDAtom*>(esd)->descriptor) return M4MissingEntry;
  *out = static_cast<const ESDAtom*>(esd)->descriptor;
  return M4OK;
}

int FindDataReferenceIndex(const DataReferenceAtom* dataReference, const char* url, const char* urn,
                           uint32_t* index) {
  if (!dataReference || !index) return M4BadParam;
  *index = 0;
  const auto& entries = dataReference->entries.items;
  for (size_t i = 0; i < entries.size(); ++i) {
    const Atom* entry = entries[i];
    bool match = false;
    if (entry->type == M4Code("url ")) {
      auto* u = static_cast<const DataEntryURLAtom*>(entry);
      // A 'url ' with flags 1 matches only when both url and urn are null; otherwise its location
      // is compared with url. A 'urn ' compares only its name, and only with urn.
      match = u->flags == 1 ? !url && !urn : url && sameText(u->location, url);
    } else if (entry->type == M4Code("urn ")) {
      match = urn && sameText(static_cast<const DataEntryURNAtom*>(entry)->name, urn);
    }
    if (match) {
      *index = static_cast<uint32_t>(i + 1);
      break;
    }
  }
  // No match is not an error: the result is M4OK with *index 0.
  return M4OK;
}

// Any failure answers 0: a bad description index, no data reference box, or an index of 0 or past
// the entries.
int IsSelfContained(const MediaAtom* media, uint32_t descriptionIndex) {
  uint32_t dataIndex = 0;
  if (GetSampleDescription(media, descriptionIndex, nullptr, &dataIndex) != M4OK) return 0;
  const DataReferenceAtom* dref = dataReferenceOf(media);
  if (!dref || dataIndex == 0 || dataIndex > dref->entries.items.size()) return 0;
  const Atom* entry = dref->entries.items[dataIndex - 1];
  bool location = entry->type == M4Code("url ") || entry->type == M4Code("urn ");
  // Only a 'url ' or 'urn ' entry whose flags are exactly 1 counts.
  return location && static_cast<const FullAtom*>(entry)->flags == 1 ? 1 : 0;
}
