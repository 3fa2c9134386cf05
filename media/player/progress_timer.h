// The player's progress timer: a periodic multimedia timer that calls the
// player once per period while it runs.
//
// Ticks run on the timer service's thread. A tick of a timer that was
// replaced or stopped is dropped (its id is no longer current); deletion
// returns only once no tick of the timer still runs (a tick may delete its
// own timer), so a deleted timer never calls into a freed player.
#pragma once
#include <atomic>
#include <cstdint>

#include "mmsystem.h"

class CProgressTimer {
 public:
  typedef void (*Callback)(void* context);

  CProgressTimer(uint32_t period, Callback callback, void* context);
  ~CProgressTimer();  // Stop first
  CProgressTimer(const CProgressTimer&) = delete;
  CProgressTimer& operator=(const CProgressTimer&) = delete;

  // A running timer is stopped first; a timer that cannot be made leaves
  // the id 0 with the running flag set, and no tick comes.
  void Start();
  void Stop();
  bool IsRunning() const { return m_bRunning; }

 private:
  static void TimerProc(UINT id, UINT msg, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

  std::atomic<UINT> m_uTimerId{0};
  uint32_t m_uPeriod;
  Callback m_pCallback;
  void* m_pContext;
  std::atomic<bool> m_bRunning{false};
  std::atomic<int> m_nInTick{0};  // ticks inside TimerProc now
};
