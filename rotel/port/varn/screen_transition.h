// The animated change of screen when a window stack shows or removes a window: the old and the new screen held as
// two full-screen RGB565 frames, and a frame timer drawing the pictures between them into the screen graphics.
#pragma once
#include "object.h"
#include "object_ref.h"
#include "t_timer.h"
#include "transition_effects.h"

class TWindowStack;
class TWindow;
class CJepGraphics;

// What one transition object keeps between frames.
struct TTransitionState {
  TTransitionState();
  ~TTransitionState();
  TTransitionState(const TTransitionState&) = delete;
  TTransitionState& operator=(const TTransitionState&) = delete;

  // Kinds 0-27 and 29 take their built-in effect, 30 the caller's, 28 and everything else the cross-fade. Kind 30
  // without an effect runs the cross-fade too.
  void selectEffect(int kind, TTransitionEffect* effect);
  // Both frames of width x height; false when they cannot be had (a size change makes them again).
  bool ensureFrames(int width, int height);

  int64_t startTime = 0;
  int duration = 100;
  int frameCount = 10;
  int currentFrame = 0;
  uint8_t bounceOption = 0;
  int kind = -1;
  TObjectRef<TTimer> timer;
  TWindowStack* stack = nullptr;
  uint16_t* target = nullptr;
  uint16_t* source = nullptr;
  int frameWidth = 0;
  int frameHeight = 0;
  bool sourceCaptured = false;
  TTransitionEffect* effect = nullptr;
  TTransitionEffect* custom = nullptr;
  TBounceMotion bounce;
};

class TScreenTransition : public TObject, public ITimer {
 public:
  explicit TScreenTransition(TWindowStack* stack);
  ~TScreenTransition() override;
  TScreenTransition(const TScreenTransition&) = delete;
  TScreenTransition& operator=(const TScreenTransition&) = delete;

  // Paints the new screen, keeps it as the target frame and shows frame 0 (the old screen); the timer shows the
  // rest. On a screen that is not 16-bit, or without memory for the frames, the new screen is flushed at once.
  void start(TWindow* window, int kind, int duration, int frames, uint8_t bounceOption);
  void stop();
  bool isRunning() const;
  // The old screen, while it is still in the graphics.
  void captureSource(CJepGraphics* g);
  void setEffect(int kind, TTransitionEffect* effect);
  void setTiming(int duration, int frames);
  void onTimer(void* parameter) override;

  const TTransitionState& getState() const { return m_state; }
  // The period between frames: duration div frames, at least 1 ms.
  static int periodOf(int duration, int frames);

 private:
  void drawFrame(CJepGraphics* g);
  void flushNewScreen(CJepGraphics* g);

  TTransitionState m_state;
};
