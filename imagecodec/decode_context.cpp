// The per-call working context of PICTA and the driver that reads stream headers, runs the
// SIS and SAF decoders and answers the SAF decoder's events from the stream bytes.
#include "decode_context.h"

#include <cstring>

#include "byte_cursor.h"

namespace {

enum class StreamKind { kOther, kSisBits, kSisBytes, kSaf };

// Classifies a stream from its first four bytes, and a stream shorter than four bytes is kOther.
// SIS streams are split on the top five bits of byte 3. For example, byte 3 = 0x28 gives kind 5
// and kSisBits, while 0xE8 gives kind 29 and kSisBytes.
StreamKind streamKind(const uint8_t* s, size_t length) {
    if (length < 4) return StreamKind::kOther;
    if (std::memcmp(s, "SAF", 3) == 0) return StreamKind::kSaf;
    if (std::memcmp(s, "SIS", 3) != 0) return StreamKind::kOther;
    unsigned kind = s[3] >> 3;
    if (kind >= 1 && kind <= 20) return StreamKind::kSisBits;
    if (kind == 0 || kind == 29 || kind == 30) return StreamKind::kSisBytes;
    return StreamKind::kOther;
}

// The SAF decoder's event sink: reads and addresses are served from the stream, never past it.
int onSafEvent(int event, SafDecoder* d, void* record) {
    // sinkUser is taken to be the ImageDecodeContext that owns this decoder.
    ImageDecodeContext* ctx = static_cast<ImageDecodeContext*>(d->sinkUser);
    switch (event) {
        case kSafEventRead: {
            const SafReadRequest* r = static_cast<const SafReadRequest*>(record);
            // The test uses subtraction so that offset plus length cannot overflow. With
            // streamLength 100, offset 90 and length 20, 20 > 10 refuses the read. Returning 0
            // here leaves eventCode unchanged.
            if (r->offset > ctx->streamLength || r->length > ctx->streamLength - r->offset) return 0;
            std::memcpy(r->destination, ctx->stream + r->offset, r->length);
            return 1;
        }
        case kSafEventAddress: {
            const SafAddressRequest* r = static_cast<const SafAddressRequest*>(record);
            // Uses the same range test as a read, but on success the decoder gets a pointer into
            // the stream instead of a copy.
            if (r->offset > ctx->streamLength || r->length > ctx->streamLength - r->offset) return 0;
            *r->result = ctx->stream + r->offset;
            return 1;
        }
        case kSafEventHeader:
            // The header record is kept by pointer so that readSafInfo can read it after the
            // decoder call returns. Its token is where the decoder resumes.
            ctx->header = static_cast<const SafHeaderRecord*>(record);
            ctx->haveResume = true;
            ctx->resumeToken = ctx->header->token;
            break;
        // Ready carries the token from which frames are later sought. It is kept apart from the
        // resume token.
        case kSafEventReady:
            ctx->haveFrameStart = true;
            ctx->frameStartToken = static_cast<const SafContinuation*>(record)->token;
            break;
        case kSafEventContinue:
            ctx->haveResume = true;
            ctx->resumeToken = static_cast<const SafContinuation*>(record)->token;
            break;
        default:
            break;
    }
    // Every event that does not return early is recorded here, so after a decoder call the driver
    // sees only the last such event raised. Read and address requests are not recorded.
    ctx->eventCode = event;
    return 1;
}

// Resets the SAF decoder onto the context's current work arena and auxiliary buffer. The failure
// paths use this to put the decoder back in a freshly reset state.
void rebindSafBuffers(ImageDecodeContext* ctx) {
    resetSafDecoder(&ctx->saf, ctx->workArena, ctx->workArenaSize, ctx->auxiliary, ctx->auxiliarySize);
}

// Starts the SAF decoder in full mode once, then advances it one step a call: -1 failed,
// 1 the stream is read up to its end block, 0 call again.
int prepareSafStream(ImageDecodeContext* ctx) {
    // Cleared before each step so that a step raising no Header or Continue event cannot reuse an
    // old token.
    ctx->haveResume = false;
    if (!ctx->startedFull) {
        ctx->startedFull = true;
        // -1 marks that no event has arrived. If the decoder raises nothing, the switch falls
        // through to the failure path.
        ctx->eventCode = -1;
        startSafStream(&ctx->saf, onSafEvent, ctx);
    } else {
        ctx->eventCode = -1;
        runSafStream(&ctx->saf, ctx->resumeToken);
    }
    switch (ctx->eventCode) {
        case kSafEventReady:
            ctx->prepared = true;
            return 1;
        case kSafEventHeader:
        case kSafEventContinue:
            // A Header or Continue event without a token cannot be resumed, so it counts as
            // failure.
            if (ctx->haveResume) return 0;
            break;
        default:
            break;
    }
    rebindSafBuffers(ctx);
    return -1;
}

// Draws one frame: 1 when done, -1 on failure.
int runSafFrame(ImageDecodeContext* ctx, uint8_t* frame, unsigned index) {
    // Frames can only be sought after prepareSafStream has seen the Ready event and stored its
    // token.
    if (!ctx->haveFrameStart) return -1;
    ctx->frameRequested = true;
    ctx->eventCode = -1;
    ctx->haveResume = false;
    seekSafFrame(&ctx->saf, index, frame, ctx->frameStartToken);
    // Each pass resumes the decoder from the token of the last Continue event until it raises
    // FrameDone. Any other event, or a Continue without a token, ends the loop with -1.
    while (ctx->frameRequested) {
        if (ctx->eventCode == kSafEventFrameDone) {
            ctx->frameRequested = false;
            return 1;
        }
        if (ctx->eventCode != kSafEventContinue || !ctx->haveResume) break;
        ctx->eventCode = -1;
        ctx->haveResume = false;
        runSafStream(&ctx->saf, ctx->resumeToken);
    }
    ctx->frameRequested = false;
    return -1;
}

// Runs the decoder in header-only mode with no buffers and copies the header fields into info. It
// returns 0 if no Header event arrives or if the frame count is not below kMaxStreamFrames.
int readSafInfo(ImageDecodeContext* ctx, const uint8_t* stream, size_t length, StreamInfo* info) {
    SafDecoder* d = &ctx->saf;
    resetSafDecoder(d, nullptr, 0, nullptr, 0);
    ctx->stream = stream;
    ctx->streamLength = length;
    ctx->eventCode = -1;
    startSafStreamInfo(d, onSafEvent, ctx);
    if (ctx->eventCode != kSafEventHeader) return 0;
    const SafHeaderRecord* h = ctx->header;
    if (h->frameCount >= static_cast<uint32_t>(kMaxStreamFrames)) return 0;
    info->frameCount = static_cast<uint16_t>(h->frameCount);
    info->width = h->width;
    info->height = h->height;
    info->depth = static_cast<uint8_t>(h->depth);
    info->perFrameDelay = d->perFrameDelay;
    // Delays are divided by 100 as they are copied, so a stored 250 becomes 2.
    for (int i = 0; i < kMaxStreamFrames; ++i) info->delays[i] = d->delays[i] / 100;
    info->keyCount = 0;
    // Key entries are 2 bytes at depth 8 and 3 bytes at depth 16, and only the first 1 or 2 bytes
    // of each are copied. With depth 16 and key bytes a,b,c,d,e,f, keyBytes gets a,b,d,e. Copying
    // stops once another entry would not fit within kMaxKeyBytes.
    if (h->keyCount > 0 && (h->depth == 8 || h->depth == 16)) {
        const uint32_t entry = h->depth == 16 ? 3 : 2, perEntry = h->depth == 16 ? 2 : 1;
        int n = 0;
        for (uint32_t k = 0; k < h->keyCount && n + perEntry <= static_cast<uint32_t>(kMaxKeyBytes); ++k)
            for (uint32_t b = 0; b < perEntry; ++b) info->keyBytes[n++] = h->keys[k * entry + b];
        info->keyCount = static_cast<int>(h->keyCount);
    }
    return 1;
}

}  // namespace

// Returns 0 for a stream that is neither SIS nor SAF. A recognised but refused or truncated stream
// gets a negative code, -1 for SIS and -2 for SAF, and an accepted kind gets a positive code. Each
// length test comes before the byte it guards.
int classifyAnimationStream(const uint8_t* s, size_t length) {
    if (length < 3 || s[0] != 'S') return 0;
    if (std::memcmp(s, "SIS", 3) == 0) {
        if (length < 5) return -1;
        if (s[4] == 0x81) return 2;
        const unsigned kind = s[3] >> 3;
        if (s[3] == 0 || kind == 29) {
            if (length < 13) return -1;
            // When bit 7 of byte 12 is set, byte 9 gives a count of extra bytes that shifts the
            // checked pair. With s[9] = 4 the test reads bytes 19 and 20 and needs 21 bytes.
            size_t k = (s[12] & 0x80) ? s[9] : 0;
            if (length < 17 + k) return -1;
            return (s[15 + k] == 2 && s[16 + k] == 1) ? 1 : -1;
        }
        if (kind >= 1 && kind <= 16) return 3;
        // The remaining SIS streams, where the low three bits of byte 3 equal 1 and bit 7 of byte
        // 4 is clear, are told apart by bits 3 to 6 of byte 4.
        if ((s[3] & 7) == 1 && !(s[4] & 0x80)) {
            unsigned bits = (s[4] >> 3) & 15;
            return bits == 0 ? 4 : bits == 1 ? 5 : -1;
        }
        return -1;
    }
    if (std::memcmp(s, "SAF", 3) == 0) {
        if (length < 5) return -2;
        const uint8_t version = s[4];
        if (version == 0x01 || version == 0x02) {
            if (length < 10) return -2;
            // The depth byte sits after a variable block whose length is the big-endian word at
            // bytes 8 and 9. If those bytes are 0x00 0x06, depth is read at offset 20.
            size_t at = 14 + static_cast<size_t>(loadBe16(s + 8));
            if (at >= length) return -2;
            const uint8_t depth = s[at];
            if (version == 0x01) return depth == 1 ? 11 : depth == 2 ? 12 : depth == 4 ? 13 : depth == 8 ? 100 : -2;
            return depth == 2 ? 21 : depth == 8 ? 200 : -2;
        }
        // Versions 0x10 to 0x1F map to codes 300 to 315 with no further check.
        if ((version & 0xF0) == 0x10) return 300 + (version & 0x0F);
        return -2;
    }
    return 0;
}

// Zeroes every field, so all flags start false, all pointers null and eventCode at 0.
void initDecodeContext(ImageDecodeContext* ctx) { std::memset(ctx, 0, sizeof *ctx); }

void bindWorkBuffers(ImageDecodeContext* ctx, uint8_t* arena, uint32_t arenaSize, uint8_t* auxiliary,
                     uint32_t auxiliarySize) {
    ctx->workArena = arena;
    // A null buffer is recorded with size 0, whatever size was passed.
    ctx->workArenaSize = arena ? arenaSize : 0;
    ctx->auxiliary = auxiliary;
    ctx->auxiliarySize = auxiliary ? auxiliarySize : 0;
    rebindSafBuffers(ctx);
}

int readStreamInfo(ImageDecodeContext* ctx, const uint8_t* stream, size_t length, StreamInfo* info) {
    // Every flag is reset so that a new stream runs the SIS object set-up and the SAF preparation
    // again.
    ctx->tablesBound = ctx->startedFull = ctx->prepared = ctx->frameRequested = false;
    ctx->haveFrameStart = ctx->haveResume = false;
    std::memset(info, 0, sizeof *info);
    switch (streamKind(stream, length)) {
        case StreamKind::kSisBits:
            return readSisBitHeader(&ctx->sisBit, stream, length, info) ? 1 : 0;
        case StreamKind::kSisBytes:
            if (!readSisByteHeader(&ctx->sisByte, stream, length, info, nullptr)) return 0;
            // A SIS byte stream is refused at depth 8 or when its frame count reaches
            // kMaxStreamFrames.
            return (info->depth != 8 && info->frameCount < kMaxStreamFrames) ? 1 : 0;
        case StreamKind::kSaf:
            return readSafInfo(ctx, stream, length, info);
        default:
            return 0;
    }
}

int decodeStreamFrame(ImageDecodeContext* ctx, const uint8_t* stream, size_t length, uint8_t* frame, unsigned index,
                      const StreamInfo& info) {
    ctx->stream = stream;
    ctx->streamLength = length;
    const StreamKind kind = streamKind(stream, length);
    // The decoder is chosen by the stream kind together with the depth from readStreamInfo. Any
    // other pairing returns 0.
    if (kind == StreamKind::kSisBits && info.depth == 1)
        return decodeSisBitFrame(&ctx->sisBit, stream, length, frame, index) > 0;
    if (kind == StreamKind::kSisBytes && info.depth == 2) {
        if (!ctx->tablesBound) {
            // Marked before the attempt, so the set-up runs once per stream whatever its outcome.
            ctx->tablesBound = true;
            // The object cache takes the start of the work arena, the object rows the auxiliary buffer.
            if (ctx->workArena == nullptr || ctx->workArenaSize < kSisCacheBytes ||
                !readSisObjects(&ctx->sisByte, stream, length, ctx->auxiliary, ctx->auxiliarySize, ctx->workArena)) {
                rebindSafBuffers(ctx);
                return 0;
            }
        }
        return decodeSisByteFrame(&ctx->sisByte, frame, index);
    }
    if (kind == StreamKind::kSaf &&
        (info.depth == 1 || info.depth == 2 || info.depth == 4 || info.depth == 8 || info.depth == 16)) {
        if (!ctx->prepared) {
            int r;
            // prepareSafStream returns 0 while the decoder asks to continue, so this loop steps it
            // until Ready (1) or failure (-1).
            while ((r = prepareSafStream(ctx)) == 0) {
            }
            if (r < 0) return 0;
        }
        return runSafFrame(ctx, frame, index) > 0;
    }
    return 0;
}

// Both values come from the SAF decoder, so they are meaningful only for SAF streams.
const uint8_t* framePalette(const ImageDecodeContext* ctx, int* type) {
    *type = ctx->saf.paletteType;
    return ctx->saf.palette;
}
