// A movie opened by the MP4 reader: the handle over a media resource with its file map and the
// kept top-level boxes, and the lookups through which the reader reaches tracks, their media and
// sample descriptions.
#pragma once
#include <cstdint>

#include "m4_atom.h"

class ResourceImpl;

struct MovieRecord {
  int32_t lastError = 0;
  M4FileMap* fileMap = nullptr;
  uint8_t openMode = 0;  // 1: read, the only mode there is
  MovieAtom* movieBox = nullptr;
  MediaDataAtom* mediaData = nullptr;  // the last 'mdat' met
  MRXDVDBoxAtom* operatorBox = nullptr;
  ReaderList* rootList = nullptr;  // every kept top-level box in file order, but the file type box
  FileTypeAtom* fileType = nullptr;  // the first 'ftyp'
  ResourceImpl* source = nullptr;
};

// Seconds from the file format's epoch (1904-01-01) to 1970-01-01.
constexpr uint32_t kM4EpochOffset = 2082758400u;

// Exported by the source filter library, like the reader API.
extern "C" M4_EXPORT MovieRecord* MovieOpen(ResourceImpl* source, uint8_t openMode);
// bPmpParsing is accepted and changes nothing.
MovieRecord* MovieOpenEx(ResourceImpl* source, uint8_t openMode, int bPmpParsing);
// Walks the top-level boxes; a box that runs past the data ends the walk as if the file ended
// there. *bytesMissing is what that box still needed.
int ParseMovieAtoms(MovieRecord* movie, uint64_t* bytesMissing);
extern "C" M4_EXPORT int MovieClose(MovieRecord* movie);

// Tracks by 1-based number (the movie's last error becomes M4BadParam when there is none) and by
// identifier.
TrackAtom* GetTrack(MovieRecord* movie, uint32_t trackNumber);
TrackAtom* GetTrackFromMovieBox(const MovieAtom* movieBox, uint32_t trackNumber);
TrackAtom* GetTrackById(const MovieAtom* movieBox, uint32_t trackId);
TrackAtom* GetTrackByIdWithHeader(const MovieAtom* movieBox, uint32_t trackId);
uint32_t GetTrackNumberOfId(const MovieRecord* movie, uint32_t trackId);
int GetTrackIdOfNumber(const MovieRecord* movie, uint32_t trackNumber, uint32_t* trackId);

int GetReferenceTypeBox(const TrackAtom* track, uint32_t referenceType, TrackReferenceTypeAtom** out);
int GetSampleDescription(const MediaAtom* media, uint32_t descriptionIndex, Atom** entry,
                         uint32_t* dataReferenceIndex);
int GetESDescriptor(const TrackAtom* track, uint32_t descriptionIndex, ESDescriptor** out,
                    uint32_t* dataReferenceIndex);
// The 1-based index of the first data reference entry for the location, 0 when none matches.
int FindDataReferenceIndex(const DataReferenceAtom* dataReference, const char* url, const char* urn,
                           uint32_t* index);
// 1 when the data reference entry of the sample description says the data is in this file.
int IsSelfContained(const MediaAtom* media, uint32_t descriptionIndex);
// The data reference index a sample entry carries.
uint16_t SampleEntryDataReferenceIndex(const Atom* entry);
