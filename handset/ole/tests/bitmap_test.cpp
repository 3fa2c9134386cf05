// Bitmaps: locks in every pixel format, rotation, resizing, copies of
// pictures, and drawing into device contexts.
#include <gtest/gtest.h>

#include <cstring>

#include "fixtures.h"
#include "windows.h"

using namespace ole_test;

namespace {

// One pixel's bytes as a lock in `format` shows them.
std::vector<uint8_t> lockedPixel(IBitmapImage* bitmap, PixelFormatID format, int x, int y) {
  // Locks the single pixel (x, y), so Scan0 points at it, and copies its bytes while the lock is
  // still held.
  BitmapData data{};
  RECT r{x, y, x + 1, y + 1};
  EXPECT_EQ(bitmap->LockBits(&r, ImageLockModeRead, format, &data), S_OK);
  EXPECT_EQ(data.PixelFormat, format);
  const auto* p = static_cast<const uint8_t*>(data.Scan0);
  // The byte count follows the requested lock format: 2, 3 or 4 bytes.
  std::vector<uint8_t> bytes(p, p + GetPixelFormatSize(format) / 8);
  EXPECT_EQ(bitmap->UnlockBits(&data), S_OK);
  return bytes;
}

// A device context over a new top-down DIB section of the depth.
struct Canvas {
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ old = nullptr;
  uint8_t* bits = nullptr;
  int width, height, bpp;
  Canvas(int w, int h, int depth, uint32_t fill) : width(w), height(h), bpp(depth) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // A negative height makes the section top-down, so row 0 comes first in memory and `put` and
    // `at` can index it directly.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = static_cast<WORD>(depth);
    // 16-bit sections use bit fields with the 565 masks below; the 32-bit section is plain BI_RGB.
    bi.bmiHeader.biCompression = depth == 16 ? BI_BITFIELDS : BI_RGB;
    uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(bi.bmiColors, masks, sizeof masks);
    void* p = nullptr;
    // `bits` receives the section's pixel memory, which the checks below read straight after GDI
    // draws.
    dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint8_t*>(p);
    dc = CreateCompatibleDC(nullptr);
    // The section is selected into the memory DC, so drawing on `dc` lands in `bits`; the
    // destructor puts back the old object before deleting the DC and the section.
    old = SelectObject(dc, dib);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) put(x, y, fill);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
  }
  // DIB rows are padded to four bytes: 30 pixels at 16 bits is 60 bytes, and at 32 bits it is 120.
  size_t stride() const { return static_cast<size_t>((width * bpp / 8 + 3) / 4 * 4); }
  void put(int x, int y, uint32_t argb) {
    uint8_t* p = bits + y * stride() + x * bpp / 8;
    if (bpp == 16) {
      // Takes the top 5, 6 and 5 bits of red, green and blue from 0xAARRGGBB; for example
      // 0xFF00FF00 gives a green field of 63 and zero red and blue fields.
      uint16_t v = static_cast<uint16_t>((argb >> 19 & 31) << 11 | (argb >> 10 & 63) << 5 | (argb >> 3 & 31));
      std::memcpy(p, &v, 2);
    } else {
      // The alpha is dropped, so a 32-bit pixel is stored as blue, green, red, 0.
      uint32_t v = argb & 0xFFFFFF;
      std::memcpy(p, &v, 4);
    }
  }
  // 0xFFRRGGBB
  uint32_t at(int x, int y) const {
    const uint8_t* p = bits + y * stride() + x * bpp / 8;
    if (bpp == 16) {
      uint16_t v;
      std::memcpy(&v, p, 2);
      uint32_t r = v >> 11, g = v >> 5 & 63, b = v & 31;
      // Widens the 565 fields by repeating their top bits, the way widen5 and widen6 do, so that a
      // full field reads back as 255.
      return 0xFF000000u | (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    // Alpha is forced to 0xFF, so whatever is in the fourth byte of the section never changes a
    // comparison.
    return 0xFF000000u | (v & 0xFFFFFF);
  }
};

// How a caller gives a source rectangle: hundredths of a millimetre at the
// picture's resolution, each term truncated.
RECT hundredths(int x, int y, int w, int h) {
  // 96 pixels per inch at 2540 hundredths of a millimetre per inch, truncated: 3 gives 79 and 4
  // gives 105, so the right edge is 79 + 105 = 184 rather than conv(7) = 185.
  auto conv = [](int v) { return static_cast<LONG>(v * 2540 / 96.0); };
  return RECT{conv(x), conv(y), conv(x) + conv(w), conv(y) + conv(h)};
}

}  // namespace

// Every case is the same colour 0x7F8040C8 packed per format; for 555, 16 << 10 | 8 << 5 | 25 =
// 0x4119 is stored low byte first, and for 565, 16 << 11 | 16 << 5 | 25 = 0x8219.
TEST(ImagingBitmap, LocksInEveryPixelFormat) {
  struct Case {
    PixelFormatID format;
    std::vector<uint8_t> bytes;  // of the colour 0x80 red, 0x40 green, 0xC8 blue, alpha 0x7F
  } cases[] = {
      {PixelFormat16bppRGB555, {0x19, 0x41}},
      {PixelFormat16bppRGB565, {0x19, 0x82}},
      {PixelFormat24bppRGB, {0xC8, 0x40, 0x80}},
      {PixelFormat32bppRGB, {0xC8, 0x40, 0x80, 0xFF}},
      {PixelFormat32bppARGB, {0xC8, 0x40, 0x80, 0x7F}},
  };
  Held<IImagingFactory> f(factory());
  Image one = solid(3, 2, 0x7F8040C8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // A fresh 32bppARGB bitmap for each case keeps the alpha 0x7F that the ARGB case expects.
    Held<IBitmapImage> bitmap(bitmapOf(f.get(), one, PixelFormat32bppARGB));
    EXPECT_EQ(lockedPixel(bitmap.get(), c.format, 2, 1), c.bytes);
    // Written through a lock in the format, the pixel reads back the same in
    // a bitmap that keeps the format.
    Held<IBitmapImage> kept;
    ASSERT_EQ(f->CreateNewBitmap(3, 2, c.format, kept.out()), S_OK);
    BitmapData data{};
    RECT r{1, 0, 3, 2};
    ASSERT_EQ(kept->LockBits(&r, ImageLockModeWrite, c.format, &data), S_OK);
    // Scan0 is at (1, 0), so adding one Stride and one pixel reaches bitmap pixel (2, 1), the same
    // pixel that is read back below.
    std::memcpy(static_cast<uint8_t*>(data.Scan0) + data.Stride + c.bytes.size(), c.bytes.data(), c.bytes.size());
    ASSERT_EQ(kept->UnlockBits(&data), S_OK);
    EXPECT_EQ(lockedPixel(kept.get(), c.format, 2, 1), c.bytes);
    // Pixel (1, 1) is the first column of the lock and is never written, so it must still hold the
    // zeros of a new bitmap.
    EXPECT_EQ(lockedPixel(kept.get(), c.format, 1, 1), std::vector<uint8_t>(c.bytes.size(), 0))
        << "untouched";
  }
}

TEST(ImagingBitmap, RowsAreAlignedToFourBytes) {
  Held<IImagingFactory> f(factory());
  Held<IBitmapImage> bitmap;
  ASSERT_EQ(f->CreateNewBitmap(7, 3, PixelFormat16bppRGB565, bitmap.out()), S_OK);
  BitmapData data{};
  ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat16bppRGB565, &data), S_OK);
  // Seven 16-bit pixels take 14 bytes, padded to 16; locking the same bitmap as 24bpp gives 21
  // bytes padded to 24, so the stride follows the lock's format.
  EXPECT_EQ(data.Stride, 16);
  EXPECT_EQ(data.Width, 7u);
  EXPECT_EQ(bitmap->UnlockBits(&data), S_OK);
  ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &data), S_OK);
  EXPECT_EQ(data.Stride, 24);
  EXPECT_EQ(bitmap->UnlockBits(&data), S_OK);
}

TEST(ImagingBitmap, LockMistakesAreRefused) {
  Held<IImagingFactory> f(factory());
  Held<IBitmapImage> bitmap;
  ASSERT_EQ(f->CreateNewBitmap(4, 4, PixelFormat24bppRGB, bitmap.out()), S_OK);
  BitmapData data{}, other{};
  // `outside` ends at column 5 of a 4-wide bitmap, and `empty` has left == right.
  RECT outside{2, 2, 5, 3}, empty{1, 1, 1, 2};
  EXPECT_EQ(bitmap->LockBits(&outside, ImageLockModeRead, PixelFormatDontCare, &data), E_INVALIDARG);
  EXPECT_EQ(bitmap->LockBits(&empty, ImageLockModeRead, PixelFormatDontCare, &data), E_INVALIDARG);
  // A lock with no read or write mode is refused.
  EXPECT_EQ(bitmap->LockBits(nullptr, 0, PixelFormatDontCare, &data), E_INVALIDARG);
  EXPECT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormat8bppIndexed, &data), IMGERR_NOCONVERSION);
  // Unlocking while nothing is locked is refused.
  EXPECT_EQ(bitmap->UnlockBits(&data), IMGERR_BADUNLOCK);
  ASSERT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormatDontCare, &data), S_OK);
  EXPECT_EQ(data.PixelFormat, PixelFormat24bppRGB);
  // While one lock is held, a second lock and a rotation both report that the object is busy.
  EXPECT_EQ(bitmap->LockBits(nullptr, ImageLockModeRead, PixelFormatDontCare, &other), IMGERR_OBJECTBUSY);
  Held<IBasicBitmapOps> ops;
  ASSERT_EQ(bitmap->QueryInterface(IID_IBasicBitmapOps, reinterpret_cast<void**>(ops.out())), S_OK);
  IBitmapImage* turned = nullptr;
  EXPECT_EQ(ops->Rotate(90, InterpolationHintNearestNeighbor, &turned), IMGERR_OBJECTBUSY);
  other = data;
  // A BitmapData that differs from the one the lock returned only in Reserved does not unlock; the
  // real one does, once.
  other.Reserved += 1;
  EXPECT_EQ(bitmap->UnlockBits(&other), IMGERR_BADUNLOCK);
  EXPECT_EQ(bitmap->UnlockBits(&data), S_OK);
  EXPECT_EQ(bitmap->UnlockBits(&data), IMGERR_BADUNLOCK);
}

TEST(ImagingBitmap, NewBitmapsHaveHandledFormatsAndSizes) {
  Held<IImagingFactory> f(factory());
  IBitmapImage* bitmap = nullptr;
  EXPECT_EQ(f->CreateNewBitmap(0, 4, PixelFormat24bppRGB, &bitmap), E_INVALIDARG);
  // 20000 exceeds the side limit of 16384.
  EXPECT_EQ(f->CreateNewBitmap(20000, 4, PixelFormat24bppRGB, &bitmap), E_OUTOFMEMORY);
  // 5000 x 5000 = 25,000,000 pixels, which is more than the limit of 4096 x 4096 = 16,777,216.
  EXPECT_EQ(f->CreateNewBitmap(5000, 5000, PixelFormat24bppRGB, &bitmap), E_OUTOFMEMORY);
  // 48bppRGB is not a handled format, and none of the failures above sets the out pointer.
  EXPECT_EQ(f->CreateNewBitmap(4, 4, PixelFormat48bppRGB, &bitmap), IMGERR_NOCONVERSION);
  EXPECT_EQ(bitmap, nullptr);
}

// Counter-clockwise quarter turns of
//   A B C
//   D E F
TEST(ImagingBitmap, RotatesByQuarterTurns) {
  // Each pixel has a different value, so any pixel that ends up in the wrong place changes the
  // difference.
  const uint32_t A = 0xFF000001, B = 0xFF000002, C = 0xFF000003, D = 0xFF000004, E = 0xFF000005, F = 0xFF000006;
  Image source{3, 2, {A, B, C, D, E, F}};
  struct Case {
    float angle;
    Image want;
  } cases[] = {
      {90, {2, 3, {C, F, B, E, A, D}}},   {180, {3, 2, {F, E, D, C, B, A}}}, {270, {2, 3, {D, A, E, B, F, C}}},
      {450, {2, 3, {C, F, B, E, A, D}}},  {-90, {2, 3, {D, A, E, B, F, C}}}, {0, source},
      {360, source},
  };
  Held<IImagingFactory> f(factory());
  Held<IBitmapImage> bitmap(bitmapOf(f.get(), source, PixelFormat32bppRGB));
  Held<IBasicBitmapOps> ops;
  ASSERT_EQ(bitmap->QueryInterface(IID_IBasicBitmapOps, reinterpret_cast<void**>(ops.out())), S_OK);
  // Angles are taken modulo a full turn: 450 acts as 90, -90 as 270, and 0 and 360 leave the
  // picture unchanged.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    Held<IBitmapImage> turned;
    ASSERT_EQ(ops->Rotate(c.angle, InterpolationHintNearestNeighbor, turned.out()), S_OK);
    EXPECT_EQ(difference(pixelsOf(turned.get()), c.want), 0);
  }
  IBitmapImage* none = nullptr;
  // Only multiples of 90 degrees are accepted, and a refused rotation leaves the out pointer null.
  EXPECT_EQ(ops->Rotate(45, InterpolationHintNearestNeighbor, &none), E_INVALIDARG);
  EXPECT_EQ(none, nullptr);
}

TEST(ImagingBitmap, ResizesToTheNearestPixel) {
  const uint32_t A = 0xFF100000, B = 0xFF200000, C = 0xFF300000, D = 0xFF400000;
  Image square{2, 2, {A, B, C, D}};
  // Nearest-neighbour doubling turns each source pixel into a 2 x 2 block.
  Image doubled{4, 4, {A, A, B, B, A, A, B, B, C, C, D, D, C, C, D, D}};
  Held<IImagingFactory> f(factory());
  Held<IBitmapImage> bitmap(bitmapOf(f.get(), square, PixelFormat24bppRGB));
  Held<IBasicBitmapOps> ops;
  ASSERT_EQ(bitmap->QueryInterface(IID_IBasicBitmapOps, reinterpret_cast<void**>(ops.out())), S_OK);
  Held<IBitmapImage> big;
  ASSERT_EQ(ops->Resize(4, 4, PixelFormatDontCare, InterpolationHintNearestNeighbor, big.out()), S_OK);
  EXPECT_EQ(difference(pixelsOf(big.get()), doubled), 0);

  // Back down: each pixel takes the one its centre falls on.
  Held<IBitmapImage> small;
  Held<IBasicBitmapOps> bigOps;
  ASSERT_EQ(big->QueryInterface(IID_IBasicBitmapOps, reinterpret_cast<void**>(bigOps.out())), S_OK);
  // For 2 x 1 the output centres fall at source x = 1 and 3 and at y = 2, which is the C C D D
  // row, so the result is C then D, packed as 565.
  ASSERT_EQ(bigOps->Resize(2, 1, PixelFormat16bppRGB565, InterpolationHintNearestNeighbor, small.out()), S_OK);
  EXPECT_EQ(difference(pixelsOf(small.get()), as565(Image{2, 1, {C, D}})), 0);

  // The factory's scaled copy of a picture does the same.
  Held<IImage> image;
  ASSERT_EQ(bitmap->QueryInterface(IID_IImage, reinterpret_cast<void**>(image.out())), S_OK);
  Held<IBitmapImage> copy;
  // InterpolationHintDefault is expected to give the same pixels as nearest neighbour for this
  // doubling.
  ASSERT_EQ(f->CreateBitmapFromImage(image.get(), 4, 4, PixelFormatDontCare, InterpolationHintDefault, copy.out()), S_OK);
  EXPECT_EQ(difference(pixelsOf(copy.get()), doubled), 0);
  IBitmapImage* none = nullptr;
  // A zero width is refused.
  EXPECT_EQ(ops->Resize(0, 4, PixelFormatDontCare, InterpolationHintDefault, &none), E_INVALIDARG);
}

TEST(ImagingDraw, WholePicturesAndAreasIntoDeviceContexts) {
  Image source = pattern(10, 8);
  Held<IImagingFactory> f(factory());
  Held<IImage> image;
  Bytes png = convertTo(source, "png24:");
  ASSERT_EQ(f->CreateImageFromBuffer(png.data(), static_cast<UINT>(png.size()), BufferDisposalFlagNone, image.out()),
            S_OK);
  for (int depth : {32, 16}) {
    SCOPED_TRACE(depth);
    Image want = depth == 16 ? as565(source) : source;
    // A black canvas, so any pixel the draw should not touch still reads 0xFF000000.
    Canvas canvas(30, 20, depth, 0xFF000000);
    // 10 x 8 at (5, 4), the source's own size, so each pixel maps one to one.
    RECT whole{5, 4, 15, 12};
    ASSERT_EQ(image->Draw(canvas.dc, &whole, nullptr), S_OK);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 10; ++x) ASSERT_EQ(canvas.at(5 + x, 4 + y), want.at(x, y)) << x << "," << y;
    // Column 4 is just left of the rectangle and must be unchanged.
    EXPECT_EQ(canvas.at(4, 4), 0xFF000000u);

    // The 4 x 3 area at (3, 2), drawn at its size and doubled.
    RECT area = hundredths(3, 2, 4, 3), at{20, 0, 24, 3}, doubled{20, 10, 28, 16};
    ASSERT_EQ(image->Draw(canvas.dc, &at, &area), S_OK);
    ASSERT_EQ(image->Draw(canvas.dc, &doubled, &area), S_OK);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        ASSERT_EQ(canvas.at(20 + x, y), want.at(3 + x, 2 + y)) << x << "," << y;
        // In the doubled copy each source pixel covers 2 x 2, and the odd coordinates sample the
        // second pixel of each pair.
        ASSERT_EQ(canvas.at(20 + 2 * x + 1, 10 + 2 * y + 1), want.at(3 + x, 2 + y)) << x << "," << y;
      }
    // Column 24 is just right of the 4-wide rectangle `at`.
    EXPECT_EQ(canvas.at(24, 0), 0xFF000000u);
  }
  // A zero-width destination is refused.
  RECT bad{5, 5, 5, 9};
  Canvas canvas(4, 4, 32, 0);
  EXPECT_EQ(image->Draw(canvas.dc, &bad, nullptr), E_INVALIDARG);
  // A null device context is refused.
  EXPECT_EQ(image->Draw(nullptr, &bad, nullptr), E_INVALIDARG);
}

// Pictures with alpha are blended over what the context holds.
TEST(ImagingDraw, AlphaBlendsOverTheDestination) {
  Image source = solid(4, 1, 0xFFFF0000);
  source.argb[1] = 0x00FF0000;  // transparent
  source.argb[2] = 0x800000FF;  // half blue
  Held<IImagingFactory> f(factory());
  Held<IBitmapImage> bitmap(bitmapOf(f.get(), source, PixelFormat32bppARGB));
  Held<IImage> image;
  ASSERT_EQ(bitmap->QueryInterface(IID_IImage, reinterpret_cast<void**>(image.out())), S_OK);
  Canvas canvas(4, 1, 32, 0xFF00FF00);
  RECT whole{0, 0, 4, 1};
  ASSERT_EQ(image->Draw(canvas.dc, &whole, nullptr), S_OK);
  EXPECT_EQ(canvas.at(0, 0), 0xFFFF0000u);
  EXPECT_EQ(canvas.at(1, 0), 0xFF00FF00u);
  uint32_t half = canvas.at(2, 0);
  // Alpha 0x80 over green leaves about 255 * 127 / 255 = 127 of green and adds about 128 of blue;
  // the tolerance of 2 allows for rounding.
  EXPECT_NEAR(static_cast<int>(half >> 8 & 255), 127, 2);  // green under half blue
  EXPECT_NEAR(static_cast<int>(half & 255), 128, 2);
}
