// The toolkit's font: a face, a size and a style bound to one platform font, with the metrics layout needs.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "object.h"

// Size classes and what they stand for in pixels: 8 → 28, 0 → 16, 16 → 18 (any other value → 0).
enum FontSize { FONT_SIZE_MEDIUM = 0, FONT_SIZE_LARGE = 8, FONT_SIZE_SMALL = 16 };
// Style flags as the toolkit gives them; the platform takes bits 0 and 1 the other way round. A 32-bit word: the
// widget bindings' styles carry further bits (shadows, 32 and 64) that the platform does not draw but keeps.
enum FontStyle : int32_t { FONT_STYLE_PLAIN = 0, FONT_STYLE_BOLD = 1, FONT_STYLE_ITALIC = 2, FONT_STYLE_UNDERLINE = 4,
                 FONT_STYLE_STRIKE = 8 };
enum FontFace { FONT_FACE_SYSTEM = 0 };

class TFont : public TObject {
 public:
  // The platform's default face at 12 pixels.
  TFont();
  // A face at a pixel size; "DEFAULT" is the handset's system face. A face the platform lacks falls back to the
  // default face but keeps the asked-for name.
  TFont(const char* face, int pixelSize, FontStyle style, int ignored);
  TFont(const char* face, FontSize size, FontStyle style);
  // Always the platform default face at the class's pixel size.
  TFont(FontFace face, FontSize size, FontStyle style);
  ~TFont() override;

  static int getFontList(char* buffer, int size);
  // The pixels of a size class.
  static int pixelSizeOf(int sizeClass);
  // The platform's style bits for the toolkit's flags.
  static int platformStyle(int style);

  int getHeight() const;
  int getAscent() const;
  int getDescent() const;
  int getCharWidth(char c) const;
  // Width of `length` bytes (negative: up to the terminator); a text that starts with one space before a non-space
  // is widened by the width of "a". Never negative.
  int getStringWidth(const char* text, int length) const;
  // Takes the handle (releasing the current one) when it differs.
  void setNativeFont(intptr_t handle);
  intptr_t getNativeFont() const { return m_native; }
  void setShadowColor(const TColor& colour) { m_shadow = colour; }
  TColor getShadowColor() const { return m_shadow; }

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  // Gives `other` a platform font of its own for this font's face, size and style, so that each releases only
  // its own handle.
  virtual void copyData(TFont* other) const;
  virtual TString getFontName() const { return m_face; }
  virtual int getFontSize() const { return m_sizeClass; }
  virtual int getFontSizeEx() const { return m_sizeValue; }
  virtual int getFontStyle() const { return m_style; }

 private:
  void makeFromFace(const char* face, int pixelSize, int style, int sizeClass, int sizeValue);

  intptr_t m_native = 0;
  TString m_face;
  int m_sizeClass = 0;
  int m_style = 0;
  int m_sizeValue = 0;
  TColor m_shadow;
  // What the platform font was made from, so that a copy can have its own.
  TString m_platformFace;
  int m_platformSize = 0;
};
