// The effect base: the start protocol with the runner, the capture of a component into its own picture, and the
// copies of a picture or of the background to the effect's area, always cut to both surfaces.
#include "animation_effect.h"

#include <algorithm>

#include "animator.h"
#include "platform_draw.h"
#include "port_graphics.h"
#include "t_scroll_pane.h"
#include "varn_window.h"

// Pixel surfaces.

TPixelSurface TPixelSurface::of(CJepGraphics* g) {
  // Only a 16-bit context with a buffer gives a surface; anything else yields an empty one, and
  // every caller here checks isEmpty before copying.
  if (!g || g->getBitsPerPixel() != 16 || !g->getBuffer()) return TPixelSurface();
  // The port's contexts report the window's size whatever their frame's: the frame itself gives the rows, and a
  // frame whose rows are padded is not a plain 16-bit surface.
  if (auto* port = dynamic_cast<CPortGraphics*>(g)) {
    TFB* fb = port->getFrameBuffer();
    TDimension size;
    getPlatformFrameBufferSize(fb, &size);
    // pixelAt indexes rows as y * width, so a frame qualifies only when its bytes per line are
    // exactly width * 2; a 240-pixel frame needs 480.
    if (TFB_GetBPL(fb) != size.width * 2) return TPixelSurface();
    return TPixelSurface(static_cast<uint16_t*>(g->getBuffer()), size.width, size.height);
  }
  // Other contexts take their size from their own bounds.
  TRectangle b = g->getBounds();
  return TPixelSurface(static_cast<uint16_t*>(g->getBuffer()), b.getWidth(), b.getHeight());
}

void TPixelSurface::clear() {
  // The size is widened to size_t before multiplying, so the width * height * 2 product is not
  // computed in int.
  if (!isEmpty()) std::memset(m_pixels, 0, static_cast<size_t>(m_width) * m_height * 2);
}

bool TPixelSurface::copyRect(const CJepPoint& at, const TPixelSurface& source, const TRectangle& r) {
  if (!r.isValid()) return false;
  // The rectangle cut to the source, then its placement cut to this surface.
  TRectangle from;
  // A rectangle wholly outside the source copies nothing but still returns true; false is kept for
  // an invalid rectangle.
  if (!from.intersection(r, source.getBounds())) return true;
  // The target corner moves by as much as the source clip moved the rectangle's corner: r at x -5
  // on a source starting at 0 gives from.x 0 and dx = at.x + 5.
  int dx = at.x + (from.getX() - r.getX()), dy = at.y + (from.getY() - r.getY());
  TRectangle to;
  if (!to.intersection(TRectangle(dx, dy, from.getWidth(), from.getHeight()), getBounds())) return true;
  // The source corner then moves by whatever the second clip cut from dx, dy. With at (10,0) and r
  // (-5,0,20,4) on a 100-wide source: from (0,0,15,4), dx 15, to (15,0,15,4) on a wide surface, sx
  // 0.
  int sx = from.getX() + (to.getX() - dx), sy = from.getY() + (to.getY() - dy);
  // memmove per row lets source and destination be the same surface with overlapping rows.
  for (int row = 0; row < to.getHeight(); ++row)
    std::memmove(pixelAt(to.getX(), to.getY() + row), source.pixelAt(sx, sy + row), static_cast<size_t>(to.getWidth()) * 2);
  return true;
}

bool TPixelSurface::copyAll(const TPixelSurface& source) {
  // No clipping is done here, so both surfaces must have the same size or nothing is copied.
  if (isEmpty() || source.getBounds() != getBounds()) return false;
  std::memcpy(m_pixels, source.m_pixels, static_cast<size_t>(m_width) * m_height * 2);
  return true;
}

// m_saved starts false and a null component returns at once, so the destructor then does nothing
// either.
TVisibilityGuard::TVisibilityGuard(TComponent* component, bool visible) : m_component(component), m_saved(false) {
  if (!m_component) return;
  m_saved = m_component->isVisible();
  m_component->setVisible(visible);
}

TVisibilityGuard::~TVisibilityGuard() {
  if (m_component) m_component->setVisible(m_saved);
}

// The effect base.

TAnimationEffect::TAnimationEffect(TComponent* target, TAnimator* owner)
    : m_target(target), m_owner(owner), m_savedVisible(target ? target->isVisible() : false) {}

TAnimationEffect::~TAnimationEffect() = default;

// reset lets the subclass refuse its parameters, then the owner must accept the effect; only after
// both is the listener told and the run set to frame 0 with state 1.
bool TAnimationEffect::start(int userValue) {
  if (!reset()) return false;
  if (!m_owner || !m_owner->startEffect(this)) return false;
  if (m_listener) {
    // The value is stored only with a listener present, because finish passes it on only to the
    // listener.
    m_userValue = userValue;
    m_listener->onEffectStart(userValue);
  }
  m_frame = 0;
  m_state = 1;
  return true;
}

bool TAnimationEffect::setParam(const TEffectParam& param) {
  // The base accepts only the int parameter with id 0, the frame count; subclasses hand it every
  // parameter they do not recognise.
  if (param.getKind() != 0 || param.getId() != 0) return false;
  m_frameCount = param.intValue();
  return true;
}

void TAnimationEffect::setListener(IEffectListener* listener) {
  // A null listener is ignored, so this call cannot clear a listener once set.
  if (listener) m_listener = listener;
}

void TAnimationEffect::setMargin(const TMargin& margin) { m_margin = margin; }

bool TAnimationEffect::hasMargin() const {
  // Only positive sides count; zero or negative margins act as none.
  return m_margin.left > 0 || m_margin.top > 0 || m_margin.right > 0 || m_margin.bottom > 0;
}

bool TAnimationEffect::insideMargin(int sx, int sy, int width, int height) const {
  // Both ends are inclusive: with left and right 2 on a 10-wide picture, columns 2 to 8 pass.
  return sx >= m_margin.left && sx <= width - m_margin.right && sy >= m_margin.top && sy <= height - m_margin.bottom;
}

bool TAnimationEffect::prepare(CJepGraphics* screen) {
  // With a margin the capture starts from zeroed pixels instead of what the screen shows under the
  // component.
  if (!screen || m_target.isNull()) return false;
  m_image = captureComponent(screen, m_target.get(), hasMargin());
  return !m_image.isNull();
}

bool TAnimationEffect::finish() {
  // The listener gets the value recorded by start, or 0 when start never stored one.
  if (m_listener) m_listener->onEffectFinish(m_userValue);
  return true;
}

bool TAnimationEffect::step(int unused) {
  bool goesOn = advance(unused);
  // The running state drops to 0 as soon as the subclass's advance reports the run over.
  if (!goesOn) m_state = 0;
  return goesOn;
}

bool TAnimationEffect::drawStep(CJepGraphics* screen, bool flush) { return drawFrame(screen, flush); }

void TAnimationEffect::drawFinal(CJepGraphics* screen, bool flush) {
  if (!screen) return;
  drawPicture(screen, m_image.get());
  if (flush) screen->flush(getArea());
}

void TAnimationEffect::hideTargets(bool visible) {
  if (m_target.isNull()) return;
  // Visibility is recorded on each call, so restoreTargets gives back the state from the latest
  // hide.
  m_savedVisible = m_target->isVisible();
  m_target->setVisible(visible);
}

void TAnimationEffect::restoreTargets() {
  if (!m_target.isNull()) m_target->setVisible(m_savedVisible);
}

bool TAnimationEffect::countFrame() {
  // With 30 frames, calls one to 29 return true; the 30th returns false with m_frame held at 30,
  // and later calls pin it there again.
  ++m_frame;
  if (m_frame < m_frameCount) return true;
  m_frame = m_frameCount;
  return false;
}

TRectangle TAnimationEffect::getArea() {
  if (m_target.isNull()) return TRectangle();
  TRectangle r = m_target->getBounds();
  // The bounds keep their size; only the location becomes the screen position.
  r.moveTo(getScreenPosition(m_target.get()));
  return r;
}

CJepPoint TAnimationEffect::getScreenPosition(TComponent* component) {
  if (!component) return CJepPoint();
  CJepPoint at = component->getAbsoluteLocation();
  // A scroll pane's picture is taken at its current scroll offset.
  const TClass* pane = TScrollPane::staticClass();
  // The scroll offset applies to the pane class itself and to any class deriving from it.
  if (component->getClass() == pane || component->isKindOf(pane)) {
    CJepPoint scrolled = static_cast<TScrollPane*>(component)->getScrollPosition();
    at.x += scrolled.x;
    at.y += scrolled.y;
  }
  return at;
}

TObjectRef<CJepGraphics> TAnimationEffect::captureComponent(CJepGraphics* screen, TComponent* component, bool clear) {
  if (!screen || !component) return nullptr;
  // The component is forced visible for painting; the guard gives back its flag on every return
  // below.
  TVisibilityGuard visible(component, true);
  TRectangle b = component->getBounds();
  TRectangle s = screen->getBounds();
  if (!b.isValid()) return nullptr;
  TRectangle onScreen = b;
  onScreen.moveTo(getScreenPosition(component));
  TRectangle seen;
  // Null when no part of the component falls on the screen.
  if (!seen.intersection(s, onScreen)) return nullptr;
  // Held from the start: painting may take and drop references of its own.
  TObjectRef<CJepGraphics> img(CJepGraphics::getGraphics(b.getWidth(), b.getHeight()));
  TPixelSurface picture = TPixelSurface::of(img.get());
  // Returning here drops the counted picture.
  if (picture.isEmpty()) return nullptr;
  if (clear) {
    picture.clear();
  } else {
    // The on-screen part is placed at its offset inside the picture: a component at screen
    // (-10,20), 50 by 30, gives seen (0,20,40,30) placed at (10,0).
    picture.copyRect(CJepPoint(seen.getX() - onScreen.getX(), seen.getY() - onScreen.getY()), TPixelSurface::of(screen),
                     seen);
  }
  // The component is moved to the origin so its painting lands in the picture from (0,0), and its
  // bounds are given back after painting.
  TRectangle r0(0, 0, b.getWidth(), b.getHeight());
  img->setClip(r0);
  component->setBounds(r0);
  if (component->isSizeChanged()) component->validate();
  component->paint(img.get());
  component->setBounds(b);
  return img;
}

void TAnimationEffect::drawPicture(CJepGraphics* screen, CJepGraphics* picture) {
  TPixelSurface s = TPixelSurface::of(screen);
  if (s.isEmpty()) return;
  // in is the area cut to the screen; nothing is drawn when they do not meet.
  TRectangle a = getArea(), in;
  if (!in.intersection(s.getBounds(), a)) return;
  if (!picture) {
    // A null picture draws the background at the same screen coordinates, since the shared surface
    // is screen-sized.
    TPixelSurface shared = TPixelSurface::of(TAnimator::getSharedOffscreenGraphics());
    if (shared.isEmpty()) return;
    s.copyRect(in.getLocation(), shared, in);
    return;
  }
  TPixelSurface p = TPixelSurface::of(picture);
  if (p.isEmpty()) return;
  // The picture is read from the part cut off at the left or top: an area at x -8 starts the read
  // at column 8.
  int dx = std::max(0, in.getX() - a.getX()), dy = std::max(0, in.getY() - a.getY());
  s.copyRect(in.getLocation(), p, TRectangle(dx, dy, in.getWidth(), in.getHeight()));
}
