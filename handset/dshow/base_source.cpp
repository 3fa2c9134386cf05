// Base classes: pushing sources (CSource, CSourceStream) and their seeking.
#include <cstring>
#include <new>

#include "streams.h"

// ---- CSource ----

CSource::CSource(ObjectName name, IUnknown* outer, REFCLSID clsid, HRESULT* result)
    : CBaseFilter(name, outer, &m_cStateLock, clsid, result) {}

CSource::~CSource() {
  // Each pin takes itself out of the array as it goes.
  while (m_iPins > 0) delete m_paStreams[m_iPins - 1];
  // Runs once every pin's destructor has called RemovePin and brought m_iPins to 0; any slots past
  // the count are never read.
  delete[] m_paStreams;
}

int CSource::GetPinCount() {
  CAutoLock lock(&m_cStateLock);
  return m_iPins;
}

// Reads under the same lock that AddPin and RemovePin take. An index outside 0..m_iPins-1 gives
// null, and the pointer is returned without a reference added.
CBasePin* CSource::GetPin(int n) {
  CAutoLock lock(&m_cStateLock);
  return n >= 0 && n < m_iPins ? m_paStreams[n] : nullptr;
}

HRESULT CSource::FindPin(LPCWSTR id, IPin** pin) { return CBaseFilter::FindPin(id, pin); }

// Grows the array by one slot per call. With 2 pins, a 3-slot array is made, slots 0 and 1 are
// copied, the new pin goes in slot 2 and the count becomes 3. On allocation failure the old array
// and count stay as they were, and the pin version is bumped only on success.
HRESULT CSource::AddPin(CSourceStream* pin) {
  CAutoLock lock(&m_cStateLock);
  auto** grown = new (std::nothrow) CSourceStream*[m_iPins + 1];
  if (!grown) return E_OUTOFMEMORY;
  for (int i = 0; i < m_iPins; ++i) grown[i] = m_paStreams[i];
  grown[m_iPins++] = pin;
  delete[] m_paStreams;
  m_paStreams = grown;
  IncrementPinVersion();
  return S_OK;
}

// Closes the gap by shifting later pins down: removing B from [A, B, C] leaves [A, C] with a count
// of 2, and the array keeps its size. Returns S_FALSE when the pin is not in the array.
HRESULT CSource::RemovePin(CSourceStream* pin) {
  CAutoLock lock(&m_cStateLock);
  for (int i = 0; i < m_iPins; ++i) {
    if (m_paStreams[i] != pin) continue;
    for (int j = i + 1; j < m_iPins; ++j) m_paStreams[j - 1] = m_paStreams[j];
    --m_iPins;
    IncrementPinVersion();
    return S_OK;
  }
  return S_FALSE;
}

// The state changes under the filter lock, which is released before the pins are deactivated, so
// their waits for streaming threads happen without it. A second Stop returns S_OK at once.
HRESULT CSource::Stop() {
  {
    CAutoLock lock(m_pLock);
    if (m_State == State_Stopped) return S_OK;
    m_State = State_Stopped;
  }
  HRESULT result = S_OK;
  for (int i = 0, n = GetPinCount(); i < n; ++i) {
    CBasePin* pin = GetPin(i);
    if (pin && pin->IsConnected()) {
      HRESULT hr = pin->Inactive();
      // The first failure is kept, yet every later connected pin is still deactivated.
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
  }
  return result;
}

// Only a move from Stopped starts the pins; going from Running to Paused changes the state alone.
HRESULT CSource::Pause() {
  bool starting;
  {
    CAutoLock lock(m_pLock);
    starting = m_State == State_Stopped;
    m_State = State_Paused;
  }
  if (!starting) return S_OK;
  for (int i = 0, n = GetPinCount(); i < n; ++i) {
    CBasePin* pin = GetPin(i);
    if (pin && pin->IsConnected()) {
      HRESULT hr = pin->Active();
      if (FAILED(hr)) {
        // Undoes the partial start: the state is now Paused, so Stop deactivates every connected
        // pin, including those already started, and the activation error is returned.
        Stop();
        return hr;
      }
    }
  }
  return S_OK;
}

// ---- CSourceStream ----

CSourceStream::CSourceStream(ObjectName objectName, HRESULT* result, CSource* filter, LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, filter ? filter->pStateLock() : nullptr, result, pinName),
      m_pFilter(filter) {
  if (!filter) return;
  HRESULT hr = filter->AddPin(this);
  if (result && FAILED(hr)) *result = hr;
}

CSourceStream::~CSourceStream() {
  // A thread still running (the filter released while not stopped) is ended first.
  if (ThreadExists()) {
    // Decommitting makes a thread blocked in GetDeliveryBuffer fail there, so
    // DoBufferProcessingLoop returns and the thread can take the requests that follow.
    if (m_pAllocator) m_pAllocator->Decommit();
    Stop();
    Exit();
    Close();
  }
  if (m_pFilter) m_pFilter->RemovePin(this);
}

HRESULT CSourceStream::GetMediaType(CMediaType*) { return E_UNEXPECTED; }

HRESULT CSourceStream::GetMediaType(int position, CMediaType* type) {
  if (!type) return E_POINTER;
  if (position < 0) return E_INVALIDARG;
  // A single type only: position 0 is the pin's type, and position 1 or higher ends the list.
  if (position > 0) return VFW_S_NO_MORE_ITEMS;
  return GetMediaType(type);
}

HRESULT CSourceStream::CheckMediaType(const CMediaType* type) {
  if (!type) return E_POINTER;
  CMediaType mine;
  if (FAILED(GetMediaType(&mine))) return E_FAIL;
  return mine == *type ? S_OK : E_FAIL;
}

HRESULT CSourceStream::QueryId(LPWSTR* id) { return CBasePin::QueryId(id); }

HRESULT CSourceStream::Active() {
  // An active filter whose pin already has its thread needs nothing more.
  if (m_pFilter->IsActive() && ThreadExists()) return S_OK;
  if (!IsConnected()) return S_OK;
  HRESULT hr = CBaseOutputPin::Active();
  if (FAILED(hr)) return hr;
  if (ThreadExists()) return S_OK;  // a restart before the old thread was ended
  if (!Create()) return E_FAIL;
  // The thread's reply to the init request is OnThreadCreate's result; on failure the thread is
  // ended before the error is returned.
  hr = Init();
  if (FAILED(hr)) {
    Exit();
    Close();
    return hr;
  }
  return Pause();
}

HRESULT CSourceStream::Inactive() {
  if (!IsConnected()) return S_OK;
  // Frees a thread blocked in GetBuffer before it is told to stop.
  HRESULT hr = CBaseOutputPin::Inactive();
  if (ThreadExists()) {
    // The order follows ThreadProc, which leaves the buffer loop on a stop but its own loop only
    // on an exit. The base class's result is returned even when ending the thread succeeds.
    Stop();
    Exit();
    Close();
  }
  return hr;
}

BOOL CSourceStream::CheckRequest(Command* command) {
  DWORD c = 0;
  BOOL got = CAMThread::CheckRequest(&c);
  if (got && command) *command = static_cast<Command>(c);
  return got;
}

DWORD CSourceStream::ThreadProc() {
  Command command;
  do {
    command = GetRequest();
    if (command != CMD_INIT) Reply(static_cast<DWORD>(E_UNEXPECTED));
  } while (command != CMD_INIT);
  HRESULT hr = OnThreadCreate();
  if (FAILED(hr)) {
    OnThreadDestroy();
    Reply(static_cast<DWORD>(hr));
    // Still answers until told to exit, so the caller's Exit does not wait forever.
    do {
      command = GetRequest();
      Reply(static_cast<DWORD>(command == CMD_EXIT ? S_OK : E_UNEXPECTED));
    } while (command != CMD_EXIT);
    return 1;
  }
  Reply(S_OK);
  do {
    command = GetRequest();
    switch (command) {
      case CMD_RUN:
      case CMD_PAUSE:
        // The reply goes out before streaming, so the caller is not held while buffers flow. The
        // loop comes back here at a stop, an exit, the end of the stream or an error, and its
        // return value is not used.
        Reply(S_OK);
        DoBufferProcessingLoop();
        break;
      case CMD_EXIT:
      case CMD_STOP:
        // Stop and exit get their reply only from this switch, since the buffer loop answers
        // neither.
        Reply(S_OK);
        break;
      default:
        Reply(static_cast<DWORD>(E_NOTIMPL));
        break;
    }
  } while (command != CMD_EXIT);
  OnThreadDestroy();
  return 0;
}

HRESULT CSourceStream::DoBufferProcessingLoop() {
  // Runs on every entry, so each run or pause that restarts streaming starts a new segment.
  OnThreadStartPlay();
  Command command;
  do {
    while (!CheckRequest(&command)) {
      IMediaSample* sample = nullptr;
      HRESULT hr = GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
      if (FAILED(hr)) return S_OK;  // decommitted: the stop command follows
      // FillBuffer's answer picks the branch. S_OK delivers the sample, S_FALSE sends end of
      // stream, and any other value is raised as EC_ERRORABORT before end of stream is sent. Each
      // branch releases the sample.
      hr = FillBuffer(sample);
      if (hr == S_OK) {
        hr = Deliver(sample);
        sample->Release();
        if (hr != S_OK) return S_OK;  // downstream flushing or stopping
      } else if (hr == S_FALSE) {
        sample->Release();
        DeliverEndOfStream();
        return S_OK;
      } else {
        sample->Release();
        m_pFilter->NotifyEvent(EC_ERRORABORT, hr, 0);
        DeliverEndOfStream();
        return hr;
      }
    }
    // Run and pause while streaming need nothing more.
    if (command == CMD_RUN || command == CMD_PAUSE) {
      Reply(S_OK);
    } else if (command != CMD_STOP && command != CMD_EXIT) {
      Reply(static_cast<DWORD>(E_UNEXPECTED));
    }
  } while (command != CMD_STOP && command != CMD_EXIT);
  // S_FALSE means a stop or an exit ended the loop; the other returns mean the stream ended on its
  // own.
  return S_FALSE;
}

// ---- CSourceSeeking ----

CSourceSeeking::CSourceSeeking(ObjectName name, IUnknown* outer, HRESULT* result, CCritSec* lock)
    : CUnknown(name, outer),
      m_rtDuration(0),
      m_rtStart(0),
      m_rtStop(0),
      m_dRateSeeking(1.0),
      m_dwSeekingCaps(AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanSeekForwards | AM_SEEKING_CanSeekBackwards |
                      AM_SEEKING_CanGetStopPos | AM_SEEKING_CanGetDuration),
      m_pLock(lock) {
  // Construction cannot fail, and result is written only when given. Start, stop and duration all
  // begin at 0 until a derived class sets them.
  if (result) *result = S_OK;
}

HRESULT CSourceSeeking::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (object && IsEqualGUID(iid, IID_IMediaSeeking)) return GetInterface(static_cast<IMediaSeeking*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CSourceSeeking::GetCapabilities(DWORD* caps) {
  if (!caps) return E_POINTER;
  *caps = m_dwSeekingCaps;
  return S_OK;
}

HRESULT CSourceSeeking::CheckCapabilities(DWORD* caps) {
  if (!caps) return E_POINTER;
  DWORD asked = *caps;
  *caps &= m_dwSeekingCaps;
  if (*caps == asked) return S_OK;
  // Only the requested bits that are supported are kept. Asking CanSeekAbsolute and
  // CanGetCurrentPos leaves CanSeekAbsolute and gives S_FALSE; asking CanGetCurrentPos alone
  // leaves 0 and gives E_FAIL.
  return *caps ? S_FALSE : E_FAIL;
}

HRESULT CSourceSeeking::IsFormatSupported(const GUID* format) {
  if (!format) return E_POINTER;
  return IsEqualGUID(*format, TIME_FORMAT_MEDIA_TIME) ? S_OK : S_FALSE;
}

HRESULT CSourceSeeking::QueryPreferredFormat(GUID* format) {
  if (!format) return E_POINTER;
  *format = TIME_FORMAT_MEDIA_TIME;
  return S_OK;
}

HRESULT CSourceSeeking::GetTimeFormat(GUID* format) { return QueryPreferredFormat(format); }

HRESULT CSourceSeeking::IsUsingTimeFormat(const GUID* format) { return IsFormatSupported(format); }

HRESULT CSourceSeeking::SetTimeFormat(const GUID* format) {
  if (!format) return E_POINTER;
  return IsEqualGUID(*format, TIME_FORMAT_MEDIA_TIME) ? S_OK : E_INVALIDARG;
}

HRESULT CSourceSeeking::GetDuration(LONGLONG* duration) {
  if (!duration) return E_POINTER;
  CAutoLock lock(m_pLock);
  *duration = m_rtDuration;
  return S_OK;
}

HRESULT CSourceSeeking::GetStopPosition(LONGLONG* stop) {
  if (!stop) return E_POINTER;
  CAutoLock lock(m_pLock);
  *stop = m_rtStop;
  return S_OK;
}

HRESULT CSourceSeeking::GetCurrentPosition(LONGLONG*) { return E_NOTIMPL; }

HRESULT CSourceSeeking::ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                                          const GUID* sourceFormat) {
  if (!target) return E_POINTER;
  bool targetOk = !targetFormat || IsEqualGUID(*targetFormat, TIME_FORMAT_MEDIA_TIME);
  bool sourceOk = !sourceFormat || IsEqualGUID(*sourceFormat, TIME_FORMAT_MEDIA_TIME);
  // A null format stands for media time, and with both sides in media time the value is copied
  // unchanged.
  if (!targetOk || !sourceOk) return E_INVALIDARG;
  *target = source;
  return S_OK;
}

HRESULT CSourceSeeking::SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) {
  DWORD currentHow = currentFlags & AM_SEEKING_PositioningBitsMask;
  DWORD stopHow = stopFlags & AM_SEEKING_PositioningBitsMask;
  if ((currentHow && !current) || (stopHow && !stop)) return E_POINTER;
  bool startChanged = false, stopChanged = false;
  {
    CAutoLock lock(m_pLock);
    if (currentHow == AM_SEEKING_AbsolutePositioning) {
      m_rtStart = *current;
      startChanged = true;
    } else if (currentHow == AM_SEEKING_RelativePositioning) {
      m_rtStart += *current;
      startChanged = true;
    } else if (currentHow) {
      return E_INVALIDARG;
    }
    // Applied even when the start is unchanged: a start of 2 s moved by a relative -5 s becomes 0,
    // not -3 s.
    if (m_rtStart < 0) m_rtStart = 0;
    if (stopHow == AM_SEEKING_AbsolutePositioning) {
      m_rtStop = *stop;
      stopChanged = true;
    } else if (stopHow == AM_SEEKING_RelativePositioning) {
      m_rtStop += *stop;
      stopChanged = true;
    } else if (stopHow == AM_SEEKING_IncrementalPositioning) {
      // Incremental positioning measures from the new start: a start of 10 s plus 3 s gives a stop
      // of 13 s. Other stop modes are ignored without an error, and the stop is not held to the
      // duration.
      m_rtStop = m_rtStart + *stop;
      stopChanged = true;
    }
  }
  HRESULT hr = S_OK;
  // The callbacks run after the lock is released, start before stop. A failing ChangeStart skips
  // ChangeStop, but both values are already stored.
  if (startChanged) hr = ChangeStart();
  if (SUCCEEDED(hr) && stopChanged) hr = ChangeStop();
  return hr;
}

HRESULT CSourceSeeking::GetPositions(LONGLONG* current, LONGLONG* stop) {
  CAutoLock lock(m_pLock);
  if (current) *current = m_rtStart;
  if (stop) *stop = m_rtStop;
  return S_OK;
}

HRESULT CSourceSeeking::GetAvailable(LONGLONG* earliest, LONGLONG* latest) {
  CAutoLock lock(m_pLock);
  if (earliest) *earliest = 0;
  if (latest) *latest = m_rtDuration;
  return S_OK;
}

HRESULT CSourceSeeking::SetRate(double rate) {
  // Zero and negative rates are refused; an accepted rate stays stored even if ChangeRate fails.
  if (rate <= 0) return E_INVALIDARG;
  {
    CAutoLock lock(m_pLock);
    m_dRateSeeking = rate;
  }
  return ChangeRate();
}

HRESULT CSourceSeeking::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  CAutoLock lock(m_pLock);
  *rate = m_dRateSeeking;
  return S_OK;
}

HRESULT CSourceSeeking::GetPreroll(LONGLONG* preroll) {
  if (!preroll) return E_POINTER;
  *preroll = 0;
  return S_OK;
}
