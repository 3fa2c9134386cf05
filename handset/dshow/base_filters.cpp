// Base classes: filters, pins, the allocator handshake and enumerators.
#include <cstring>
#include <new>

#include "streams.h"

namespace {

// Copies at most room-1 characters and always terminates; a null source gives an empty name. For
// example, room 4 with "abcdef" gives "abc". room must be at least 1.
void copyName(WCHAR* to, size_t room, LPCWSTR from) {
  size_t n = 0;
  if (from)
    for (; n + 1 < room && from[n]; ++n) to[n] = from[n];
  to[n] = 0;
}

// Exact, case-sensitive comparison; a null on either side never matches.
bool sameName(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return false;
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

// The copy is allocated with CoTaskMemAlloc, so the caller frees it with CoTaskMemFree. Null comes
// back when allocation fails.
LPWSTR taskCopy(LPCWSTR text) {
  size_t n = 0;
  while (text[n]) ++n;
  auto* out = static_cast<LPWSTR>(CoTaskMemAlloc((n + 1) * sizeof(WCHAR)));
  if (out) std::memcpy(out, text, (n + 1) * sizeof(WCHAR));
  return out;
}

// A format block that says it has bytes must have them.
bool formatSound(const AM_MEDIA_TYPE* type) { return type->cbFormat == 0 || type->pbFormat; }

}  // namespace

// ---- CBaseFilter ----

CBaseFilter::CBaseFilter(ObjectName name, IUnknown* outer, CCritSec* lock, REFCLSID clsid, HRESULT* result)
    : CUnknown(name, outer), m_clsid(clsid), m_pLock(lock) {
  // Nothing here can fail.
  if (result) *result = S_OK;
}

CBaseFilter::~CBaseFilter() {
  // Drops the reference taken in SetSyncSource.
  if (m_pClock) m_pClock->Release();
}

HRESULT CBaseFilter::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IBaseFilter)) return GetInterface(static_cast<IBaseFilter*>(this), object);
  if (IsEqualGUID(iid, IID_IAMFilterMiscFlags)) return GetInterface(static_cast<IAMFilterMiscFlags*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT CBaseFilter::GetClassID(CLSID* clsid) {
  if (!clsid) return E_POINTER;
  *clsid = m_clsid;
  return S_OK;
}

// Only connected pins are made inactive. Every pin is visited even after a failure, the first
// failure is returned, and the state becomes Stopped regardless.
HRESULT CBaseFilter::Stop() {
  CAutoLock lock(m_pLock);
  HRESULT result = S_OK;
  if (m_State != State_Stopped) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Inactive();
        if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      }
    }
  }
  m_State = State_Stopped;
  return result;
}

// Only a move from Stopped activates connected pins; from Running this just changes the state. The
// first failure returns at once, leaving the state Stopped and earlier pins already active.
HRESULT CBaseFilter::Pause() {
  CAutoLock lock(m_pLock);
  if (m_State == State_Stopped) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Active();
        if (FAILED(hr)) return hr;
      }
    }
  }
  m_State = State_Paused;
  return S_OK;
}

HRESULT CBaseFilter::Run(REFERENCE_TIME start) {
  CAutoLock lock(m_pLock);
  // Stored before pausing, so StreamTime measures from this start.
  m_tStart = start;
  if (m_State == State_Stopped) {
    HRESULT hr = Pause();
    if (FAILED(hr)) return hr;
  }
  // Pins get Run only on the move into Running; calling Run again while running only updates the
  // start.
  if (m_State != State_Running) {
    for (int i = 0, n = GetPinCount(); i < n; ++i) {
      CBasePin* pin = GetPin(i);
      if (pin && pin->IsConnected()) {
        HRESULT hr = pin->Run(start);
        if (FAILED(hr)) return hr;
      }
    }
  }
  m_State = State_Running;
  return S_OK;
}

HRESULT CBaseFilter::GetState(DWORD, FILTER_STATE* state) {
  if (!state) return E_POINTER;
  *state = m_State;
  return S_OK;
}

HRESULT CBaseFilter::SetSyncSource(IReferenceClock* clock) {
  CAutoLock lock(m_pLock);
  // The new clock gets its reference before the old one is released, so passing the current clock
  // again does not free it.
  if (clock) clock->AddRef();
  if (m_pClock) m_pClock->Release();
  m_pClock = clock;
  return S_OK;
}

HRESULT CBaseFilter::GetSyncSource(IReferenceClock** clock) {
  if (!clock) return E_POINTER;
  CAutoLock lock(m_pLock);
  *clock = m_pClock;
  // The caller receives its own reference.
  if (m_pClock) m_pClock->AddRef();
  return S_OK;
}

HRESULT CBaseFilter::EnumPins(IEnumPins** pins) {
  if (!pins) return E_POINTER;
  *pins = new (std::nothrow) CEnumPins(this);
  return *pins ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBaseFilter::FindPin(LPCWSTR id, IPin** out) {
  if (!id || !out) return E_POINTER;
  *out = nullptr;
  for (int i = 0, n = GetPinCount(); i < n; ++i) {
    CBasePin* pin = GetPin(i);
    // Pin ids are pin names, and the first pin whose name matches exactly is returned.
    if (pin && sameName(pin->Name(), id)) return GetInterface(static_cast<IPin*>(pin), reinterpret_cast<void**>(out));
  }
  return VFW_E_NOT_FOUND;
}

HRESULT CBaseFilter::QueryFilterInfo(FILTER_INFO* info) {
  if (!info) return E_POINTER;
  copyName(info->achName, MAX_FILTER_NAME, m_pName);
  info->pGraph = m_pGraph;
  // The caller receives a graph reference it must release.
  if (m_pGraph) m_pGraph->AddRef();
  return S_OK;
}

HRESULT CBaseFilter::JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) {
  CAutoLock lock(m_pLock);
  // The graph pointer is stored without a reference as well.
  m_pGraph = graph;
  m_pSink = nullptr;
  if (graph) {
    // Held without a reference: the graph outlives its filters' membership.
    if (SUCCEEDED(graph->QueryInterface(IID_IMediaEventSink, reinterpret_cast<void**>(&m_pSink)))) m_pSink->Release();
    // The name is copied only on joining; leaving with a null graph clears it.
    copyName(m_pName, MAX_FILTER_NAME, name);
  } else {
    m_pName[0] = 0;
  }
  return S_OK;
}

HRESULT CBaseFilter::QueryVendorInfo(LPWSTR*) { return E_NOTIMPL; }

HRESULT CBaseFilter::NotifyEvent(LONG code, intptr_t param1, intptr_t param2) {
  IMediaEventSink* sink = m_pSink;
  // With no sink, because the filter is in no graph or the graph lacks the interface, the event is
  // dropped with S_FALSE.
  if (!sink) return S_FALSE;
  // The graph counts end of stream per renderer: it is told which one.
  if (code == EC_COMPLETE) param2 = reinterpret_cast<intptr_t>(static_cast<IBaseFilter*>(this));
  return sink->Notify(code, param1, param2);
}

BOOL CBaseFilter::IsActive() {
  CAutoLock lock(m_pLock);
  return m_State != State_Stopped;
}

HRESULT CBaseFilter::StreamTime(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  IReferenceClock* clock = m_pClock;
  if (!clock) return VFW_E_NO_CLOCK;
  REFERENCE_TIME now = 0;
  HRESULT hr = clock->GetTime(&now);
  if (FAILED(hr)) return hr;
  *time = now - m_tStart;
  return S_OK;
}

// ---- CBasePin ----

CBasePin::CBasePin(ObjectName objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result, LPCWSTR pinName,
                   PIN_DIRECTION dir)
    : CUnknown(objectName, nullptr), m_dir(dir), m_pLock(lock), m_pFilter(filter) {
  // Longer names are cut to MAX_PIN_NAME-1 characters.
  copyName(m_pName, MAX_PIN_NAME, pinName);
  // On success result is left untouched.
  if (result && !filter) *result = E_POINTER;
}

CBasePin::~CBasePin() {
  // Drops the reference to the peer taken when connecting.
  if (m_Connected) m_Connected->Release();
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IPin)) return GetInterface(static_cast<IPin*>(this), object);
  if (IsEqualGUID(iid, IID_IQualityControl)) return GetInterface(static_cast<IQualityControl*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// Pins share their filter's count, so a reference to a pin keeps the filter and its pins alive.
ULONG CBasePin::NonDelegatingAddRef() { return m_pFilter->AddRef(); }
ULONG CBasePin::NonDelegatingRelease() { return m_pFilter->Release(); }

// Checks run in order: already connected, filter not stopped, then a sound format block. A fully
// specified type gets one attempt; a null or partial type is negotiated.
HRESULT CBasePin::Connect(IPin* receive, const AM_MEDIA_TYPE* type) {
  if (!receive) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  if (type && !formatSound(type)) return E_POINTER;
  if (!type) return AgreeMediaType(receive, nullptr);
  // Negotiation works on a copy, not on the caller's structure.
  CMediaType mt(*type);
  return AgreeMediaType(receive, &mt);
}

// The steps are CheckConnect, then CheckMediaType (only exactly S_OK accepts), then recording the
// peer, SetMediaType, the peer's ReceiveConnection and CompleteConnect. A failure after the peer
// is recorded undoes everything.
HRESULT CBasePin::AttemptConnection(IPin* receive, const CMediaType* type) {
  HRESULT hr = CheckConnect(receive);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  hr = CheckMediaType(type);
  if (hr != S_OK) {
    BreakConnect();
    return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  }
  m_Connected = receive;
  m_Connected->AddRef();
  hr = SetMediaType(type);
  if (SUCCEEDED(hr)) {
    hr = receive->ReceiveConnection(static_cast<IPin*>(this), type);
    if (SUCCEEDED(hr)) {
      hr = CompleteConnect(receive);
      if (SUCCEEDED(hr)) return S_OK;
      // The peer already accepted, so it is told to drop its side.
      receive->Disconnect();
    }
  }
  m_Connected->Release();
  m_Connected = nullptr;
  // BreakConnect runs after every failed attempt, so per-connection state never outlives one.
  BreakConnect();
  return hr;
}

// Types are tried in enumeration order and the first success wins. Types that do not match the
// partial type are skipped. The last failure is returned, or VFW_E_NO_ACCEPTABLE_TYPES when
// nothing was tried.
HRESULT CBasePin::TryMediaTypes(IPin* receive, const CMediaType* partial, IEnumMediaTypes* types) {
  if (!types) return VFW_E_NO_ACCEPTABLE_TYPES;
  HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
  types->Reset();
  for (;;) {
    AM_MEDIA_TYPE* t = nullptr;
    ULONG got = 0;
    if (types->Next(1, &t, &got) != S_OK || got != 1 || !t) break;
    CMediaType mt(*t);
    // The enumerated copy is freed once it is copied, so each type from Next is freed exactly
    // once.
    DeleteMediaType(t);
    if (partial && !mt.MatchesPartial(partial)) continue;
    HRESULT hr = AttemptConnection(receive, &mt);
    if (SUCCEEDED(hr)) return hr;
    last = hr;
  }
  return last;
}

HRESULT CBasePin::AgreeMediaType(IPin* receive, const CMediaType* type) {
  // The first pass tries this pin's own types and the second tries the receiving pin's. For
  // example, a pin offering no types goes straight to the second pass.
  if (type && !type->IsPartiallySpecified()) return AttemptConnection(receive, type);
  HRESULT last = VFW_E_NO_ACCEPTABLE_TYPES;
  for (int pass = 0; pass < 2; ++pass) {
    IEnumMediaTypes* types = nullptr;
    HRESULT hr = pass == 0 ? EnumMediaTypes(&types) : receive->EnumMediaTypes(&types);
    if (SUCCEEDED(hr) && types) {
      hr = TryMediaTypes(receive, type, types);
      types->Release();
      if (SUCCEEDED(hr)) return hr;
      // A specific error from either pass is kept and reported over the generic "no acceptable
      // types".
      if (hr != VFW_E_NO_ACCEPTABLE_TYPES) last = hr;
    }
  }
  return last;
}

// The receiving side of AttemptConnection. It runs the same checks and setup but does not call
// back the connector, and a failure leaves nothing connected.
HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) {
  if (!connector || !type) return E_POINTER;
  if (!formatSound(type)) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (m_Connected) return VFW_E_ALREADY_CONNECTED;
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  HRESULT hr = CheckConnect(connector);
  if (FAILED(hr)) {
    BreakConnect();
    return hr;
  }
  CMediaType mt(*type);
  hr = CheckMediaType(&mt);
  if (hr != S_OK) {
    BreakConnect();
    return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
  }
  m_Connected = connector;
  m_Connected->AddRef();
  hr = SetMediaType(&mt);
  if (SUCCEEDED(hr)) hr = CompleteConnect(connector);
  if (FAILED(hr)) {
    m_Connected->Release();
    m_Connected = nullptr;
    BreakConnect();
  }
  return hr;
}

// Refused while the filter is paused or running; DisconnectInternal skips this check.
HRESULT CBasePin::Disconnect() {
  CAutoLock lock(m_pLock);
  if (!IsStopped()) return VFW_E_NOT_STOPPED;
  return DisconnectInternal();
}

HRESULT CBasePin::DisconnectInternal() {
  CAutoLock lock(m_pLock);
  if (!m_Connected) return S_FALSE;
  // BreakConnect runs while m_Connected is still set, so overrides can still reach the peer.
  BreakConnect();
  IPin* peer = m_Connected;
  m_Connected = nullptr;
  peer->Release();
  return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin) {
  if (!pin) return E_POINTER;
  CAutoLock lock(m_pLock);
  *pin = m_Connected;
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  m_Connected->AddRef();
  return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (!m_Connected) {
    // Zeroed so the caller holds no stale pointers to free.
    std::memset(type, 0, sizeof *type);
    return VFW_E_NOT_CONNECTED;
  }
  return CopyMediaType(type, &m_mt);
}

HRESULT CBasePin::QueryPinInfo(PIN_INFO* info) {
  if (!info) return E_POINTER;
  info->pFilter = m_pFilter;
  // The caller must release the filter.
  m_pFilter->AddRef();
  info->dir = m_dir;
  copyName(info->achName, MAX_PIN_NAME, m_pName);
  return S_OK;
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* dir) {
  if (!dir) return E_POINTER;
  *dir = m_dir;
  return S_OK;
}

HRESULT CBasePin::QueryId(LPWSTR* id) {
  if (!id) return E_POINTER;
  *id = taskCopy(m_pName);
  return *id ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* type) {
  if (!type || !formatSound(type)) return E_POINTER;
  CMediaType mt(*type);
  HRESULT hr = CheckMediaType(&mt);
  // Any answer other than S_OK, errors included, becomes S_FALSE.
  return hr == S_OK ? S_OK : S_FALSE;
}

HRESULT CBasePin::EnumMediaTypes(IEnumMediaTypes** types) {
  if (!types) return E_POINTER;
  *types = new (std::nothrow) CEnumMediaTypes(this);
  return *types ? S_OK : E_OUTOFMEMORY;
}

HRESULT CBasePin::QueryInternalConnections(IPin**, ULONG*) { return E_NOTIMPL; }

HRESULT CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  m_tStart = start;
  m_tStop = stop;
  m_dRate = rate;
  return S_OK;
}

// The base pin offers no types: a negative position is invalid and any other has no more items.
// Derived pins supply their own.
HRESULT CBasePin::GetMediaType(int position, CMediaType*) {
  return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

HRESULT CBasePin::SetMediaType(const CMediaType* type) { return m_mt.Set(*type); }
HRESULT CBasePin::CheckConnect(IPin* pin) {
  PIN_DIRECTION dir;
  HRESULT hr = pin->QueryDirection(&dir);
  if (FAILED(hr)) return hr;
  // Two pins with the same direction cannot connect.
  return dir == m_dir ? VFW_E_INVALID_DIRECTION : S_OK;
}
HRESULT CBasePin::BreakConnect() { return S_OK; }
HRESULT CBasePin::CompleteConnect(IPin*) { return S_OK; }

// ---- CBaseOutputPin ----

CBaseOutputPin::CBaseOutputPin(ObjectName objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                               LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, result, pinName, PINDIR_OUTPUT) {}

// Releases the allocator and the input pin interface if a connection still holds them.
CBaseOutputPin::~CBaseOutputPin() { CBaseOutputPin::BreakConnect(); }

// Any earlier IMemInputPin is dropped first. The peer must then offer IMemInputPin, or the
// connection fails.
HRESULT CBaseOutputPin::CheckConnect(IPin* pin) {
  HRESULT hr = CBasePin::CheckConnect(pin);
  if (FAILED(hr)) return hr;
  if (m_pInputPin) m_pInputPin->Release();
  m_pInputPin = nullptr;
  hr = pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin));
  return FAILED(hr) ? VFW_E_CANNOT_CONNECT : S_OK;
}

HRESULT CBaseOutputPin::BreakConnect() {
  if (m_pAllocator) {
    // The allocator is decommitted, then released.
    m_pAllocator->Decommit();
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  if (m_pInputPin) {
    m_pInputPin->Release();
    m_pInputPin = nullptr;
  }
  return S_OK;
}

// Runs after the peer has accepted, and that is when the allocator is chosen.
HRESULT CBaseOutputPin::CompleteConnect(IPin*) { return DecideAllocator(m_pInputPin, &m_pAllocator); }

// The input pin's allocator is tried first, then one of this pin's own. Both are sized from the
// input pin's requirements. On success the caller owns one reference in out.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** out) {
  if (!pin || !out) return E_POINTER;
  *out = nullptr;
  ALLOCATOR_PROPERTIES props{};
  pin->GetAllocatorRequirements(&props);
  // An alignment of 0 is raised to 1.
  if (props.cbAlign == 0) props.cbAlign = 1;
  IMemAllocator* allocator = nullptr;
  HRESULT hr = pin->GetAllocator(&allocator);
  if (SUCCEEDED(hr) && allocator) {
    hr = DecideBufferSize(allocator, &props);
    if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(allocator, FALSE);
    if (SUCCEEDED(hr)) {
      *out = allocator;
      return S_OK;
    }
    allocator->Release();
    allocator = nullptr;
  }
  // Keeps why the input pin's allocator was refused. If GetAllocator succeeded but gave null, this
  // is S_OK and the later error is reported.
  HRESULT first = hr;
  hr = InitAllocator(&allocator);
  if (FAILED(hr)) return hr;
  hr = DecideBufferSize(allocator, &props);
  if (SUCCEEDED(hr)) hr = pin->NotifyAllocator(allocator, FALSE);
  if (FAILED(hr)) {
    allocator->Release();
    // The first failure is preferred over the fallback's.
    return FAILED(first) ? first : hr;
  }
  *out = allocator;
  return S_OK;
}

HRESULT CBaseOutputPin::InitAllocator(IMemAllocator** out) {
  auto* allocator = new (std::nothrow) CMemAllocator("allocator", nullptr, nullptr);
  if (!allocator) return E_OUTOFMEMORY;
  // The caller owns this one reference.
  allocator->NonDelegatingAddRef();
  *out = allocator;
  return S_OK;
}

// Called from Pause. With no allocator it fails, so a connected output pin without one cannot be
// paused.
HRESULT CBaseOutputPin::Active() {
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Commit();
}

HRESULT CBaseOutputPin::Inactive() {
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  return m_pAllocator->Decommit();
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                                          DWORD flags) {
  if (!m_pAllocator) return VFW_E_NO_ALLOCATOR;
  // Fails until an allocator exists, and takes its buffers from that allocator.
  return m_pAllocator->GetBuffer(sample, start, end, flags);
}

HRESULT CBaseOutputPin::Deliver(IMediaSample* sample) {
  if (!m_pInputPin) return VFW_E_NOT_CONNECTED;
  // The sample goes straight to the peer's Receive on the calling thread.
  return m_pInputPin->Receive(sample);
}

HRESULT CBaseOutputPin::DeliverEndOfStream() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndOfStream();
}

HRESULT CBaseOutputPin::DeliverBeginFlush() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->BeginFlush();
}

HRESULT CBaseOutputPin::DeliverEndFlush() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->EndFlush();
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  return m_Connected->NewSegment(start, stop, rate);
}

// ---- CBaseInputPin ----

CBaseInputPin::CBaseInputPin(ObjectName objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result,
                             LPCWSTR pinName)
    : CBasePin(objectName, filter, lock, result, pinName, PINDIR_INPUT) {}

CBaseInputPin::~CBaseInputPin() {
  if (m_pAllocator) m_pAllocator->Release();
}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID iid, void** object) {
  // Adds IMemInputPin; every other interface is left to CBasePin.
  if (object && IsEqualGUID(iid, IID_IMemInputPin)) return GetInterface(static_cast<IMemInputPin*>(this), object);
  return CBasePin::NonDelegatingQueryInterface(iid, object);
}

// The pin's own allocator is created once on first use and then reused. Each call returns a new
// reference.
HRESULT CBaseInputPin::GetAllocator(IMemAllocator** out) {
  if (!out) return E_POINTER;
  CAutoLock lock(m_pLock);
  if (!m_pAllocator) {
    auto* allocator = new (std::nothrow) CMemAllocator("allocator", nullptr, nullptr);
    if (!allocator) return E_OUTOFMEMORY;
    allocator->NonDelegatingAddRef();
    m_pAllocator = allocator;
  }
  *out = m_pAllocator;
  m_pAllocator->AddRef();
  return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) {
  if (!allocator) return E_POINTER;
  CAutoLock lock(m_pLock);
  // The reference is taken before the old one is dropped, so handing back the same allocator does
  // not free it.
  allocator->AddRef();
  if (m_pAllocator) m_pAllocator->Release();
  m_pAllocator = allocator;
  m_bReadOnly = readOnly;
  return S_OK;
}

// Order matters: not connected is an error, flushing gives S_FALSE, and stopped is the wrong
// state.
HRESULT CBaseInputPin::CheckStreaming() {
  if (!m_Connected) return VFW_E_NOT_CONNECTED;
  if (m_bFlushing) return S_FALSE;
  if (IsStopped()) return VFW_E_WRONG_STATE;
  return S_OK;
}

// Only validation happens here; derived pins call this and then process the sample. For example, a
// length of 100 in a 64-byte sample gives E_INVALIDARG.
HRESULT CBaseInputPin::Receive(IMediaSample* sample) {
  if (!sample) return E_POINTER;
  HRESULT hr = CheckStreaming();
  if (hr != S_OK) return hr;
  LONG length = sample->GetActualDataLength();
  if (length < 0 || length > sample->GetSize()) return E_INVALIDARG;
  return S_OK;
}

// Stops at the first answer other than S_OK, with processed counting the samples before it. For
// example, with three samples and S_FALSE on the second, processed is 1 and S_FALSE returns.
HRESULT CBaseInputPin::ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) {
  if (!samples || !processed) return E_POINTER;
  HRESULT hr = S_OK;
  *processed = 0;
  while (count-- > 0) {
    hr = Receive(samples[*processed]);
    if (hr != S_OK) break;
    ++*processed;
  }
  return hr;
}

HRESULT CBaseInputPin::BeginFlush() {
  // While this is set, Receive returns S_FALSE.
  m_bFlushing = true;
  return S_OK;
}

HRESULT CBaseInputPin::EndFlush() {
  m_bFlushing = false;
  return S_OK;
}

// The allocator is dropped on disconnect, so the next GetAllocator makes a new one.
HRESULT CBaseInputPin::BreakConnect() {
  if (m_pAllocator) {
    m_pAllocator->Decommit();
    m_pAllocator->Release();
    m_pAllocator = nullptr;
  }
  return S_OK;
}

HRESULT CBaseInputPin::Inactive() {
  // Clearing the flag here means the next run does not start flushing.
  m_bFlushing = false;
  return m_pAllocator ? m_pAllocator->Decommit() : S_OK;
}

// ---- Enumerators ----

CEnumPins::CEnumPins(CBaseFilter* filter, int position, LONG version)
    : m_pFilter(filter), m_Position(position), m_Version(version < 0 ? filter->GetPinVersion() : version) {
  // The enumerator keeps the filter alive until it is released.
  m_pFilter->AddRef();
}
CEnumPins::~CEnumPins() { m_pFilter->Release(); }

HRESULT CEnumPins::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IEnumPins)) return GetInterface(this, object);
  *object = nullptr;
  return E_NOINTERFACE;
}
ULONG CEnumPins::AddRef() { return static_cast<ULONG>(++m_cRef); }
ULONG CEnumPins::Release() {
  LONG left = --m_cRef;
  if (!left) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CEnumPins::Next(ULONG count, IPin** pins, ULONG* fetched) {
  if (!pins) return E_POINTER;
  if (fetched) *fetched = 0;
  if (!fetched && count > 1) return E_INVALIDARG;
  // If the filter's pin version changed since creation or Reset, the enumerator is out of sync
  // until Reset.
  if (m_Version != m_pFilter->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  ULONG got = 0;
  int n = m_pFilter->GetPinCount();
  while (got < count && m_Position < n) {
    CBasePin* pin = m_pFilter->GetPin(m_Position++);
    // A null pin is skipped, but the position still moves past it.
    if (!pin) continue;
    pins[got] = pin;
    pin->AddRef();
    ++got;
  }
  if (fetched) *fetched = got;
  // S_FALSE means fewer pins than asked. fetched may be null only when one pin is asked for.
  return got == count ? S_OK : S_FALSE;
}

HRESULT CEnumPins::Skip(ULONG count) {
  if (m_Version != m_pFilter->GetPinVersion()) return VFW_E_ENUM_OUT_OF_SYNC;
  int n = m_pFilter->GetPinCount();
  // The sum is taken in 64 bits so a large count cannot overflow. For example, position 2 of 3
  // with a skip of 5 ends at 3 with S_FALSE.
  if (static_cast<long long>(m_Position) + count > n) {
    m_Position = n;
    return S_FALSE;
  }
  m_Position += static_cast<int>(count);
  return S_OK;
}

HRESULT CEnumPins::Reset() {
  m_Version = m_pFilter->GetPinVersion();
  m_Position = 0;
  return S_OK;
}

HRESULT CEnumPins::Clone(IEnumPins** copy) {
  if (!copy) return E_POINTER;
  *copy = new (std::nothrow) CEnumPins(m_pFilter, m_Position, m_Version);
  return *copy ? S_OK : E_OUTOFMEMORY;
}

CEnumMediaTypes::CEnumMediaTypes(CBasePin* pin, int position) : m_pPin(pin), m_Position(position) {
  // Holding the pin also holds its filter, since pins delegate their count.
  m_pPin->AddRef();
}
CEnumMediaTypes::~CEnumMediaTypes() { m_pPin->Release(); }

HRESULT CEnumMediaTypes::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IEnumMediaTypes)) return GetInterface(this, object);
  *object = nullptr;
  return E_NOINTERFACE;
}
ULONG CEnumMediaTypes::AddRef() { return static_cast<ULONG>(++m_cRef); }
ULONG CEnumMediaTypes::Release() {
  LONG left = --m_cRef;
  if (!left) delete this;
  return static_cast<ULONG>(left);
}

HRESULT CEnumMediaTypes::Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) {
  if (!types) return E_POINTER;
  if (fetched) *fetched = 0;
  if (!fetched && count > 1) return E_INVALIDARG;
  ULONG got = 0;
  while (got < count) {
    CMediaType mt;
    // Ends at the first position the pin does not fill with S_OK; the position advances only past
    // types that were returned.
    if (m_pPin->GetMediaType(m_Position, &mt) != S_OK) break;
    ++m_Position;
    // Each type is a fresh allocation the caller frees with DeleteMediaType. A failed allocation
    // ends the call early with S_FALSE.
    AM_MEDIA_TYPE* copy = CreateMediaType(&mt);
    if (!copy) break;
    types[got++] = copy;
  }
  if (fetched) *fetched = got;
  return got == count ? S_OK : S_FALSE;
}

HRESULT CEnumMediaTypes::Skip(ULONG count) {
  while (count--) {
    CMediaType mt;
    // The pin is asked for each skipped type, so a skip past the end stops at the end.
    if (m_pPin->GetMediaType(m_Position, &mt) != S_OK) return S_FALSE;
    ++m_Position;
  }
  return S_OK;
}

HRESULT CEnumMediaTypes::Reset() {
  // Media type enumerators keep no version, so resetting only rewinds.
  m_Position = 0;
  return S_OK;
}

HRESULT CEnumMediaTypes::Clone(IEnumMediaTypes** copy) {
  if (!copy) return E_POINTER;
  *copy = new (std::nothrow) CEnumMediaTypes(m_pPin, m_Position);
  return *copy ? S_OK : E_OUTOFMEMORY;
}
