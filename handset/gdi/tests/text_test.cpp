// Fonts and text: face names mapped to installed faces, metrics that are the
// same on every machine with the bootstrap's font packages, and text drawn
// where measurement says, inside its clip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dib.h"
#include "windows.h"

namespace {

// A font made as the platform makes its fonts: height 3 - size, weight 600 for bold.
struct FontIn {
  FontIn(HDC dc, const char16_t* face, int size, bool bold = false, bool italic = false) : dc(dc) {
    LOGFONTW lf{};
    lf.lfHeight = 3 - size;
    lf.lfWeight = bold ? 600 : 400;
    lf.lfItalic = italic ? 1 : 0;
    lf.lfCharSet = DEFAULT_CHARSET;
    std::u16string f = face;
    std::copy(f.begin(), f.end(), lf.lfFaceName);
    font = CreateFontIndirectW(&lf);
    old = SelectObject(dc, font);
  }
  ~FontIn() {
    SelectObject(dc, old);
    DeleteObject(font);
  }
  std::u16string face() const {
    WCHAR buf[64] = {};
    GetTextFaceW(dc, 64, buf);
    return buf;
  }
  SIZE extent(const std::u16string& s) const {
    SIZE sz{};
    GetTextExtentPoint32W(dc, s.c_str(), static_cast<int>(s.size()), &sz);
    return sz;
  }
  HDC dc;
  HFONT font;
  HGDIOBJ old;
};

// The inked box of a bitmap: left, top, right, bottom (exclusive); empty when nothing is inked.
RECT inkBox(const Dib& d) {
  RECT r{d.width, d.height, 0, 0};
  for (int y = 0; y < d.height; ++y)
    for (int x = 0; x < d.width; ++x)
      if (d.raw(x, y)) r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
                                std::max<LONG>(r.bottom, y + 1)};
  return r;
}

TEST(Text, FaceNamesMapToInstalledFaces) {
  Dib d(4, 4, 16);
  struct Case {
    const char16_t* asked;
    const char16_t* used;
  };
  const Case cases[] = {
      {u"", u"NanumGothic"},          {u"굴림", u"NanumGothic"},        {u"Gulim", u"NanumGothic"},
      {u"돋움", u"NanumGothic"},      {u"바탕", u"NanumMyeongjo"},     {u"NanumMyeongjo", u"NanumMyeongjo"},
      {u"Tahoma", u"DejaVu Sans"},    {u"no such face", u"NanumGothic"}, {u"DejaVu Sans Mono", u"DejaVu Sans Mono"},
  };
  for (const Case& c : cases) {
    FontIn f(d.dc, c.asked, 16);
    EXPECT_TRUE(f.face() == c.used) << "case " << (&c - cases);
  }
  // A new context draws with the default face.
  WCHAR face[40] = {};
  EXPECT_EQ(GetTextFaceW(d.dc, 40, face), 11);
  EXPECT_EQ(std::u16string(face), u"NanumGothic");
}

// Fixed numbers: they hold wherever fonts-nanum 20200506 and
// fonts-dejavu-core 2.37 are installed, and on every run.
TEST(Text, MetricsOfTheDefaultFaceAndKoreanTextAreFixed) {
  Dib d(4, 4, 16);
  {
    FontIn f(d.dc, u"NanumGothic", 16);  // asks for 13-pixel characters
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(d.dc, &tm));
    EXPECT_EQ(tm.tmAscent, 12);
    EXPECT_EQ(tm.tmDescent, 3);
    EXPECT_EQ(tm.tmHeight, 15);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    ABC abc[2];
    ASSERT_TRUE(GetCharABCWidthsW(d.dc, u'W', u'X', abc));
    EXPECT_EQ(abc[0].abcA + static_cast<int>(abc[0].abcB) + abc[0].abcC, 13);
    ASSERT_TRUE(GetCharABCWidthsW(d.dc, u'가', u'가', abc));
    EXPECT_EQ(abc[0].abcA + static_cast<int>(abc[0].abcB) + abc[0].abcC, 12);
  }
  struct Case {
    const char16_t* face;
    int size;
    bool bold;
    const char16_t* text;
    LONG cx, cy;
  };
  const Case cases[] = {
      {u"NanumGothic", 16, false, u"Hello, VARN 123", 101, 15},
      {u"NanumGothic", 16, false, u"안녕하세요", 60, 15},
      {u"NanumGothic", 16, false, u"한글 ABC", 54, 15},
      {u"NanumGothic", 16, true, u"Hello, VARN 123", 101, 15},
      {u"굴림", 28, false, u"Hello, VARN 123", 195, 29},
      {u"굴림", 28, false, u"안녕하세요", 120, 29},
      {u"NanumGothic", 16, false, u"", 0, 15},
  };
  for (const Case& c : cases) {
    FontIn f(d.dc, c.face, c.size, c.bold);
    SIZE sz = f.extent(c.text);
    EXPECT_EQ(sz.cx, c.cx) << c.size << (c.bold ? " bold " : " ") << std::u16string(c.text).size();
    EXPECT_EQ(sz.cy, c.cy);
  }
}

TEST(Text, CharacterSpacingAndFittingCountEveryCharacter) {
  Dib d(4, 4, 16);
  FontIn f(d.dc, u"NanumGothic", 16);
  EXPECT_EQ(SetTextCharacterExtra(d.dc, 3), 0);
  EXPECT_EQ(GetTextCharacterExtra(d.dc), 3);
  EXPECT_EQ(f.extent(u"안녕하세요").cx, 60 + 5 * 3);
  SetTextCharacterExtra(d.dc, 0);
  int fit = 0, extents[5] = {};
  SIZE sz;
  ASSERT_TRUE(GetTextExtentExPointW(d.dc, u"안녕하세요", 5, 30, &fit, extents, &sz));
  EXPECT_EQ(fit, 2);
  EXPECT_EQ(extents[0], 12);
  EXPECT_EQ(extents[4], 60);
  EXPECT_FALSE(GetTextExtentPoint32W(d.dc, u"x", -1, &sz));
}

// Text lands inside the box its measurement gives, at its top-left corner.
TEST(Text, TextIsDrawnWhereItIsMeasuredAndInsideItsClip) {
  for (const char16_t* text : {u"Hello, VARN", u"안녕하세요 한글"}) {
    Dib d(200, 40, 16);
    FontIn f(d.dc, u"NanumGothic", 16);
    SetBkMode(d.dc, TRANSPARENT);
    SetTextColor(d.dc, RGB(255, 255, 255));
    std::u16string s = text;
    ASSERT_TRUE(ExtTextOutW(d.dc, 10, 5, 0, nullptr, s.c_str(), static_cast<UINT>(s.size()), nullptr));
    SIZE sz = f.extent(s);
    RECT ink = inkBox(d);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.left, 12);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.right, 10 + sz.cx + 1);
    EXPECT_GE(ink.right, 10 + sz.cx - 3);
    EXPECT_LE(ink.bottom, 5 + sz.cy);
    // Clipped to a rectangle in the middle of the text.
    Dib c(200, 40, 16);
    FontIn g(c.dc, u"NanumGothic", 16);
    SetBkMode(c.dc, TRANSPARENT);
    SetTextColor(c.dc, RGB(255, 255, 255));
    RECT clip{20, 8, 40, 14};
    ExtTextOutW(c.dc, 10, 5, ETO_CLIPPED, &clip, s.c_str(), static_cast<UINT>(s.size()), nullptr);
    RECT cink = inkBox(c);
    EXPECT_GE(cink.left, 20);
    EXPECT_GE(cink.top, 8);
    EXPECT_LE(cink.right, 40);
    EXPECT_LE(cink.bottom, 14);
    EXPECT_LT(cink.left, cink.right);
  }
}

TEST(Text, AnOpaqueBackgroundFillsTheTextCell) {
  Dib d(100, 30, 32);
  FontIn f(d.dc, u"NanumGothic", 16);
  SetBkColor(d.dc, RGB(0, 0, 255));
  SetTextColor(d.dc, RGB(0, 0, 255));
  EXPECT_EQ(GetBkMode(d.dc), OPAQUE);
  ExtTextOutW(d.dc, 3, 4, 0, nullptr, u"가나", 2, nullptr);
  RECT ink = inkBox(d);
  EXPECT_EQ(ink.left, 3);
  EXPECT_EQ(ink.top, 4);
  EXPECT_EQ(ink.right, 3 + 24);
  EXPECT_EQ(ink.bottom, 4 + 15);
  // ETO_OPAQUE fills its rectangle instead.
  Dib e(100, 30, 32);
  FontIn g(e.dc, u"NanumGothic", 16);
  SetBkColor(e.dc, RGB(0, 255, 0));
  RECT r{0, 0, 50, 20};
  ExtTextOutW(e.dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
  EXPECT_EQ(inkBox(e).right, 50);
  EXPECT_EQ(inkBox(e).bottom, 20);
}

TEST(Text, DrawTextAlignsWrapsAndMeasures) {
  Dib d(200, 100, 16);
  FontIn f(d.dc, u"NanumGothic", 16);
  SetBkMode(d.dc, TRANSPARENT);
  SetTextColor(d.dc, RGB(255, 255, 255));
  RECT r{0, 0, 200, 100};
  // Right and vertically centred: the 15-pixel line sits at 42..57.
  EXPECT_EQ(DrawTextW(d.dc, u"가나다", -1, &r, DT_RIGHT | DT_VCENTER | DT_SINGLELINE), 57);
  RECT ink = inkBox(d);
  EXPECT_LE(ink.right, 200);
  EXPECT_GE(ink.right, 196);
  EXPECT_GE(ink.left, 200 - 36);
  EXPECT_GE(ink.top, 42);
  EXPECT_LE(ink.bottom, 57);
  // Measuring only: the rectangle takes the text's size; nothing is drawn.
  Dib e(200, 100, 16);
  FontIn g(e.dc, u"NanumGothic", 16);
  RECT calc{5, 5, 0, 0};
  EXPECT_EQ(DrawTextW(e.dc, u"안녕하세요", -1, &calc, DT_CALCRECT | DT_SINGLELINE), 15);
  EXPECT_EQ(calc.right, 65);
  EXPECT_EQ(calc.bottom, 20);
  EXPECT_EQ(inkBox(e).right, 0);
  // Word breaks: three words of 36 pixels in a 80-pixel box take two lines,
  // and line breaks start new ones.
  RECT box{0, 0, 80, 100};
  EXPECT_EQ(DrawTextW(e.dc, u"가나다 라마바 사아자", -1, &box, DT_WORDBREAK | DT_CALCRECT), 30);
  RECT box2{0, 0, 80, 100};
  EXPECT_EQ(DrawTextW(e.dc, u"가\n나\r\n다", -1, &box2, DT_CALCRECT), 45);
  // '&' marks a character and is not drawn, unless DT_NOPREFIX.
  RECT p1{0, 0, 0, 0}, p2{0, 0, 0, 0};
  DrawTextW(e.dc, u"&가나", -1, &p1, DT_CALCRECT | DT_SINGLELINE);
  DrawTextW(e.dc, u"&가나", -1, &p2, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(p1.right, 24);
  EXPECT_GT(p2.right, 24);
}

TEST(Text, InstalledFamiliesAreListed) {
  Dib d(4, 4, 16);
  std::vector<std::u16string> names;
  EnumFontFamiliesW(
      d.dc, nullptr,
      [](const LOGFONTW* lf, const TEXTMETRICW*, DWORD type, LPARAM p) {
        EXPECT_EQ(type, static_cast<DWORD>(TRUETYPE_FONTTYPE));
        reinterpret_cast<std::vector<std::u16string>*>(p)->push_back(lf->lfFaceName);
        return 1;
      },
      reinterpret_cast<LPARAM>(&names));
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  for (const char16_t* want : {u"NanumGothic", u"NanumMyeongjo", u"DejaVu Sans"})
    EXPECT_NE(std::find(names.begin(), names.end(), want), names.end());
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesW(
                d.dc, u"nanumgothic",
                [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM p) {
                  ++*reinterpret_cast<int*>(p);
                  return 0;
                },
                reinterpret_cast<LPARAM>(&calls)),
            0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
