// The player's worker thread and what it runs: streaming opens, reconnects
// of a streaming source, and the graph's events; and the player's answers
// to the events a source filter sends through the graph builder.
//
// The worker holds the player lock except while it waits. Its handle list
// is rebuilt after every wake, so it never waits on the event handle of a
// graph released meanwhile (a release also waits until the worker has left
// a wait that holds that handle).
#include "dshow_player.h"
#include "player_lock.h"

namespace {
constexpr DWORD kReconnectGraceMs = 5000;
constexpr int32_t kMaxReconnectFailures = 2;
}  // namespace

DWORD CDShowPlayer::WorkerEntry(LPVOID player) {
  if (!player) return 0;
  return static_cast<CDShowPlayer*>(player)->WorkerLoop();
}

DWORD CDShowPlayer::WorkerLoop() {
  PlayerLock lock(&m_lock);
  HANDLE handles[4];
  while (!m_bShuttingDown) {
    DWORD count = 3;
    handles[0] = m_hRefreshEvent;
    handles[1] = m_hOpenEvent;
    handles[2] = m_hReconnectEvent;
    if (m_pMediaEvent) {
      OAEVENT graphEvent = 0;
      m_pMediaEvent->GetEventHandle(&graphEvent);
      if (!graphEvent) break;
      handles[count++] = reinterpret_cast<HANDLE>(graphEvent);
    }
    m_uWorkerWaiting = 1;
    m_bWorkerWaitsOnGraph = count == 4;
    LeaveCriticalSection(&m_lock);
    DWORD woken = WaitForMultipleObjects(count, handles, FALSE, INFINITE);
    m_bWorkerWaitsOnGraph = false;
    EnterCriticalSection(&m_lock);
    m_uWorkerWaiting = 0;
    if (woken == WAIT_FAILED) break;
    if (m_bShuttingDown) break;
    switch (woken) {
      case WAIT_OBJECT_0 + 1:
        ResetEvent(m_hOpenEvent);
        if (m_pszSavedUrl) OpenMediaFileEx(m_pszSavedUrl);
        break;
      case WAIT_OBJECT_0 + 2:
        OnReconnectEvent(kReconnectGraceMs);
        break;
      case WAIT_OBJECT_0 + 3:
        OnDShowEvent();
        break;
      default:  // the refresh event: the list is rebuilt anyway
        break;
    }
  }
  return 0;
}

void CDShowPlayer::OnDShowEvent() {
  for (;;) {
    if (!m_pMediaEvent) return;
    LONG code = 0;
    intptr_t param1 = 0, param2 = 0;
    if (m_pMediaEvent->GetEvent(&code, &param1, &param2, 0) != S_OK) return;
    m_pMediaEvent->FreeEventParams(code, param1, param2);
    // The person closed the video window, or a stream of the graph failed (its
    // filter gave up: the picture or the sound ended early). The end of the
    // stream reaches the client through the progress timer instead.
    if (code == EC_USERABORT || code == EC_ERRORABORT) NotifyEvent(GMVX_EVENT_ERROR, 0, 0);
  }
}

int32_t CDShowPlayer::RequestReconnect(int32_t, int32_t) {
  uint32_t position = GetCurrentPosition();
  uint32_t duration = m_uDuration;
  if (duration >= 2000 && position >= duration - 2000) return -1;
  // A cancel left by an earlier seek, pause or stop is not this request's.
  ResetEvent(m_hReconnectCancelEvent);
  SetEvent(m_hReconnectEvent);
  return 0;
}

int32_t CDShowPlayer::OnFilterEvent(int32_t event, int32_t param1) {
  switch (event) {
    case 3:
      StopProgressTimer();
      m_bReconnectPending = true;
      break;
    case 4:
      if (m_pGraphBuilder && m_bStreaming && param1 > 0) NotifyEvent(GMVX_EVENT_BUFFERING, param1, 0);
      break;
    case 5:
      if (m_bResumeAfterSeek.exchange(false)) {
        PlayerLock lock(&m_lock);
        if (m_pMediaControl && SUCCEEDED(m_pMediaControl->Run())) m_eState = GMVX_STATE_PLAY;
      }
      StartProgressTimer();
      m_bReconnectPending = false;
      m_nLastTickTime = static_cast<uint32_t>(param1);
      break;
    default:
      break;
  }
  return 0;
}

void CDShowPlayer::OnReconnectEvent(DWORD grace) {
  if (grace > 0) {
    DWORD waited = WaitForSingleObject(m_hReconnectCancelEvent, grace);
    ResetEvent(m_hReconnectCancelEvent);
    if (waited == WAIT_OBJECT_0) return;
    if (!m_bStarted || m_eState != GMVX_STATE_PLAY || m_bSeekRequested) return;
  }
  ResetEvent(m_hReconnectEvent);
  if (m_nReconnectAttempts >= kMaxReconnectFailures) {
    NotifyEvent(GMVX_EVENT_ERROR, GMVX_ERR_RECONNECT_FAIL, 0);
    return;
  }
  uint32_t position = GetCurrentPosition();
  uint32_t restart = position < 1000 ? 0 : position - 1000;
  Stop();
  bool reopened = m_pGraphBuilder && m_pwszUrl && m_pGraphBuilder->MvxReopen(m_pwszUrl) == 0;
  bool played = false;
  if (reopened) {
    m_bReconnectPending = false;
    SetPosition(restart);
    played = Play() == GMVX_OK;
  }
  if (reopened && played) {
    m_nReconnectAttempts = 0;
  } else {
    ++m_nReconnectAttempts;
    SetEvent(m_hReconnectEvent);
  }
}
