// The twelve effects. Every copy and every scaled walk is cut to the surfaces it touches: the screen, the effect's
// area and the pictures (whose size is the component's at capture time); a length of 0 draws nothing.
#include "animation_effects.h"

#include <algorithm>
#include <cmath>

#include "animator.h"
#include "class_table.h"
#include "component_ui.h"
#include "jeppl_memory.h"
#include "t_application.h"
#include "t_softkey_pane.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "transition_effects.h"

// Any type not listed gives null.
TAnimationEffect* makeAnimationEffect(int type, TComponent* c, TAnimator* owner) {
  switch (type) {
    case TAnimator::ZOOM: return new TZoomEffect(c, owner);
    case TAnimator::FLIP: return new TFlipEffect(c, owner);
    case TAnimator::MOVE: return new TMoveEffect(c, owner);
    case TAnimator::WIPE: return new TWipeEffect(c, owner);
    case TAnimator::SLIDE: return new TSlideEffect(c, owner);
    case TAnimator::STRETCH: return new TStretchEffect(c, owner);
    case TAnimator::FADE: return new TFadeEffect(c, owner);
    case TAnimator::CUBE: return new TCubeEffect(c, owner);
    case TAnimator::POPUP: return new TPopupEffect(c, owner);
    case TAnimator::BOUNCE_SLIDE: return new TBounceSlideEffect(c, owner);
    case TAnimator::FADE_ZOOM_IN: return new TFadeZoomInEffect(c, owner);
    case TAnimator::FADE_ZOOM_OUT: return new TFadeZoomOutEffect(c, owner);
    default: return nullptr;
  }
}

namespace {

// Accepts -1, 0 and 1.
bool isDirection(int v) { return v >= -1 && v <= 1; }
// False when either component is null.
bool sameBounds(TComponent* a, TComponent* b) { return a && b && a->getBounds() == b->getBounds(); }
TPixelSurface surfaceOf(const TObjectRef<CJepGraphics>& g) { return TPixelSurface::of(g.get()); }

// A face column: picture column sx stretched to colH rows from row y0 of column x, stepped in 16.16 fixed point.
void faceColumn(const TPixelSurface& d, int x, int y0, int colH, const TPixelSurface& face, int sx, int h) {
  // Columns off the destination or off the face are dropped whole; rows are checked one by one
  // below.
  if (colH <= 0 || x < 0 || x >= d.getWidth() || sx < 0 || sx >= face.getWidth()) return;
  // step is face rows per drawn row in 16.16: a face 100 high drawn in 50 rows gives 131072,
  // reading rows 0, 2, 4; drawn in 200 rows it gives 32768, each face row twice.
  int64_t step = static_cast<int64_t>(static_cast<double>(static_cast<float>(h) / colH) * 65536.0);
  int64_t fy = 0;
  for (int r = 0; r < colH; ++r, fy += step) {
    int y = y0 + r, sy = static_cast<int>(fy >> 16);
    // Rows off the destination are skipped rather than ending the loop, since y0 may be negative.
    if (y < 0 || y >= d.getHeight() || sy >= face.getHeight()) continue;
    *d.pixelAt(x, y) = *face.pixelAt(sx, sy);
  }
}

// The same along a row: picture row sy stretched to rowW columns from column x0 of row y.
void faceRow(const TPixelSurface& d, int y, int x0, int rowW, const TPixelSurface& face, int sy, int w) {
  // Rows off the destination or off the face are dropped whole; columns are checked one by one
  // below.
  if (rowW <= 0 || y < 0 || y >= d.getHeight() || sy < 0 || sy >= face.getHeight()) return;
  // As in faceColumn: a face 100 wide drawn in 50 columns reads every second column.
  int64_t step = static_cast<int64_t>(static_cast<double>(static_cast<float>(w) / rowW) * 65536.0);
  int64_t fx = 0;
  for (int k = 0; k < rowW; ++k, fx += step) {
    int x = x0 + k, sx = static_cast<int>(fx >> 16);
    if (x < 0 || x >= d.getWidth() || sx >= face.getWidth()) continue;
    *d.pixelAt(x, y) = *face.pixelAt(sx, sy);
  }
}

}  // namespace

// Sliding.

bool TMoveEffect::setParam(const TEffectParam& param) {
  // Ids 3000 and 3001 set the x and y directions; a value outside -1 .. 1 is refused.
  if (param.getKind() == 0 && (param.getId() == 3000 || param.getId() == 3001)) {
    if (!isDirection(param.intValue())) return false;
    (param.getId() == 3000 ? m_dirX : m_dirY) = param.intValue();
    return true;
  }
  return TAnimationEffect::setParam(param);
}

bool TMoveEffect::blitClipped(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& r,
                              const TRectangle& area) {
  TRectangle in, j;
  // r is where the picture would land; it is cut to the effect's area first, then to the screen.
  if (!in.intersection(r, area)) return false;
  if (!j.intersection(in, s.getBounds())) return false;
  // The source offset adds up what both cuts removed: r at x 60 and the area at x 80 give in.x 80
  // and sx 20, and a screen from 0 adds nothing more.
  int sx = std::max(0, in.getX() - r.getX()) + std::max(0, j.getX() - in.getX());
  int sy = std::max(0, in.getY() - r.getY()) + std::max(0, j.getY() - in.getY());
  TPixelSurface to = s;
  return to.copyRect(j.getLocation(), p, TRectangle(sx, sy, j.getWidth(), j.getHeight()));
}

bool TMoveEffect::drawFrame(CJepGraphics* screen, bool flush) {
  if (!screen) return false;
  // The background is laid under the whole area on the first frame; later frames draw only the
  // picture.
  if (m_frame == 1) drawPicture(screen, nullptr);
  renderMove(TPixelSurface::of(screen), surfaceOf(m_image), getArea(), m_frame);
  if (flush) screen->flush(getArea());
  return true;
}

namespace {
// The area moved by the part of its size still to travel, in the given directions.
TRectangle offsetArea(const TRectangle& a, int f, int frames, int dirX, int dirY) {
  // p is the share of the way still to travel: frame 0 of 30 gives 1, frame 15 gives 0.5, frame 30
  // gives 0; a 200-wide area with dirX 1 is shifted 100 right at frame 15.
  float p = 1.0f - static_cast<float>(f) / frames;
  int ox = static_cast<int>(a.getWidth() * p), oy = static_cast<int>(a.getHeight() * p);
  TRectangle r = a;
  r.move(CJepPoint(ox * dirX, oy * dirY));
  return r;
}
}  // namespace

bool TMoveEffect::renderMove(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& a, int f) {
  // A frame past the count or a count of 0 draws nothing, which also keeps offsetArea from
  // dividing by 0.
  if (f > m_frameCount || m_frameCount <= 0) return false;
  return blitClipped(s, p, offsetArea(a, f, m_frameCount, m_dirX, m_dirY), a);
}

bool TWipeEffect::renderMove(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& a, int f) {
  if (f > m_frameCount || m_frameCount <= 0) return false;
  TRectangle r = offsetArea(a, f, m_frameCount, m_dirX, m_dirY), in, j;
  if (!in.intersection(r, a)) return false;
  // The picture stays in place: the uncovered strip shows the picture's own columns or rows.
  int sx = m_dirX == 1 ? r.getX() - a.getX() : 0, sy = m_dirY == 1 ? r.getY() - a.getY() : 0;
  if (!j.intersection(in, s.getBounds())) return false;
  sx += std::max(0, j.getX() - in.getX());
  sy += std::max(0, j.getY() - in.getY());
  TPixelSurface to = s;
  return to.copyRect(j.getLocation(), p, TRectangle(sx, sy, j.getWidth(), j.getHeight()));
}

bool TSlideEffect::setParam(const TEffectParam& param) {
  if (param.getKind() == 4) {
    // A component parameter with another id is accepted and ignored; a null component is refused.
    if (param.getId() != 4000) return true;
    if (!param.componentValue()) return false;
    m_target2 = param.componentValue();
    return true;
  }
  return TMoveEffect::setParam(param);
}

bool TSlideEffect::prepare(CJepGraphics* screen) {
  if (!screen || m_target2.isNull()) return false;
  // Success rests on the base capture of the first target alone.
  m_image2 = captureComponent(screen, m_target2.get(), false);
  return TAnimationEffect::prepare(screen);
}

// Exactly one axis must be set.
bool TSlideEffect::reset() { return (m_dirX != 0) != (m_dirY != 0); }

bool TSlideEffect::drawFrame(CJepGraphics* screen, bool flush) {
  if (!screen || m_target2.isNull()) return false;
  TRectangle a = getArea(), b2 = m_target2->getBounds();
  // Both components must have the same size.
  if (a.getWidth() != b2.getWidth() || a.getHeight() != b2.getHeight()) return false;
  if (m_frame == 1) drawPicture(screen, nullptr);
  renderSlide(TPixelSurface::of(screen), surfaceOf(m_image2), surfaceOf(m_image), a, m_frame);
  if (flush) screen->flush(a);
  return true;
}

bool TSlideEffect::renderSlide(const TPixelSurface& s, const TPixelSurface& p2, const TPixelSurface& p,
                               const TRectangle& a, int f) {
  if (f > m_frameCount || m_frameCount <= 0) return false;
  TRectangle r1 = offsetArea(a, f, m_frameCount, m_dirX, m_dirY);
  if (m_dirX || m_dirY) {
    TRectangle r0 = r1;
    // r0 sits one full area behind r1, so the second picture leaves as the first enters: dirX 1,
    // width 200, frame 15 of 30 puts r1 at +100 and r0 at -100.
    r0.move(CJepPoint(-a.getWidth() * m_dirX, -a.getHeight() * m_dirY));
    blitClipped(s, p2, r0, a);
  }
  blitClipped(s, p, r1, a);
  return true;
}

bool TBounceSlideEffect::setParam(const TEffectParam& param) {
  int id = param.getId();
  // Id 7000 is the initial speed in pixels per step, at least 1.
  if (id == 7000 && param.getKind() == 0) {
    if (param.intValue() < 1) return false;
    m_initialSpeed = param.intValue();
    return true;
  }
  if ((id == 7001 || id == 7002) && param.getKind() == 1) {
    float v = param.floatValue();
    // Id 7001 is the acceleration, at least 1, and 7002 the overshoot ratio, at least 0; the
    // negated tests also refuse NaN.
    if (id == 7001 ? !(v >= 1.0f) : !(v >= 0.0f)) return false;
    (id == 7001 ? m_acceleration : m_overshootRatio) = v;
    return true;
  }
  return TSlideEffect::setParam(param);
}

bool TBounceSlideEffect::reset() {
  if ((m_dirX != 0) == (m_dirY != 0) || m_target.isNull() || m_target2.isNull()) return false;
  if (m_initialSpeed <= 0 || !(m_acceleration >= 1.0f) || !(m_overshootRatio >= 0.0f)) return false;
  TRectangle b = m_target->getBounds();
  m_distance = m_dirX ? b.getWidth() : b.getHeight();
  m_position = 0;
  // The overshoot limit in pixels: a distance of 200 with ratio 0.1 gives 20.
  m_overshootLimit = static_cast<int>(m_distance * m_overshootRatio);
  m_speed = m_initialSpeed;
  m_returning = false;
  return true;
}

bool TBounceSlideEffect::advance(int) {
  if (!m_returning) {
    // Speed grows by the acceleration, truncated, from the second step on: speed 10 with 1.5 gives
    // positions 10, 25, 47, 80, 129, 202, 311.
    if (m_position > 0) m_speed = static_cast<int>(m_speed * m_acceleration);
    m_position += m_speed;
    // With distance 200 and limit 20, position 311 overshoots by 111 and starts the way back.
    if (m_position - m_distance > m_overshootLimit) m_returning = true;
    return true;
  }
  // Back at the initial speed: 301, 291 and so on to 201, then 191 is held at 200 and the run
  // ends.
  m_position -= m_initialSpeed;
  if (m_position < m_distance) m_position = m_distance;
  return m_position != m_distance;
}

bool TBounceSlideEffect::renderSlide(const TPixelSurface& s, const TPixelSurface& p2, const TPixelSurface& p,
                                     const TRectangle& a, int) {
  int w = a.getWidth(), h = a.getHeight();
  TRectangle r1 = a;
  // The offset is w minus the position: position 0 puts the picture a full area away, the distance
  // puts it in place, and more moves it past.
  r1.move(CJepPoint((w - m_position) * m_dirX, (h - m_position) * m_dirY));
  TRectangle r0 = r1;
  r0.move(CJepPoint(-w * m_dirX, -h * m_dirY));
  blitClipped(s, p2, r0, a);
  blitClipped(s, p, r1, a);
  // While overshooting, the gap left behind the first picture is filled with the second picture
  // once more.
  if (m_position > m_distance) {
    TRectangle r2 = r1;
    r2.move(CJepPoint(w * m_dirX, h * m_dirY));
    blitClipped(s, p2, r2, a);
  }
  return true;
}

// Scaling and fading.

namespace {
// The scaled picture of sh rows centred in the area; with level >= 0 each pixel is blended at that level.
// `drawn` gets the rectangle drawn.
void zoomWalk(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& a, int sh, int level,
              const TAnimationEffect& effect, bool (*inside)(const TAnimationEffect&, int, int, int, int),
              TRectangle* drawn) {
  int w = a.getWidth(), h = a.getHeight();
  if (sh <= 0 || w <= 0 || h <= 0) return;
  // sw keeps the area's proportions: sh 50 in a 200 by 100 area gives sw 100.
  int sw = static_cast<int>(static_cast<int64_t>(sh) * w / h);
  // ry serves as both the row ratio and the column step, so both axes scale by the height ratio.
  float ry = static_cast<float>(h) / sh;
  // Centred: sw 100 in a 200-wide area starts at a.x + 50.
  int dx = a.getX() + (w - sw) / 2, dy = a.getY() + (h - sh) / 2;
  // Only the right and bottom edges are trimmed here; pixels left of or above the screen are
  // skipped in the loop.
  if (dx + sw > s.getWidth()) sw = s.getWidth() - dx;
  if (dy + sh > s.getHeight()) sh = s.getHeight() - dy;
  // drawn receives the trimmed rectangle even when it is empty.
  if (drawn) *drawn = TRectangle(dx, dy, std::max(0, sw), std::max(0, sh));
  if (sw <= 0 || sh <= 0) return;
  int64_t step = static_cast<int64_t>(static_cast<double>(ry) * 65536.0);
  for (int r = 0; r < sh; ++r) {
    int y = dy + r, sy = static_cast<int>(r * ry);
    if (y < 0 || y >= s.getHeight() || sy >= p.getHeight()) continue;
    int64_t fx = 0;
    for (int k = 0; k < sw; ++k, fx += step) {
      int x = dx + k, sx = static_cast<int>(fx >> 16);
      // The margin is tested on picture coordinates against the area's size.
      if (x < 0 || x >= s.getWidth() || sx >= p.getWidth() || !inside(effect, sx, sy, w, h)) continue;
      uint16_t v = *p.pixelAt(sx, sy);
      *s.pixelAt(x, y) = level < 0 ? v : blendSigned(v, *s.pixelAt(x, y), level);
    }
  }
}
}  // namespace

// Margin tests reach the protected member as the effect's friend.
class TMarginProbe {
 public:
  static bool inside(const TAnimationEffect& e, int sx, int sy, int w, int h) { return e.insideMargin(sx, sy, w, h); }
};

bool TZoomEffect::setParam(const TEffectParam& param) {
  if (param.getKind() == 2 && param.getId() == 1000) {
    // Kind 2 gives the float truncated; direction 0 runs t from 1 down to 0.
    m_direction = static_cast<int>(param.floatValue());
    return true;
  }
  return TAnimationEffect::setParam(param);
}

bool TZoomEffect::reset() {
  m_scale = 1.0f;
  return true;
}

bool TZoomEffect::advance(int) {
  // Scale grows 1.8 times per step and the frame is its integer part: 1, 3, 5, 10, 18, then 34 is
  // held at 30 and the run ends.
  m_scale = m_scale + m_scale * 0.8f;
  m_frame = static_cast<int>(m_scale);
  if (m_frame < m_frameCount) return true;
  m_frame = m_frameCount;
  return false;
}

bool TZoomEffect::drawFrame(CJepGraphics* screen, bool flush) {
  if (!screen) return false;
  // The background is laid on the first frame, and on every frame when shrinking, since each
  // smaller picture leaves the last one's border uncovered.
  if (m_frame == 1 || m_direction == 0) drawPicture(screen, nullptr);
  m_drawn = TRectangle();
  renderZoom(TPixelSurface::of(screen), surfaceOf(m_image), getArea(), m_frame);
  // Only the drawn rectangle is flushed, and nothing when it is empty.
  if (flush && m_drawn.isValid()) screen->flush(m_drawn);
  return true;
}

bool TZoomEffect::renderZoom(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& a, int f) {
  if (f > m_frameCount || m_frameCount <= 0) return false;
  float t = static_cast<float>(f) / m_frameCount;
  if (m_direction == 0) t = 1.0f - t;
  zoomWalk(s, p, a, static_cast<int>(a.getHeight() * t), -1, *this, &TMarginProbe::inside, &m_drawn);
  return true;
}

bool TPopupEffect::reset() {
  // The target's window must belong to a window stack, or the run is refused.
  TWindow* window = m_target.isNull() ? nullptr : m_target->getWindow();
  TWindowStack* stack = window ? window->getWindowStack() : nullptr;
  if (!stack) return false;
  TZoomEffect::reset();
  stack->clearDirtyRect();
  return true;
}

// The screen as it looks under an opening dialog, kept as the run's background: in touch mode the window below
// (with its soft keys when the dialog shows none), the dim layer, then the dialog's own soft keys. Only windows
// deriving from the dialog class get it; the dialog class is found by name, so it applies once dialogs are
// registered.
static void composeUnderDialog(TComponent* target, CJepGraphics* screen) {
  TWindow* own = target->getWindow();
  TWindowStack* stack = own ? own->getWindowStack() : nullptr;
  int n = stack ? stack->size() : 0;
  // Needs the dialog on top and a window beneath it.
  if (n < 2) return;
  TWindow* top = stack->getTopWindow();
  TWindow* below = stack->getWindow(n - 2);
  // Null until a class of that name is registered.
  const TClass* dialog = findClass("TDialog");
  if (!top || !below || !dialog || !top->isKindOf(dialog)) return;
  TAnimator* runner = top->getAnimator();
  // Done once per runner: the flag set at the end keeps later runs from composing again.
  if (!runner || runner->isBackgroundPrepared()) return;
  TRectangle bounds = stack->getScreenBounds();
  screen->reset();
  screen->setClip(bounds);
  TSoftkeyPane* pane = stack->getSoftkeyPane();
  if (TApplication::isTouchMode()) {
    TContainer* content = below->getContentPane();
    if (content && content->isSizeChanged()) below->validate();
    below->paintWindow(screen, bounds);
    // The lower window's soft keys are painted only when the dialog shows none and that window
    // does; the pane is cleared again after painting.
    if (pane && !top->isSoftkeyShown() && below->isSoftkeyShown()) {
      pane->updateSoftkeys(below->findFocusable(false));
      pane->paint(screen);
      pane->clearSoftkeys();
    }
  }
  // The current clip is kept while the dim layer and soft keys are drawn to the whole screen, then
  // given back.
  TRectangle clip = screen->getClip();
  screen->setClip(bounds);
  if (top->isDimming()) screen->fillWithClearColor(bounds);
  if (pane && top->isSoftkeyShown() && pane->hasContent()) pane->paint(screen);
  screen->flush(bounds);
  screen->setClip(clip);
  // The composed screen becomes the shared background the effects draw from; copyAll copies
  // nothing unless both surfaces are the same size.
  TPixelSurface::of(TAnimator::getSharedOffscreenGraphics()).copyAll(TPixelSurface::of(screen));
  runner->setBackgroundPrepared(true);
}

bool TPopupEffect::prepare(CJepGraphics* screen) {
  if (!screen || m_target.isNull()) return false;
  TComponent* t = m_target.get();
  composeUnderDialog(t, screen);
  // The picture is taken before anything painted the dialog: its look comes from the skin now, or the layout
  // below would place its parts without it.
  if (!t->getComponentUi()) t->setComponentUi(nullptr, true);
  if (t->isSizeChanged()) t->validate();
  // In refresh mode the delegate refreshes the target before layout.
  if (TApplication::getUiRefreshMode()) {
    if (TComponentUi* ui = t->getComponentUi()) ui->refresh(t);
  }
  // Laid out here and the flag cleared, so the layout is not repeated before painting.
  t->layout();
  t->setLayoutNeeded(false);
  bool captured = TAnimationEffect::prepare(screen);
  TWindow* window = t->getWindow();
  if (TWindowStack* stack = window ? window->getWindowStack() : nullptr) stack->clearDirtyRect();
  return captured;
}

void TPopupEffect::drawFinal(CJepGraphics* screen, bool flush) {
  TZoomEffect::drawFinal(screen, flush);
  TWindow* window = m_target.isNull() ? nullptr : m_target->getWindow();
  if (TWindowStack* stack = window ? window->getWindowStack() : nullptr) stack->clearDirtyRect();
}

bool TStretchEffect::setParam(const TEffectParam& param) {
  if (param.getKind() == 4) {
    // Unlike the slide, a component parameter with another id is refused.
    if (param.getId() != 5000 || !param.componentValue()) return false;
    m_target2 = param.componentValue();
    return true;
  }
  if (param.getKind() == 0 && param.getId() == 5001) {
    // Mode 0 or 1 only.
    if (param.intValue() != 0 && param.intValue() != 1) return false;
    m_mode = param.intValue();
    return true;
  }
  return TAnimationEffect::setParam(param);
}

bool TStretchEffect::prepare(CJepGraphics* screen) {
  if (!screen) return false;
  // The second target is optional; without it m_image2 stays null and frames draw over the
  // background.
  if (!m_target2.isNull()) m_image2 = captureComponent(screen, m_target2.get(), false);
  return TAnimationEffect::prepare(screen);
}

// Without a second target any bounds do; with one both must match.
bool TStretchEffect::reset() { return m_target2.isNull() || sameBounds(m_target.get(), m_target2.get()); }

bool TStretchEffect::drawFrame(CJepGraphics* screen, bool flush) {
  if (!screen) return false;
  // The second picture, or the background when null, is laid under every frame.
  drawPicture(screen, m_image2.get());
  renderStretch(TPixelSurface::of(screen), surfaceOf(m_image), getArea(), m_frame);
  if (flush) screen->flush(getArea());
  return true;
}

bool TStretchEffect::renderStretch(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& a, int f) {
  if (f > m_frameCount || m_frameCount <= 0 || (m_mode != 0 && m_mode != 1)) return false;
  float t = static_cast<float>(f) / m_frameCount;
  // Mode 0 grows the band from 0 to full height; mode 1 shrinks it.
  if (m_mode == 1) t = 1.0f - t;
  int w = a.getWidth(), h = a.getHeight(), sh = static_cast<int>(h * t);
  if (sh <= 0) return false;
  // Picture rows per drawn row: h 100 and sh 25 give 4, so drawn row i reads picture row 4i.
  float ratio = static_cast<float>(h) / sh;
  TRectangle r(a.getX(), a.getY() + (h - sh) / 2, w, sh), in;
  if (!in.intersection(r, s.getBounds())) return false;
  int sx = std::max(0, in.getX() - r.getX()), sy0 = std::max(0, in.getY() - r.getY());
  TPixelSurface to = s;
  for (int i = 0; i < in.getHeight(); ++i) {
    // The row is held at the picture's last row.
    int row = std::min(static_cast<int>((i + sy0) * ratio), h - 1);
    to.copyRect(CJepPoint(in.getX(), in.getY() + i), p, TRectangle(sx, row, in.getWidth(), 1));
  }
  return true;
}

void TStretchEffect::drawFinal(CJepGraphics* screen, bool flush) {
  if (!screen) return;
  // Mode 1 ends on the second picture and moves the focus to the second target.
  if (m_mode == 1 && !m_target2.isNull() && !m_image2.isNull()) {
    drawPicture(screen, m_image2.get());
    m_target2->requestFocus(0);
  } else {
    drawPicture(screen, m_image.get());
  }
  if (flush) screen->flush(getArea());
}

bool TFadeEffect::drawFrame(CJepGraphics* screen, bool flush) {
  if (!screen) return false;
  if (m_frame == 1) drawPicture(screen, nullptr);
  renderFade(TPixelSurface::of(screen), surfaceOf(m_image), getArea(), m_frame);
  if (flush) screen->flush(getArea());
  return true;
}

bool TFadeEffect::renderFade(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& a, int f) {
  TRectangle in;
  if (m_frameCount <= 0 || !in.intersection(s.getBounds(), a)) return false;
  // Level from 0 to 32: frame 15 of 30 gives 16.
  int alpha = f * 32 / m_frameCount;
  int ox = std::max(0, in.getX() - a.getX()), oy = std::max(0, in.getY() - a.getY());
  for (int y = 0; y < in.getHeight(); ++y) {
    int sy = oy + y;
    // The loops stop at the picture's own edges.
    if (sy >= p.getHeight()) break;
    for (int x = 0; x < in.getWidth(); ++x) {
      int sx = ox + x;
      if (sx >= p.getWidth()) break;
      uint16_t* d = s.pixelAt(in.getX() + x, in.getY() + y);
      *d = blendSigned(*p.pixelAt(sx, sy), *d, alpha);
    }
  }
  return true;
}

bool TFadeZoomInEffect::setParam(const TEffectParam& param) {
  if (param.getKind() == 2 && param.getId() == 8000) {
    m_direction = static_cast<int>(param.floatValue());
    return true;
  }
  // The frame count goes to the base; other int, float and unused parameters are accepted and
  // ignored, while components and other truncated floats are refused.
  if (param.getKind() == 0 && param.getId() == 0) return TAnimationEffect::setParam(param);
  return param.getKind() == 0 || param.getKind() == 1 || param.getKind() == 3;
}

bool TFadeZoomInEffect::drawFrame(CJepGraphics* screen, bool flush) {
  if (!screen) return false;
  // As for the zoom: the background every frame when shrinking.
  if (m_frame == 1 || m_direction == 0) drawPicture(screen, nullptr);
  renderFadeZoom(TPixelSurface::of(screen), surfaceOf(m_image), getArea(), m_frame);
  if (flush) screen->flush(getArea());
  return true;
}

namespace {
// The background under the on-screen part of the area, then the picture scaled to sh rows and blended at the
// frame's level.
bool fadeZoom(const TAnimationEffect& e, const TPixelSurface& s, const TPixelSurface& p, const TRectangle& a, int f,
              int frames, int sh) {
  TRectangle in;
  if (!in.intersection(s.getBounds(), a)) return false;
  TPixelSurface shared = TPixelSurface::of(TAnimator::getSharedOffscreenGraphics());
  TPixelSurface to = s;
  // The background is laid under the visible part every frame, then the blended picture goes over
  // it; without a shared surface only the picture is drawn.
  if (!shared.isEmpty()) to.copyRect(in.getLocation(), shared, in);
  zoomWalk(s, p, a, sh, f * 32 / frames, e, &TMarginProbe::inside, nullptr);
  return true;
}
}  // namespace

bool TFadeZoomInEffect::renderFadeZoom(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& a, int f) {
  if (f > m_frameCount || m_frameCount <= 0) return false;
  float t = static_cast<float>(f) / m_frameCount;
  if (m_direction == 0) t = 1.0f - t;
  int h = a.getHeight();
  // Height runs from two thirds to full; h 90 gives 60 + 30t, the thirds taken in integer
  // division.
  int sh = static_cast<int>(static_cast<float>(2 * h / 3) + static_cast<float>(h / 3) * t);
  return fadeZoom(*this, s, p, a, f, m_frameCount, sh);
}

// Gives back the visibility reset took away.
TFadeZoomOutEffect::~TFadeZoomOutEffect() { restoreTargets(); }

bool TFadeZoomOutEffect::reset() {
  // The target is hidden for the whole run.
  hideTargets(false);
  return true;
}

bool TFadeZoomOutEffect::advance(int) {
  if (m_firstStep) {
    // The first step jumps to frame count minus 1 and later steps count down: with 30, frames 29
    // to 1, then 0 ends the run and sets the frame and flag back for the next run.
    m_frame = m_frameCount - 1;
    m_firstStep = false;
  } else {
    --m_frame;
  }
  if (m_frame > 0) return true;
  m_frame = m_frameCount;
  m_firstStep = true;
  return false;
}

bool TFadeZoomOutEffect::drawFrame(CJepGraphics* screen, bool flush) {
  if (!screen) return false;
  // The background is laid once, on the first frame drawn.
  if (m_frame == m_frameCount - 1) drawPicture(screen, nullptr);
  renderFadeZoomOut(TPixelSurface::of(screen), surfaceOf(m_image), getArea(), m_frame);
  if (flush) screen->flush(getArea());
  return true;
}

bool TFadeZoomOutEffect::renderFadeZoomOut(const TPixelSurface& s, const TPixelSurface& p, const TRectangle& a,
                                           int f) {
  if (f < 1 || m_frameCount <= 0) return false;
  float t = static_cast<float>(f) / m_frameCount;
  // As the frames count down, height and blend level shrink together.
  return fadeZoom(*this, s, p, a, f, m_frameCount, static_cast<int>(a.getHeight() * t));
}

void TFadeZoomOutEffect::drawFinal(CJepGraphics* screen, bool flush) {
  if (!screen) return;
  // The run ends on the background alone, the target being hidden.
  drawPicture(screen, nullptr);
  if (flush) screen->flush(getArea());
}

// Turning.

TTurnEffect::~TTurnEffect() {
  // The work surface's pixels come from JEPPL_memCallocApp and are given back here.
  if (m_work.getPixels()) JEPPL_memFreeApp(m_work.getPixels());
}

bool TTurnEffect::prepare(CJepGraphics* screen) {
  if (!screen || m_target2.isNull()) return false;
  m_image2 = captureComponent(screen, m_target2.get(), false);
  return TAnimationEffect::prepare(screen);
}

bool TTurnEffect::reset() {
  // Both targets must exist and share the same bounds.
  if (!sameBounds(m_target.get(), m_target2.get())) return false;
  TRectangle b = m_target->getBounds();
  // A work surface of the right size is kept from one run to the next.
  if (m_work.getPixels() && m_work.getWidth() == b.getWidth() && m_work.getHeight() == b.getHeight()) return true;
  // The component changed size since the last run: the work surface follows it.
  if (m_work.getPixels()) JEPPL_memFreeApp(m_work.getPixels());
  m_work = TPixelSurface();
  int64_t bytes = static_cast<int64_t>(b.getWidth()) * b.getHeight() * 2;
  // Empty sizes and more than 0x7FFFFFFF bytes are refused, since the allocator takes an int.
  if (b.getWidth() <= 0 || b.getHeight() <= 0 || bytes > 0x7FFFFFFF) return false;
  void* block = JEPPL_memCallocApp(static_cast<int>(bytes));
  if (!block) return false;
  m_work = TPixelSurface(static_cast<uint16_t*>(block), b.getWidth(), b.getHeight());
  return true;
}

void TTurnEffect::hideTargets(bool visible) {
  if (!m_target2.isNull()) {
    m_savedVisible2 = m_target2->isVisible();
    m_target2->setVisible(visible);
  }
  // The second target is recorded and hidden before the first.
  TAnimationEffect::hideTargets(visible);
}

void TTurnEffect::restoreTargets() {
  if (!m_target2.isNull()) m_target2->setVisible(m_savedVisible2);
  TAnimationEffect::restoreTargets();
}

bool TTurnEffect::fillWork(const TPixelSurface& s, const TRectangle& a, TRectangle& in) {
  // in gets the area cut to the screen; an empty work surface or an off-screen area gives false.
  if (m_work.isEmpty() || !in.intersection(s.getBounds(), a)) return false;
  TPixelSurface shared = TPixelSurface::of(TAnimator::getSharedOffscreenGraphics());
  // Without a background the work surface keeps its earlier pixels and the frame still goes on.
  if (shared.isEmpty()) return true;
  // The background is copied into the work surface at the area-relative position of the on-screen
  // part.
  m_work.copyRect(CJepPoint(in.getX() - a.getX(), in.getY() - a.getY()), shared, in);
  return true;
}

void TTurnEffect::workToScreen(const TPixelSurface& s, const TRectangle& a, const TRectangle& in) {
  TPixelSurface to = s;
  // Only the on-screen part of the work surface goes back to the screen.
  to.copyRect(in.getLocation(), m_work,
              TRectangle(in.getX() - a.getX(), in.getY() - a.getY(), in.getWidth(), in.getHeight()));
}

bool TFlipEffect::setParam(const TEffectParam& param) {
  if (param.getKind() == 4) {
    // A component parameter with another id is accepted and ignored.
    if (param.getId() != 2000) return true;
    if (!param.componentValue()) return false;
    m_target2 = param.componentValue();
    return true;
  }
  if (param.getKind() == 0 && (param.getId() == 2001 || param.getId() == 2002)) {
    // Only 1 or -1; 0 is refused here.
    if (param.intValue() != 1 && param.intValue() != -1) return false;
    (param.getId() == 2001 ? m_dirX : m_dirY) = param.intValue();
    return true;
  }
  return TAnimationEffect::setParam(param);
}

bool TFlipEffect::drawFrame(CJepGraphics* screen, bool flush) {
  if (!screen) return false;
  renderFlip(TPixelSurface::of(screen), surfaceOf(m_image2), surfaceOf(m_image), getArea(), m_frame);
  if (flush) screen->flush(getArea());
  return true;
}

bool TFlipEffect::renderFlip(const TPixelSurface& s, const TPixelSurface& b, const TPixelSurface& a,
                             const TRectangle& area, int f) {
  // The frames form two halves: the first half narrows m_image2, the second widens m_image.
  int half = m_frameCount / 2;
  if (f > m_frameCount || half <= 0) return false;
  // rem is f modulo half: with 30 frames, f 5 gives sc 0.67 of the second picture and f 20 gives
  // sc 0.33 of the first.
  int rem = f - (f / half) * half;
  TRectangle in;
  if (!fillWork(s, area, in)) return false;
  bool second = f >= half;
  float sc = second ? static_cast<float>(rem) / half : 1.0f - static_cast<float>(rem) / half;
  // At rem 0 in the second half, f 15 or 30, sc is 0 and the frame returns with the background in
  // the work surface but nothing sent to the screen.
  if (sc == 0.0f) return false;
  const TPixelSurface& face = second ? a : b;
  int w = area.getWidth(), h = area.getHeight();
  if (m_dirX) {
    // The face is fw columns wide and centred; column heights taper from h to hn, e.g. sc 0.5 and
    // h 100 give hn 75 and dh 25.
    int fw = static_cast<int>(w * sc);
    int hn = static_cast<int>(h * (0.5f + 0.5f * sc)), dh = h - hn, x0 = (w - fw) / 2;
    float xr = fw > 0 ? static_cast<float>(w) / fw : 0.0f;
    // Picks which side of the face is drawn short, by direction and half.
    bool nearFirst = (m_dirX == 1 && !second) || (m_dirX == -1 && second);
    for (int k = 0; k < fw; ++k) {
      float p = nearFirst ? static_cast<float>(k) / fw : static_cast<float>(fw - k) / fw;
      int colH = hn + static_cast<int>(dh * p);
      // Column k reads picture column k * xr, stretched from the picture's full height h.
      faceColumn(m_work, x0 + k, (h - colH) / 2, colH, face, static_cast<int>(k * xr), h);
    }
  } else if (m_dirY) {
    int fh = static_cast<int>(h * sc);
    int wn = static_cast<int>(w * (0.5f + 0.5f * sc)), dw = w - wn, y0 = (h - fh) / 2;
    float yr = fh > 0 ? static_cast<float>(h) / fh : 0.0f;
    bool nearFirst = (m_dirY == 1 && !second) || (m_dirY == -1 && second);
    for (int r = 0; r < fh; ++r) {
      float p = nearFirst ? static_cast<float>(r) / fh : static_cast<float>(fh - r) / fh;
      int rowW = wn + static_cast<int>(dw * p);
      // Row r reads picture row r * yr, stretched from the picture's full width w.
      faceRow(m_work, y0 + r, (w - rowW) / 2, rowW, face, static_cast<int>(r * yr), w);
    }
  }
  workToScreen(s, area, in);
  return true;
}

bool TCubeEffect::setParam(const TEffectParam& param) {
  if (param.getKind() == 4) {
    if (param.getId() != 6000 || !param.componentValue()) return false;
    m_target2 = param.componentValue();
    return true;
  }
  if (param.getKind() == 0 && param.getId() == 6001) {
    if (param.intValue() != 1 && param.intValue() != -1) return false;
    m_direction = param.intValue();
    return true;
  }
  return TAnimationEffect::setParam(param);
}

bool TCubeEffect::drawFrame(CJepGraphics* screen, bool flush) {
  if (!screen) return false;
  // The background is laid under every frame.
  drawPicture(screen, nullptr);
  renderCube(TPixelSurface::of(screen), surfaceOf(m_image2), surfaceOf(m_image), getArea(), m_frame);
  if (flush) screen->flush(getArea());
  return true;
}

bool TCubeEffect::renderCube(const TPixelSurface& s, const TPixelSurface& b, const TPixelSurface& a,
                             const TRectangle& area, int f) {
  if (m_frameCount <= 0 || (m_direction != 1 && m_direction != -1)) return false;
  float sc = static_cast<float>(f) / m_frameCount;
  // Direction 1 runs sc from 1 down to 0.
  if (m_direction == 1) sc = 1.0f - sc;
  TRectangle in;
  if (!fillWork(s, area, in)) return false;
  const TPixelSurface& left = m_direction == -1 ? a : b;
  const TPixelSurface& right = m_direction == -1 ? b : a;
  int w = area.getWidth(), h = area.getHeight();
  // Left face width clamped to 0 .. w, the right face the rest: w 200 and sc 0.25 give 50 and 150.
  int lw = std::max(0, std::min(w, static_cast<int>(w * sc))), rw = w - lw;
  if (lw > 0) {
    float xr = static_cast<float>(w) / lw;
    int hn = static_cast<int>(h * (0.5f + 0.5f * sc)), dh = h - hn;
    for (int k = 0; k < lw; ++k) {
      // Left face columns grow from hn at the left edge toward h at the seam.
      int colH = hn + static_cast<int>(dh * (static_cast<float>(k) / lw));
      faceColumn(m_work, k, (h - colH) / 2, colH, left, static_cast<int>(k * xr), h);
    }
  }
  if (rw > 0) {
    float s2 = 1.0f - sc, xr = static_cast<float>(w) / rw;
    int hn = static_cast<int>(h * (0.5f + 0.5f * s2)), dh = h - hn;
    for (int k = lw; k < w; ++k) {
      // q runs from 1 at the seam toward 0 at the right edge, so the right face is tallest at the
      // seam.
      float q = 1.0f - static_cast<float>(k - lw) / rw;
      int colH = static_cast<int>(hn + dh * q);
      faceColumn(m_work, k, (h - colH) / 2, colH, right, static_cast<int>((k - lw) * xr), h);
    }
  }
  workToScreen(s, area, in);
  return true;
}
