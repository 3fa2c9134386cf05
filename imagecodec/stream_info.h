// What readStreamInfo learns from a stream's header: size, frames, delays, depth, colour keys.
#pragma once

#include <cstdint>

constexpr int kMaxStreamFrames = 127;   // frame counts must stay below this
constexpr int kMaxKeyBytes = 10;

struct StreamInfo {
    uint16_t frameCount;
    uint32_t width;          // pixels
    uint32_t height;         // pixels
    uint8_t depth;           // bits per pixel of the stream
    bool perFrameDelay;      // delays[i] belongs to frame i; else delays[0] is every frame's
    uint32_t delays[kMaxStreamFrames];
    int keyCount;            // colour-key entries (SAF at depths 8 and 16)
    uint8_t keyBytes[kMaxKeyBytes];
};
