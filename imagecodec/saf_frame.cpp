// SAF frame programs: frame set-up and the record interpreter that places objects, draws shapes,
// fills outside a rectangle and inverts the frame, one record a step.
#include <cstring>

#include "byte_cursor.h"
#include "saf_blit.h"
#include "saf_decoder.h"
#include "saf_shapes.h"

namespace {

// Values of a record's first byte. decodeSafFrame skips any other value, including 6 through 16,
// after checking only that the record fits.
enum Opcode {
    kOpPlace = 0,
    kOpLine = 1,
    kOpEllipse = 2,
    kOpRectangle = 3,
    kOpPolygon = 4,
    kOpPolyline = 5,
    kOpHalfPlane = 17,
    kOpOutsideEllipse = 18,
    kOpOutsideRectangle = 19,
    kOpInvert = 20,
};

// A frame record with bounds-checked fields; any read past its end marks it bad.
struct Record {
    // Points at the record's opcode byte. size counts the opcode and length bytes too, so the
    // first field after the header is at offset 2.
    const uint8_t* p;
    size_t size;
    // Once a read falls outside the record this stays false, so a parser can read every field and
    // check ok once before drawing.
    bool ok;

    // A read past the end yields 0 rather than stopping, which is why every drawing call below
    // waits on r.ok.
    uint8_t u8(size_t at) {
        if (at >= size) { ok = false; return 0; }
        return p[at];
    }
    // High byte first; bytes 0x01 0x02 give 0x0102.
    uint16_t be(size_t at) { return static_cast<uint16_t>(u8(at) << 8 | u8(at + 1)); }
    // Low byte first, the order of the 16-bit colour values in wide records.
    uint16_t le(size_t at) { return static_cast<uint16_t>(u8(at + 1) << 8 | u8(at)); }
    // Sign-extends the big-endian pair; bytes 0xFF 0xFE give -2.
    int64_t s16(size_t at) { return static_cast<int16_t>(be(at)); }
    // An 11-byte transform block: the flags byte at at, then scaleX, scaleY, degrees, pivotX and
    // pivotY as signed big-endian pairs at at+1 through at+10.
    ShapeTransform tail(size_t at) {
        ShapeTransform t;
        t.flags = u8(at);
        t.scaleX = static_cast<int16_t>(be(at + 1));
        t.scaleY = static_cast<int16_t>(be(at + 3));
        t.degrees = static_cast<int16_t>(be(at + 5));
        t.pivotX = static_cast<int16_t>(be(at + 7));
        t.pivotY = static_cast<int16_t>(be(at + 9));
        return t;
    }
};

// kFirst8 has one byte per coordinate and colour. kSecond8 has signed big-endian 16-bit
// coordinates, one-byte colours and a transform tail. kWide16 has the same coordinates with
// little-endian 16-bit colours.
enum class Layout { kFirst8, kSecond8, kWide16 };

// The fixed part holds the object at 2, the flags at 3, the modes at 4, then the x and y
// magnitudes (bytes, or big-endian pairs in the second encoding). Optional bytes follow in fixed
// order, each present only when its mode or flag is set: horizontal factor, vertical factor,
// rotation (flag 0x01), four clip edges (0x02), alpha (0x04). Example: first encoding, modes 0,
// flags 0x85 puts rotation at 7 and alpha at 8, and 0x80 negates x.
bool parsePlacement(Record& r, bool second, SafPlacement* p) {
    // Zeroing leaves absent factors, rotation and clip edges at 0.
    std::memset(p, 0, sizeof *p);
    p->object = r.u8(2);
    p->flags = r.u8(3);
    // Bits 7-6 are the horizontal mode, 5-4 the vertical mode and 3-0 the draw mode; 0x92 gives 2,
    // 1 and 2.
    const uint8_t modes = r.u8(4);
    p->horizontalMode = modes >> 6;
    p->verticalMode = (modes >> 4) & 3;
    p->drawMode = modes & 15;
    size_t at;
    uint32_t xm, ym;
    if (second) {
        xm = r.be(5);
        ym = r.be(7);
        at = 9;
    } else {
        xm = r.u8(5);
        ym = r.u8(6);
        at = 7;
    }
    if (p->horizontalMode) p->horizontalFactor = r.u8(at++);
    if (p->verticalMode) p->verticalFactor = r.u8(at++);
    if (p->flags & 0x01) p->rotation = r.u8(at++);
    p->hasClip = p->flags & 0x02;
    if (p->hasClip) {
        // Clip edges are read in left, right, top, bottom order, each as wide as the coordinates.
        int32_t* clip[4] = {&p->clipLeft, &p->clipRight, &p->clipTop, &p->clipBottom};
        for (int i = 0; i < 4; ++i) {
            *clip[i] = second ? r.be(at) : r.u8(at);
            at += second ? 2 : 1;
        }
    }
    p->hasAlpha = p->flags & 0x04;
    // An absent alpha is read as 255.
    p->alpha = p->hasAlpha ? r.u8(at++) : 255;
    // The magnitudes are unsigned, so positions span plus or minus 255 in the first encoding and
    // plus or minus 65535 in the second. Bits 0x80 and 0x40 give the signs.
    p->x = (p->flags & 0x80) ? -static_cast<int32_t>(xm) : static_cast<int32_t>(xm);
    p->y = (p->flags & 0x40) ? -static_cast<int32_t>(ym) : static_cast<int32_t>(ym);
    p->mirrorLeftRight = p->flags & 0x20;
    p->mirrorTopBottom = p->flags & 0x10;
    return r.ok;
}

// Draws one placement into the frame, picking the path from the stream depth and the placement's
// draw mode. The caller has already rejected object indexes above 127.
void placeObject(SafDecoder* d, SafPlacement* p) {
    const SafObject* o = &d->objects[p->object];
    if (o->pixels == nullptr) return;  // never defined, or its payload gave no pixels
    SafRect visible, placement;
    // A nonzero result means no part of the object lands in the frame, so nothing is drawn.
    if (computeVisibleRect(static_cast<int>(d->width), static_cast<int>(d->height), p, &visible, &placement, o) != 0)
        return;
    const uint64_t area = static_cast<uint64_t>(d->width) * d->height;
    // At 4 bits only draw mode 2 has its own path; every other 4-bit mode reaches the plain drawer
    // at the end.
    if (d->depth == 4 && p->drawMode == 2) {
        drawObject4Keyed(d, o->pixels, d->frameBuffer, p, o, &visible);
        return;
    }
    if ((d->depth == 1 || d->depth == 2) && p->drawMode != 0) {
        // Combining placements draw into work plane A; modes 1 and 3 start from clear planes
        // and put the object into the frame afterwards.
        const uint64_t planeBytes = (area * d->depth + 7) / 8;
        // Other nonzero modes keep whatever earlier placements left in the planes and build on it.
        if (p->drawMode == 1 || p->drawMode == 3) {
            std::memset(d->planeA, 0, planeBytes);
            std::memset(d->planeB, 0, planeBytes);
        }
        // The silhouette is seeded first, the object is then drawn into plane A instead of the
        // frame, and only after that are the planes combined into the frame.
        seedSilhouette(d, p, o, &visible, &placement);
        d->drawObject(d, o->pixels, d->planeA, p, o, &visible);
        combineWorkPlanes(d, d->frameBuffer, p, o, &visible, &placement);
        return;
    }
    // Blending needs a blend layer of at least one byte per frame pixel. Without one, or when the
    // frame is larger, the placement falls through to the plain drawer and its alpha is not
    // applied.
    if (d->depth == 8 && p->hasAlpha && p->drawMode == 2 && d->blendLayer && area <= d->blendLayerSize) {
        // The layer is first filled with the low byte of the object's key, so pixels the object
        // does not cover hold that value when blendObject332 reads the layer.
        std::memset(d->blendLayer, static_cast<uint8_t>(o->key), area);
        drawObject8(d, o->pixels, d->blendLayer, p, o, &visible);
        blendObject332(d->blendLayer, d->frameBuffer, p, o, static_cast<uint32_t>(area));
        return;
    }
    d->drawObject(d, o->pixels, d->frameBuffer, p, o, &visible);
}

// Reads n coordinates, bytes or big-endian 16-bit values, from at.
bool readPoints(Record& r, size_t at, int n, bool wide, int64_t* out) {
    // All x values come first, so the y list starts n bytes (byte form) or 2n bytes (wide form)
    // after at; wide values are sign-extended. The returned flag also covers every earlier read of
    // the record.
    for (int i = 0; i < n; ++i) out[i] = wide ? r.s16(at + 2 * i) : r.u8(at + i);
    return r.ok;
}

// Decodes one shape record for an 8- or 16-bit frame and calls the matching rasteriser. It returns
// false, having drawn nothing, when any field lies past the record's end. The 16-bit layout is
// used for every 16-bit frame, whatever the encoding.
bool runShape(SafDecoder* d, Record& r, uint8_t op) {
    // wide selects two bytes per pixel, low byte first, in the shape code.
    ShapeFrame f = {d->frameBuffer, static_cast<int>(d->width), static_cast<int>(d->height), d->depth == 16};
    // The arena's free part holds no objects while frames are drawn.
    if (d->arena && d->arenaUsed < d->arenaSize) {
        f.scratch = d->arena + d->arenaUsed;
        f.scratchSize = d->arenaSize - d->arenaUsed;
    }
    const Layout layout = d->depth == 16 ? Layout::kWide16 : d->secondEncoding ? Layout::kSecond8 : Layout::kFirst8;
    const bool wide = layout == Layout::kWide16;
    // The count check below keeps readPoints within these arrays.
    int64_t xs[kShapeMaxPoints], ys[kShapeMaxPoints];
    switch (op) {
        case kOpLine:
            if (layout == Layout::kFirst8) {
                // First-layout line: x0, y0, x1, y1 at 2-5, colour at 6, thickness at 7, cap at 8.
                int64_t x0 = r.u8(2), y0 = r.u8(3), x1 = r.u8(4), y1 = r.u8(5);
                uint32_t c = r.u8(6);
                int t = r.u8(7), cap = r.u8(8);
                if (r.ok) drawThickLine(f, x0, y0, x1, y1, t, c, cap);
            } else {
                // Coordinates sit at 2-9, then the colour (two bytes when wide), thickness and
                // cap. One byte between the cap and the transform tail is not read.
                int64_t x0 = r.s16(2), y0 = r.s16(4), x1 = r.s16(6), y1 = r.s16(8);
                uint32_t c = wide ? r.le(10) : r.u8(10);
                int t = r.u8(wide ? 12 : 11), cap = r.u8(wide ? 13 : 12);
                ShapeTransform tr = r.tail(wide ? 15 : 14);
                if (r.ok) drawLineT(f, x0, y0, x1, y1, t, c, cap, tr);
            }
            break;
        case kOpEllipse:
            if (layout == Layout::kFirst8) {
                // First-layout ellipse: centre and radii at 2-5, start and end angles at 6 and 7
                // in 256ths of a turn, line and fill colours, thickness, then the no-fill byte at
                // 11.
                int64_t cx = r.u8(2), cy = r.u8(3), rx = r.u8(4), ry = r.u8(5);
                int start = r.u8(6), end = r.u8(7);
                uint32_t line = r.u8(8), fill = r.u8(9);
                int t = r.u8(10);
                bool noFill = r.u8(11) != 0;
                if (r.ok) drawEllipse(f, cx, cy, rx, ry, start, end, t, line, fill, noFill);
            } else {
                // Angles stay one byte each in both other layouts. The wide layout's two-byte
                // colours move thickness, no-fill and tail two bytes later, so the tail starts at
                // 18 instead of 16.
                int64_t cx = r.s16(2), cy = r.s16(4), rx = r.s16(6), ry = r.s16(8);
                int start = r.u8(10), end = r.u8(11);
                uint32_t line = wide ? r.le(12) : r.u8(12), fill = wide ? r.le(14) : r.u8(13);
                int t = r.u8(wide ? 16 : 14);
                bool noFill = r.u8(wide ? 17 : 15) != 0;
                ShapeTransform tr = r.tail(wide ? 18 : 16);
                if (r.ok) drawEllipseT(f, cx, cy, rx, ry, start, end, t, line, fill, noFill, tr);
            }
            break;
        case kOpRectangle:
            if (layout == Layout::kFirst8) {
                // First-layout rectangle: corners at 2-5, line and fill colours at 6 and 7,
                // thickness at 8, no-fill at 9.
                int64_t x0 = r.u8(2), y0 = r.u8(3), x1 = r.u8(4), y1 = r.u8(5);
                uint32_t line = r.u8(6), fill = r.u8(7);
                int t = r.u8(8);
                bool noFill = r.u8(9) != 0;
                if (r.ok) drawRectangle(f, x0, y0, x1, y1, t, line, fill, noFill);
            } else {
                int64_t x0 = r.s16(2), y0 = r.s16(4), x1 = r.s16(6), y1 = r.s16(8);
                // Wide colours fill 10-11 and 12-13, then come the thickness at 14, no-fill at 15
                // and the tail at 16.
                uint32_t line = wide ? r.le(10) : r.u8(10), fill = wide ? r.le(12) : r.u8(11);
                // The 8-bit layout has no thickness: those rectangles have no outline.
                int t = wide ? r.u8(14) : 0;
                bool noFill = r.u8(wide ? 15 : 12) != 0;
                ShapeTransform tr = r.tail(wide ? 16 : 13);
                if (r.ok) drawRectangleT(f, x0, y0, x1, y1, t, line, fill, noFill, tr);
            }
            break;
        case kOpPolygon:
        case kOpPolyline: {
            // Point count. The record must hold n x values and n y values, so a truncated list
            // fails readPoints.
            const int n = r.u8(2);
            if (n > kShapeMaxPoints) return false;
            if (layout == Layout::kFirst8) {
                // Line colour is at 3, thickness at 4, x bytes from 5 and y bytes from 5+n. Only a
                // polygon reads the fill and no-fill bytes that follow at 5+2n and 6+2n.
                uint32_t c = r.u8(3);
                int t = r.u8(4);
                if (!readPoints(r, 5, n, false, xs) || !readPoints(r, 5 + n, n, false, ys)) return false;
                if (op == kOpPolyline) {
                    // readPoints already returned the sticky flag, so this draw needs no further
                    // check.
                    drawPolyline(f, n, xs, ys, t, c);
                } else {
                    uint32_t fill = r.u8(5 + 2 * n);
                    bool noFill = r.u8(6 + 2 * n) != 0;
                    if (r.ok) drawPolygon(f, n, xs, ys, t, c, fill, noFill);
                }
            } else {
                // Wide records give the colour two bytes at 3-4, which moves the thickness to 5
                // and the points to 6.
                const size_t base = wide ? 6 : 5;
                // At 16 bits the polygon's line colour alone is big-endian.
                uint32_t c = !wide ? r.u8(3) : op == kOpPolygon ? r.be(3) : r.le(3);
                int t = r.u8(wide ? 5 : 4);
                // Example, a wide polygon with n = 3: x values at 6-11, y values at 12-17, fill at
                // 18-19, no-fill at 20 and the tail at 21-31, so the record needs at least 32
                // bytes.
                if (!readPoints(r, base, n, true, xs) || !readPoints(r, base + 2 * n, n, true, ys)) return false;
                if (op == kOpPolyline) {
                    ShapeTransform tr = r.tail(base + 4 * n);
                    if (r.ok) drawPolylineT(f, n, xs, ys, t, c, tr);
                } else {
                    uint32_t fill = wide ? r.le(base + 4 * n) : r.u8(base + 4 * n);
                    bool noFill = r.u8(base + 4 * n + (wide ? 2 : 1)) != 0;
                    ShapeTransform tr = r.tail(base + 4 * n + (wide ? 3 : 2));
                    if (r.ok) drawPolygonT(f, n, xs, ys, t, c, fill, noFill, tr);
                }
            }
            break;
        }
        case kOpHalfPlane:
            // First-layout half plane: two points at 2-5 and the colour at 6.
            if (layout == Layout::kFirst8) {
                int64_t x0 = r.u8(2), y0 = r.u8(3), x1 = r.u8(4), y1 = r.u8(5);
                uint32_t c = r.u8(6);
                if (r.ok) fillHalfPlane(f, x0, y0, x1, y1, c);
            } else {
                int64_t x0 = r.s16(2), y0 = r.s16(4), x1 = r.s16(6), y1 = r.s16(8);
                uint32_t c = wide ? r.le(10) : r.u8(10);
                ShapeTransform tr = r.tail(wide ? 12 : 11);
                if (r.ok) fillHalfPlaneT(f, x0, y0, x1, y1, c, tr);
            }
            break;
        case kOpOutsideEllipse:
            if (layout == Layout::kFirst8) {
                int64_t cx = r.u8(2), cy = r.u8(3), rx = r.u8(4), ry = r.u8(5);
                uint32_t c = r.u8(6);
                if (r.ok) fillOutsideEllipse(f, cx, cy, rx, ry, c);
            } else if (layout == Layout::kSecond8) {
                // This layout keeps the centre's y in one byte, read as that byte twice.
                int64_t cx = r.s16(2), cy = static_cast<int16_t>(r.u8(4) * 257), rx = r.s16(5), ry = r.s16(7);
                // Example of the centre's y: byte 0x12 becomes 0x1212 (4626) and byte 0x80 becomes
                // 0x8080 (-32640). Because it is one byte, the radii sit at 5 and 7, the colour at
                // 9 and the tail at 10.
                uint32_t c = r.u8(9);
                ShapeTransform tr = r.tail(10);
                if (r.ok) fillOutsideEllipseT(f, cx, cy, rx, ry, c, tr);
            } else {
                // Wide layout: centre and radii at 2-9, little-endian colour at 10-11, tail at 12.
                int64_t cx = r.s16(2), cy = r.s16(4), rx = r.s16(6), ry = r.s16(8);
                uint32_t c = r.le(10);
                ShapeTransform tr = r.tail(12);
                if (r.ok) fillOutsideEllipseT(f, cx, cy, rx, ry, c, tr);
            }
            break;
        default:
            break;
    }
    // A false result makes decodeSafFrame return -2.
    return r.ok;
}

// Inputs here come from u8 or be and are never negative, so only the upper bound needs capping
// before narrowing to int32.
int32_t clampCoordinate(int64_t v) { return v > INT32_MAX ? INT32_MAX : static_cast<int32_t>(v); }

// Coordinates are unsigned: bytes in the first encoding, big-endian pairs in the second, not
// sign-extended. Returns false only when a field lies past the record.
bool fillOutsideRectangle(SafDecoder* d, Record& r) {
    int64_t x0, y0, x1, y1;
    if (d->secondEncoding) {
        x0 = r.be(2);
        y0 = r.be(4);
        x1 = r.be(6);
        y1 = r.be(8);
    } else {
        x0 = r.u8(2);
        y0 = r.u8(3);
        x1 = r.u8(4);
        y1 = r.u8(5);
    }
    // Every 16-bit frame reads a little-endian colour at 10. Other frames read one byte at 10
    // (second encoding) or 6 (first).
    uint32_t c = d->depth == 16 ? r.le(10) : r.u8(d->secondEncoding ? 10 : 6);
    if (!r.ok) return false;
    // Packed frames get the corners as read, without cutting them to the frame.
    if (d->depth < 8) {
        const SafRect rect = {clampCoordinate(x0), clampCoordinate(y0), clampCoordinate(x1), clampCoordinate(y1)};
        fillOutsideRectPacked(d->frameBuffer, static_cast<int>(d->width), static_cast<int>(d->height), &rect, c,
                              d->depth);
        return true;
    }
    const int64_t w = d->width, h = d->height;
    // Each corner is cut to the last column or row, and the fill needs x0 < x1 and y0 < y1
    // strictly. In a 100-pixel-wide frame, x0 = 150 and x1 = 200 both become 99, so nothing is
    // filled.
    x0 = x0 < w - 1 ? x0 : w - 1;
    x1 = x1 < w - 1 ? x1 : w - 1;
    y0 = y0 < h - 1 ? y0 : h - 1;
    y1 = y1 < h - 1 ? y1 : h - 1;
    if (x0 < x1 && y0 < y1) {
        const ShapeFrame f = {d->frameBuffer, static_cast<int>(w), static_cast<int>(h), d->depth == 16};
        fillOutsideRect(f, static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1), c);
    }
    return true;
}

}  // namespace

// Sets up a frame from the block in d->block (blockLength bytes). It picks the drawer for the
// depth, reads the block header, points the record cursor at the first record and fills
// frameBuffer (safFrameBytes long) with the background. Returns 1, or -1 for an unsupported depth,
// a first byte other than 6 or a cut-short header. decodeSafFrame depends on the fields set here.
int prepareSafFrame(SafDecoder* d) {
    if (d->depth == 8)
        d->drawObject = drawObject8;
    else if (d->depth == 16)
        d->drawObject = drawObject16;
    else if (d->depth == 1 || d->depth == 2 || d->depth == 4)
        d->drawObject = drawObjectPacked;
    else
        return -1;
    ByteCursor c(d->block, d->blockLength);
    if (c.u8() != 6) return -1;
    // The two bytes after the type byte are not read.
    c.skip(2);
    // The background is a little-endian pair only for 16-bit frames of the second encoding.
    // First-encoding 16-bit frames take one byte, so their background is 0 to 255.
    if (d->secondEncoding && d->depth == 16) {
        uint32_t low = c.u8();
        d->background = low | static_cast<uint32_t>(c.u8()) << 8;
    } else {
        d->background = c.u8();
    }
    // At most 255 records per frame; decodeSafFrame stops after this many even if bytes remain.
    d->recordCount = c.u8();
    if (!c.ok) return -1;
    // programPos counts from programStart, and programEnd is the whole block length, so records
    // may run to the block's end.
    d->programStart = static_cast<uint32_t>(c.pos);
    d->programEnd = d->blockLength;
    d->programPos = 0;
    d->executed = 0;
    const uint64_t pixels = static_cast<uint64_t>(d->width) * d->height;
    if (d->depth < 8) {
        // Colour 5 at 2 bits is 0xFF like 3: the background takes the four levels only.
        const uint32_t colour = d->depth == 2 && d->background > 3 ? 3 : d->background;
        // Every byte of the packed frame gets the byte that expandPackedColour returns for this
        // colour and depth.
        std::memset(d->frameBuffer, expandPackedColour(colour, d->depth), safFrameBytes(d));
    } else if (d->depth == 8) {
        std::memset(d->frameBuffer, static_cast<uint8_t>(d->background), pixels);
    } else {
        // Each pixel is written low byte first.
        for (uint64_t i = 0; i < pixels; ++i) {
            d->frameBuffer[2 * i] = static_cast<uint8_t>(d->background);
            d->frameBuffer[2 * i + 1] = static_cast<uint8_t>(d->background >> 8);
        }
    }
    return 1;
}

// Runs one record per call after prepareSafFrame. Returns 0 once recordCount records have run, and
// -2 when a record's header or body passes programEnd or a field read fails. Otherwise it returns
// width times height as int. A record is an opcode byte, a length byte and that many body bytes, 2
// to 257 bytes in all.
int decodeSafFrame(SafDecoder* d) {
    if (d->executed >= d->recordCount) return 0;
    const uint32_t at = d->programStart + d->programPos;
    // Both header bytes must lie in the program before the length byte is read.
    if (at + 2u > d->programEnd) return -2;
    const uint32_t size = d->block[at + 1] + 2u;
    // The test uses the bytes left rather than a sum, so it cannot wrap. With programEnd 100, at
    // 95 and a length byte of 10, size is 12, more than the 5 left, giving -2.
    if (size > d->programEnd - at) return -2;
    Record r = {d->block + at, size, true};
    const uint8_t op = d->block[at];
    switch (op) {
        case kOpPlace: {
            SafPlacement p;
            // objects has 128 slots, so an index above 127 fails the record instead of reading
            // past them.
            if (!parsePlacement(r, d->secondEncoding, &p) || p.object > 127) return -2;
            placeObject(d, &p);
            break;
        }
        case kOpLine:
        case kOpEllipse:
        case kOpRectangle:
        case kOpPolygon:
        case kOpPolyline:
        case kOpHalfPlane:
        case kOpOutsideEllipse:
            if (d->depth < 8) break;  // packed frames have no shapes
            if (!runShape(d, r, op)) return -2;
            break;
        case kOpOutsideRectangle:
            if (!fillOutsideRectangle(d, r)) return -2;
            break;
        // Every byte is complemented, so at every depth each pixel's bits flip, packed pixels
        // included.
        case kOpInvert: {
            const uint64_t bytes = safFrameBytes(d);
            for (uint64_t i = 0; i < bytes; ++i) d->frameBuffer[i] = static_cast<uint8_t>(~d->frameBuffer[i]);
            break;
        }
        default:
            break;  // unknown records are skipped
    }
    // Skipped and ignored records advance the cursor and the count just as drawn ones do.
    d->programPos += size;
    ++d->executed;
    return static_cast<int>(d->width * d->height);
}
