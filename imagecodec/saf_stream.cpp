// The SAF decoder's block layer: file header, information sub-records, object bitmaps and their
// payloads, the frame table, and the states of the stream machine that read them.
#include <cstring>

#include "byte_cursor.h"
#include "saf_decoder.h"

namespace {

// Numbers of the stream machine's states as kept in d->state; stepMachine switches on them, and
// any value not listed here reaches its default case and fails the stream.
enum SafState {
    kStateStart = 0,
    kStateHeader = 2,
    kStateBlock = 3,
    kStateDispatch = 4,
    kStateInfoSize = 5,
    kStateInfo = 6,
    kStateObject = 7,
    kStatePayload = 8,
    kStateMask = 10,
    kStateSkip = 23,
    kStateSharedTable = 24,
    kStateExtraData = 26,
    kStateEnd = 29,
    kStateFrameSetUp = 21,
    kStateFrameStep = 22,
};

// Values of the type byte that opens every block; kStateDispatch picks the next state from it, and
// a type not listed here is skipped by its length.
enum SafBlockType {
    kBlockObject = 4,
    kBlockFrame = 6,
    kBlockInformation = 7,
    kBlockEnd = 8,
    kBlockSharedTable = 11,
    kBlockExtraData = 254,
};

// Asks the sink to copy length bytes at a stream offset into destination. It fails when either
// value does not fit the 32-bit request record, or when the sink answers anything but 1.
bool requestRead(SafDecoder* d, uint8_t* destination, uint64_t offset, uint64_t length) {
    if (offset > UINT32_MAX || length > UINT32_MAX) return false;
    SafReadRequest r = {destination, static_cast<uint32_t>(offset), static_cast<uint32_t>(length)};
    return d->sink(kSafEventRead, d, &r) == 1;
}

// Like requestRead, but the sink hands back a pointer to the bytes where they lie instead of
// copying them. A refused or oversized request gives nullptr, which every caller treats as
// failure.
const uint8_t* requestAddress(SafDecoder* d, uint64_t offset, uint64_t length) {
    const uint8_t* result = nullptr;
    if (offset > UINT32_MAX || length > UINT32_MAX) return nullptr;
    SafAddressRequest r = {&result, static_cast<uint32_t>(offset), static_cast<uint32_t>(length)};
    if (d->sink(kSafEventAddress, d, &r) != 1) return nullptr;
    return result;
}

// Sends an event whose answer is not used; nothing is sent while no sink is set, as after
// failStream has cleared it.
void raise(SafDecoder* d, int event, void* record) {
    if (d->sink) d->sink(event, d, record);
}

// The failure event, then the idle machine.
void failStream(SafDecoder* d) {
    // The sink is saved and cleared before it is called, so anything it does with d during the
    // failure event finds the machine idle and no longer busy.
    SafEventSink sink = d->sink;
    d->state = kStateStart;
    d->busy = false;
    d->sink = nullptr;
    if (sink) sink(kSafEventFailed, d, nullptr);
}

void startMachine(SafDecoder* d, SafEventSink sink, void* user, bool infoOnly) {
    // A run still in progress hears of its cancellation through its old sink before the new sink
    // takes its place.
    if (d->busy) raise(d, kSafEventCancelled, nullptr);
    // A new token makes runSafStream and seekSafFrame ignore any call that still carries the
    // earlier run's token.
    d->token += 4;
    d->busy = true;
    d->sink = sink;
    d->sinkUser = user;
    d->infoOnly = infoOnly;
    d->state = kStateStart;
    // The machine runs at once until its first pause, which comes after an information block or at
    // the end block, or until it fails.
    runSafStream(d, d->token);
}

// Walks the sub-records, each made of a type byte, a length byte and length bytes of body. The
// sizes are kept first so a second information block can be compared against them afterwards.
bool parseInformation(SafDecoder* d, const uint8_t* p, uint32_t n) {
    const uint32_t width = d->width, height = d->height, depth = d->depth;
    uint32_t i = 0;
    while (i < n) {
        if (n - i < 2) return false;
        const uint8_t* r = p + i;
        const uint32_t avail = n - i;
        uint32_t size = r[1] + 2u;
        // has() checks that the fields a record is about to read lie within what is left of the
        // block.
        auto has = [&](uint32_t bytes) { return bytes <= avail; };
        switch (r[0]) {
            case 1:
                if (!d->secondEncoding) {
                    if (!has(8)) return false;
                    // The first encoding stores one-byte sizes; the second stores big-endian
                    // 16-bit width and height with the depth after them.
                    d->width = r[2];
                    d->height = r[3];
                    d->depth = r[4];
                    d->transparency = r[7];
                } else {
                    if (!has(10)) return false;
                    d->width = loadBe16(r + 2);
                    d->height = loadBe16(r + 4);
                    d->depth = r[6];
                    d->transparency = r[9];
                }
                break;
            case 2: {
                if (!has(4)) return false;
                // Palette kind from bits 5 and 6 of the fourth byte: 1 carries a palette that is
                // copied in, 3 carries one that is stepped over, 2 builds a grey ramp and 0 does
                // nothing.
                uint8_t type = (r[3] >> 5) & 3;
                if (type == 1 || type == 3) {
                    if (!has(6)) return false;
                    uint32_t paletteBytes = loadBe16(r + 4);
                    if (!has(6 + paletteBytes)) return false;
                    if (type == 1) {
                        if (paletteBytes > sizeof d->palette) return false;
                        std::memcpy(d->palette, r + 6, paletteBytes);
                    }
                    // The palette follows a 16-bit count that the length byte does not cover. With
                    // a length byte of 4 and 768 palette bytes, the record is 4 + 4 + 768 = 776
                    // bytes.
                    size = r[1] + 4u + paletteBytes;
                } else if (type == 2) {
                    // Grey ramp: entry c holds c in each of its three bytes, so entry 200 becomes
                    // 200, 200, 200.
                    for (int c = 0; c < 256; ++c) std::memset(d->palette + 3 * c, c, 3);
                }
                d->paletteType = type;
                break;
            }
            case 3:
                if (!has(5)) return false;
                d->frameCount = r[2];
                break;
            case 9: {
                if (!has(3)) return false;
                // Key colours take 3 bytes each at depth 16 and 2 bytes otherwise. The count is
                // capped at 13 or 20, so at most 39 or 40 bytes are copied.
                const uint32_t entry = d->depth == 16 ? 3 : 2;
                const uint32_t most = d->depth == 16 ? 13 : 20;
                uint32_t count = r[2] < most ? r[2] : most;
                if (!has(3 + count * entry)) return false;
                std::memcpy(d->keys, r + 3, count * entry);
                d->keyCount = static_cast<uint8_t>(count);
                d->hasKeys = true;
                break;
            }
            case 10: {
                if (!has(4)) return false;
                // A nonzero delay fills every frame slot. Zero means a list of 16-bit delays
                // follows, one per frame, read only up to frameCount. So the list is read only
                // when a frame-count record came earlier in this walk or in an earlier block.
                uint32_t delay = loadBe16(r + 2);
                if (delay != 0) {
                    d->perFrameDelay = false;
                    for (int f = 0; f < kSafMaxFrames; ++f) d->delays[f] = delay;
                } else {
                    d->perFrameDelay = true;
                    for (uint32_t f = 0; f < d->frameCount && f < static_cast<uint32_t>(kSafMaxFrames); ++f) {
                        // Frame f's delay ends at byte 4 + 2(f + 1), so three frames need a record
                        // of at least 10 bytes.
                        if (!has(4 + 2 * (f + 1))) return false;
                        d->delays[f] = loadBe16(r + 4 + 2 * f);
                    }
                }
                break;
            }
            default:
                break;
        }
        // Every record must lie wholly inside the block; a record that runs past the end fails the
        // whole block.
        if (size > avail) return false;
        i += size;
    }
    // A later information block may not change what the frame buffers were sized by.
    if (d->haveInfo && (d->width != width || d->height != height || d->depth != depth)) return false;
    // The depth may not exceed the requested output bits, which info-only runs set to 16. With no
    // request the limit is the depth itself, and only the size checks apply.
    const uint32_t limit = d->outputBits ? d->outputBits : d->depth;
    if (d->depth > limit || d->width == 0 || d->height == 0 || d->width > kSafMaxSide || d->height > kSafMaxSide)
        return false;
    // haveInfo is set only after every check has passed, so later blocks are compared against
    // checked sizes.
    d->haveInfo = true;
    return true;
}

// Fills the record sent with kSafEventHeader from the parsed fields; keys and palette point into
// d's own arrays.
void buildHeaderRecord(SafDecoder* d) {
    SafHeaderRecord* h = &d->header;
    std::memset(h, 0, sizeof *h);
    h->width = d->width;
    h->height = d->height;
    h->depth = d->depth;
    h->keyCount = d->hasKeys ? d->keyCount : 0;
    h->keys = d->keys;
    h->transparency = d->transparency;
    h->frameCount = d->frameCount;
    for (int f = 0; f < kSafMaxHeaderDelays; ++f) h->delays[f] = d->delays[f];
    // A size is reported only for a carried palette (kind 1); a grey ramp reports 0 even though it
    // fills the palette.
    h->paletteSize = d->paletteType == 1 ? 256 : 0;
    h->palette = d->palette;
    // The receiver passes this token back to runSafStream and seekSafFrame to continue this run.
    h->token = d->token;
}

// Reads an object head from the block buffer into the table slot named by the low 7 bits of its
// first byte. It replaces any earlier object in that slot and makes this one current.
bool parseObjectHeader(SafDecoder* d) {
    const uint8_t* b = d->block;
    const uint32_t n = d->blockLength;
    SafObject o;
    std::memset(&o, 0, sizeof o);
    if (!d->secondEncoding) {
        if (n < 5) return false;
        o.width = b[1];
        o.height = b[2];
        o.kind = b[3];
        o.key = b[4];
    } else {
        if (n < 6) return false;
        o.width = loadBe16(b + 1);
        o.height = loadBe16(b + 3);
        o.kind = b[5];
        // The key field's width follows the depth: one byte at 8, two little-endian bytes at 16,
        // none at any other depth. An optional byte after it carries the mask flag in bit 0.
        uint32_t keyBytes = d->depth == 8 ? 1 : d->depth == 16 ? 2 : 0;
        if (n < 6 + keyBytes) return false;
        if (keyBytes == 1) o.key = b[6];
        if (keyBytes == 2) o.key = loadLe16(b + 6);
        if (n > 6 + keyBytes) o.hasMask = b[6 + keyBytes] & 1;
    }
    o.index = b[0] & 0x7F;
    o.flag = (b[0] & 0x80) != 0;
    if (o.width == 0 || o.height == 0) return false;
    // Packed objects are rows of pixels without gaps; a last partial byte is kept.
    uint64_t bytes = (static_cast<uint64_t>(o.width) * o.height * d->depth + 7) / 8;
    // This only checks that the object fits the arena's free part; finishSafObject reserves the
    // space once the payload has been decoded.
    if (d->arena == nullptr || bytes > d->arenaSize - d->arenaUsed) return false;
    o.byteSize = static_cast<uint32_t>(bytes);
    d->objects[o.index] = o;
    d->currentObject = o.index;
    return true;
}

// Paired-pixel codebook: entries of two 16-bit pixels picked by 10-bit numbers, three a word.
bool decodeCodebook(SafObject* o, const uint8_t* p, uint32_t length) {
    if (length < 2) return false;
    const uint32_t entries = loadLe16(p);
    const uint64_t table = 2 + 4ull * entries;
    // Each 10-bit number covers two pixels. For 5 x 3 = 15 pixels that is 8 numbers, packed into 3
    // little-endian words after a table of 4-byte entries.
    const uint64_t numbers = (static_cast<uint64_t>(o->width) * o->height + 1) / 2;
    const uint64_t words = (numbers + 2) / 3;
    if (table + 4 * words > length) return false;
    uint64_t written = 0;
    for (uint64_t n = 0; n < numbers; ++n) {
        const uint8_t* w = p + table + 4 * (n / 3);
        uint32_t word = static_cast<uint32_t>(w[0] | w[1] << 8 | w[2] << 16) | static_cast<uint32_t>(w[3]) << 24;
        // Number n lies in word n / 3 at shift 10·(n % 3); number 7, for example, is bits 10–19 of
        // word 2.
        uint32_t number = (word >> (10 * (n % 3))) & 0x3FF;
        // A number beyond the table fails instead of reading past it.
        if (number >= entries) return false;
        // An odd pixel count leaves only half of the last cell room in the object.
        uint64_t copy = o->byteSize - written < 4 ? o->byteSize - written : 4;
        std::memcpy(o->pixels + written, p + 2 + 4 * number, copy);
        written += copy;
    }
    return true;
}

bool inflateInto(SafDecoder* d, uint64_t offset, uint32_t length, uint8_t* out, uint32_t room) {
    const uint8_t* data = requestAddress(d, offset, length);
    if (!data) return false;
    // The output is zeroed first, so a payload that inflates short leaves zeros. Success needs the
    // inflater to report that it is done.
    std::memset(out, 0, room);
    size_t produced = 0;
    return inflatePayload(&d->inflater, data, length, out, room, &produced) == kInflateDone;
}

// Pixels whose mask bit is 0 take the object's key colour.
void applyObjectMask(SafDecoder* d, SafObject* o, const uint8_t* mask) {
    const uint64_t count = static_cast<uint64_t>(o->width) * o->height;
    for (uint64_t i = 0; i < count; ++i) {
        // Mask bits run from the most significant bit first: pixel i is bit 7 − i % 8 of byte i /
        // 8, so pixel 10 is bit 5 of byte 1.
        if ((mask[i >> 3] >> (7 - (i & 7))) & 1) continue;
        if (d->depth == 8) {
            o->pixels[i] = static_cast<uint8_t>(o->key);
        } else if (d->depth == 16) {
            // At depth 16 the key is stored low byte first; pixels at other depths are left as
            // decoded.
            o->pixels[2 * i] = static_cast<uint8_t>(o->key);
            o->pixels[2 * i + 1] = static_cast<uint8_t>(o->key >> 8);
        }
    }
}

// Accounts a finished object in the arena and goes on to its mask or the next block.
void finishSafObject(SafDecoder* d) {
    SafObject* o = &d->objects[d->currentObject];
    // The object's size is counted as used only now, so the next object's pixels start right after
    // this one.
    d->arenaUsed += o->byteSize;
    d->state = o->hasMask ? kStateMask : kStateBlock;
}

bool decodePayload(SafDecoder* d) {
    SafObject* o = &d->objects[d->currentObject];
    // The payload begins with its length: 32-bit in the second encoding, 16-bit in the first, both
    // big-endian.
    const uint32_t headerBytes = d->secondEncoding ? 4 : 2;
    if (!requestRead(d, d->block, d->position, headerBytes)) return false;
    d->payloadLength = d->secondEncoding ? loadBe32(d->block) : loadBe16(d->block);
    const uint64_t payload = static_cast<uint64_t>(d->position) + headerBytes;
    o->payloadPos = static_cast<uint32_t>(payload);
    // Pixels go at the arena's first free byte, where parseObjectHeader found room for byteSize.
    o->pixels = d->arena + d->arenaUsed;
    if (payload + d->payloadLength > UINT32_MAX) return false;
    // The position moves past the payload before it is decoded, so the next block is found no
    // matter how much the decoder consumes.
    d->position = static_cast<uint32_t>(payload + d->payloadLength);
    switch (o->kind) {
        case 0:
        case 16:
            return false;
        case 1:
            if (!inflateInto(d, payload, d->payloadLength, o->pixels, o->byteSize)) return false;
            break;
        case 3: {
            // JPEG and codebook payloads are 16-bit pixels; other depths have no room for them.
            if (d->depth != 16) return false;
            // The JPEG decoder's work area is the 4-byte aligned space after the object's pixels,
            // and it is not counted as used. With arenaUsed 100 and byteSize 30 it starts at 132.
            uint64_t workStart = (static_cast<uint64_t>(d->arenaUsed) + o->byteSize + 3) & ~3ull;
            if (workStart > d->arenaSize || d->arenaSize - workStart < mlsWorkBytes(o->width)) return false;
            const uint8_t* data = requestAddress(d, payload, d->payloadLength);
            if (!data || decodeMlsPayload(&d->jpegTables, data, d->payloadLength, o->pixels, o->width, o->height) != 0)
                return false;
            break;
        }
        case 4: {
            if (d->depth != 16) return false;
            const uint8_t* data = requestAddress(d, payload, d->payloadLength);
            if (!data || !decodeCodebook(o, data, d->payloadLength)) return false;
            break;
        }
        default:
            // The object is left without pixels and its arena space is not counted, so the next
            // object reuses that space.
            o->pixels = nullptr;  // an unknown payload gives the object no pixels
            d->state = kStateBlock;
            return true;
    }
    finishSafObject(d);
    return true;
}

bool decodeMask(SafDecoder* d) {
    SafObject* o = &d->objects[d->currentObject];
    if (!requestRead(d, d->block, d->position, 4)) return false;
    const uint32_t length = loadBe32(d->block);
    const uint64_t maskBytes = (static_cast<uint64_t>(o->width) * o->height + 7) / 8;
    // The mask is inflated into the last maskBytes of the arena, away from the objects that grow
    // from its start; it must stop strictly short of the used part.
    if (d->arenaUsed + maskBytes >= d->arenaSize) return false;
    uint8_t* mask = d->arena + d->arenaSize - maskBytes;
    if (!inflateInto(d, static_cast<uint64_t>(d->position) + 4, length, mask, static_cast<uint32_t>(maskBytes)))
        return false;
    applyObjectMask(d, o, mask);
    if (static_cast<uint64_t>(d->position) + 4 + length > UINT32_MAX) return false;
    // Steps over the 4-byte length and the compressed mask.
    d->position += 4 + length;
    d->state = kStateBlock;
    return true;
}

bool copyExtraData(SafDecoder* d) {
    // The first encoding only skips the body. The second reads a 16-bit big-endian size after the
    // body and copies that many bytes into the arena, 1024 at a time, keeping them as used.
    if (!d->secondEncoding) {
        d->position += d->blockLength;
        return true;
    }
    uint64_t at = static_cast<uint64_t>(d->position) + d->blockLength;
    if (!requestRead(d, d->block, at, 2)) return false;
    uint32_t size = loadBe16(d->block);
    if (d->arena == nullptr || size > d->arenaSize - d->arenaUsed) return false;
    at += 2;
    for (uint32_t done = 0; done < size;) {
        uint32_t piece = size - done < 1024 ? size - done : 1024;
        if (!requestRead(d, d->arena + d->arenaUsed + done, at + done, piece)) return false;
        done += piece;
    }
    d->arenaUsed += size;
    if (at + size > UINT32_MAX) return false;
    d->position = static_cast<uint32_t>(at + size);
    return true;
}

// Reads the current block's body into the block buffer, which it must fit.
bool readBody(SafDecoder* d) {
    return d->blockLength <= kSafBlockBytes && requestRead(d, d->block, d->position, d->blockLength);
}

// One pass of the machine from its current state; false on failure. Sets *pause when the
// machine has handed control back to the driver.
bool stepMachine(SafDecoder* d, bool* pause) {
    // Each case does one step and sets the next state; runSafStream calls again until a step
    // pauses or fails.
    switch (d->state) {
        case kStateStart:
            d->arenaUsed = 0;
            d->frameEntries = 0;
            // Header: "SAF" at bytes 0–2 and the version at byte 4, then the total length at byte
            // 5. The length is 16-bit in the first encoding, with blocks starting at 7, and 32-bit
            // otherwise, with blocks at 9.
            if (!requestRead(d, d->block, 0, 9)) return false;
            d->state = kStateHeader;
            return true;
        case kStateHeader: {
            if (std::memcmp(d->block, "SAF", 3) != 0) return false;
            d->version = d->block[4];
            // Versions 1 and 2 use the first encoding; any version whose high nibble is 1 uses the
            // second.
            if (d->version == 0x01 || d->version == 0x02) {
                d->secondEncoding = false;
                d->totalLength = loadBe16(d->block + 5);
                d->position = 7;
            } else if ((d->version & 0xF0) == 0x10) {
                d->secondEncoding = true;
                d->totalLength = loadBe32(d->block + 5);
                d->position = 9;
            } else {
                return false;
            }
            d->state = kStateBlock;
            return true;
        }
        case kStateBlock:
            // Block head: a type byte, then the body length as 16-bit big-endian.
            if (!requestRead(d, d->block, d->position, 3)) return false;
            d->blockStart = d->position;
            d->blockType = d->block[0];
            d->blockLength = loadBe16(d->block + 1);
            d->position += 3;
            d->state = kStateDispatch;
            return true;
        case kStateDispatch:
            switch (d->blockType) {
                case kBlockObject:
                    // Objects need the stream's depth, which the information block gives.
                    if (!d->haveInfo || !readBody(d)) return false;
                    d->state = kStateObject;
                    return true;
                case kBlockFrame:
                    // A frame block is only recorded here, by its offset and by its length
                    // including the 3-byte head, so seekSafFrame can reread it whole into the
                    // block buffer. Blocks beyond kSafMaxFrames are passed over without being
                    // recorded.
                    if (!d->haveInfo || d->blockLength + 3u > kSafBlockBytes || !readBody(d)) return false;
                    if (d->frameEntries < static_cast<uint32_t>(kSafMaxFrames))
                        d->frames[d->frameEntries++] = {d->blockStart, d->blockLength + 3u};
                    d->position += d->blockLength;
                    d->state = kStateBlock;
                    return true;
                case kBlockInformation:
                    // The body begins with the 16-bit size of a region after the body.
                    // kStateInfoSize reads that region, and the records are parsed from it.
                    if (d->blockLength < 2 || !readBody(d)) return false;
                    d->state = kStateInfoSize;
                    return true;
                case kBlockEnd:
                    d->state = kStateEnd;
                    return true;
                case kBlockSharedTable:
                    if (!readBody(d)) return false;
                    d->state = kStateSharedTable;
                    return true;
                case kBlockExtraData:
                    if (!readBody(d)) return false;
                    d->state = kStateExtraData;
                    return true;
                default:
                    // An unknown block is skipped only if it starts before the header's total
                    // length; one at or past that length fails the stream.
                    if (d->blockStart >= d->totalLength) return false;
                    d->skipLeft = d->blockLength;
                    d->state = kStateSkip;
                    return true;
            }
        case kStateInfoSize: {
            // For example, a 2-byte body at position 20 giving size 40 puts the records at 22–61,
            // and the next block at 62.
            uint32_t size = loadBe16(d->block);
            if (size > kSafBlockBytes) return false;
            uint64_t at = static_cast<uint64_t>(d->position) + d->blockLength;
            if (!requestRead(d, d->block, at, size)) return false;
            d->position = static_cast<uint32_t>(at + size);
            d->blockLength = size;
            d->state = kStateInfo;
            return true;
        }
        case kStateInfo:
            if (!parseInformation(d, d->block, d->blockLength)) return false;
            buildHeaderRecord(d);
            d->state = kStateBlock;
            raise(d, kSafEventHeader, &d->header);
            // The machine pauses after every information block. In info-only runs it also stops
            // being busy, so later calls to runSafStream return at once.
            if (d->infoOnly) d->busy = false;
            *pause = true;
            return true;
        case kStateObject:
            if (!parseObjectHeader(d)) return false;
            // Steps past the object head to the payload length that follows it.
            d->position += d->blockLength;
            d->state = kStatePayload;
            return true;
        case kStatePayload:
            return decodePayload(d);
        case kStateMask:
            return decodeMask(d);
        case kStateSkip: {
            // Skips in reads of up to 2048 bytes, one step each, so a 5000-byte block takes three
            // steps.
            uint32_t piece = d->skipLeft < 2048 ? d->skipLeft : 2048;
            if (piece > 0 && !requestRead(d, d->block, d->position, piece)) return false;
            d->position += piece;
            d->skipLeft -= piece;
            if (d->skipLeft == 0) d->state = kStateBlock;
            return true;
        }
        case kStateSharedTable:
            // The shared table is fed to the same inflater state that inflateInto later uses for
            // payloads.
            if (inflateFrame(&d->inflater, d->block, d->blockLength) != kInflateDone) return false;
            d->position += d->blockLength;
            d->state = kStateBlock;
            return true;
        case kStateExtraData:
            if (!copyExtraData(d)) return false;
            d->state = kStateBlock;
            return true;
        case kStateEnd: {
            // The end pauses with a Ready event. The machine stays busy in kStateEnd until
            // seekSafFrame moves it on.
            SafContinuation c = {d->token};
            raise(d, kSafEventReady, &c);
            *pause = true;
            return true;
        }
        case kStateFrameSetUp:
            if (prepareSafFrame(d) < 0) return false;
            d->state = kStateFrameStep;
            return true;
        case kStateFrameStep: {
            // decodeSafFrame returns a negative number on failure, 0 when the frame is finished
            // and a positive number when more work is left. Every outcome pauses, so the positive
            // case needs the driver to call runSafStream with the token.
            int r = decodeSafFrame(d);
            if (r < 0) return false;
            if (r == 0) {
                SafFrameDone done;
                done.size = static_cast<uint32_t>(safFrameBytes(d));
                done.pixels = d->frameBuffer;
                // Frames beyond the delay table report 0.
                done.delay = d->frameIndex < static_cast<uint32_t>(kSafMaxFrames) ? d->delays[d->frameIndex] : 0;
                done.last = d->frameIndex + 1 == d->frameCount;
                raise(d, kSafEventFrameDone, &done);
            } else {
                SafContinuation c = {d->token};
                raise(d, kSafEventContinue, &c);
            }
            *pause = true;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace

// Rounds up once per frame, not per row: 3 x 3 pixels at 1 bit is 9 bits, giving 2 bytes.
uint64_t safFrameBytes(const SafDecoder* d) {
    const uint32_t bits = d->outputBits ? d->outputBits : d->depth;
    return (static_cast<uint64_t>(d->width) * d->height * bits + 7) / 8;
}

// Clears all state except the token; each size is zeroed when its pointer is null.
void resetSafDecoder(SafDecoder* d, uint8_t* arena, uint32_t arenaSize, uint8_t* blendLayer, uint32_t blendLayerSize) {
    uint32_t token = d->token;
    std::memset(d, 0, sizeof *d);
    d->token = token;  // keeps requests of an earlier run from matching the new one
    d->arena = arena;
    d->arenaSize = arena ? arenaSize : 0;
    d->blendLayer = blendLayer;
    d->blendLayerSize = blendLayer ? blendLayerSize : 0;
    resetInflater(&d->inflater);
}

void startSafStream(SafDecoder* d, SafEventSink sink, void* user) { startMachine(d, sink, user, false); }

void startSafStreamInfo(SafDecoder* d, SafEventSink sink, void* user) {
    // Fixing the output at 16 bits makes parseInformation reject depths above 16.
    d->outputBits = 16;
    startMachine(d, sink, user, true);
}

// A stale token or an idle decoder is ignored; otherwise the machine steps until a step pauses or
// fails.
void runSafStream(SafDecoder* d, uint32_t token) {
    if (token != d->token || !d->busy) return;
    bool pause = false;
    while (!pause) {
        if (!stepMachine(d, &pause)) {
            failStream(d);
            return;
        }
    }
}

// Sets the frame index and target buffer, places the work planes for packed depths, rereads the
// recorded frame block and runs from kStateFrameSetUp.
void seekSafFrame(SafDecoder* d, uint32_t index, uint8_t* pixels, uint32_t token) {
    if (token != d->token || !d->busy) return;
    // Only frames with a recorded frame block can be drawn.
    if (index >= d->frameCount || index >= d->frameEntries || pixels == nullptr) {
        failStream(d);
        return;
    }
    if (d->depth < 8) {
        // Packed frames place their two work planes in the arena's free part, anew for every
        // frame; the arena's used count stays.
        const uint64_t area = static_cast<uint64_t>(d->width) * d->height;
        // For 16 x 16 at depth 1: area 256, room 64 + 8 = 72. Plane A sits at arenaUsed rounded
        // up, plane B 32 bytes later, and each plane is 32 bytes.
        const uint64_t room = (d->depth == 1 ? area / 4 : area / 2) + 8;
        const uint64_t planeBytes = (area * d->depth + 7) / 8;
        const uint64_t a = (static_cast<uint64_t>(d->arenaUsed) + 3) & ~3ull;
        const uint64_t b = (static_cast<uint64_t>(d->arenaUsed) + (d->depth == 1 ? area / 8 : area / 4) + 3) & ~3ull;
        // (4-bit frames check the room but never combine, so their planes may overlap.)
        if (d->arena == nullptr || room > d->arenaSize - d->arenaUsed ||
            (d->depth < 4 && (b + planeBytes > d->arenaSize || a + planeBytes > b))) {
            failStream(d);
            return;
        }
        d->planeA = d->arena + a;
        d->planeB = d->arena + b;
    }
    d->frameIndex = index;
    d->frameBuffer = pixels;
    const SafFrameEntry& e = d->frames[index];
    // The recorded length was checked against the block buffer when the frame block was
    // dispatched.
    if (!requestRead(d, d->block, e.offset, e.length)) {
        failStream(d);
        return;
    }
    // blockLength now counts the 3-byte head and the body of the frame block.
    d->blockLength = e.length;
    d->state = kStateFrameSetUp;
    runSafStream(d, token);
}
