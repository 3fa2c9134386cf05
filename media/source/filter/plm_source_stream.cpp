// The source filter's output pins: buffers, the streaming loop's fill, stream times and seeking.
#include "plm_source_filter.h"

#include <algorithm>

CPlmSourceStream::CPlmSourceStream(ObjectName objectName, HRESULT* result, CPlmSourceFilter* filter,
                                   LPCWSTR pinName, uint32_t track)
    : CSourceStream(objectName, result, filter, pinName),
      CSourceSeeking(objectName, static_cast<IPin*>(this), result, &m_cSharedState),
      m_pPlmFilter(filter),
      m_track(track) {
  // Until the filter gives the track's duration.
  m_rtDuration = m_rtStop = 600000000;
  m_rtStart = 0;
  m_dRateSeeking = 1.0;
}

CPlmSourceStream::~CPlmSourceStream() = default;

HRESULT CPlmSourceStream::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (object && IsEqualGUID(iid, IID_IMediaSeeking)) return CSourceSeeking::NonDelegatingQueryInterface(iid, object);
  return CSourceStream::NonDelegatingQueryInterface(iid, object);
}

void CPlmSourceStream::SetRtDuration(int32_t ms) {
  CAutoLock lock(&m_cSharedState);
  m_rtDuration = m_rtStop = static_cast<REFERENCE_TIME>(ms) * 10000;
}

HRESULT CPlmSourceStream::GetMediaType(CMediaType* type) {
  if (!type) return E_POINTER;
  CAutoLock lock(m_pFilter->pStateLock());
  type->InitMediaType();
  *type = m_type;
  return S_OK;
}

HRESULT CPlmSourceStream::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  if (!allocator || !request) return E_POINTER;
  CAutoLock lock(m_pFilter->pStateLock());
  ULONG size = m_type.GetSampleSize();
  if (size == 0 || size > 0x7FFFFFFF) return E_FAIL;
  request->cBuffers = 1;
  request->cbBuffer = static_cast<LONG>(size);
  ALLOCATOR_PROPERTIES actual{};
  HRESULT hr = allocator->SetProperties(request, &actual);
  if (FAILED(hr)) return hr;
  if (actual.cBuffers < 1 || actual.cbBuffer < request->cbBuffer) return E_FAIL;
  return S_OK;
}

HRESULT CPlmSourceStream::FillBuffer(IMediaSample* sample) {
  if (!sample || !m_pPlmFilter) return E_POINTER;
  CAutoLock lock(m_pFilter->pStateLock());
  PlmPlacement placed;
  HRESULT hr = m_pPlmFilter->FetchSample(m_track, sample, &placed);
  if (hr == kPlmEndOfTrack) return S_FALSE;
  if (FAILED(hr)) return hr;
  if (m_bDiscontinuity) {
    sample->SetDiscontinuity(TRUE);
    m_bDiscontinuity = 0;
  }
  sample->GetMediaTime(&m_rtMediaStart, &m_rtMediaEnd);
  REFERENCE_TIME start, end;
  {
    CAutoLock shared(&m_cSharedState);
    // Stream times count from where the track was positioned. A stream that starts before the
    // part its edit list plays starts that much before the part; a part shown later than that
    // position (after an empty edit) starts that much later. A jump to another part starts where
    // that part is shown.
    if (m_bFirstSample) {
      const REFERENCE_TIME first = std::min<REFERENCE_TIME>(placed.start - placed.partAt, 0) +
                                   std::max<REFERENCE_TIME>(placed.partAt - placed.since, 0);
      m_rtBase = placed.start - first;
      m_rtSampleTime = first;
    } else if (placed.jump) {
      m_rtSampleTime = placed.start - m_rtBase;
    }
    m_bFirstSample = false;
    REFERENCE_TIME duration = m_rtMediaEnd - m_rtMediaStart;
    m_rtSampleStart = start = m_rtSampleTime;
    m_rtSampleEnd = end = m_rtSampleTime + duration;
    m_rtSampleTime += duration;
    m_rtCurrentPosition += duration;
  }
  MarkPlayedPart(sample, placed);
  return sample->SetTime(&start, &end);
}

// What the decoders are to play of the sample. A picture wholly outside the played part is decoded
// (later pictures may refer to it) but not shown: preroll. A run of sound that is partly or
// wholly outside has its media times say which part of its decoded sound plays, in 100-ns units
// from its start; a run that plays whole has none.
void CPlmSourceStream::MarkPlayedPart(IMediaSample* sample, const PlmPlacement& placed) {
  if (IsEqualGUID(*m_type.Type(), MEDIATYPE_Video)) {
    sample->SetPreroll(placed.cut && placed.keepTo <= placed.keepFrom);
    return;
  }
  if (placed.cut) {
    LONGLONG from = placed.keepFrom, to = placed.keepTo;
    sample->SetMediaTime(&from, &to);
  } else {
    sample->SetMediaTime(nullptr, nullptr);
  }
}

HRESULT CPlmSourceStream::OnThreadCreate() {
  CAutoLock shared(&m_cSharedState);
  m_rtSampleTime = 0;
  m_bFirstSample = true;
  m_rtCurrentPosition = m_rtStart;
  return S_OK;
}

HRESULT CPlmSourceStream::OnThreadStartPlay() {
  REFERENCE_TIME start, stop;
  double rate;
  {
    CAutoLock shared(&m_cSharedState);
    m_bDiscontinuity = 1;
    start = m_rtStart;
    stop = m_rtStop;
    rate = m_dRateSeeking;
  }
  return DeliverNewSegment(start, stop, rate);
}

HRESULT CPlmSourceStream::ChangeStart() {
  {
    CAutoLock shared(&m_cSharedState);
    m_rtSampleTime = 0;
    m_bFirstSample = true;
    m_rtCurrentPosition = m_rtStart;
  }
  UpdateFromSeek();
  return S_OK;
}

HRESULT CPlmSourceStream::ChangeStop() {
  bool passed;
  {
    CAutoLock shared(&m_cSharedState);
    passed = m_rtCurrentPosition >= m_rtStop;
  }
  if (passed) UpdateFromSeek();
  return S_OK;
}

HRESULT CPlmSourceStream::SetRate(double rate) {
  if (rate <= 1.0) return E_INVALIDARG;
  {
    CAutoLock shared(&m_cSharedState);
    m_dRateSeeking = rate;
  }
  UpdateFromSeek();
  return S_OK;
}

// Restarts the streaming loop; runs outside both locks, since it waits for the thread.
HRESULT CPlmSourceStream::UpdateFromSeek() {
  if (!ThreadExists()) return S_OK;
  DeliverBeginFlush();
  Stop();
  // The thread is idle now: what it read during the flush is read again.
  m_pPlmFilter->RestartTrack(m_track);
  DeliverEndFlush();
  return CSourceStream::Run();
}
