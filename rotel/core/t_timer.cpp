// Toolkit timer over a port timer slot.
#include "t_timer.h"

#include "main_window.h"

TTimer::TTimer(bool repaintAfterRun)
    : m_runnable(nullptr), m_running(false), m_repaintAfterRun(repaintAfterRun), m_parameter(nullptr) {
  createTimerSlot(&m_slot, &TTimer::slotCallback);
}

TTimer::~TTimer() {
  if (m_running) {
    resetTimer();
    m_runnable = nullptr;
  }
  destroyTimerSlot(&m_slot);
}

void TTimer::setTimer(int milliseconds, void* parameter) {
  m_parameter = parameter;
  // An armed slot keeps its schedule (the port answers -13); the timer counts as running either way.
  startTimerSlot(&m_slot, milliseconds == 0 ? 1 : milliseconds, this);
  m_running = true;
}

void TTimer::resetTimer() {
  stopTimerSlot(&m_slot);
  m_running = false;
}

void TTimer::slotCallback(TimerSlot*, void* argument) { _onTimer(static_cast<TTimer*>(argument)); }

void TTimer::_onTimer(TTimer* timer) {
  if (!timer || !timer->m_running) return;
  // The runnable may let go of the timer's last holder: the timer lives on until this firing is over.
  DispatchScope alive(timer);
  timer->m_running = false;
  if (timer->m_runnable) {
    bool repaint = timer->m_repaintAfterRun;
    timer->m_runnable->onTimer(timer->m_parameter);
    if (repaint) markMainWindowForRepaint();
  } else {
    timer->onTimer(timer->m_parameter);
  }
}

bool TTimer::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TObject::brokerFunction(name, arg1, arg2, result);
}
