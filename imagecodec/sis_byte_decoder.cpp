// Decoder of byte-aligned SIS streams: 2-bit objects coded as Gray bit planes with an adaptive
// run-length coder, reused and patched by reference objects, placed on layered frames.
#include "sis_byte_decoder.h"

#include <cstring>

#include "byte_cursor.h"

namespace {

using Canvas2 = SisCanvas<2>;

// One placement parsed from a frame record. Flag bits 7 and 6 have already given x and y their
// signs, so each lies in -255..255. Bit 3 asks for a quarter turn, bit 4 for a vertical flip and
// bit 5 for a horizontal flip when decodeSisByteFrame draws the placement.
struct SisFramePlacement {
    uint8_t object;
    uint8_t layer;
    uint8_t flags;
    int x;
    int y;
};

// Flag bit 5 means a background byte follows. Flag bit 7 reverses how the header's invertFlag is
// read. count is refused above kSisMaxPlacements, so placements never overflows.
struct SisFrameRecord {
    uint8_t flags;
    uint8_t background;
    uint8_t count;
    SisFramePlacement placements[kSisMaxPlacements];
};

// Rows are row-major with stride bytes a row and four pixels a byte, leftmost in the top bits. For
// example x = 5 reads byte 1 shifted right by 4. Plane 0 is the pixel's high bit.
unsigned planeBit(const uint8_t* rows, int stride, int x, int y, int plane) {
    unsigned pixel = (rows[static_cast<size_t>(y) * stride + x / 4] >> (6 - 2 * (x & 3))) & 3u;
    return plane == 0 ? pixel >> 1 : pixel & 1u;
}

// Changes only this plane's bit of the pixel. Plane 1 is decoded into the same bytes after plane
// 0, so plane 0's bits must survive.
void putPlaneBit(uint8_t* rows, int stride, int x, int y, int plane, unsigned bit) {
    uint8_t& b = rows[static_cast<size_t>(y) * stride + x / 4];
    unsigned mask = (plane == 0 ? 2u : 1u) << (6 - 2 * (x & 3));
    b = static_cast<uint8_t>(bit ? (b | mask) : (b & ~mask));
}

// Runs after a mismatch. It first shortens the context's runs by lowering k. A context already at
// k = 0 flips its predicted bit instead.
void adaptContext(SisPlaneState* s, unsigned c) {
    if (s->k[c] > 0)
        --s->k[c];
    else
        s->predicted[c] ^= 1u;
}

// Ends a run of matches: a run that ran out without a pending mismatch widens the context's runs.
unsigned outputMatch(SisPlaneState* s, unsigned c, unsigned k) {
    // run and pending are indexed by k, not by context, so contexts with equal k share one run. k
    // stops at 15 because both arrays have 16 entries.
    if (--s->run[k] == 0 && !s->pending[k] && s->k[c] < 15) ++s->k[c];
    return s->predicted[c];
}

// Emits the inverse of the prediction and clears pending, so the next pixel with this k reads a
// fresh code.
unsigned outputMismatch(SisPlaneState* s, unsigned c, unsigned k) {
    unsigned bit = s->predicted[c] ^ 1u;
    adaptContext(s, c);
    s->pending[k] = false;
    return bit;
}

// A 0 flag means 2^k matches with no mismatch. A 1 flag is followed by k bits giving the matches
// before a mismatch. With k = 3, the code "0" gives 8 matches and "1 010" gives 2 matches and then
// a mismatch. Every 32 codes all leftover runs are dropped before the next code is read.
bool readRunLength(MsbBitReader* r, SisPlaneState* s, unsigned k) {
    if (s->codesRead == 32) {
        std::memset(s->run, 0, sizeof s->run);
        std::memset(s->pending, 0, sizeof s->pending);
        s->codesRead = 0;
    }
    ++s->codesRead;
    uint32_t flag, value = 0;
    if (!readBits(r, 1, &flag)) return false;
    if (!flag) {
        s->run[k] = 1u << k;
        return true;
    }
    if (k > 0 && !readBits(r, k, &value)) return false;
    s->run[k] = value;
    s->pending[k] = true;
    return true;
}

// Order matters: remaining matches for this k are used up first, then a pending mismatch, and only
// then is a new code read.
bool decodePlanePixel(MsbBitReader* r, SisPlaneState* s, unsigned c, unsigned* bit) {
    unsigned k = s->k[c];
    if (s->run[k] != 0) {
        *bit = outputMatch(s, c, k);
        return true;
    }
    if (s->pending[k]) {
        *bit = outputMismatch(s, c, k);
        return true;
    }
    if (!readRunLength(r, s, k)) return false;
    *bit = s->run[k] == 0 ? outputMismatch(s, c, k) : outputMatch(s, c, k);
    return true;
}

// Both planes of a width x height bitmap into 2-bit rows, Gray code undone.
bool decodeBitmap(MsbBitReader* r, uint8_t* rows, int w, int h) {
    // The rows must start at zero, because putPlaneBit leaves the other plane's bit as it is and
    // the contexts read neighbours. w is a multiple of 8, so w / 4 is exact.
    std::memset(rows, 0, static_cast<size_t>(w / 4) * h);
    if (!decodePlane(r, rows, w, h, 0) || !decodePlane(r, rows, w, h, 1)) return false;
    // Undoes the Gray code by XORing each pixel's low bit with its high bit. For example 11
    // becomes 10, 10 becomes 11, and 01 stays 01.
    for (size_t i = 0, n = static_cast<size_t>(w / 4) * h; i < n; ++i) {
        uint8_t b = rows[i];
        rows[i] = static_cast<uint8_t>(b ^ ((b >> 1) & 0x55));
    }
    return true;
}

// Converts row-major 2-bit rows with stride w / 4 into the canvas's column-major layout at (x0,
// y0).
void copyRowsToCanvas(uint8_t* canvas, const uint8_t* rows, int x0, int y0, int w, int h) {
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Canvas2::put(canvas, x0 + x, y0 + y, (rows[static_cast<size_t>(y) * (w / 4) + x / 4] >> (6 - 2 * (x & 3))) & 3u);
}

// Comparing against the space left, rather than adding first, cannot overflow. Space is only
// handed out in order; readSisObjects resets cacheUsed to 0.
bool cacheReserve(SisByteDecoder* d, uint32_t bytes, uint32_t* offset) {
    if (bytes > kSisCacheBytes - d->cacheUsed) return false;
    *offset = d->cacheUsed;
    d->cacheUsed += bytes;
    return true;
}

// A 2 x 3 block object is 16 x 24 pixels, which takes 96 bytes. A cached object is copied back
// without decoding.
bool buildPlainObject(SisByteDecoder* d, SisObject* o) {
    const int w = o->widthBlocks * 8, h = o->heightBlocks * 8;
    const uint32_t bytes = static_cast<uint32_t>(w / 4 * h);
    if (o->cached) {
        copyRowsToCanvas(d->objectCanvas, d->cache + o->cacheOffset, 0, 0, w, h);
        return true;
    }
    // Streams of another depth or coding leave the object canvas blank but still succeed.
    if (d->depth != 2 || d->objectCoding != 1) return true;
    MsbBitReader r;
    initBitReader(&r, d->stream + o->dataPos, o->dataLength);
    if (!decodeBitmap(&r, d->objectRows, w, h)) return false;
    if (o->cacheable) {
        // When the cache is full the whole build fails, not just the caching.
        if (!cacheReserve(d, bytes, &o->cacheOffset)) return false;
        std::memcpy(d->cache + o->cacheOffset, d->objectRows, bytes);
        o->cached = true;
    }
    copyRowsToCanvas(d->objectCanvas, d->objectRows, 0, 0, w, h);
    return true;
}

// Band rectangle of blocks first .. last over an object widthBlocks wide.
bool bandRect(unsigned first, unsigned last, const SisObject& o, int* x, int* y, int* w, int* h) {
    unsigned wb = o.widthBlocks;
    // Refuses a reversed range, a block past the object, or a first column to the right of the
    // last one. With wb = 4, first 5 and last 10 give x = 8, y = 8 and a 16 x 16 rectangle.
    if (first > last || last >= wb * o.heightBlocks || first % wb > last % wb) return false;
    *x = static_cast<int>(first % wb) * 8;
    *y = static_cast<int>(first / wb) * 8;
    *w = static_cast<int>(last % wb - first % wb + 1) * 8;
    *h = static_cast<int>(last / wb - first / wb + 1) * 8;
    return true;
}

// Patches band rectangles onto the object canvas, which already holds the base. A cache entry is
// the first and last block numbers followed by the band's rows.
bool applyObjectBands(SisByteDecoder* d, SisObject* o) {
    int x, y, w, h;
    if (o->cached) {
        uint32_t at = o->cacheOffset;
        for (unsigned b = 0; b < o->bandCount; ++b) {
            const uint8_t* entry = d->cache + at;
            if (!bandRect(entry[0], entry[1], *o, &x, &y, &w, &h)) return false;
            copyRowsToCanvas(d->objectCanvas, entry + 2, x, y, w, h);
            // Advances by the span's reserved size, 16 bytes a block number. For first 5 and last
            // 10 that is 2 + 6 * 16 = 98 bytes, while the rectangle itself needs only 64.
            at += 2 + (entry[1] - entry[0] + 1u) * 16u;
        }
        return true;
    }
    if (d->depth != 2 || d->objectCoding != 1) return true;
    MsbBitReader r;
    initBitReader(&r, d->stream + o->bandPos, o->bandLength);
    uint32_t start = d->cacheUsed;
    for (unsigned b = 0; b < o->bandCount; ++b) {
        uint32_t first, last, offset = 0;
        // Each band starts on a byte boundary of the band data.
        alignToByte(&r);
        if (!readBits(&r, 8, &first) || !readBits(&r, 8, &last)) return false;
        if (!bandRect(first, last, *o, &x, &y, &w, &h)) return false;
        if (!decodeBitmap(&r, d->objectRows, w, h)) return false;
        if (o->cacheable) {
            // Counted as its block-number span, which is never less than the rectangle.
            if (!cacheReserve(d, 2 + (last - first + 1) * 16, &offset)) return false;
            d->cache[offset] = static_cast<uint8_t>(first);
            d->cache[offset + 1] = static_cast<uint8_t>(last);
            std::memcpy(d->cache + offset + 2, d->objectRows, static_cast<size_t>(w / 4) * h);
        }
        copyRowsToCanvas(d->objectCanvas, d->objectRows, x, y, w, h);
    }
    // The entries reserved in the loop above lie contiguously from start, so the cached replay
    // walks them in the same order.
    if (o->cacheable) {
        o->cached = true;
        o->cacheOffset = start;
    }
    return true;
}

// The object's bitmap in the object canvas: its plain root, then the bands of the chain down to it.
bool buildObject(SisByteDecoder* d, unsigned number) {
    unsigned chain[kSisMaxObjects + 1];
    unsigned n = 0;
    // Each reference names a lower number, so the walk ends at a plain object within
    // kSisMaxObjects steps.
    for (unsigned o = number; d->objects[o].isReference; o = d->objects[o].reference) chain[n++] = o;
    unsigned root = n ? d->objects[chain[n - 1]].reference : number;
    if (!buildPlainObject(d, &d->objects[root])) return false;
    // The chain is applied from the reference nearest the root down to the requested object, so
    // later patches overwrite earlier ones.
    while (n > 0) {
        SisObject* o = &d->objects[chain[--n]];
        if (o->ownData && !applyObjectBands(d, o)) return false;
    }
    return true;
}

// A placement is five bytes (object, layer, flags, x, y) plus one extra skipped byte for each of
// flag bits 2 and 1. end receives the position just past the record.
bool readSisFrameRecord(const SisByteDecoder* d, size_t pos, SisFrameRecord* rec, size_t* end) {
    ByteCursor c(d->stream, d->length, pos);
    rec->flags = c.u8();
    rec->background = (rec->flags & 0x20) ? c.u8() : 0;
    rec->count = c.u8();
    if (!c.ok || rec->count > kSisMaxPlacements) return false;
    for (unsigned i = 0; i < rec->count; ++i) {
        SisFramePlacement& p = rec->placements[i];
        p.object = c.u8();
        p.layer = c.u8();
        p.flags = c.u8();
        uint8_t x = c.u8(), y = c.u8();
        p.x = (p.flags & 0x80) ? -x : x;
        p.y = (p.flags & 0x40) ? -y : y;
        c.skip(((p.flags >> 2) & 1u) + ((p.flags >> 1) & 1u));
        // Object numbers are 1-based and must name an object that was read.
        if (p.object == 0 || p.object > d->objectCount) return false;
    }
    if (end) *end = c.pos;
    return c.ok;
}

bool readSisObject(ByteCursor* c, SisByteDecoder* d, unsigned number) {
    SisObject* o = &d->objects[number];
    // Clearing the object also drops any cached state left from an earlier readSisObjects call.
    std::memset(o, 0, sizeof *o);
    o->cacheable = (c->u8() & 0x80) != 0;
    uint8_t b = c->u8();
    // Bit 7 of the second byte marks a reference whose low seven bits give the object it builds
    // on.
    if (b & 0x80) {
        unsigned ref = b & 0x7Fu;
        // Only earlier objects can be built on, which also keeps every chain finite.
        if (ref == 0 || ref >= number) return false;
        const SisObject& base = d->objects[ref];
        o->isReference = true;
        o->reference = static_cast<uint8_t>(ref);
        o->mode = base.mode;
        o->widthBlocks = base.widthBlocks;
        o->heightBlocks = base.heightBlocks;
        o->dataPos = base.dataPos;
        o->dataLength = base.dataLength;
        // Bit 7 of the next byte says the reference carries its own bands: a big-endian count and
        // length, then the band data.
        if (c->u8() & 0x80) {
            o->ownData = true;
            o->bandCount = c->be16();
            o->bandLength = c->be16();
            o->bandPos = c->pos;
            c->skip(o->bandLength);
        }
        return c->ok;
    }
    o->mode = (b >> 4) & 7u;
    // Modes 2 and above carry one extra byte, which is skipped.
    if (o->mode >= 2) c->skip(1);
    o->widthBlocks = c->u8();
    o->heightBlocks = c->u8();
    o->dataLength = c->be16();
    o->dataPos = c->pos;
    c->skip(o->dataLength);
    // The canvases hold 16 x 16 blocks.
    if (o->widthBlocks == 0 || o->heightBlocks == 0 || o->widthBlocks > 16 || o->heightBlocks > 16) return false;
    return c->ok;
}

void fillBackground(uint8_t* frame, size_t bytes, uint8_t code) {
    // Each entry repeats one 2-bit value across all four pixels of a byte, for example code 2
    // gives 0xAA. A code of 4 or more leaves the frame untouched.
    static const uint8_t kLevels[4] = {0x00, 0x55, 0xAA, 0xFF};
    if (code < 4) std::memset(frame, kLevels[code], bytes);
}

}  // namespace

bool decodePlane(MsbBitReader* r, uint8_t* rows, int w, int h, int plane) {
    SisPlaneState s;
    std::memset(&s, 0, sizeof s);
    const int stride = w / 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned c;
            // The context is up to three already-decoded neighbours in this plane: up-left in bit
            // 2, up in bit 1 and left in bit 0. Missing neighbours on the top row and left column
            // count as 0.
            if (y == 0)
                c = x == 0 ? 0 : planeBit(rows, stride, x - 1, y, plane);
            else if (x == 0)
                c = planeBit(rows, stride, x, y - 1, plane) << 1;
            else
                c = planeBit(rows, stride, x - 1, y - 1, plane) << 2 | planeBit(rows, stride, x, y - 1, plane) << 1 |
                    planeBit(rows, stride, x - 1, y, plane);
            unsigned bit;
            if (!decodePlanePixel(r, &s, c, &bit)) return false;
            putPlaneBit(rows, stride, x, y, plane, bit);
        }
    return true;
}

bool readSisByteHeader(SisByteDecoder* d, const uint8_t* stream, size_t length, StreamInfo* info, size_t* end) {
    if (length < 4 || std::memcmp(stream, "SIS", 3) != 0) return false;
    // The top five bits of byte 3 choose the kind.
    unsigned kind = stream[3] >> 3;
    if (kind != 0 && kind != 29 && kind != 30) return false;
    ByteCursor c(stream, length, 6);
    uint8_t w = c.u8(), h = c.u8();
    // 0 means 256. Other values are rounded down to a multiple of 8, so 79 becomes 72 and values
    // below 8 become 0, which is refused below.
    d->width = w == 0 ? 256u : (w >> 3) * 8u;
    d->height = h == 0 ? 256u : (h >> 3) * 8u;
    d->invertFlag = c.u8();
    d->frameCount = c.u8();
    c.skip(2);
    uint8_t delay = c.u8();
    // Bit 7 means a table of frameCount one-byte delays follows. Otherwise every frame uses the
    // header's delay.
    bool perFrame = delay & 0x80;
    const uint8_t* delays = c.data + c.pos;
    if (perFrame) c.skip(d->frameCount);
    d->layerCount = c.u8();
    uint8_t flags = c.u8();
    (void)flags;  // bit 7 marks transparency, which nothing uses
    d->depth = c.u8();
    d->objectCoding = c.u8();
    d->objectCount = c.u8();
    if (!c.ok || d->frameCount == 0 || d->width == 0 || d->height == 0) return false;
    d->stream = stream;
    d->length = length;
    if (info) {
        info->frameCount = d->frameCount;
        info->width = d->width;
        info->height = d->height;
        info->depth = d->depth;
        info->perFrameDelay = perFrame;
        for (unsigned i = 0; i < d->frameCount && i < kMaxStreamFrames; ++i)
            info->delays[i] = perFrame ? delays[i] : delay;
    }
    if (end) *end = c.pos;
    return true;
}

// The caller owns objectRows and cache. The frame records are scanned once here so that
// decodeSisByteFrame can jump straight to any frame.
bool readSisObjects(SisByteDecoder* d, const uint8_t* stream, size_t length, uint8_t* objectRows,
                    size_t objectRowsSize, uint8_t* cache) {
    size_t pos;
    if (!readSisByteHeader(d, stream, length, nullptr, &pos)) return false;
    if (d->frameCount > kSisMaxByteFrames || d->objectCount > kSisMaxObjects) return false;
    d->objectRows = objectRows;
    d->objectRowsSize = objectRowsSize;
    d->cache = cache;
    d->cacheUsed = 0;
    ByteCursor c(stream, length, pos);
    for (unsigned i = 1; i <= d->objectCount; ++i)
        if (!readSisObject(&c, d, i)) return false;
    pos = c.pos;
    SisFrameRecord rec;
    for (unsigned f = 0; f < d->frameCount; ++f) {
        d->frameStart[f] = pos;
        if (!readSisFrameRecord(d, pos, &rec, &pos)) return false;
    }
    return true;
}

bool decodeSisByteFrame(SisByteDecoder* d, uint8_t* frame, unsigned index) {
    if (index >= d->frameCount) return false;
    SisFrameRecord rec;
    if (!readSisFrameRecord(d, d->frameStart[index], &rec, nullptr)) return false;
    const int fw = static_cast<int>(d->width), fh = static_cast<int>(d->height);
    const size_t frameBytes = static_cast<size_t>(fw / 4) * fh;
    // Other depths succeed without touching frame.
    if (d->depth != 2) return true;  // only 2-bit streams carry pictures
    fillBackground(frame, frameBytes, rec.background);
    // Layers are drawn in rising order, so higher layers cover lower ones. Each placement rebuilds
    // its object from cleared canvases.
    for (unsigned layer = 0; layer < d->layerCount; ++layer) {
        for (unsigned i = 0; i < rec.count; ++i) {
            const SisFramePlacement& p = rec.placements[i];
            if (p.layer != layer) continue;
            std::memset(d->objectCanvas, 0, kSisCanvasBytes);
            std::memset(d->workCanvas, 0, kSisCanvasBytes);
            if (!buildObject(d, p.object)) return false;
            const SisObject& o = d->objects[p.object];
            int w = o.widthBlocks * 8, h = o.heightBlocks * 8;
            if (p.flags & 0x08) {
                // With maxWidth h and maxHeight w, the turned sprite is h x w, so the sizes are
                // swapped.
                rotateSisCanvas<2>(d->objectCanvas, d->workCanvas, w, h, w);
                int t = w;
                w = h;
                h = t;
            }
            // Always runs, even without flip flags, because it is the step that copies the object
            // canvas into workCanvas for drawing.
            flipSisCanvas<2>(d->objectCanvas, d->workCanvas, w, h, p.flags & 0x10, p.flags & 0x20);
            if (layer == 0) {
                drawSisCanvas<2>(d->workCanvas, nullptr, SisDrawMode::kCopy, frame, fw, fh, p.x, p.y, w, h);
            } else if (o.mode == 0) {
                buildSisSilhouette<2>(d->workCanvas, d->maskCanvas, w, h);
                drawSisCanvas<2>(d->workCanvas, d->maskCanvas, SisDrawMode::kMasked, frame, fw, fh, p.x, p.y, w, h);
            } else {
                drawSisCanvas<2>(d->workCanvas, nullptr, SisDrawMode::kCopy, frame, fw, fh, p.x, p.y, w, h);
            }
        }
    }
    // The frame is inverted when flag bit 7 is clear and invertFlag is 1, or when the bit is set
    // and invertFlag is 0. Any other invertFlag value never inverts.
    bool invert = (rec.flags & 0x80) ? d->invertFlag == 0 : d->invertFlag == 1;
    if (invert)
        for (size_t i = 0; i < frameBytes; ++i) frame[i] = static_cast<uint8_t>(~frame[i]);
    return true;
}
