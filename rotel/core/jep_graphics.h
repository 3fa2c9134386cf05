// The toolkit's graphics context: every paint of components, delegates and windows draws through one. The base
// draws nothing itself; it implements clearing, whole-image and aligned-image drawing and backgrounds on top of
// the primitives, which the port's subclass provides together with the static functions that hand contexts out.
#pragma once
#include <cstdint>

#include "geometry.h"
#include "object.h"
#include "object_ref.h"
#include "t_background.h"
#include "t_font.h"
#include "t_image.h"

// Whatever takes over an animated background (the toolkit's components derive from it): told of the animated
// image, or null to stop.
class TComponent;

class IBackgroundAnimationTarget {
 public:
  virtual ~IBackgroundAnimationTarget() = default;
  virtual void setBackgroundAnimation(TImage* image) = 0;
};

class CJepGraphics : public TObject {
 public:
  CJepGraphics();
  ~CJepGraphics() override;
  CJepGraphics(const CJepGraphics&) = delete;
  CJepGraphics& operator=(const CJepGraphics&) = delete;

  void getClearColor(int* colour, uint8_t* alpha) const;
  void setClearColor(int colour, uint8_t alpha);
  // Lays the clear colour at its clear alpha over the rectangle (the dim layer under dialogs); the current colour
  // and alpha are kept.
  void fillWithClearColor(const TRectangle& r);

  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;
  virtual TRectangle getBounds(int unused = 0);
  virtual int reset();
  virtual void setColor(TColor colour);
  virtual TColor getColor();
  virtual TColor getBackgroundColor();
  virtual void setAlpha(uint8_t alpha);
  virtual uint8_t getAlpha();
  virtual void translate(const CJepPoint& offset);
  virtual CJepPoint getTranslation();
  virtual void setClip(const TRectangle& clip);
  virtual TRectangle getClip();
  virtual void setOutlineFontColor(TColor colour);
  virtual TColor getOutlineFontColor();
  virtual void setFont(TFont* font);
  virtual TFont* getFont();
  virtual void fillRect(const TRectangle& r);
  // The whole image at the point; an animated image is handed to the target first.
  virtual void drawImage(const CJepPoint& at, TImage* image, IBackgroundAnimationTarget* animated, int mode);
  // The source part of the image at the point; with scale the whole image stretched to the source's size.
  virtual void drawImageRegion(const CJepPoint& at, TImage* image, const TRectangle& source, int mode, bool scale);
  virtual void drawString(const CJepPoint& at, const char* text, int length);
  virtual void setIndicatorCovered(bool covered);
  virtual int getIndicatorHeight();
  virtual void drawPixel(int x, int y);
  virtual TColor getPixel(int x, int y);
  virtual void flush(const TRectangle& r);
  virtual void drawLine(const CJepPoint& from, const CJepPoint& to);
  virtual void drawRect(const TRectangle& r);
  virtual void drawRect(int x, int y, int width, int height);
  virtual void drawArc(const TRectangle& r, int start, int sweep);
  virtual void fillArc(const TRectangle& r, int start, int sweep);
  virtual void clearRect(const TRectangle& r, bool flush);
  virtual void clear(bool flush);
  virtual void reservedOne(intptr_t) {}
  virtual TColor getTransColor();
  virtual int reservedThree(intptr_t, intptr_t, intptr_t) { return -126; }
  virtual int reservedNone() { return -126; }
  virtual int getBitsPerPixel();
  virtual void* getBuffer();
  virtual void reservedOneMore(intptr_t) {}
  virtual uint8_t* getAlphaBufferPtr() { return nullptr; }
  virtual void drawComponentBackground(TBackground* background, const TRectangle& r, IBackgroundAnimationTarget* component);
  virtual void drawBackground(TBackground* background, const TRectangle& r);
  virtual void drawImageInMargin(const TRectangle& area, const TMargin& margin, int hAlign, int vAlign, TImage* image);
  // A new image of the component with all its children (a scroll pane's whole content), its unpainted pixels the
  // background colour; the caller owns it. Null here: only a context that can render off the screen makes one.
  virtual TImage* createComponentImage(TComponent* component, TColor background) {
    (void)component;
    (void)background;
    return nullptr;
  }
  virtual bool reservedThreeBool(intptr_t, intptr_t, intptr_t) { return false; }

  // The other names callers know the same operations by.
  void putPixel(int x, int y) { drawPixel(x, y); }
  void* getFrameBufferData() { return getBuffer(); }
  void setOutlineColor(TColor colour) { setOutlineFontColor(colour); }
  TColor getOutlineColor() { return getOutlineFontColor(); }
  TColor getTransparentColor() { return getTransColor(); }
  void drawImage(const CJepPoint& at, TImage* image, const TRectangle& source, int mode, bool scale) {
    drawImageRegion(at, image, source, mode, scale);
  }

  // The port's contexts: the shared one of a screen (made on first use; reset on request), a new off-screen one
  // the caller owns, the table of screen contexts and the rotated flag.
  static CJepGraphics* getGraphics(int screen, bool reset);
  static CJepGraphics* getGraphics(int width, int height);
  static void setGraphics(CJepGraphics* graphics, int screen);
  static void destroy();
  static bool isRotatedGraphics();
  static void setRotateGraphics(bool rotated, bool unused);

 protected:
  // The background's colour at its alpha over the area, the context's colour and alpha kept.
  void fillWithBackgroundColour(TBackground* b, const TRectangle& area);
  // The aligned (mode 1) and stretched (mode 2) image of a background.
  void drawPlacedImage(TBackground* b, TImage* image, const TRectangle& r);

  intptr_t m_window;
  TObjectRef<TFont> m_font;
  TColor m_clearColor;
  uint8_t m_clearAlpha;
};
