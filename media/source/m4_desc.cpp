// The descriptor reader. Every size read from the stream is held against what remains of the
// enclosing payload before anything is allocated or read for it.
#include "m4_desc.h"

#include <cstdlib>
#include <initializer_list>
#include <new>

namespace {

// These tags get a reader and a struct of their own in readBody and MakeDesc. Every other tag,
// 0x05 and 0x13 included, falls to the default kind, whose payload is kept as raw bytes.
enum : uint8_t {
  kESTag = 0x03,
  kDecoderConfigTag = 0x04,
  kDecoderSpecificTag = 0x05,
  kSLConfigTag = 0x06,
  kProfileLevelTag = 0x13,
  kPrivateC3Tag = 0xC3,
};

// MakeDesc refuses tags in this range, and parseWithin turns that refusal into M4DescReservedTag.
bool reservedTag(uint8_t tag) { return tag >= 0x60 && tag <= 0xBF; }

// Gives each listed member a fresh list. If any list cannot be made, all of them are destroyed and
// the object is deleted, so the caller gets either a complete descriptor or null. The lists not
// yet made are still null, and ReaderList_Destroy passes over null.
template <class T>
T* makeWithLists(std::initializer_list<ReaderList* T::*> lists) {
  T* d = new (std::nothrow) T();
  if (!d) return nullptr;
  for (auto member : lists) {
    d->*member = ReaderList_Create();
    if (!(d->*member)) {
      for (auto m : lists) ReaderList_Destroy(d->*m);
      delete d;
      return nullptr;
    }
  }
  return d;
}

uint32_t bits(M4Stream* s, uint32_t n) { return M4Stream_ReadBits(s, n); }

// What remains of a payload that ends at `end`, 0 once the stream stands at or past it.
uint64_t remaining(const M4Stream* s, uint64_t end) {
  uint64_t at = M4Stream_GetPosition(s);
  return at < end ? end - at : 0;
}

// Declared ahead because readSubDescriptors recurses through it for nested descriptors.
int parseWithin(M4Stream* s, Descriptor** out, uint32_t* outSize, uint64_t limit);

// Reads sub-descriptors while count stays below the payload size; add() places each one (and
// destroys it on a failure). A sub-descriptor of size 0 ends the list when `zeroEnds`.
template <class Add>
int readSubDescriptors(M4Stream* s, uint64_t end, uint32_t payloadSize, uint64_t* count, bool zeroEnds, Add add) {
  // On entry, count already holds the bytes of this payload's fixed fields.
  while (*count < payloadSize) {
    Descriptor* sub = nullptr;
    uint32_t subSize = 0;
    // Each child is bounded by what is left of this payload, so a child's size field cannot claim
    // bytes past its parent's end.
    int e = parseWithin(s, &sub, &subSize, remaining(s, end));
    if (e != M4OK) return e;
    if (!sub) return M4DescBadSize;
    e = add(sub);
    // After add, the child belongs to the parent or has already been freed, so no cleanup is owed
    // here.
    if (e != M4OK) return e;
    *count += uint64_t{subSize} + DescHeaderSize(subSize);
    // The child's size plus DescHeaderSize of it give the bytes the child took. For example, a
    // 200-byte payload with a 2-byte size field yields subSize 200 and header 3, so count grows by
    // 203. A zero-size child jumps count to the payload size, which ends the list even if bytes
    // remain unread.
    if (zeroEnds && subSize == 0) *count = payloadSize;
  }
  // A child that ends past its parent's payload overshoots count, and that fails as bad size
  // rather than being trimmed.
  return *count == payloadSize ? int{M4OK} : int{M4DescBadSize};
}

// Consumes d either way: it lands in the list on success and is freed on failure.
int appendOrFree(ReaderList* list, Descriptor* d) {
  int e = ReaderList_Append(list, d);
  if (e != M4OK) FreeDesc(d);
  return e;
}

// A second descriptor for a slot that is already filled is freed and refused. A duplicate decoder
// or SL configuration therefore fails the parent instead of replacing the first one.
template <class T>
int intoDescSlot(T*& slot, Descriptor* d) {
  if (slot) {
    FreeDesc(d);
    return M4DescNotAllowed;
  }
  slot = static_cast<T*>(d);
  return M4OK;
}

// count starts at 3, for the 16-bit ID and the flags byte. Each optional field present adds its
// bytes, so the sub-descriptor loop can be checked against the payload size.
int readES(M4Stream* s, ESDescriptor* d, uint32_t payloadSize, uint64_t end) {
  d->ES_ID = static_cast<uint16_t>(bits(s, 16));
  uint32_t flags = bits(s, 8);
  d->streamPriority = static_cast<uint8_t>(flags & 0x1F);
  uint64_t count = 3;
  if (flags & 0x80) {  // dependsOn_ES_ID, not kept
    M4Stream_Skip(s, 2);
    // Set rather than added, since only the 3 fixed bytes precede this field.
    count = 5;
  }
  if (flags & 0x40) {  // the URL is passed over
    // The length is a single byte, so at most 255 URL bytes are skipped.
    uint32_t length = bits(s, 8);
    M4Stream_Skip(s, length);
    count += 1 + length;
  }
  if (flags & 0x20) {  // OCR_ES_Id, not kept
    M4Stream_Skip(s, 2);
    count += 2;
  }
  // Decoder and SL configurations go into single slots, and tags 0x80 to 0xFE go into the
  // extension list. Any other child is freed and fails the whole ES descriptor.
  return readSubDescriptors(s, end, payloadSize, &count, true, [d](Descriptor* sub) {
    if (sub->tag == kDecoderConfigTag) return intoDescSlot(d->decoderConfig, sub);
    if (sub->tag == kSLConfigTag) return intoDescSlot(d->slConfig, sub);
    if (sub->tag >= 0x80 && sub->tag <= 0xFE) return appendOrFree(d->extensionDescriptors, sub);
    FreeDesc(sub);
    return int{M4DescUnexpected};
  });
}

// The fixed part is 13 bytes: object type 1, stream type plus the upstream and reserved bits 1,
// buffer size 3, and the two bitrates 4 each.
int readDecoderConfig(M4Stream* s, DecoderConfigDescriptor* d, uint32_t payloadSize, uint64_t end) {
  d->objectTypeIndication = static_cast<uint8_t>(bits(s, 8));
  d->streamType = static_cast<uint8_t>(bits(s, 6));
  d->upStream = static_cast<uint8_t>(bits(s, 1));
  bits(s, 1);
  d->bufferSizeDB = bits(s, 24);
  d->maxBitrate = bits(s, 32);
  d->avgBitrate = bits(s, 32);
  uint64_t count = 13;
  // Unlike the ES descriptor, unknown children here are freed and ignored, and a zero-size child
  // does not end the list.
  return readSubDescriptors(s, end, payloadSize, &count, false, [d](Descriptor* sub) {
    if (sub->tag == kDecoderSpecificTag) return intoDescSlot(d->decoderSpecificInfo, sub);
    if (sub->tag == kProfileLevelTag) return appendOrFree(d->profileLevelIndications, sub);
    FreeDesc(sub);
    return int{M4OK};
  });
}

// An empty payload selects preset 2 without reading any byte.
int readSLConfig(M4Stream* s, SLConfigDescriptor* d, uint32_t payloadSize) {
  if (payloadSize == 0) {
    SetSLPredefined(d, 2);
    return M4OK;
  }
  d->predefined = static_cast<uint8_t>(bits(s, 8));
  uint64_t count = 1;
  // A lone zero byte selects preset 1.
  if (d->predefined == 0 && payloadSize == 1) {
    SetSLPredefined(d, 1);
    return M4OK;
  }
  if (d->predefined != 0) {
    SetSLPredefined(d, d->predefined);
  } else {
    // Each flag is one bit, read in the order listed here.
    uint8_t* flags[] = {&d->useAccessUnitStartFlag, &d->useAccessUnitEndFlag, &d->useRandomAccessPointFlag,
                        &d->hasRandomAccessUnitsOnlyFlag, &d->usePaddingFlag, &d->useTimestampsFlag,
                        &d->useIdleFlag, &d->durationFlag};
    for (uint8_t* f : flags) *f = static_cast<uint8_t>(bits(s, 1));
    d->timestampResolution = bits(s, 32);
    d->OCRResolution = bits(s, 32);
    d->timestampLength = static_cast<uint8_t>(bits(s, 8));
    // Each length is bounded before it is used: timestamps are read through ReadBits64, so at most
    // 64 bits, AU length at most 32, and the sequence numbers at most 16.
    if (d->timestampLength > 64) return M4DescNotAllowed;
    d->OCRLength = static_cast<uint8_t>(bits(s, 8));
    if (d->OCRLength > 64) return M4DescNotAllowed;
    d->AU_Length = static_cast<uint8_t>(bits(s, 8));
    if (d->AU_Length > 32) return M4DescNotAllowed;
    d->instantBitrateLength = static_cast<uint8_t>(bits(s, 8));
    d->degradationPriorityLength = static_cast<uint8_t>(bits(s, 4));
    d->AU_seqNumLength = static_cast<uint8_t>(bits(s, 5));
    if (d->AU_seqNumLength > 16) return M4DescNotAllowed;
    d->packetSeqNumLength = static_cast<uint8_t>(bits(s, 5));
    if (d->packetSeqNumLength > 16) return M4DescNotAllowed;
    // The two reserved bits close a 15-byte block: flags 1, resolutions 8, four length bytes 4,
    // and the 4+5+5+2 bits 2. With the predefined byte, that makes 16.
    bits(s, 2);
    count = 16;
  }
  // Time scale 4 plus two durations of 2 each add 8 bytes.
  if (d->durationFlag) {
    d->timeScale = bits(s, 32);
    d->accessUnitDuration = static_cast<uint16_t>(bits(s, 16));
    d->compositionUnitDuration = static_cast<uint16_t>(bits(s, 16));
    count += 8;
  }
  if (!d->useTimestampsFlag) {
    d->startDecodingTimeStamp = M4Stream_ReadBits64(s, d->timestampLength);
    d->startCompositionTimeStamp = M4Stream_ReadBits64(s, d->timestampLength);
    // The two stamps are packed together and rounded up to whole bytes. For example, preset 1 uses
    // length 32, giving (64+7)/8 = 8, so count is 9 and the payload must be 9. A length of 20
    // gives 5 bytes, and a length of 0 reads nothing.
    count += (2u * d->timestampLength + 7) / 8;
  }
  // Any mismatch, trailing bytes included, fails. Nothing is skipped forward to the payload's end.
  return count == payloadSize ? int{M4OK} : int{M4DescBadSize};
}

// Reads the 32-bit value and the 3 bytes first, then requires the declared size to have been
// exactly 7.
int readPrivateC3(M4Stream* s, PrivateDescriptorC3* d, uint32_t payloadSize) {
  d->value = bits(s, 32);
  for (uint8_t& b : d->bytes) b = static_cast<uint8_t>(bits(s, 8));
  return payloadSize == 7 ? int{M4OK} : int{M4DescBadSize};
}

// Copies the payload verbatim into its own buffer, so the result does not depend on the stream. A
// size of 0 leaves data null.
int readDefault(M4Stream* s, DefaultDescriptor* d, uint32_t payloadSize) {
  d->dataLength = payloadSize;
  if (payloadSize == 0) return M4OK;
  d->data = static_cast<uint8_t*>(std::calloc(payloadSize, 1));
  if (!d->data) return M4OutOfMem;
  M4Stream_ReadBytes(s, d->data, payloadSize);
  return M4OK;
}

int readBody(M4Stream* s, Descriptor* d, uint32_t payloadSize) {
  // end is where this payload stops; readES and readDecoderConfig use it to bound their children.
  uint64_t end = M4Stream_GetPosition(s) + payloadSize;
  switch (d->tag) {
    case kESTag: return readES(s, static_cast<ESDescriptor*>(d), payloadSize, end);
    case kDecoderConfigTag: return readDecoderConfig(s, static_cast<DecoderConfigDescriptor*>(d), payloadSize, end);
    case kSLConfigTag: return readSLConfig(s, static_cast<SLConfigDescriptor*>(d), payloadSize);
    case kPrivateC3Tag: return readPrivateC3(s, static_cast<PrivateDescriptorC3*>(d), payloadSize);
    default: return readDefault(s, static_cast<DefaultDescriptor*>(d), payloadSize);
  }
}

// The size field may not run past four bytes, and tag, size field and payload together may not
// run past `limit` bytes: a size that the enclosing payload cannot hold fails before the body.
int parseWithin(M4Stream* s, Descriptor** out, uint32_t* outSize, uint64_t limit) {
  if (!s || !out || !outSize) return M4BadParam;
  *outSize = 0;
  *out = nullptr;
  // At least a tag byte and one size byte must fit.
  if (limit < 2) return M4DescBadSize;
  uint8_t tag = static_cast<uint8_t>(bits(s, 8));
  uint32_t size = 0, headerBytes = 1;
  for (;;) {
    // headerBytes reaching 5 means four size bytes were read with the continuation bit still set.
    // Each size byte must also stay inside limit.
    if (headerBytes == 5 || headerBytes >= limit) return M4DescBadSize;
    uint32_t byte = bits(s, 8);
    ++headerBytes;
    // Seven bits per byte, with the high bit meaning more follow. For example, 0x81 0x10 gives
    // (1<<7)|0x10 = 144.
    size = (size << 7) | (byte & 0x7F);
    if (!(byte & 0x80)) break;
  }
  // headerBytes is below limit here, so the subtraction cannot wrap.
  if (size > limit - headerBytes) return M4DescBadSize;
  Descriptor* d = MakeDesc(tag);
  if (!d) {
    // A null from MakeDesc is reported by tag: the reserved range, then 0x00 and 0xFF as not
    // allowed, and anything else as out of memory.
    if (reservedTag(tag)) return M4DescReservedTag;
    return tag == 0x00 || tag == 0xFF ? M4DescNotAllowed : M4OutOfMem;
  }
  int e = ReadDescBody(s, d, size);
  *outSize = size + headerBytes - DescHeaderSize(size);
  // On failure *outSize is still set, *out stays null, and the half-read descriptor is freed.
  if (e != M4OK) {
    FreeDesc(d);
    return e;
  }
  *out = d;
  return M4OK;
}

}  // namespace

// The tag picks the struct. The ES and decoder-config lists exist from the start, so readers
// append without null checks. The tag is stored last because FreeDesc dispatches on it to pick the
// type to delete.
Descriptor* MakeDesc(uint8_t tag) {
  if (reservedTag(tag)) return nullptr;
  Descriptor* d;
  switch (tag) {
    case kESTag:
      d = makeWithLists<ESDescriptor>({&ESDescriptor::IPIDataSet, &ESDescriptor::IPMPDescriptorPointers,
                                       &ESDescriptor::langDesc, &ESDescriptor::extensionDescriptors});
      break;
    case kDecoderConfigTag:
      d = makeWithLists<DecoderConfigDescriptor>({&DecoderConfigDescriptor::profileLevelIndications});
      break;
    case kSLConfigTag: d = new (std::nothrow) SLConfigDescriptor(); break;
    case kPrivateC3Tag: d = new (std::nothrow) PrivateDescriptorC3(); break;
    default: d = new (std::nothrow) DefaultDescriptor(); break;
  }
  if (d) d->tag = tag;
  return d;
}

// Same as MakeDesc.
Descriptor* MakeDescWithTag(uint8_t tag) { return MakeDesc(tag); }

// Frees each item and then the list itself. The result is the first failing FreeDesc result, and a
// null list gives M4OK.
int FreeDescList(ReaderList* list) {
  if (!list) return M4OK;
  int first = M4OK;
  for (uint32_t i = 0; i < list->count; ++i) {
    int e = FreeDesc(static_cast<Descriptor*>(list->items[i]));
    if (first == M4OK) first = e;
  }
  ReaderList_Destroy(list);
  return first;
}

// The cases here must match MakeDesc's, since the static_casts decide which concrete type is
// deleted.
int FreeDesc(Descriptor* d) {
  if (!d) return M4BadParam;
  switch (d->tag) {
    case kESTag: {
      auto* es = static_cast<ESDescriptor*>(d);
      std::free(es->URLString);
      // FreeDescSlot also nulls each slot, and FreeDescList destroys each list with its items.
      FreeDescSlot(reinterpret_cast<Descriptor**>(&es->decoderConfig));
      FreeDescSlot(reinterpret_cast<Descriptor**>(&es->slConfig));
      FreeDescSlot(&es->qos);
      FreeDescList(es->IPIDataSet);
      FreeDescList(es->IPMPDescriptorPointers);
      FreeDescList(es->langDesc);
      FreeDescList(es->extensionDescriptors);
      delete es;
      break;
    }
    case kDecoderConfigTag: {
      auto* dc = static_cast<DecoderConfigDescriptor*>(d);
      FreeDescSlot(reinterpret_cast<Descriptor**>(&dc->decoderSpecificInfo));
      FreeDescList(dc->profileLevelIndications);
      delete dc;
      break;
    }
    case kSLConfigTag: delete static_cast<SLConfigDescriptor*>(d); break;
    case kPrivateC3Tag: delete static_cast<PrivateDescriptorC3*>(d); break;
    // The default case covers 0x05, 0x13 and every other tag, freeing the calloc'ed payload.
    default: {
      auto* dd = static_cast<DefaultDescriptor*>(d);
      std::free(dd->data);
      delete dd;
    }
  }
  return M4OK;
}

// Nulling the slot makes a second call on it do nothing.
void FreeDescSlot(Descriptor** slot) {
  if (!slot || !*slot) return;
  FreeDesc(*slot);
  *slot = nullptr;
}

// One tag byte plus one size byte per 7 payload bits: below 2^7 this gives 2, below 2^14 3, below
// 2^21 4, and below 2^28 5. For example, 200 gives 3.
uint32_t DescHeaderSize(uint32_t payloadSize) {
  if (payloadSize < 0x80) return 2;
  if (payloadSize < 0x4000) return 3;
  if (payloadSize < 0x200000) return 4;
  if (payloadSize < 0x10000000) return 5;
  return 0xFFFFFFFF;
}

int ReadDescBody(M4Stream* stream, Descriptor* descriptor, uint32_t payloadSize) {
  if (!stream || !descriptor) return M4BadParam;
  return readBody(stream, descriptor, payloadSize);
}

// For a top-level descriptor, all the bytes the stream still holds are the limit.
int ParseDesc(M4Stream* stream, Descriptor** out, uint32_t* size) {
  if (!stream) return M4BadParam;
  return parseWithin(stream, out, size, M4Stream_Available(stream));
}

// The memory stream is closed before returning. The descriptor keeps its own copies, so it
// outlives the stream, while the parsed size is dropped.
int ParseDescFromBuffer(const uint8_t* buffer, uint32_t length, Descriptor** out) {
  if (!buffer || length == 0 || !out) return M4BadParam;
  *out = nullptr;
  M4Stream* s = M4Stream_OpenMemory(buffer, length, M4StreamMemRead);
  if (!s) return M4OutOfMem;
  uint32_t size = 0;
  int e = ParseDesc(s, out, &size);
  M4Stream_Close(s);
  return e;
}

// Clears the flags and lengths every preset shares. Preset 2 then sets the random-access-point and
// timestamp flags with zero lengths. Any other preset gets resolution 1000 and 32-bit stamps, and
// only preset 1 turns the timestamp flag off, which makes readSLConfig read the start stamps.
void SetSLPredefined(SLConfigDescriptor* sl, uint8_t predefined) {
  sl->predefined = predefined;
  sl->useAccessUnitStartFlag = sl->useAccessUnitEndFlag = 0;
  sl->hasRandomAccessUnitsOnlyFlag = sl->usePaddingFlag = sl->useIdleFlag = 0;
  sl->AU_Length = sl->degradationPriorityLength = sl->AU_seqNumLength = sl->packetSeqNumLength = 0;
  if (predefined == 2) {
    sl->useRandomAccessPointFlag = 1;
    sl->useTimestampsFlag = 1;
    sl->durationFlag = 0;
    sl->timestampLength = sl->OCRLength = sl->instantBitrateLength = 0;
    return;
  }
  sl->useRandomAccessPointFlag = 0;
  sl->useTimestampsFlag = predefined == 1 ? 0 : 1;
  sl->timestampResolution = 1000;
  sl->timestampLength = 32;
}
