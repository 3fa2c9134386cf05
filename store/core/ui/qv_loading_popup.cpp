// The loading strip: one image label on the current screen's root window whose image steps through the pool's
// ten frames on a second timer, so that the popup's own timer part stays free.
#include "qv_loading_popup.h"

#include "qv_ui_parts.h"
#include "t_label.h"
#include "t_window.h"

// onTimer picks frame tick % 10, so tick 13 shows the fourth image.
const int QVLoadingPopup::kFrames[kFrameCount] = {0x64, 0x65, 0x66, 0x67, 0x1D, 0x48, 0x50, 0x51, 0x52, 0x57};

namespace {
// The tick count travels in the timer's parameter, so no member holds it between frames.
void* tickParameter(intptr_t tick) { return reinterpret_cast<void*>(tick); }
}  // namespace

QVLoadingPopup::QVLoadingPopup() : TTimer(true), m_strip(new TImageLabel()), m_animation(new TTimer(true)) {
  m_strip->setBounds(0, 72, 480, 10);
  m_strip->setImage(QVPool_getImage(kFrames[0], true), true, false);
  m_strip->setFocusable(false);
  // The animation timer calls back into this object's onTimer, which handles only animation ticks.
  m_animation->setRunnable(this);
}

QVLoadingPopup::~QVLoadingPopup() {
  if (m_animation->isRunning()) m_animation->resetTimer();
  m_animation = nullptr;
  m_strip = nullptr;
  m_window = nullptr;
}

void QVLoadingPopup::show(int autoHideMs) {
  if (m_shown) return;
  // Stops any leftover animation so the restart begins again at tick 0.
  if (m_animation->isRunning()) m_animation->resetTimer();
  m_autoHideMs = autoHideMs;
  // The window is held so that hide removes the strip from the window it was added to, not from
  // whatever screen is current then.
  m_window = QVUi_currentRootWindow();
  if (m_window.isNull()) return;
  m_strip->setVisible(true);
  TContainer* pane = m_window->getContentPane();
  if (pane) {
    pane->add(m_strip.get());
    pane->setPlainChildOrder(true);
  }
  QVUi_repaintNow();
  // The first frame comes after 1 ms with tick 0.
  m_animation->setTimer(1, tickParameter(0));
  m_shown = true;
}

void QVLoadingPopup::onTimer(void* parameter) {
  intptr_t tick = reinterpret_cast<intptr_t>(parameter);
  m_strip->setImage(QVPool_getImage(kFrames[tick % kFrameCount], true), true, false);
  m_strip->repaint();
  QVUi_repaintNow();
  // With autoHideMs 1000, tick 12 gives 960 and goes on; tick 13 gives 1040, so the strip hides
  // after drawing its fourteenth frame.
  if (m_autoHideMs > 0 && m_autoHideMs <= tick * kFrameMs) {
    hide();
    return;
  }
  m_animation->setTimer(kFrameMs, tickParameter(tick + 1));
  QVUi_loadingTick();
}

void QVLoadingPopup::hide() {
  if (m_shown) {
    m_animation->resetTimer();
    m_autoHideMs = 0;
    m_strip->setVisible(false);
    if (!m_window.isNull()) {
      if (TContainer* pane = m_window->getContentPane()) pane->remove(m_strip.get());
      m_window->repaint();
    }
    QVUi_repaintNow();
  }
  // Cleared in every case, so calling hide again is harmless.
  m_shown = false;
}
