// Elementary-stream descriptors (ISO/IEC 14496-1) as the MP4 reader reads them from an 'esds'
// box: the ES descriptor, its decoder and sync-layer configurations, a private descriptor and a
// default kind that keeps any other descriptor's payload as bytes. Only the reading side exists.
#pragma once
#include <cstdint>

#include "m4_list.h"
#include "m4_stream.h"

struct Descriptor {
  uint8_t tag = 0;
};

// Decoder specific information (tag 0x05) and every tag without a kind of its own.
struct DefaultDescriptor : Descriptor {
  uint32_t dataLength = 0;
  uint8_t* data = nullptr;
};

struct DecoderConfigDescriptor : Descriptor {
  uint8_t objectTypeIndication = 0;
  uint8_t streamType = 0;
  uint8_t upStream = 0;
  uint32_t bufferSizeDB = 0;
  uint32_t maxBitrate = 0;
  uint32_t avgBitrate = 0;
  DefaultDescriptor* decoderSpecificInfo = nullptr;
  ReaderList* profileLevelIndications = nullptr;  // descriptors of tag 0x13
};

struct SLConfigDescriptor : Descriptor {
  uint8_t predefined = 0;
  uint8_t useAccessUnitStartFlag = 0, useAccessUnitEndFlag = 0, useRandomAccessPointFlag = 0,
          hasRandomAccessUnitsOnlyFlag = 0, usePaddingFlag = 0, useTimestampsFlag = 1, useIdleFlag = 0,
          durationFlag = 0;
  uint32_t timestampResolution = 0;
  uint32_t OCRResolution = 0;
  uint8_t timestampLength = 0, OCRLength = 0, AU_Length = 0, instantBitrateLength = 0,
          degradationPriorityLength = 0, AU_seqNumLength = 0, packetSeqNumLength = 0;
  uint32_t timeScale = 0;
  uint16_t accessUnitDuration = 0;
  uint16_t compositionUnitDuration = 0;
  uint64_t startDecodingTimeStamp = 0;
  uint64_t startCompositionTimeStamp = 0;
};

struct ESDescriptor : Descriptor {
  uint16_t ES_ID = 0;
  uint16_t OCRESID = 0;
  uint16_t dependsOnESID = 0;
  uint8_t streamPriority = 0;
  char* URLString = nullptr;  // never kept by the reader
  DecoderConfigDescriptor* decoderConfig = nullptr;
  SLConfigDescriptor* slConfig = nullptr;
  ReaderList* IPIDataSet = nullptr;  // the three further lists and the further slot serve only writing
  ReaderList* IPMPDescriptorPointers = nullptr;
  ReaderList* langDesc = nullptr;
  ReaderList* extensionDescriptors = nullptr;  // tags 0x80 to 0xFE
  Descriptor* qos = nullptr;
};

struct PrivateDescriptorC3 : Descriptor {
  uint32_t value = 0;
  uint8_t bytes[3] = {0, 0, 0};
};

// Null for the tags reserved for ISO use (0x60 to 0xBF) and when memory runs out.
Descriptor* MakeDesc(uint8_t tag);
Descriptor* MakeDescWithTag(uint8_t tag);
int FreeDesc(Descriptor* descriptor);
void FreeDescSlot(Descriptor** slot);
int FreeDescList(ReaderList* list);
// The length of the tag and a minimal size field for a payload of the size; all ones from 2^28.
uint32_t DescHeaderSize(uint32_t payloadSize);
// Reads a descriptor's payload of the size from the stream into the descriptor.
int ReadDescBody(M4Stream* stream, Descriptor* descriptor, uint32_t payloadSize);
// Reads tag, size field and payload. The size field takes at most four bytes and the descriptor
// must lie within the stream; *size is the payload size plus the size-field bytes used beyond
// the fewest.
int ParseDesc(M4Stream* stream, Descriptor** out, uint32_t* size);
int ParseDescFromBuffer(const uint8_t* buffer, uint32_t length, Descriptor** out);
// Sets the sync-layer values of a predefined configuration (1, 2 or another non-zero value).
void SetSLPredefined(SLConfigDescriptor* sl, uint8_t predefined);
