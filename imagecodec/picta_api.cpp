// The two exports of PICTA: stream information and one decoded frame at the display's depth.
#include <cstdlib>
#include <cstring>

#include "decode_context.h"
#include "display_convert.h"
#include "picta.h"
#include "tgrp_display_info.h"

namespace {

// Everything one call allocates; released together on every path.
struct CallBuffers {
    ImageDecodeContext* ctx = nullptr;
    uint8_t* aux = nullptr;
    uint8_t* arena = nullptr;
    uint8_t* frame = nullptr;
    uint8_t* display = nullptr;

    // Frees in reverse order of the fields. A member that is still null frees nothing, so each
    // early return releases exactly what was allocated up to that point. A buffer freed by hand
    // must be set back to null, as the frame is later, so it is not freed a second time.
    ~CallBuffers() {
        std::free(display);
        std::free(frame);
        std::free(arena);
        std::free(aux);
        std::free(ctx);
    }
};

ImageDecodeContext* newContext() {
    ImageDecodeContext* ctx = static_cast<ImageDecodeContext*>(std::calloc(1, sizeof(ImageDecodeContext)));
    if (ctx) initDecodeContext(ctx);
    return ctx;
}

int displayDepth() {
    TGRP_DisplayInfo di;
    std::memset(&di, 0, sizeof di);
    if (TGRP_GetDisplayInfo(0, &di) != 1) return 0;
    return di.depth;
}

// Moves each field of an RGB332 byte to the top bits of its channel and leaves the lower bits 0.
// For 16 bits, red goes to bits 15-13, green to 10-8 and blue to 4-3 of RGB565. For wide depths
// they go to bits 23-21, 15-13 and 7-6 of 0x00RRGGBB. For 0xFF that gives 0xE718 and 0xE0E0C0.
uint32_t widen332(uint8_t v, bool wide) {
    if (!wide) return static_cast<uint32_t>((v & 0xE0) << 8 | (v & 0x1C) << 6 | (v & 0x03) << 3);
    return static_cast<uint32_t>(v & 0xE0) << 16 | static_cast<uint32_t>(v & 0x1C) << 11 |
           static_cast<uint32_t>(v & 0x03) << 6;
}

}  // namespace

// Width, height and frame count are written as soon as the stream header is read, so an error from
// the later MIME or transparent-colour checks still leaves them set. The transparent colour is
// given in the display's format, so the display is queried only once a key needs converting.
extern "C" int varn_grpGetImageInfo(const unsigned char* data, int length, char* mime, int mimeSize, int* width,
                                    int* height, unsigned short* frameCount, int* transparentColour) {
    if (!data || length <= 0 || !mime || mimeSize <= 0 || !width || !height || !frameCount) return PICTA_ERR_ARGUMENT;
    CallBuffers b;
    b.ctx = newContext();
    if (!b.ctx) return PICTA_ERR_MEMORY;
    StreamInfo info;
    if (readStreamInfo(b.ctx, data, static_cast<size_t>(length), &info) != 1) return PICTA_ERR_STREAM;
    *width = static_cast<int>(info.width);
    *height = static_cast<int>(info.height);
    *frameCount = info.frameCount;
    // The MIME string needs 9 bytes: its 8 characters and the terminating NUL that the memcpy
    // copies with them.
    if (mimeSize < 9) return PICTA_ERR_MEMORY;
    std::memcpy(mime, "anim/sis", 9);
    if (!transparentColour) return PICTA_ERR_ARGUMENT;
    *transparentColour = -1;
    if (info.keyCount < 1) return PICTA_OK;
    if (info.keyBytes[1] == 0) {
        *transparentColour = 0;
        return PICTA_OK;
    }
    const int depth = displayDepth();
    if (depth == 0) return PICTA_ERR_STREAM;
    // A 32-bit display takes the same 0x00RRGGBB words as a 24-bit one.
    const bool wide = depth == 24 || depth == 32;
    // 1- and 2-bit streams, and any display that is neither 16 nor 24/32 bits, give 0. 8-bit keys
    // are widened from RGB332, taking the second key byte for a 16-bit display and the first for a
    // wide one.
    switch (info.depth) {
        case 1:
        case 2:
            *transparentColour = 0;
            break;
        case 8:
            if (depth == 16)
                *transparentColour = static_cast<int>(widen332(info.keyBytes[1], false));
            else if (wide)
                *transparentColour = static_cast<int>(widen332(info.keyBytes[0], true));
            else
                *transparentColour = 0;
            break;
        case 16: {
            // The two key bytes form a little-endian RGB565 value. For a wide display, red, green
            // and blue move to bits 23-19, 15-10 and 7-3, so 0xFFFF becomes 0xF8FCF8.
            const uint16_t c = static_cast<uint16_t>(info.keyBytes[0] | info.keyBytes[1] << 8);
            if (depth == 16)
                *transparentColour = c;
            else if (wide)
                *transparentColour = static_cast<int>(static_cast<uint32_t>(c >> 11) << 19 |
                                                      static_cast<uint32_t>((c >> 5) & 0x3F) << 10 |
                                                      static_cast<uint32_t>(c & 0x1F) << 3);
            else
                *transparentColour = 0;
            break;
        }
        default:
            return PICTA_ERR_STREAM;
    }
    return PICTA_OK;
}

// Each step needs the one before: the aux buffer and a supported display depth come first, then
// the stream header, which fixes the frame count, delay and sizes. The work buffers are bound to
// the context only after the stream is classified, and every buffer belongs to b until return.
extern "C" int varn_grpDecodeAnimation(const unsigned char* data, int length, int* delay, int width, int height,
                                       void* pixels, unsigned short frameIndex) {
    if (!data || length <= 0 || width < 1 || height < 1 || !pixels || !delay) return PICTA_ERR_ARGUMENT;
    CallBuffers b;
    b.aux = static_cast<uint8_t*>(std::calloc(1, kSafAuxBytes));
    if (!b.aux) return PICTA_ERR_MEMORY;
    const int depth = displayDepth();
    if (!isSupportedDisplayDepth(depth)) return PICTA_ERR_ARGUMENT;
    b.ctx = newContext();
    if (!b.ctx) return PICTA_ERR_MEMORY;
    StreamInfo info;
    if (readStreamInfo(b.ctx, data, static_cast<size_t>(length), &info) != 1) return PICTA_ERR_STREAM;
    // A stream with 0 frames rejects every index. The delay is written before any later failure;
    // it comes from delays[frameIndex] only when the stream has per-frame delays, otherwise every
    // frame reports delays[0].
    if (frameIndex >= info.frameCount) return PICTA_ERR_FRAME_INDEX;
    *delay = static_cast<int>(info.perFrameDelay ? info.delays[frameIndex] : info.delays[0]);
    b.arena = static_cast<uint8_t*>(std::calloc(1, kSafArenaBytes));
    if (!b.arena) return PICTA_ERR_MEMORY;
    const int kind = classifyAnimationStream(data, static_cast<size_t>(length));
    if (kind == 100 || kind > 300) return PICTA_ERR_STREAM;
    bindWorkBuffers(b.ctx, b.arena, kSafArenaBytes, b.aux, kSafAuxBytes);

    // Sizes are worked out in 64 bits so width × height × depth cannot wrap. Packed depths round
    // up to whole bytes: 3×3 pixels at 1 bit are 9 bits, so frameBytes is 2, and an empty picture
    // still gets a 1-byte frame.
    const uint64_t pixelCount = static_cast<uint64_t>(info.width) * info.height;
    const uint64_t frameBytes = (pixelCount * info.depth + 7) / 8;
    const uint64_t displayBytes = pixelCount * displayBytesPerPixel(depth);
    b.frame = static_cast<uint8_t*>(std::calloc(1, frameBytes ? frameBytes : 1));
    // A packed frame's last byte may hold pixels past the picture: the conversion writes them too.
    const uint64_t convertedPixels = info.depth > 0 && info.depth < 8 ? frameBytes * 8 / info.depth : pixelCount;
    // Continuing the 3×3, 1-bit example, the 2 frame bytes hold 16 pixels, so the display buffer
    // is sized for 16 pixels rather than 9.
    b.display = static_cast<uint8_t*>(
        std::calloc(1, (convertedPixels > pixelCount ? convertedPixels : pixelCount) * displayBytesPerPixel(depth)));
    if (!b.frame || !b.display) return PICTA_ERR_MEMORY;

    const size_t streamLength = static_cast<size_t>(length);
    // 8-bit frames with palette type 1 map pixelCount indices through the palette; otherwise their
    // bytes convert as 8-bit pixels. A 16-bit stream on a 16-bit display decodes straight into the
    // display buffer with no conversion. Every other case decodes into the frame buffer and
    // converts frameBytes of it.
    if (info.depth == 8) {
        if (!decodeStreamFrame(b.ctx, data, streamLength, b.frame, frameIndex, info)) return PICTA_ERR_STREAM;
        int paletteType = 0;
        const uint8_t* palette = framePalette(b.ctx, &paletteType);
        if (paletteType == 1)
            convertPalettedToDisplay(palette, b.frame, b.display, pixelCount, depth);
        else
            convertToDisplayDepth(b.frame, b.display, frameBytes, 8, depth);
    } else if (info.depth == 16 && depth == 16) {
        if (!decodeStreamFrame(b.ctx, data, streamLength, b.display, frameIndex, info)) return PICTA_ERR_STREAM;
    } else {
        if (!decodeStreamFrame(b.ctx, data, streamLength, b.frame, frameIndex, info)) return PICTA_ERR_STREAM;
        convertToDisplayDepth(b.frame, b.display, frameBytes, info.depth, depth);
    }
    // Only the display buffer is needed from here; nulling frame keeps the destructor from freeing
    // it again.
    std::free(b.frame);
    b.frame = nullptr;
    // A matching size copies displayBytes as they are, so pixels must hold width × height pixels
    // at the display's byte size; any other size is resampled by scaleToSize.
    if (info.width == static_cast<uint32_t>(width) && info.height == static_cast<uint32_t>(height))
        std::memcpy(pixels, b.display, displayBytes);
    else
        scaleToSize(depth, b.display, pixels, static_cast<int>(info.width), static_cast<int>(info.height), width,
                    height);
    return PICTA_OK;
}
