// Playback control and seeking: Play, Pause, Resume, Stop, SetPosition and
// GetCurrentPosition, each over the graph builder for the system's own
// content and over the graph's IMediaSeeking for everything else.
// Positions are 32-bit milliseconds at the interface and 64-bit counts of
// 100 ns in the graph; the product is always taken in 64 bits.
#include "dshow_player.h"
#include "player_lock.h"

HRESULT CDShowPlayer::PreparePlay() {
  if (!m_pGraphBuilder) return E_FAIL;
  HRESULT hr = m_pGraphBuilder->MvxPlay();
  if (FAILED(hr)) return hr;
  return InitDShowInterfaces();
}

int32_t CDShowPlayer::Play() {
  if (m_bShuttingDown) return GMVX_FAIL;
  if (m_bStarted && m_eState == GMVX_STATE_PAUSE) return Resume();
  if (m_eState == GMVX_STATE_PLAY) return GMVX_OK;
  if (m_pGraphBuilder && FAILED(PreparePlay())) return GMVX_FAIL;
  m_bSeekRequested = false;
  if (!m_pMediaControl) return GMVX_FAIL;
  PlayerLock lock(&m_lock);
  if (!m_pMediaControl || FAILED(m_pMediaControl->Run())) return GMVX_FAIL;
  // A streaming source starts the timer itself when its buffering ends.
  if (!m_bStreaming) StartProgressTimer();
  m_eState = GMVX_STATE_PLAY;
  m_bPlayEndSent = false;
  m_bStarted = true;
  SetEvent(m_hRefreshEvent);
  return GMVX_OK;
}

int32_t CDShowPlayer::Pause() {
  if (m_bShuttingDown || !m_pMediaControl) return GMVX_FAIL;
  if (m_eState != GMVX_STATE_PLAY) return GMVX_OK;
  StopProgressTimer();
  if (m_pGraphBuilder) m_pGraphBuilder->MvxPause(0);
  HRESULT hr;
  {
    PlayerLock lock(&m_lock);
    hr = m_pMediaControl ? m_pMediaControl->Pause() : E_FAIL;
    m_eState = GMVX_STATE_PAUSE;
    SetEvent(m_hReconnectCancelEvent);
    if (m_pGraphBuilder) m_pGraphBuilder->MvxPause(1);
  }
  if (FAILED(hr)) return GMVX_FAIL;
  SetEvent(m_hRefreshEvent);
  return GMVX_OK;
}

int32_t CDShowPlayer::Resume() {
  if (m_bShuttingDown || !m_pMediaControl) return GMVX_FAIL;
  if (!m_bStarted) return Play();
  bool seekRequested = m_bSeekRequested;
  if (m_eState == GMVX_STATE_PLAY) return GMVX_OK;
  if (!seekRequested && m_bReconnectPending) {
    OnReconnectEvent(0);
    return GMVX_OK;
  }
  if (m_pGraphBuilder && FAILED(m_pGraphBuilder->MvxResume(m_pMediaSeeking, seekRequested ? 1 : 0))) {
    if (seekRequested) return GMVX_FAIL;
    OnReconnectEvent(0);
    return GMVX_OK;
  }
  m_bSeekRequested = false;
  if (m_bStreaming && seekRequested) {
    // The graph runs again when the source reports the end of its buffering.
    m_bResumeAfterSeek = true;
    m_bPlayEndSent = false;
    SetEvent(m_hRefreshEvent);
    return GMVX_OK;
  }
  PlayerLock lock(&m_lock);
  if (!m_pMediaControl || FAILED(m_pMediaControl->Run())) return GMVX_FAIL;
  StartProgressTimer();
  m_eState = GMVX_STATE_PLAY;
  m_bPlayEndSent = false;
  SetEvent(m_hRefreshEvent);
  return GMVX_OK;
}

int32_t CDShowPlayer::Stop() { return StopPlayback(true); }

int32_t CDShowPlayer::StopPlayback(bool cancelOpen) {
  if (m_bShuttingDown) return GMVX_FAIL;
  if (cancelOpen) CancelOpenWait();
  StopProgressTimer();
  int32_t state = m_eState;
  if (state == GMVX_STATE_OPENING || state == GMVX_STATE_OPEN) {
    if (m_pGraphBuilder && m_bStreaming) {
      m_pGraphBuilder->MvxStop();
      m_pGraphBuilder->MvxStopDone();
      m_eState = GMVX_STATE_STOP;
      SetEvent(m_hReconnectCancelEvent);
    }
    return GMVX_OK;
  }
  if (state != GMVX_STATE_PLAY && state != GMVX_STATE_PAUSE) return GMVX_OK;
  if (m_pGraphBuilder) m_pGraphBuilder->MvxStop();
  HRESULT hr = S_OK;
  {
    PlayerLock lock(&m_lock);
    if (m_pMediaControl) hr = m_pMediaControl->Stop();
    m_bStarted = false;
    m_eState = GMVX_STATE_STOP;
    SetEvent(m_hReconnectCancelEvent);
  }
  if (m_pGraphBuilder) m_pGraphBuilder->MvxStopDone();
  if (FAILED(hr)) return GMVX_FAIL;
  if (!m_bStreaming) SetPosition(0);  // rewind
  m_nLastTickTime = 0;
  SetEvent(m_hRefreshEvent);
  return GMVX_OK;
}

int32_t CDShowPlayer::SetPosition(uint32_t ms) {
  if (m_bShuttingDown) return GMVX_FAIL;
  if (m_bStarted && IsSeekable() == 0) return GMVX_FAIL;
  if (m_bReconnectPending) return GMVX_FAIL;
  bool pausedHere = false;
  if (m_bStarted && m_bStreaming && m_eState != GMVX_STATE_PAUSE) {
    int32_t paused = Pause();
    if (paused != GMVX_OK) return paused;
    pausedHere = true;
  }
  uint32_t duration = m_uDuration;
  if (duration == 0)
    ms = 0;
  else if (duration >= 1000 && ms > duration - 1000)
    ms = duration - 1000;
  m_bSeekRequested = true;
  int32_t result = GMVX_FAIL;
  if (m_pGraphBuilder) {
    SetEvent(m_hReconnectCancelEvent);
    result = m_pGraphBuilder->MvxSetPosition(ms);
    // Only a source that gave the seek up within its stream is opened again, and once per seek:
    // the reopen's own stop and seek do not reopen again. Any other failure is the caller's.
    if (result == GMVX_FAIL && m_pGraphBuilder->SeekAborted() && !m_bReopeningForSeek.exchange(true)) {
      OnReconnectEvent(0);
      m_bReopeningForSeek = false;
      return GMVX_OK;
    }
  } else if (m_pMediaSeeking) {
    PlayerLock lock(&m_lock);
    LONGLONG position = static_cast<LONGLONG>(ms) * MILLISECONDS;
    if (m_pMediaSeeking &&
        SUCCEEDED(m_pMediaSeeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                                AM_SEEKING_NoPositioning)))
      result = GMVX_OK;
  }
  m_nLastTickTime = ms / 1000 * 1000;
  if (pausedHere) result = Resume();
  return result;
}

uint32_t CDShowPlayer::GetCurrentPosition() {
  if (m_bShuttingDown) return 0;
  if (m_pGraphBuilder) return m_pGraphBuilder->MvxGetPosition();
  if (!m_pMediaSeeking) return 0;
  PlayerLock lock(&m_lock);
  LONGLONG current = 0;
  if (!m_pMediaSeeking || FAILED(m_pMediaSeeking->GetPositions(&current, nullptr)) || current < 0) return 0;
  return static_cast<uint32_t>(current / MILLISECONDS);
}
