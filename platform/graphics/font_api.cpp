// Exported fonts.
#include <cstring>

#include "font_bind.h"
#include "varn_font.h"

using varn::liveFont;

extern "C" {

TFONT* TFONT_GetFont(const char* face, int size, int style, TWIN_Handle window) {
  return varn::newFont(face, size, style, window);
}

int TFONT_ReleaseFont(TFONT* font) { return varn::releaseFont(font); }

// The height is the size the font was asked for, not a measurement; a font that is not live gives
// 0.
int TFONT_GetHeight(TFONT* font) { return liveFont(font) ? font->size : 0; }

int TFONT_GetAscent(TFONT* font) { return liveFont(font) ? varn::fontAscent(font) : 0; }

int TFONT_GetDescent(TFONT* font) { return liveFont(font) ? varn::fontDescent(font) : 0; }

// -1 for a font that is not live or no buffer. -18 when the face and its zero do not fit with a
// byte to spare: "Arial" needs 6 bytes, so a size of 7 copies it and a size of 6 does not.
int TFONT_GetFace(TFONT* font, char* buffer, int size) {
  if (!liveFont(font) || !buffer) return -1;
  size_t needed = std::strlen(font->face) + 1;
  if (size < 1 || needed > static_cast<size_t>(size) - 1) return -18;
  std::memcpy(buffer, font->face, needed);
  return 1;
}

int TFONT_GetStringWidth(TFONT* font, const char* text, int length) {
  if (!liveFont(font)) return -1;
  // Empty text is refused here with -9, while the UTF-8 width below accepts it.
  if (!text || !*text) return -9;
  return varn::stringWidth(font, text, length);
}

int TFONT_GetUTF8StringWidth(TFONT* font, const char* text, int length) {
  if (!liveFont(font)) return -1;
  if (!text) return -9;
  return varn::utf8StringWidth(font, text, length);
}

int TFONT_GetCharGlyphInfo(TFONT* font, int character, TFONT_GlyphInfo* info) {
  if (!liveFont(font) || !info) return -1;
  // The font's selected surface answers; -1 also when GDI has no widths for the character.
  return varn::glyphInfo(font, character, info);
}

int TFONT_SetCharSpace(TFONT* font, int spacing) {
  if (!liveFont(font)) return 1;
  // Spacings below -10 give -9; others go to the surface the font measures on.
  if (spacing < -10) return -9;
  return varn::setCharSpacing(font, spacing);
}

int TFONT_GetCharSpace(TFONT* font) { return liveFont(font) ? font->spacing : -1; }

int TFONT_GetFontList(char* buffer, int size) { return varn::fontList(buffer, size); }

int TFONT_GetDefaultFontName(char* buffer, int size) { return varn::defaultFontName(buffer, size); }

}  // extern "C"
