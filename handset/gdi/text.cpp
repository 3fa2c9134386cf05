// Fonts as GDI objects, text measurement and text output: single runs
// (ExtTextOutW) and text laid out in a rectangle (DrawTextW).
#include <algorithm>
#include <cstring>
#include <vector>

#include "fonts.h"
#include "gdi.h"
#include "internal.h"

namespace hs {
namespace gdi {
namespace {

// Characters of UTF-16 text, surrogate pairs joined; `units` tells how many
// UTF-16 units each one took.
struct Chars {
  // One code point per character; an unpaired surrogate is kept here as its own 16-bit value.
  std::vector<char32_t> c;
  // 1 for a character from a single UTF-16 unit, 2 for one joined from a surrogate pair, so sums
  // over this vector turn character indices back into unit offsets.
  std::vector<int> units;
};

Chars decode(const char16_t* text, size_t count) {
  Chars out;
  for (size_t i = 0; i < count; ++i) {
    char32_t ch = text[i];
    int n = 1;
    // A high surrogate joins only with a low one right after it; for example D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units are consumed.
    if (ch >= 0xD800 && ch < 0xDC00 && i + 1 < count && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
      ch = 0x10000 + ((ch - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      n = 2;
      ++i;
    }
    out.c.push_back(ch);
    out.units.push_back(n);
  }
  return out;
}

// Null when the DC has no font or its font was never realized; every helper below accepts null and
// then measures or draws nothing.
RealFont* fontOf(Dc* dc) { return dc->font && dc->font->real ? dc->font->real.get() : nullptr; }

// Pen advances of the characters: their own widths plus the extra spacing.
std::vector<int> advances(RealFont* f, const std::vector<char32_t>& chars, int extra) {
  std::vector<int> out;
  out.reserve(chars.size());
  // With no font each advance is only `extra`, so measuring still returns one entry per character.
  for (char32_t ch : chars) out.push_back((f ? glyphMetrics(*f, ch).advance() : 0) + extra);
  return out;
}

// Summed in 64 bits so a long run of int advances cannot overflow.
int64_t sum(const std::vector<int>& v) {
  int64_t s = 0;
  for (int a : v) s += a;
  return s;
}

int cellHeight(RealFont* f) { return f ? f->ascent + f->descent : 0; }

// Draws characters with their cell's top-left corner at (x, y) (surface
// coordinates), inside `clip`, in the text colour; an opaque background
// first fills the cells.
void drawRun(const Target& t, Dc* dc, RealFont* f, int64_t x, int64_t y, const std::vector<char32_t>& chars,
             const std::vector<int>& adv, const Box& clip, bool opaque) {
  // Without a font nothing is drawn, not even the opaque background.
  if (!f) return;
  int64_t width = sum(adv);
  // The background covers the sum of the advances by one cell height, cut to `clip`.
  if (opaque) t.surface.fill(clip, Box{x, y, x + width, y + cellHeight(f)}, t.surface.pixelOf(dc->bkColor));
  // Glyph pixel offsets from renderGlyph are relative to the pen on the baseline, which lies
  // `ascent` below the cell's top.
  int64_t baseline = y + f->ascent, pen = x;
  for (size_t i = 0; i < chars.size(); ++i) {
    // Only glyphs that can reach the clip are drawn.
    if (pen - f->ppem * 2 < clip.r && pen + adv[i] + f->ppem * 2 > clip.l && y < clip.b && y + cellHeight(f) > clip.t)
      renderGlyph(*f, chars[i], [&](int gx, int gy, int coverage) {
        int64_t px = pen + gx, py = baseline + gy;
        // Each pixel is tested against the clip again, because the cull above only rejects glyphs
        // that lie wholly outside it.
        if (px >= clip.l && px < clip.r && py >= clip.t && py < clip.b) t.surface.blend(px, py, dc->textColor, coverage);
      });
    // The pen moves on for culled glyphs too, so characters after them keep their places.
    pen += adv[i];
  }
  // The underline spans the whole run in the text colour and is clipped like the glyphs.
  if (f->underline)
    t.surface.fill(clip, Box{x, baseline + f->underlineTop, x + width, baseline + f->underlineTop + f->underlineSize},
                   t.surface.pixelOf(dc->textColor));
}

// DrawTextW's text: '&' marks the next character (not drawn) unless
// DT_NOPREFIX; "&&" is one '&'.
std::u16string withoutPrefixes(const std::u16string& s) {
  std::u16string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A '&' with a character after it is dropped and that character is kept, so "&File" gives
    // "File" and "A&&B" gives "A&B"; a '&' at the very end is dropped by the next branch.
    if (s[i] == u'&' && i + 1 < s.size()) ++i;
    else if (s[i] == u'&') continue;
    out += s[i];
  }
  return out;
}

// Splits text into the lines DrawTextW shows: at line breaks, and with
// DT_WORDBREAK where a line grows wider than `width` (between words, or
// inside a word that alone is wider).
std::vector<std::u16string> layoutLines(const std::u16string& text, UINT format, RealFont* f, int extra, int64_t width) {
  std::vector<std::u16string> paragraphs;
  // A single line keeps all text and only removes CR and LF, so "a\r\nb" becomes "ab".
  if (format & DT_SINGLELINE) {
    std::u16string one;
    for (char16_t c : text)
      if (c != u'\r' && c != u'\n') one += c;
    paragraphs.push_back(one);
  } else {
    std::u16string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r' || text[i] == u'\n') {
        paragraphs.push_back(cur);
        cur.clear();
        // CR, LF and CRLF each end one paragraph, so "a\r\n\nb" gives "a", "" and "b".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      } else {
        cur += text[i];
      }
    }
    // The last paragraph is always added, so empty text gives one empty line and a trailing break
    // gives a trailing empty line.
    paragraphs.push_back(cur);
  }
  if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE)) return paragraphs;
  std::vector<std::u16string> lines;
  for (const auto& p : paragraphs) {
    Chars chars = decode(p.data(), p.size());
    std::vector<int> adv = advances(f, chars.c, extra);
    size_t start = 0;  // in characters
    // The second test lets an empty paragraph still produce one empty line; the break further down
    // ends that case.
    while (start < chars.c.size() || (start == 0 && chars.c.empty())) {
      int64_t w = 0;
      size_t end = start, lastBreak = 0;
      bool haveBreak = false;
      // The first character of a line is always taken, even when it is wider than `width`, so the
      // loop always moves forward.
      while (end < chars.c.size() && (w + adv[end] <= width || end == start)) {
        if (chars.c[end] == U' ') lastBreak = end, haveBreak = true;
        w += adv[end++];
      }
      // Back off to the last space only when the line stopped early and that space lies after the
      // start; for example, with width 50, advances of 10 and "aaa bbb", five characters fit, the
      // space at index 3 ends the line "aaa" and the next line starts at "bbb".
      if (end < chars.c.size() && haveBreak && lastBreak > start) end = lastBreak;
      std::u16string line;
      size_t unit = 0;
      // Character indices become UTF-16 offsets through `units`, because `p` is stored in UTF-16
      // units and surrogate pairs count as one character.
      for (size_t k = 0; k < start; ++k) unit += static_cast<size_t>(chars.units[k]);
      size_t units = 0;
      for (size_t k = start; k < end; ++k) units += static_cast<size_t>(chars.units[k]);
      line = p.substr(unit, units);
      while (!line.empty() && line.back() == u' ') line.pop_back();
      lines.push_back(line);
      if (chars.c.empty()) break;
      start = end;
      while (start < chars.c.size() && chars.c[start] == U' ') ++start;
    }
  }
  return lines;
}

}  // namespace

Font* defaultFont() {
  // Built once on first use; it is marked stock and realized right away, so a DC using it always
  // has a real font.
  static Font* f = [] {
    auto* font = new Font;
    font->stock = true;
    font->logFont.lfHeight = -16;
    font->logFont.lfWeight = FW_NORMAL;
    font->logFont.lfCharSet = DEFAULT_CHARSET;
    u16copy(font->logFont.lfFaceName, LF_FACESIZE, u"NanumGothic");
    font->real = realize(font->logFont);
    adopt(font);
    return font;
  }();
  return f;
}

}  // namespace gdi
}  // namespace hs

using namespace hs::gdi;

extern "C" {

HFONT CreateFontIndirectW(const LOGFONTW* logFont) {
  if (!logFont) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  Guard g(lock());
  auto* f = new Font;
  f->logFont = *logFont;
  // The face name is forced to end inside the array before realize reads it.
  f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
  f->real = realize(f->logFont);
  return static_cast<HFONT>(adopt(f));
}

BOOL GetTextMetricsW(HDC hdc, TEXTMETRICW* tm) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  RealFont* f = dc ? fontOf(dc) : nullptr;
  // Fails when the DC has no realized font or `tm` is null; members not set below stay zero.
  if (!f || !tm) return FALSE;
  std::memset(tm, 0, sizeof *tm);
  // Same height as cellHeight, which text output uses for a line.
  tm->tmHeight = f->ascent + f->descent;
  tm->tmAscent = f->ascent;
  tm->tmDescent = f->descent;
  tm->tmInternalLeading = f->internalLeading;
  tm->tmAveCharWidth = f->avgWidth;
  tm->tmMaxCharWidth = f->maxWidth;
  tm->tmWeight = f->weight;
  tm->tmDigitizedAspectX = tm->tmDigitizedAspectY = 192;
  tm->tmFirstChar = 0x20;
  tm->tmLastChar = 0xFFFC;
  tm->tmDefaultChar = 0x20;
  tm->tmBreakChar = 0x20;
  tm->tmItalic = f->italic ? 1 : 0;
  tm->tmUnderlined = f->underline ? 1 : 0;
  tm->tmPitchAndFamily = 0x06;  // variable pitch, TrueType
  // The character set comes from the logical font that was asked for, not from the realized one.
  tm->tmCharSet = dc->font->logFont.lfCharSet;
  return TRUE;
}

BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, int* fit, int* extents, SIZE* size) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  // A null text pointer is allowed only when count is zero.
  if (!dc || count < 0 || (count > 0 && !text)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RealFont* f = fontOf(dc);
  Chars chars = decode(text, static_cast<size_t>(count));
  std::vector<int> adv = advances(f, chars.c, dc->charExtra);
  int64_t total = 0;
  int fitting = 0, unit = 0;
  // Extents are given per UTF-16 unit, and both units of a pair get the pair's total; for example,
  // advances 8, 8 and 12 for "ab" plus a pair give extents 8, 16, 28, 28, and with maxExtent 20
  // `fit` is 2.
  for (size_t i = 0; i < chars.c.size(); ++i) {
    total += adv[i];
    for (int k = 0; k < chars.units[i]; ++k, ++unit) {
      if (extents) extents[unit] = static_cast<int>(std::min<int64_t>(total, INT32_MAX));
      if (total <= maxExtent) fitting = unit + 1;
    }
  }
  if (fit) *fit = fitting;
  // The height is the cell height even for empty text, whose width is 0.
  if (size) *size = SIZE{static_cast<LONG>(std::min<int64_t>(total, INT32_MAX)), cellHeight(f)};
  return TRUE;
}

BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE* size) {
  if (!size) return FALSE;
  // With a null `fit` the maxExtent of 0 has no effect; only the size is wanted.
  return GetTextExtentExPointW(hdc, text, count, 0, nullptr, nullptr, size);
}

BOOL GetCharABCWidthsW(HDC hdc, UINT first, UINT last, ABC* widths) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  RealFont* f = dc ? fontOf(dc) : nullptr;
  // `widths` must hold last - first + 1 entries; fails without a realized font or with a reversed
  // range.
  if (!f || !widths || last < first || last - first > 0x10FFFF) return FALSE;
  for (UINT ch = first; ch <= last; ++ch) {
    GlyphMetrics m = glyphMetrics(*f, ch);
    widths[ch - first] = ABC{m.a, static_cast<UINT>(m.b), m.c};
  }
  return TRUE;
}

int SetTextCharacterExtra(HDC hdc, int extra) {
  return exchange(hdc, &Dc::charExtra, extra, static_cast<int>(0x80000000u));
}

int GetTextCharacterExtra(HDC hdc) { return read(hdc, &Dc::charExtra, static_cast<int>(0x80000000u)); }

int GetTextFaceW(HDC hdc, int count, LPWSTR face) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  RealFont* f = dc ? fontOf(dc) : nullptr;
  if (!f) return 0;
  // With no buffer, returns the size needed including the terminator; otherwise returns the length
  // of what ended up in `face`.
  if (!face) return static_cast<int>(f->family.size() + 1);
  if (count <= 0) return 0;
  hs::u16copy(face, static_cast<size_t>(count), f->family.c_str());
  return hs::u16len(face);
}

BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const int* dx) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc || (count > 0 && !text) || count > 0x7FFFFFFFu) return FALSE;
  Target t;
  // A DC with nothing to draw on still reports success.
  if (!target(dc, t)) return TRUE;
  Chars chars = decode(text, count);
  std::vector<int> adv;
  // `dx` has one entry per UTF-16 unit; a pair's two entries add up to its character's advance (5
  // and 6 give 11), and charExtra is not added.
  if (dx) {
    size_t unit = 0;
    for (size_t i = 0; i < chars.c.size(); ++i) {
      int a = 0;
      for (int k = 0; k < chars.units[i]; ++k) a += dx[unit++];
      adv.push_back(a);
    }
  } else {
    adv = advances(fontOf(dc), chars.c, dc->charExtra);
  }
  // The lambda reads `t`'s clip and offsets afresh on each call, so nothing computed from them is
  // kept between calls.
  eachPiece(t, [&] {
    Box clip = t.clip;
    if (rect) {
      Box r = t.toSurface(Box{rect->left, rect->top, rect->right, rect->bottom});
      // ETO_OPAQUE fills the whole rectangle, not only the text cells, in the background colour.
      if (options & ETO_OPAQUE) t.surface.fill(clip, r, t.surface.pixelOf(dc->bkColor));
      if (options & ETO_CLIPPED) clip = clip.intersect(r);
    }
    // drawRun's own background fill is skipped when ETO_OPAQUE has already filled the rectangle.
    drawRun(t, dc, fontOf(dc), x + t.ox, y + t.oy, chars.c, adv, clip,
            dc->bkMode == OPAQUE && !(options & ETO_OPAQUE));
  });
  drewOn(t);
  return TRUE;
}

int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT* rect, UINT format) {
  Guard g(lock());
  Dc* dc = dcOf(hdc);
  if (!dc || !text || !rect) return 0;
  // A negative count means the text ends at its terminator.
  std::u16string s(text, count < 0 ? hs::u16len(text) : static_cast<size_t>(count));
  // Prefixes are removed before layout, so '&' marks take up no width.
  if (!(format & DT_NOPREFIX)) s = withoutPrefixes(s);
  RealFont* f = fontOf(dc);
  int64_t width = static_cast<int64_t>(rect->right) - rect->left;
  std::vector<std::u16string> lines = layoutLines(s, format, f, dc->charExtra, width);
  int lineHeight = cellHeight(f);
  // Total height is lines times cell height; 3 lines of a 19-pixel cell give 57.
  int64_t total = static_cast<int64_t>(lineHeight) * static_cast<int64_t>(lines.size());
  std::vector<Chars> decoded;
  std::vector<std::vector<int>> adv;
  int64_t widest = 0;
  for (const auto& l : lines) {
    decoded.push_back(decode(l.data(), l.size()));
    adv.push_back(advances(f, decoded.back().c, dc->charExtra));
    widest = std::max(widest, sum(adv.back()));
  }
  // DT_CALCRECT only measures: the right edge moves to the widest line unless word breaking gave
  // several lines, the bottom moves to fit every line, and nothing is drawn.
  if (format & DT_CALCRECT) {
    if (!(format & DT_WORDBREAK) || lines.size() == 1) rect->right = static_cast<LONG>(rect->left + widest);
    rect->bottom = static_cast<LONG>(rect->top + total);
    return static_cast<int>(total);
  }
  int64_t top = rect->top;
  int64_t height = static_cast<int64_t>(rect->bottom) - rect->top;
  if (format & DT_BOTTOM)
    top = rect->bottom - total;
  else if (format & DT_VCENTER)
    top = rect->top + (height - total) / 2;
  Target t;
  if (target(dc, t)) {
    eachPiece(t, [&] {
      Box clip = t.clip;
      if (!(format & DT_NOCLIP))
        clip = clip.intersect(t.toSurface(Box{rect->left, rect->top, rect->right, rect->bottom}));
      for (size_t i = 0; i < lines.size(); ++i) {
        int64_t w = sum(adv[i]), left = rect->left;
        // Each line is aligned on its own; with width 100 and a 40-wide line, DT_CENTER puts it 30
        // from the left.
        if (format & DT_RIGHT)
          left = rect->right - w;
        else if (format & DT_CENTER)
          left = rect->left + (width - w) / 2;
        drawRun(t, dc, f, left + t.ox, top + lineHeight * static_cast<int64_t>(i) + t.oy, decoded[i].c, adv[i], clip,
                dc->bkMode == OPAQUE);
      }
    });
    drewOn(t);
  }
  // With DT_VCENTER or DT_BOTTOM the result is where the text ends relative to the rectangle's
  // top; in the example above that is 30 + 40 = 70.
  if (format & (DT_VCENTER | DT_BOTTOM)) return static_cast<int>(top - rect->top + total);
  return static_cast<int>(total);
}

int EnumFontFamiliesW(HDC hdc, LPCWSTR family, FONTENUMPROCW proc, LPARAM lParam) {
  std::vector<std::u16string> families;
  {
    Guard g(lock());
    if (!dcOf(hdc) || !proc) return 0;
    // The lock is held only while the list is copied, so the callback runs without it.
    families = fontFamilies();
  }
  int result = 1;
  for (const auto& name : families) {
    // A null family lists every family; names are compared without regard to case.
    if (family && !hs::u16equalNoCase(family, name.c_str())) continue;
    ENUMLOGFONTW elf{};
    elf.elfLogFont.lfHeight = -16;
    elf.elfLogFont.lfWeight = FW_NORMAL;
    elf.elfLogFont.lfCharSet = DEFAULT_CHARSET;
    hs::u16copy(elf.elfLogFont.lfFaceName, LF_FACESIZE, name.c_str());
    hs::u16copy(elf.elfFullName, 64, name.c_str());
    hs::u16copy(elf.elfStyle, 32, u"Regular");
    TEXTMETRICW tm{};
    // A zero result stops the listing; the function returns the last result, or 1 when the
    // callback never ran.
    result = proc(&elf.elfLogFont, &tm, TRUETYPE_FONTTYPE, lParam);
    if (!result) break;
  }
  return result;
}

}  // extern "C"
