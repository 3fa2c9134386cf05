// Sample lookup of the MP4 reader: a sample's decoding time, composition offset, size, sync
// status, chunk and bytes, and the sample at a time through the edit list. Each table remembers
// where its last answer was so that reading in order costs constant time per sample.
#pragma once
#include <cstdint>
#include <vector>

#include "m4_atom.h"
#include "m4_movie.h"

// One sample as handed to callers: the data is the caller's once read (free it with M4_Free).
struct SampleRecord {
  uint32_t length;
  uint8_t* data;
  uint32_t decodingTime;       // media time-scale units
  uint32_t compositionOffset;  // 0 without a composition offset table
  uint32_t syncFlag;           // 1 sync, 0 not, 2 named in the shadow sync table
};

// Search modes of the time searches.
enum M4SearchMode : uint8_t {
  M4SearchDefault = 0,       // the sample at the time or the one before it
  M4SearchForward = 1,       // at the time or the next one
  M4SearchBackward = 2,      // at the time or the previous one
  M4SearchSyncForward = 3,   // then the sync sample at or after it
  M4SearchSyncBackward = 4,  // then the sync sample at or before it
  M4SearchSyncShadow = 5,    // a shadow sync sample where there is one, else as 4
};

// Reader allocations: zero-filled, rounded up to a multiple of 4 bytes (at least 4).
extern "C" M4_EXPORT void* M4_Alloc(uint32_t size);
extern "C" M4_EXPORT void M4_Free(void* block);
extern "C" M4_EXPORT SampleRecord* M4_NewSample();
extern "C" M4_EXPORT void M4_DeleteSample(SampleRecord* sample);

int GetSampleDecodingTime(TimeToSampleAtom* table, uint32_t sampleNumber, uint32_t* time);
int GetSampleCompositionOffset(CompositionOffsetAtom* table, uint32_t sampleNumber, uint32_t* offset);
int SampleSizeOf(const SampleSizeAtom* table, uint32_t sampleNumber, uint32_t* size);
int GetSampleSizeBefore(const SampleSizeAtom* table, uint32_t sampleNumber, uint64_t* total);
// The size of the track's largest sample; 0 without samples.
uint32_t LargestSampleSize(MovieRecord* movie, uint32_t trackNumber);
// Whether the track's samples are presented in another order than they are decoded in: their
// composition offsets differ.
bool HasReorderedSamples(MovieRecord* movie, uint32_t trackNumber);
// One edit of a track's list that plays media at its rate: the media from `start` to `end` (end
// UINT64_MAX: to the media's end) on the time line M4_GetSample gives sample times in, shown from
// `at` on the movie's time line (both in media time-scale units).
struct PlayedEdit {
  uint64_t start = 0;
  uint64_t end = UINT64_MAX;
  uint64_t at = 0;
};
// The edits of the track's list that play media, in order (empty edits and dwells only move the
// later ones), and where the track's media ends on the sample time line. False when no edit plays
// media.
bool PlayedMedia(MovieRecord* movie, uint32_t trackNumber, std::vector<PlayedEdit>* played, uint64_t* trackEnd);
int GetSyncSampleInfo(SyncSampleAtom* table, uint32_t sampleNumber, uint8_t* isSync, uint32_t* previous,
                      uint32_t* next);
int FindSyncSample(SampleTableAtom* table, uint32_t sampleNumber, uint32_t* out, uint8_t mode);
bool InShadowSyncTable(const ShadowSyncAtom* table, uint32_t sampleNumber);
// The shadow entry at or before *sampleNumber: *sampleNumber becomes its shadowed sample and
// *syncSample its sync sample; *syncSample stays 0 when there is none.
int LookupShadowSync(ShadowSyncAtom* table, uint32_t* sampleNumber, uint32_t* syncSample);
uint64_t GetChunkRunLength(const SampleToChunkAtom* table, uint32_t entryIndex, uint32_t chunkCount);
int GetSampleChunk(SampleTableAtom* table, uint32_t sampleNumber, uint64_t* offset, uint32_t* chunkNumber,
                   uint32_t* descriptionIndex);
int GetPaddingBits(const PaddingBitsAtom* table, uint32_t sampleNumber, uint8_t* padding);
int LocateSampleAtTime(SampleTableAtom* table, uint32_t time, bool useCompositionOffsets, uint32_t* sampleNumber,
                       uint32_t* previousSample);
// *sample may be null on entry: a record is then made for the caller.
int ReadMediaSample(MediaAtom* media, uint32_t sampleNumber, SampleRecord** sample, uint32_t* descriptionIndex,
                    bool noData, uint64_t* offset);
int GetDescriptionIndexAtTime(MediaAtom* media, uint32_t time, uint32_t* descriptionIndex);
int FindSampleByMediaTime(MovieRecord* movie, uint32_t trackNumber, uint32_t time, uint32_t* descriptionIndex,
                          uint8_t mode, SampleRecord** sample, uint32_t* sampleNumber);
int MapMovieTimeToMedia(TrackAtom* track, uint64_t time, uint64_t* mediaTime, int64_t* segmentStart,
                        int64_t* mediaOffset, uint8_t* editUsed);
int GetNextMappedEditTime(TrackAtom* track, uint64_t time, uint64_t* out);
int GetPreviousMappedEditTime(TrackAtom* track, uint64_t time, uint64_t* out);
