/*
 * Draws into 16- or 32-bit pixel frames: solid fills, pictures with 16- or 32-bit pixels (copied,
 * blended or stretched), tiled pictures, and "RAW" blocks with optional skip or eighths planes.
 * Each entry point first rejects unusable frames and sources. clipPixelArea then intersects the
 * request with the clip and the frame, and clipToSource, for unscaled reads, trims the area
 * further to the source. Per-pixel work goes through putImagePixel or putRawPixel. All blending is
 * done at RGB565 precision with alpha reduced to levels 0–32. The only shared state is the lazily
 * built level table.
 */
#include "pixel_paths.h"

#include <algorithm>
#include <cstring>

#include "jeppl_memory.h"

namespace {

// Little-endian: the bytes 01 00 00 00 read as 1.
uint32_t readLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

// Pixels are read and written through memcpy: raw blocks and frames need not be aligned for the compiler.
inline uint16_t load16(const uint8_t* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void store16(uint8_t* p, uint16_t v) { std::memcpy(p, &v, 2); }
inline uint32_t load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Built on first use: a >> 3 for alpha 0–253 gives levels 0–31, while 254 and 255 give 32, the
// full level. For example, alpha 128 gives 16.
const int8_t* levelTable() {
  static int8_t table[256];
  static bool made = false;
  if (!made) {
    for (int a = 0; a < 256; ++a) table[a] = static_cast<int8_t>(a >= 254 ? 32 : a >> 3);
    made = true;
  }
  return table;
}

// No bounds check: callers pass only coordinates already clipped to the frame.
uint8_t* pixelAt(const TPixelFrame& f, int x, int y) {
  return f.data + static_cast<size_t>(y) * static_cast<size_t>(f.bytesPerLine) +
         static_cast<size_t>(x) * static_cast<size_t>(f.bitsPerPixel / 8);
}

// A run of 16-bit pixels: runs as narrow as a scroll bar's (up to 16 bytes) go over in two overlapping word moves
// instead of a call, which a column of hundreds of such runs would pay on every row.
inline void copyShortRun(uint8_t* d, const uint8_t* s, size_t bytes) {
  // Both words are loaded before either is stored, and they overlap when fewer than 16 bytes are
  // moved. For 12 bytes, the copies cover bytes 0–7 and 4–11. Runs under 4 bytes take the plain
  // call.
  if (bytes >= 8 && bytes <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, s, 8);
    std::memcpy(&tail, s + bytes - 8, 8);
    std::memcpy(d, &head, 8);
    std::memcpy(d + bytes - 8, &tail, 8);
  } else if (bytes >= 4 && bytes < 8) {
    uint32_t head, tail;
    std::memcpy(&head, s, 4);
    std::memcpy(&tail, s + bytes - 4, 4);
    std::memcpy(d, &head, 4);
    std::memcpy(d + bytes - 4, &tail, 4);
  } else {
    std::memcpy(d, s, bytes);
  }
}

bool usableFrame(const TPixelFrame& f) {
  int bytes = f.bitsPerPixel / 8;
  // The row-length check is done in 64 bits, so a huge width cannot overflow into passing.
  return f.data && f.width > 0 && f.height > 0 && (bytes == 2 || bytes == 4) &&
         static_cast<int64_t>(f.bytesPerLine) >= static_cast<int64_t>(f.width) * bytes;
}

bool usableImage(const TPixelImage& im) {
  // pitch counts pixels, not bytes; it is multiplied by the pixel size where rows are stepped.
  return im.pixels && im.width > 0 && im.height > 0 && (im.bitsPerPixel == 16 || im.bitsPerPixel == 32) &&
         im.pitch >= im.width;
}

// Where the clipped area also reads a source of srcW x srcH without scaling: cuts it to the source as well.
bool clipToSource(TPixelArea* a, int x, int y, int sx, int sy, int srcW, int srcH) {
  // s0 and t0 are the source column and row that the area's top-left corner reads. A negative
  // value moves the area's left or top edge in by that much.
  int64_t s0 = static_cast<int64_t>(sx) + (a->left - static_cast<int64_t>(x));
  int64_t t0 = static_cast<int64_t>(sy) + (a->top - static_cast<int64_t>(y));
  if (s0 < 0) a->left += static_cast<int>(-s0), s0 = 0;
  if (t0 < 0) a->top += static_cast<int>(-t0), t0 = 0;
  int64_t s1 = s0 + (a->right - a->left), t1 = t0 + (a->bottom - a->top);
  if (s1 > srcW) a->right -= static_cast<int>(s1 - srcW);
  if (t1 > srcH) a->bottom -= static_cast<int>(t1 - srcH);
  // From here on, dx and dy mean source position minus frame position, replacing clipPixelArea's
  // meaning. For x=10, sx=-3, left=10: s0=-3, so left becomes 13 and dx=-13, and frame column 13
  // reads source column 0.
  a->dx = static_cast<int>(s0) - a->left;
  a->dy = static_cast<int>(t0) - a->top;
  return a->right > a->left && a->bottom > a->top;
}

// One source pixel of a picture onto a frame pixel, by the source kind and the frame depth.
inline void putImagePixel(const TPixelFrame& frame, uint8_t* dst, const TPixelImage& im, const uint8_t* src,
                          int alpha) {
  // 16-bit sources ignore alpha and are copied, widened for 32-bit frames.
  if (im.bitsPerPixel == 16) {
    uint16_t v = load16(src);
    if (frame.bitsPerPixel == 16) store16(dst, v);
    else store32(dst, rgb565ToArgb(v));
    return;
  }
  uint32_t p = load32(src);
  // Pictures marked scaled ignore both the pixel's alpha and the alpha argument.
  if (im.scaled) {
    if (frame.bitsPerPixel == 16) store16(dst, argbToRgb565(p));
    else store32(dst, p);
    return;
  }
  // The alpha argument lowers the pixel's own alpha. A pixel alpha of 200 with alpha 255 gives
  // level 25, and with alpha 128 gives 200-127=73, that is, level 9.
  int a = static_cast<int>(p >> 24) - (255 - alpha);
  if (a <= 0) return;
  int level = alphaLevel(a);
  if (level == 0) return;
  if (frame.bitsPerPixel == 16) {
    store16(dst, blendRgb565(argbToRgb565(p), load16(dst), level));
  } else {
    // On 32-bit frames the blend is done at RGB565 precision and then widened back.
    store32(dst, rgb565ToArgb(blendRgb565(argbToRgb565(p), argbToRgb565(load32(dst)), level)));
  }
}

}  // namespace

int parseRawBlock(const uint8_t* data, int length, TRawView* view) {
  // The header is 16 bytes: "RAW", a mode character at byte 3, then width, height and the block's
  // total size, all little-endian.
  if (!data || length < 16 || std::memcmp(data, "RAW", 3) != 0) return 0;
  uint32_t width = readLe32(data + 4), height = readLe32(data + 8), size = readLe32(data + 12);
  if (width < 1 || height < 1 || width > 0x7FFFFFFF || height > 0x7FFFFFFF) return 0;
  if (size < 16 || size > 0x7FFFFFFF || size > static_cast<uint32_t>(length)) return 0;
  uint64_t count = static_cast<uint64_t>(width) * height;
  // The plane follows the 16-bit pixels, rounded up to 4 bytes. Mode '1' has one bit per pixel,
  // mode '2' one byte per pixel, and any other mode has no plane. For 3×3 in mode '1': pixels take
  // 18 bytes, the plane starts at 36 and takes 2 bytes, so 38 bytes are needed.
  uint64_t planeAt = 16 + ((count * 2 + 3) & ~static_cast<uint64_t>(3));
  char mode = static_cast<char>(data[3]);
  uint64_t plane = mode == '1' ? (count + 7) / 8 : mode == '2' ? count : 0;
  uint64_t needed = plane ? planeAt + plane : 16 + count * 2;
  if (needed > size) return 0;
  if (view) {
    view->mode = mode;
    view->width = static_cast<int>(width);
    view->height = static_cast<int>(height);
    view->pixels = data + 16;
    view->plane = plane ? data + planeAt : nullptr;
  }
  // Answers the declared size, which may be less than length; 0 means rejected. Modes other than
  // '0'–'2' pass here but are refused later by usableRaw.
  return static_cast<int>(size);
}

bool findPngSize(const uint8_t* data, int length, int* width, int* height) {
  if (!data) return false;
  // Takes the first "IHDR" at or after offset 12 with 8 bytes after it, without checking any
  // signature. The top bit of each field is masked off so the results are non-negative. width and
  // height must be non-null.
  for (int i = 12; i <= length - 12; ++i) {
    if (std::memcmp(data + i, "IHDR", 4) != 0) continue;
    auto be32 = [](const uint8_t* p) {
      return static_cast<int>((static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                               static_cast<uint32_t>(p[2]) << 8 | p[3]) & 0x7FFFFFFF);
    };
    *width = be32(data + i + 4);
    *height = be32(data + i + 8);
    return true;
  }
  return false;
}

// Out-of-range alpha is clamped: negative gives level 0, above 255 gives level 32.
int alphaLevel(int alpha) {
  if (alpha < 0) return 0;
  if (alpha > 255) return 32;
  return levelTable()[alpha];
}

uint16_t blendRgb565(uint16_t s, uint16_t d, int level) {
  uint32_t S = splitRgb565(s), D = splitRgb565(d);
  // Level 0 returns d. The unsigned difference wraps per field, and the mask keeps only the bits
  // the split fields occupy, dropping what the multiply carried into the gaps.
  uint32_t R = ((((S - D) * static_cast<uint32_t>(level)) >> 5) + D) & 0x07E0F81Fu;
  return joinRgb565(R);
}

uint16_t blendEighths(uint16_t s, uint16_t d, int k) {
  // The masks clear the bits that a shift by 1, 2 or 3 moves across field boundaries of an RGB565
  // pixel.
  const uint32_t M1 = 0x7BEF, M2 = 0x39E7, M3 = 0x18E3;
  uint32_t S = s, D = d, r;
  // Case k gives k eighths of s and the rest of d: case 3 takes a quarter plus an eighth of s, and
  // case 4 averages the two. 8 returns s, and any other k returns d.
  switch (k) {
    case 1: r = ((S >> 3) & M3) + (D - ((D >> 3) & M3)); break;
    case 2: r = ((S >> 2) & M2) + (D - ((D >> 2) & M2)); break;
    case 3: r = ((S >> 2) & M2) + ((S >> 3) & M3) + (D - (((D >> 2) & M2) + ((D >> 3) & M3))); break;
    case 4: r = ((S >> 1) & M1) + ((D >> 1) & M1); break;
    case 5: r = ((D >> 2) & M2) + ((D >> 3) & M3) + (S - (((S >> 2) & M2) + ((S >> 3) & M3))); break;
    case 6: r = ((D >> 2) & M2) + (S - ((S >> 2) & M2)); break;
    case 7: r = ((D >> 3) & M3) + (S - ((S >> 3) & M3)); break;
    case 8: r = S; break;
    default: r = D; break;
  }
  return static_cast<uint16_t>(r & 0xFFFF);
}

bool clipPixelArea(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, int width, int height,
                   TPixelArea* area) {
  // The clip is first cut to the frame, with negative clip origins clamped to 0, then intersected
  // with the request. This is done in 64 bits so x+width cannot overflow.
  int64_t cl = std::max(clip.x, 0), ct = std::max(clip.y, 0);
  int64_t cr = std::min<int64_t>(static_cast<int64_t>(clip.x) + clip.width, frame.width);
  int64_t cb = std::min<int64_t>(static_cast<int64_t>(clip.y) + clip.height, frame.height);
  int64_t l = std::max<int64_t>(x, cl), t = std::max<int64_t>(y, ct);
  int64_t r = std::min<int64_t>(static_cast<int64_t>(x) + width, cr);
  int64_t b = std::min<int64_t>(static_cast<int64_t>(y) + height, cb);
  if (r <= l || b <= t) return false;
  area->left = static_cast<int>(l);
  area->top = static_cast<int>(t);
  area->right = static_cast<int>(r);
  area->bottom = static_cast<int>(b);
  // dx and dy say how far into the requested rectangle the area starts. For x=-5, width=20 on a
  // frame starting at 0: left=0, right=15, dx=5.
  area->dx = static_cast<int>(l - x);
  area->dy = static_cast<int>(t - y);
  return true;
}

// Answers false only when the frame is not 16-bit; every other case, including nothing drawn or a
// failed buffer allocation, answers true. *rowBuffer belongs to the caller, who passes it back for
// reuse; it is sized for the frame's width when first made.
bool fillPixels(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, int width, int height,
                uint16_t colour, int alpha, uint16_t** rowBuffer) {
  if (frame.bitsPerPixel != 16) return false;
  if (alpha == 0 || !usableFrame(frame)) return true;
  TPixelArea a;
  if (!clipPixelArea(frame, clip, x, y, width, height, &a)) return true;
  int level = alphaLevel(alpha);
  int w = a.right - a.left;
  // Levels 31 and 32, that is, alpha 248 and above, paint solid; lower levels blend every pixel.
  if (level < 31) {
    for (int j = a.top; j < a.bottom; ++j) {
      uint8_t* p = pixelAt(frame, a.left, j);
      for (int i = 0; i < w; ++i, p += 2) store16(p, blendRgb565(colour, load16(p), level));
    }
    return true;
  }
  // Whole, tightly packed rows lie end to end, so black or white, whose two bytes are equal, fills
  // them in one memset.
  bool wholeRows = a.left == 0 && a.right == frame.width && frame.bytesPerLine == frame.width * 2;
  if (wholeRows && (colour == 0 || colour == 0xFFFF)) {
    std::memset(pixelAt(frame, 0, a.top), colour ? 0xFF : 0,
                static_cast<size_t>(a.bottom - a.top) * static_cast<size_t>(frame.bytesPerLine));
    return true;
  }
  if (!*rowBuffer) {
    *rowBuffer = static_cast<uint16_t*>(jepAlloc(static_cast<size_t>(frame.width) * 2));
    if (!*rowBuffer) return true;
  }
  std::fill(*rowBuffer, *rowBuffer + w, colour);
  for (int j = a.top; j < a.bottom; ++j) std::memcpy(pixelAt(frame, a.left, j), *rowBuffer, static_cast<size_t>(w) * 2);
  return true;
}

void drawPixelImage(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, const TPixelImage& image, int sx,
                    int sy, int sw, int sh, int alpha, bool scale) {
  // sw and sh give both the source rectangle and the destination size. A request for the picture's
  // own size is never stretched.
  if (!usableFrame(frame) || !usableImage(image) || sw <= 0 || sh <= 0) return;
  if (sw == image.width && sh == image.height) scale = false;
  TPixelArea a;
  if (!clipPixelArea(frame, clip, x, y, sw, sh, &a)) return;
  const auto* src = static_cast<const uint8_t*>(image.pixels);
  int sbytes = image.bitsPerPixel / 8, fbytes = frame.bitsPerPixel / 8;
  size_t srcLine = static_cast<size_t>(image.pitch) * sbytes;
  if (!scale) {
    if (!clipToSource(&a, x, y, sx, sy, image.width, image.height)) return;
    int w = a.right - a.left;
    for (int j = a.top; j < a.bottom; ++j) {
      const uint8_t* s = src + static_cast<size_t>(j + a.dy) * srcLine + static_cast<size_t>(a.left + a.dx) * sbytes;
      uint8_t* d = pixelAt(frame, a.left, j);
      // 16-bit pictures on 16-bit frames are copied row by row, ignoring alpha.
      if (image.bitsPerPixel == 16 && fbytes == 2) {
        std::memcpy(d, s, static_cast<size_t>(w) * 2);
        continue;
      }
      for (int i = 0; i < w; ++i, s += sbytes, d += fbytes) putImagePixel(frame, d, image, s, alpha);
    }
    return;
  }
  // Stretched: 16.16 steps over the whole picture (16-bit pictures step over their padded rows); every index is
  // kept inside the picture's rows whatever source origin the caller gave.
  int stepWidth = image.bitsPerPixel == 16 ? image.pitch : image.width;
  // Steps are source pixels per destination pixel in 16.16 fixed point. With stepWidth 100 and sw
  // 200, stepX is 0x8000, so destination column 3 reads base+1.
  int64_t stepX = (static_cast<int64_t>(stepWidth) << 16) / sw, stepY = (static_cast<int64_t>(image.height) << 16) / sh;
  // dx, dy come from clipPixelArea here. The origin sx+dx is stepped like a destination offset, so
  // sx and sy count in destination pixels.
  int64_t ox = static_cast<int64_t>(sx) + a.dx, oy = static_cast<int64_t>(sy) + a.dy;
  int64_t baseX = (ox * stepX) >> 16, baseY = (oy * stepY) >> 16;
  for (int j = a.top; j < a.bottom; ++j) {
    int64_t row = std::clamp<int64_t>(baseY + (((j - a.top) * stepY) >> 16), 0, image.height - 1);
    uint8_t* d = pixelAt(frame, a.left, j);
    for (int i = 0; i < a.right - a.left; ++i, d += fbytes) {
      int64_t col = std::clamp<int64_t>(baseX + ((i * stepX) >> 16), 0, stepWidth - 1);
      putImagePixel(frame, d, image, src + static_cast<size_t>(row) * srcLine + static_cast<size_t>(col) * sbytes,
                    alpha);
    }
  }
}

namespace {

// One pixel of a raw bitmap by its mode: mode 1 skips what its plane marks, mode 2 blends by eighths.
void putRawPixel(uint8_t* d, bool deep, const TRawView& raw, size_t index) {
  // Mode '0' always copies, with k staying at 8.
  uint16_t s = load16(raw.pixels + index * 2);
  int k = 8;
  // Mode '1': a set bit, least significant first within each byte, skips the pixel.
  if (raw.mode == '1' && (raw.plane[index / 8] >> (index % 8) & 1)) return;
  if (raw.mode == '2') {
    k = raw.plane[index];
    // Mode '2': plane byte 0 or above 8 skips the pixel, 8 copies it, and 1–7 blend by that many
    // eighths.
    if (k == 0 || k > 8) return;
  }
  if (deep) {
    store32(d, rgb565ToArgb(k == 8 ? s : blendEighths(s, argbToRgb565(load32(d)), k)));
  } else {
    store16(d, k == 8 ? s : blendEighths(s, load16(d), k));
  }
}

bool usableRaw(const TPixelFrame& frame, const TRawView& raw) {
  if (!usableFrame(frame) || !raw.pixels || raw.mode < '0' || raw.mode > '2') return false;
  // Modes '1' and '2' need a plane.
  return (raw.mode == '0' || raw.plane) && raw.width >= 1 && raw.height >= 1;
}

}  // namespace

void drawRawPixels(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, const TRawView& raw, int sx,
                   int sy, int sw, int sh) {
  if (!usableRaw(frame, raw)) return;
  TPixelArea a;
  // Unscaled: sw and sh size the area, which is then trimmed to the bitmap.
  if (!clipPixelArea(frame, clip, x, y, sw, sh, &a) || !clipToSource(&a, x, y, sx, sy, raw.width, raw.height)) return;
  bool deep = frame.bitsPerPixel == 32;
  int fbytes = deep ? 4 : 2;
  for (int j = a.top; j < a.bottom; ++j) {
    uint8_t* d = pixelAt(frame, a.left, j);
    size_t index = static_cast<size_t>(j + a.dy) * raw.width + static_cast<size_t>(a.left + a.dx);
    for (int i = a.left; i < a.right; ++i, ++index, d += fbytes) putRawPixel(d, deep, raw, index);
  }
}

bool copyRawRows(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, const TRawView& raw, int sx, int sy,
                 int sw, int sh) {
  // False sends the caller elsewhere: this path takes only mode '0' bitmaps onto 16-bit frames. It
  // answers true even when clipping leaves nothing.
  if (frame.bitsPerPixel != 16 || raw.mode != '0' || !usableRaw(frame, raw)) return false;
  TPixelArea a;
  if (!clipPixelArea(frame, clip, x, y, sw, sh, &a) || !clipToSource(&a, x, y, sx, sy, raw.width, raw.height))
    return true;
  size_t bytes = static_cast<size_t>(a.right - a.left) * 2;
  const uint8_t* s = raw.pixels + (static_cast<size_t>(a.top + a.dy) * raw.width + static_cast<size_t>(a.left + a.dx)) * 2;
  size_t line = static_cast<size_t>(raw.width) * 2;
  // Whole rows of the picture onto whole rows of the frame lie end to end on both sides: one copy takes them all.
  if (bytes == line && bytes == static_cast<size_t>(frame.bytesPerLine)) {
    std::memcpy(pixelAt(frame, a.left, a.top), s, bytes * static_cast<size_t>(a.bottom - a.top));
    return true;
  }
  // Otherwise one copy per row, with source rows stepped by the bitmap's full width.
  for (int j = a.top; j < a.bottom; ++j, s += line) std::memcpy(pixelAt(frame, a.left, j), s, bytes);
  return true;
}

void drawScaledRawPixels(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, const TRawView& raw, int sx,
                         int sy, int sw, int sh) {
  if (!usableRaw(frame, raw) || sw <= 0 || sh <= 0) return;
  // A request for the bitmap's own size takes the unscaled path.
  if (sw == raw.width && sh == raw.height) {
    drawRawPixels(frame, clip, x, y, raw, sx, sy, sw, sh);
    return;
  }
  TPixelArea a;
  if (!clipPixelArea(frame, clip, x, y, sw, sh, &a)) return;
  // Each destination pixel takes the bitmap pixel under it, worked out exactly in 64 bits; every index is kept
  // inside the bitmap.
  bool deep = frame.bitsPerPixel == 32;
  int fbytes = deep ? 4 : 2;
  const int64_t ox = static_cast<int64_t>(sx) + a.dx, oy = static_cast<int64_t>(sy) + a.dy;
  for (int j = a.top; j < a.bottom; ++j) {
    // Truncating division maps rows: bitmap height 50 onto sh 100 sends destination row 7 to row
    // 3. Negative origins clamp to row 0.
    int64_t row = std::clamp<int64_t>((oy + (j - a.top)) * raw.height / sh, 0, raw.height - 1);
    uint8_t* d = pixelAt(frame, a.left, j);
    for (int i = 0; i < a.right - a.left; ++i, d += fbytes) {
      int64_t col = std::clamp<int64_t>((ox + i) * raw.width / sw, 0, raw.width - 1);
      putRawPixel(d, deep, raw, static_cast<size_t>(row) * raw.width + static_cast<size_t>(col));
    }
  }
}

// Only 16-bit frames are drawn. Mode 0 draws one tile across each row. Mode 1 stops after as many
// tile rows as the area spans tile widths: width 50 with sw 20 allows 3. Other modes repeat both
// ways.
void drawTiledPixels(const TPixelFrame& frame, const TPixelClip& clip, int x, int y, int width, int height,
                     const TPixelImage& image, int sx, int sy, int sw, int sh, int mode, int alpha) {
  if (frame.bitsPerPixel != 16 || !usableFrame(frame) || !usableImage(image) || sw <= 0 || sh <= 0) return;
  TPixelArea a;
  if (!clipPixelArea(frame, clip, x, y, width, height, &a)) return;
  // The phase: how far into the tile the clipped area starts.
  int64_t phaseX = a.dx >= sw ? a.dx % sw : a.dx, phaseY = a.dy >= sh ? a.dy % sh : a.dy;
  int64_t bandLimit = (static_cast<int64_t>(a.right - a.left) + sw - 1) / sw;
  const auto* src = static_cast<const uint8_t*>(image.pixels);
  int sbytes = image.bitsPerPixel / 8;
  size_t srcLine = static_cast<size_t>(image.pitch) * sbytes;
  int64_t srow = sy + phaseY, bands = 1;
  const int64_t tileEnd = static_cast<int64_t>(sx) + sw;
  // The area inside one column of tiles (a scroll bar's track, a side of a frame) with 16-bit pixels: each row is one
  // copy of the same columns of its tile row, worked out once.
  const int64_t first = sx + phaseX, last = first + (a.right - a.left);
  const bool strip = image.bitsPerPixel == 16 && last <= tileEnd;
  const int64_t c0 = std::max<int64_t>(first, 0), c1 = std::min<int64_t>(last, image.width);
  // A strip wholly outside the picture draws nothing.
  if (strip && c1 <= c0) return;
  const size_t stripAt = strip ? static_cast<size_t>(c0 - first) * 2 : 0;
  const size_t stripBytes = strip ? static_cast<size_t>(c1 - c0) * 2 : 0;
  for (int j = a.top; j < a.bottom; ++j, ++srow) {
    if (srow >= static_cast<int64_t>(sy) + sh) {
      srow = sy;
      // The first band is counted at 1, before any wrap.
      if (mode == 1 && ++bands > bandLimit) return;
    }
    // A tile reaching outside the picture leaves those pixels alone rather than reading past it.
    if (srow < 0 || srow >= image.height) continue;
    uint8_t* line = pixelAt(frame, a.left, j);
    const uint8_t* srcRow = src + static_cast<size_t>(srow) * srcLine;
    if (strip) {
      // The strip's offset covers a tile column starting left of the picture: with first=-2, the
      // copy starts 4 bytes into the row.
      copyShortRun(line + stripAt, srcRow + static_cast<size_t>(c0) * 2, stripBytes);
      continue;
    }
    int64_t scol = sx + phaseX;
    // Run by run: each run goes to the tile's right edge or the area's, and copies the part of it the picture has.
    for (int64_t i = a.left; i < a.right;) {
      if (scol >= tileEnd) {
        // Mode 0 leaves the rest of the row after the first tile untouched.
        if (mode == 0) break;
        scol = sx;
      }
      int64_t run = std::min<int64_t>(tileEnd - scol, a.right - i);
      // These c0 and c1 shadow the strip's and bound this run alone to the picture's columns.
      int64_t c0 = std::max<int64_t>(scol, 0), c1 = std::min<int64_t>(scol + run, image.width);
      if (c1 > c0) {
        uint8_t* d = line + static_cast<size_t>(i - a.left + (c0 - scol)) * 2;
        const uint8_t* s = srcRow + static_cast<size_t>(c0) * sbytes;
        // 16-bit pictures are copied without alpha; 32-bit pictures go through putImagePixel into
        // the 16-bit frame.
        if (image.bitsPerPixel == 16) {
          std::memcpy(d, s, static_cast<size_t>(c1 - c0) * 2);
        } else {
          for (int64_t c = c0; c < c1; ++c, s += sbytes, d += 2) putImagePixel(frame, d, image, s, alpha);
        }
      }
      i += run;
      scol += run;
    }
  }
}
