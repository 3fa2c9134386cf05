// Fonts as the handset has them: a logical font's face name mapped to an
// installed face through fontconfig (Korean faces to NanumGothic), drawn and
// measured with FreeType. Metrics come from the font files' own tables with
// integer arithmetic and unhinted advances, so they are the same on every
// machine with the same font packages.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ce_gdi.h"

namespace hs {
namespace gdi {

struct GlyphMetrics {
  int a = 0;  // from the pen to the glyph's left edge
  int b = 0;  // the glyph's inked width
  int c = 0;  // from its right edge to the next pen position
  int advance() const { return a + b + c; }
};

struct FaceUse;

struct RealFont {
  std::u16string family;  // the installed face that draws the text
  std::vector<FaceUse*> chain;  // that face, then the faces for characters it lacks
  int ppem = 0;  // pixels per em
  int ascent = 0, descent = 0, internalLeading = 0, avgWidth = 0, maxWidth = 0;
  int weight = FW_NORMAL;
  bool italic = false, underline = false;
  int underlineTop = 0, underlineSize = 1;  // below the baseline
  std::map<char32_t, GlyphMetrics> measured;
};

// The font a logical font asks for; null only when no face at all is installed.
std::shared_ptr<RealFont> realize(const LOGFONTW& logFont);
GlyphMetrics glyphMetrics(RealFont& font, char32_t ch);
// Calls `pixel` for every pixel the glyph covers, relative to the pen on the
// baseline, with a coverage of 1..255.
void renderGlyph(RealFont& font, char32_t ch, const std::function<void(int x, int y, int coverage)>& pixel);
// The installed font families, sorted, each once.
std::vector<std::u16string> fontFamilies();

}  // namespace gdi
}  // namespace hs
