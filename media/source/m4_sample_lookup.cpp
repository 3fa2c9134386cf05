// Sample lookup over a track's sample tables. Every table keeps where its last answer was and
// resumes there; only a request before that place restarts from the beginning. Runs of samples
// and chunks are stepped over by arithmetic, never one by one, so that counts from a file cannot
// make a lookup loop for long, and every sample, chunk or entry number is checked against the
// table it indexes.
#include "m4_sample.h"

#include <cstdlib>

namespace {

// Returns the sample table reached through the media's information atom, or null when the media or
// its information atom is missing, so callers test one pointer instead of three.
SampleTableAtom* tableOf(MediaAtom* media) {
  return media && media->information ? media->information->sampleTable : nullptr;
}

// A missing table or size atom counts as zero samples; callers treat that as an empty track rather
// than as an error.
uint32_t sampleCountOf(const SampleTableAtom* table) {
  return table && table->sampleSize ? table->sampleSize->sampleCount : 0;
}

// Both offset layouts keep their own entry count, so the atom's type code picks which structure to
// read; a null atom gives zero chunks.
uint32_t chunkCountOf(const Atom* chunkOffset) {
  if (!chunkOffset) return 0;
  if (chunkOffset->type == M4Code("co64")) return static_cast<const ChunkLargeOffsetAtom*>(chunkOffset)->entryCount;
  return static_cast<const ChunkOffsetAtom*>(chunkOffset)->entryCount;
}

// Chunk numbers are 1-based, so chunk 1 is offsets[0]; the caller checks the number against
// chunkCountOf first, as GetSampleChunk does.
uint64_t chunkOffsetOf(const Atom* chunkOffset, uint32_t chunkNumber) {
  if (chunkOffset->type == M4Code("co64"))
    return static_cast<const ChunkLargeOffsetAtom*>(chunkOffset)->offsets[chunkNumber - 1];
  return static_cast<const ChunkOffsetAtom*>(chunkOffset)->offsets[chunkNumber - 1];
}

// A composition offset as a signed amount: version 1 tables hold signed offsets.
int64_t signedOffset(const CompositionOffsetAtom* table, uint32_t offset) {
  // In a version 1 table the 32-bit value is reread as signed, so 0xFFFFFFF6 becomes -10; in other
  // versions it stays unsigned.
  return table && table->version == 1 ? int64_t{static_cast<int32_t>(offset)} : int64_t{offset};
}

MovieRecord* movieOf(const TrackAtom* track) {
  return track && track->movieBox ? track->movieBox->movie : nullptr;
}

// Zero means the scale is missing; every caller that converts between movie and media time rejects
// a zero scale before dividing by it.
uint32_t movieTimeScale(const TrackAtom* track) {
  return track && track->movieBox && track->movieBox->header ? track->movieBox->header->timeScale : 0;
}

uint32_t mediaTimeScale(const TrackAtom* track) {
  return track && track->media && track->media->mediaHeader ? track->media->mediaHeader->timeScale : 0;
}

const EditListAtom* editListOf(const TrackAtom* track) {
  return track && track->edits ? track->edits->editList : nullptr;
}

}  // namespace

// Rounds up to a multiple of 4 in 64 bits, so 5 becomes 8 and 0xFFFFFFFF cannot wrap to 0; a
// request of 0 still gets 4 zeroed bytes.
extern "C" void* M4_Alloc(uint32_t size) {
  uint64_t rounded = (uint64_t{size} + 3) & ~uint64_t{3};
  return M4Calloc(rounded ? rounded : 4, 1);
}

extern "C" void M4_Free(void* block) { std::free(block); }

extern "C" SampleRecord* M4_NewSample() { return static_cast<SampleRecord*>(M4_Alloc(sizeof(SampleRecord))); }

// Frees the data buffer before the record that points to it; a null sample is ignored.
extern "C" void M4_DeleteSample(SampleRecord* sample) {
  if (!sample) return;
  M4_Free(sample->data);
  M4_Free(sample);
}

// Walks the run-length entries, adding each run's count × delta to the running time. Example with
// runs {3 samples, delta 10} and {2, delta 20}, sample 5: the first run ends before it (1+3 ≤ 5),
// so the time becomes 30 and the first sample 4; in the second run it is 30 + (5−4)×20 = 50.
int GetSampleDecodingTime(TimeToSampleAtom* t, uint32_t sampleNumber, uint32_t* time) {
  if (!t || !time || sampleNumber == 0) return M4BadParam;
  // The cache is reused only when its entry starts at or before the requested sample; an earlier
  // sample, an unset cache or a stale index restarts from sample 1 at time 0.
  if (t->lookupFirstSample == 0 || t->lookupFirstSample > sampleNumber || t->lookupEntry >= t->entries.size()) {
    t->lookupEntry = 0;
    t->lookupFirstSample = 1;
    t->lookupFirstTime = 0;
  }
  for (; t->lookupEntry < t->entries.size(); ++t->lookupEntry) {
    const TimeToSampleEntry& e = t->entries[t->lookupEntry];
    if (t->lookupFirstSample + e.sampleCount > sampleNumber) {
      *time = static_cast<uint32_t>(t->lookupFirstTime + (sampleNumber - t->lookupFirstSample) * uint64_t{e.sampleDelta});
      return M4OK;
    }
    t->lookupFirstTime += uint64_t{e.sampleCount} * e.sampleDelta;
    t->lookupFirstSample += e.sampleCount;
  }
  *time = static_cast<uint32_t>(t->lookupFirstTime);  // past the table: the time after its last sample
  return M4OK;
}

// The output is cleared first, so a failing call still leaves 0 behind; an empty table gives
// offset 0 with success, and a sample past the last entry gives M4BadParam.
int GetSampleCompositionOffset(CompositionOffsetAtom* c, uint32_t sampleNumber, uint32_t* offset) {
  if (offset) *offset = 0;
  if (!c || !offset || sampleNumber == 0) return M4BadParam;
  if (c->entries.empty()) return M4OK;
  // Resumes at the cached entry when it starts at or before the sample (an entry starting exactly
  // there must not restart the walk: tables of one sample per entry would cost a walk per sample).
  if (c->lookupFirstSample == 0 || c->lookupFirstSample > sampleNumber || c->lookupEntry >= c->entries.size()) {
    c->lookupEntry = 0;
    c->lookupFirstSample = 1;
  }
  // Skips whole entries by adding their sample counts; the entry that holds the sample is left
  // cached for the next call.
  while (c->lookupEntry < c->entries.size() &&
         sampleNumber >= c->lookupFirstSample + c->entries[c->lookupEntry].sampleCount) {
    c->lookupFirstSample += c->entries[c->lookupEntry].sampleCount;
    ++c->lookupEntry;
  }
  if (c->lookupEntry >= c->entries.size()) return M4BadParam;
  *offset = c->entries[c->lookupEntry].offset;
  return M4OK;
}

// A nonzero field in an stsz atom is one size shared by every sample; otherwise the per-sample
// list is read, and it is checked on its own because its length may fall short of the declared
// count.
int SampleSizeOf(const SampleSizeAtom* z, uint32_t sampleNumber, uint32_t* size) {
  if (!z || !size || sampleNumber == 0 || sampleNumber > z->sampleCount) return M4BadParam;
  if (z->type == M4Code("stsz") && z->sampleSizeOrFieldSize != 0) {
    *size = z->sampleSizeOrFieldSize;
    return M4OK;
  }
  if (sampleNumber > z->sizes.size()) return M4BadParam;
  *size = z->sizes[sampleNumber - 1];
  return M4OK;
}

// Returns 0 for a missing track, table or size atom and for an empty table, and otherwise scans
// every listed size.
uint32_t LargestSampleSize(MovieRecord* movie, uint32_t trackNumber) {
  TrackAtom* track = GetTrack(movie, trackNumber);
  const SampleTableAtom* table = track ? tableOf(track->media) : nullptr;
  const SampleSizeAtom* z = table ? table->sampleSize : nullptr;
  if (!z || z->sampleCount == 0) return 0;
  if (z->type == M4Code("stsz") && z->sampleSizeOrFieldSize != 0) return z->sampleSizeOrFieldSize;
  uint32_t largest = 0;
  for (uint32_t size : z->sizes) largest = size > largest ? size : largest;
  return largest;
}

// Reports reordering only when two non-empty entries carry different offsets; a table whose
// offsets are all the same nonzero value gives false, and entries with a zero count are ignored.
bool HasReorderedSamples(MovieRecord* movie, uint32_t trackNumber) {
  TrackAtom* track = GetTrack(movie, trackNumber);
  const SampleTableAtom* table = track ? tableOf(track->media) : nullptr;
  const CompositionOffsetAtom* offsets = table ? table->compositionOffset : nullptr;
  if (!offsets) return false;
  const CompositionOffsetEntry* first = nullptr;
  for (const CompositionOffsetEntry& e : offsets->entries) {
    if (e.sampleCount == 0) continue;
    if (first && e.offset != first->offset) return true;
    if (!first) first = &e;
  }
  return false;
}

// Both played and trackEnd must be non-null; played is cleared even when the function returns
// false.
bool PlayedMedia(MovieRecord* movie, uint32_t trackNumber, std::vector<PlayedEdit>* played, uint64_t* trackEnd) {
  played->clear();
  TrackAtom* track = GetTrack(movie, trackNumber);
  const EditListAtom* edits = editListOf(track);
  uint64_t movieScale = movieTimeScale(track), mediaScale = mediaTimeScale(track);
  if (!edits || edits->entries.empty() || movieScale == 0 || mediaScale == 0) return false;
  using u128 = unsigned __int128;
  // Converts movie units to media units in 128 bits and saturates at UINT64_MAX. Example: with a
  // movie scale of 1000 and a media scale of 90000, 500 becomes 45000.
  auto toMedia = [&](u128 movieUnits) {
    u128 t = movieUnits * mediaScale / movieScale;
    return t > UINT64_MAX ? UINT64_MAX : static_cast<uint64_t>(t);
  };
  // M4_GetSample moves a track that starts with an empty or dwelling edit by that edit's duration.
  const EditListEntry& first = edits->entries[0];
  uint32_t shift = 0;
  if (first.mediaTime == -1 || first.mediaRate == 0) shift = static_cast<uint32_t>(toMedia(first.segmentDuration));
  u128 movieTime = 0;  // where the entry starts on the movie's time line
  for (const EditListEntry& e : edits->entries) {
    const u128 from = movieTime;
    movieTime += e.segmentDuration;
    // Empty edits (negative media time) and dwelling edits (rate 0) play no media range, so they
    // still advance the movie time but add no entry.
    if (e.mediaTime < 0 || e.mediaRate == 0) continue;
    PlayedEdit p;
    p.start = static_cast<uint64_t>(e.mediaTime) + shift;
    const uint64_t length = toMedia(e.segmentDuration);
    // A zero-length edit, or one whose end would wrap past 64 bits, is treated as reaching the end
    // of the media.
    p.end = length && p.start + length > p.start ? p.start + length : UINT64_MAX;
    p.at = toMedia(from);
    played->push_back(p);
  }
  *trackEnd = track->media->mediaHeader->duration + shift;
  return !played->empty();
}

// GetSampleChunk uses only the difference of two of these totals, the bytes from a chunk's first
// sample to the sample. Example with a constant size of 100, a chunk starting at sample 5 and
// sample 7: 700 − 500 = 200.
int GetSampleSizeBefore(const SampleSizeAtom* z, uint32_t sampleNumber, uint64_t* total) {
  if (!z || !total || sampleNumber == 0 || sampleNumber > z->sampleCount) return M4BadParam;
  if (z->type == M4Code("stsz") && z->sampleSizeOrFieldSize != 0) {
    *total = uint64_t{z->sampleSizeOrFieldSize} * sampleNumber;
    return M4OK;
  }
  if (sampleNumber > z->runningOffsets.size()) return M4BadParam;
  *total = z->runningOffsets[sampleNumber - 1];
  return M4OK;
}

// Every output is cleared first. The walk reads at most the smaller of the declared count and the
// stored list, which is read as ascending. With sync samples {1, 31, 61} and sample 40 it gives
// isSync 0, previous 31 and next 61.
int GetSyncSampleInfo(SyncSampleAtom* s, uint32_t sampleNumber, uint8_t* isSync, uint32_t* previous,
                      uint32_t* next) {
  if (isSync) *isSync = 0;
  if (previous) *previous = 0;
  if (next) *next = 0;
  if (!s || !isSync || sampleNumber == 0) return M4BadParam;
  uint32_t count = s->entryCount < s->sampleNumbers.size() ? s->entryCount : static_cast<uint32_t>(s->sampleNumbers.size());
  // Resumes from the last exact hit only when that hit lies strictly before the sample; otherwise
  // it scans from the start. The cache moves only on an exact hit.
  uint32_t i = s->lastSync != 0 && s->lastSync < sampleNumber && s->lastIndex < count ? s->lastIndex : 0;
  for (; i < count; ++i) {
    uint32_t v = s->sampleNumbers[i];
    if (v > sampleNumber) {
      if (next) *next = v;
      break;
    }
    if (v == sampleNumber) {
      *isSync = 1;
      s->lastSync = v;
      s->lastIndex = i;
    }
    // previous ends as the last listed sample at or before the request, which is the request
    // itself when that sample is a sync sample.
    if (previous) *previous = v;
  }
  return M4OK;
}

// A forward search from the last sample, or a backward search from sample 0, is answered without
// reading the table. Otherwise a non-sync sample moves to the next or previous sync sample when
// one exists, and stays put when none does.
int FindSyncSample(SampleTableAtom* table, uint32_t sampleNumber, uint32_t* out, uint8_t mode) {
  if (!table || !table->syncSample || !out) return M4BadParam;
  if (mode == M4SearchSyncForward && sampleNumber == sampleCountOf(table)) {
    *out = sampleNumber;
    return M4OK;
  }
  if (mode == M4SearchSyncBackward && sampleNumber == 0) {
    *out = 1;
    return M4OK;
  }
  uint8_t isSync = 0;
  uint32_t previous = 0, next = 0;
  int e = GetSyncSampleInfo(table->syncSample, sampleNumber, &isSync, &previous, &next);
  if (e != M4OK) return e;
  *out = sampleNumber;
  if (!isSync) {
    if (mode == M4SearchSyncForward && next) *out = next;
    if (mode == M4SearchSyncBackward && previous) *out = previous;
  }
  return M4OK;
}

// Scans in order and stops at the first entry past the sample, so the entries must be ascending by
// sync sample number.
bool InShadowSyncTable(const ShadowSyncAtom* table, uint32_t sampleNumber) {
  if (!table) return false;
  for (const ShadowSyncEntry& e : table->entries) {
    if (e.syncSampleNumber == sampleNumber) return true;
    if (e.syncSampleNumber > sampleNumber) return false;
  }
  return false;
}

// sampleNumber is both input and output: it becomes the shadowed sample that was found. When no
// entry is at or before it, the call succeeds with syncSample 0 and leaves sampleNumber unchanged.
int LookupShadowSync(ShadowSyncAtom* table, uint32_t* sampleNumber, uint32_t* syncSample) {
  if (syncSample) *syncSample = 0;
  if (!table || !sampleNumber || !syncSample) return M4BadParam;
  const auto& entries = table->entries;
  // The cached position is reused only when its shadowed sample is at or before the request, the
  // same rule the other table caches follow.
  size_t i = table->lastShadowed == 0 || table->lastShadowed > *sampleNumber || table->lastIndex >= entries.size()
                 ? 0
                 : table->lastIndex;
  // The last entry whose shadowed sample is at or before the sample. The walk stops at the first
  // entry after it: going on would slide the answer to the end of the table.
  size_t found = entries.size();
  for (; i < entries.size() && entries[i].shadowedSampleNumber <= *sampleNumber; ++i) found = i;
  if (found == entries.size()) return M4OK;
  table->lastIndex = static_cast<uint32_t>(found);
  table->lastShadowed = entries[found].shadowedSampleNumber;
  *sampleNumber = entries[found].shadowedSampleNumber;
  *syncSample = entries[found].syncSampleNumber;
  return M4OK;
}

// Counts the chunks covered by one entry, and never returns less than 1. Example: firstChunk 3
// followed by an entry at chunk 7 gives 4; a last entry at chunk 7 in a 10-chunk track gives 4
// (chunks 7 to 10).
uint64_t GetChunkRunLength(const SampleToChunkAtom* t, uint32_t entryIndex, uint32_t chunkCount) {
  const SampleToChunkEntry& e = t->entries[entryIndex];
  if (e.nextChunk != 0) return e.nextChunk > e.firstChunk ? e.nextChunk - e.firstChunk : 1;
  if (entryIndex + 1 < t->entries.size()) {
    uint32_t following = t->entries[entryIndex + 1].firstChunk;
    return following > e.firstChunk ? following - e.firstChunk : 1;
  }
  // The last entry runs to the final chunk, and the count is formed in 64 bits so that chunkCount
  // + 1 cannot wrap.
  return chunkCount > e.firstChunk ? uint64_t{chunkCount} + 1 - e.firstChunk : 1;
}

int GetSampleChunk(SampleTableAtom* table, uint32_t sampleNumber, uint64_t* offset, uint32_t* chunkNumber,
                   uint32_t* descriptionIndex) {
  if (offset) *offset = 0;
  if (chunkNumber) *chunkNumber = 0;
  if (descriptionIndex) *descriptionIndex = 0;
  if (!table || !offset || !chunkNumber || !descriptionIndex || sampleNumber == 0) return M4BadParam;
  SampleToChunkAtom* t = table->sampleToChunk;
  if (!t || !table->chunkOffset || !table->sampleSize) return M4BadParam;
  uint32_t chunks = chunkCountOf(table->chunkOffset);
  // The cache holds the current entry, the 1-based chunk within it, that entry's run length and
  // the first sample of that chunk. It is rebuilt from entry 0 whenever the request lies before
  // the cached chunk.
  if (t->chunkFirstSample == 0 || t->chunkFirstSample > sampleNumber || t->currentEntry >= t->entries.size()) {
    t->currentEntry = 0;
    t->chunkFirstSample = 1;
    t->chunkInEntry = 1;
    t->chunksInEntry = t->entries.empty() ? 0 : GetChunkRunLength(t, 0, chunks);
  }
  bool found = false;
  while (t->currentEntry < t->entries.size()) {
    const SampleToChunkEntry& e = t->entries[t->currentEntry];
    uint64_t chunksLeft = t->chunksInEntry >= t->chunkInEntry ? t->chunksInEntry - t->chunkInEntry + 1 : 0;
    uint64_t samplesLeft = chunksLeft * e.samplesPerChunk;
    // An entry with zero samples per chunk covers no samples; it adds nothing and is passed over.
    if (e.samplesPerChunk != 0 && t->chunkFirstSample + samplesLeft > sampleNumber) {
      // Jumps straight to the chunk that holds the sample. Example: 4 samples per chunk, chunk 1
      // of the entry starting at sample 1, sample 10: skip = 9/4 = 2, so the walk lands on chunk
      // 3, which starts at sample 9.
      uint64_t skip = (sampleNumber - t->chunkFirstSample) / e.samplesPerChunk;
      t->chunkInEntry += skip;
      t->chunkFirstSample += skip * e.samplesPerChunk;
      found = true;
      break;
    }
    t->chunkFirstSample += samplesLeft;
    ++t->currentEntry;
    t->chunkInEntry = 1;
    t->chunksInEntry = t->currentEntry < t->entries.size() ? GetChunkRunLength(t, t->currentEntry, chunks) : 0;
  }
  if (!found) return M4InvalidMP4File;
  const SampleToChunkEntry& e = t->entries[t->currentEntry];
  // Turns the position within the entry into an absolute 1-based chunk number, which is checked
  // against the offset table before it is used.
  uint64_t chunk = uint64_t{e.firstChunk} + t->chunkInEntry - 1;
  uint64_t before = 0, chunkStart = 0;
  int r = GetSampleSizeBefore(table->sampleSize, sampleNumber, &before);
  if (r == M4OK) r = GetSampleSizeBefore(table->sampleSize, static_cast<uint32_t>(t->chunkFirstSample), &chunkStart);
  if (r != M4OK) return r;
  *descriptionIndex = e.sampleDescriptionIndex;
  if (chunk == 0 || chunk > chunks) return M4InvalidMP4File;
  *chunkNumber = static_cast<uint32_t>(chunk);
  *offset = chunkOffsetOf(table->chunkOffset, *chunkNumber) + (before - chunkStart);
  return M4OK;
}

// A missing table or an out-of-range sample gives 0 padding with success; only a null output
// pointer fails.
int GetPaddingBits(const PaddingBitsAtom* table, uint32_t sampleNumber, uint8_t* padding) {
  if (!padding) return M4BadParam;
  *padding = 0;
  if (table && sampleNumber != 0 && sampleNumber <= table->padding.size()) *padding = table->padding[sampleNumber - 1];
  return M4OK;
}

// Finds the sample at a media time. An exact match is returned in sampleNumber; otherwise
// previousSample gets the sample before the first one after the time. Both stay 0 when the time
// lies past every sample.
int LocateSampleAtTime(SampleTableAtom* table, uint32_t time, bool useCompositionOffsets, uint32_t* sampleNumber,
                       uint32_t* previousSample) {
  if (sampleNumber) *sampleNumber = 0;
  if (previousSample) *previousSample = 0;
  if (!table || !sampleNumber || !previousSample || !table->timeToSample) return M4BadParam;
  TimeToSampleAtom* t = table->timeToSample;
  CompositionOffsetAtom* c = useCompositionOffsets ? table->compositionOffset : nullptr;
  // The cache holds the time and first sample of the entry where the last search ended, and is
  // kept only for times at or after that start.
  if (t->lookupFirstSample == 0 || time < t->lookupFirstTime || t->lookupEntry >= t->entries.size()) {
    t->lookupEntry = 0;
    t->lookupFirstSample = 1;
    t->lookupFirstTime = 0;
  }
  auto offsetAt = [c](uint64_t sample) -> int64_t {
    uint32_t o = 0;
    if (!c || sample > UINT32_MAX || GetSampleCompositionOffset(c, static_cast<uint32_t>(sample), &o) != M4OK) return 0;
    return signedOffset(c, o);
  };
  // Composition offsets can put the cached entry's first sample after the time: step back.
  if (c) {
    // Steps back one whole entry at a time by undoing its count and count × delta, until the
    // cached entry's first sample, offset included, does not start after the time.
    while (t->lookupEntry > 0 && int64_t(t->lookupFirstTime) + offsetAt(t->lookupFirstSample) > int64_t{time}) {
      const TimeToSampleEntry& before = t->entries[t->lookupEntry - 1];
      --t->lookupEntry;
      t->lookupFirstSample -= before.sampleCount;
      t->lookupFirstTime -= uint64_t{before.sampleCount} * before.sampleDelta;
    }
  }
  for (; t->lookupEntry < t->entries.size(); ++t->lookupEntry) {
    const TimeToSampleEntry& e = t->entries[t->lookupEntry];
    if (e.sampleCount != 0) {
      // Every sample of the entry takes its first sample's composition offset.
      int64_t offset = offsetAt(t->lookupFirstSample);
      int64_t first = int64_t(t->lookupFirstTime) + offset;
      uint64_t k = 0;  // index in the entry of the first sample at or after the time
      bool inEntry = true;
      if (first < int64_t{time}) {
        // With delta 0 every sample of the entry shares one time, which here lies before the
        // requested time, so the search moves on to the next entry.
        if (e.sampleDelta == 0) {
          inEntry = false;
        } else {
          // Rounds up to the first sample at or after the time. Example with a zero offset, entry
          // start 100, delta 10, time 125: k = (25+9)/10 = 3 at decoding time 130, so there is no
          // exact match and the previous sample is reported. A time of 120 gives k = 2, an exact
          // hit.
          k = (uint64_t(int64_t{time} - first) + e.sampleDelta - 1) / e.sampleDelta;
          inEntry = k < e.sampleCount;
        }
      }
      if (inEntry) {
        uint64_t sample = t->lookupFirstSample + k;
        int64_t decoding = int64_t(t->lookupFirstTime + k * e.sampleDelta);
        if (sample > UINT32_MAX) return M4InvalidMP4File;
        if (decoding == int64_t{time} || decoding + offset == int64_t{time})
          *sampleNumber = static_cast<uint32_t>(sample);
        else
          *previousSample = sample > 1 ? static_cast<uint32_t>(sample - 1) : 1;
        return M4OK;
      }
    }
    t->lookupFirstTime += uint64_t{e.sampleCount} * e.sampleDelta;
    t->lookupFirstSample += e.sampleCount;
  }
  return M4OK;  // past the last sample
}

// The table lookups run in a fixed order and the first failure stops the rest. With no sync table
// isSync keeps 1, so every sample counts as a sync sample.
int ReadMediaSample(MediaAtom* media, uint32_t sampleNumber, SampleRecord** sample, uint32_t* descriptionIndex,
                    bool noData, uint64_t* offset) {
  if (descriptionIndex) *descriptionIndex = 0;
  SampleTableAtom* table = tableOf(media);
  if (!media || !table || !sample || !descriptionIndex || sampleNumber == 0 || sampleNumber > sampleCountOf(table))
    return M4BadParam;
  uint32_t decoding = 0, composition = 0, size = 0, chunk = 0, index = 0;
  uint64_t at = 0;
  uint8_t isSync = 1;
  int e = GetSampleDecodingTime(table->timeToSample, sampleNumber, &decoding);
  if (e == M4OK && table->compositionOffset) e = GetSampleCompositionOffset(table->compositionOffset, sampleNumber, &composition);
  if (e == M4OK) e = SampleSizeOf(table->sampleSize, sampleNumber, &size);
  if (e == M4OK && table->syncSample) e = GetSyncSampleInfo(table->syncSample, sampleNumber, &isSync, nullptr, nullptr);
  if (e == M4OK) e = GetSampleChunk(table, sampleNumber, &at, &chunk, &index);
  Atom* entry = nullptr;
  uint32_t dataReference = 0;
  if (e == M4OK) e = GetSampleDescription(media, index, &entry, &dataReference);
  if (e != M4OK) return e;

  MovieRecord* movie = movieOf(media->track);
  MediaInformationAtom* info = media->information;
  // The data entry is selected again unless the movie is in open mode 1 and the current map
  // already belongs to this sample's data reference.
  if (!(movie && movie->openMode == 1 && info->currentMap && info->currentEntryIndex == dataReference)) {
    e = SelectDataEntry(media, dataReference);
    if (e != M4OK) return e;
  }
  if (!*sample) {
    *sample = M4_NewSample();
    if (!*sample) return M4OutOfMem;
  }
  SampleRecord* s = *sample;
  s->decodingTime = decoding;
  s->compositionOffset = composition;
  s->length = size;
  // A sample listed in the shadow sync table is flagged 2, ahead of the sync table's answer.
  s->syncFlag = InShadowSyncTable(table->shadowSync, sampleNumber) ? 2 : isSync;
  *descriptionIndex = index;
  if (offset) *offset = at;
  // A request without data, or a sample of zero bytes, stops here with the times, flags and offset
  // already filled.
  if (noData || size == 0) return M4OK;
  // The sample must lie within the data before a buffer of its declared size is made.
  M4FileMap* map = info->currentMap;
  uint64_t available = map && map->stream ? M4Stream_GetSize(map->stream) : 0;
  // The second test catches a sum that wraps past 64 bits. Example: 1000 bytes available, offset
  // 900, size 200 sets bytesMissing to 100; a wrapped sum sets it to UINT64_MAX.
  if (at + size > available || at + size < at) {
    media->bytesMissing = at + size < at ? UINT64_MAX : at + size - available;
    return M4UncompleteFile;
  }
  s->data = static_cast<uint8_t*>(M4_Alloc(size));
  if (!s->data) return M4OutOfMem;
  // A short read returns M4Unsupported.
  if (M4FileMap_ReadAt(map, s->data, size, at) < int64_t{size}) return M4Unsupported;
  media->bytesMissing = 0;
  return M4OK;
}

// Searches decoding times only and falls back to the previous sample when none matches exactly.
// Before the first sample it answers description 1 if any description exists, and fails otherwise.
int GetDescriptionIndexAtTime(MediaAtom* media, uint32_t time, uint32_t* descriptionIndex) {
  SampleTableAtom* table = tableOf(media);
  if (!table || !descriptionIndex) return M4BadParam;
  uint32_t sample = 0, previous = 0;
  int e = LocateSampleAtTime(table, time, false, &sample, &previous);
  if (e != M4OK) return e;
  if (!sample) sample = previous;
  if (!sample) {
    if (table->sampleDescription && ReaderList_Count(table->sampleDescription->entries) > 0) {
      *descriptionIndex = 1;
      return M4OK;
    }
    return M4BadParam;
  }
  uint64_t at = 0;
  uint32_t chunk = 0;
  return GetSampleChunk(table, sample, &at, &chunk, descriptionIndex);
}

int FindSampleByMediaTime(MovieRecord* movie, uint32_t trackNumber, uint32_t time, uint32_t* descriptionIndex,
                          uint8_t mode, SampleRecord** sample, uint32_t* sampleNumber) {
  if (sampleNumber) *sampleNumber = 0;
  TrackAtom* track = GetTrack(movie, trackNumber);
  SampleTableAtom* table = track ? tableOf(track->media) : nullptr;
  if (!table || !descriptionIndex || !sample) return M4BadParam;
  uint32_t exact = 0, previous = 0;
  int e = LocateSampleAtTime(table, time, true, &exact, &previous);
  if (e != M4OK) return e;
  // A shadow search without a shadow table becomes a backward sync search, and sync searches
  // without a sync table become plain searches.
  if (mode == M4SearchSyncShadow && !table->shadowSync) mode = M4SearchSyncBackward;
  if (!table->syncSample) {
    if (mode == M4SearchSyncForward) mode = M4SearchForward;
    if (mode == M4SearchSyncBackward) mode = M4SearchBackward;
  }
  uint32_t last = sampleCountOf(table);
  uint32_t chosen = exact;
  if (!exact && !previous) {
    // Past the last sample only backward modes find anything: they take the last sample, and every
    // other mode returns 1.
    if (mode != M4SearchBackward && mode != M4SearchSyncBackward) return 1;  // past the end
    chosen = last;
  } else if (!exact) {
    bool forward = mode == M4SearchForward || mode == M4SearchSyncForward;
    // Without an exact hit, forward modes take the sample after the previous one, except at the
    // last sample; backward modes keep the previous one.
    chosen = forward && previous != last ? previous + 1 : previous;
  }
  uint32_t shadowSync = 0;
  if (mode == M4SearchSyncForward || mode == M4SearchSyncBackward) {
    e = FindSyncSample(table, chosen, &chosen, mode);
    if (e != M4OK) return e;
  } else if (mode == M4SearchSyncShadow) {
    uint32_t sync = chosen;
    if (table->syncSample) {
      e = FindSyncSample(table, chosen, &sync, M4SearchSyncBackward);
      if (e != M4OK) return e;
    }
    uint32_t shadowed = chosen;
    LookupShadowSync(table->shadowSync, &shadowed, &shadowSync);
    // Takes whichever is later: the backward sync sample or the shadowed sample. A missing shadow
    // entry falls back to the sync sample.
    if (shadowSync == 0 || shadowed < sync) {
      chosen = sync;
      shadowSync = 0;
    } else {
      chosen = shadowed;
    }
  }
  e = ReadMediaSample(track->media, chosen, sample, descriptionIndex, false, nullptr);
  if (e != M4OK) {
    // On failure a sample that exists is left with length 0, so its stale bytes are not read as
    // valid.
    if (*sample) (*sample)->length = 0;
    return e;
  }
  if (sampleNumber) *sampleNumber = chosen;
  if (shadowSync) {
    // The shadow sync sample stands in for the shadowed sample's bytes.
    SampleRecord* stand = nullptr;
    uint32_t ignored = 0;
    // Ownership of the shadow sync sample's buffer passes to the result; clearing stand->data
    // keeps M4_DeleteSample from freeing the bytes now in use.
    if (ReadMediaSample(track->media, shadowSync, &stand, &ignored, false, nullptr) == M4OK) {
      M4_Free((*sample)->data);
      (*sample)->data = stand->data;
      (*sample)->length = stand->length;
      (*sample)->syncFlag = 1;
      stand->data = nullptr;
    }
    M4_DeleteSample(stand);
  }
  return M4OK;
}

// The time is in media units and segmentStart is in movie units. On success mediaOffset stays -1
// for an empty edit and for a time past every edit.
int MapMovieTimeToMedia(TrackAtom* track, uint64_t time, uint64_t* mediaTime, int64_t* segmentStart,
                        int64_t* mediaOffset, uint8_t* editUsed) {
  if (!track || !mediaTime || !segmentStart || !mediaOffset || !editUsed) return M4BadParam;
  *editUsed = 1;
  *mediaTime = 0;
  *segmentStart = -1;
  *mediaOffset = -1;
  uint64_t movieScale = movieTimeScale(track), mediaScale = mediaTimeScale(track);
  if (movieScale == 0 || mediaScale == 0) return M4InvalidMP4File;
  SampleTableAtom* table = tableOf(track->media);
  uint64_t lastMediaTime = sampleCountOf(table) ? track->media->mediaHeader->duration : 0;
  const EditListAtom* edits = editListOf(track);
  // Without edits the media time is the movie time clamped to the media duration, which is taken
  // as 0 when the track has no samples.
  if (!edits || edits->entries.empty()) {
    *mediaTime = time < lastMediaTime ? time : lastMediaTime;
    *editUsed = 0;
    return M4OK;
  }
  // Products in 128 bits: 64-bit durations times 32-bit scales may not fit 64.
  using u128 = unsigned __int128;
  u128 start = 0;
  const EditListEntry* entry = nullptr;
  for (const EditListEntry& e : edits->entries) {
    // Compares (start + duration) / movieScale with time / mediaScale by cross-multiplying, so no
    // division is needed to find the edit that holds the time.
    if ((start + e.segmentDuration) * mediaScale > u128{time} * movieScale) {
      entry = &e;
      break;
    }
    start += e.segmentDuration;
  }
  if (!entry) {
    *mediaTime = lastMediaTime;
    return M4OK;
  }
  *segmentStart = static_cast<int64_t>(start);
  if (entry->mediaTime < 0) {
    *mediaTime = 0;
    return M4OK;
  }
  // A dwelling edit holds its media time for its whole length, so every movie time in it maps to
  // the same media time.
  if (entry->mediaRate == 0) {
    *mediaTime = static_cast<uint64_t>(entry->mediaTime);
    *mediaOffset = 0;
    return M4OK;
  }
  *mediaTime = static_cast<uint64_t>(entry->mediaTime) + time - static_cast<uint64_t>(start * mediaScale / movieScale);
  uint32_t sample = 0, previous = 0;
  // The search only checks that some sample lies at or before the time; the sample it finds is not
  // returned.
  int e = LocateSampleAtTime(table, static_cast<uint32_t>(*mediaTime), true, &sample, &previous);
  if (e != M4OK) return e;
  if (!sample) sample = previous;
  if (!sample) {
    *mediaTime = lastMediaTime;
    return M4InvalidMP4File;
  }
  // The media time where the edit begins: a sample's place in the track's time line is the
  // segment's start plus its distance from there. (The decoding time of the sample found would
  // put every sample of the search at the segment's start.)
  *mediaOffset = entry->mediaTime;
  return M4OK;
}

// Returns the start, in media units, of the first edit that plays media and starts at or after the
// time. With no such edit, or no edit list, it returns the movie's duration converted to media
// units.
int GetNextMappedEditTime(TrackAtom* track, uint64_t time, uint64_t* out) {
  if (!track || !out) return M4BadParam;
  uint64_t movieScale = movieTimeScale(track), mediaScale = mediaTimeScale(track);
  if (movieScale == 0 || mediaScale == 0) return M4InvalidMP4File;
  using u128 = unsigned __int128;
  u128 start = 0;
  if (const EditListAtom* edits = editListOf(track)) {
    for (const EditListEntry& e : edits->entries) {
      if (start * mediaScale >= u128{time} * movieScale && e.mediaTime >= 0) {
        *out = static_cast<uint64_t>(start * mediaScale / movieScale);
        return M4OK;
      }
      start += e.segmentDuration;
    }
  }
  // None: the end of the movie, in the track's media units like every other answer.
  uint64_t duration = track->movieBox->header->duration;
  *out = static_cast<uint64_t>(u128{duration} * mediaScale / movieScale);
  return M4OK;
}

// An edit that plays media answers with its end once that end reaches the time, and an empty edit
// answers with its start once its end reaches the time. Without an edit list or any match the
// answer stays 0.
int GetPreviousMappedEditTime(TrackAtom* track, uint64_t time, uint64_t* out) {
  if (!track || !out) return M4BadParam;
  *out = 0;
  uint64_t movieScale = movieTimeScale(track), mediaScale = mediaTimeScale(track);
  if (movieScale == 0 || mediaScale == 0) return M4InvalidMP4File;
  using u128 = unsigned __int128;
  u128 start = 0;
  const EditListAtom* edits = editListOf(track);
  if (!edits) return M4OK;
  for (const EditListEntry& e : edits->entries) {
    if (e.mediaTime != -1) {
      start += e.segmentDuration;
      if (start * mediaScale >= u128{time} * movieScale) {
        *out = static_cast<uint64_t>(start * mediaScale / movieScale);
        return M4OK;
      }
    } else if ((start + e.segmentDuration) * mediaScale >= u128{time} * movieScale) {
      *out = static_cast<uint64_t>(start * mediaScale / movieScale);
      return M4OK;
    }
  }
  return M4OK;
}
