// The screen transition: frames made once per screen size, the new screen painted without a flush, then the
// pictures between the two frames flushed one per timer tick until the new screen stands.
#include "screen_transition.h"

#include <cstring>
#include <new>

#include "animation_effect.h"
#include "jep_graphics.h"
#include "jeppl_system.h"
#include "t_window_stack.h"

namespace {
// The component event the top window hears when the new screen stands.
const int kTransitionDoneEvent = 68;

}  // namespace

// The kind stays -1 until selectEffect runs, while the effect already defaults to built-in kind 4,
// so drawFrame never takes the bounce path for a state that was never started.
TTransitionState::TTransitionState() : effect(builtinTransitionEffect(4)) {}

// Both frames are freed, and a timer still held is reset before the reference is released.
TTransitionState::~TTransitionState() {
  delete[] target;
  delete[] source;
  if (!timer.isNull()) timer->resetTimer();
}

// The kind is kept for drawFrame's bounce test. A kind past the built-in table falls to the
// cross-fade, so kind 30 with a null effect runs the cross-fade.
void TTransitionState::selectEffect(int k, TTransitionEffect* given) {
  kind = k;
  custom = given;
  if (k == kTransitionCustom && given)
    effect = given;
  else if (k >= 0 && k < kTransitionKindCount)
    effect = builtinTransitionEffect(k);
  else
    effect = builtinTransitionEffect(kTransitionCrossFade);
}

// Frames of the same size are reused. A new size makes zeroed frames and forgets any capture,
// which belonged to the old ones. On failure both frames are null and the size is 0, so the next
// call tries again.
bool TTransitionState::ensureFrames(int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (target && source && width == frameWidth && height == frameHeight) return true;
  delete[] target;
  delete[] source;
  // The product is taken in size_t, so large sizes cannot overflow int. For example, 240 x 320
  // gives 76800 pixels per frame.
  size_t count = static_cast<size_t>(width) * height;
  target = new (std::nothrow) uint16_t[count]();
  source = new (std::nothrow) uint16_t[count]();
  sourceCaptured = false;
  if (!target || !source) {
    delete[] target;
    delete[] source;
    target = source = nullptr;
    frameWidth = frameHeight = 0;
    return false;
  }
  frameWidth = width;
  frameHeight = height;
  return true;
}

// The timer calls back into this object's onTimer through setRunnable.
TScreenTransition::TScreenTransition(TWindowStack* stack) {
  m_state.stack = stack;
  m_state.timer = new TTimer(true);
  if (!m_state.timer.isNull()) m_state.timer->setRunnable(this);
}

// The timer no longer names this object, which is about to go.
TScreenTransition::~TScreenTransition() {
  if (!m_state.timer.isNull()) m_state.timer->setRunnable(nullptr);
}

// 100 ms over 10 frames gives 10 ms. 5 ms over 10 frames gives 0, raised to 1. A frame count of 0
// counts as 1.
int TScreenTransition::periodOf(int duration, int frames) {
  if (frames < 1) frames = 1;
  int period = duration / frames;
  return period <= 0 ? 1 : period;
}

bool TScreenTransition::isRunning() const { return !m_state.timer.isNull() && m_state.timer->isRunning(); }

void TScreenTransition::stop() {
  if (!m_state.timer.isNull()) m_state.timer->resetTimer();
}

void TScreenTransition::setEffect(int kind, TTransitionEffect* effect) { m_state.selectEffect(kind, effect); }

void TScreenTransition::setTiming(int duration, int frames) {
  m_state.duration = duration;
  m_state.frameCount = frames;
}

namespace {
// The screen's pixels when they are a 16-bit frame of the given size.
uint16_t* screenPixels(CJepGraphics* g, int width, int height) {
  TPixelSurface s = TPixelSurface::of(g);
  if (s.isEmpty() || s.getWidth() != width || s.getHeight() != height) return nullptr;
  return s.getPixels();
}
}  // namespace

// This must run before start, while the old screen is still in the graphics. A screen that is not
// a 16-bit frame leaves sourceCaptured false, and start then only flushes.
void TScreenTransition::captureSource(CJepGraphics* g) {
  m_state.sourceCaptured = false;
  TPixelSurface screen = TPixelSurface::of(g);
  if (screen.isEmpty() || !m_state.ensureFrames(screen.getWidth(), screen.getHeight())) return;
  uint16_t* pixels = screenPixels(g, m_state.frameWidth, m_state.frameHeight);
  if (!pixels) return;
  std::memcpy(m_state.source, pixels, static_cast<size_t>(m_state.frameWidth) * m_state.frameHeight * 2);
  m_state.sourceCaptured = true;
}

void TScreenTransition::flushNewScreen(CJepGraphics* g) {
  if (g) g->flush(g->getBounds());
}

// The new screen is painted without a flush, so the display keeps the old one until frame 0 shows
// it again. Each capture serves only one start, because sourceCaptured is cleared here.
void TScreenTransition::start(TWindow*, int kind, int duration, int frames, uint8_t bounceOption) {
  TTransitionState& s = m_state;
  s.startTime = JEPPL_timeGetCurrentMsec();
  s.duration = duration;
  s.frameCount = frames < 1 ? 1 : frames;
  s.currentFrame = 0;
  s.bounceOption = bounceOption;
  s.selectEffect(kind, nullptr);
  if (!s.stack) return;
  TRectangle bounds = s.stack->getScreenBounds();
  s.stack->invalidateScreen();
  s.stack->paint(bounds, false);
  CJepGraphics* g = s.stack->getGraphics();
  // Only 16-bit screens of the size the old screen was captured at animate; anything else shows the new screen.
  uint16_t* pixels = s.sourceCaptured ? screenPixels(g, s.frameWidth, s.frameHeight) : nullptr;
  s.sourceCaptured = false;
  if (!pixels || s.timer.isNull()) {
    flushNewScreen(g);
    return;
  }
  // The timer is armed first. The painted new screen becomes the target, then frame 0 is drawn and
  // flushed.
  s.timer->setTimer(periodOf(s.duration, s.frameCount), nullptr);
  std::memcpy(s.target, pixels, static_cast<size_t>(s.frameWidth) * s.frameHeight * 2);
  drawFrame(g);
}

// With the bounce, the frame count stops counting frames. While the motion moves, the frame is
// held at 1, so onTimer keeps re-arming the timer. Once it stops, the frame is set to F and the
// transition ends. The motion is initialised only at frame 0, which start draws.
void TScreenTransition::drawFrame(CJepGraphics* g) {
  TTransitionState& s = m_state;
  uint16_t* d = screenPixels(g, s.frameWidth, s.frameHeight);
  if (!d || !s.target || !s.source) return;
  int w = s.frameWidth, h = s.frameHeight, f = s.currentFrame, F = s.frameCount;
  if (s.bounceOption && s.kind >= 12 && s.kind <= 15) {
    if (f == 0) s.bounce.init(s.kind, 10.0f, 10, 1.1f);
    s.currentFrame = s.bounce.step(d, s.target, s.source, w, h) ? 1 : F;
  } else if (f <= 0) {
    std::memcpy(d, s.source, static_cast<size_t>(w) * h * 2);
  } else if (f >= F) {
    std::memcpy(d, s.target, static_cast<size_t>(w) * h * 2);
  } else if (s.effect) {
    s.effect->draw(d, s.target, s.source, w, h, f, F);
  }
  // The whole bounds are flushed every tick, also when no effect drew anything.
  g->flush(g->getBounds());
}

void TScreenTransition::onTimer(void*) {
  TTransitionState& s = m_state;
  if (!s.stack) return;
  // The hold keeps this object alive through the window's event, which may remove the transition.
  TObjectRef<TScreenTransition> hold(this);
  ++s.currentFrame;
  drawFrame(s.stack->getGraphics());
  // With F = 10, ticks draw frames 1 to 10. Frame 10 copies the target and then ends the loop.
  if (s.currentFrame < s.frameCount) {
    s.timer->setTimer(periodOf(s.duration, s.frameCount), nullptr);
    return;
  }
  // The top window is held while it hears the done event, then the timer stops and the stack's
  // dirty rect is cleared.
  if (TWindow* top = s.stack->getTopWindow()) {
    TObjectRef<TWindow> alive(top);
    top->fireEvent(kTransitionDoneEvent, 0);
  }
  stop();
  s.stack->clearDirtyRect();
}
