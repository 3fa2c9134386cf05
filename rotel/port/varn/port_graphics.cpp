/*
 * Draws the toolkit's graphics onto platform frame buffers. Each CPortGraphics wraps one frame
 * buffer, draws through the platform's graphics context 0, and adds its own translation to
 * coordinates, while the clip, colour, alpha and font live in that shared context. getGraphics(0)
 * makes the screen context once, keeps it in a file-wide pointer and can reset it for each paint;
 * getGraphics(width, height) makes a new off-screen context each time. Images are drawn from a raw
 * view when they have one, else after PNG decoding as pixel images. In the store build a component
 * can be painted off-screen and copied into a raw RGB565 image record.
 */
#include "port_graphics.h"

#include <algorithm>
#include <cstring>

#include "bitmap_image.h"
#include "port_bootstrap.h"
#ifdef ROTEL_STORE_BUILD
#include "jeppl_memory.h"
#include "t_component.h"
#include "t_scroll_pane.h"
#endif

namespace {
// The screen context that getGraphics(0) hands out; set to null by destroy() and by that context's
// destructor.
CJepGraphics* g_screenGraphics = nullptr;
// In this file it is only stored and returned; no drawing here reads it.
bool g_rotated = false;
}  // namespace

// A screen of -1 makes an off-screen frame of width by height. Any other screen gets a frame the
// size of that platform window, and if the window size cannot be read, it returns with no frame
// buffer and no GC, which getGraphics treats as failure.
CPortGraphics::CPortGraphics(int screen, int width, int height)
    : m_screen(screen), m_gc(nullptr), m_frameBuffer(nullptr), m_offScreen(false), m_borrowed(false), m_tx(0),
      m_ty(0), m_fillRow(nullptr), m_frameKnown(false) {
  m_window = screen;
  TDimension window;
  if (screen != -1) {
    if (getPlatformWindowSize(screen, &window) != 0) return;
    m_frameBuffer = createPlatformFrameBuffer(window.width, window.height);
  } else {
    // The window size read here becomes the bounds only when width or height is -1.
    getPlatformWindowSize(0, &window);
    m_frameBuffer = createPlatformFrameBuffer(width, height);
    m_offScreen = true;
  }
  m_bounds = TRectangle(0, 0, window.width, window.height);
  // Given sizes win over the window's size for the bounds, on screen and off.
  if (width != -1 && height != -1) m_bounds = TRectangle(0, 0, width, height);
  // All contexts share platform GC 0, so a clip, colour, alpha or font set through one is seen by
  // every other; SharedStateKeeper below relies on this.
  m_gc = getPlatformGC(0);
  setPlatformClip(m_gc, 0, 0, m_bounds.getWidth(), m_bounds.getHeight(), frameWidth(), frameHeight());
  m_clearColor = TColor(0, 0, 0, 0);
  m_clearAlpha = 204;
}

// m_borrowed stays false here, so the destructor destroys this frame buffer as the context's own.
CPortGraphics::CPortGraphics(void* frameBuffer, const TRectangle& bounds)
    : m_screen(-1), m_gc(nullptr), m_bounds(bounds), m_frameBuffer(static_cast<TFB*>(frameBuffer)),
      m_offScreen(false), m_borrowed(false), m_tx(0), m_ty(0), m_fillRow(nullptr), m_frameKnown(false) {
  m_window = -1;
  reset();
  m_clearColor = TColor(0, 0, 0, 0);
  m_clearAlpha = 204;
}

// The fill-row scratch is always freed. The frame buffer and the screen pointer are handled only
// for a context that owns a frame buffer.
CPortGraphics::~CPortGraphics() {
  jepFree(m_fillRow);
  if (!m_borrowed && m_frameBuffer) {
    destroyPlatformFrameBuffer(m_frameBuffer);
    if (m_screen == 0 && g_screenGraphics == this) g_screenGraphics = nullptr;
  }
}

int CPortGraphics::frameWidth() const { return frame().width; }
int CPortGraphics::frameHeight() const { return frame().height; }

TPixelFrame CPortGraphics::frame() const {
  // Stays cached until reset() or getBounds() clears m_frameKnown.
  if (m_frameKnown) return m_frame;
  // Each question goes through the platform's lock on its frame buffers: asked once, the answers serve every draw
  // of the paint.
  m_frame = TPixelFrame();
  // Without a frame buffer every field stays zero, so frameWidth and frameHeight give 0.
  if (m_frameBuffer) {
    m_frame.data = static_cast<uint8_t*>(getPlatformFrameBufferData(m_frameBuffer));
    m_frame.width = TFB_GetWidth(m_frameBuffer);
    m_frame.height = TFB_GetHeight(m_frameBuffer);
    m_frame.bytesPerLine = TFB_GetBPL(m_frameBuffer);
    m_frame.bitsPerPixel = getPlatformFrameBufferBpp(m_frameBuffer);
  }
  // A frame buffer of its own lives as long as the context and never changes its size or pixels' place; a borrowed
  // one goes with its image, so it is asked after at every draw.
  m_frameKnown = !m_borrowed && m_frame.data;
  return m_frame;
}

// The platform's clip in frame pixels, translation already applied; when the platform cannot give
// it, the whole frame.
TPixelClip CPortGraphics::clip() const {
  TPixelClip c;
  if (getPlatformClip(m_gc, &c.x, &c.y, &c.width, &c.height) != 0) c = TPixelClip{0, 0, frameWidth(), frameHeight()};
  return c;
}

// The argument is ignored: display 0's size is read again, and the old bounds are kept when that
// fails. Clearing m_frameKnown makes the next frame() ask the platform again.
TRectangle CPortGraphics::getBounds(int) {
  m_frameKnown = false;
  TDimension window;
  if (getPlatformWindowSize(0, &window) == 0) m_bounds = TRectangle(0, 0, window.width, window.height);
  return m_bounds;
}

int CPortGraphics::reset() {
  // A new paint: the frame is described afresh.
  m_frameKnown = false;
  if (!m_gc) m_gc = getPlatformGC(0);
  // The translation is dropped and the clip goes back to the whole bounds.
  m_tx = m_ty = 0;
  setPlatformClip(m_gc, 0, 0, m_bounds.getWidth(), m_bounds.getHeight(), frameWidth(), frameHeight());
  m_offScreen = false;
  return 0;
}

void CPortGraphics::setColor(TColor c) { setPlatformForegroundColor(m_gc, c.getValue()); }
TColor CPortGraphics::getColor() { return TColor(getPlatformForegroundColor(m_gc)); }
TColor CPortGraphics::getBackgroundColor() { return TColor(getPlatformBackgroundColor(m_gc)); }
void CPortGraphics::setAlpha(uint8_t alpha) { setPlatformAlpha(m_gc, alpha); }
uint8_t CPortGraphics::getAlpha() {
  int a = getPlatformAlpha(m_gc);
  // A negative alpha from the platform is read as 0.
  return static_cast<uint8_t>(a < 0 ? 0 : a);
}
void CPortGraphics::translate(const CJepPoint& p) {
  // The sum is taken in 64 bits before saturated, so the int addition itself cannot overflow.
  m_tx = saturated(int64_t(m_tx) + p.x);
  m_ty = saturated(int64_t(m_ty) + p.y);
}
CJepPoint CPortGraphics::getTranslation() { return CJepPoint(m_tx, m_ty); }

void CPortGraphics::setClip(const TRectangle& r) {
  setPlatformClip(m_gc, shiftX(r.getX()), shiftY(r.getY()), r.getWidth(), r.getHeight(), frameWidth(), frameHeight());
}

// Undoes the translation. Example: a platform clip of (15,25,30,30) under a translation of (10,20)
// gives (5,5,30,30).
TRectangle CPortGraphics::getClip() {
  TPixelClip c = clip();
  return TRectangle(saturated(int64_t(c.x) - m_tx), saturated(int64_t(c.y) - m_ty), c.width, c.height);
}

void CPortGraphics::setOutlineFontColor(TColor c) { setPlatformOutlineFontColor(m_gc, c.getValue()); }
TColor CPortGraphics::getOutlineFontColor() { return TColor(getPlatformOutlineFontColor(m_gc)); }

void CPortGraphics::setFont(TFont* font) {
  // The font is kept even without a native font; the platform font is then left as it was.
  m_font = font;
  if (font && font->getNativeFont()) setPlatformFont(m_gc, reinterpret_cast<TFONT*>(font->getNativeFont()));
}
TFont* CPortGraphics::getFont() { return m_font.get(); }

void CPortGraphics::fillRect(const TRectangle& r) {
  int alpha = getPlatformAlpha(m_gc);
  // An alpha of zero or less draws nothing.
  if (alpha <= 0 || !m_frameBuffer) return;
  uint16_t colour = static_cast<uint16_t>(TGC_GetForeGroundColor(m_gc));
  // fillPixels fills the frame directly, using m_fillRow as scratch, with the colour cut to 16
  // bits. Only when it declines does the platform fill the rectangle.
  if (!fillPixels(frame(), clip(), shiftX(r.getX()), shiftY(r.getY()), r.getWidth(), r.getHeight(), colour, alpha,
                  &m_fillRow))
    fillPlatformRect(m_frameBuffer, shiftX(r.getX()), shiftY(r.getY()), r.getWidth(), r.getHeight(), m_gc);
}

void CPortGraphics::drawImageRegion(const CJepPoint& at, TImage* image, const TRectangle& source, int mode,
                                    bool scale) {
  // The cast assumes every image given here is a TBitmapImage.
  auto* bitmap = static_cast<TBitmapImage*>(image);
  if (!bitmap || !m_frameBuffer) return;
  TRawView raw;
  // A raw view is drawn without PNG decoding. The unscaled case hands drawRawView untranslated
  // coordinates, because that method shifts them itself.
  if (bitmap->rawView(&raw)) {
    if (scale)
      drawScaledRawPixels(frame(), clip(), shiftX(at.x), shiftY(at.y), raw, source.getX(), source.getY(),
                          source.getWidth(), source.getHeight());
    else
      drawRawView(at.x, at.y, raw, source);
    return;
  }
  bitmap->decodePng();
  // Frames that are not 16 bits deep take drawImageRegion32; 16-bit frames are drawn with the
  // current alpha.
  if (frame().bitsPerPixel != 16) {
    drawImageRegion32(at, image, source, mode, scale);
    return;
  }
  TPixelImage pixels;
  if (!bitmap->pixelImage(&pixels)) return;
  drawPixelImage(frame(), clip(), shiftX(at.x), shiftY(at.y), pixels, source.getX(), source.getY(), source.getWidth(),
                 source.getHeight(), getAlpha(), scale);
}

// It decodes nothing itself: in this file it is called only after drawImageRegion has run
// decodePng.
void CPortGraphics::drawImageRegion32(const CJepPoint& at, TImage* image, const TRectangle& source, int, bool scale) {
  auto* bitmap = static_cast<TBitmapImage*>(image);
  TPixelImage pixels;
  if (!bitmap || !m_frameBuffer || !bitmap->pixelImage(&pixels)) return;
  drawPixelImage(frame(), clip(), shiftX(at.x), shiftY(at.y), pixels, source.getX(), source.getY(), source.getWidth(),
                 source.getHeight(), getAlpha(), scale);
}

// Only images with a raw view are drawn; any other draws nothing.
void CPortGraphics::drawRawImage(int x, int y, TImage* image, const TRectangle& source) {
  auto* bitmap = static_cast<TBitmapImage*>(image);
  TRawView raw;
  if (!bitmap || !m_frameBuffer || !bitmap->rawView(&raw)) return;
  drawRawView(x, y, raw, source);
}

void CPortGraphics::drawRawView(int x, int y, const TRawView& raw, const TRectangle& source) {
#ifdef ROTEL_STORE_BUILD
  // Plain RGB565 rows onto a 16-bit frame go over a row at a time.
  if (copyRawRows(frame(), clip(), shiftX(x), shiftY(y), raw, source.getX(), source.getY(), source.getWidth(),
                  source.getHeight()))
    return;
#endif
  drawRawPixels(frame(), clip(), shiftX(x), shiftY(y), raw, source.getX(), source.getY(), source.getWidth(),
                source.getHeight());
}

// Fills width by height at x,y with the source region sx,sy,sw,sh. drawBackground passes mode 0
// for its left and right strips, 1 for its top and bottom strips and 2 for whole areas.
void CPortGraphics::drawTiledImage(int x, int y, int width, int height, TImage* image, int sx, int sy, int sw, int sh,
                                   int mode) {
  auto* bitmap = static_cast<TBitmapImage*>(image);
  if (!bitmap || !m_frameBuffer) return;
  bitmap->decodePng();
  TPixelImage pixels;
  if (!bitmap->pixelImage(&pixels)) return;
  drawTiledPixels(frame(), clip(), shiftX(x), shiftY(y), width, height, pixels, sx, sy, sw, sh, mode, getAlpha());
}

void CPortGraphics::drawString(const CJepPoint& at, const char* text, int length) {
  // The platform reads the text in the handset's code page (949), the toolkit's own.
  if (m_frameBuffer) drawPlatformString(m_frameBuffer, shiftX(at.x), shiftY(at.y), text, length, m_gc);
}

int CPortGraphics::getIndicatorHeight() { return getPlatformIndicatorHeight(); }
void CPortGraphics::drawPixel(int x, int y) {
  if (m_frameBuffer) putPlatformPixel(m_frameBuffer, shiftX(x), shiftY(y), m_gc);
}
// Reads the frame pixel at x,y as given, without the translation; for frames that are not 16 bits
// deep it returns a default TColor.
TColor CPortGraphics::getPixel(int x, int y) {
  if (!m_frameBuffer || frame().bitsPerPixel != 16) return TColor();
  return TColor(getPlatformPixel(m_frameBuffer, x, y));
}

// Clamps the rectangle to the smaller of the bounds and the frame. Example: (-10,5,50,20) becomes
// (0,5,40,20). Only the screen context (screen 0) flushes, and the coordinates are not translated.
void CPortGraphics::flush(const TRectangle& r) {
  int64_t x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  int64_t bw = std::min(m_bounds.getWidth(), frameWidth()), bh = std::min(m_bounds.getHeight(), frameHeight());
  if (x + w > bw) w = bw - x;
  if (y + h > bh) h = bh - y;
  if (m_screen != 0 || w < 0 || h < 0 || !m_frameBuffer) return;
  flushPlatformFrameBuffer(0, m_frameBuffer, static_cast<int>(x), static_cast<int>(y), static_cast<int>(w),
                           static_cast<int>(h));
}

void CPortGraphics::drawLine(const CJepPoint& a, const CJepPoint& b) {
  if (m_frameBuffer) drawPlatformLine(m_frameBuffer, shiftX(a.x), shiftY(a.y), shiftX(b.x), shiftY(b.y), m_gc);
}
void CPortGraphics::drawRect(int x, int y, int w, int h) {
  if (m_frameBuffer) drawPlatformRect(m_frameBuffer, shiftX(x), shiftY(y), w, h, m_gc);
}
// The rectangle forms forward to the int forms, which apply the translation.
void CPortGraphics::drawArc(const TRectangle& r, int start, int sweep) {
  drawArc(r.getX(), r.getY(), r.getWidth(), r.getHeight(), start, sweep);
}
void CPortGraphics::fillArc(const TRectangle& r, int start, int sweep) {
  fillArc(r.getX(), r.getY(), r.getWidth(), r.getHeight(), start, sweep);
}
void CPortGraphics::drawArc(int x, int y, int w, int h, int start, int sweep) {
  if (m_frameBuffer) drawPlatformArc(m_frameBuffer, shiftX(x), shiftY(y), w, h, start, sweep, m_gc);
}
void CPortGraphics::fillArc(int x, int y, int w, int h, int start, int sweep) {
  if (m_frameBuffer) fillPlatformArc(m_frameBuffer, shiftX(x), shiftY(y), w, h, start, sweep, m_gc);
}
TColor CPortGraphics::getTransColor() { return TColor(getPlatformTransColor(m_gc)); }
void CPortGraphics::setTransColor(TColor c) { setPlatformTransColor(m_gc, c.getValue()); }
int CPortGraphics::getBitsPerPixel() { return frame().bitsPerPixel; }
// The frame's pixel data, from the cache while the frame is known.
void* CPortGraphics::getBuffer() { return frame().data; }

// A background whose image has a raw view is skipped entirely. Otherwise types 1 and 3 are filled
// with the background colour first, and an image of the target's exact size is drawn once. Image
// modes 1 and 2 are placed by drawPlacedImage, and any other mode is drawn as a patchwork cut by
// the image margins.
void CPortGraphics::drawBackground(TBackground* b, const TRectangle& r) {
  if (!b || r.getWidth() < 1 || r.getHeight() < 1) return;
  auto* image = static_cast<TBitmapImage*>(b->getImage());
  if (image && image->rawView(nullptr)) return;
  if (b->getType() == 1 || b->getType() == 3) fillWithBackgroundColour(b, r);
  if (!image) return;
  image->decodePng();
  int iw = image->getWidth(), ih = image->getHeight();
  int x = r.getX(), y = r.getY(), w = r.getWidth(), h = r.getHeight();
  if (w == iw && h == ih) {
    drawImageRegion(CJepPoint(x, y), image, TRectangle(0, 0, iw, ih), 0, false);
    return;
  }
  if (b->getImageMode() == 1 || b->getImageMode() == 2) {
    drawPlacedImage(b, image, r);
    return;
  }
  TMargin m = b->getImageMargin();
  int l = m.left, t = m.top, rr = m.right, bb = m.bottom;
  if (l == 0 && t == 0 && rr == 0 && bb == 0) {
    // No margins: the whole image is tiled over the area.
    drawTiledImage(x, y, w, h, image, 0, 0, iw, ih, 2);
  } else if (l == 0 && rr == 0) {
    if (t > 0) drawImageRegion(CJepPoint(x, y), image, TRectangle(0, 0, iw, t), 0, false);
    if (bb > 0) drawImageRegion(CJepPoint(x, y + h - bb), image, TRectangle(0, ih - bb, iw, bb), 0, false);
    drawTiledImage(x, y + t, std::min(w, iw), h - t - bb, image, 0, t, iw, ih - t - bb, 0);
  } else if (t == 0 && bb == 0) {
    if (l > 0) drawImageRegion(CJepPoint(x, y), image, TRectangle(0, 0, l, ih), 0, false);
    if (rr > 0) drawImageRegion(CJepPoint(x + w - rr, y), image, TRectangle(iw - rr, 0, rr, ih), 0, false);
    drawTiledImage(x + l, y, w - l - rr, std::min(h, ih), image, l, 0, iw - l - rr, ih, 1);
  } else {
    if (l > 0 && t > 0) drawImageRegion(CJepPoint(x, y), image, TRectangle(0, 0, l, t), 0, false);
    if (rr > 0 && t > 0) drawImageRegion(CJepPoint(x + w - rr, y), image, TRectangle(iw - rr, 0, rr, t), 0, false);
    if (l > 0 && bb > 0) drawImageRegion(CJepPoint(x, y + h - bb), image, TRectangle(0, ih - bb, l, bb), 0, false);
    if (rr > 0 && bb > 0)
      drawImageRegion(CJepPoint(x + w - rr, y + h - bb), image, TRectangle(iw - rr, ih - bb, rr, bb), 0, false);
    int mw = iw - l - rr, mh = ih - t - bb;
    drawTiledImage(x + l, y, w - l - rr, t, image, l, 0, mw, t, 1);
    drawTiledImage(x + l, y + h - bb, w - l - rr, bb, image, l, ih - bb, mw, bb, 1);
    drawTiledImage(x, y + t, l, h - t - bb, image, 0, t, l, mh, 0);
    drawTiledImage(x + w - rr, y + t, rr, h - t - bb, image, iw - rr, t, rr, mh, 0);
    if (b->isCenterFilled()) fillWithBackgroundColour(b, TRectangle(x + l, y + t, w - l - rr, h - t - bb));
    else drawTiledImage(x + l, y + t, w - l - rr, h - t - bb, image, l, t, mw, mh, 2);
  }
}

#ifdef ROTEL_STORE_BUILD
namespace {
// The largest picture made of a component: a side of 32767 pixels and 16 MB of pixel bytes.
constexpr int64_t kMaxImageSide = 32767;
// Caps width × height × 2 bytes: 3000x3000 needs 18,000,000 bytes, more than 16,777,216, and is
// refused.
constexpr int64_t kMaxImageBytes = 16 * 1024 * 1024;
// The record header: the tag "RAW0", then the little-endian width, height and total size.
constexpr int64_t kRawHeader = 16;

// Writes v least significant byte first.
void putLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The state of the graphics state all contexts share, put back after an off-screen paint.
class SharedStateKeeper {
 public:
  explicit SharedStateKeeper(CJepGraphics* g)
      : m_g(g), m_clip(g->getClip()), m_colour(g->getColor()), m_alpha(g->getAlpha()), m_font(g->getFont()) {}
  ~SharedStateKeeper() {
    m_g->setClip(m_clip);
    m_g->setColor(m_colour);
    m_g->setAlpha(m_alpha);
    if (!m_font.isNull()) m_g->setFont(m_font.get());
  }
  SharedStateKeeper(const SharedStateKeeper&) = delete;
  SharedStateKeeper& operator=(const SharedStateKeeper&) = delete;

 private:
  CJepGraphics* m_g;
  TRectangle m_clip;
  TColor m_colour;
  uint8_t m_alpha;
  TObjectRef<TFont> m_font;
};
}  // namespace

TImage* CPortGraphics::createComponentImage(TComponent* component, TColor background) {
  if (!component) return nullptr;
  // Keeps the component held while it is laid out and painted.
  TObject::DispatchScope hold(component);
  const TRectangle bounds = component->getBounds();
  TScrollPane* pane = component->getClass() == TScrollPane::staticClass() ||
                              component->isKindOf(TScrollPane::staticClass())
                          ? static_cast<TScrollPane*>(component)
                          : nullptr;
  if (component->isLayoutNeeded()) {
    component->layout();
    component->setLayoutNeeded(false);
  }
  int64_t width = bounds.getWidth(), height = bounds.getHeight();
  if (pane) {
    // The whole content, from the content's origin to the far edges of its visible children.
    TRectangle content = pane->getChildrenBounds();
    // A pane's picture reaches the far edges of its children. Example: children bounds of
    // (0,0,240,900) give a 240x900 picture.
    width = int64_t(content.getX()) + content.getWidth();
    height = int64_t(content.getY()) + content.getHeight();
  }
  if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide ||
      width * height * 2 > kMaxImageBytes)
    return nullptr;
  const int w = static_cast<int>(width), h = static_cast<int>(height);
  const size_t rowBytes = static_cast<size_t>(w) * 2;
  // Example: 240x320 gives 16 + 480 × 320 = 153,616 bytes.
  const size_t total = static_cast<size_t>(kRawHeader) + rowBytes * static_cast<size_t>(h);
  auto* record = static_cast<uint8_t*>(jepAlloc(total));
  if (!record) return nullptr;
  std::memset(record, 0, total);
  std::memcpy(record, "RAW0", 4);
  putLe32(record + 4, static_cast<uint32_t>(w));
  putLe32(record + 8, static_cast<uint32_t>(h));
  putLe32(record + 12, static_cast<uint32_t>(total));

  {
    // Making the off-screen context already moves the shared clip.
    SharedStateKeeper keep(this);
    // An off-screen RGB565 frame of exactly that size, whatever the display's depth: the record says RGB565.
    TObjectRef<CJepGraphics> off(CJepGraphics::getGraphics(w, h));
    // off is declared after keep, so it is released first and the shared state is put back after
    // the off-screen context is gone.
    auto* port = static_cast<CPortGraphics*>(off.get());
    TFB* fb = port ? port->getFrameBuffer() : nullptr;
    // Anything but an exact-size 16-bit frame with rows of at least w × 2 bytes frees the record
    // and gives null.
    if (!fb || TFB_GetBPP(fb) != 16 || TFB_GetWidth(fb) != w || TFB_GetHeight(fb) != h ||
        static_cast<size_t>(TFB_GetBPL(fb)) < rowBytes || !port->getBuffer()) {
      jepFree(record);
      return nullptr;
    }
    // Filling with the background at full alpha first means pixels the component leaves unpainted
    // show the background.
    const TRectangle whole(0, 0, w, h);
    port->setClip(whole);
    port->setColor(background);
    port->setAlpha(255);
    port->fillRect(whole);
    CJepPoint view;
    // The pane is painted from its content's origin and then scrolled back to where it was.
    if (pane) {
      view = pane->getScrollPosition();
      pane->setScrollPosition(CJepPoint(0, 0));
    }
    // The borrowed size is no new layout: without this a pane would lay itself out for its whole content (and
    // stop scrolling) during the paint and after it.
    const bool layoutNeeded = component->isLayoutNeeded();
    component->setBounds(whole);
    if (component->isLayoutNeeded() != layoutNeeded) component->setLayoutNeeded(layoutNeeded);
    component->paint(port);
    // The component gets its own bounds back right after the paint.
    component->setBounds(bounds);
    if (component->isLayoutNeeded() != layoutNeeded) component->setLayoutNeeded(layoutNeeded);
    if (pane) pane->setScrollPosition(view);
    // The frame's rows may be padded: then the pixels are taken over row by row.
    const auto* pixels = static_cast<const uint8_t*>(port->getBuffer());
    const size_t line = static_cast<size_t>(TFB_GetBPL(fb));
    // Example: w = 241 gives rowBytes = 482, so a frame line of 484 bytes is copied row by row.
    if (line == rowBytes) {
      std::memcpy(record + kRawHeader, pixels, rowBytes * static_cast<size_t>(h));
    } else {
      for (int y = 0; y < h; ++y)
        std::memcpy(record + kRawHeader + rowBytes * static_cast<size_t>(y), pixels + line * static_cast<size_t>(y),
                    rowBytes);
    }
  }
  TImage* image = TImage::createImage(record, static_cast<int>(total), -1, -1);
  // The record is freed once createImage has returned.
  jepFree(record);
  return image;
}
#else
TImage* CPortGraphics::createComponentImage(TComponent*, TColor) { return nullptr; }
#endif

// The contexts the port hands out.
CJepGraphics* CJepGraphics::getGraphics(int screen, bool doReset) {
  // Only screen 0 has a context. It is made on the first call and the same object is returned
  // after that. When the frame buffer cannot be made, the call gives null and the next call tries
  // again.
  if (screen != 0) return nullptr;
  if (!g_screenGraphics) {
    auto* g = new CPortGraphics(0, -1, -1);
    if (!g) return nullptr;
    if (!g->getFrameBuffer()) {
      delete g;
      return nullptr;
    }
    g_screenGraphics = g;
  }
  // doReset drops the translation and resets the clip for a new paint.
  if (doReset) g_screenGraphics->reset();
  return g_screenGraphics;
}

// A new context on every call, which the caller owns and must delete; it is reset before it is
// returned.
CJepGraphics* CJepGraphics::getGraphics(int width, int height) {
  auto* g = new CPortGraphics(-1, width, height);
  if (!g) return nullptr;
  if (!g->getFrameBuffer()) {
    delete g;
    return nullptr;
  }
  g->reset();
  return g;
}

void CJepGraphics::setGraphics(CJepGraphics* graphics, int screen) {
  // Replaces the screen pointer without deleting the old context; null or any other screen is
  // ignored.
  if (graphics && screen == 0) g_screenGraphics = graphics;
}

void CJepGraphics::destroy() {
  CJepGraphics* g = g_screenGraphics;
  // The pointer is cleared before the delete, so the destructor's own check finds nothing to
  // clear.
  g_screenGraphics = nullptr;
  delete g;
}

bool CJepGraphics::isRotatedGraphics() { return g_rotated; }
// The second argument is ignored.
void CJepGraphics::setRotateGraphics(bool rotated, bool) { g_rotated = rotated; }
