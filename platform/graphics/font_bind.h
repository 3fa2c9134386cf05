// Fonts: GDI fonts made from a face, a size and a style, measured on the back
// buffer of a platform window; the process's default font and the font list.
#pragma once
#include <cstdint>
#include <string>

#include "varn_font.h"
#include "windows.h"

struct TFONT {
  HFONT gdi;         // null when GDI refused the description
  HGDIOBJ replaced;  // what the font replaced when last selected into a window surface
  char face[256];
  int32_t size;
  int32_t style;
  TWIN_Handle window;  // 0: the program's last window
  int32_t spacing;
  int32_t previousSpacing;
};

namespace varn {

bool liveFont(const TFONT* font);
// Null for a null face or no memory.
TFONT* newFont(const char* face, int size, int style, TWIN_Handle window);
int releaseFont(TFONT* font);

// The default font: the system's face at size 16, made on first need.
TFONT* defaultFont();
void releaseDefaultFont();

// The characters of multibyte text of `length` bytes (-1: up to its zero), a
// byte of 0x80 or above starting a two-byte character, and the bytes they
// take (a character cut by the length is taken whole; nothing past the zero).
struct TextSpan {
  int characters;
  int bytes;
};
TextSpan multibyteSpan(const char* text, int length);

// The first `bytes` bytes of multibyte text as UTF-16 (empty when they cannot be converted).
std::u16string wideOfMultibyte(const char* text, int bytes);
// Zero-terminated UTF-8 text as UTF-16.
std::u16string wideOfUtf8(const char* text);

// Measurements on the font's surface: -1 when there is none.
int fontAscent(TFONT* font);
int fontDescent(TFONT* font);
// Width of the characters in the first `length` bytes (-1: all) of multibyte text.
int stringWidth(TFONT* font, const char* text, int length);
// Width of the first `count` characters (-1: all) of UTF-8 text.
int utf8StringWidth(TFONT* font, const char* text, int count);
int glyphInfo(TFONT* font, int character, TFONT_GlyphInfo* info);
int setCharSpacing(TFONT* font, int spacing);

int fontList(char* buffer, int size);
int defaultFontName(char* buffer, int size);

}  // namespace varn
