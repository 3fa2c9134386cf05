// Decoder of bit-packed SIS streams: monochrome sprites of 8x8 blocks placed on layered frames.
#include "sis_bit_decoder.h"

#include <cstring>

#include "zigzag_order.h"


namespace {

struct RunCode {
    uint16_t bits;
    uint8_t length;
    uint8_t run;
};

constexpr RunCode code(const char* s, int run) {
    uint16_t v = 0;
    uint8_t n = 0;
    for (; s[n]; ++n) v = static_cast<uint16_t>((v << 1) | (s[n] == '1'));
    return RunCode{v, n, static_cast<uint8_t>(run)};
}

// Fax white terminating codes 0-63 and the make-up code for 64.
constexpr RunCode kWhiteCodes[] = {
    code("00110101", 0),  code("000111", 1),    code("0111", 2),      code("1000", 3),
    code("1011", 4),      code("1100", 5),      code("1110", 6),      code("1111", 7),
    code("10011", 8),     code("10100", 9),     code("00111", 10),    code("01000", 11),
    code("001000", 12),   code("000011", 13),   code("110100", 14),   code("110101", 15),
    code("101010", 16),   code("101011", 17),   code("0100111", 18),  code("0001100", 19),
    code("0001000", 20),  code("0010111", 21),  code("0000011", 22),  code("0000100", 23),
    code("0101000", 24),  code("0101011", 25),  code("0010011", 26),  code("0100100", 27),
    code("0011000", 28),  code("00000010", 29), code("00000011", 30), code("00011010", 31),
    code("00011011", 32), code("00010010", 33), code("00010011", 34), code("00010100", 35),
    code("00010101", 36), code("00010110", 37), code("00010111", 38), code("00101000", 39),
    code("00101001", 40), code("00101010", 41), code("00101011", 42), code("00101100", 43),
    code("00101101", 44), code("00000100", 45), code("00000101", 46), code("00001010", 47),
    code("00001011", 48), code("01010010", 49), code("01010011", 50), code("01010100", 51),
    code("01010101", 52), code("00100100", 53), code("00100101", 54), code("01011000", 55),
    code("01011001", 56), code("01011010", 57), code("01011011", 58), code("01001010", 59),
    code("01001011", 60), code("00110010", 61), code("00110011", 62), code("00110100", 63),
    code("11011", 64),
};

// Fax black codes for 1-63 and 64, with this format's own codes for 14, 17-21 and 64 (black 0
// has no code).
constexpr RunCode kBlackCodes[] = {
    code("010", 1),           code("11", 2),            code("10", 3),            code("011", 4),
    code("0011", 5),          code("0010", 6),          code("00011", 7),         code("000101", 8),
    code("000100", 9),        code("0000100", 10),      code("0000101", 11),      code("0000111", 12),
    code("00000100", 13),     code("00000001", 14),     code("000011000", 15),    code("0000010111", 16),
    code("0000001000", 17),   code("00001100111", 18),  code("00001101000", 19),  code("00001101100", 20),
    code("00001101110", 21),  code("00000110111", 22),  code("00000101000", 23),  code("00000010111", 24),
    code("00000011000", 25),  code("000011001010", 26), code("000011001011", 27), code("000011001100", 28),
    code("000011001101", 29), code("000001101000", 30), code("000001101001", 31), code("000001101010", 32),
    code("000001101011", 33), code("000011010010", 34), code("000011010011", 35), code("000011010100", 36),
    code("000011010101", 37), code("000011010110", 38), code("000011010111", 39), code("000001101100", 40),
    code("000001101101", 41), code("000011011010", 42), code("000011011011", 43), code("000001010100", 44),
    code("000001010101", 45), code("000001010110", 46), code("000001010111", 47), code("000001100100", 48),
    code("000001100101", 49), code("000001010010", 50), code("000001010011", 51), code("000000100100", 52),
    code("000000110111", 53), code("000000111000", 54), code("000000100111", 55), code("000000101000", 56),
    code("000001011000", 57), code("000001011001", 58), code("000000101011", 59), code("000000101100", 60),
    code("000001011010", 61), code("000001100110", 62), code("000001100111", 63), code("000001111", 64),
};

// Mode bits are packed one per block, most significant bit first: block 10 is bit 5 of byte 1. A
// set bit means the block is run-coded, a clear bit means raw.
bool modeBit(const SisSprite& s, unsigned block) { return (s.modeMap[block >> 3] >> (7 - (block & 7))) & 1u; }

void placeBlock(uint8_t* canvas, int widthBlocks, unsigned block, const uint8_t pixels[64]) {
    // Blocks fill the canvas row by row. With widthBlocks 3, block 4 starts at pixel (8, 8).
    int bx = static_cast<int>(block % widthBlocks) * 8;
    int by = static_cast<int>(block / widthBlocks) * 8;
    for (int i = 0; i < 64; ++i) SisCanvas<1>::put(canvas, bx + (i & 7), by + (i >> 3), pixels[i]);
}

// One block, raw or run-coded, into natural-order pixels.
bool readBlock(MsbBitReader* r, bool runCoded, uint8_t pixels[64]) {
    uint32_t v;
    if (!runCoded) {
        // Raw blocks carry 64 single-bit pixels in zigzag order, mapped back to natural row-major
        // order through kZigzagToNatural.
        for (int k = 0; k < 64; ++k) {
            if (!readBits(r, 1, &v)) return false;
            pixels[kZigzagToNatural[k]] = static_cast<uint8_t>(v);
        }
        return true;
    }
    // The first bit gives the colour of the first run. White run 0 is rejected by decodeRunCode,
    // so a block that starts black must say so here.
    if (!readBits(r, 1, &v)) return false;
    bool black = v != 0;
    int filled = 0;
    while (filled < 64) {
        unsigned length = 0;
        // decodeRunCode packs the run length and the colour into one value, and 0 means no code
        // matched. So value >> 1 is the run length, and a match always gives a non-zero value.
        unsigned value = decodeRunCode(peekBits(r, 12), black, &length);
        if (value == 0 || !skipBits(r, length)) return false;
        int run = static_cast<int>(value >> 1);
        // Runs must end exactly at 64 pixels. A run that crosses the block end fails the whole
        // stream instead of being clipped.
        if (filled + run > 64) return false;
        for (int i = 0; i < run; ++i) pixels[kZigzagToNatural[filled++]] = black ? 1 : 0;
        black = !black;
    }
    return true;
}

// Every block of a key sprite, drawn into canvas when it is given.
bool decodeSpriteBlocks(MsbBitReader* r, const SisSprite& s, uint8_t* canvas) {
    uint8_t pixels[64];
    // The reader must stand at the first block. Blocks are read in index order, each in the form
    // its mode bit selects.
    for (unsigned b = 0; b < s.blockCount; ++b) {
        if (!readBlock(r, modeBit(s, b), pixels)) return false;
        if (canvas) placeBlock(canvas, s.widthBlocks, b, pixels);
    }
    return true;
}

// A delta sprite's patch list, drawn by the owner's width into canvas when it is given.
bool applySpritePatches(MsbBitReader* r, unsigned indexBits, const SisSprite& owner, uint8_t* canvas) {
    // With zero index bits the sprite has no patch list at all, and nothing is read.
    if (indexBits == 0) return true;
    // The all-ones index ends the list. With indexBits 4, an index of 15 stops it, so blocks 0 to
    // 14 are the only ones a patch can address.
    const uint32_t end = (1u << indexBits) - 1;
    uint8_t pixels[64];
    for (;;) {
        uint32_t index, mode;
        if (!readBits(r, indexBits, &index)) return false;
        if (index == end) return true;
        // A patch outside the sprite would land outside the canvas.
        if (index >= owner.blockCount || !readBits(r, 1, &mode)) return false;
        // Each patch carries its own mode bit instead of using the sprite's mode map.
        if (!readBlock(r, mode != 0, pixels)) return false;
        if (canvas) placeBlock(canvas, owner.widthBlocks, index, pixels);
    }
}

bool readKeySprite(MsbBitReader* r, SisSprite* s, uint8_t self) {
    uint32_t w, h, bit;
    if (!readBits(r, 5, &w) || !readBits(r, 4, &h)) return false;
    // Width uses all 5 bits (1 to 31 blocks) but height is capped at 12. A sprite therefore has at
    // most 31 * 12 = 372 blocks, which bounds the modeMap indexing.
    if (w == 0 || h == 0 || h > 12) return false;
    // The mode map is OR-ed bit by bit below, so the sprite must start zeroed. This also clears
    // isDelta and ownPatches.
    std::memset(s, 0, sizeof *s);
    s->widthBlocks = static_cast<uint8_t>(w);
    s->heightBlocks = static_cast<uint8_t>(h);
    s->blockCount = static_cast<uint16_t>(w * h);
    for (unsigned b = 0; b < s->blockCount; ++b) {
        if (!readBits(r, 1, &bit)) return false;
        if (bit) s->modeMap[b >> 3] |= static_cast<uint8_t>(0x80 >> (b & 7));
    }
    // Only the start of the block data is stored. buildSprite seeks back here and decodes again
    // each time the sprite is drawn.
    s->dataBit = r->bitPos;
    s->base = self;
    // Decoding without a canvas checks the blocks and moves the reader past them, so the next
    // sprite can be read.
    return decodeSpriteBlocks(r, *s, nullptr);
}

bool readDeltaSprite(MsbBitReader* r, unsigned indexBits, SisSprite* s, const SisSprite& previous) {
    uint32_t zero, hasPatches;
    // The caller sends a sprite here only when its first 8 bits are zero. This also requires the
    // ninth bit to be zero before the patch flag is read.
    if (!readBits(r, 9, &zero) || zero != 0 || !readBits(r, 1, &hasPatches)) return false;
    *s = previous;
    s->isDelta = true;
    if (hasPatches) {
        // Without patches, dataBit stays equal to the previous sprite's. buildSprite relies on
        // that to skip the repeated list.
        s->dataBit = r->bitPos;
        s->ownPatches = true;
        // The patch list is checked against the sprite's block count and skipped over now. It is
        // drawn later in buildSprite.
        return applySpritePatches(r, indexBits, *s, nullptr);
    }
    return true;
}

bool readSpritePlacement(MsbBitReader* r, unsigned layerCount, SisPlacement* p) {
    uint32_t v = 0;
    p->layer = 0;
    // A layer field exists only when the stream has more or fewer than one layer. Otherwise
    // everything is on layer 0.
    if (layerCount != 1) {
        if (!readBits(r, 3, &v)) return false;
        p->layer = static_cast<uint8_t>(v);
    }
    if (!readBits(r, 8, &v)) return false;
    // Offsets are sign and magnitude, not two's complement. x byte 0x85 gives -5 and y value 0x43
    // gives -3, so x spans -127..127 and y spans -63..63.
    p->x = (v & 0x80) ? -static_cast<int>(v & 0x7F) : static_cast<int>(v);
    if (!readBits(r, 7, &v)) return false;
    p->y = (v & 0x40) ? -static_cast<int>(v & 0x3F) : static_cast<int>(v);
    uint32_t flags;
    if (!readBits(r, 4, &flags)) return false;
    p->verticalFlip = flags & 8;
    p->horizontalFlip = flags & 4;
    p->rotate = flags & 2;
    // The low flag bit means 2 more bits follow. They are skipped unread.
    return !(flags & 1) || skipBits(r, 2);
}

// Draws sprite k's bitmap (its key sprite, then the patch lists up to k) into the sprite canvas.
bool buildSprite(SisBitDecoder* d, unsigned k) {
    const SisSprite& s = d->sprites[k];
    const SisSprite& base = d->sprites[s.base];
    MsbBitReader r = d->reader;
    // A copy of the decoder's reader is used, so seeking back to sprite data leaves the frame-list
    // position alone.
    r.bitPos = base.dataBit;
    if (!decodeSpriteBlocks(&r, base, d->spriteCanvas)) return false;
    if (!s.isDelta || !s.ownPatches) return true;
    // Patch lists are applied in stream order from the sprite after the key up to k, so later
    // patches overwrite earlier ones on the same block.
    for (unsigned l = s.base + 1u; l <= k; ++l) {
        if (d->sprites[l].dataBit == d->sprites[l - 1].dataBit) continue;
        r.bitPos = d->sprites[l].dataBit;
        if (!applySpritePatches(&r, d->patchIndexBits, s, d->spriteCanvas)) return false;
    }
    return true;
}

bool renderSisFrame(SisBitDecoder* d, bool frameInvert, const SisPlacement* placements, const bool* present,
                    uint8_t* frame) {
    const int fw = d->widthUnits * 8, fh = d->heightUnits * 8;
    // For example, widthUnits 4 and heightUnits 3 give a 32 by 24 frame and 4 * 24 = 96 bytes.
    const size_t frameBytes = static_cast<size_t>(fw / 8) * fh;
    std::memset(frame, 0, frameBytes);
    // Layers are drawn in ascending order, so higher layers are drawn over lower ones. A placement
    // whose layer is at or above layerCount is never drawn.
    for (unsigned layer = 0; layer < d->layerCount; ++layer) {
        for (unsigned k = 0; k < d->spriteCount; ++k) {
            if (!present[k] || placements[k].layer != layer) continue;
            const SisPlacement& p = placements[k];
            // Both canvases are cleared for each sprite, because the build and transform steps
            // write only the pixels they cover.
            std::memset(d->spriteCanvas, 0, kSisCanvasBytes);
            std::memset(d->workCanvas, 0, kSisCanvasBytes);
            if (!buildSprite(d, k)) return false;
            int w = d->sprites[k].widthBlocks * 8, h = d->sprites[k].heightBlocks * 8;
            if (p.rotate) {
                // Rotation swaps width and height, each clamped to the frame size.
                int newWidth = fw < h ? fw : h;
                int newHeight = fh < w ? fh : w;
                rotateSisCanvas<1>(d->spriteCanvas, d->workCanvas, w, newWidth, newHeight);
                w = newWidth;
                h = newHeight;
            }
            flipSisCanvas<1>(d->spriteCanvas, d->workCanvas, w, h, p.verticalFlip, p.horizontalFlip);
            // Layer 0 sprites set pixels straight into the frame. Higher layers build a silhouette
            // in spriteCanvas, whose content is no longer needed, and draw through it as a mask.
            if (layer == 0) {
                drawSisCanvas<1>(d->workCanvas, nullptr, SisDrawMode::kSetPixels, frame, fw, fh, p.x, p.y, w, h);
            } else {
                buildSisSilhouette<1>(d->workCanvas, d->spriteCanvas, w, h);
                drawSisCanvas<1>(d->workCanvas, d->spriteCanvas, SisDrawMode::kMasked, frame, fw, fh, p.x, p.y, w, h);
            }
        }
    }
    // The frame's own invert flag and the stream-wide flag cancel each other. The frame is
    // inverted only when exactly one of them is set.
    int inversions = (frameInvert ? 1 : 0) + (d->invertAll ? 1 : 0);
    if (inversions == 1)
        for (size_t i = 0; i < frameBytes; ++i) frame[i] = static_cast<uint8_t>(~frame[i]);
    return true;
}

}  // namespace

unsigned decodeRunCode(unsigned window, bool black, unsigned* codeLength) {
    const RunCode* table = black ? kBlackCodes : kWhiteCodes;
    const size_t count = black ? sizeof kBlackCodes / sizeof *kBlackCodes : sizeof kWhiteCodes / sizeof *kWhiteCodes;
    // Black codes here are 2 to 12 bits long and white codes 4 to 8. The 12-bit window is always
    // enough, and the prefix is its top len bits.
    const unsigned longest = black ? 12 : 8, shortest = black ? 2 : 4;
    // Lengths are tried from longest to shortest. Within each length the table is searched
    // linearly, and the first entry whose bits equal the prefix wins.
    for (unsigned len = longest; len >= shortest; --len) {
        unsigned prefix = (window & 0xFFFu) >> (12 - len);
        for (size_t i = 0; i < count; ++i) {
            if (table[i].length != len || table[i].bits != prefix) continue;
            // White run 0 has a code but counts as no match.
            if (!black && table[i].run == 0) return 0;
            *codeLength = len;
            // The result is run * 2 plus 1 for black. For example, white code 0111 (run 2) returns
            // 4 with codeLength 4, and black code 11 (run 2) returns 5.
            return table[i].run * 2u + (black ? 1u : 0u);
        }
    }
    return 0;
}

bool readSisBitHeader(SisBitDecoder* d, const uint8_t* stream, size_t length, StreamInfo* info) {
    if (length < 8 || std::memcmp(stream, "SIS", 3) != 0) return false;
    // The top 5 bits of the fourth byte must be 1 to 20. The reader starts at that same byte, so
    // f[0] reads these same bits and the frame count is always 1 to 20.
    unsigned kind = stream[3] >> 3;
    if (kind < 1 || kind > 20) return false;
    initBitReader(&d->reader, stream + 3, length - 3);
    uint32_t f[11];
    // The fields total 40 bits, that is 5 bytes after the signature. That is why at least 8 bytes
    // are required.
    static const unsigned kWidths[11] = {5, 5, 5, 4, 1, 5, 3, 1, 4, 3, 4};
    for (int i = 0; i < 11; ++i)
        if (!readBits(&d->reader, kWidths[i], &f[i])) return false;
    // f[5] stores the sprite count minus one, so 5 bits allow up to 32 sprites, limited further by
    // kSisMaxSprites.
    if (f[0] == 0 || f[2] == 0 || f[3] == 0 || f[5] + 1 > kSisMaxSprites) return false;
    d->frameCount = static_cast<uint8_t>(f[0]);
    d->widthUnits = static_cast<uint8_t>(f[2]);
    d->heightUnits = static_cast<uint8_t>(f[3]);
    d->invertAll = f[4] != 0;
    d->spriteCount = static_cast<uint8_t>(f[5] + 1);
    d->patchIndexBits = static_cast<uint8_t>(f[6]);
    d->delay = static_cast<uint8_t>(f[8]);
    d->layerCount = static_cast<uint8_t>(f[9]);
    if (info) {
        info->frameCount = d->frameCount;
        info->width = d->widthUnits * 8u;
        info->height = d->heightUnits * 8u;
        info->perFrameDelay = false;
        info->delays[0] = d->delay;
        info->depth = 1;
    }
    return true;
}

int decodeSisBitFrame(SisBitDecoder* d, const uint8_t* stream, size_t length, uint8_t* frame, unsigned index) {
    // The header and every sprite are parsed again on each call. This resets the reader and
    // rebuilds the sprite table before the frames are walked.
    if (!readSisBitHeader(d, stream, length, nullptr)) return 0;
    MsbBitReader* r = &d->reader;
    for (unsigned s = 0; s < d->spriteCount; ++s) {
        // A key sprite starts with a non-zero 5-bit width, so its first 8 bits are never all zero.
        // Eight zero bits therefore mark a delta, which needs a sprite before it.
        if (peekBits(r, 8) != 0) {
            if (!readKeySprite(r, &d->sprites[s], static_cast<uint8_t>(s))) return 0;
        } else {
            if (s == 0 || !readDeltaSprite(r, d->patchIndexBits, &d->sprites[s], d->sprites[s - 1])) return 0;
        }
    }
    // Every frame's presence bits and placements must be read in order to reach a later frame, but
    // only the frame at index is drawn.
    for (unsigned f = 0; f < d->frameCount; ++f) {
        uint32_t invert, bit;
        bool present[kSisMaxSprites] = {};
        SisPlacement placements[kSisMaxSprites] = {};
        if (!readBits(r, 1, &invert)) return 0;
        for (unsigned s = 0; s < d->spriteCount; ++s) {
            if (!readBits(r, 1, &bit)) return 0;
            present[s] = bit != 0;
        }
        for (unsigned s = 0; s < d->spriteCount; ++s)
            if (present[s] && !readSpritePlacement(r, d->layerCount, &placements[s])) return 0;
        if (f == index) {
            size_t resume = r->bitPos;
            if (!renderSisFrame(d, invert != 0, placements, present, frame)) return 0;
            // This keeps the frame-list position independent of rendering, so parsing continues
            // with the next frame's bits.
            r->bitPos = resume;
        }
    }
    // The frame count is returned even when index is out of range. In that case frame is left
    // untouched; 0 means the stream failed to parse.
    return d->frameCount;
}
