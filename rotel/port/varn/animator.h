// The runner of a window's component animation effects: makes effects by type code, drives all of them from one
// tick timer, paints the window without the animated components once per run into the shared off-screen graphics,
// and tells the window stack whether effects run (the stack then neither paints nor, when blocking, delivers input).
#pragma once
#include "object.h"
#include "object_ref.h"
#include "object_vector.h"
#include "t_string.h"
#include "t_timer.h"

class TWindowStack;
class TWindow;
class TComponent;
class CJepGraphics;
class TAnimationEffect;
class TRectangle;

class TAnimator : public TObject, public ITimer {
 public:
  // Type codes of createEffect.
  enum { ZOOM = 0, FLIP = 1, MOVE = 2, WIPE = 3, SLIDE = 4, STRETCH = 5, FADE = 6, CUBE = 7, POPUP = 8,
         BOUNCE_SLIDE = 9, FADE_ZOOM_IN = 10, FADE_ZOOM_OUT = 11, TYPE_COUNT = 12 };
  // Ticks recorded per run, three values each.
  enum { STATISTICS_VALUES = 1000 };

  explicit TAnimator(TWindowStack* stack);
  ~TAnimator() override;
  TAnimator(const TAnimator&) = delete;
  TAnimator& operator=(const TAnimator&) = delete;

  // A listed, not yet started effect of the type for the component; null for an unknown type or no component.
  virtual TAnimationEffect* createEffect(int type, TComponent* component, bool autoRemove);
  virtual void setPerEffectFlush(bool on);
  virtual void setBlocking(bool on);
  virtual bool isBlocking();
  // Groups "tick:work>flush," of the ticks recorded in the current or last run.
  virtual TString getStatistics();

  // Called by an effect's start: prepares the effect and starts a run unless one goes on.
  bool startEffect(TAnimationEffect* effect);
  int getRunningCount();
  bool isBackgroundPrepared() const { return m_backgroundPrepared; }
  void setBackgroundPrepared(bool on) { m_backgroundPrepared = on; }
  TObjectVector* getEffects();
  TWindowStack* getWindowStack() const { return m_stack; }
  int getPeriod() const { return m_period; }
  bool isTimerRunning() const;
  // The window goes: the timer stops and the effects let go of their components.
  void shutdown();
  void onTimer(void* parameter) override;

  // The picture under the effects, shared by every runner and held by the window stacks; replaced (empty) when
  // the rotation changed since it was made. Null when none was ever made.
  static CJepGraphics* getSharedOffscreenGraphics();
  static CJepGraphics* createSharedOffscreenGraphics(const TRectangle& bounds);
  // A holder (a window stack or a runner) takes one reference on the shared graphics, making it when missing, and
  // gives it back; the last give-back forgets it.
  static void holdSharedOffscreenGraphics(const TRectangle& bounds);
  static void releaseSharedOffscreenGraphics();
  static bool paintBackgroundWindow(TWindow* window);

 private:
  void prepareBackground();
  void record(int64_t t0, int64_t t1, int64_t t2);

  TObjectRef<TObjectVector> m_effects;
  TWindowStack* m_stack;
  TObjectRef<TTimer> m_timer;
  int m_period = 1;
  bool m_perEffectFlush = true;
  bool m_blocking = true;
  bool m_backgroundPrepared = false;
  bool m_holdsShared = false;
};
