// The handset's video decoding kit: an MPEG-4 visual decoder (which also
// takes short-header H.263 pictures) and an H.264 Baseline decoder, each
// decoding one access unit per call into planar 4:2:0 pictures that stay in
// the engine's own memory. The decoder filters and the media source call
// them through these operations only.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One access unit handed to an engine's decode.
typedef struct AccessUnitRecord {
  uint8_t* output;         // null: the engine keeps its pictures itself
  uint32_t outputSize;     // 0
  const uint8_t* input;    // the access unit
  uint32_t inputLength;    // in: its length; out: the bytes consumed
  uint32_t keyFrame;       // out: 1 for an intra-coded (IDR) picture
  uint32_t streamMode;     // MPEG-4: 1; H.264: 1 for parameter sets, 0 for samples
} AccessUnitRecord;

// The engine's description of its current picture; valid until destroy.
typedef struct DecodedPictureInfo {
  uint32_t frameBytes;     // bytes of the three planes together
  uint32_t reserved;
  uint32_t lumaStride;     // bytes per luma row
  uint32_t chromaStride;   // bytes per row of each chroma plane
  uint32_t width;
  uint32_t height;
  uint32_t status;         // 2: no picture (H.264) / a blank picture
  uint32_t presence;       // 0: this call yielded no picture
  uint8_t* y;
  uint8_t* u;              // chroma planes: half width, half height
  uint8_t* v;
} DecodedPictureInfo;

// MPEG-4 engine: statuses 0..4095 are success, 4096 and above failure.
enum {
  MP4VDEC_OK = 0,
  MP4VDEC_ERR_ARGUMENT = 0x1000,
  MP4VDEC_ERR_STREAM = 0x1001,
  MP4VDEC_ERR_MEMORY = 0x1002,
  MP4VDEC_ERR_UNSUPPORTED = 0x1003,
  MP4VDEC_ERR_NO_HEADER = 0x1004,
};
// control codes
enum {
  MP4VDEC_CTL_PICTURE_SIZE = 4,      // out: uint32_t[2] width, height
  MP4VDEC_CTL_KEEP_PICTURES = 0x2002 // out: DecodedPictureInfo*
};
void* Mp4vDec_Create(void);
uint32_t Mp4vDec_Control(void* instance, uint32_t code, void* out);
uint32_t Mp4vDec_Decode(void* instance, AccessUnitRecord* record);
uint32_t Mp4vDec_Destroy(void* instance);

// H.264 engine: statuses below 3000 are success, 3000 and above failure.
enum {
  H264DEC_OK = 0,
  H264DEC_NO_PICTURE = 2,
  H264DEC_ERR_ARGUMENT = 3000,
  H264DEC_ERR_STREAM = 3001,
  H264DEC_ERR_MEMORY = 3002,
  H264DEC_ERR_UNSUPPORTED = 3003,
  H264DEC_ERR_NO_HEADER = 3004,
};
// option ids
enum {
  H264DEC_OPT_PICTURE_SIZE = 40,    // get: uint32_t[2] width, height
  H264DEC_OPT_PICTURE_INFO = 160,   // get: DecodedPictureInfo*
  H264DEC_OPT_LOW_DELAY = 170       // set: uint32_t, accepted whatever its value
};
void* H264Dec_Create(void);
uint32_t H264Dec_SetOption(void* instance, uint32_t id, const void* value);
uint32_t H264Dec_GetOption(void* instance, uint32_t id, void* out);
uint32_t H264Dec_Decode(void* instance, AccessUnitRecord* record);
uint32_t H264Dec_Destroy(void* instance);

#ifdef __cplusplus
}
#endif
