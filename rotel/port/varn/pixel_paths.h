// The software pixel paths of the port's graphics: fills and blends, image regions from 16- and 32-bit pictures,
// raw bitmaps and tiles, into 16-bit (RGB565) frames and, for images, 32-bit frames. Every path takes its
// destination already translated, cuts it to the GC clip and to its own frame (a clip edge left of or above the
// frame counts as 0), and never reads outside its source picture.
#pragma once
#include <cstdint>

// A frame drawn into: rows of bytesPerLine bytes, 16 or 32 bits per pixel.
struct TPixelFrame {
  uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int bytesPerLine = 0;
  int bitsPerPixel = 0;
};

// A clip rectangle in frame coordinates, as the GC holds it.
struct TPixelClip {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// A decoded picture: 16-bit RGB565 or 32-bit 0xAARRGGBB pixels, rows of pitch pixels (16-bit pictures pad their
// rows to an even count). scaled makes a 32-bit picture count as opaque.
struct TPixelImage {
  const void* pixels = nullptr;
  int bitsPerPixel = 0;
  int width = 0;
  int height = 0;
  int pitch = 0;
  bool scaled = false;
};

// A checked view of a "RAW" block: mode digit, size, RGB565 pixels, and the plane after them (mask bits for "1",
// eighth levels for "2"; null for other modes).
struct TRawView {
  char mode = 0;
  int width = 0;
  int height = 0;
  const uint8_t* pixels = nullptr;
  const uint8_t* plane = nullptr;
};

// Checks a "RAW" block: the tag, width and height of at least 1, a block size at least the header, no larger than
// the data given, and holding the pixels and the plane the mode needs (after the pixels padded to 4 bytes). The
// block size, or 0 when refused.
int parseRawBlock(const uint8_t* data, int length, TRawView* view);

// The width and height of PNG data from its first "IHDR" at or after offset 12 whose two numbers lie within the
// data; false when there is none.
bool findPngSize(const uint8_t* data, int length, int* width, int* height);

// Pixel arithmetic.
inline uint32_t splitRgb565(uint32_t v) { return (v | v << 16) & 0x07E0F81Fu; }
inline uint16_t joinRgb565(uint32_t s) { return static_cast<uint16_t>((s | s >> 16) & 0xFFFF); }
inline uint16_t argbToRgb565(uint32_t p) {
  return static_cast<uint16_t>(((p & 0xF80000) >> 8) | ((p & 0xFC00) >> 5) | ((p & 0xF8) >> 3));
}
inline uint32_t rgb565ToArgb(uint32_t v) { return ((v & 0xF800) << 8) | ((v & 0x07E0) << 5) | ((v & 0x1F) << 3); }
// Level 0-32 of an alpha 0-255: a >> 3, and 32 only for 254 and 255; below 0 gives 0, above 255 gives 32.
int alphaLevel(int alpha);
// Source s over destination d at level 0-32 (32 gives s, 0 gives d).
uint16_t blendRgb565(uint16_t s, uint16_t d, int level);
// Source s over d at k eighths of the source (0-8).
uint16_t blendEighths(uint16_t s, uint16_t d, int k);

// The clipped area of a destination rectangle: frame rectangle and how far its source origin moved.
struct TPixelArea {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int dx = 0;  // added to the source x
  int dy = 0;
};
// Cuts (x, y, width, height) to the clip and the frame; false when nothing is left.
bool clipPixelArea(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, int width, int height,
                   TPixelArea* area);

// Fill of a 16-bit frame with an RGB565 colour at the GC alpha: nothing at alpha 0, a blend below level 31, an
// exact copy at levels 31 and 32. *rowBuffer is the graphics object's fill row (frame width entries), made here
// on the first opaque fill that needs it (freed by its owner with jepFree). False for frames that are not 16-bit.
bool fillPixels(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, int width, int height,
                uint16_t colour, int alpha, uint16_t** rowBuffer);

// Image region at (x, y) from source (sx, sy, sw, sh) with the GC alpha; with scale the whole picture is
// stretched to sw x sh first. Into 16- or 32-bit frames.
void drawPixelImage(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, const TPixelImage& image, int sx,
                    int sy, int sw, int sh, int alpha, bool scale);

// Raw bitmap region at (x, y) from (sx, sy, sw, sh), by its mode; no scaling, no GC alpha.
void drawRawPixels(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, const TRawView& raw, int sx,
                   int sy, int sw, int sh);
// A "RAW0" bitmap's region onto a 16-bit frame as drawRawPixels draws it, each row of the part inside the clip,
// the frame and the bitmap taken over with one block copy. False (nothing drawn) for other modes and depths.
bool copyRawRows(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, const TRawView& raw, int sx, int sy,
                 int sw, int sh);
// The whole raw bitmap stretched to sw x sh, its region from (sx, sy) of that size at (x, y), by its mode.
void drawScaledRawPixels(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, const TRawView& raw, int sx,
                         int sy, int sw, int sh);

// Repeats the tile (sx, sy, sw, sh) over (x, y, width, height) of a 16-bit frame. Mode 0 does not repeat across,
// mode 1 limits the bands downwards, mode 2 repeats both ways. A tile of no width or height draws nothing.
void drawTiledPixels(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, int width, int height,
                     const TPixelImage& image, int sx, int sy, int sw, int sh, int mode, int alpha);
