// Toolkit timers: one-shot timers that run on the main thread and call the runnable set on them.
#pragma once
#include "object.h"
#include "timer_slot.h"

// What a timer calls when it fires.
class ITimer {
 public:
  virtual ~ITimer() = default;
  virtual void onTimer(void* parameter) { (void)parameter; }
};

class TTimer : public TObject, public ITimer {
 public:
  explicit TTimer(bool repaintAfterRun = true);
  ~TTimer() override;
  TTimer(const TTimer&) = delete;  // two timers over one port slot would fire each other's runnables
  TTimer& operator=(const TTimer&) = delete;

  // Arms the timer for one firing after `milliseconds` (0 counts as 1) with `parameter` for the runnable. While it
  // is armed already the schedule stays, and only the parameter is replaced.
  void setTimer(int milliseconds, void* parameter);
  void resetTimer();
  // The object called when the timer fires, not counted; null calls the timer's own onTimer.
  void setRunnable(ITimer* runnable) { m_runnable = runnable; }
  bool isRunning() const { return m_running; }
  bool brokerFunction(TString name, void* arg1, void* arg2, void* result) override;

  // The firing step, called by the port with the timer.
  static void _onTimer(TTimer* timer);

 private:
  static void slotCallback(TimerSlot* slot, void* argument);

  ITimer* m_runnable;
  bool m_running;
  bool m_repaintAfterRun;
  void* m_parameter;
  TimerSlot m_slot;
};
