/*
 * Implements the base graphics context. Every primitive (colour, alpha, clip, fill, image region,
 * text, lines) is an empty virtual that draws nothing and returns zero or empty values. The
 * composite operations (clearing, backgrounds, aligned and margin-placed images) are written only
 * through those virtuals, so a subclass that overrides the primitives gets them working too. The
 * only drawing state the base keeps is the clear colour and its alpha. fillWithClearColor and
 * fillWithBackgroundColour save the current colour and alpha, fill, then put both back.
 */
#include "jep_graphics.h"

#include <algorithm>

#include "debug_log.h"

CJepGraphics::CJepGraphics() : m_window(0), m_clearAlpha(0) {}
CJepGraphics::~CJepGraphics() = default;

// Either out pointer may be null and is then skipped. The colour comes back as the packed word
// cast to int.
void CJepGraphics::getClearColor(int* colour, uint8_t* alpha) const {
  if (colour) *colour = static_cast<int>(m_clearColor.getValue());
  if (alpha) *alpha = m_clearAlpha;
}
void CJepGraphics::setClearColor(int colour, uint8_t alpha) {
  m_clearColor = TColor(static_cast<uint32_t>(colour));
  m_clearAlpha = alpha;
}
void CJepGraphics::fillWithClearColor(const TRectangle& r) {
  TColor colour = getColor();
  uint8_t alpha = getAlpha();
  setColor(m_clearColor);
  setAlpha(m_clearAlpha);
  fillRect(r);
  setColor(colour);
  setAlpha(alpha);
}

// Names that answerGetThis accepts stop here with true; every other name falls through to
// TObject's handling.
bool CJepGraphics::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TObject::brokerFunction(name, arg1, arg2, result);
}

// On the base, getBounds gives an empty rectangle, so clear() stops at clearRect's size test.
// getClip is empty too, so no repeated background piece passes the clip test.
TRectangle CJepGraphics::getBounds(int) { return TRectangle(); }
int CJepGraphics::reset() { return 0; }
void CJepGraphics::setColor(TColor) {}
TColor CJepGraphics::getColor() { return TColor(); }
TColor CJepGraphics::getBackgroundColor() { return TColor(); }
void CJepGraphics::setAlpha(uint8_t) {}
uint8_t CJepGraphics::getAlpha() { return 0; }
void CJepGraphics::translate(const CJepPoint&) {}
CJepPoint CJepGraphics::getTranslation() { return CJepPoint(); }
void CJepGraphics::setClip(const TRectangle&) {}
TRectangle CJepGraphics::getClip() { return TRectangle(); }
void CJepGraphics::setOutlineFontColor(TColor) {}
TColor CJepGraphics::getOutlineFontColor() { return TColor(); }
void CJepGraphics::setFont(TFont*) {}
TFont* CJepGraphics::getFont() { return nullptr; }
void CJepGraphics::fillRect(const TRectangle&) {}

// A null image draws nothing. The animation hand-off needs both a target and an animated image.
// The whole image is drawn unscaled as the source region (0, 0, width, height).
void CJepGraphics::drawImage(const CJepPoint& at, TImage* image, IBackgroundAnimationTarget* animated, int mode) {
  if (!image) return;
  if (animated && image->isAnimated()) animated->setBackgroundAnimation(image);
  drawImageRegion(at, image, TRectangle(0, 0, image->getWidth(), image->getHeight()), mode, false);
}

void CJepGraphics::drawImageRegion(const CJepPoint&, TImage*, const TRectangle&, int, bool) {}
void CJepGraphics::drawString(const CJepPoint&, const char*, int) {}
void CJepGraphics::setIndicatorCovered(bool) {}
int CJepGraphics::getIndicatorHeight() { return 0; }
void CJepGraphics::drawPixel(int, int) {}
TColor CJepGraphics::getPixel(int, int) { return TColor(); }
void CJepGraphics::flush(const TRectangle&) {}
void CJepGraphics::drawLine(const CJepPoint&, const CJepPoint&) {}
// Forwards to the four-int overload, so a subclass that overrides only that one serves both.
void CJepGraphics::drawRect(const TRectangle& r) { drawRect(r.getX(), r.getY(), r.getWidth(), r.getHeight()); }
void CJepGraphics::drawRect(int, int, int, int) {}
void CJepGraphics::drawArc(const TRectangle&, int, int) {}
void CJepGraphics::fillArc(const TRectangle&, int, int) {}

void CJepGraphics::clearRect(const TRectangle& r, bool flushAfter) {
  if (r.getWidth() < 1 || r.getHeight() < 1) return;
  uint8_t alpha = getAlpha();
  setColor(m_clearColor);
  setAlpha(m_clearAlpha);
  fillRect(r);
  if (flushAfter) flush(r);
  setAlpha(alpha);
}

void CJepGraphics::clear(bool flushAfter) { clearRect(getBounds(0), flushAfter); }
TColor CJepGraphics::getTransColor() { return TColor(); }
int CJepGraphics::getBitsPerPixel() { return 0; }
void* CJepGraphics::getBuffer() { return nullptr; }

// The component is told only when both it and an image exist: it gets the image when animated,
// otherwise null.
void CJepGraphics::drawComponentBackground(TBackground* background, const TRectangle& r, IBackgroundAnimationTarget* component) {
  if (!background) return;
  TImage* image = background->getImage();
  if (image && component) component->setBackgroundAnimation(image->isAnimated() ? image : nullptr);
  drawBackground(background, r);
}

namespace {

// Repeats the piece (sx, sy, pw, ph) of the image over the target from its origin, the last copies cut to what is
// left; only pieces that meet the clip are drawn.
void repeatPiece(CJepGraphics* g, TImage* image, const TRectangle& clip, int sx, int sy, int pw, int ph,
                 const TRectangle& target) {
  // Positions advance in 64 bits so the last step past the edge cannot wrap. A 25-wide target with
  // pw 10 draws widths 10, 10, 5, each cut piece taking the left part of the source piece.
  if (pw <= 0 || ph <= 0 || !target.isValid()) return;
  for (int64_t y = target.getY(); y < target.getBottom(); y += ph) {
    int h = static_cast<int>(std::min<int64_t>(ph, target.getBottom() - y));
    for (int64_t x = target.getX(); x < target.getRight(); x += pw) {
      int w = static_cast<int>(std::min<int64_t>(pw, target.getRight() - x));
      TRectangle piece(static_cast<int>(x), static_cast<int>(y), w, h), seen;
      if (seen.intersection(piece, clip))
        g->drawImageRegion(CJepPoint(piece.getX(), piece.getY()), image, TRectangle(sx, sy, w, h), 0, false);
    }
  }
}

}  // namespace

// b is dereferenced unchecked, so callers pass a non-null background.
void CJepGraphics::fillWithBackgroundColour(TBackground* b, const TRectangle& area) {
  TColor colour = getColor();
  uint8_t alpha = getAlpha();
  setColor(b->getColor());
  setAlpha(b->getAlpha());
  fillRect(area);
  setColor(colour);
  setAlpha(alpha);
}

void CJepGraphics::drawPlacedImage(TBackground* b, TImage* image, const TRectangle& r) {
  int iw = image->getWidth(), ih = image->getHeight();
  if (b->getImageMode() == 2) {
    // Mode 2 passes r's size as the source with scale set, so the whole image is stretched over r.
    drawImageRegion(r.getLocation(), image, TRectangle(0, 0, r.getWidth(), r.getHeight()), 0, true);
    return;
  }
  // Aligned: where the image is smaller it moves by the alignment; where larger it is cropped from minus that.
  TRectangle placed, own(0, 0, iw, ih);
  // Only own's corner is used, and it holds the offsets. With r (10,10,100,40), a 30x60 image and
  // both axes centred, dx is 35 and dy is -10. That draws at (45,10) image rows 10 to 49, 40 high.
  own.alignIn(r, TAlignment(b->getAlignment()), placed, nullptr);
  int dx = own.getX(), dy = own.getY();
  int x = r.getX(), y = r.getY(), sx = 0, sy = 0, w = iw, h = ih;
  // An image exactly r's size takes the crop branch with offset 0, which gives the same result.
  if (r.getWidth() > iw) x += dx;
  else sx = -dx, w = r.getWidth();
  if (r.getHeight() > ih) y += dy;
  else sy = -dy, h = r.getHeight();
  drawImageRegion(CJepPoint(x, y), image, TRectangle(sx, sy, w, h), 0, false);
}

void CJepGraphics::drawBackground(TBackground* b, const TRectangle& r) {
  if (!b || r.getWidth() < 1 || r.getHeight() < 1) return;
  // Types 1 and 3 lay the colour first so any image draws over it.
  if (b->getType() == 1 || b->getType() == 3) fillWithBackgroundColour(b, r);
  TImage* image = b->getImage();
  if (!image) return;
  int iw = image->getWidth(), ih = image->getHeight();
  if (b->getImageMode() == 1 || b->getImageMode() == 2) {
    drawPlacedImage(b, image, r);
    return;
  }
  TMargin m = b->getImageMargin();
  TRectangle clip = getClip();
  int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
  // These are the source middle sizes and the target middle sizes. A 30x30 image with margin 10 on
  // each side gives a 10-wide source middle, which a 100-wide r repeats 8 times over its 80-wide
  // middle.
  int mw = iw - m.left - m.right, mh = ih - m.top - m.bottom;
  int innerW = w - m.left - m.right, innerH = h - m.top - m.bottom;
  // Rows: top, middle, bottom; in each the left piece, the middle copies, the right piece.
  struct Band {
    // sy and ph locate the band in the image; y and h locate it in r.
    int sy, ph, y, h;
  } bands[3] = {{0, m.top, y, m.top}, {m.top, mh, y + m.top, innerH}, {ih - m.bottom, m.bottom, y + h - m.bottom, m.bottom}};
  for (int i = 0; i < 3; ++i) {
    const Band& band = bands[i];
    // A zero margin skips its band, for example no top row when m.top is 0.
    if (band.h <= 0 || band.ph <= 0) continue;
    repeatPiece(this, image, clip, 0, band.sy, m.left, band.ph, TRectangle(x, band.y, m.left, band.h));
    if (!(i == 1 && b->isCenterFilled()))
      repeatPiece(this, image, clip, m.left, band.sy, mw, band.ph, TRectangle(x + m.left, band.y, innerW, band.h));
    repeatPiece(this, image, clip, iw - m.right, band.sy, m.right, band.ph,
                TRectangle(x + w - m.right, band.y, m.right, band.h));
  }
  if (b->isCenterFilled()) fillWithBackgroundColour(b, TRectangle(x + m.left, y + m.top, innerW, innerH));
}

// Alignment codes here are 1 centre and 2 far end; any other value means the start. With area
// (0,0,100,50), margin 5 on each side and a 20x10 image, hAlign 1 and vAlign 2 place it at
// (40,35).
void CJepGraphics::drawImageInMargin(const TRectangle& area, const TMargin& m, int hAlign, int vAlign, TImage* image) {
  if (m.left < 0 || m.top < 0 || m.right < 0 || m.bottom < 0) {
    jepLogWrite("all factors of margin must bigger than or equlas 0");
    return;
  }
  if (!image) return;
  int sx = area.getX() + m.left, sy = area.getY() + m.top;
  int n = area.getWidth() - m.left - m.right, nv = area.getHeight() - m.top - m.bottom;
  auto place = [](int a, int s, int len, int img) {
    if (a == 1) return s + len / 2 - img / 2;
    if (a == 2) return s + len - img;
    return s;
  };
  CJepPoint at(place(hAlign, sx, n, image->getWidth()), place(vAlign, sy, nv, image->getHeight()));
  drawImageRegion(at, image, TRectangle(0, 0, image->getWidth(), image->getHeight()), 0, false);
}
