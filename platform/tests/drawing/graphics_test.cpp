// Frame buffers, graphics contexts, the drawing primitives, text and fonts,
// read back from the pixels they write.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "font_bind.h"
#include "gc_bind.h"
#include "gc_colour_cache.h"
#include "varn_graphics.h"
#include "window_fixture.h"

namespace {

class Graphics : public DrawingTest {
 protected:
  // An off-screen 16-bit buffer filled with one colour; the context's
  // colour, alpha and clip stay as they were.
  TFB* buffer(int width, int height, int colour = 0xFFFF) {
    TFB* fb = TFB_CreateOffScreenFrameBuffer(width, height);
    buffers.push_back(fb);
    TGC* filler = TGC_CreateGC(window);
    int current = TGC_GetForeGroundColor(filler);
    TGC_SetForeGroundColor(filler, colour);
    TGRP_FillRect(fb, 0, 0, width, height, filler);
    TGC_SetForeGroundColor(filler, current);
    TGC_DestroyGC(filler);
    return fb;
  }
  static int at(TFB* fb, int x, int y) {
    auto* row = static_cast<uint8_t*>(TFB_GetData(fb)) + static_cast<size_t>(y) * TFB_GetBPL(fb);
    return reinterpret_cast<uint16_t*>(row)[x];
  }
  // The pixels of a row that differ from `background`.
  static std::vector<int> inked(TFB* fb, int y, int background = 0xFFFF) {
    std::vector<int> xs;
    for (int x = 0; x < TFB_GetWidth(fb); ++x)
      if (at(fb, x, y) != background) xs.push_back(x);
    return xs;
  }
  // How many pixels of a rectangle are not `background`.
  static int ink(TFB* fb, int x0, int y0, int x1, int y1, int background = 0xFFFF) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += at(fb, x, y) != background;
    return n;
  }
};

TEST_F(Graphics, OffScreenBuffersHaveTheirDepthAndRealRowLength) {
  struct Case {
    int width, height, format;  // format 0: TFB_CreateOffScreenFrameBuffer
    bool made;
    int bpp, bpl;
  } cases[] = {{0, 5, 0, false, 0, 0},     {5, 0, 0, false, 0, 0},    {1, 1, 0, true, 16, 4},
               {3, 2, 1002, true, 16, 8},  {4, 2, 1005, true, 16, 8}, {3, 2, 1004, true, 32, 12},
               {5, 1, 1006, true, 32, 20}, {2, 2, 1003, false, 0, 0}, {2, 2, 7, false, 0, 0},
               {-3, 2, 1002, false, 0, 0}};
  for (const Case& c : cases) {
    TFB* fb = c.format ? TFB_CreateOffScreenFrameBufferEx(c.width, c.height, c.format)
                       : TFB_CreateOffScreenFrameBuffer(c.width, c.height);
    ASSERT_EQ(fb != nullptr, c.made) << c.width << "x" << c.height << " " << c.format;
    if (!fb) continue;
    EXPECT_EQ(TFB_GetWidth(fb), c.width);
    EXPECT_EQ(TFB_GetHeight(fb), c.height);
    EXPECT_EQ(TFB_GetBPP(fb), c.bpp);
    EXPECT_EQ(TFB_GetBPL(fb), c.bpl);
    // Every row the buffer describes can be written whole.
    std::memset(TFB_GetData(fb), 0x5A, static_cast<size_t>(TFB_GetBPL(fb)) * static_cast<size_t>(c.height));
    TFB_DestroyOffScreenFrameBuffer(fb);
    EXPECT_EQ(TFB_GetWidth(fb), 0);  // a released buffer is not used
  }
  EXPECT_EQ(TFB_GetData(nullptr), nullptr);
  TFB_DestroyOffScreenFrameBuffer(nullptr);
}

TEST_F(Graphics, CopiesHonourTheDestinationClip) {
  TFB* src = buffer(20, 20, 0xF800);
  TFB* dst = buffer(20, 20, 0x0000);
  TGC_SetClip(gc, 5, 5, 5, 5);
  EXPECT_NE(TFB_CopyFrameBuffer(dst, 0, 0, 20, 20, src, 0, 0, gc), 0);
  EXPECT_EQ(at(dst, 5, 5), 0xF800);
  EXPECT_EQ(at(dst, 9, 9), 0xF800);
  EXPECT_EQ(at(dst, 10, 10), 0x0000);
  EXPECT_EQ(at(dst, 4, 5), 0x0000);
  EXPECT_EQ(TFB_CopyFrameBuffer(nullptr, 0, 0, 20, 20, src, 0, 0, gc), 0);
  // From the window's back buffer, without clip.
  TFB* win = TWIN_GetFrameBuffer(window);
  TGC_SetClip(gc, -1, 0, 0, 0);
  TGC_SetForeGroundColor(gc, 0x07E0);
  TGRP_FillRect(win, 0, 0, 4, 4, gc);
  TGC_SetClip(gc, 0, 0, 1, 1);
  TFB* area = buffer(20, 20, 0x0000);
  TFB_CopyArea(area, 15, 15, 4, 4, 0, 0, gc);
  EXPECT_EQ(at(area, 18, 18), 0x07E0);
  EXPECT_EQ(at(area, 14, 14), 0x0000);
}

TEST_F(Graphics, TheColourCacheKeepsNineColoursAndReplacesInTurn) {
  TFB* fb = buffer(4, 4);
  varn::ColourCacheState s = varn::colourCacheState();
  ASSERT_EQ(s.count, 2);  // colour 0 from the start, and the buffer's white
  for (int c = 1; c <= 7; ++c) TGC_SetForeGroundColor(gc, c);
  s = varn::colourCacheState();
  EXPECT_EQ(s.count, 9);
  TGRP_DrawLine(fb, 0, 0, 3, 0, gc);  // colour 7 gets its pen
  EXPECT_TRUE(varn::colourCacheState().pens[8]);
  TGC_SetForeGroundColor(gc, 100);  // replaces entry 0
  s = varn::colourCacheState();
  EXPECT_EQ(s.colours[0], 100);
  EXPECT_EQ(s.current, 0);
  EXPECT_EQ(s.replace, 1);
  TGC_SetForeGroundColor(gc, 0);  // gone: replaces the next entry, white
  s = varn::colourCacheState();
  EXPECT_EQ(s.colours[1], 0);
  EXPECT_EQ(s.replace, 2);
  for (int c = 101; c <= 107; ++c) TGC_SetForeGroundColor(gc, c);
  s = varn::colourCacheState();
  EXPECT_EQ(s.colours[8], 107);
  EXPECT_FALSE(s.pens[8]);  // the replaced entry's pen went with it
  EXPECT_EQ(s.replace, 0);
  // Another context sees the same current colour.
  TGC* other = TGC_CreateGC(window);
  EXPECT_EQ(TGC_GetForeGroundColor(other), 107);
  TGC_SetForeGroundColor(other, 55);
  EXPECT_EQ(TGC_GetForeGroundColor(gc), 55);
  TGC_DestroyGC(other);
}

TEST_F(Graphics, SettersCheckTheirValues) {
  TGC_SetForeGroundColor(gc, 0x1234);
  struct Case {
    const char* what;
    int result, expected;
  } cases[] = {
      {"fg negative", TGC_SetForeGroundColor(gc, -2), -9},
      {"trans = current", TGC_SetTransColor(gc, 0x1234), -9},
      {"trans", TGC_SetTransColor(gc, 0x0F0F), 1},
      {"fg = trans ignored", TGC_SetForeGroundColor(gc, 0x0F0F), 1},
      {"fg still", TGC_GetForeGroundColor(gc), 0x1234},
      {"bg negative", TGC_SetBackGroundColor(gc, -1), -9},
      {"bg", TGC_SetBackGroundColor(gc, 0x00FF), 1},
      {"trans = bg", TGC_SetTransColor(gc, 0x00FF), -9},
      {"bg use 2", TGC_SetBackGroundColorUse(gc, 2), -9},
      {"bg use", TGC_SetBackGroundColorUse(gc, 1), 1},
      {"bg use read", TGC_GetBackGroundColorUse(gc), 1},
      {"alpha 256", TGC_SetAlpha(gc, 256), -9},
      {"alpha -1", TGC_SetAlpha(gc, -1), -9},
      {"alpha", TGC_SetAlpha(gc, 128), 1},
      {"attribute 2", TGC_SetLineAttribute(gc, 2), -9},
      {"thickness 41", TGC_SetLineThickness(gc, 41), -16},
      {"thickness kept", TGC_GetLineThickness(gc), 1},
      {"thickness -1", TGC_SetLineThickness(gc, -1), -9},
      {"thickness", TGC_SetLineThickness(gc, 40), 1},
      {"clip negative", TGC_SetClip(gc, 0, 0, -1, 5), -9},
      {"outline negative", TGC_SetOutlineFontColor(gc, -5), -1},
      {"outline = current", TGC_SetOutlineFontColor(gc, 0x1234), -9},
      {"outline = trans", TGC_SetOutlineFontColor(gc, 0x0F0F), -9},
      {"outline", TGC_SetOutlineFontColor(gc, 0x000F), 1},
      {"font null", TGC_SetFont(gc, nullptr), -9},
      {"null fg", TGC_SetForeGroundColor(nullptr, 1), -1},
      {"null fg read", TGC_GetForeGroundColor(nullptr), -9},
      {"null bg use", TGC_GetBackGroundColorUse(nullptr), 247},
      {"null thickness", TGC_SetLineThickness(nullptr, 1), -9},
      {"null clip", TGC_GetClip(nullptr, nullptr, nullptr, nullptr, nullptr), -1},
      {"null outline", TGC_GetOutlineFontColor(nullptr), -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  int x, y, w, h;
  ASSERT_EQ(TGC_SetClip(gc, 1, 2, 3, 4), 1);
  ASSERT_EQ(TGC_GetClip(gc, &x, &y, &w, &h), 1);
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({1, 2, 3, 4}));
  TGC* copy = TGC_CopyGC(gc);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(TGC_GetAlpha(copy), 128);
  EXPECT_EQ(TGC_GetTransColor(copy), 0x0F0F);
  EXPECT_EQ(TGC_GetFont(copy), TGC_GetFont(gc));  // the default font is shared
  TGC_DestroyGC(copy);
  EXPECT_EQ(TGC_CopyGC(nullptr), nullptr);
  // A copy makes its own font from the program's; once another font is set
  // the copy lets its own go and leaves the program's alone.
  TFONT* mine = TFONT_GetFont("NanumGothic", 16, 0, 0);
  ASSERT_EQ(TGC_SetFont(gc, mine), 1);
  copy = TGC_CopyGC(gc);
  TFONT* twin = TGC_GetFont(copy);
  EXPECT_NE(twin, mine);
  EXPECT_EQ(TFONT_GetHeight(twin), 16);
  TFONT* second = TFONT_GetFont("NanumGothic", 20, 0, 0);
  ASSERT_EQ(TGC_SetFont(copy, twin), 1);  // its own again: kept
  EXPECT_EQ(TFONT_GetHeight(twin), 16);
  ASSERT_EQ(TGC_SetFont(copy, second), 1);
  EXPECT_EQ(TFONT_GetHeight(twin), 0);  // released, not leaked
  TGC_DestroyGC(copy);
  EXPECT_EQ(TFONT_GetHeight(second), 20);
  EXPECT_EQ(TFONT_ReleaseFont(second), 1);
  TGC_SetFont(gc, varn::defaultFont());
  EXPECT_EQ(TFONT_ReleaseFont(mine), 1);
  EXPECT_EQ(TGC_CreateGC(999), nullptr);
}

TEST_F(Graphics, DottedLinesSetEverySecondPixel) {
  struct Case {
    int x1, y1, x2, y2;
    std::vector<int> row5;
  } cases[] = {
      {10, 5, 0, 5, {0, 2, 4, 6, 8, 10}},
      {1, 5, 6, 5, {1, 3, 5}},
      {-7, 5, 4, 5, {1, 3}},  // the dots keep their places where the line starts off the buffer
  };
  TGC_SetLineAttribute(gc, 1);
  for (const Case& c : cases) {
    TFB* fb = buffer(16, 12);
    TGC_SetForeGroundColor(gc, 0);
    TGRP_DrawLine(fb, c.x1, c.y1, c.x2, c.y2, gc);
    EXPECT_EQ(inked(fb, 5), c.row5) << c.x1 << " " << c.x2;
  }
  // A slanted dotted line: the first point and every second step.
  TFB* fb = buffer(16, 12);
  TGC_SetForeGroundColor(gc, 0);
  TGRP_DrawLine(fb, 0, 0, 8, 4, gc);
  EXPECT_EQ(inked(fb, 0), std::vector<int>({0}));
  EXPECT_EQ(inked(fb, 1), std::vector<int>({2}));
  EXPECT_EQ(inked(fb, 4), std::vector<int>({8}));
  // A solid line leaves its end point out.
  TGC_SetLineAttribute(gc, 0);
  TFB* solid = buffer(16, 12);
  TGC_SetForeGroundColor(gc, 0);
  TGRP_DrawLine(solid, 2, 3, 9, 3, gc);
  EXPECT_EQ(inked(solid, 3), std::vector<int>({2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(Graphics, AlphaBlendsOneColourAtTheFirstPoint) {
  TFB* fb = buffer(40, 20, 0x001F);
  TGC_SetForeGroundColor(gc, 0x07E0);
  TGRP_FillRect(fb, 20, 0, 20, 20, gc);  // right half green
  TGC_SetForeGroundColor(gc, 0xF800);
  TGC_SetAlpha(gc, 128);
  TGRP_FillRect(fb, 10, 5, 25, 10, gc);
  // Red at 128 over blue, also over the green half: one colour for all of it.
  EXPECT_EQ(at(fb, 10, 5), 0x780F);
  EXPECT_EQ(at(fb, 30, 10), 0x780F);
  EXPECT_EQ(at(fb, 35, 10), 0x07E0);
  EXPECT_EQ(varn::blendColour(0xF800, 0x001F, 128), 0x780F);
  // Alpha 0 draws opaque.
  TGC_SetAlpha(gc, 0);
  TGRP_FillRect(fb, 0, 0, 2, 2, gc);
  EXPECT_EQ(at(fb, 1, 1), 0xF800);
  // A pixel blends with what is under it.
  TGC_SetAlpha(gc, 128);
  TGRP_PutPixel(fb, 36, 10, gc);
  EXPECT_EQ(at(fb, 36, 10), varn::blendColour(0xF800, 0x07E0, 128));
}

TEST_F(Graphics, ArcsWalkWholeDegreesOneDegreePastTheirEnd) {
  // The circle of diameter 101 at (10, 10): centre (60, 60), radius 50.
  TFB* a = buffer(130, 130);
  TGC_SetForeGroundColor(gc, 0);
  TGRP_DrawArc(a, 10, 10, 101, 101, 300, 120, gc);
  EXPECT_EQ(at(a, 111, 60), 0);      // 0 degrees
  EXPECT_EQ(at(a, 104, 86), 0);      // 330 degrees
  EXPECT_EQ(at(a, 86, 17), 0);       // 60 degrees
  EXPECT_EQ(at(a, 84, 16), 0xFFFF);  // 62 degrees: past the end
  EXPECT_EQ(at(a, 10, 60), 0xFFFF);  // 180 degrees
  EXPECT_EQ(at(a, 60, 10), 0xFFFF);  // 90 degrees

  TFB* b = buffer(130, 130);
  TGRP_DrawArc(b, 10, 10, 101, 101, 0, -90, gc);
  EXPECT_EQ(at(b, 96, 96), 0);       // 315 degrees
  EXPECT_EQ(at(b, 111, 60), 0);      // 360 degrees
  EXPECT_EQ(at(b, 96, 25), 0xFFFF);  // 45 degrees
  EXPECT_EQ(at(b, 60, 111), 0);      // 270 degrees

  struct Refused {
    int x, y, w, h, start, arc;
  } refused[] = {{10, 10, 0, 50, 0, 90},
                 {10, 10, 50, 50, 0, 0},
                 {200, 10, 50, 50, 0, 90},
                 {10, 10, 50, 50, 361, 90},
                 {10, 10, 50, 50, 0, -361}};
  for (const Refused& r : refused) {
    TFB* fb = buffer(130, 130);
    TGRP_DrawArc(fb, r.x, r.y, r.w, r.h, r.start, r.arc, gc);
    EXPECT_EQ(ink(fb, 0, 0, 130, 130), 0) << r.w << " " << r.arc << " " << r.start;
  }
}

TEST_F(Graphics, AFilledArcIsInsetArcsWithTheirRadii) {
  TFB* fb = buffer(30, 20);
  TGC_SetForeGroundColor(gc, 0);
  TGC_SetLineThickness(gc, 3);
  TGRP_FillArc(fb, 0, 0, 20, 10, 0, 360, gc);
  EXPECT_EQ(at(fb, 10, 5), 0);
  EXPECT_EQ(at(fb, 5, 5), 0);
  EXPECT_EQ(at(fb, 0, 0), 0xFFFF);
  EXPECT_EQ(at(fb, 25, 5), 0xFFFF);
  EXPECT_EQ(TGC_GetLineThickness(gc), 3);  // restored
  // A quarter pie: the lower right quarter stays empty.
  TFB* pie = buffer(30, 30);
  TGRP_FillArc(pie, 0, 0, 21, 21, 0, 90, gc);
  EXPECT_EQ(at(pie, 14, 6), 0);
  EXPECT_EQ(ink(pie, 12, 12, 21, 21), 0);
}

TEST_F(Graphics, PolygonsAreFilledOrOutlinedAndClosed) {
  const int xs[] = {10, 50, 10}, ys[] = {10, 10, 50};
  TFB* filled = buffer(60, 60);
  TGC_SetForeGroundColor(gc, 0);
  TGRP_FillPolygon(filled, xs, ys, 3, gc);
  EXPECT_EQ(at(filled, 20, 20), 0);
  EXPECT_EQ(at(filled, 45, 45), 0xFFFF);
  TFB* outline = buffer(60, 60);
  TGRP_DrawPolygon(outline, xs, ys, 3, gc);
  EXPECT_EQ(at(outline, 30, 10), 0);
  EXPECT_EQ(at(outline, 10, 30), 0);  // the closing edge
  EXPECT_EQ(at(outline, 20, 20), 0xFFFF);
  TGRP_DrawPolygon(outline, nullptr, ys, 3, gc);
  TGRP_FillPolygon(outline, xs, ys, 0, gc);
}

TEST_F(Graphics, TheTransparentColourStopsSomePrimitives) {
  TFB* fb = buffer(10, 10);
  TGC_SetForeGroundColor(gc, 0x0011);
  TGC* other = TGC_CreateGC(window);
  TGC_SetTransColor(other, 0x0022);
  TGC_SetForeGroundColor(gc, 0x0022);  // current now equals the other's transparent colour
  TGRP_FillRect(fb, 0, 0, 10, 10, other);
  EXPECT_EQ(at(fb, 5, 5), 0xFFFF);
  TGRP_PutPixel(fb, 5, 5, other);  // pixels make no such test
  EXPECT_EQ(at(fb, 5, 5), 0x0022);
  TGC_DestroyGC(other);
}

TEST_F(Graphics, NoArgumentMakesAPrimitiveWriteOutsideItsBuffer) {
  const int v[] = {INT_MIN, INT_MIN + 1, -70000, -1, 0, 3, 70000, INT_MAX - 1, INT_MAX};
  TFB* fb = buffer(7, 5);
  TGC_SetForeGroundColor(gc, 0);
  const int xs[] = {INT_MIN, INT_MAX, 3, INT_MAX}, ys[] = {INT_MAX, INT_MIN, 2, 0};
  for (int attribute : {0, 1})
    for (int alpha : {255, 128}) {
      TGC_SetLineAttribute(gc, attribute);
      TGC_SetAlpha(gc, alpha);
      for (int a : v)
        for (int b : v) {
          TGRP_PutPixel(fb, a, b, gc);
          TGRP_DrawLine(fb, a, b, b, a, gc);
          TGRP_DrawLine(fb, a, 2, b, 3, gc);
          TGRP_DrawRect(fb, a, b, b, a, gc);
          TGRP_FillRect(fb, a, b, a, b, gc);
          TGRP_DrawArc(fb, a, b, a, b, 0, 360, gc);
          TGRP_DrawString(fb, a, b, "\xB0\xA1x", -1, gc);
          TGRP_DrawStringInArea(fb, a, b, a, b, "ab", 2, 2, gc);
          TGC_SetClip(gc, a, b, 3, 3);
        }
      TGC_SetClip(gc, -1, 0, 0, 0);
      TGRP_DrawPolygon(fb, xs, ys, 4, gc);
      TGRP_FillPolygon(fb, xs, ys, 4, gc);
    }
  // Huge arcs end: the insets that lie clear of the buffer are skipped.
  TGC_SetAlpha(gc, 255);
  TGC_SetLineAttribute(gc, 0);
  TGRP_FillArc(fb, -1000000000, -1000000000, 2000000000, 2000000000, 10, 300, gc);
  TGRP_FillArc(fb, INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 360, gc);
  TGRP_FillArc(fb, 0, 0, INT_MAX, 7, 0, 360, gc);
  // A narrow ellipse of huge height has insets only as wide as it is (each
  // of these walked a billion empty insets once).
  for (int x = 0; x < 4; ++x) TGRP_FillArc(fb, x, -1000000000, 2 + x % 2, 2000000000, 0, 360, gc);
  TGRP_FillArc(fb, -1000000000, INT_MIN, INT_MAX, INT_MAX, 0, 360, gc);
  TGRP_DrawString(fb, 0, 0, "abc", 1000000, gc);  // the length stops at the text's end
  TGRP_DrawString(fb, 0, 0, "\xB0", 1, gc);       // half a character
  SUCCEED();
}

TEST_F(Graphics, TextIsDrawnInTheCurrentColourWithItsOutline) {
  TFB* fb = buffer(200, 40);
  TGC_SetForeGroundColor(gc, 0x0000);
  const char text[] = "\xC7\xD1\xB1\xDB VARN";  // "한글 VARN" in the Korean code page
  TGRP_DrawString(fb, 2, 2, text, -1, gc);
  TFONT* font = TGC_GetFont(gc);
  int width = TFONT_GetStringWidth(font, text, -1);
  EXPECT_GT(width, 40);
  EXPECT_GT(ink(fb, 2, 2, 2 + width, 20), 20);
  EXPECT_EQ(ink(fb, 4 + width, 0, 200, 40), 0);
  // A byte count ending inside a two-byte character takes that character.
  TFB* part = buffer(200, 40);
  TGRP_DrawString(part, 2, 2, text, 3, gc);
  int two = TFONT_GetStringWidth(font, text, 3);
  EXPECT_EQ(two, TFONT_GetStringWidth(font, text, 4));
  EXPECT_GT(ink(part, 2, 2, 2 + two, 20), 0);
  EXPECT_EQ(ink(part, 4 + two, 0, 200, 40), 0);
  // UTF-8 text by characters.
  TFB* utf8 = buffer(200, 40);
  TGRP_DrawUTF8String(utf8, 2, 2, "\xED\x95\x9C\xEA\xB8\x80 VARN", 2, gc);
  EXPECT_EQ(TFONT_GetUTF8StringWidth(font, "\xED\x95\x9C\xEA\xB8\x80 VARN", 2), two);
  EXPECT_EQ(ink(utf8, 4 + two, 0, 200, 40), 0);
  // Outlined text: the outline colour around the letters.
  TFONT* outlined = TFONT_GetFont("NanumGothic", 16, TFONT_STYLE_OUTLINE, 0);
  ASSERT_EQ(TGC_SetFont(gc, outlined), 1);
  ASSERT_EQ(TGC_SetOutlineFontColor(gc, 0xF800), 1);
  TFB* outline = buffer(200, 40);
  TGRP_DrawString(outline, 2, 2, "VARN", -1, gc);
  int red = 0, dark = 0;  // the outline, and the letters in black over it
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 200; ++x) red += at(outline, x, y) == 0xF800, dark += (at(outline, x, y) >> 11) < 8;
  EXPECT_GT(red, 20);
  EXPECT_GT(dark, 20);
  TGC_SetFont(gc, TFONT_GetFont("NanumGothic", 16, 0, 0));
  TFONT_ReleaseFont(outlined);
}

TEST_F(Graphics, TextInAnAreaIsAligned) {
  struct Case {
    int flags;
    bool right;
  } cases[] = {{0, false}, {2, true}, {2 | 16, true}, {16, false}};
  TGC_SetForeGroundColor(gc, 0);
  for (const Case& c : cases) {
    TFB* fb = buffer(200, 60);
    EXPECT_EQ(TGRP_DrawStringInArea(fb, 0, 0, 200, 60, "VARN", -1, c.flags, gc), 1);
    EXPECT_EQ(ink(fb, 150, 0, 200, 60) > 0, c.right) << c.flags;
    EXPECT_EQ(ink(fb, 0, 0, 50, 60) > 0, c.flags == 0) << c.flags;
  }
  TFB* bottom = buffer(200, 60);
  TGRP_DrawStringInArea(bottom, 0, 0, 200, 60, "VARN", -1, 8, gc);
  EXPECT_EQ(ink(bottom, 0, 0, 200, 30), 0);
  EXPECT_GT(ink(bottom, 0, 30, 200, 60), 0);
  EXPECT_EQ(TGRP_DrawStringInArea(nullptr, 0, 0, 10, 10, "x", 1, 0, gc), -1);
  EXPECT_EQ(TGRP_DrawStringInArea(bottom, 0, 0, 10, 10, "x", 1, 0, nullptr), -1);
}

using Fonts = PlatformWindowTest;

TEST_F(Fonts, MeasurementsNeedAWindowOfTheProgram) {
  TFONT* font = TFONT_GetFont("NanumGothic", 16, 0, 0);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(TFONT_GetHeight(font), 16);
  EXPECT_EQ(TFONT_GetAscent(font), -1);
  EXPECT_EQ(TFONT_GetStringWidth(font, "abc", -1), -1);
  TFONT_GlyphInfo g{};
  EXPECT_EQ(TFONT_GetCharGlyphInfo(font, 'a', &g), -1);
  EXPECT_EQ(TFONT_ReleaseFont(font), 1);
  EXPECT_EQ(TFONT_ReleaseFont(font), -9);
}

TEST_F(Fonts, TheDefaultFaceMeasuresTheSameEverywhere) {
  create();
  char face[32] = {};
  ASSERT_EQ(TFONT_GetDefaultFontName(face, sizeof face), 1);
  EXPECT_STREQ(face, "NanumGothic");
  EXPECT_EQ(TFONT_GetDefaultFontName(nullptr, 0), 11);
  EXPECT_EQ(TFONT_GetDefaultFontName(face, 11), -18);
  TFONT* font = TFONT_GetFont(face, 16, 0, 0);
  EXPECT_EQ(TFONT_GetHeight(font), 16);
  EXPECT_EQ(TFONT_GetAscent(font), 12);
  EXPECT_EQ(TFONT_GetDescent(font), 3);
  EXPECT_EQ(TFONT_GetStringWidth(font, "Hello, VARN 123", -1), 100);
  EXPECT_EQ(TFONT_GetStringWidth(font, "\xBE\xC8\xB3\xE7\xC7\xCF\xBC\xBC\xBF\xE4", -1), 60);  // 안녕하세요
  EXPECT_EQ(TFONT_GetStringWidth(font, "Hello", 2), TFONT_GetStringWidth(font, "He", -1));
  EXPECT_EQ(TFONT_GetStringWidth(font, "", -1), -9);
  EXPECT_EQ(TFONT_GetStringWidth(nullptr, "a", -1), -1);
  TFONT_GlyphInfo g{};
  ASSERT_EQ(TFONT_GetCharGlyphInfo(font, 'W', &g), 1);
  EXPECT_EQ(g.size, 16);
  EXPECT_EQ(g.abc, g.a + g.bc);
  EXPECT_GT(g.abc, 0);
  // A GDI description of character height size - 3, weight and slant from the style.
  TFONT* boldItalic = TFONT_GetFont(face, 16, 3, 0);
  LOGFONTW lf{};
  ASSERT_EQ(GetObjectW(boldItalic->gdi, sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -13);
  EXPECT_EQ(lf.lfWeight, 600);
  EXPECT_EQ(lf.lfItalic, 1);
  TFONT_ReleaseFont(boldItalic);
  // Any size makes a font that keeps it, and measures or fails without harm.
  for (int size : {INT_MIN, -2147483646, 0, INT_MAX}) {
    TFONT* odd = TFONT_GetFont(face, size, 0, 0);
    ASSERT_NE(odd, nullptr) << size;
    EXPECT_EQ(TFONT_GetHeight(odd), size);
    TFONT_GetStringWidth(odd, "ab", -1);
    TFONT_GetAscent(odd);
    TFONT_ReleaseFont(odd);
  }
  EXPECT_EQ(TFONT_GetFont(nullptr, 16, 0, 0), nullptr);
  TFONT_ReleaseFont(font);
}

TEST_F(Fonts, SpacingFaceAndListFollowTheirLimits) {
  create();
  TFONT* font = TFONT_GetFont("NanumGothic", 16, 0, 0);
  int plain = TFONT_GetStringWidth(font, "abcd", -1);
  EXPECT_EQ(TFONT_SetCharSpace(font, -11), -9);
  EXPECT_EQ(TFONT_SetCharSpace(font, 2), 1);
  EXPECT_EQ(TFONT_GetCharSpace(font), 2);
  EXPECT_EQ(TFONT_GetStringWidth(font, "abcd", -1), plain + 8);
  EXPECT_EQ(TFONT_SetCharSpace(font, -10), 1);
  EXPECT_EQ(TFONT_SetCharSpace(nullptr, 3), 1);
  EXPECT_EQ(TFONT_GetCharSpace(nullptr), -1);
  char face[13];
  EXPECT_EQ(TFONT_GetFace(font, face, 12), -18);  // the name and its zero must fit in size - 1
  EXPECT_EQ(TFONT_GetFace(font, face, 13), 1);
  EXPECT_STREQ(face, "NanumGothic");
  EXPECT_EQ(TFONT_GetUTF8StringWidth(font, "", -1), 0);  // no characters, no width
  EXPECT_EQ(TFONT_GetUTF8StringWidth(font, nullptr, -1), -9);
  TFONT_ReleaseFont(font);

  // A font bound to a window that is not the last one puts that window's
  // spacing back when it goes.
  TWIN_Handle first = create();
  create();
  TFONT* spaced = TFONT_GetFont("NanumGothic", 16, 0, first);
  TFONT* other = TFONT_GetFont("NanumGothic", 16, 0, first);
  int unspaced = TFONT_GetStringWidth(other, "abcd", -1);
  ASSERT_EQ(TFONT_SetCharSpace(spaced, 3), 1);
  EXPECT_EQ(TFONT_GetStringWidth(other, "abcd", -1), unspaced + 12);
  EXPECT_EQ(TFONT_ReleaseFont(spaced), 1);
  EXPECT_EQ(TFONT_GetStringWidth(other, "abcd", -1), unspaced);
  TFONT_ReleaseFont(other);

  int length = TFONT_GetFontList(nullptr, 0);
  ASSERT_GT(length, 0);
  std::vector<char> list(static_cast<size_t>(length) + 1);
  EXPECT_EQ(TFONT_GetFontList(list.data(), length - 1), -18);
  int names = TFONT_GetFontList(list.data(), length + 1);
  EXPECT_GE(names, 1);
  std::string text(list.data());
  EXPECT_EQ(static_cast<int>(text.size()), length);
  EXPECT_NE(("," + text + ",").find(",NanumGothic,"), std::string::npos) << text;
}

}  // namespace
