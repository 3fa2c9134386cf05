/*
 * Drives the base image's frame animation. startAnimation makes a toolkit timer on first use, with
 * the image as its runnable, takes the first frame's delay from nextFrame and arms the timer; each
 * onTimer advances one frame and rearms only while the callback returns true. swapAnimation trades
 * timer holders and callbacks between two images and rebinds each timer to its new owner.
 */
#include "t_image.h"

bool IAnimationCallback::brokerFunction(TString name, void*, void*, void* result) {
  return TObject::answerGetThis(name, this, result);
}

TImage::TImage() : m_callback(nullptr) {}

TImage::~TImage() {
  // The timer is stopped and unbound before the image goes, so it cannot call onTimer on it
  // afterwards.
  if (m_timer.get()) {
    m_timer->resetTimer();
    m_timer->setRunnable(nullptr);
  }
}

bool TImage::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TObject::brokerFunction(name, arg1, arg2, result);
}

bool TImage::startAnimation(IAnimationCallback* callback, bool onlyIfStopped) {
  if (!isAnimated()) return false;
  if (!m_timer.get()) {
    m_timer = new TTimer();
    if (!m_timer.get()) return false;
    m_timer->setRunnable(this);
  } else if (m_timer->isRunning() && onlyIfStopped) {
    return false;
  }
  int delay = nextFrame(true);
  if (delay < 0) return false;
  m_callback = callback;
  m_timer->resetTimer();
  m_timer->setTimer(delay, nullptr);
  return true;
}

bool TImage::stopAnimation() {
  if (!isAnimated() || !m_timer.get() || !m_timer->isRunning()) return false;
  m_timer->resetTimer();
  return true;
}

void TImage::onTimer(void*) {
  int delay = nextFrame(false);
  if (delay < 0 || !m_callback) return;
  // The callback may release the image while it repaints.
  DispatchScope scope(this);
  if (m_callback->onAnimationFrame(this) && m_timer.get()) m_timer->setTimer(delay, nullptr);
}

void TImage::swapAnimation(TImage* other) {
  TObjectRef<TTimer> mine = m_timer;
  m_timer = other->m_timer;
  other->m_timer = mine;
  // Rebinding is needed because each timer still names its old image as runnable.
  if (m_timer.get()) m_timer->setRunnable(this);
  if (other->m_timer.get()) other->m_timer->setRunnable(other);
  IAnimationCallback* cb = m_callback;
  m_callback = other->m_callback;
  other->m_callback = cb;
}
