// AAC stream information for the source filter: the sample rate, channel count and whether a
// track carries spectral band replication, from its AudioSpecificConfig and its first frame.
#pragma once
#include <cstdint>

#include "m4_api.h"

// What an AudioSpecificConfig says, read after ISO/IEC 14496-3.
struct AacConfig {
  uint8_t objectType = 0;     // the core object type when SBR is signalled explicitly
  uint32_t sampleRate = 0;    // the extension rate when SBR is signalled, else the core rate
  uint8_t channelCount = 0;   // from the program config element when the configuration is 0
  uint8_t sbrPresent = 0;
  uint8_t frameLength960 = 0;
};

// False when the bytes run out or the object type is not AAC Main, LC, SSR, LTP, scalable or
// TwinVQ (1, 2, 3, 4, 6, 7), or 960-sample frames are asked for.
bool ParseAacConfig(const uint8_t* config, uint32_t length, AacConfig* out);

struct AudioDecoderConfig {
  uint8_t* data = nullptr;  // owned (M4_Alloc)
  uint32_t length = 0;
};

// The demuxer's record of its audio track. The AAC functions below fill the channel count, the
// sample rate × channel count and the codec id (14 plain AAC, 15 AAC with SBR).
struct DemuxAudioInfo {
  uint32_t trackNumber = 0;  // 1-based; 0: no audio track
  uint32_t sampleCount = 0;
  uint32_t nextSample = 1;
  uint32_t bitRate = 0;
  uint32_t codecId = 14;
  uint32_t timeScale = 0;
  uint64_t duration = 0;  // ms
  uint32_t sampleRateField = 0;
  uint32_t channelCount = 0;
  int reset = 0;
  AudioDecoderConfig* config = nullptr;  // owned
};
// From the configuration (through FAAD2's AudioSpecificConfig reader); the codec id stays.
// False, with nothing changed, when the configuration does not parse.
bool GetAACInfoFromConfig(const uint8_t* config, uint32_t length, DemuxAudioInfo* info);
// From a decode of the first frame (ADTS frames carry their own rate and channels); false, with
// nothing changed, when nothing decodes.
bool ProbeAACInfo(const uint8_t* config, uint32_t length, const uint8_t* frame, uint32_t frameLength,
                  DemuxAudioInfo* info);

extern "C" M4_EXPORT int AACExport_GetInfo(const uint8_t* config, uint32_t configLength, const uint8_t* frame,
                                           uint32_t frameLength, uint8_t* objectType, uint32_t* sampleRate,
                                           uint8_t* channelCount, uint8_t* sbr);
