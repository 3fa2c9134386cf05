// Decoder of byte-aligned SIS streams: 2-bit objects coded as adaptive run-length bit planes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "msb_bit_reader.h"
#include "sis_canvas.h"
#include "stream_info.h"

constexpr int kSisMaxObjects = 50;
constexpr int kSisMaxByteFrames = 20;
constexpr int kSisMaxPlacements = 50;
constexpr uint32_t kSisCacheBytes = 65535;

struct SisObject {
    bool cacheable;
    bool isReference;
    uint8_t reference;     // 1-based number of the object it builds on
    uint8_t mode;          // 0 silhouette, else opaque
    uint8_t widthBlocks;
    uint8_t heightBlocks;
    size_t dataPos;        // plane data of a plain object
    size_t dataLength;
    bool ownData;          // a reference object's patch bands
    uint16_t bandCount;
    size_t bandPos;
    size_t bandLength;
    bool cached;
    uint32_t cacheOffset;
};

// State of the adaptive run-length coder of one bit plane.
struct SisPlaneState {
    uint8_t predicted[8];
    uint8_t k[8];
    uint32_t run[16];
    bool pending[16];
    unsigned codesRead;
};

struct SisByteDecoder {
    const uint8_t* stream;
    size_t length;
    uint32_t width;        // pixels
    uint32_t height;
    uint8_t invertFlag;
    uint8_t frameCount;
    uint8_t layerCount;
    uint8_t depth;
    uint8_t objectCoding;
    uint8_t objectCount;
    SisObject objects[kSisMaxObjects + 1];  // by 1-based number
    size_t frameStart[kSisMaxByteFrames];
    uint8_t* objectRows;   // an object's rows as its planes decode
    size_t objectRowsSize;
    uint8_t* cache;        // decoded bitmaps kept for reuse
    uint32_t cacheUsed;
    uint8_t objectCanvas[kSisCanvasBytes];
    uint8_t workCanvas[kSisCanvasBytes];
    uint8_t maskCanvas[kSisCanvasBytes];
};

// Reads the header; false when a field is refused. Fills info when given.
bool readSisByteHeader(SisByteDecoder* d, const uint8_t* stream, size_t length, StreamInfo* info, size_t* end);

// Reads the header, the object table and where every frame record starts (once per call).
bool readSisObjects(SisByteDecoder* d, const uint8_t* stream, size_t length, uint8_t* objectRows,
                    size_t objectRowsSize, uint8_t* cache);

// Renders frame index into frame (rows of width / 4 bytes, 2 bits a pixel, 0 = white).
bool decodeSisByteFrame(SisByteDecoder* d, uint8_t* frame, unsigned index);

// Decodes one bit plane of width x height pixels into the plane's bit of 2-bit rows
// (plane 0 the high bit); false when the data runs out.
bool decodePlane(MsbBitReader* r, uint8_t* rows, int width, int height, int plane);
