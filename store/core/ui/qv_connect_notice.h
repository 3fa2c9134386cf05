// The full-screen notice that the home screen shows at start-up about the
// network the store uses (Wi-Fi or the cellular data service) and its data
// charges, with a five-frame animation at 200 ms a frame.
#pragma once
#include "object_ref.h"
#include "t_timer.h"

class TComponentUi;
class TContainer;
class TImage;
class TImageLabel;
class TLabel;
class TWindow;

class QVConnectNotice : public ITimer {
 public:
  static constexpr int kFrameCount = 5;
  static constexpr int kFrameMs = 200;
  static constexpr int kLineCount = 8;

  QVConnectNotice();
  virtual ~QVConnectNotice();
  QVConnectNotice(const QVConnectNotice&) = delete;
  QVConnectNotice& operator=(const QVConnectNotice&) = delete;

  // Pushes the window on window stack 0 and starts the animation; nothing while shown.
  void show();
  void hide();
  bool isShown() const { return m_shown; }
  void stopAnimation();
  void startAnimation();
  void onTimer(void* parameter) override;

  TWindow* getWindow() const { return m_window.get(); }
  TImageLabel* getAnimationLabel() const { return m_animation.get(); }
  TLabel* getLine(int index) const;
  TTimer* getAnimationTimer() const { return m_timer.get(); }
  int getTick() const { return m_tick; }

 private:
  TObjectRef<TWindow> m_window;
  TObjectRef<TImageLabel> m_animation;
  TObjectRef<TImage> m_images[kFrameCount];
  TObjectRef<TComponentUi> m_titleLook;
  TObjectRef<TComponentUi> m_textLook;
  TObjectRef<TContainer> m_texts;
  TObjectRef<TLabel> m_lines[kLineCount];
  TObjectRef<TTimer> m_timer;
  int m_tick = -1;
  bool m_shown = false;
};
