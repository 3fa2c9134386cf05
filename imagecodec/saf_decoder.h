// The SAF decoder: a block-reading state machine that builds objects and runs frame programs.
#pragma once

#include <cstddef>
#include <cstdint>

#include "inflater.h"
#include "mls_jpeg.h"

constexpr uint32_t kSafArenaBytes = 665600;
constexpr uint32_t kSafAuxBytes = 25600;
constexpr uint32_t kSafBlockBytes = 2052;
constexpr int kSafMaxObjects = 128;
constexpr int kSafMaxFrames = 127;
constexpr int kSafMaxHeaderDelays = 126;
// Largest frame side the decoder accepts; bounds the frame and display buffers.
constexpr uint32_t kSafMaxSide = 2048;

enum SafEvent {
    kSafEventCancelled = 0,
    kSafEventRead = 2,        // SafReadRequest
    kSafEventFailed = 3,
    kSafEventHeader = 4,      // SafHeaderRecord
    kSafEventReady = 5,       // SafContinuation: frames may now be requested
    kSafEventContinue = 6,    // SafContinuation: resume to go on
    kSafEventFrameDone = 7,   // SafFrameDone
    kSafEventAddress = 8,     // SafAddressRequest
};

struct SafDecoder;

// The driver's answer to read and address requests: 1 done, 0 refused (outside the stream).
typedef int (*SafEventSink)(int event, SafDecoder* decoder, void* record);

struct SafReadRequest {
    uint8_t* destination;
    uint32_t offset;
    uint32_t length;
};

struct SafAddressRequest {
    const uint8_t** result;
    uint32_t offset;
    uint32_t length;   // bytes that must be addressable from offset
};

struct SafContinuation {
    uint32_t token;
};

struct SafHeaderRecord {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t keyCount;
    const uint8_t* keys;
    uint32_t transparency;
    uint32_t frameCount;
    uint32_t delays[kSafMaxHeaderDelays];
    uint32_t paletteSize;
    const uint8_t* palette;
    uint32_t token;    // resume token of the continuation
};

struct SafFrameDone {
    uint32_t size;
    uint8_t* pixels;
    uint32_t delay;
    int last;
};

struct SafObject {
    uint16_t width;
    uint16_t height;
    uint8_t index;
    bool flag;          // bit 7 of the header's index byte, kept as read
    uint8_t kind;
    bool hasMask;
    uint16_t key;
    uint8_t* pixels;    // null until a payload gave it pixels
    uint32_t byteSize;
    uint32_t payloadPos;
};

struct SafFrameEntry {
    uint32_t offset;
    uint32_t length;
};

struct SafPlacement {
    uint8_t object;
    uint8_t flags;
    int32_t x;
    int32_t y;
    uint8_t horizontalMode;
    uint8_t verticalMode;
    uint8_t drawMode;
    uint8_t horizontalFactor;
    uint8_t verticalFactor;
    uint8_t rotation;
    bool mirrorLeftRight;
    bool mirrorTopBottom;
    bool hasClip;
    bool hasAlpha;
    int32_t clipLeft;
    int32_t clipRight;
    int32_t clipTop;
    int32_t clipBottom;
    uint8_t alpha;
};

struct SafRect {
    int32_t x0;
    int32_t y0;
    int32_t x1;
    int32_t y1;
};

typedef void (*SafObjectDraw)(SafDecoder* d, const uint8_t* pixels, uint8_t* destination, const SafPlacement* p,
                              const SafObject* o, const SafRect* visible);

struct SafDecoder {
    uint8_t* arena;
    uint32_t arenaSize;
    uint32_t arenaUsed;
    uint8_t* blendLayer;   // the 8-bit alpha path draws the object here before blending it
    uint32_t blendLayerSize;

    // Stream information.
    uint32_t width;
    uint32_t height;
    uint8_t depth;
    uint8_t transparency;
    uint32_t frameCount;
    bool perFrameDelay;
    uint32_t delays[kSafMaxFrames];
    uint8_t paletteType;
    uint8_t palette[768];
    bool hasKeys;
    uint8_t keyCount;
    uint8_t keys[40];
    bool haveInfo;

    uint8_t version;
    bool secondEncoding;
    uint32_t totalLength;
    uint32_t outputBits;   // 0: the stream's own depth

    SafObject objects[kSafMaxObjects];
    SafFrameEntry frames[kSafMaxFrames];
    uint32_t frameEntries;

    uint8_t block[kSafBlockBytes];
    uint32_t blockStart;   // offset of the current block's type byte
    uint8_t blockType;
    uint32_t blockLength;
    uint32_t skipLeft;
    uint32_t currentObject;
    uint32_t payloadLength;
    uint32_t position;
    int state;
    uint32_t token;
    bool busy;
    bool infoOnly;
    SafEventSink sink;
    void* sinkUser;

    Inflater inflater;
    MlsTables jpegTables;
    SafHeaderRecord header;

    // The frame being drawn.
    SafObjectDraw drawObject;
    uint8_t* planeA;        // packed frames: the object drawn by a combining placement
    uint8_t* planeB;        // packed frames: its silhouette
    uint8_t* frameBuffer;
    uint32_t frameIndex;
    uint32_t background;
    uint32_t recordCount;
    uint32_t executed;
    uint32_t programPos;
    uint32_t programStart;  // offset of the first record inside block
    uint32_t programEnd;
};

// Clears the decoder and hands it its work memory.
void resetSafDecoder(SafDecoder* d, uint8_t* arena, uint32_t arenaSize, uint8_t* blendLayer, uint32_t blendLayerSize);

// Start the machine in full mode, or in header-only mode (it stops after the header event).
void startSafStream(SafDecoder* d, SafEventSink sink, void* user);
void startSafStreamInfo(SafDecoder* d, SafEventSink sink, void* user);

// Resumes the machine after an event that handed back the token.
void runSafStream(SafDecoder* d, uint32_t token);

// Requests frame index drawn into pixels (width x height at the stream's depth).
void seekSafFrame(SafDecoder* d, uint32_t index, uint8_t* pixels, uint32_t token);

// Frame program (saf_frame.cpp): set-up and one record a call.
int prepareSafFrame(SafDecoder* d);
int decodeSafFrame(SafDecoder* d);

// Bytes of a frame at the stream's depth.
uint64_t safFrameBytes(const SafDecoder* d);
