// The port's graphics context: every graphics object draws into a frame buffer of its own (the screen's is an
// off-screen frame of the window's size, copied to the window and the display by flush). Simple primitives go to
// the platform; fills, images, raw bitmaps, tiles and backgrounds are drawn in software on 16-bit frames. All
// objects share the main window's GC, so colour, alpha, clip and font are one state for all of them.
#pragma once
#include <cstdint>

#include "jep_graphics.h"
#include "pixel_paths.h"
#include "platform_draw.h"

class CPortGraphics : public CJepGraphics {
 public:
  // Screen 0: a frame of the main window's size; -1: an off-screen frame of width x height.
  CPortGraphics(int screen, int width, int height);
  // Over an existing frame buffer (an image's); the caller marks it borrowed when it stays the image's.
  CPortGraphics(void* frameBuffer, const TRectangle& bounds);
  ~CPortGraphics() override;

  TRectangle getBounds(int unused = 0) override;
  int reset() override;
  void setColor(TColor colour) override;
  TColor getColor() override;
  TColor getBackgroundColor() override;
  void setAlpha(uint8_t alpha) override;
  uint8_t getAlpha() override;
  void translate(const CJepPoint& offset) override;
  CJepPoint getTranslation() override;
  void setClip(const TRectangle& clip) override;
  TRectangle getClip() override;
  void setOutlineFontColor(TColor colour) override;
  TColor getOutlineFontColor() override;
  void setFont(TFont* font) override;
  TFont* getFont() override;
  void fillRect(const TRectangle& r) override;
  void drawImageRegion(const CJepPoint& at, TImage* image, const TRectangle& source, int mode, bool scale) override;
  void drawString(const CJepPoint& at, const char* text, int length) override;
  int getIndicatorHeight() override;
  void drawPixel(int x, int y) override;
  TColor getPixel(int x, int y) override;
  void flush(const TRectangle& r) override;
  void drawLine(const CJepPoint& from, const CJepPoint& to) override;
  void drawRect(int x, int y, int width, int height) override;
  using CJepGraphics::drawRect;
  void drawArc(const TRectangle& r, int start, int sweep) override;
  void fillArc(const TRectangle& r, int start, int sweep) override;
  TColor getTransColor() override;
  int getBitsPerPixel() override;
  void* getBuffer() override;
  void drawBackground(TBackground* background, const TRectangle& r) override;
  // The store's build renders the component into an off-screen RGB565 frame and returns it as a "RAW0" image;
  // the widget host's build makes none.
  TImage* createComponentImage(TComponent* component, TColor background) override;

  virtual void fillArc(int x, int y, int width, int height, int start, int sweep);
  virtual void drawImageRegion32(const CJepPoint& at, TImage* image, const TRectangle& source, int mode, bool scale);
  virtual void drawArc(int x, int y, int width, int height, int start, int sweep);
  virtual void drawRawImage(int x, int y, TImage* image, const TRectangle& source);
  virtual void drawTiledImage(int x, int y, int width, int height, TImage* image, int sx, int sy, int sw, int sh,
                              int mode);
  virtual void setTransColor(TColor colour);

  TFB* getFrameBuffer() const { return m_frameBuffer; }
  void setBorrowedFrameBuffer(bool borrowed) {
    m_borrowed = borrowed;
    m_frameKnown = false;
  }
  bool isBorrowedFrameBuffer() const { return m_borrowed; }
  bool isOffScreen() const { return m_offScreen; }

 private:
  // The frame's description (pixels, size, row length, depth). A frame of the context's own is described once per
  // paint (taken again at each reset); a borrowed one, an image's that the image may drop, at every use.
  TPixelFrame frame() const;
  TPixelClip clip() const;
  // A "RAW" block already checked, its source part at (x, y).
  void drawRawView(int x, int y, const TRawView& raw, const TRectangle& source);
  // The frame's own size: what clips and flushes are cut to, whatever the bounds say.
  int frameWidth() const;
  int frameHeight() const;
  // Translated coordinates, held to the int range: far-off drawing stays far off instead of wrapping onto the frame.
  static int saturated(int64_t v) {
    return int(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
  }
  int shiftX(int v) const { return saturated(int64_t(v) + m_tx); }
  int shiftY(int v) const { return saturated(int64_t(v) + m_ty); }

  int m_screen;
  TGC* m_gc;
  TRectangle m_bounds;
  TFB* m_frameBuffer;
  bool m_offScreen;
  bool m_borrowed;
  int m_tx;
  int m_ty;
  uint16_t* m_fillRow;
  mutable TPixelFrame m_frame;
  mutable bool m_frameKnown;
};
