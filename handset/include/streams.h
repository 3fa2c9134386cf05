// The media base classes: a static library (dshow_base) that filters link.
// Filters derive from CSource/CSourceStream (pushing sources, with
// CSourceSeeking for their pins' seeking), from CTransformFilter (one input,
// one output), or from CBaseFilter with their own pins.
//
// Lifetimes: a filter is counted; its pins count on their filter (AddRef on a
// pin keeps the filter). The graph holds every filter it was given until
// RemoveFilter or its own release.
#pragma once
#include <atomic>
#include <cstddef>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "ce_sync.h"
#include "dshow.h"

// The debugging name an object is made with, narrow or wide; nothing keeps it.
struct ObjectName {
  ObjectName(const char*) {}      // NOLINT: any name will do
  ObjectName(const char16_t*) {}  // NOLINT
  ObjectName(std::nullptr_t) {}   // NOLINT
};

// ---- Locks, events, worker threads ----

// A recursive lock.
class CCritSec {
 public:
  CCritSec() = default;
  CCritSec(const CCritSec&) = delete;
  CCritSec& operator=(const CCritSec&) = delete;
  void Lock() { m_mutex.lock(); }
  void Unlock() { m_mutex.unlock(); }

 private:
  std::recursive_mutex m_mutex;
};

class CAutoLock {
 public:
  explicit CAutoLock(CCritSec* lock) : m_lock(lock) { m_lock->Lock(); }
  ~CAutoLock() { m_lock->Unlock(); }
  CAutoLock(const CAutoLock&) = delete;
  CAutoLock& operator=(const CAutoLock&) = delete;

 private:
  CCritSec* m_lock;
};

// A handset event (auto-reset unless asked), usable in WaitForMultipleObjects.
class CAMEvent {
 public:
  explicit CAMEvent(BOOL manualReset = FALSE);
  ~CAMEvent();
  CAMEvent(const CAMEvent&) = delete;
  CAMEvent& operator=(const CAMEvent&) = delete;
  operator HANDLE() const { return m_event; }
  void Set();
  void Reset();
  // TRUE when signalled within the time-out.
  BOOL Wait(DWORD msTimeout = INFINITE);
  BOOL Check() { return Wait(0); }

 private:
  HANDLE m_event;
};

// A worker thread that takes commands one at a time: CallWorker posts a
// command and waits for the thread's Reply.
class CAMThread {
 public:
  CAMThread() = default;
  virtual ~CAMThread();
  CAMThread(const CAMThread&) = delete;
  CAMThread& operator=(const CAMThread&) = delete;

  // Starts the thread (FALSE when it already runs or cannot start).
  BOOL Create();
  // Posts `command` and waits for the reply; E_UNEXPECTED without a thread.
  DWORD CallWorker(DWORD command);
  // The worker's side: waits for the next command, or only peeks at one.
  DWORD GetRequest();
  BOOL CheckRequest(DWORD* command);
  void Reply(DWORD result);
  // Waits for the thread to end (it must be told to end first).
  void Close();
  BOOL ThreadExists() const { return m_thread.joinable(); }

  virtual DWORD ThreadProc() = 0;
  CCritSec m_AccessLock;  // serialises callers of CallWorker
  CCritSec m_WorkerLock;

 private:
  std::thread m_thread;
  std::mutex m_requestLock;
  std::condition_variable m_requestCv;
  bool m_hasRequest = false;
  DWORD m_request = 0;
  bool m_hasReply = false;
  DWORD m_reply = 0;
};

// ---- Media types ----

// An AM_MEDIA_TYPE that owns its format block and copies it with itself.
class CMediaType : public AM_MEDIA_TYPE {
 public:
  CMediaType();
  explicit CMediaType(const GUID* majorType);
  CMediaType(const AM_MEDIA_TYPE& type);  // NOLINT: copies
  CMediaType(const CMediaType& type);
  ~CMediaType();
  CMediaType& operator=(const AM_MEDIA_TYPE& type);
  CMediaType& operator=(const CMediaType& type);
  bool operator==(const CMediaType& other) const;
  bool operator!=(const CMediaType& other) const { return !(*this == other); }

  HRESULT Set(const CMediaType& type);
  HRESULT Set(const AM_MEDIA_TYPE& type);
  BOOL IsValid() const;
  const GUID* Type() const { return &majortype; }
  void SetType(const GUID* type) { majortype = *type; }
  const GUID* Subtype() const { return &subtype; }
  void SetSubtype(const GUID* type) { subtype = *type; }
  const GUID* FormatType() const { return &formattype; }
  void SetFormatType(const GUID* type) { formattype = *type; }
  BOOL IsFixedSize() const { return bFixedSizeSamples; }
  BOOL IsTemporalCompressed() const { return bTemporalCompression; }
  ULONG GetSampleSize() const { return bFixedSizeSamples ? lSampleSize : 0; }
  void SetSampleSize(ULONG size);
  void SetVariableSize() { bFixedSizeSamples = FALSE; }
  void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }
  BYTE* Format() const { return pbFormat; }
  ULONG FormatLength() const { return cbFormat; }
  // A new zeroed block of `length` bytes (null when it cannot be had).
  BYTE* AllocFormatBuffer(ULONG length);
  BYTE* ReallocFormatBuffer(ULONG length);
  BOOL SetFormat(const BYTE* format, ULONG length);
  void ResetFormatBuffer();
  void InitMediaType();
  // The major type and, when both are set, the subtype and format type agree.
  BOOL MatchesPartial(const CMediaType* partial) const;
  BOOL IsPartiallySpecified() const;
};

// ---- Objects and reference counts ----

// The counting half of every object; `outer` (aggregation) may be null.
class INonDelegatingUnknown {
 public:
  virtual HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG NonDelegatingAddRef() = 0;
  virtual ULONG NonDelegatingRelease() = 0;

 protected:
  ~INonDelegatingUnknown() = default;
};

class CUnknown : public INonDelegatingUnknown {
 public:
  CUnknown(ObjectName name, IUnknown* outer, HRESULT* result = nullptr);
  virtual ~CUnknown() = default;
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  ULONG NonDelegatingAddRef() override;
  ULONG NonDelegatingRelease() override;
  IUnknown* GetOwner() const { return m_owner; }

 protected:
  std::atomic<LONG> m_cRef{0};

 private:
  IUnknown* m_owner;
  // Lets a CUnknown without an outer object answer for itself.
  class Self : public IUnknown {
   public:
    explicit Self(CUnknown* u) : m_u(u) {}
    HRESULT QueryInterface(REFIID iid, void** o) override { return m_u->NonDelegatingQueryInterface(iid, o); }
    ULONG AddRef() override { return m_u->NonDelegatingAddRef(); }
    ULONG Release() override { return m_u->NonDelegatingRelease(); }

   private:
    CUnknown* m_u;
  } m_self{this};
};

// Hands `object` out as interface `iid` with a reference.
HRESULT GetInterface(IUnknown* object, void** out);

// The IUnknown of a class derived from CUnknown (and an interface): every call
// goes to the owner. A class with two CUnknown bases names the one to use:
// DECLARE_IUNKNOWN_OF(CSourceStream).
#define DECLARE_IUNKNOWN_OF(Base)                                                                             \
  HRESULT QueryInterface(REFIID iid, void** object) override { return Base::GetOwner()->QueryInterface(iid, object); } \
  ULONG AddRef() override { return Base::GetOwner()->AddRef(); }                                              \
  ULONG Release() override { return Base::GetOwner()->Release(); }
#define DECLARE_IUNKNOWN DECLARE_IUNKNOWN_OF(CUnknown)

class CBaseFilter;
class CBasePin;
class CMemAllocator;

// ---- Samples and the memory allocator ----

class CMediaSample : public IMediaSample {
 public:
  CMediaSample(ObjectName name, CMemAllocator* allocator, HRESULT* result, BYTE* buffer, LONG length);
  virtual ~CMediaSample();
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  // The last release hands the buffer back to its allocator.
  ULONG Release() override;
  HRESULT GetPointer(BYTE** buffer) override;
  LONG GetSize() override { return m_cbBuffer; }
  HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
  HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* end) override;
  HRESULT IsSyncPoint() override { return m_sync ? S_OK : S_FALSE; }
  HRESULT SetSyncPoint(BOOL sync) override;
  HRESULT IsPreroll() override { return m_preroll ? S_OK : S_FALSE; }
  HRESULT SetPreroll(BOOL preroll) override;
  LONG GetActualDataLength() override { return m_lActual; }
  // E_INVALIDARG beyond the buffer or below 0.
  HRESULT SetActualDataLength(LONG length) override;
  HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
  HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
  HRESULT IsDiscontinuity() override { return m_discontinuity ? S_OK : S_FALSE; }
  HRESULT SetDiscontinuity(BOOL discontinuity) override;
  HRESULT GetMediaTime(LONGLONG* start, LONGLONG* end) override;
  HRESULT SetMediaTime(LONGLONG* start, LONGLONG* end) override;

  // Clears times, flags and the type, as a buffer handed out anew.
  void Reset();

 protected:
  friend class CMemAllocator;
  CMemAllocator* m_pAllocator;
  BYTE* m_pBuffer;
  LONG m_cbBuffer;
  LONG m_lActual = 0;
  std::atomic<LONG> m_cRef{0};
  REFERENCE_TIME m_start = 0, m_end = 0;
  bool m_timeValid = false, m_stopValid = false;
  LONGLONG m_mediaStart = 0, m_mediaEnd = 0;
  bool m_mediaTimeValid = false;
  bool m_sync = false, m_preroll = false, m_discontinuity = false;
  AM_MEDIA_TYPE* m_pMediaType = nullptr;
};

// Fixed buffers in memory. GetBuffer blocks until a sample comes back;
// Decommit wakes every waiter (VFW_E_NOT_COMMITTED) and the buffers go once
// the last outstanding sample has come back. An outstanding sample holds a
// reference on its allocator.
class CMemAllocator : public CUnknown, public IMemAllocator {
 public:
  CMemAllocator(ObjectName name, IUnknown* outer, HRESULT* result);
  ~CMemAllocator() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
  HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override;
  HRESULT Commit() override;
  HRESULT Decommit() override;
  HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end, DWORD flags) override;
  HRESULT ReleaseBuffer(IMediaSample* sample) override;

  // Samples handed out and not yet back.
  LONG Outstanding();

 private:
  void freeBuffers();  // with m_lock held and nothing outstanding
  std::mutex m_lock;
  std::condition_variable m_free;
  ALLOCATOR_PROPERTIES m_props{0, 0, 1, 0};
  bool m_propsSet = false, m_committed = false, m_decommitPending = false;
  std::vector<CMediaSample*> m_all, m_idle;
  std::vector<BYTE*> m_memory;
};

// ---- Filters and pins ----

class CBaseFilter : public CUnknown, public IBaseFilter, public IAMFilterMiscFlags {
 public:
  CBaseFilter(ObjectName name, IUnknown* outer, CCritSec* lock, REFCLSID clsid, HRESULT* result = nullptr);
  ~CBaseFilter() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  // The pins, counted from 0; the filter owns them.
  virtual int GetPinCount() = 0;
  virtual CBasePin* GetPin(int n) = 0;

  HRESULT GetClassID(CLSID* clsid) override;
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT Run(REFERENCE_TIME start) override;
  HRESULT GetState(DWORD msTimeout, FILTER_STATE* state) override;
  HRESULT SetSyncSource(IReferenceClock* clock) override;
  HRESULT GetSyncSource(IReferenceClock** clock) override;
  HRESULT EnumPins(IEnumPins** pins) override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT QueryFilterInfo(FILTER_INFO* info) override;
  HRESULT JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override;
  HRESULT QueryVendorInfo(LPWSTR* info) override;
  // 0 unless a renderer (or source) says otherwise.
  ULONG GetMiscFlags() override { return 0; }

  // Sends an event to the graph's queue (S_FALSE outside a graph).
  HRESULT NotifyEvent(LONG code, intptr_t param1, intptr_t param2);
  // Bumped when pins come or go, so enumerators notice.
  LONG GetPinVersion() const { return m_PinVersion; }
  void IncrementPinVersion() { ++m_PinVersion; }
  BOOL IsActive();
  BOOL IsStopped() { return m_State == State_Stopped; }
  IFilterGraph* GetFilterGraph() const { return m_pGraph; }
  // The reference time of stream time 0 while running.
  REFERENCE_TIME StreamStart() const { return m_tStart; }
  // Stream time now by the filter's clock; E_FAIL without a clock.
  HRESULT StreamTime(REFERENCE_TIME* time);

 protected:
  // Read by streaming threads without the filter's lock.
  std::atomic<FILTER_STATE> m_State{State_Stopped};
  IReferenceClock* m_pClock = nullptr;
  REFERENCE_TIME m_tStart = 0;
  CLSID m_clsid;
  CCritSec* m_pLock;
  WCHAR m_pName[MAX_FILTER_NAME] = {};
  IFilterGraph* m_pGraph = nullptr;
  IMediaEventSink* m_pSink = nullptr;
  std::atomic<LONG> m_PinVersion{1};
};

class CBasePin : public CUnknown, public IPin, public IQualityControl {
 public:
  CBasePin(ObjectName objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result, LPCWSTR pinName,
           PIN_DIRECTION dir);
  ~CBasePin() override;
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;
  // A pin's count is its filter's.
  ULONG NonDelegatingAddRef() override;
  ULONG NonDelegatingRelease() override;

  HRESULT Connect(IPin* receive, const AM_MEDIA_TYPE* type) override;
  HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
  HRESULT Disconnect() override;
  HRESULT ConnectedTo(IPin** pin) override;
  HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
  HRESULT QueryPinInfo(PIN_INFO* info) override;
  HRESULT QueryDirection(PIN_DIRECTION* dir) override;
  HRESULT QueryId(LPWSTR* id) override;
  HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;
  HRESULT EnumMediaTypes(IEnumMediaTypes** types) override;
  HRESULT QueryInternalConnections(IPin** pins, ULONG* count) override;
  HRESULT EndOfStream() override { return S_OK; }
  HRESULT BeginFlush() override = 0;
  HRESULT EndFlush() override = 0;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  // Quality messages: E_NOTIMPL unless a pin takes them; the sink is kept.
  HRESULT Notify(IBaseFilter*, Quality) override { return E_NOTIMPL; }
  HRESULT SetSink(IQualityControl* sink) override {
    m_pQSink = sink;
    return S_OK;
  }

  // What derived pins supply: which types they take and offer.
  virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
  // Position 0, 1, ...: VFW_S_NO_MORE_ITEMS past the last, E_INVALIDARG below 0.
  virtual HRESULT GetMediaType(int position, CMediaType* type);
  virtual HRESULT SetMediaType(const CMediaType* type);
  virtual HRESULT CheckConnect(IPin* pin);
  virtual HRESULT BreakConnect();
  virtual HRESULT CompleteConnect(IPin* receivePin);
  // State changes of the filter, passed to every pin.
  virtual HRESULT Active() { return S_OK; }
  virtual HRESULT Inactive() { return S_OK; }
  virtual HRESULT Run(REFERENCE_TIME) { return S_OK; }

  BOOL IsConnected() const { return m_Connected != nullptr; }
  IPin* GetConnected() const { return m_Connected; }
  BOOL IsFlushing() const { return m_bFlushing; }
  BOOL IsStopped() const { return m_pFilter->IsStopped(); }
  const WCHAR* Name() const { return m_pName; }
  CMediaType& CurrentMediaType() { return m_mt; }
  REFERENCE_TIME CurrentStartTime() const { return m_tStart; }
  REFERENCE_TIME CurrentStopTime() const { return m_tStop; }
  double CurrentRate() const { return m_dRate; }
  HRESULT DisconnectInternal();

 protected:
  HRESULT AgreeMediaType(IPin* receive, const CMediaType* type);
  HRESULT TryMediaTypes(IPin* receive, const CMediaType* type, IEnumMediaTypes* types);
  HRESULT AttemptConnection(IPin* receive, const CMediaType* type);

  WCHAR m_pName[MAX_PIN_NAME] = {};
  IPin* m_Connected = nullptr;
  PIN_DIRECTION m_dir;
  CCritSec* m_pLock;
  CBaseFilter* m_pFilter;
  CMediaType m_mt;
  REFERENCE_TIME m_tStart = 0, m_tStop = 0x7FFFFFFFFFFFFFFFLL;
  double m_dRate = 1.0;
  std::atomic<bool> m_bFlushing{false};
  IQualityControl* m_pQSink = nullptr;  // not counted
};

class CBaseOutputPin : public CBasePin {
 public:
  CBaseOutputPin(ObjectName objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result, LPCWSTR pinName);
  ~CBaseOutputPin() override;

  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  // Commits the allocator (Active) and decommits it (Inactive), which wakes
  // a streaming thread waiting in GetBuffer.
  HRESULT Active() override;
  HRESULT Inactive() override;

  // Sizes the allocator's buffers for the connection.
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
  virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);
  virtual HRESULT InitAllocator(IMemAllocator** allocator);
  virtual HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* end,
                                    DWORD flags);
  virtual HRESULT Deliver(IMediaSample* sample);
  virtual HRESULT DeliverEndOfStream();
  virtual HRESULT DeliverBeginFlush();
  virtual HRESULT DeliverEndFlush();
  virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

  // An output pin is not sent these.
  HRESULT EndOfStream() override { return E_UNEXPECTED; }
  HRESULT BeginFlush() override { return E_UNEXPECTED; }
  HRESULT EndFlush() override { return E_UNEXPECTED; }

 protected:
  IMemAllocator* m_pAllocator = nullptr;
  IMemInputPin* m_pInputPin = nullptr;
};

class CBaseInputPin : public CBasePin, public IMemInputPin {
 public:
  CBaseInputPin(ObjectName objectName, CBaseFilter* filter, CCritSec* lock, HRESULT* result, LPCWSTR pinName);
  ~CBaseInputPin() override;
  DECLARE_IUNKNOWN_OF(CBasePin)
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT GetAllocator(IMemAllocator** allocator) override;
  HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
  HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES*) override { return E_NOTIMPL; }
  // Refuses samples while stopped (VFW_E_WRONG_STATE) or flushing (S_FALSE)
  // and samples whose length lies outside their buffer (E_INVALIDARG).
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT ReceiveMultiple(IMediaSample** samples, LONG count, LONG* processed) override;
  HRESULT ReceiveCanBlock() override { return S_OK; }
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT BreakConnect() override;
  HRESULT Inactive() override;
  // What Receive checks before a derived pin reads the sample.
  HRESULT CheckStreaming();

 protected:
  IMemAllocator* m_pAllocator = nullptr;
  BOOL m_bReadOnly = FALSE;
};

// Enumerates a filter's pins (references) or a pin's media types.
class CEnumPins final : public IEnumPins {
 public:
  explicit CEnumPins(CBaseFilter* filter, int position = 0, LONG version = -1);
  ~CEnumPins();
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Next(ULONG count, IPin** pins, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumPins** copy) override;

 private:
  CBaseFilter* m_pFilter;
  int m_Position;
  LONG m_Version;
  std::atomic<LONG> m_cRef{1};
};

class CEnumMediaTypes final : public IEnumMediaTypes {
 public:
  explicit CEnumMediaTypes(CBasePin* pin, int position = 0);
  ~CEnumMediaTypes();
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT Next(ULONG count, AM_MEDIA_TYPE** types, ULONG* fetched) override;
  HRESULT Skip(ULONG count) override;
  HRESULT Reset() override;
  HRESULT Clone(IEnumMediaTypes** copy) override;

 private:
  CBasePin* m_pPin;
  int m_Position;
  std::atomic<LONG> m_cRef{1};
};

// ---- Sources ----

class CSourceStream;

// A filter of output pins only, each pushing from its own thread. The filter
// owns its pins: a CSourceStream adds itself on construction and the filter
// deletes them when it goes. m_cStateLock is the filter's lock.
class CSource : public CBaseFilter {
 public:
  CSource(ObjectName name, IUnknown* outer, REFCLSID clsid, HRESULT* result = nullptr);
  ~CSource() override;
  int GetPinCount() override;
  CBasePin* GetPin(int n) override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  ULONG GetMiscFlags() override { return AM_FILTER_MISC_FLAGS_IS_SOURCE; }
  // The pins' threads are started and ended outside the filter's lock, which
  // FillBuffer may take.
  HRESULT Stop() override;
  HRESULT Pause() override;
  HRESULT AddPin(CSourceStream* pin);
  HRESULT RemovePin(CSourceStream* pin);
  CCritSec* pStateLock() { return &m_cStateLock; }

 protected:
  int m_iPins = 0;
  CSourceStream** m_paStreams = nullptr;
  CCritSec m_cStateLock;
};

// An output pin with its own streaming thread: FillBuffer fills one sample
// after another; S_FALSE from it ends the stream (end of stream downstream),
// a failure reports EC_ERRORABORT to the graph and ends the stream too.
class CSourceStream : public CAMThread, public CBaseOutputPin {
 public:
  CSourceStream(ObjectName objectName, HRESULT* result, CSource* filter, LPCWSTR pinName);
  ~CSourceStream() override;

  virtual HRESULT FillBuffer(IMediaSample* sample) = 0;
  virtual HRESULT OnThreadCreate() { return S_OK; }
  virtual HRESULT OnThreadDestroy() { return S_OK; }
  virtual HRESULT OnThreadStartPlay() { return S_OK; }

  // The one type of a single-type pin; a pin with several overrides the
  // positional GetMediaType and CheckMediaType instead.
  virtual HRESULT GetMediaType(CMediaType* type);
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT QueryId(LPWSTR* id) override;

  // The filter leaves and enters the stopped state: the thread is made and
  // started, or stopped and ended. Never waits forever: the allocator is
  // decommitted first, which frees a thread blocked in GetBuffer.
  HRESULT Active() override;
  HRESULT Inactive() override;

  enum Command { CMD_INIT, CMD_PAUSE, CMD_RUN, CMD_STOP, CMD_EXIT };
  HRESULT Init() { return CallWorker(CMD_INIT); }
  HRESULT Exit() { return CallWorker(CMD_EXIT); }
  HRESULT Run() { return CallWorker(CMD_RUN); }
  HRESULT Pause() { return CallWorker(CMD_PAUSE); }
  HRESULT Stop() { return CallWorker(CMD_STOP); }
  using CBasePin::Run;

 protected:
  DWORD ThreadProc() override;
  virtual HRESULT DoBufferProcessingLoop();
  Command GetRequest() { return static_cast<Command>(CAMThread::GetRequest()); }
  BOOL CheckRequest(Command* command);

  CSource* m_pFilter;
};

// IMediaSeeking of a source pin in media time. ChangeStart, ChangeStop and
// ChangeRate run after the new value was stored, with m_pLock released.
class CSourceSeeking : public IMediaSeeking, public CUnknown {
 public:
  DECLARE_IUNKNOWN
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** object) override;

  HRESULT GetCapabilities(DWORD* caps) override;
  HRESULT CheckCapabilities(DWORD* caps) override;
  HRESULT IsFormatSupported(const GUID* format) override;
  HRESULT QueryPreferredFormat(GUID* format) override;
  HRESULT GetTimeFormat(GUID* format) override;
  HRESULT IsUsingTimeFormat(const GUID* format) override;
  HRESULT SetTimeFormat(const GUID* format) override;
  HRESULT GetDuration(LONGLONG* duration) override;
  HRESULT GetStopPosition(LONGLONG* stop) override;
  HRESULT GetCurrentPosition(LONGLONG* current) override;
  HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* targetFormat, LONGLONG source,
                            const GUID* sourceFormat) override;
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override;
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override;
  HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override;
  HRESULT SetRate(double rate) override;
  HRESULT GetRate(double* rate) override;
  HRESULT GetPreroll(LONGLONG* preroll) override;

 protected:
  CSourceSeeking(ObjectName name, IUnknown* outer, HRESULT* result, CCritSec* lock);
  virtual HRESULT ChangeStart() = 0;
  virtual HRESULT ChangeStop() = 0;
  virtual HRESULT ChangeRate() = 0;

  REFERENCE_TIME m_rtDuration;
  REFERENCE_TIME m_rtStart;
  REFERENCE_TIME m_rtStop;
  double m_dRateSeeking;
  DWORD m_dwSeekingCaps;
  CCritSec* m_pLock;
};

// ---- Transform filters ----

class CTransformFilter;

class CTransformInputPin : public CBaseInputPin {
 public:
  CTransformInputPin(ObjectName objectName, CTransformFilter* filter, HRESULT* result, LPCWSTR pinName);
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT Receive(IMediaSample* sample) override;
  HRESULT EndOfStream() override;
  HRESULT BeginFlush() override;
  HRESULT EndFlush() override;
  HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;
  HRESULT QueryId(LPWSTR* id) override;

 protected:
  CTransformFilter* m_pTransformFilter;
};

class CTransformOutputPin : public CBaseOutputPin {
 public:
  CTransformOutputPin(ObjectName objectName, CTransformFilter* filter, HRESULT* result, LPCWSTR pinName);
  HRESULT CheckConnect(IPin* pin) override;
  HRESULT BreakConnect() override;
  HRESULT CompleteConnect(IPin* receivePin) override;
  HRESULT CheckMediaType(const CMediaType* type) override;
  HRESULT SetMediaType(const CMediaType* type) override;
  HRESULT GetMediaType(int position, CMediaType* type) override;
  HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) override;
  HRESULT QueryId(LPWSTR* id) override;

 protected:
  CTransformFilter* m_pTransformFilter;
};

// One input pin ("XForm In") and one output pin ("XForm Out"), made on first
// request. Receive gets an output buffer, copies the input sample's times and
// flags to it, calls Transform and delivers the result; Transform's S_FALSE
// delivers nothing. StartStreaming runs when the filter leaves the stopped
// state, StopStreaming when it enters it.
class CTransformFilter : public CBaseFilter {
 public:
  CTransformFilter(ObjectName name, IUnknown* outer, REFCLSID clsid);
  ~CTransformFilter() override;
  int GetPinCount() override { return 2; }
  CBasePin* GetPin(int n) override;
  HRESULT FindPin(LPCWSTR id, IPin** pin) override;
  HRESULT Stop() override;
  HRESULT Pause() override;

  virtual HRESULT Transform(IMediaSample* in, IMediaSample* out) = 0;
  virtual HRESULT CheckInputType(const CMediaType* in) = 0;
  virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) = 0;
  virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* request) = 0;
  virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;

  virtual HRESULT StartStreaming() { return S_OK; }
  virtual HRESULT StopStreaming() { return S_OK; }
  virtual HRESULT SetMediaType(PIN_DIRECTION, const CMediaType*) { return S_OK; }
  virtual HRESULT CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }
  virtual HRESULT BreakConnect(PIN_DIRECTION) { return S_OK; }
  virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }
  virtual HRESULT Receive(IMediaSample* sample);
  virtual HRESULT EndOfStream();
  virtual HRESULT BeginFlush();
  virtual HRESULT EndFlush();
  virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

 protected:
  HRESULT InitializeOutputSample(IMediaSample* in, IMediaSample** out);

  BOOL m_bEOSDelivered = FALSE;
  BOOL m_bSampleSkipped = FALSE;
  BOOL m_bQualityChanged = FALSE;
  CCritSec m_csFilter;   // the filter's state
  CCritSec m_csReceive;  // the streaming side
  CTransformInputPin* m_pInput = nullptr;
  CTransformOutputPin* m_pOutput = nullptr;

  friend class CTransformInputPin;
  friend class CTransformOutputPin;
};
