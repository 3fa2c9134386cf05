// The toolkit's font over the font back-end.
#include "t_font.h"

#include <cstring>

#include "file_font_backend.h"

namespace {

// "굴림", the handset's Korean system face, in the Korean code page as every narrow text of the toolkit.
const char kSystemFace[] = "\xB1\xBC\xB8\xB2";
// The face name that makeFromFace replaces with a face chosen for the handset.
const char kDefaultFace[] = "DEFAULT";

}  // namespace

int TFont::pixelSizeOf(int sizeClass) {
  switch (sizeClass) {
    case FONT_SIZE_LARGE: return 28;
    case FONT_SIZE_MEDIUM: return 16;
    case FONT_SIZE_SMALL: return 18;
    default: return 0;
  }
}

// Bits 0 and 1 trade places, underline and strike (4 and 8) pass through, and any other bit, such
// as 32 or 64, is dropped: style 5 (bold, underline) becomes 6.
int TFont::platformStyle(int style) {
  int out = 0;
  if (style & 1) out |= 2;
  if (style & 2) out |= 1;
  return out | (style & (4 | 8));
}

TFont::TFont() {
  const char* face = getDefaultFontName();
  intptr_t handle = getPlatformFont(face, 12, 0);
  // When the platform refuses, every field keeps its initial value and the native handle stays 0.
  if (handle > 0) {
    m_native = handle;
    m_face = TString(face);
    m_platformFace = m_face;
    m_platformSize = 12;
  }
}

TFont::TFont(const char* face, int pixelSize, FontStyle style, int) {
  // A size class of -1 marks a font made from pixels, and the pixel size itself is kept as the
  // size value.
  makeFromFace(face, pixelSize, style, -1, pixelSize);
}

TFont::TFont(const char* face, FontSize size, FontStyle style) {
  makeFromFace(face, pixelSizeOf(size), style, size, size);
}

TFont::TFont(FontFace, FontSize size, FontStyle style) {
  const char* face = getDefaultFontName();
  int pixels = pixelSizeOf(size);
  intptr_t handle = getPlatformFont(face, pixels, platformStyle(style));
  if (handle) {
    m_native = handle;
    m_face = TString(face);
    m_sizeClass = size;
    m_sizeValue = size;
    m_style = style;
    m_platformFace = m_face;
    m_platformSize = pixels;
  }
}

void TFont::makeFromFace(const char* face, int pixelSize, int style, int sizeClass, int sizeValue) {
  int translated = platformStyle(style);
  const char* chosen = face;
#ifdef ROTEL_STORE_BUILD
  // The store's screens are laid out for Tahoma on the two handsets whose Korean face draws too large: every face
  // becomes Tahoma there, at a size fitted to each handset.
  char code[32] = {0};
  getDeviceVendorModel(code, sizeof code);
  // Only the first four bytes of the zero-filled code are compared, so a shorter or missing code
  // matches neither handset.
  if (std::memcmp(code, "LGF5", 4) == 0) {
    chosen = "Tahoma";
    // Sizes under 12 grow by 3 and any other size becomes 15: 10 gives 13, 16 gives 15.
    pixelSize = pixelSize < 12 ? pixelSize + 3 : 15;
  } else if (std::memcmp(code, "SSZT", 4) == 0) {
    chosen = "Tahoma";
    pixelSize += 2;
  } else if (face && std::strcmp(face, kDefaultFace) == 0) {
    chosen = kSystemFace;
  }
#else
  if (face && std::strcmp(face, kDefaultFace) == 0) {
    char code[32] = {0};
    getDeviceVendorModel(code, sizeof code);
    // Outside the store build only the DEFAULT face is replaced, and on this handset by Tahoma at
    // 4 pixels larger.
    if (std::memcmp(code, "LGF5", 4) == 0) {
      chosen = "Tahoma";
      pixelSize += 4;
    } else {
      chosen = kSystemFace;
    }
  }
#endif
  const char* used = chosen;
  intptr_t handle = getPlatformFont(chosen, pixelSize, translated);
  // A face the platform lacks falls back to the platform default at the same size and style.
  if (!handle) {
    used = getDefaultFontName();
    handle = getPlatformFont(used, pixelSize, translated);
  }
  // When both requests fail, the font is left exactly as it was.
  if (!handle) return;
  m_native = handle;
  // m_face keeps the asked-for or mapped name, while m_platformFace records the face actually
  // loaded and m_platformSize the adjusted size, which copyData reuses to get an equal handle.
  m_face = TString(chosen);
  m_style = style;
  m_sizeClass = sizeClass;
  m_sizeValue = sizeValue;
  m_platformFace = TString(used);
  m_platformSize = pixelSize;
}

TFont::~TFont() { releasePlatformFont(m_native); }

int TFont::getFontList(char* buffer, int size) { return getPlatformFontList(buffer, size); }

int TFont::getHeight() const {
  int v = getPlatformFontHeight(m_native);
  // Any negative platform result is reported as -1.
  return v < 0 ? -1 : v;
}

int TFont::getAscent() const {
  int v = getPlatformFontAscent(m_native);
  return v < 0 ? -1 : v;
}

int TFont::getDescent() const {
  int v = getPlatformFontDescent(m_native);
  return v < 0 ? -1 : v;
}

int TFont::getCharWidth(char c) const {
  // The single byte is passed with length 1, so no terminator is needed.
  int v = getPlatformStringWidth(m_native, &c, 1);
  return v < 0 ? -1 : v;
}

int TFont::getStringWidth(const char* text, int length) const {
  if (!text) return 0;
  if (length < 0) length = static_cast<int>(std::strlen(text));
  int width = getPlatformStringWidth(m_native, text, length);
  if (length >= 2 && text[0] == ' ' && text[1] != ' ') width += getCharWidth('a');
  return width < 0 ? 0 : width;
}

void TFont::setNativeFont(intptr_t handle) {
  // Releasing a handle equal to the new one would leave the font holding a released handle.
  if (handle == m_native) return;
  releasePlatformFont(m_native);
  m_native = handle;
}

void TFont::copyData(TFont* other) const {
  if (!other || other == this) return;
  // A fresh handle is asked for from the recorded face, size and style; a font without a handle
  // hands the other 0. Only the platform font moves across: the other's name, size class and style
  // stay its own.
  intptr_t own = m_native ? getPlatformFont(m_platformFace.c_str(), m_platformSize, platformStyle(m_style)) : 0;
  other->setNativeFont(own);
  other->m_platformFace = m_platformFace;
  other->m_platformSize = m_platformSize;
}

bool TFont::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TObject::brokerFunction(name, arg1, arg2, result);
}
