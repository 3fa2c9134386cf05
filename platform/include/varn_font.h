/* Fonts of the platform library: making, measuring and listing the handset's fonts. */
#ifndef VARN_FONT_H
#define VARN_FONT_H

#include "varn_window.h"

VARN_BEGIN_DECLS

/* A font; released with TFONT_ReleaseFont. */
typedef struct TFONT TFONT;

/* Style bits. The outline is drawn by the text primitives. */
#define TFONT_STYLE_ITALIC 1
#define TFONT_STYLE_BOLD 2
#define TFONT_STYLE_UNDERLINE 4
#define TFONT_STYLE_OUTLINE 8

/* A character's widths: A, B + C, A + B + C, and the font's size. */
typedef struct TFONT_GlyphInfo {
  int a;
  int bc;
  int abc;
  int size;
} TFONT_GlyphInfo;

/* window: whose surface measures the font; 0 for the program's last window. */
TFONT* TFONT_GetFont(const char* face, int size, int style, TWIN_Handle window);
int TFONT_ReleaseFont(TFONT* font);
int TFONT_GetHeight(TFONT* font);
int TFONT_GetAscent(TFONT* font);
int TFONT_GetDescent(TFONT* font);
int TFONT_GetFace(TFONT* font, char* buffer, int size);
int TFONT_GetStringWidth(TFONT* font, const char* text, int length);
int TFONT_GetUTF8StringWidth(TFONT* font, const char* text, int length);
int TFONT_GetCharGlyphInfo(TFONT* font, int character, TFONT_GlyphInfo* info);
int TFONT_SetCharSpace(TFONT* font, int spacing);
int TFONT_GetCharSpace(TFONT* font);
int TFONT_GetFontList(char* buffer, int size);
int TFONT_GetDefaultFontName(char* buffer, int size);

VARN_END_DECLS

#endif
