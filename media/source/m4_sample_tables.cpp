// Readers of the sample table and its table boxes. Every count read from a box is compared with
// the payload that remains before anything is allocated or looped over.
#include "m4_box_readers.h"
#include "m4_read_util.h"

using namespace m4;

// Frees each of the ten child slots; the chunk-offset slot holds whichever of stco or co64 was
// kept last.
SampleTableAtom::~SampleTableAtom() {
  FreeAtom(timeToSample);
  FreeAtom(compositionOffset);
  FreeAtom(syncSample);
  FreeAtom(sampleDescription);
  FreeAtom(sampleSize);
  FreeAtom(sampleToChunk);
  FreeAtom(chunkOffset);
  FreeAtom(shadowSync);
  FreeAtom(degradationPriority);
  FreeAtom(paddingBits);
}

namespace {

// Version, flags and a 32-bit count, then whether count entries of entrySize bytes fit.
int headerAndCount(FullAtom* a, M4Stream* s, uint64_t* read, uint64_t entrySize, uint32_t* count) {
  // The count is read before the check, so *count holds the file's value even when
  // M4AtomSizeMismatch comes back; every caller returns on any result other than M4OK.
  ReadFullAtomHeader(a, s, read);
  *count = read32(s, read);
  uint32_t left = 0;
  // payload gives the bytes left in the box after what was read so far; a failure there becomes
  // M4AtomBadSize, kept apart from a count that is too large.
  if (payload(a, *read, &left) != M4OK) return M4AtomBadSize;
  return fits(*count, entrySize, left) ? int{M4OK} : int{M4AtomSizeMismatch};
}

}  // namespace

// The box holds no count of its own, so the caller must set sampleCount first; here each entry is
// two bytes.
int ReadDegradationPriority(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<DegradationPriorityAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  uint32_t left = 0;
  if (payload(a, *read, &left) != M4OK) return M4AtomBadSize;
  if (!fits(a->sampleCount, 2, left)) return M4AtomSizeMismatch;
  a->priorities.resize(a->sampleCount);
  // Only the low 15 bits of each entry are kept; the top bit is dropped.
  for (uint16_t& p : a->priorities) p = static_cast<uint16_t>(read16(s, read) & 0x7FFF);
  return endCheck(a, *read);
}

namespace m4readers {

// readChildren hands each child box to the lambda, which stores it in its slot or frees it.
int readStbl(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<SampleTableAtom*>(atom);
  return readChildren(a, s, read, [a, s](Atom* c, uint64_t childRead) {
    switch (c->type) {
      case M4Code("stts"): return intoSlot(a->timeToSample, c, M4AtomBadSize);
      case M4Code("ctts"): return intoSlot(a->compositionOffset, c, M4AtomBadSize);
      case M4Code("stss"): return intoSlot(a->syncSample, c, M4AtomBadSize);
      case M4Code("stsd"): return intoSlot(a->sampleDescription, c, M4AtomBadSize);
      case M4Code("stsz"):
      // The fixed-width and the compact sample size forms go into the same slot.
      case M4Code("stz2"): return intoSlot(a->sampleSize, c, M4AtomBadSize);
      case M4Code("stsc"): return intoSlot(a->sampleToChunk, c, M4AtomBadSize);
      case M4Code("stsh"): return intoSlot(a->shadowSync, c, M4AtomBadSize);
      case M4Code("padb"): return intoSlot(a->paddingBits, c, M4AtomBadSize);
      case M4Code("stco"):
      case M4Code("co64"):
        // A later chunk-offset box replaces an earlier one.
        FreeAtom(a->chunkOffset);
        a->chunkOffset = c;
        return int{M4OK};
      case M4Code("stdp"): {
        // Its length is one entry per sample, so it needs the sample size box read before it.
        if (!a->sampleSize) return int{M4InvalidMP4File};
        // A second stdp box is refused with M4AtomBadSize.
        if (a->degradationPriority) return int{M4AtomBadSize};
        auto* p = static_cast<DegradationPriorityAtom*>(c);
        // ReadDegradationPriority reads exactly this many two-byte entries, so the count is copied
        // in before the read.
        p->sampleCount = a->sampleSize->sampleCount;
        int e = ReadDegradationPriority(p, s, &childRead);
        if (e < 0) return e;
        // The box is stored only after a successful read.
        a->degradationPriority = p;
        return int{M4OK};
      }
      // Unknown child types are freed and skipped without failing the table.
      default: FreeAtom(c); return int{M4OK};
    }
  });
}

int readStts(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<TimeToSampleAtom*>(atom);
  uint32_t count = 0;
  // Each entry is 8 bytes: two big-endian 32-bit words, kept in file order.
  int e = headerAndCount(a, s, read, 8, &count);
  if (e != M4OK) return e;
  a->entries.resize(count);
  // readBatches calls the lambda with each entry's index and a pointer to that entry's 8 bytes.
  e = readBatches(s, read, count, 8, 100, [a](uint32_t i, const uint8_t* p) {
    a->entries[i] = {be32(p), be32(p + 4)};
  });
  // A read error is returned in place of the end check.
  return e != M4OK ? e : endCheck(a, *read);
}

int readCtts(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<CompositionOffsetAtom*>(atom);
  uint32_t count = 0;
  int e = headerAndCount(a, s, read, 8, &count);
  if (e != M4OK) return e;
  a->entries.resize(count);
  // The count already passed headerAndCount, so this loop reads no more than the box holds.
  for (auto& entry : a->entries) {
    entry.sampleCount = read32(s, read);
    entry.offset = read32(s, read);
  }
  return endCheck(a, *read);
}

int readStsc(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<SampleToChunkAtom*>(atom);
  uint32_t count = 0;
  int e = headerAndCount(a, s, read, 12, &count);
  if (e != M4OK) return e;
  a->entries.resize(count);
  // Each 12-byte entry gives the first chunk and two more words; the second field, nextChunk,
  // starts at 0.
  e = readBatches(s, read, count, 12, 10, [a](uint32_t i, const uint8_t* p) {
    a->entries[i] = {be32(p), 0, be32(p + 4), be32(p + 8)};
    // Each entry's nextChunk is the following entry's firstChunk, so the last keeps 0: first
    // chunks 1, 5, 9 give nextChunk 5, 9, 0.
    if (i > 0) a->entries[i - 1].nextChunk = a->entries[i].firstChunk;
  });
  if (e != M4OK) return e;
  return endCheck(a, *read);
}

int readStsz(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<SampleSizeAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  // A nonzero value is one size shared by every sample, and no per-sample table is read.
  a->sampleSizeOrFieldSize = read32(s, read);
  a->sampleCount = read32(s, read);
  // A zero value with a zero count likewise reads no table.
  if (a->sampleSizeOrFieldSize == 0 && a->sampleCount != 0) {
    uint32_t left = 0;
    if (payload(a, *read, &left) != M4OK) return M4AtomBadSize;
    if (!fits(a->sampleCount, 4, left)) return M4AtomSizeMismatch;
    a->sizes.resize(a->sampleCount);
    a->runningOffsets.resize(a->sampleCount);
    int e = readBatches(s, read, a->sampleCount, 4, 200, [a](uint32_t i, const uint8_t* p) {
      a->sizes[i] = be32(p);
      // runningOffsets[i] is the sum of the sizes before sample i: sizes 100, 50, 70 give offsets
      // 0, 100, 150.
      a->runningOffsets[i] = i == 0 ? 0 : a->runningOffsets[i - 1] + a->sizes[i - 1];
    });
    if (e != M4OK) return e;
  }
  return endCheck(a, *read);
}

int readStz2(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<SampleSizeAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  // Skips 24 reserved bits; ReadBits does not count them in *read, so those three bytes are added
  // just after the field-size byte.
  M4Stream_ReadBits(s, 24);
  uint32_t field = read8(s, read) & 0xFF;
  *read += 3;
  a->sampleCount = read32(s, read);
  uint32_t left = 0;
  if (payload(a, *read, &left) != M4OK) return M4AtomBadSize;
  uint64_t count = a->sampleCount;
  // Only 4, 8 and 16 are valid field sizes; any other is inferred below.
  if (field != 4 && field != 8 && field != 16) {
    // A field size the writer got wrong is told from the bytes per sample.
    if (count == 0) {
      // With no samples there is nothing to infer from: 16 is recorded and the box end is not
      // checked.
      a->sampleSizeOrFieldSize = 16;
      return M4OK;
    }
    // Whole bytes per sample: with 10 samples, exactly 5 bytes left means 4-bit fields, 10 to 19
    // bytes 8, 20 to 29 bytes 16, and anything else is refused.
    uint64_t q = left / count;
    if (q == 0 && (count + 1) / 2 == left) field = 4;
    else if (q == 1) field = 8;
    else if (q == 2) field = 16;
    else return M4InvalidMP4File;
  }
  a->sampleSizeOrFieldSize = field;
  // Two 4-bit sizes share a byte, rounded up: 5 samples need 3 bytes; at 16 bits they need 10.
  uint64_t need = field == 4 ? (count + 1) / 2 : count * (field / 8);
  if (need > left) return M4AtomSizeMismatch;
  a->sizes.resize(a->sampleCount);
  for (uint32_t i = 0; i < a->sampleCount; ++i) {
    if (field == 4) {
      uint32_t byte = read8(s, read);
      // The high nibble is the earlier sample; the low nibble goes to the next one, which the
      // advanced index then skips.
      a->sizes[i] = byte >> 4;
      if (i + 1 < a->sampleCount) a->sizes[++i] = byte & 0x0F;
    } else {
      a->sizes[i] = field == 8 ? read8(s, read) : read16(s, read);
    }
  }
  // Running offsets here too, so that a sample's place in its chunk never needs a sum.
  a->runningOffsets.resize(a->sampleCount);
  // Index 0 keeps the zero that resize gave it.
  for (uint32_t i = 1; i < a->sampleCount; ++i) a->runningOffsets[i] = a->runningOffsets[i - 1] + a->sizes[i - 1];
  return endCheck(a, *read);
}

int readStco(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<ChunkOffsetAtom*>(atom);
  // headerAndCount writes the count straight into entryCount.
  int e = headerAndCount(a, s, read, 4, &a->entryCount);
  if (e != M4OK) return e;
  a->offsets.resize(a->entryCount);
  e = readBatches(s, read, a->entryCount, 4, 10, [a](uint32_t i, const uint8_t* p) { a->offsets[i] = be32(p); });
  return e != M4OK ? e : endCheck(a, *read);
}

int readCo64(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<ChunkLargeOffsetAtom*>(atom);
  int e = headerAndCount(a, s, read, 8, &a->entryCount);
  if (e != M4OK) return e;
  a->offsets.resize(a->entryCount);
  // Eight-byte offsets are read one at a time; the count was checked at 8 bytes each.
  for (uint64_t& o : a->offsets) o = read64(s, read);
  return endCheck(a, *read);
}

int readStss(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<SyncSampleAtom*>(atom);
  int e = headerAndCount(a, s, read, 4, &a->entryCount);
  if (e != M4OK) return e;
  // The count fits the payload, so count + 1 cannot wrap.
  a->sampleNumbers.assign(uint64_t{a->entryCount} + 1, 0);
  e = readBatches(s, read, a->entryCount, 4, 10, [a](uint32_t i, const uint8_t* p) { a->sampleNumbers[i] = be32(p); });
  return e != M4OK ? e : endCheck(a, *read);
}

int readStsh(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<ShadowSyncAtom*>(atom);
  uint32_t count = 0;
  int e = headerAndCount(a, s, read, 8, &count);
  if (e != M4OK) return e;
  a->entries.resize(count);
  // Pairs of shadowed and sync sample numbers, 8 bytes each; the count was already checked.
  for (auto& entry : a->entries) {
    entry.shadowedSampleNumber = read32(s, read);
    entry.syncSampleNumber = read32(s, read);
  }
  return endCheck(a, *read);
}

int readPadb(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<PaddingBitsAtom*>(atom);
  ReadFullAtomHeader(a, s, read);
  a->sampleCount = read32(s, read);
  uint32_t left = 0;
  if (payload(a, *read, &left) != M4OK) return M4AtomBadSize;
  // Two samples per byte, rounded up, summed in 64 bits so a count of 0xFFFFFFFF cannot wrap: 3
  // samples need 2 bytes.
  if ((uint64_t{a->sampleCount} + 1) / 2 > left) return M4AtomSizeMismatch;
  a->padding.resize(a->sampleCount);
  for (uint32_t i = 0; i < a->sampleCount; i += 2) {
    uint32_t byte = read8(s, read);
    // Bits 4 to 6 hold the earlier sample's padding and bits 0 to 2 the later one's; bits 3 and 7
    // are dropped.
    a->padding[i] = (byte >> 4) & 7;
    if (i + 1 < a->sampleCount) a->padding[i + 1] = byte & 7;
  }
  return endCheck(a, *read);
}

int readStsf(Atom* atom, M4Stream* s, uint64_t* read) {
  auto* a = static_cast<SampleFragmentAtom*>(atom);
  uint32_t count = 0;
  // The 8 bytes per entry checked here cover only the sample number and fragment count; each
  // entry's 16-bit sizes are checked when that entry is reached.
  int e = headerAndCount(a, s, read, 8, &count);
  if (e != M4OK) return e;
  a->entries.resize(count);
  for (auto& entry : a->entries) {
    entry.sampleNumber = read32(s, read);
    entry.fragmentCount = read32(s, read);
    uint32_t left = 0;
    // The payload left is measured again after each entry's header, so the lists together stay
    // within the box; either failure gives M4AtomSizeMismatch.
    if (payload(a, *read, &left) != M4OK || !fits(entry.fragmentCount, 2, left)) return M4AtomSizeMismatch;
    entry.fragmentSizes.resize(entry.fragmentCount);
    for (uint16_t& f : entry.fragmentSizes) f = static_cast<uint16_t>(read16(s, read));
  }
  return endCheck(a, *read);
}

}  // namespace m4readers
