// The animated loading strip that a screen shows under its title while a
// request runs: ten pool images cycling at 80 ms a frame on the current
// screen's root window, hidden on request or after an auto-hide time.
#pragma once
#include "object_ref.h"
#include "t_timer.h"

class TImageLabel;
class TWindow;

class QVLoadingPopup : public TTimer {
 public:
  static constexpr int kFrameCount = 10;
  static constexpr int kFrameMs = 80;
  // The pool images of the frames, in the order they are shown.
  static const int kFrames[kFrameCount];

  QVLoadingPopup();
  ~QVLoadingPopup() override;

  // Shows the strip on the current screen's root window; 0 for no auto-hide time. Nothing while shown; without a
  // current screen the popup stays hidden.
  void show(int autoHideMs);
  void hide();
  bool isShown() const { return m_shown; }
  void onTimer(void* parameter) override;

  TImageLabel* getStrip() const { return m_strip.get(); }
  TTimer* getAnimationTimer() const { return m_animation.get(); }

 private:
  TObjectRef<TWindow> m_window;
  TObjectRef<TImageLabel> m_strip;
  TObjectRef<TTimer> m_animation;
  int m_autoHideMs = 0;
  bool m_shown = false;
};
