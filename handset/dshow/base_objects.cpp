// Base classes: events, worker threads, media types, counted objects,
// samples and the memory allocator.
#include <cstring>
#include <new>

#include "streams.h"

// ---- CAMEvent ----

CAMEvent::CAMEvent(BOOL manualReset) : m_event(CreateEventW(nullptr, manualReset, FALSE, nullptr)) {}
CAMEvent::~CAMEvent() {
  if (m_event) CloseHandle(m_event);
}
void CAMEvent::Set() { SetEvent(m_event); }
void CAMEvent::Reset() { ResetEvent(m_event); }
// Returns TRUE only when the event is signalled within msTimeout; a timeout or a failed wait both
// give FALSE.
BOOL CAMEvent::Wait(DWORD msTimeout) { return WaitForSingleObject(m_event, msTimeout) == WAIT_OBJECT_0; }

// ---- CAMThread ----

CAMThread::~CAMThread() {
  // A thread still running here would run on a destroyed object: its owner
  // must have ended it; join rather than leave it loose.
  if (m_thread.joinable()) m_thread.join();
}

// Holding m_AccessLock keeps Create from racing CallWorker; a second Create while a thread is
// still joinable returns FALSE instead of replacing it, and an exception from std::thread creation
// also becomes FALSE.
BOOL CAMThread::Create() {
  CAutoLock lock(&m_AccessLock);
  if (m_thread.joinable()) return FALSE;
  try {
    m_thread = std::thread([this] { ThreadProc(); });
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

// Round trip to the worker: posts the command, wakes it, then blocks until Reply sets m_hasReply.
// m_AccessLock is held throughout, so concurrent callers are served one command at a time. If the
// worker never calls Reply for this command, the caller waits forever.
DWORD CAMThread::CallWorker(DWORD command) {
  CAutoLock lock(&m_AccessLock);
  // With no thread running, E_UNEXPECTED is returned cast to a DWORD, so callers cannot tell it
  // apart from a worker reply with the same bits.
  if (!m_thread.joinable()) return static_cast<DWORD>(E_UNEXPECTED);
  std::unique_lock<std::mutex> g(m_requestLock);
  m_request = command;
  m_hasRequest = true;
  m_hasReply = false;
  m_requestCv.notify_all();
  m_requestCv.wait(g, [this] { return m_hasReply; });
  m_hasReply = false;
  return m_reply;
}

// Blocks until a command is posted but leaves m_hasRequest set; only Reply clears it, so calling
// again before replying returns the same command at once.
DWORD CAMThread::GetRequest() {
  std::unique_lock<std::mutex> g(m_requestLock);
  m_requestCv.wait(g, [this] { return m_hasRequest; });
  return m_request;
}

// Non-blocking poll for the worker loop: TRUE and the pending command if one is waiting, FALSE
// otherwise; command may be null when only the flag is wanted.
BOOL CAMThread::CheckRequest(DWORD* command) {
  std::lock_guard<std::mutex> g(m_requestLock);
  if (!m_hasRequest) return FALSE;
  if (command) *command = m_request;
  return TRUE;
}

// Clears the request before publishing the reply, so CheckRequest stops reporting the finished
// command, and notify_all wakes the CallWorker waiting on the shared condition variable.
void CAMThread::Reply(DWORD result) {
  std::lock_guard<std::mutex> g(m_requestLock);
  m_hasRequest = false;
  m_reply = result;
  m_hasReply = true;
  m_requestCv.notify_all();
}

// Skips the join when called on the worker thread itself, since a thread joining itself makes
// std::thread throw.
void CAMThread::Close() {
  if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
}

// ---- Media types ----

extern "C" {

// Releases only what the structure points to (format block and pUnk) and nulls them, leaving the
// GUIDs; calling it twice is harmless.
void FreeMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return;
  if (type->pbFormat) CoTaskMemFree(type->pbFormat);
  type->pbFormat = nullptr;
  type->cbFormat = 0;
  if (type->pUnk) type->pUnk->Release();
  type->pUnk = nullptr;
}

void DeleteMediaType(AM_MEDIA_TYPE* type) {
  if (!type) return;
  FreeMediaType(type);
  CoTaskMemFree(type);
}

// Shallow-copies every field first, then gives the target its own format block and its own
// reference on pUnk. Any existing format or pUnk in target is overwritten, not released, so
// callers must free it first.
HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
  if (!target || !source) return E_POINTER;
  *target = *source;
  target->pbFormat = nullptr;
  target->cbFormat = 0;
  if (source->cbFormat) {
    if (!source->pbFormat) return E_INVALIDARG;
    target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
    if (!target->pbFormat) {
      target->pUnk = nullptr;
      return E_OUTOFMEMORY;
    }
    std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
    target->cbFormat = source->cbFormat;
  }
  // Shares the source's pUnk rather than copying it, so an extra reference is taken.
  if (target->pUnk) target->pUnk->AddRef();
  return S_OK;
}

// Returns a task-memory block that the caller frees with DeleteMediaType; on any copy failure the
// block is freed and null returned.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source) {
  auto* type = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
  if (!type) return nullptr;
  if (FAILED(CopyMediaType(type, source))) {
    CoTaskMemFree(type);
    return nullptr;
  }
  return type;
}

}  // extern "C"

CMediaType::CMediaType() { InitMediaType(); }
CMediaType::CMediaType(const GUID* majorType) {
  InitMediaType();
  if (majorType) majortype = *majorType;
}
CMediaType::CMediaType(const AM_MEDIA_TYPE& type) {
  InitMediaType();
  Set(type);
}
CMediaType::CMediaType(const CMediaType& type) : AM_MEDIA_TYPE() {
  InitMediaType();
  Set(type);
}
CMediaType::~CMediaType() { FreeMediaType(this); }

CMediaType& CMediaType::operator=(const AM_MEDIA_TYPE& type) {
  Set(type);
  return *this;
}
CMediaType& CMediaType::operator=(const CMediaType& type) {
  Set(type);
  return *this;
}

HRESULT CMediaType::Set(const CMediaType& type) { return Set(static_cast<const AM_MEDIA_TYPE&>(type)); }

// The self-check matters: freeing this first and then copying from itself would read the block
// just freed. On failure the type is reset to empty instead of being left half-copied.
HRESULT CMediaType::Set(const AM_MEDIA_TYPE& type) {
  if (&type == this) return S_OK;
  FreeMediaType(this);
  HRESULT hr = CopyMediaType(this, &type);
  if (FAILED(hr)) InitMediaType();
  return hr;
}

// Compares only the three GUIDs and the format bytes; sample size, temporal compression and pUnk
// are ignored.
bool CMediaType::operator==(const CMediaType& o) const {
  return IsEqualGUID(majortype, o.majortype) && IsEqualGUID(subtype, o.subtype) &&
         IsEqualGUID(formattype, o.formattype) && cbFormat == o.cbFormat &&
         (cbFormat == 0 || std::memcmp(pbFormat, o.pbFormat, cbFormat) == 0);
}

BOOL CMediaType::IsValid() const { return !IsEqualGUID(majortype, GUID_NULL); }

// A size of 0 switches the type to variable-size samples rather than storing a zero sample size.
void CMediaType::SetSampleSize(ULONG size) {
  if (size == 0) {
    SetVariableSize();
  } else {
    bFixedSizeSamples = TRUE;
    lSampleSize = size;
  }
}

// Reuses the block when the length matches; otherwise the new block is allocated before the old
// one is freed, so a failed allocation leaves the old format in place. The contents are zeroed in
// both cases, unlike ReallocFormatBuffer.
BYTE* CMediaType::AllocFormatBuffer(ULONG length) {
  if (length == 0) return nullptr;
  if (cbFormat == length && pbFormat) {
    std::memset(pbFormat, 0, length);
    return pbFormat;
  }
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!block) return nullptr;
  std::memset(block, 0, length);
  if (pbFormat) CoTaskMemFree(pbFormat);
  pbFormat = block;
  cbFormat = length;
  return block;
}

// Keeps the first min(old, new) bytes and zero-fills the rest: growing an 88-byte format to 100
// copies 88 bytes and leaves 12 zeros, while shrinking to 40 keeps only 40.
BYTE* CMediaType::ReallocFormatBuffer(ULONG length) {
  if (length == 0) return nullptr;
  auto* block = static_cast<BYTE*>(CoTaskMemAlloc(length));
  if (!block) return nullptr;
  std::memset(block, 0, length);
  if (pbFormat) std::memcpy(block, pbFormat, cbFormat < length ? cbFormat : length);
  if (pbFormat) CoTaskMemFree(pbFormat);
  pbFormat = block;
  cbFormat = length;
  return block;
}

// A zero length clears the format and succeeds even with a null pointer; a nonzero length with a
// null pointer fails without touching the current format.
BOOL CMediaType::SetFormat(const BYTE* format, ULONG length) {
  if (length == 0) {
    ResetFormatBuffer();
    return TRUE;
  }
  if (!format || !AllocFormatBuffer(length)) return FALSE;
  std::memcpy(pbFormat, format, length);
  return TRUE;
}

void CMediaType::ResetFormatBuffer() {
  if (pbFormat) CoTaskMemFree(pbFormat);
  pbFormat = nullptr;
  cbFormat = 0;
}

// Defaults to an empty type with fixed-size samples of 1 byte, which IsValid reports as invalid
// because majortype is GUID_NULL.
void CMediaType::InitMediaType() {
  majortype = GUID_NULL;
  subtype = GUID_NULL;
  bFixedSizeSamples = TRUE;
  bTemporalCompression = FALSE;
  lSampleSize = 1;
  formattype = GUID_NULL;
  pUnk = nullptr;
  cbFormat = 0;
  pbFormat = nullptr;
}

// GUID_NULL fields in partial act as wildcards. Format bytes are compared only when partial names
// a formattype, and then length and bytes must match exactly.
BOOL CMediaType::MatchesPartial(const CMediaType* partial) const {
  if (!IsEqualGUID(partial->majortype, GUID_NULL) && !IsEqualGUID(majortype, partial->majortype)) return FALSE;
  if (!IsEqualGUID(partial->subtype, GUID_NULL) && !IsEqualGUID(subtype, partial->subtype)) return FALSE;
  if (!IsEqualGUID(partial->formattype, GUID_NULL)) {
    if (!IsEqualGUID(formattype, partial->formattype)) return FALSE;
    if (cbFormat != partial->cbFormat) return FALSE;
    if (cbFormat && std::memcmp(pbFormat, partial->pbFormat, cbFormat) != 0) return FALSE;
  }
  return TRUE;
}

// Subtype is not consulted: a type with a major type and a format type counts as fully specified
// even if its subtype is GUID_NULL.
BOOL CMediaType::IsPartiallySpecified() const {
  return IsEqualGUID(majortype, GUID_NULL) || IsEqualGUID(formattype, GUID_NULL);
}

// ---- CUnknown ----

CUnknown::CUnknown(ObjectName, IUnknown* outer, HRESULT*) : m_owner(outer ? outer : &m_self) {}

// Only IID_IUnknown is answered here, and it hands out the inner m_self, not m_owner, so an
// aggregating outer object can reach this object's own lifetime.
HRESULT CUnknown::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown)) {
    NonDelegatingAddRef();
    *object = &m_self;
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef() { return static_cast<ULONG>(++m_cRef); }

// After delete this no member may be touched, so the return value is the literal 0.
ULONG CUnknown::NonDelegatingRelease() {
  LONG left = --m_cRef;
  if (left == 0) {
    // Guards against a release from inside the destructor deleting twice.
    m_cRef = 1;
    delete this;
    return 0;
  }
  return static_cast<ULONG>(left);
}

// Takes the reference through object's own AddRef; object must not be null.
HRESULT GetInterface(IUnknown* object, void** out) {
  if (!out) return E_POINTER;
  *out = object;
  object->AddRef();
  return S_OK;
}

// ---- CMediaSample ----

CMediaSample::CMediaSample(ObjectName, CMemAllocator* allocator, HRESULT* result, BYTE* buffer, LONG length)
    : m_pAllocator(allocator), m_pBuffer(buffer), m_cbBuffer(length) {
  if (result) *result = S_OK;
}

// Frees only the attached media type; the data buffer belongs to whoever supplied it, which for
// the allocator below is its m_memory list.
CMediaSample::~CMediaSample() {
  if (m_pMediaType) DeleteMediaType(m_pMediaType);
}

HRESULT CMediaSample::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IMediaSample)) return GetInterface(this, object);
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef() { return static_cast<ULONG>(++m_cRef); }

// At zero the sample is not deleted but handed back to its allocator's idle list; the result is
// clamped so an extra release reports 0, not a negative count.
ULONG CMediaSample::Release() {
  LONG left = --m_cRef;
  if (left == 0 && m_pAllocator) m_pAllocator->ReleaseBuffer(this);
  return static_cast<ULONG>(left < 0 ? 0 : left);
}

HRESULT CMediaSample::GetPointer(BYTE** buffer) {
  if (!buffer) return E_POINTER;
  *buffer = m_pBuffer;
  return S_OK;
}

// When no stop time was set, the end is reported as start + 1: a start of 1000 gives an end of
// 1001.
HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
  if (!start) return E_POINTER;
  if (!m_timeValid) return VFW_E_SAMPLE_TIME_NOT_SET;
  *start = m_start;
  if (end) *end = m_stopValid ? m_end : m_start + 1;
  return S_OK;
}

// A null start clears both times; an end passed without a start is ignored.
HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) {
  m_timeValid = start != nullptr;
  m_stopValid = start && end;
  if (start) m_start = *start;
  if (start && end) m_end = *end;
  return S_OK;
}

HRESULT CMediaSample::SetSyncPoint(BOOL sync) {
  m_sync = sync != FALSE;
  return S_OK;
}
HRESULT CMediaSample::SetPreroll(BOOL preroll) {
  m_preroll = preroll != FALSE;
  return S_OK;
}
HRESULT CMediaSample::SetDiscontinuity(BOOL discontinuity) {
  m_discontinuity = discontinuity != FALSE;
  return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(LONG length) {
  // Accepts 0 through the full buffer size inclusive.
  if (length < 0 || length > m_cbBuffer) return E_INVALIDARG;
  m_lActual = length;
  return S_OK;
}

// S_FALSE with a null type means no type is attached; otherwise the caller owns a fresh copy and
// frees it with DeleteMediaType.
HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** type) {
  if (!type) return E_POINTER;
  *type = nullptr;
  if (!m_pMediaType) return S_FALSE;
  *type = CreateMediaType(m_pMediaType);
  return *type ? S_OK : E_OUTOFMEMORY;
}

// Stores a private copy, so the caller keeps ownership of type; passing null only detaches the
// current one.
HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* type) {
  if (m_pMediaType) DeleteMediaType(m_pMediaType);
  m_pMediaType = nullptr;
  if (!type) return S_OK;
  m_pMediaType = CreateMediaType(type);
  return m_pMediaType ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* end) {
  if (!start || !end) return E_POINTER;
  if (!m_mediaTimeValid) return VFW_E_SAMPLE_TIME_NOT_SET;
  *start = m_mediaStart;
  *end = m_mediaEnd;
  return S_OK;
}

// A null start marks the media time unset; a start without an end is rejected and the stored times
// stay unchanged.
HRESULT CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* end) {
  if (!start) {
    m_mediaTimeValid = false;
    return S_OK;
  }
  if (!end) return E_POINTER;
  m_mediaStart = *start;
  m_mediaEnd = *end;
  m_mediaTimeValid = true;
  return S_OK;
}

// Called by GetBuffer on every hand-out so no length, flag, time or media type leaks from the
// sample's previous use.
void CMediaSample::Reset() {
  m_lActual = 0;
  m_timeValid = m_stopValid = m_mediaTimeValid = false;
  m_sync = m_preroll = m_discontinuity = false;
  if (m_pMediaType) DeleteMediaType(m_pMediaType);
  m_pMediaType = nullptr;
}

// ---- CMemAllocator ----

namespace {
// Buffers beyond this total are refused rather than attempted.
constexpr long long kMaxAllocatorBytes = 256LL << 20;
}  // namespace

CMemAllocator::CMemAllocator(ObjectName name, IUnknown* outer, HRESULT* result) : CUnknown(name, outer) {
  if (result) *result = S_OK;
}

CMemAllocator::~CMemAllocator() {
  std::lock_guard<std::mutex> g(m_lock);
  freeBuffers();
}

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (object && IsEqualGUID(iid, IID_IMemAllocator)) return GetInterface(static_cast<IMemAllocator*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

// Only allowed while uncommitted and with every sample back. Zero alignment means 1; others must
// be a positive power of two. Each buffer plus prefix is rounded up to the alignment: cbBuffer
// 1000, prefix 16, align 64 gives (1000+16+63)/64*64 = 1024, so cbBuffer is reported as 1008.
HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) {
  if (!request || !actual) return E_POINTER;
  std::lock_guard<std::mutex> g(m_lock);
  if (m_committed) return VFW_E_WRONG_STATE;
  if (m_all.size() != m_idle.size()) return VFW_E_BUFFERS_OUTSTANDING;
  LONG align = request->cbAlign ? request->cbAlign : 1;
  if (align < 0 || (align & (align - 1))) return VFW_E_BADALIGN;
  if (request->cBuffers < 0 || request->cbBuffer < 0 || request->cbPrefix < 0) return E_INVALIDARG;
  long long each = (static_cast<long long>(request->cbBuffer) + request->cbPrefix + align - 1) / align * align;
  // Rejects requests whose total rounded size exceeds 256 MiB before any existing buffers are
  // freed.
  if (each * request->cBuffers > kMaxAllocatorBytes) return E_OUTOFMEMORY;
  freeBuffers();
  m_props = *request;
  m_props.cbAlign = align;
  m_props.cbBuffer = static_cast<LONG>(each - request->cbPrefix);
  m_propsSet = true;
  *actual = m_props;
  return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* props) {
  if (!props) return E_POINTER;
  std::lock_guard<std::mutex> g(m_lock);
  *props = m_props;
  return S_OK;
}

// Needs SetProperties with positive counts first. A commit while a decommit is pending reuses the
// surviving buffers instead of allocating new ones.
HRESULT CMemAllocator::Commit() {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_committed) return S_OK;
  if (!m_propsSet || m_props.cBuffers <= 0 || m_props.cbBuffer <= 0) return VFW_E_SIZENOTSET;
  if (m_decommitPending) {  // the old buffers are still there: keep them
    m_decommitPending = false;
    m_committed = true;
    return S_OK;
  }
  if (m_all.empty()) {
    for (LONG i = 0; i < m_props.cBuffers; ++i) {
      // The extra cbAlign bytes leave room for rounding the address up after the prefix: memory at
      // 0x1005 with prefix 16 and align 64 gives 0x1015, rounded to 0x1040, 59 bytes in, which is
      // within prefix + align - 1.
      size_t bytes = static_cast<size_t>(m_props.cbBuffer) + m_props.cbPrefix + m_props.cbAlign;
      BYTE* memory = new (std::nothrow) BYTE[bytes];
      if (!memory) {
        freeBuffers();
        return E_OUTOFMEMORY;
      }
      m_memory.push_back(memory);
      uintptr_t at = reinterpret_cast<uintptr_t>(memory) + m_props.cbPrefix;
      at = (at + m_props.cbAlign - 1) / m_props.cbAlign * m_props.cbAlign;
      auto* sample =
          new (std::nothrow) CMediaSample("sample", this, nullptr, reinterpret_cast<BYTE*>(at), m_props.cbBuffer);
      if (!sample) {
        freeBuffers();
        return E_OUTOFMEMORY;
      }
      m_all.push_back(sample);
      m_idle.push_back(sample);
    }
  }
  m_committed = true;
  return S_OK;
}

// With samples still out the buffers cannot be deleted, so freeing is deferred to ReleaseBuffer;
// notify_all wakes blocked GetBuffer callers, which then return VFW_E_NOT_COMMITTED.
HRESULT CMemAllocator::Decommit() {
  std::lock_guard<std::mutex> g(m_lock);
  if (!m_committed) return S_OK;
  m_committed = false;
  if (m_idle.size() == m_all.size())
    freeBuffers();
  else
    m_decommitPending = true;
  m_free.notify_all();
  return S_OK;
}

// The time arguments are ignored. Without AM_GBF_NOWAIT it blocks until a sample is idle or the
// allocator is decommitted; with it, an empty idle list returns VFW_E_TIMEOUT at once.
HRESULT CMemAllocator::GetBuffer(IMediaSample** out, REFERENCE_TIME*, REFERENCE_TIME*, DWORD flags) {
  if (!out) return E_POINTER;
  *out = nullptr;
  CMediaSample* sample = nullptr;
  {
    std::unique_lock<std::mutex> g(m_lock);
    if (!(flags & AM_GBF_NOWAIT)) m_free.wait(g, [this] { return !m_committed || !m_idle.empty(); });
    if (!m_committed) return VFW_E_NOT_COMMITTED;
    if (m_idle.empty()) return VFW_E_TIMEOUT;
    sample = m_idle.back();
    m_idle.pop_back();
    sample->Reset();
    // Set directly rather than through AddRef, so the count starts fresh whatever earlier releases
    // left behind.
    sample->m_cRef = 1;
  }
  NonDelegatingAddRef();  // the sample keeps its allocator
  *out = sample;
  return S_OK;
}

// Runs when a sample's count reaches zero; if this was the last outstanding sample of a pending
// decommit, all buffers are freed here. The allocator reference taken in GetBuffer is dropped
// after the lock is released.
HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* released) {
  auto* sample = static_cast<CMediaSample*>(released);
  if (!sample) return E_POINTER;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_idle.push_back(sample);
    if (m_decommitPending && m_idle.size() == m_all.size()) freeBuffers();
    m_free.notify_one();
  }
  NonDelegatingRelease();
  return S_OK;
}

// Counts the samples currently handed out and not yet released.
LONG CMemAllocator::Outstanding() {
  std::lock_guard<std::mutex> g(m_lock);
  return static_cast<LONG>(m_all.size() - m_idle.size());
}

// Callers must hold m_lock; samples are deleted before the memory blocks their buffers point into,
// and the pending flag is cleared since nothing is left to free.
void CMemAllocator::freeBuffers() {
  for (CMediaSample* s : m_all) delete s;
  for (BYTE* m : m_memory) delete[] m;
  m_all.clear();
  m_idle.clear();
  m_memory.clear();
  m_decommitPending = false;
}
