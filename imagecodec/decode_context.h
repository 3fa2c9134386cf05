// Per-call context of PICTA and the driver that runs the SIS and SAF decoders over a stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "saf_decoder.h"
#include "sis_bit_decoder.h"
#include "sis_byte_decoder.h"
#include "stream_info.h"

struct ImageDecodeContext {
    SisBitDecoder sisBit;
    SisByteDecoder sisByte;
    SafDecoder saf;

    // What the SAF decoder last reported, and how to continue it.
    int eventCode;
    bool haveResume;
    uint32_t resumeToken;
    bool haveFrameStart;
    uint32_t frameStartToken;
    const SafHeaderRecord* header;

    // The call's work buffers, lent to whichever decoder the stream needs: the SAF decoder's
    // arena and blend layer, or the SIS decoder's object cache and object rows.
    uint8_t* workArena;
    uint32_t workArenaSize;
    uint8_t* auxiliary;
    uint32_t auxiliarySize;

    const uint8_t* stream;
    size_t streamLength;
    bool tablesBound;     // SIS object set-up done
    bool startedFull;     // SAF decoder started in full mode
    bool prepared;        // SAF stream read up to its end block
    bool frameRequested;
};

// Kind of a stream from its first bytes (see the table in decode_context.cpp).
int classifyAnimationStream(const uint8_t* stream, size_t length);

void initDecodeContext(ImageDecodeContext* ctx);

// Hands the context the call's work buffers (arena and auxiliary buffer) and resets the SAF
// decoder onto them.
void bindWorkBuffers(ImageDecodeContext* ctx, uint8_t* arena, uint32_t arenaSize, uint8_t* auxiliary,
                     uint32_t auxiliarySize);

// Reads the header of a SIS or SAF stream; 1 on success, 0 when refused.
int readStreamInfo(ImageDecodeContext* ctx, const uint8_t* stream, size_t length, StreamInfo* info);

// Renders frame index at the stream's depth into frame; non-zero on success.
int decodeStreamFrame(ImageDecodeContext* ctx, const uint8_t* stream, size_t length, uint8_t* frame, unsigned index,
                      const StreamInfo& info);

// The SAF decoder's 256-entry palette (red, green, blue) and palette type.
const uint8_t* framePalette(const ImageDecodeContext* ctx, int* type);
