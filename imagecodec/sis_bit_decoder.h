// Decoder of bit-packed SIS streams: monochrome sprites of 8x8 blocks placed on layered frames.
#pragma once

#include <cstddef>
#include <cstdint>

#include "msb_bit_reader.h"
#include "sis_canvas.h"
#include "stream_info.h"

constexpr int kSisMaxSprites = 20;
constexpr int kSisMaxSpriteBlocks = 32 * 12;

struct SisSprite {
    uint8_t modeMap[kSisMaxSpriteBlocks / 8];  // 1 = run-coded block
    uint8_t widthBlocks;
    uint8_t heightBlocks;
    uint16_t blockCount;
    size_t dataBit;       // where its blocks (or its patch list) start
    uint8_t base;         // the key sprite it builds on
    bool isDelta;
    bool ownPatches;
};

struct SisPlacement {
    uint8_t layer;
    int x;
    int y;
    bool verticalFlip;
    bool horizontalFlip;
    bool rotate;
};

struct SisBitDecoder {
    MsbBitReader reader;  // over the stream from byte 3 on
    uint8_t frameCount;
    uint8_t widthUnits;
    uint8_t heightUnits;
    bool invertAll;
    uint8_t spriteCount;
    uint8_t patchIndexBits;
    uint8_t delay;
    uint8_t layerCount;
    SisSprite sprites[kSisMaxSprites];
    uint8_t spriteCanvas[kSisCanvasBytes];
    uint8_t workCanvas[kSisCanvasBytes];
};

// Reads the 40-bit header after the signature; false when a field is refused.
bool readSisBitHeader(SisBitDecoder* d, const uint8_t* stream, size_t length, StreamInfo* info);

// Renders frame index into frame (rows of width / 8 bytes, bit 1 = black). Returns the frame
// count, or 0 when the stream is refused or malformed.
int decodeSisBitFrame(SisBitDecoder* d, const uint8_t* stream, size_t length, uint8_t* frame, unsigned index);

// Looks a run-length code up in the 12-bit window (most significant bit first): returns
// run * 2 (+1 for black) and sets codeLength, or 0 when no code matches or the run is white 0.
unsigned decodeRunCode(unsigned window, bool black, unsigned* codeLength);
