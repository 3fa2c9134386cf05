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
M4_EXPORT int M4_GetSampleForMediaTime(MovieRecord* movie, uint32_t trackNumber, uint32_t time, uint32_t* descriptionIndex,
                             uint8_t mode, SampleRecord** sample, uint32_t* sampleNumber);
}
