// The progress timer over the multimedia timer service, and the player's
// playing-time count that it drives.
#include "progress_timer.h"

#include "ce_time.h"
#include "dshow_player.h"

namespace {
// The timer whose tick this thread is running, if any.
thread_local CProgressTimer* t_ticking = nullptr;
}  // namespace

CProgressTimer::CProgressTimer(uint32_t period, Callback callback, void* context)
    : m_uPeriod(period), m_pCallback(callback), m_pContext(context) {}

CProgressTimer::~CProgressTimer() {
  Stop();
  if (t_ticking == this) {
    // Deleted from inside its own tick: the tick must not touch it again.
    t_ticking = nullptr;
    return;
  }
  // A tick that stopped its own timer is not waited for by the service:
  // wait it out here.
  while (m_nInTick > 0) Sleep(1);
}

void CProgressTimer::Start() {
  if (m_bRunning) Stop();
  m_uTimerId = timeSetEvent(m_uPeriod, 1, TimerProc, reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
  m_bRunning = true;
}

void CProgressTimer::Stop() {
  // Whoever takes the id kills it: a tick's own stop and a client's stop may meet.
  UINT id = m_uTimerId.exchange(0);
  if (id != 0) timeKillEvent(id);
  m_bRunning = false;
}

void CProgressTimer::TimerProc(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* timer = reinterpret_cast<CProgressTimer*>(user);
  if (!timer) return;
  ++timer->m_nInTick;
  if (id == timer->m_uTimerId && timer->m_pCallback) {
    t_ticking = timer;
    timer->m_pCallback(timer->m_pContext);
    if (t_ticking != timer) return;  // deleted by its own tick
    t_ticking = nullptr;
  }
  --timer->m_nInTick;
}

void CDShowPlayer::ProgressTick(void* player) { static_cast<CDShowPlayer*>(player)->OnProgressTimer(); }

void CDShowPlayer::StartProgressTimer() {
  CProgressTimer* timer = m_pProgressTimer;
  if (timer && !timer->IsRunning()) timer->Start();
}

void CDShowPlayer::StopProgressTimer() {
  CProgressTimer* timer = m_pProgressTimer;
  if (timer && timer->IsRunning()) timer->Stop();
}

void CDShowPlayer::OnProgressTimer() {
  CProgressTimer* timer = m_pProgressTimer;
  if (!timer || !timer->IsRunning() || m_eState != GMVX_STATE_PLAY) return;
  uint32_t played = m_nLastTickTime += 1000;
  uint32_t duration = m_uDuration;
  if (duration > 0 && played > duration)
    NotifyPlayEnd();
  else
    NotifyEvent(GMVX_EVENT_PLAY_TIME, static_cast<int32_t>(played), 0);
}

int32_t CDShowPlayer::NotifyPlayEnd() {
  if (m_bPlayEndSent.exchange(true)) return -1;
  StopProgressTimer();
  return NotifyEvent(GMVX_EVENT_PLAY_END, 0, 0);
}
