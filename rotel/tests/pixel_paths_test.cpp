// The software pixel paths on plain memory frames: the worked values of the blending arithmetic, the clipping of
// every path to its clip and its own frame, tiles, scaling, raw bitmaps and the checks of "RAW" blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "jeppl_memory.h"
#include "pixel_paths.h"

namespace {

// A 16-bit frame of w x h filled with one value, with a clip of the whole frame unless given.
struct Frame16 {
  std::vector<uint16_t> px;
  TPixelFrame f;
  Frame16(int w, int h, uint16_t fill) : px(static_cast<size_t>(w * h), fill) {
    f.data = reinterpret_cast<uint8_t*>(px.data());
    f.width = w;
    f.height = h;
    f.bytesPerLine = w * 2;
    f.bitsPerPixel = 16;
  }
  TPixelClip all() const { return TPixelClip{0, 0, f.width, f.height}; }
  uint16_t at(int x, int y) const { return px[static_cast<size_t>(y * f.width + x)]; }
};

std::vector<uint8_t> rawBlock(char mode, int w, int h, const std::vector<uint16_t>& pixels,
                              const std::vector<uint8_t>& plane, int sizeField = -1) {
  size_t planeAt = 16 + ((size_t{static_cast<uint32_t>(w)} * static_cast<uint32_t>(h) * 2 + 3) & ~size_t{3});
  if (planeAt > 4096) planeAt = 16;  // a header alone for sizes no test allocates
  std::vector<uint8_t> b(planeAt + plane.size(), 0);
  std::memcpy(b.data(), "RAW", 3);
  b[3] = static_cast<uint8_t>(mode);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(4, static_cast<uint32_t>(w));
  put32(8, static_cast<uint32_t>(h));
  put32(12, sizeField < 0 ? static_cast<uint32_t>(b.size()) : static_cast<uint32_t>(sizeField));
  if (!pixels.empty()) std::memcpy(b.data() + 16, pixels.data(), pixels.size() * 2);
  if (!plane.empty()) std::memcpy(b.data() + planeAt, plane.data(), plane.size());
  return b;
}

}  // namespace

TEST(PixelPaths, AlphaLevelsAndBlends) {
  struct { int alpha, level; } levels[] = {{0, 0}, {7, 0}, {8, 1}, {128, 16}, {247, 30}, {248, 31}, {253, 31},
                                           {254, 32}, {255, 32}};
  for (auto& c : levels) EXPECT_EQ(alphaLevel(c.alpha), c.level) << c.alpha;
  EXPECT_EQ(blendRgb565(0x0000, 0xFFFF, 16), 0x7BEF);  // black over white at level 16
  EXPECT_EQ(blendRgb565(0x1234, 0xFFFF, 32), 0x1234);
  EXPECT_EQ(blendRgb565(0x1234, 0xFFFF, 0), 0xFFFF);
  // Per channel at level 16: red 31 over 0 gives 15, green 0 over 63 gives 32 (wrapping subtraction), blue 0.
  EXPECT_EQ(blendRgb565(0xF800, 0x07E0, 16), (15 << 11) | (31 << 5));

  // The eighth steps of white over black and red over blue (each shifted value masked before the sums).
  struct { int k; uint16_t whiteOverBlack, redOverBlue; } eighths[] = {
      {0, 0x0000, 0x001F}, {1, 0x18E3, 0x181C}, {2, 0x39E7, 0x3818}, {3, 0x52CA, 0x5015}, {4, 0x7BEF, 0x780F},
      {5, 0xAD35, 0xA80A}, {6, 0xC618, 0xC007}, {7, 0xE71C, 0xE003}, {8, 0xFFFF, 0xF800}};
  for (auto& c : eighths) {
    EXPECT_EQ(blendEighths(0xFFFF, 0x0000, c.k), c.whiteOverBlack) << c.k;
    EXPECT_EQ(blendEighths(0xF800, 0x001F, c.k), c.redOverBlue) << c.k;
  }
  EXPECT_EQ(argbToRgb565(0xFFFFFFFF), 0xFFFF);
  EXPECT_EQ(rgb565ToArgb(0xFFFF), 0xF8FCF8u);
}

TEST(PixelPaths, FillsAndTheirClips) {
  uint16_t* row = nullptr;
  {  // alpha 0 changes nothing; 250 writes the colour exactly; 128 blends
    Frame16 fr(4, 2, 0xFFFF);
    fillPixels(fr.f, fr.all(), 0, 0, 4, 2, 0x0000, 0, &row);
    EXPECT_EQ(fr.at(0, 0), 0xFFFF);
    fillPixels(fr.f, fr.all(), 0, 0, 2, 1, 0x1234, 250, &row);
    EXPECT_EQ(fr.at(1, 0), 0x1234);
    EXPECT_EQ(fr.at(2, 0), 0xFFFF);
    fillPixels(fr.f, fr.all(), 0, 1, 4, 1, 0x0000, 128, &row);
    EXPECT_EQ(fr.at(3, 1), 0x7BEF);
  }
  jepFree(row);
  row = nullptr;  // the fill row belongs to one frame
  for (uint16_t colour : {uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0x4321}}) {
    // Whole rows from x = 0 (one pass) give what a per-pixel fill of a narrower clip gives on its columns.
    Frame16 whole(5, 3, 0x5555), part(5, 3, 0x5555);
    fillPixels(whole.f, whole.all(), 0, 1, 5, 2, colour, 255, &row);
    fillPixels(part.f, TPixelClip{1, 0, 3, 3}, 0, 1, 5, 2, colour, 255, &row);
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(whole.at(x, 0), 0x5555);
      EXPECT_EQ(whole.at(x, 2), colour);
      EXPECT_EQ(part.at(x, 2), x >= 1 && x < 4 ? colour : 0x5555) << x;
    }
  }
  jepFree(row);
  row = nullptr;
  {  // A shared clip larger than the frame, starting left of and above it: cut to the frame, counted from 0.
    std::vector<uint16_t> guarded(3 * 2 + 4, 0x0F0F);
    TPixelFrame f{reinterpret_cast<uint8_t*>(guarded.data() + 2), 3, 2, 6, 16};
    fillPixels(f, TPixelClip{-5, -5, 100, 100}, -10, -10, 50, 50, 0x0000, 255, &row);
    fillPixels(f, TPixelClip{-5, -5, 100, 100}, -10, -10, 50, 50, 0x0000, 100, &row);
    EXPECT_EQ(guarded[0], 0x0F0F);
    EXPECT_EQ(guarded[1], 0x0F0F);
    EXPECT_EQ(guarded[8], 0x0F0F);
    EXPECT_EQ(guarded[9], 0x0F0F);
    EXPECT_EQ(guarded[2], 0x0000);
    EXPECT_EQ(guarded[7], 0x0000);
  }
  jepFree(row);
  row = nullptr;
  {  // Nothing for an empty area or a clip wholly outside.
    Frame16 fr(2, 2, 0x1111);
    fillPixels(fr.f, fr.all(), 0, 0, 0, 2, 0, 255, &row);
    fillPixels(fr.f, TPixelClip{5, 5, 3, 3}, 0, 0, 2, 2, 0, 255, &row);
    EXPECT_EQ(fr.at(0, 0), 0x1111);
  }
  TPixelFrame deep{nullptr, 2, 2, 8, 32};
  EXPECT_FALSE(fillPixels(deep, TPixelClip{0, 0, 2, 2}, 0, 0, 2, 2, 0, 255, &row));  // left to the platform
  jepFree(row);
}

TEST(PixelPaths, ImageRegions) {
  {  // 2 x 1 scaled to 4 x 1 gives 0, 0, 1, 1 of the source row; the padded 16-bit row steps over its pitch.
    const uint16_t src[] = {0x1111, 0x2222};
    TPixelImage im{src, 16, 2, 1, 2, false};
    Frame16 fr(6, 1, 0);
    drawPixelImage(fr.f, fr.all(), 1, 0, im, 0, 0, 4, 1, 255, true);
    EXPECT_EQ(fr.at(0, 0), 0);
    EXPECT_EQ(fr.at(1, 0), 0x1111);
    EXPECT_EQ(fr.at(2, 0), 0x1111);
    EXPECT_EQ(fr.at(3, 0), 0x2222);
    EXPECT_EQ(fr.at(4, 0), 0x2222);
    EXPECT_EQ(fr.at(5, 0), 0);
  }
  {  // 32-bit with alpha: pixel alpha 100 under GC alpha 200 is a' = 45 (level 5); under GC alpha 100 skipped.
    const uint32_t src[] = {0x64FFFFFFu};
    TPixelImage im{src, 32, 1, 1, 1, false};
    Frame16 fr(2, 1, 0);
    drawPixelImage(fr.f, fr.all(), 0, 0, im, 0, 0, 1, 1, 200, false);
    drawPixelImage(fr.f, fr.all(), 1, 0, im, 0, 0, 1, 1, 100, false);
    EXPECT_EQ(fr.at(0, 0), blendRgb565(0xFFFF, 0, 5));
    EXPECT_EQ(fr.at(1, 0), 0);
    // The scaled flag makes it opaque.
    im.scaled = true;
    drawPixelImage(fr.f, fr.all(), 1, 0, im, 0, 0, 1, 1, 100, false);
    EXPECT_EQ(fr.at(1, 0), 0xFFFF);
  }
  {  // Source rectangles reaching outside the picture draw only what the picture has; 32-bit frames convert.
    const uint16_t src[] = {0xAAAA, 0xBBBB, 0xCCCC, 0xDDDD};
    TPixelImage im{src, 16, 2, 2, 2, false};
    Frame16 fr(4, 4, 0);
    drawPixelImage(fr.f, fr.all(), 0, 0, im, -1, -1, 4, 4, 255, false);
    EXPECT_EQ(fr.at(0, 0), 0);
    EXPECT_EQ(fr.at(1, 1), 0xAAAA);
    EXPECT_EQ(fr.at(2, 2), 0xDDDD);
    EXPECT_EQ(fr.at(3, 3), 0);
    std::vector<uint32_t> deep(4, 0);
    TPixelFrame d{reinterpret_cast<uint8_t*>(deep.data()), 2, 2, 8, 32};
    drawPixelImage(d, TPixelClip{0, 0, 2, 2}, 0, 0, im, 0, 0, 2, 2, 255, false);
    EXPECT_EQ(deep[3], rgb565ToArgb(0xDDDD));
  }
}

// A raw bitmap stretched: each pixel covers its share of the destination, the region's origin counted in
// stretched pixels; a pixel its plane leaves out stays as it was; the size of the bitmap itself draws unstretched.
TEST(PixelPaths, RawBitmapsStretched) {
  auto b = rawBlock('1', 2, 2, {0x1111, 0x2222, 0x3333, 0x4444}, {0x02});
  TRawView v;
  ASSERT_GT(parseRawBlock(b.data(), static_cast<int>(b.size()), &v), 0);
  struct Case {
    int sx, sy, sw, sh;
    std::vector<uint16_t> expected;  // the 4 x 4 frame, rows top to bottom
  } cases[] = {
      {0, 0, 4, 4, {0x1111, 0x1111, 0, 0, 0x1111, 0x1111, 0, 0, 0x3333, 0x3333, 0x4444, 0x4444, 0x3333, 0x3333, 0x4444,
                    0x4444}},
      {0, 2, 4, 4, {0x3333, 0x3333, 0x4444, 0x4444, 0x3333, 0x3333, 0x4444, 0x4444, 0x3333, 0x3333, 0x4444, 0x4444,
                    0x3333, 0x3333, 0x4444, 0x4444}},
      {1, 0, 2, 2, {0, 0, 0, 0, 0x4444, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0, 0, 2, 2, {0x1111, 0, 0, 0, 0x3333, 0x4444, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Frame16 fr(4, 4, 0);
    drawScaledRawPixels(fr.f, fr.all(), 0, 0, v, c.sx, c.sy, c.sw, c.sh);
    std::vector<uint16_t> got;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) got.push_back(fr.at(x, y));
    EXPECT_EQ(got, c.expected) << c.sx << "," << c.sy << " " << c.sw << "x" << c.sh;
  }
}

TEST(PixelPaths, RawBitmapsAndTheirChecks) {
  {  // mode 1: mask bit 0 set leaves pixel 0 alone; mode 2: level 4 averages, level 9 leaves alone
    auto b1 = rawBlock('1', 2, 1, {0x1234, 0x5678}, {0x01});
    auto b2 = rawBlock('2', 3, 1, {0xFFFF, 0xFFFF, 0xFFFF}, {4, 9, 8});
    TRawView v1, v2;
    ASSERT_EQ(parseRawBlock(b1.data(), static_cast<int>(b1.size()), &v1), static_cast<int>(b1.size()));
    ASSERT_GT(parseRawBlock(b2.data(), static_cast<int>(b2.size()), &v2), 0);
    Frame16 fr(3, 2, 0);
    drawRawPixels(fr.f, fr.all(), 0, 0, v1, 0, 0, 2, 1);
    drawRawPixels(fr.f, fr.all(), 0, 1, v2, 0, 0, 3, 1);
    EXPECT_EQ(fr.at(0, 0), 0);
    EXPECT_EQ(fr.at(1, 0), 0x5678);
    EXPECT_EQ(fr.at(0, 1), 0x7BEF);
    EXPECT_EQ(fr.at(1, 1), 0);
    EXPECT_EQ(fr.at(2, 1), 0xFFFF);
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
    int length;  // -1: the block's
    bool accepted;
  };
  auto good = rawBlock('0', 2, 1, {1, 2}, {});
  auto big = rawBlock('0', 2, 1, {1, 2}, {}, 4000);
  auto zeroWide = rawBlock('0', 0, 1, {}, {});
  auto noPlane = rawBlock('2', 2, 2, {1, 2, 3, 4}, {}, 24);
  auto hugeDims = rawBlock('0', 0x10000, 0x10000, {}, {}, 24);
  Case cases[] = {{"2 x 1 of size 20", good, -1, true},
                  {"size beyond the data", big, -1, false},
                  {"width 0", zeroWide, -1, false},
                  {"mode 2 without its plane", noPlane, -1, false},
                  {"pixels beyond the size", hugeDims, -1, false},
                  {"data shorter than the header", good, 12, false}};
  for (auto& c : cases) {
    int length = c.length < 0 ? static_cast<int>(c.block.size()) : c.length;
    EXPECT_EQ(parseRawBlock(c.block.data(), length, nullptr) > 0, c.accepted) << c.what;
  }
  EXPECT_EQ(good.size(), 20u);
}

TEST(PixelPaths, Tiles) {
  // A 10 x 1 tile of pixel values 0-9, drawn from x = 0 and clipped 25 columns in: starts 5 columns into it.
  std::vector<uint16_t> src(10);
  for (int i = 0; i < 10; ++i) src[static_cast<size_t>(i)] = static_cast<uint16_t>(i + 1);
  TPixelImage im{src.data(), 16, 10, 1, 10, false};
  Frame16 fr(40, 3, 0);
  drawTiledPixels(fr.f, TPixelClip{25, 0, 15, 3}, 0, 0, 40, 3, im, 0, 0, 10, 1, 2, 255);
  EXPECT_EQ(fr.at(24, 0), 0);
  EXPECT_EQ(fr.at(25, 0), 6);
  EXPECT_EQ(fr.at(29, 0), 10);
  EXPECT_EQ(fr.at(30, 0), 1);  // back to the tile's left edge
  EXPECT_EQ(fr.at(39, 2), 10);
  // Mode 0 ends a row at the tile's right edge.
  Frame16 once(12, 1, 0);
  drawTiledPixels(once.f, once.all(), 0, 0, 12, 1, im, 0, 0, 10, 1, 0, 255);
  EXPECT_EQ(once.at(9, 0), 10);
  EXPECT_EQ(once.at(10, 0), 0);
  // Mode 1 stops after ceil(width / tile width) bands downwards: a 10-wide area gets one band of 1 row.
  Frame16 bands(10, 4, 0);
  drawTiledPixels(bands.f, bands.all(), 0, 0, 10, 4, im, 0, 0, 10, 1, 1, 255);
  EXPECT_EQ(bands.at(0, 0), 1);
  EXPECT_EQ(bands.at(0, 1), 0);
  // Tiles of no width or height, or reaching outside the picture, draw nothing there and end.
  Frame16 none(4, 4, 0);
  drawTiledPixels(none.f, none.all(), 0, 0, 4, 4, im, 0, 0, 0, 1, 2, 255);
  drawTiledPixels(none.f, none.all(), 0, 0, 4, 4, im, 0, 0, 5, -3, 2, 255);
  drawTiledPixels(none.f, none.all(), 0, 0, 4, 4, im, 8, 0, 4, 2, 2, 255);
  EXPECT_EQ(none.at(0, 0), 9);
  EXPECT_EQ(none.at(2, 0), 0);  // column 10 of the picture does not exist
  EXPECT_EQ(none.at(0, 1), 0);  // nor row 1
}

TEST(PixelPaths, TileStripsRepeatTheirColumnsDownEveryRow) {
  // A strip no wider than its tile (a scroll bar's track): each row takes the same columns of the tile row it meets,
  // the tile rows cycling from the area's top. Widths from one pixel to past 16 bytes; the area starts above the
  // frame and the clip cuts its bottom.
  constexpr int kTileW = 16, kTileH = 5, kFrameW = 20, kFrameH = 25, kX = 3, kY = -2, kSx = 2, kSy = 1, kSh = 3;
  std::vector<uint16_t> src(kTileW * kTileH);
  for (int i = 0; i < kTileW * kTileH; ++i) src[static_cast<size_t>(i)] = static_cast<uint16_t>(i + 1);
  TPixelImage im{src.data(), 16, kTileW, kTileH, kTileW, false};
  for (int width : {1, 2, 3, 4, 5, 8, 11, 14}) {
    SCOPED_TRACE(width);
    Frame16 fr(kFrameW, kFrameH, 0);
    drawTiledPixels(fr.f, TPixelClip{0, 0, kFrameW, 20}, kX, kY, width, 40, im, kSx, kSy, width, kSh, 0, 255);
    for (int y = 0; y < kFrameH; ++y)
      for (int x = 0; x < kFrameW; ++x) {
        bool inside = x >= kX && x < kX + width && y < 20;
        int row = kSy + (y - kY) % kSh, col = kSx + (x - kX);
        uint16_t expected = inside ? src[static_cast<size_t>(row * kTileW + col)] : 0;
        ASSERT_EQ(fr.at(x, y), expected) << x << ", " << y;
      }
  }
}
