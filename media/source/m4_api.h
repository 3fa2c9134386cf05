// The MP4 reader's function API, exported by the source filter library with C linkage: tracks,
// media types, durations, bit rates, decoder configurations, samples and the sample at a time.
#pragma once
#include <cstdint>

#include "m4_sample.h"

extern "C" {

M4_EXPORT uint32_t M4_GetTrackCount(MovieRecord* movie);
M4_EXPORT uint32_t M4_GetMediaType(MovieRecord* movie, uint32_t trackNumber);
M4_EXPORT uint32_t M4_GetMediaSubType(MovieRecord* movie, uint32_t trackNumber, uint32_t descriptionIndex);
M4_EXPORT uint64_t M4_GetMediaDuration(MovieRecord* movie, uint32_t trackNumber);
M4_EXPORT uint32_t M4_GetMediaTimeScale(MovieRecord* movie, uint32_t trackNumber);
M4_EXPORT uint32_t M4_EXT_GetTrackBitRate(MovieRecord* movie, uint32_t trackNumber);
M4_EXPORT uint32_t M4_GetSampleCount(MovieRecord* movie, uint32_t trackNumber);
// 1 on success, 0 on failure (the movie's last error tells why).
M4_EXPORT int M4_GetSample(MovieRecord* movie, uint32_t trackNumber, uint32_t sampleNumber, uint32_t* descriptionIndex,
                 SampleRecord* sample);
// An error code, or 1 when the time lies past the track.
M4_EXPORT int M4_GetSampleForMovieTime(MovieRecord* movie, uint32_t trackNumber, uint32_t time, uint32_t* descriptionIndex,
                             uint8_t mode, SampleRecord** sample, uint32_t* sampleNumber);
M4_EXPORT uint32_t MP4_EXT_GetDecoderInfoObjectTypeIndication(MovieRecord* movie, uint32_t trackNumber,
                                                    uint32_t descriptionIndex);
M4_EXPORT int M4_GetTrackReference(MovieRecord* movie, uint32_t trackNumber, uint32_t referenceType, uint32_t referenceIndex,
                         uint32_t* referencedTrack);
M4_EXPORT int M4_GetVisualEntrySize(MovieRecord* movie, uint32_t trackNumber, uint32_t descriptionIndex, uint32_t* width,
                          uint32_t* height);
// The data is a new allocation (M4_Alloc) owned by the caller.
M4_EXPORT int MP4_EXT_GetDecoderConfigData(MovieRecord* movie, uint32_t trackNumber, uint32_t descriptionIndex,
                                 uint8_t** data, uint32_t* length);

// Further queries.
M4_EXPORT int M4_GetLastError(MovieRecord* movie);
M4_EXPORT uint32_t M4_GetMovieTimeScale(MovieRecord* movie);
M4_EXPORT uint64_t M4_GetMovieDuration(MovieRecord* movie);
M4_EXPORT uint64_t M4_GetTrackDuration(MovieRecord* movie, uint32_t trackNumber);
// 0 without a sync sample table (every sample is a sync sample), 2 when it is empty, else 1.
M4_EXPORT uint32_t M4_HasSyncPoints(MovieRecord* movie, uint32_t trackNumber);
M4_EXPORT int M4_GetMediaTimeForMovieTime(MovieRecord* movie, uint32_t trackNumber, uint32_t time, uint64_t* mediaTime);
// A new record with length, times and sync flag but no data; null on failure.
M4_EXPORT SampleRecord* M4_GetSampleInfo(MovieRecord* movie, uint32_t trackNumber, uint32_t sampleNumber,
                               uint32_t* descriptionIndex, uint64_t* offset);
// The movie's user data (track 0) or a track's: how many boxes of a type ('uuid' boxes matched by
// their extended type), and a copy of the n-th one's payload (*data must be null on entry).
M4_EXPORT uint32_t M4_GetUserDataCount(MovieRecord* movie, uint32_t trackNumber, uint32_t type,
                                       const uint8_t* extendedType);
M4_EXPORT int M4_GetUserDataItem(MovieRecord* movie, uint32_t trackNumber, uint32_t type, const uint8_t* extendedType,
                                 uint32_t index, uint8_t** data, uint32_t* length);
// The operator's boxes in user data ('midi', 'lyrc', 'mxlf'): the first box of the type, in the
// movie's user data and then in each track's; 1 with its data (not a copy), else 0.
M4_EXPORT int MP4_EXT_GetOperatorUserData(MovieRecord* movie, uint32_t type, const uint8_t** data, uint32_t* length);
// The operator's text box ('vtnz'): version and flags, its 'vtst' values and entries (three words
// each) and its 'vdat' data; 1 only when both children are there.
M4_EXPORT int MP4_EXT_GetOperatorTextBox(MovieRecord* movie, uint32_t type, uint32_t* versionFlags,
                                         uint32_t* firstValue, uint32_t* entryCount, const uint32_t** entries,
                                         uint32_t* dataLength, const uint8_t** data);
M4_EXPORT uint32_t M4_GetTrackId(MovieRecord* movie, uint32_t trackNumber);
M4_EXPORT uint32_t M4_GetTrackNumberOfId(MovieRecord* movie, uint32_t trackId);
// 1 enabled, 0 disabled, 2 for an unknown track.
M4_EXPORT uint32_t M4_IsTrackEnabled(MovieRecord* movie, uint32_t trackNumber);
M4_EXPORT int M4_GetBrands(MovieRecord* movie, uint32_t* majorBrand, uint32_t* minorVersion, uint32_t* brandCount);
M4_EXPORT int M4_GetCompatibleBrand(MovieRecord* movie, uint32_t index, uint32_t* brand);
M4_EXPORT uint32_t M4_GetStreamType(MovieRecord* movie, uint32_t trackNumber, uint32_t descriptionIndex);
M4_EXPORT int M4_IsSelfContained(MovieRecord* movie, uint32_t trackNumber, uint32_t descriptionIndex);
// MovieOpen for open mode 1, else null.
M4_EXPORT MovieRecord* M4_OpenMovieForRead(ResourceImpl* source, uint8_t openMode);
M4_EXPORT uint64_t M4_GetMovieCreationTime(MovieRecord* movie);
M4_EXPORT uint64_t M4_GetMovieModificationTime(MovieRecord* movie);
// All top-level media data × 8 × 1000 / the movie's duration in ms; 0 without a duration.
M4_EXPORT uint32_t M4_GetMovieBitRate(MovieRecord* movie);
// The largest delta of time-to-sample entries of two or more samples × the most samples per
// chunk, in ms.
M4_EXPORT uint32_t M4_GetMaxChunkDuration(MovieRecord* movie, uint32_t trackNumber);
M4_EXPORT int M4_GetHandlerName(MovieRecord* movie, uint32_t trackNumber, const uint8_t** name);
// -1 for an unknown track or a movie not open for reading.
M4_EXPORT int32_t M4_GetReferenceCount(MovieRecord* movie, uint32_t trackNumber, uint32_t referenceType);
M4_EXPORT int M4_GetPaddingBits(MovieRecord* movie, uint32_t trackNumber, uint32_t sampleNumber, uint8_t* padding);
M4_EXPORT int M4_HasPaddingBits(MovieRecord* movie, uint32_t trackNumber);
// Most common values: sample delta, constant size, description index (1 when none), mostly sync,
// padding and degradation priority.
M4_EXPORT int M4_GetTrackDefaults(MovieRecord* movie, uint32_t trackNumber, uint32_t* sampleDelta,
                                  uint32_t* sampleSize, uint32_t* descriptionIndex, uint8_t* mostlySync,
                                  uint8_t* padding, uint16_t* priority);
M4_EXPORT int M4_GetSampleForMediaTime(MovieRecord* movie, uint32_t trackNumber, uint32_t time, uint32_t* descriptionIndex,
                             uint8_t mode, SampleRecord** sample, uint32_t* sampleNumber);
}
