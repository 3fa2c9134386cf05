// Base classes: the one-in, one-out transform filter and its two pins.
#include <new>

#include "streams.h"

// ---- CTransformInputPin ----

CTransformInputPin::CTransformInputPin(ObjectName objectName, CTransformFilter* filter, HRESULT* result,
                                       LPCWSTR pinName)
    : CBaseInputPin(objectName, filter, &filter->m_csFilter, result, pinName), m_pTransformFilter(filter) {}

HRESULT CTransformInputPin::CheckConnect(IPin* pin) {
  // The filter's hook runs first and can refuse the peer before the base class checks it.
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CheckConnect(pin);
}

HRESULT CTransformInputPin::BreakConnect() {
  // The filter is told first and its result is ignored; the base class's result is returned.
  m_pTransformFilter->BreakConnect(PINDIR_INPUT);
  return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* receivePin) {
  // A filter that refuses the connection keeps the base class from completing it.
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, receivePin);
  if (FAILED(hr)) return hr;
  return CBaseInputPin::CompleteConnect(receivePin);
}

HRESULT CTransformInputPin::CheckMediaType(const CMediaType* type) {
  HRESULT hr = m_pTransformFilter->CheckInputType(type);
  // Anything but S_OK from CheckInputType refuses the type, S_FALSE included.
  if (hr != S_OK) return hr;
  CTransformOutputPin* out = m_pTransformFilter->m_pOutput;
  // With the output already connected, the new input type must also transform to the output's
  // current type.
  if (out && out->IsConnected()) return m_pTransformFilter->CheckTransform(type, &out->CurrentMediaType());
  return S_OK;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CBasePin::SetMediaType(type);
  if (FAILED(hr)) return hr;
  // The pin stores the type first, and the filter is told of it afterwards.
  return m_pTransformFilter->SetMediaType(PINDIR_INPUT, type);
}

HRESULT CTransformInputPin::Receive(IMediaSample* sample) {
  // m_csReceive keeps Receive from overlapping Stop's teardown and Pause's StartStreaming. A base
  // result other than S_OK goes back without a transform.
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CBaseInputPin::Receive(sample);
  if (hr != S_OK) return hr;
  return m_pTransformFilter->Receive(sample);
}

HRESULT CTransformInputPin::EndOfStream() {
  CAutoLock lock(&m_pTransformFilter->m_csReceive);
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  return m_pTransformFilter->EndOfStream();
}

HRESULT CTransformInputPin::BeginFlush() {
  // Takes the filter lock rather than the receive lock, so a flush can begin while a Receive is in
  // progress. The base class's result is ignored.
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  CBaseInputPin::BeginFlush();
  return m_pTransformFilter->BeginFlush();
}

HRESULT CTransformInputPin::EndFlush() {
  CAutoLock lock(&m_pTransformFilter->m_csFilter);
  if (!IsConnected()) return VFW_E_NOT_CONNECTED;
  // Downstream finishes flushing before this pin leaves its flushing state, the reverse of
  // BeginFlush's order.
  HRESULT hr = m_pTransformFilter->EndFlush();
  CBaseInputPin::EndFlush();
  return hr;
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  CBasePin::NewSegment(start, stop, rate);
  return m_pTransformFilter->NewSegment(start, stop, rate);
}

HRESULT CTransformInputPin::QueryId(LPWSTR* id) { return CBasePin::QueryId(id); }

// ---- CTransformOutputPin ----

CTransformOutputPin::CTransformOutputPin(ObjectName objectName, CTransformFilter* filter, HRESULT* result,
                                         LPCWSTR pinName)
    : CBaseOutputPin(objectName, filter, &filter->m_csFilter, result, pinName), m_pTransformFilter(filter) {}

HRESULT CTransformOutputPin::CheckConnect(IPin* pin) {
  CTransformInputPin* in = m_pTransformFilter->m_pInput;
  // The output connects only after the input.
  if (!in || !in->IsConnected()) return E_UNEXPECTED;
  HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CheckConnect(pin);
}

HRESULT CTransformOutputPin::BreakConnect() {
  m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
  return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* receivePin) {
  HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, receivePin);
  if (FAILED(hr)) return hr;
  return CBaseOutputPin::CompleteConnect(receivePin);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* type) {
  CTransformInputPin* in = m_pTransformFilter->m_pInput;
  if (!in || !in->IsConnected()) return E_INVALIDARG;
  // The output type is judged against the input's current type.
  return m_pTransformFilter->CheckTransform(&in->CurrentMediaType(), type);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* type) {
  HRESULT hr = CBasePin::SetMediaType(type);
  if (FAILED(hr)) return hr;
  return m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, type);
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* type) {
  CTransformInputPin* in = m_pTransformFilter->m_pInput;
  if (!in || !in->IsConnected()) return E_UNEXPECTED;
  return m_pTransformFilter->GetMediaType(position, type);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) {
  return m_pTransformFilter->DecideBufferSize(allocator, request);
}

HRESULT CTransformOutputPin::QueryId(LPWSTR* id) { return CBasePin::QueryId(id); }

// ---- CTransformFilter ----

CTransformFilter::CTransformFilter(ObjectName name, IUnknown* outer, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid) {}

CTransformFilter::~CTransformFilter() {
  delete m_pInput;
  delete m_pOutput;
}

// Both pins are made on the first call, under the filter lock. If either fails, both are deleted
// and null is returned, so a later call tries again. Index 0 is the input and 1 the output.
CBasePin* CTransformFilter::GetPin(int n) {
  CAutoLock lock(&m_csFilter);
  if (!m_pInput) {
    HRESULT hr = S_OK;
    m_pInput = new (std::nothrow) CTransformInputPin("Transform input pin", this, &hr, u"XForm In");
    if (!m_pInput || FAILED(hr)) {
      delete m_pInput;
      m_pInput = nullptr;
      return nullptr;
    }
    m_pOutput = new (std::nothrow) CTransformOutputPin("Transform output pin", this, &hr, u"XForm Out");
    if (!m_pOutput || FAILED(hr)) {
      delete m_pInput;
      delete m_pOutput;
      m_pInput = nullptr;
      m_pOutput = nullptr;
      return nullptr;
    }
  }
  if (n == 0) return m_pInput;
  if (n == 1) return m_pOutput;
  return nullptr;
}

HRESULT CTransformFilter::FindPin(LPCWSTR id, IPin** pin) {
  // Makes the pins exist before the base class searches them.
  GetPin(0);
  return CBaseFilter::FindPin(id, pin);
}

HRESULT CTransformFilter::Stop() {
  CAutoLock lock(&m_csFilter);
  if (m_State == State_Stopped) return S_OK;
  // Without both pins connected nothing streams, so only the state changes.
  if (!m_pInput || !m_pInput->IsConnected() || !m_pOutput->IsConnected()) {
    m_State = State_Stopped;
    m_bEOSDelivered = FALSE;
    return S_OK;
  }
  // The input's allocator goes first, freeing an upstream thread waiting for
  // a buffer; then a running Receive is waited for.
  m_pInput->Inactive();
  // Held while the output is deactivated and StopStreaming runs, so neither overlaps a Transform.
  CAutoLock receive(&m_csReceive);
  m_pOutput->Inactive();
  HRESULT hr = StopStreaming();
  m_State = State_Stopped;
  // Cleared so that a later Pause with an unconnected input can send end of stream again.
  m_bEOSDelivered = FALSE;
  return hr;
}

HRESULT CTransformFilter::Pause() {
  CAutoLock lock(&m_csFilter);
  if (m_State == State_Paused) return S_OK;
  if (!m_pInput || !m_pInput->IsConnected()) {
    // With no input, downstream gets one end of stream between stops, and m_bEOSDelivered keeps it
    // from repeating.
    if (m_pOutput && m_pOutput->IsConnected() && !m_bEOSDelivered) {
      m_pOutput->DeliverEndOfStream();
      m_bEOSDelivered = TRUE;
    }
    m_State = State_Paused;
    return S_OK;
  }
  if (!m_pOutput->IsConnected()) {
    m_State = State_Paused;
    return S_OK;
  }
  // StartStreaming runs only when leaving Stopped, not when going from Running to Paused. Its
  // failure leaves the state unchanged.
  if (m_State == State_Stopped) {
    CAutoLock receive(&m_csReceive);
    HRESULT hr = StartStreaming();
    if (FAILED(hr)) return hr;
  }
  return CBaseFilter::Pause();
}

HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* in, IMediaSample** out) {
  *out = nullptr;
  HRESULT hr = m_pOutput->GetDeliveryBuffer(out, nullptr, nullptr, 0);
  if (FAILED(hr)) return hr;
  IMediaSample* o = *out;
  REFERENCE_TIME start = 0, end = 0;
  // Times and media times are copied only when the input has them.
  if (SUCCEEDED(in->GetTime(&start, &end))) o->SetTime(&start, &end);
  LONGLONG mstart = 0, mend = 0;
  if (SUCCEEDED(in->GetMediaTime(&mstart, &mend))) o->SetMediaTime(&mstart, &mend);
  o->SetSyncPoint(in->IsSyncPoint() == S_OK);
  o->SetPreroll(in->IsPreroll() == S_OK);
  // A skipped predecessor makes this sample a discontinuity: if sample 5 was skipped, sample 6
  // goes out marked.
  o->SetDiscontinuity(m_bSampleSkipped || in->IsDiscontinuity() == S_OK);
  m_bSampleSkipped = FALSE;
  return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample) {
  // With no output connected, samples are dropped and the upstream pin is told all is well.
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  IMediaSample* out = nullptr;
  HRESULT hr = InitializeOutputSample(sample, &out);
  if (FAILED(hr)) return hr;
  hr = Transform(sample, out);
  if (hr == S_OK) {
    hr = m_pOutput->Deliver(out);
    m_bSampleSkipped = FALSE;
  } else if (hr == S_FALSE) {
    // Nothing to deliver for this sample; the next one says so.
    m_bSampleSkipped = TRUE;
    hr = S_OK;
  }
  // Released in every outcome, delivered or not; Transform errors other than S_FALSE are returned
  // as they are.
  out->Release();
  return hr;
}

HRESULT CTransformFilter::EndOfStream() {
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  // Recorded so that Pause does not send a second end of stream.
  m_bEOSDelivered = TRUE;
  return m_pOutput->DeliverEndOfStream();
}

HRESULT CTransformFilter::BeginFlush() {
  // Flush and segment calls are passed downstream only when the output is connected, and succeed
  // otherwise.
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  return m_pOutput->DeliverBeginFlush();
}

HRESULT CTransformFilter::EndFlush() {
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  return m_pOutput->DeliverEndFlush();
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  if (!m_pOutput || !m_pOutput->IsConnected()) return S_OK;
  return m_pOutput->DeliverNewSegment(start, stop, rate);
}
