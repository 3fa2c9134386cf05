// Drawing on DIB sections: pixels at chosen points, clipping at every edge,
// odd widths, both depths, copies, alpha and transparent colours, and calls
// with wild arguments that must stay inside their bitmap.
#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "dib.h"
#include "windows.h"

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kWhite = RGB(255, 255, 255);

// Every pixel of the bitmap: which are not black.
std::set<std::pair<int, int>> inked(const Dib& d) {
  // Any non-zero raw value counts as ink. White, red and blue are non-zero at both depths.
  std::set<std::pair<int, int>> out;
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      if (d.raw(x, y)) out.insert({x, y});
  return out;
}

// Half-open: boxPixels(1,1,4,3) holds the 3x2=6 points with x in 1..3 and y in 1..2.
std::set<std::pair<int, int>> boxPixels(int l, int t, int r, int b) {
  std::set<std::pair<int, int>> out;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) out.insert({x, y});
  return out;
}

// The parameter is the bitmap depth.
class DrawDepths : public ::testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(Gdi, DrawDepths, ::testing::Values(16, 32));

// At 16 bits, 13 pixels take 26 bytes and are padded to 28; at 32 bits they take 52. raw flips
// rows for bottom-up bitmaps, so one set of checks covers both layouts.
TEST_P(DrawDepths, OddWidthRowsArePaddedAndPixelsLandWhereTheRowsSay) {
  for (bool bottomUp : {false, true}) {
    Dib d(13, 5, GetParam(), bottomUp);
    ASSERT_NE(d.bitmap, nullptr);
    EXPECT_NE(SetPixel(d.dc, 12, 4, kRed), CLR_INVALID);
    EXPECT_NE(SetPixel(d.dc, 0, 0, kBlue), CLR_INVALID);
    EXPECT_EQ(d.raw(12, 4), d.pixel(kRed));
    EXPECT_EQ(d.raw(0, 0), d.pixel(kBlue));
    // Exactly two inked pixels means a wrong row offset or stride would have shown up as a missing
    // or stray pixel.
    EXPECT_EQ(inked(d).size(), 2u);
    DIBSECTION ds{};
    ASSERT_EQ(GetObjectW(d.bitmap, sizeof ds, &ds), static_cast<int>(sizeof ds));
    EXPECT_EQ(ds.dsBm.bmWidthBytes, d.stride());
    // For example, at 16 bits the image size is 28×5=140 bytes.
    EXPECT_EQ(ds.dsBmih.biSizeImage, static_cast<DWORD>(d.stride() * 5));
  }
}

TEST(Gdi, ColoursRoundTripThroughRgb565AsTheHandsetReadsThem) {
  Dib d(2, 1, 16);
  // RGB565 keeps the top 5, 6 and 5 bits of each channel.
  EXPECT_EQ(SetPixel(d.dc, 0, 0, kWhite), RGB(248, 252, 248));
  EXPECT_EQ(d.raw(0, 0), 0xFFFFu);
  SetPixel(d.dc, 1, 0, RGB(0x12, 0x34, 0x56));
  uint32_t v = d.raw(1, 0);
  // For RGB(0x12,0x34,0x56), v is 2<<11|13<<5|10 = 0x11AA. That reads back as RGB(16,52,80).
  EXPECT_EQ(GetPixel(d.dc, 1, 0), RGB((v >> 8) & 0xF8, (v >> 3) & 0xFC, (v << 3) & 0xFF));
  // Column 2 is past the width of 2, and column −1 is before the start, so both calls are
  // rejected.
  EXPECT_EQ(GetPixel(d.dc, 2, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(d.dc, -1, 0, kRed), CLR_INVALID);
}

// A fill of everything through a clip rectangle touches exactly the clip's
// part of the bitmap, whichever edges the clip crosses.
TEST_P(DrawDepths, ClipHoldsAtEveryEdge) {
  struct Case {
    RECT clip;
    RECT expect;
  };
  // The clip is cut to the 11x7 bitmap. For example, {8,−3,40,3} becomes {8,0,11,3}, while a
  // zero-width or disjoint clip inks nothing.
  const Case cases[] = {
      {{2, 1, 6, 4}, {2, 1, 6, 4}},         {{-5, -5, 3, 2}, {0, 0, 3, 2}},   {{8, -3, 40, 3}, {8, 0, 11, 3}},
      {{-9, 5, 4, 90}, {0, 5, 4, 7}},       {{9, 6, 99, 99}, {9, 6, 11, 7}},  {{-100, -100, 100, 100}, {0, 0, 11, 7}},
      {{20, 20, 30, 30}, {0, 0, 0, 0}},     {{5, 5, 5, 9}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Dib d(11, 7, GetParam());
    HRGN rgn = CreateRectRgnIndirect(&c.clip);
    SelectClipRgn(d.dc, rgn);
    DeleteObject(rgn);  // the context keeps its own copy
    // The rectangle spans the whole int range, so only the clip and the bitmap bounds can limit
    // it.
    RECT all{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    HBRUSH b = CreateSolidBrush(kWhite);
    FillRect(d.dc, &all, b);
    DeleteObject(b);
    EXPECT_EQ(inked(d), boxPixels(c.expect.left, c.expect.top, c.expect.right, c.expect.bottom))
        << c.clip.left << "," << c.clip.top << "," << c.clip.right << "," << c.clip.bottom;
  }
}

// {1,1,8,8} ∩ {5,0,20,6} = {5,1,8,6}. A further cut to {0,0,2,2} is empty, so even (6,3) is
// refused until a null region restores the whole bitmap.
TEST(Gdi, ClipRectanglesIntersectAndResetWithNoRegion) {
  Dib d(10, 10, 16);
  EXPECT_EQ(IntersectClipRect(d.dc, 1, 1, 8, 8), SIMPLEREGION);
  EXPECT_EQ(IntersectClipRect(d.dc, 5, 0, 20, 6), SIMPLEREGION);
  RECT box;
  EXPECT_EQ(GetClipBox(d.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 1);
  EXPECT_EQ(box.right, 8);
  EXPECT_EQ(box.bottom, 6);
  EXPECT_EQ(IntersectClipRect(d.dc, 0, 0, 2, 2), NULLREGION);
  EXPECT_EQ(SetPixel(d.dc, 6, 3, kRed), CLR_INVALID);
  EXPECT_EQ(SelectClipRgn(d.dc, nullptr), SIMPLEREGION);
  EXPECT_NE(SetPixel(d.dc, 0, 9, kRed), CLR_INVALID);
}

// For (0,0)→(4,2), x steps once per pixel and y rounds, giving (0,0),(1,1),(2,1),(3,2). A
// zero-length line draws nothing.
TEST_P(DrawDepths, LinesLeaveOutTheirEndPoint) {
  struct Case {
    POINT from, to;
    std::set<std::pair<int, int>> pixels;
  };
  const Case cases[] = {
      {{0, 0}, {4, 0}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}},
      {{4, 2}, {0, 2}, {{4, 2}, {3, 2}, {2, 2}, {1, 2}}},
      {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
      {{0, 0}, {4, 2}, {{0, 0}, {1, 1}, {2, 1}, {3, 2}}},
      {{1, 4}, {1, 0}, {{1, 4}, {1, 3}, {1, 2}, {1, 1}}},
      {{2, 2}, {2, 2}, {}},
  };
  for (const Case& c : cases) {
    Dib d(6, 6, GetParam());
    HPEN pen = CreatePen(PS_SOLID, 1, kWhite);
    HGDIOBJ old = SelectObject(d.dc, pen);
    MoveToEx(d.dc, c.from.x, c.from.y, nullptr);
    EXPECT_TRUE(LineTo(d.dc, c.to.x, c.to.y));
    EXPECT_EQ(inked(d), c.pixels) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
    POINT pos;
    // MoveToEx reports the previous position, which here is the end point that LineTo left.
    MoveToEx(d.dc, 0, 0, &pos);
    EXPECT_EQ(pos.x, c.to.x);
    SelectObject(d.dc, old);
    DeleteObject(pen);
  }
}

// (9,9) lies outside the triangle because 9+9 is more than 11.
TEST(Gdi, PolylineAndPolygonDrawWithThePenAndFillWithTheBrush) {
  Dib d(12, 12, 16);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kBlue);
  SelectObject(d.dc, pen);
  SelectObject(d.dc, brush);
  const POINT tri[] = {{1, 1}, {10, 1}, {1, 10}};
  EXPECT_TRUE(Polygon(d.dc, tri, 3));
  EXPECT_EQ(d.raw(1, 1), d.pixel(kRed));    // vertex
  EXPECT_EQ(d.raw(5, 1), d.pixel(kRed));    // top edge
  EXPECT_EQ(d.raw(1, 10), d.pixel(kRed));   // the closing edge reaches the first vertex
  EXPECT_EQ(d.raw(3, 3), d.pixel(kBlue));   // inside
  EXPECT_EQ(d.raw(9, 9), 0u);               // outside
  Dib e(12, 12, 16);
  SelectObject(e.dc, pen);
  const POINT open[] = {{0, 5}, {5, 5}, {5, 0}};
  EXPECT_TRUE(Polyline(e.dc, open, 3));
  EXPECT_EQ(e.raw(5, 5), e.pixel(kRed));
  EXPECT_EQ(e.raw(5, 1), e.pixel(kRed));
  EXPECT_EQ(e.raw(5, 0), 0u);  // the last point is left out
  // A single point makes no segment, so the call fails.
  EXPECT_FALSE(Polyline(e.dc, open, 1));
  // Deleted while still selected: they go when their contexts do.
  DeleteObject(pen);
  DeleteObject(brush);
}

// Rectangle(1,1,5,4) covers columns 1..4 and rows 1..3, which is 12 pixels: 10 of border and 2
// inside.
TEST(Gdi, RectangleOutlinesWithThePenAndIsSmallerWithoutOne) {
  Dib d(10, 10, 32);
  HPEN pen = CreatePen(PS_SOLID, 1, kRed);
  HBRUSH brush = CreateSolidBrush(kBlue);
  SelectObject(d.dc, pen);
  SelectObject(d.dc, brush);
  Rectangle(d.dc, 1, 1, 5, 4);
  std::set<std::pair<int, int>> border = {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {1, 2}, {4, 2}, {1, 3}, {2, 3}, {3, 3}, {4, 3}};
  for (const auto& p : border) EXPECT_EQ(d.raw(p.first, p.second), d.pixel(kRed)) << p.first << "," << p.second;
  EXPECT_EQ(d.raw(2, 2), d.pixel(kBlue));
  EXPECT_EQ(inked(d).size(), 12u);

  Dib e(10, 10, 32);
  SelectObject(e.dc, GetStockObject(NULL_PEN));
  SelectObject(e.dc, brush);
  Rectangle(e.dc, 1, 1, 5, 4);
  // Without a pen, the brush stops one pixel short on the right and bottom, giving 3x2 pixels.
  EXPECT_EQ(inked(e), boxPixels(1, 1, 4, 3));

  Dib f(10, 10, 32);
  SelectObject(f.dc, pen);
  SelectObject(f.dc, GetStockObject(HOLLOW_BRUSH));
  Rectangle(f.dc, 1, 1, 5, 4);
  EXPECT_EQ(f.raw(2, 2), 0u);
  // A hollow brush leaves only the 10 border pixels.
  EXPECT_EQ(inked(f).size(), 10u);
  // Deleted while still selected: they go when their contexts do.
  DeleteObject(pen);
  DeleteObject(brush);
}

TEST(Gdi, ThickPensAreSquaresAlongTheLine) {
  Dib d(20, 20, 16);
  HPEN pen = CreatePen(PS_SOLID, 3, kWhite);
  SelectObject(d.dc, pen);
  MoveToEx(d.dc, 5, 10, nullptr);
  LineTo(d.dc, 15, 10);
  // A width-3 square around each point from x=5 to x=14 reaches columns 4..15 and rows 9..11.
  EXPECT_EQ(inked(d), boxPixels(4, 9, 16, 12));
  DeleteObject(pen);
}

// Copies: the same format byte for byte, other formats through colours,
// halves by taking every second pixel, overlapping copies within one bitmap.
TEST(Gdi, BlitsCopyStretchAndConvert) {
  Dib src(8, 4, 32);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 4; ++y) SetPixel(src.dc, x, y, RGB(x * 32, y * 64, 0));
  Dib same(8, 4, 32), other(8, 4, 16), half(4, 2, 32);
  EXPECT_TRUE(BitBlt(same.dc, 0, 0, 8, 4, src.dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(other.dc, 0, 0, 8, 4, src.dc, 0, 0, SRCCOPY));
  EXPECT_TRUE(StretchBlt(half.dc, 0, 0, 4, 2, src.dc, 0, 0, 8, 4, SRCCOPY));
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 4; ++y) {
      EXPECT_EQ(same.raw(x, y), src.raw(x, y));
      EXPECT_EQ(other.raw(x, y), other.pixel(RGB(x * 32, y * 64, 0)));
    }
  // Halving maps destination (0,0) to source (1,1), and destination (3,1) to source (7,3).
  EXPECT_EQ(half.raw(0, 0), src.raw(1, 1));
  EXPECT_EQ(half.raw(3, 1), src.raw(7, 3));
  // A copy onto itself, moved one pixel right, reads the pixels before they change.
  EXPECT_TRUE(BitBlt(same.dc, 1, 0, 7, 4, same.dc, 0, 0, SRCCOPY));
  // same matched src byte for byte before the move, so column x now holds src's column x−1.
  for (int x = 1; x < 8; ++x) EXPECT_EQ(same.raw(x, 2), src.raw(x - 1, 2));
  // A mirrored stretch.
  Dib flip(8, 1, 32);
  // Starting at x=7 with width −8 writes columns 7 down to 0.
  EXPECT_TRUE(StretchBlt(flip.dc, 7, 0, -8, 1, src.dc, 0, 0, 8, 1, SRCCOPY));
  EXPECT_EQ(flip.raw(0, 0), src.raw(7, 0));
  EXPECT_EQ(flip.raw(7, 0), src.raw(0, 0));
  // SRCCOPY needs a source, while WHITENESS accepts a null one.
  EXPECT_FALSE(BitBlt(same.dc, 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
  EXPECT_TRUE(BitBlt(same.dc, 0, 0, 2, 1, nullptr, 0, 0, WHITENESS));
  EXPECT_EQ(same.raw(1, 0), same.pixel(kWhite));
}

TEST_P(DrawDepths, AlphaBlendAt128MixesEveryChannel) {
  Dib dst(3, 3, GetParam()), src(3, 3, GetParam());
  dst.fill(kBlue);
  src.fill(kRed);
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 3, 3, src.dc, 0, 0, 3, 3, half));
  // Each channel: (source x 128 + destination x 127) / 255, on the channels the depth keeps.
  COLORREF s = GetPixel(src.dc, 0, 0), d = kBlue;
  Dib probe(1, 1, GetParam());
  probe.fill(d);
  d = GetPixel(probe.dc, 0, 0);
  // At 32 bits this gives RGB(128,0,127): 255×128/255 and 255×127/255.
  COLORREF want = RGB((GetRValue(s) * 128 + GetRValue(d) * 127) / 255, (GetGValue(s) * 128 + GetGValue(d) * 127) / 255,
                      (GetBValue(s) * 128 + GetBValue(d) * 127) / 255);
  EXPECT_EQ(dst.raw(1, 1), dst.pixel(want));
  // The source must lie inside its bitmap.
  EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 3, 3, src.dc, 1, 0, 3, 3, half));
}

TEST(Gdi, AlphaBlendWithSourceAlphaUsesEachPixelsAlpha) {
  Dib dst(2, 1, 32), src(2, 1, 32);
  dst.fill(kWhite);
  auto* p = static_cast<uint32_t*>(src.bits);
  p[0] = 0xFF0000FFu;  // opaque blue
  p[1] = 0x00000000u;  // fully transparent
  BLENDFUNCTION perPixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  EXPECT_TRUE(AlphaBlend(dst.dc, 0, 0, 2, 1, src.dc, 0, 0, 2, 1, perPixel));
  // Opaque blue replaces the white, and alpha 0 leaves it unchanged. The test expects the top byte
  // of the result to be zero.
  EXPECT_EQ(dst.raw(0, 0), 0x0000FFu);
  EXPECT_EQ(dst.raw(1, 0), 0xFFFFFFu);
  Dib narrow(2, 1, 16);
  // A 16-bit source has no alpha to read, so the call fails.
  EXPECT_FALSE(AlphaBlend(dst.dc, 0, 0, 2, 1, narrow.dc, 0, 0, 2, 1, perPixel));
}

TEST(Gdi, TransparentImageLeavesTheKeyColourOutFromAContextOrABitmap) {
  Dib src(4, 1, 16), dst(4, 1, 16), dst2(4, 1, 16);
  src.fill(RGB(255, 0, 255));
  SetPixel(src.dc, 1, 0, kRed);
  dst.fill(kBlue);
  dst2.fill(kBlue);
  // The key is compared with the source as stored at 16 bits. Pixels 0, 2 and 3 keep the
  // destination's blue.
  EXPECT_TRUE(TransparentImage(dst.dc, 0, 0, 4, 1, src.dc, 0, 0, 4, 1, RGB(255, 0, 255)));
  EXPECT_TRUE(TransparentImage(dst2.dc, 0, 0, 4, 1, src.bitmap, 0, 0, 4, 1, RGB(255, 0, 255)));
  for (Dib* d : {&dst, &dst2}) {
    EXPECT_EQ(d->raw(0, 0), d->pixel(kBlue));
    EXPECT_EQ(d->raw(1, 0), d->pixel(kRed));
    EXPECT_EQ(d->raw(3, 0), d->pixel(kBlue));
  }
}

// Wild arguments: everything stays inside the bitmap (AddressSanitizer
// watches the bytes around it) and inside the clip.
TEST_P(DrawDepths, WildArgumentsWriteNothingOutsideTheClip) {
  // All ink must fall within the clip box: x in 2..6 and y in 1..3.
  Dib d(9, 5, GetParam());
  IntersectClipRect(d.dc, 2, 1, 7, 4);
  HPEN pen = CreatePen(PS_SOLID, 40, kWhite);
  SelectObject(d.dc, pen);
  SelectObject(d.dc, GetStockObject(WHITE_BRUSH));
  MoveToEx(d.dc, INT_MIN, INT_MIN, nullptr);
  LineTo(d.dc, INT_MAX, INT_MAX);
  LineTo(d.dc, INT_MIN, INT_MAX);
  Rectangle(d.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX);
  const POINT huge[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, 3}};
  Polygon(d.dc, huge, 4);
  SetPixel(d.dc, INT_MAX, INT_MIN, kWhite);
  Dib src(3, 3, 32);
  src.fill(kWhite);
  StretchBlt(d.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, src.dc, 0, 0, 3, 3, SRCCOPY);
  StretchBlt(d.dc, -5, -5, 100, 100, src.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, SRCCOPY);
  BitBlt(d.dc, 0, 0, INT_MAX, INT_MAX, src.dc, -INT_MAX, 0, SRCCOPY);
  BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
  AlphaBlend(d.dc, INT_MIN, 0, INT_MAX, 5, src.dc, 0, 0, 3, 3, half);
  TransparentImage(d.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX, src.dc, 0, 0, 3, 3, 0);
  LOGFONTW lf{};
  lf.lfHeight = -40;
  HFONT font = CreateFontIndirectW(&lf);
  SelectObject(d.dc, font);
  ExtTextOutW(d.dc, INT_MAX - 5, INT_MIN, 0, nullptr, u"한글 text", 7, nullptr);
  ExtTextOutW(d.dc, -10, -20, ETO_OPAQUE, nullptr, u"가", 1, nullptr);
  RECT r{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
  DrawTextW(d.dc, u"wide text 넓은 글", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  // Requiring some ink keeps the loop below from passing with nothing drawn.
  EXPECT_TRUE(inked(d).size() > 0);
  for (const auto& p : inked(d)) {
    EXPECT_TRUE(p.first >= 2 && p.first < 7 && p.second >= 1 && p.second < 4) << p.first << "," << p.second;
  }
  // Stock objects are selected back in so the font and pen are no longer in the context when
  // deleted.
  SelectObject(d.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(d.dc, GetStockObject(BLACK_PEN));
  DeleteObject(font);
  DeleteObject(pen);
}

// Overlapping masks fail because 0x0FE0 & 0xF800 is 0x0800. At 4 bytes per pixel, 100000×100000
// needs 4×10¹⁰ bytes.
TEST(Gdi, BitmapsAreCheckedWhenMadeAndKeptWhileSelected) {
  struct Case {
    LONG w, h;
    WORD bpp;
    DWORD compression;
    DWORD masks[3];
    bool ok;
  };
  const Case cases[] = {
      {4, 4, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, true},
      {4, -4, 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, true},
      {4, -4, 32, BI_BITFIELDS, {0, 0, 0}, true},  // no masks: the depth's usual ones
      {4, 4, 24, BI_RGB, {0, 0, 0}, true},
      {0, 4, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, false},
      {4, 0, 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, false},
      {4, 4, 8, BI_RGB, {0, 0, 0}, false},
      {4, 4, 16, BI_BITFIELDS, {0xF0F0, 0x0F00, 0x000F}, false},  // not contiguous
      {4, 4, 16, BI_BITFIELDS, {0xF800, 0x0FE0, 0x001F}, false},  // overlapping
      {100000, -100000, 32, BI_BITFIELDS, {0, 0, 0}, false},       // too large
  };
  for (const Case& c : cases) {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), c.w, c.h, 1, c.bpp, c.compression, 0, 0, 0, 0, 0};
    std::memcpy(bi.bmiColors, c.masks, sizeof c.masks);
    // A non-null start value shows that a failed call resets bits to null.
    void* bits = reinterpret_cast<void*>(1);
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    EXPECT_EQ(b != nullptr, c.ok) << c.w << "x" << c.h << "x" << c.bpp;
    EXPECT_EQ(bits != nullptr, c.ok);
    if (b) DeleteObject(b);
  }
  // A bitmap deleted while selected stays usable until it is selected out;
  // its handle is gone at once. A bitmap lives in one context at a time.
  Dib d(4, 4, 16);
  HDC other = CreateCompatibleDC(nullptr);
  // The bitmap is already selected into d.dc, so another context cannot take it.
  EXPECT_EQ(SelectObject(other, d.bitmap), nullptr);
  EXPECT_TRUE(DeleteObject(d.bitmap));
  // The handle is already gone, yet the pixels below can still be drawn through d.dc.
  EXPECT_FALSE(DeleteObject(d.bitmap));
  EXPECT_NE(SetPixel(d.dc, 3, 3, kRed), CLR_INVALID);
  EXPECT_EQ(d.raw(3, 3), d.pixel(kRed));
  EXPECT_TRUE(DeleteDC(other));
  EXPECT_FALSE(DeleteDC(other));
  EXPECT_EQ(SelectObject(d.dc, nullptr), nullptr);
  // A pointer that is not a context is rejected.
  EXPECT_EQ(SetPixel(reinterpret_cast<HDC>(&d), 0, 0, kRed), CLR_INVALID);
}

}  // namespace
