// The filter graph manager: filters and their connections, state changes in
// stream order, the event queue, seeking through the source pins, and the
// audio and video interfaces of the renderers.
#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "ce_time.h"
#include "com_object.h"
#include "dshow_internal.h"
#include "file_playback.h"

namespace hs {
namespace dshow {

// Answers IID_IReferenceClock itself and passes every other interface to CUnknown, so the graph
// can hand this object to filters as their shared clock.
HRESULT SystemClock::NonDelegatingQueryInterface(REFIID iid, void** object) {
  if (object && IsEqualGUID(iid, IID_IReferenceClock)) return GetInterface(static_cast<IReferenceClock*>(this), object);
  return CUnknown::NonDelegatingQueryInterface(iid, object);
}

HRESULT SystemClock::GetTime(REFERENCE_TIME* time) {
  if (!time) return E_POINTER;
  // These statics belong to the function, not to an object, so every SystemClock shares one wrap
  // count and the lock keeps the compare-and-update below atomic across threads.
  static std::mutex lock;
  static DWORD last = 0;
  static LONGLONG high = 0;
  std::lock_guard<std::mutex> g(lock);
  DWORD now = GetTickCount();
  // GetTickCount wraps to 0 after 2^32 ms, so a smaller reading means a wrap and high moves up one
  // period. For example, last 0xFFFFFF00 and now 0x10 adds 2^32, and the sum keeps rising. A wrap
  // is only seen if some call lands within each period.
  if (now < last) high += 0x100000000LL;
  last = now;
  *time = (high + now) * MILLISECONDS;
  return S_OK;
}

namespace {

// Set by HsSetRenderFileHandler and read once per RenderFile call. Null means the built-in
// RenderMediaFile path.
std::atomic<HsRenderFileHandler> g_renderFile{nullptr};

// Releases and nulls the pointer, so a second call on the same variable does nothing.
template <class I>
void release(I*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The pins of a filter (references, released by the caller).
std::vector<IPin*> pinsOf(IBaseFilter* filter) {
  // If EnumPins fails, the result is empty. Each pin holds the reference Next gave it.
  std::vector<IPin*> pins;
  IEnumPins* e = nullptr;
  if (FAILED(filter->EnumPins(&e)) || !e) return pins;
  IPin* p = nullptr;
  ULONG got = 0;
  while (e->Next(1, &p, &got) == S_OK && got == 1) pins.push_back(p);
  e->Release();
  return pins;
}

PIN_DIRECTION directionOf(IPin* pin) {
  // Input is the fallback when QueryDirection fails, so such a pin is never taken for an output.
  PIN_DIRECTION d = PINDIR_INPUT;
  pin->QueryDirection(&d);
  return d;
}

IBaseFilter* filterOf(IPin* pin) {
  PIN_INFO info{};
  if (FAILED(pin->QueryPinInfo(&info))) return nullptr;
  // QueryPinInfo adds a reference that is dropped here. The pointer returned is borrowed: callers
  // must not Release it, and it stays valid only while another holder, such as the graph, keeps
  // the filter.
  if (info.pFilter) info.pFilter->Release();  // the graph holds it
  return info.pFilter;
}

// A filter without IAMFilterMiscFlags counts as a non-renderer, which lowers the number of
// EC_COMPLETE notices the graph waits for.
bool isRenderer(IBaseFilter* f) {
  IAMFilterMiscFlags* flags = nullptr;
  if (FAILED(f->QueryInterface(IID_IAMFilterMiscFlags, reinterpret_cast<void**>(&flags)))) return false;
  bool r = flags->GetMiscFlags() & AM_FILTER_MISC_FLAGS_IS_RENDERER;
  flags->Release();
  return r;
}

// Enumerates a snapshot of the filter list. It holds its own reference to each filter, so filters
// removed from the graph later stay alive until the enumerator is released.
class EnumFilters : public hs::ole::ComObject<IEnumFilters> {
 public:
  explicit EnumFilters(std::vector<IBaseFilter*> filters, size_t at = 0) : m_filters(std::move(filters)), m_at(at) {
    for (auto* f : m_filters) f->AddRef();
  }
  ~EnumFilters() override {
    for (auto* f : m_filters) f->Release();
  }
  HRESULT QueryInterface(REFIID iid, void** o) override {
    if (o && (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IEnumFilters))) return hs::ole::give(this, o);
    return hs::ole::refuse(o);
  }
  // Each filter handed out gets an AddRef for the caller. The result is S_FALSE when fewer than
  // count remain. For example, with 3 filters, at 2 and count 2, one is returned and *fetched is
  // 1.
  HRESULT Next(ULONG count, IBaseFilter** out, ULONG* fetched) override {
    if (!out) return E_POINTER;
    // A null fetched is only allowed for single-item requests, since the caller could not learn
    // how many were filled.
    if (!fetched && count > 1) return E_INVALIDARG;
    ULONG got = 0;
    while (got < count && m_at < m_filters.size()) {
      out[got] = m_filters[m_at++];
      out[got++]->AddRef();
    }
    if (fetched) *fetched = got;
    return got == count ? S_OK : S_FALSE;
  }
  HRESULT Skip(ULONG count) override {
    // Clamped at the end. For example, size 3, at 1 and Skip(5) gives at 3, which returns S_FALSE.
    m_at = std::min(m_filters.size(), m_at + count);
    return m_at < m_filters.size() ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    m_at = 0;
    return S_OK;
  }
  HRESULT Clone(IEnumFilters** copy) override {
    if (!copy) return E_POINTER;
    *copy = new (std::nothrow) EnumFilters(m_filters, m_at);
    return *copy ? S_OK : E_OUTOFMEMORY;
  }

 private:
  std::vector<IBaseFilter*> m_filters;
  size_t m_at;
};

// One queued graph event: the code and both parameters exactly as Notify stored them.
struct Event {
  LONG code;
  intptr_t p1, p2;
};

class FilterGraph : public CUnknown,
                    public IGraphBuilder,
                    public IMediaControl,
                    public IMediaEvent,
                    public IMediaEventSink,
                    public IMediaSeeking,
                    public IBasicAudio,
                    public IBasicVideo,
                    public IVideoWindow {
 public:
  FilterGraph() : CUnknown("filter graph", nullptr) {
    // Manual reset and initially clear. GetEvent clears it only when the queue empties, so the
    // handle stays signalled while any event waits.
    m_event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // The graph owns one reference to the clock. Filters receive it through SetSyncSource, and the
    // destructor drops it.
    m_clock = new SystemClock;
    m_clock->NonDelegatingAddRef();
  }
  ~FilterGraph() override {
    // Stops the filters while they are still connected and listed.
    Stop();
    // Connections hold references both ways: they go before the filters.
    std::vector<Entry> filters;
    {
      CAutoLock l(&m_lock);
      // The list is taken out under the lock, so calls made during teardown see an empty graph.
      filters.swap(m_filters);
    }
    // Every filter is disconnected before any leaves the graph, so no pin is left connected to a
    // filter that has already gone.
    for (auto& e : filters) disconnectAll(e.filter);
    for (auto& e : filters) {
      e.filter->JoinFilterGraph(nullptr, nullptr);
      e.filter->SetSyncSource(nullptr);
      e.filter->Release();
    }
    m_clock->NonDelegatingRelease();
    if (m_event) CloseHandle(m_event);
  }

  // The graph's IUnknown (CUnknown's); each interface forwards to it.
  HRESULT QueryInterface(REFIID iid, void** o) override { return GetOwner()->QueryInterface(iid, o); }
  ULONG AddRef() override { return GetOwner()->AddRef(); }
  ULONG Release() override { return GetOwner()->Release(); }

  // A null out pointer fails before any lookup, including in the renderer interface checks.
  HRESULT NonDelegatingQueryInterface(REFIID iid, void** o) override {
    if (!o) return E_POINTER;
    if (IsEqualGUID(iid, IID_IFilterGraph) || IsEqualGUID(iid, IID_IGraphBuilder))
      return GetInterface(static_cast<IGraphBuilder*>(this), o);
    if (IsEqualGUID(iid, IID_IMediaControl)) return GetInterface(static_cast<IMediaControl*>(this), o);
    if (IsEqualGUID(iid, IID_IMediaEvent)) return GetInterface(static_cast<IMediaEvent*>(this), o);
    if (IsEqualGUID(iid, IID_IMediaEventSink)) return GetInterface(static_cast<IMediaEventSink*>(this), o);
    if (IsEqualGUID(iid, IID_IMediaSeeking)) return GetInterface(static_cast<IMediaSeeking*>(this), o);
    // The renderers' interfaces, when the graph has a renderer for them.
    if (IsEqualGUID(iid, IID_IBasicAudio) && hasRendererWith(IID_IBasicAudio))
      return GetInterface(static_cast<IBasicAudio*>(this), o);
    // The check runs at query time only. If the renderer is removed later, calls through an
    // interface already given return E_NOINTERFACE via HS_FORWARD.
    if (IsEqualGUID(iid, IID_IBasicVideo) && hasRendererWith(IID_IBasicVideo))
      return GetInterface(static_cast<IBasicVideo*>(this), o);
    if (IsEqualGUID(iid, IID_IVideoWindow) && hasRendererWith(IID_IVideoWindow))
      return GetInterface(static_cast<IVideoWindow*>(this), o);
    return CUnknown::NonDelegatingQueryInterface(iid, o);
  }

  // ---- IFilterGraph / IGraphBuilder ----

  HRESULT AddFilter(IBaseFilter* filter, LPCWSTR name) override {
    // Adds one graph reference and joins the filter under a name no other filter of the graph
    // holds.
    if (!filter) return E_POINTER;
    CAutoLock l(&m_lock);
    for (auto& e : m_filters)
      if (e.filter == filter) return VFW_E_DUPLICATE_NAME;
    std::u16string unique = name ? std::u16string(name) : std::u16string(u"Filter");
    // The base is cut to leave room for a space and a counter. For example, if "Audio Renderer" is
    // taken, the loop tries "Audio Renderer 1", then "Audio Renderer 2", and so on until the name
    // is free.
    if (unique.size() > MAX_FILTER_NAME - 8) unique.resize(MAX_FILTER_NAME - 8);
    HRESULT result = S_OK;
    for (int n = 1; findByName(unique.c_str()); ++n) {
      std::string digits = std::to_string(n);
      unique = std::u16string(name ? name : u"Filter").substr(0, MAX_FILTER_NAME - 8) + u" " +
               std::u16string(digits.begin(), digits.end());
      result = S_FALSE;  // renamed to stay unique
    }
    HRESULT hr = filter->JoinFilterGraph(static_cast<IFilterGraph*>(this), unique.c_str());
    // If JoinFilterGraph refuses, the filter is not kept and no reference is taken.
    if (FAILED(hr)) return hr;
    filter->AddRef();
    m_filters.push_back(Entry{filter, unique});
    // A filter added while paused or running gets the shared clock at once. Otherwise Pause hands
    // it out when leaving Stopped.
    if (m_state != State_Stopped) filter->SetSyncSource(m_clock);
    return result;
  }

  HRESULT RemoveFilter(IBaseFilter* filter) override {
    if (!filter) return E_POINTER;
    // m_lock is a CCritSec, which is recursive, so the calls to Stop below and the calls from
    // Connect and Render re-enter it safely.
    CAutoLock l(&m_lock);
    auto it = std::find_if(m_filters.begin(), m_filters.end(), [&](const Entry& e) { return e.filter == filter; });
    if (it == m_filters.end()) return VFW_E_NOT_FOUND;
    // The whole graph stops first: a filter stopped alone could wait for
    // ever on a neighbour that still holds its samples.
    Stop();
    disconnectAll(filter);
    filter->JoinFilterGraph(nullptr, nullptr);
    filter->SetSyncSource(nullptr);
    m_filters.erase(it);
    {
      std::lock_guard<std::mutex> g(m_eventLock);
      // The filter's end-of-stream notice no longer counts toward the graph's EC_COMPLETE.
      // m_renderers is only recounted by resetCompletion.
      m_completed.erase(filter);
    }
    // Drops the reference AddFilter took. It may be the last one.
    filter->Release();
    return S_OK;
  }

  HRESULT EnumFilters(IEnumFilters** out) override {
    if (!out) return E_POINTER;
    CAutoLock l(&m_lock);
    std::vector<IBaseFilter*> all;
    // Snapshot in insertion order. The enumerator takes its own references.
    for (auto& e : m_filters) all.push_back(e.filter);
    *out = new (std::nothrow) hs::dshow::EnumFilters(all);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

  HRESULT FindFilterByName(LPCWSTR name, IBaseFilter** out) override {
    if (!name || !out) return E_POINTER;
    CAutoLock l(&m_lock);
    *out = findByName(name);
    if (!*out) return VFW_E_NOT_FOUND;
    (*out)->AddRef();
    return S_OK;
  }

  HRESULT ConnectDirect(IPin* out, IPin* in, const AM_MEDIA_TYPE* type) override {
    if (!out || !in) return E_POINTER;
    CAutoLock l(&m_lock);
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    // filterOf returns null for a pin whose filter cannot be found, and null is never in the list,
    // so such pins fail here.
    if (!inGraph(filterOf(out)) || !inGraph(filterOf(in))) return VFW_E_NOT_IN_GRAPH;
    if (directionOf(out) != PINDIR_OUTPUT || directionOf(in) != PINDIR_INPUT) return VFW_E_INVALID_DIRECTION;
    // A null type lets the two pins negotiate the media type themselves.
    return out->Connect(in, type);
  }

  HRESULT Reconnect(IPin*) override { return E_NOTIMPL; }

  HRESULT Disconnect(IPin* pin) override {
    if (!pin) return E_POINTER;
    CAutoLock l(&m_lock);
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    return pin->Disconnect();
  }

  HRESULT SetDefaultSyncSource() override { return S_OK; }

  // Direct, or through a filter of the graph with a free input and output.
  HRESULT Connect(IPin* out, IPin* in) override {
    if (!out || !in) return E_POINTER;
    CAutoLock l(&m_lock);
    // First the pins are tried directly. These three errors are returned at once because no
    // intermediate filter could cure them.
    HRESULT hr = ConnectDirect(out, in, nullptr);
    if (SUCCEEDED(hr) || hr == VFW_E_NOT_STOPPED || hr == VFW_E_NOT_IN_GRAPH || hr == VFW_E_INVALID_DIRECTION)
      return hr;
    IBaseFilter* from = filterOf(out);
    IBaseFilter* to = filterOf(in);
    std::vector<IBaseFilter*> middles;
    for (auto& e : m_filters)
      if (e.filter != from && e.filter != to) middles.push_back(e.filter);
    // Each other filter is tried with its first free input and first free output. A half-made link
    // is undone before the next filter is tried.
    for (IBaseFilter* mid : middles) {
      std::vector<IPin*> pins = pinsOf(mid);
      IPin *midIn = nullptr, *midOut = nullptr;
      for (IPin* p : pins) {
        IPin* peer = nullptr;
        // A free pin is one that reports VFW_E_NOT_CONNECTED. Any other result, including an
        // error, skips the pin.
        bool free = p->ConnectedTo(&peer) == VFW_E_NOT_CONNECTED;
        if (peer) peer->Release();
        if (!free) continue;
        if (directionOf(p) == PINDIR_INPUT && !midIn) midIn = p;
        if (directionOf(p) == PINDIR_OUTPUT && !midOut) midOut = p;
      }
      if (midIn && midOut && SUCCEEDED(out->Connect(midIn, nullptr))) {
        if (SUCCEEDED(midOut->Connect(in, nullptr))) {
          for (IPin* p : pins) p->Release();
          return S_OK;
        }
        out->Disconnect();
        midIn->Disconnect();
      }
      for (IPin* p : pins) p->Release();
    }
    // Then the handset's own decoders, each added for the try and removed
    // again when it does not join the two pins.
    std::vector<IBaseFilter*> decoders;
    CreateHandsetDecoders(&decoders);
    bool joined = false;
    for (IBaseFilter* dec : decoders) {
      // Once one decoder joins the pins, the rest are only released and never added. A decoder
      // that AddFilter refuses is released too.
      if (!joined && SUCCEEDED(AddFilter(dec, nullptr))) {
        std::vector<IPin*> pins = pinsOf(dec);
        // Only two-pin decoders are tried, with the first enumerated pin taken as the input and
        // the second as the output.
        if (pins.size() == 2 && SUCCEEDED(out->Connect(pins[0], nullptr))) {
          if (SUCCEEDED(pins[1]->Connect(in, nullptr))) {
            joined = true;
          } else {
            out->Disconnect();
            pins[0]->Disconnect();
          }
        }
        for (IPin* p : pins) p->Release();
        // RemoveFilter drops the graph's reference, and the Release below drops the one
        // CreateHandsetDecoders gave.
        if (!joined) RemoveFilter(dec);
      }
      dec->Release();
    }
    if (joined) return S_OK;
    // When nothing joins the pins, the error from the direct attempt is reported.
    return FAILED(hr) ? hr : VFW_E_CANNOT_CONNECT;
  }

  HRESULT Render(IPin* out) override {
    if (!out) return E_POINTER;
    CAutoLock l(&m_lock);
    if (m_state != State_Stopped) return VFW_E_NOT_STOPPED;
    if (directionOf(out) != PINDIR_OUTPUT) return VFW_E_INVALID_DIRECTION;
    IPin* peer = nullptr;
    // Only an unconnected output is rendered. The peer reference from ConnectedTo is dropped
    // first.
    if (SUCCEEDED(out->ConnectedTo(&peer))) {
      peer->Release();
      return VFW_E_ALREADY_CONNECTED;
    }
    // The pin's first media type decides which system renderer it needs.
    IEnumMediaTypes* types = nullptr;
    if (FAILED(out->EnumMediaTypes(&types)) || !types) return VFW_E_CANNOT_RENDER;
    AM_MEDIA_TYPE* t = nullptr;
    ULONG got = 0;
    GUID major = GUID_NULL;
    // If the pin offers no type, major stays GUID_NULL and the call ends in VFW_E_CANNOT_RENDER.
    if (types->Next(1, &t, &got) == S_OK && got == 1) {
      major = t->majortype;
      DeleteMediaType(t);
    }
    types->Release();
    IBaseFilter* renderer = nullptr;
    LPCWSTR name = nullptr;
    if (IsEqualGUID(major, MEDIATYPE_Video)) {
      if (FAILED(CreateVideoRenderer(&renderer))) return E_OUTOFMEMORY;
      name = u"Video Renderer";
    } else if (IsEqualGUID(major, MEDIATYPE_Audio)) {
      if (FAILED(CreateAudioRenderer(&renderer))) return E_OUTOFMEMORY;
      name = u"Audio Renderer";
    } else {
      return VFW_E_CANNOT_RENDER;
    }
    HRESULT hr = AddFilter(renderer, name);
    if (SUCCEEDED(hr)) {
      IPin* in = nullptr;
      std::vector<IPin*> pins = pinsOf(renderer);
      if (!pins.empty()) in = pins[0];
      // Connect rather than ConnectDirect, so a decoder already in the graph or a handset decoder
      // can sit between the pin and the renderer.
      hr = in ? Connect(out, in) : VFW_E_CANNOT_RENDER;
      for (IPin* p : pins) p->Release();
      // A failed renderer leaves the graph again. On success the graph's reference keeps it alive
      // after the Release below.
      if (FAILED(hr)) RemoveFilter(renderer);
    }
    renderer->Release();
    return hr;
  }

  HRESULT RenderFile(LPCWSTR file, LPCWSTR) override {
    if (!file) return E_POINTER;
    // The handler is loaded once, so a concurrent HsSetRenderFileHandler cannot change it between
    // the test and the call. The second argument is ignored.
    HsRenderFileHandler handler = g_renderFile;
    return handler ? handler(this, file) : RenderMediaFile(this, file);
  }

  // ---- IMediaControl ----

  HRESULT Run() override {
    CAutoLock l(&m_lock);
    if (m_state == State_Running) return S_OK;
    if (m_state == State_Stopped) {
      // From Stopped, the graph passes through Pause first, which hands out the clock and resets
      // completion.
      HRESULT hr = Pause();
      if (FAILED(hr)) return hr;
    }
    REFERENCE_TIME now = 0;
    m_clock->GetTime(&now);
    // Stream time carries on from where the pause left it. For example, paused at 5 s with the
    // clock at 100 s gives m_tStart 95 s, so stream time now reads 5 s.
    m_tStart = now - m_pausedAt;
    HRESULT result = S_OK;
    // Every filter gets Run, downstream first, even after one fails. The first failure is kept,
    // and the graph then stops.
    for (IBaseFilter* f : streamOrder()) {
      HRESULT hr = f->Run(m_tStart);
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    m_state = State_Running;
    if (FAILED(result)) {
      Stop();
      return result;
    }
    return S_OK;
  }

  HRESULT Pause() override {
    CAutoLock l(&m_lock);
    if (m_state == State_Paused) return S_OK;
    if (m_state == State_Stopped) {
      // Leaving Stopped, each filter gets the shared clock, stream time restarts at 0 and the
      // renderer count for EC_COMPLETE is taken again.
      for (auto& e : m_filters) e.filter->SetSyncSource(m_clock);
      m_pausedAt = 0;
      resetCompletion();
    } else {
      REFERENCE_TIME now = 0;
      m_clock->GetTime(&now);
      // Leaving Running, the stream time reached is recorded so Run can resume from it. For
      // example, m_tStart 95 s with the clock at 98 s records 3 s.
      m_pausedAt = now - m_tStart;
    }
    HRESULT result = S_OK;
    for (IBaseFilter* f : streamOrder()) {
      HRESULT hr = f->Pause();
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    m_state = State_Paused;
    if (FAILED(result)) {
      Stop();
      return result;
    }
    return S_OK;
  }

  HRESULT Stop() override {
    CAutoLock l(&m_lock);
    HRESULT result = S_OK;
    // Stops every filter, even after a failure, and returns the first error. m_position is kept,
    // so GetCurrentPosition then reads the last seek position.
    for (IBaseFilter* f : streamOrder()) {
      HRESULT hr = f->Stop();
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
    }
    m_state = State_Stopped;
    m_pausedAt = 0;
    return result;
  }

  HRESULT StopWhenReady() override { return Stop(); }

  // The timeout is ignored: m_state is atomic and read without the lock, and changes are never
  // pending.
  HRESULT GetState(LONG, OAFilterState* state) override {
    if (!state) return E_POINTER;
    *state = m_state;
    return S_OK;
  }

  // ---- IMediaEvent and the filters' side of it ----

  HRESULT GetEventHandle(OAEVENT* event) override {
    if (!event) return E_POINTER;
    *event = reinterpret_cast<OAEVENT>(m_event);
    return S_OK;
  }

  HRESULT GetEvent(LONG* code, intptr_t* p1, intptr_t* p2, LONG msTimeout) override {
    if (!code || !p1 || !p2) return E_POINTER;
    // A negative timeout waits without limit.
    DWORD wait = msTimeout < 0 ? INFINITE : static_cast<DWORD>(msTimeout);
    for (;;) {
      {
        std::lock_guard<std::mutex> g(m_eventLock);
        if (!m_events.empty()) {
          Event e = m_events.front();
          m_events.pop_front();
          // The handle is cleared only when this was the last event, so waiters on it wake while
          // more events remain.
          if (m_events.empty()) ResetEvent(m_event);
          *code = e.code;
          *p1 = e.p1;
          *p2 = e.p2;
          return S_OK;
        }
      }
      // After a wake the loop looks again, because another caller may already have taken the
      // event. On timeout the outputs are zeroed and E_ABORT is returned.
      if (WaitForSingleObject(m_event, wait) != WAIT_OBJECT_0) {
        *code = 0;
        *p1 = *p2 = 0;
        return E_ABORT;
      }
    }
  }

  HRESULT WaitForCompletion(LONG msTimeout, LONG* code) override {
    if (!code) return E_POINTER;
    // The deadline uses wrapping DWORD arithmetic. For example, a 1000 ms timeout at tick 5000
    // gives until 6000. At tick 6200, left is -200 and is raised to 0, so the last try only polls.
    DWORD until = GetTickCount() + static_cast<DWORD>(msTimeout);
    for (;;) {
      LONG left = msTimeout < 0 ? -1 : static_cast<LONG>(until - GetTickCount());
      if (msTimeout >= 0 && left < 0) left = 0;
      intptr_t p1, p2;
      HRESULT hr = GetEvent(code, &p1, &p2, left);
      if (FAILED(hr)) {
        *code = 0;
        return VFW_E_TIMEOUT;
      }
      // Only a completion or abort code ends the wait. Any other event is taken off the queue and
      // dropped.
      if (*code == EC_COMPLETE || *code == EC_USERABORT || *code == EC_ERRORABORT) return S_OK;
    }
  }

  HRESULT CancelDefaultHandling(LONG) override { return S_OK; }
  HRESULT RestoreDefaultHandling(LONG) override { return S_OK; }
  // The graph's events carry numbers only: nothing to free.
  HRESULT FreeEventParams(LONG, intptr_t, intptr_t) override { return S_OK; }

  // Filters post here. EC_COMPLETE is counted per filter, and every other code is queued
  // unchanged.
  HRESULT Notify(LONG code, intptr_t p1, intptr_t p2) override {
    if (code == EC_COMPLETE) {
      // One EC_COMPLETE for the graph, once every renderer reached its end.
      std::lock_guard<std::mutex> g(m_eventLock);
      // For EC_COMPLETE, p2 is taken as the filter reporting end of stream. The set counts a
      // filter only once even if it reports twice.
      auto* f = reinterpret_cast<IBaseFilter*>(p2);
      m_completed.insert(f);
      // With 2 renderers, the first notice leaves the set at size 1 and is swallowed. The second
      // brings it to 2 and goes out once, with p1 S_OK and p2 0. If m_renderers is still 0, the
      // first notice passes straight through.
      if (m_completeSent || static_cast<int>(m_completed.size()) < m_renderers) return S_OK;
      m_completeSent = true;
      p1 = S_OK;
      p2 = 0;
    }
    std::lock_guard<std::mutex> g(m_eventLock);
    m_events.push_back(Event{code, p1, p2});
    SetEvent(m_event);
    return S_OK;
  }

  // ---- IMediaSeeking: the source pins that seek ----

  HRESULT GetCapabilities(DWORD* caps) override {
    if (!caps) return E_POINTER;
    CAutoLock l(&m_lock);
    // Every query goes to the seeking interfaces of the source filters' pins. With none, the graph
    // cannot seek at all.
    auto pins = seekers();
    if (pins.empty()) return E_NOTIMPL;
    // Only capabilities every source pin reports survive. A pin whose call fails is skipped.
    // CanGetCurrentPos is added because the graph derives the position from its clock.
    DWORD all = ~0u;
    for (auto* s : pins) {
      DWORD c = 0;
      if (SUCCEEDED(s->GetCapabilities(&c))) all &= c;
      s->Release();
    }
    *caps = all | AM_SEEKING_CanGetCurrentPos;
    return S_OK;
  }
  HRESULT CheckCapabilities(DWORD* caps) override {
    if (!caps) return E_POINTER;
    DWORD have = 0;
    HRESULT hr = GetCapabilities(&have);
    if (FAILED(hr)) return hr;
    DWORD asked = *caps;
    *caps &= have;
    // S_OK if all asked bits remain, S_FALSE if some do, E_FAIL if none. For example, asking 0x3
    // with 0x1 available leaves 0x1 and returns S_FALSE.
    return *caps == asked ? S_OK : (*caps ? S_FALSE : E_FAIL);
  }
  HRESULT IsFormatSupported(const GUID* f) override {
    if (!f) return E_POINTER;
    // Media time is the only format. Every other format gives S_FALSE here and E_INVALIDARG in
    // SetTimeFormat.
    return IsEqualGUID(*f, TIME_FORMAT_MEDIA_TIME) ? S_OK : S_FALSE;
  }
  HRESULT QueryPreferredFormat(GUID* f) override {
    if (!f) return E_POINTER;
    *f = TIME_FORMAT_MEDIA_TIME;
    return S_OK;
  }
  HRESULT GetTimeFormat(GUID* f) override { return QueryPreferredFormat(f); }
  HRESULT IsUsingTimeFormat(const GUID* f) override { return IsFormatSupported(f); }
  HRESULT SetTimeFormat(const GUID* f) override {
    if (!f) return E_POINTER;
    return IsEqualGUID(*f, TIME_FORMAT_MEDIA_TIME) ? S_OK : E_INVALIDARG;
  }
  HRESULT GetDuration(LONGLONG* duration) override {
    if (!duration) return E_POINTER;
    CAutoLock l(&m_lock);
    auto pins = seekers();
    if (pins.empty()) return E_NOTIMPL;
    LONGLONG longest = 0;
    for (auto* s : pins) {
      LONGLONG d = 0;
      // The longest stream sets the graph's duration. Pins that fail are skipped, and if all fail
      // the result is 0.
      if (SUCCEEDED(s->GetDuration(&d))) longest = std::max(longest, d);
      s->Release();
    }
    *duration = longest;
    return S_OK;
  }
  HRESULT GetStopPosition(LONGLONG* stop) override {
    if (!stop) return E_POINTER;
    CAutoLock l(&m_lock);
    auto pins = seekers();
    if (pins.empty()) return E_NOTIMPL;
    // Only the first source pin's stop position is reported.
    HRESULT hr = pins[0]->GetStopPosition(stop);
    for (auto* s : pins) s->Release();
    return hr;
  }
  // The position the last seek set plus the stream time played since.
  HRESULT GetCurrentPosition(LONGLONG* current) override {
    if (!current) return E_POINTER;
    CAutoLock l(&m_lock);
    REFERENCE_TIME played = m_pausedAt;
    if (m_state == State_Running) {
      REFERENCE_TIME now = 0;
      m_clock->GetTime(&now);
      // Stream time is taken live from the clock while running. When paused or stopped it is the
      // value recorded at the pause, or 0.
      played = now - m_tStart;
    }
    *current = m_position + std::max<REFERENCE_TIME>(played, 0);
    LONGLONG duration = 0;
    // Capped at the duration. For example, m_position 10 s plus 2 s played with an 11 s duration
    // reports 11 s.
    if (SUCCEEDED(GetDuration(&duration)) && duration > 0 && *current > duration) *current = duration;
    return S_OK;
  }
  HRESULT ConvertTimeFormat(LONGLONG* target, const GUID* tf, LONGLONG source, const GUID* sf) override {
    if (!target) return E_POINTER;
    // A null format pointer counts as media time, so with both formats allowed the value is copied
    // unchanged.
    if ((tf && !IsEqualGUID(*tf, TIME_FORMAT_MEDIA_TIME)) || (sf && !IsEqualGUID(*sf, TIME_FORMAT_MEDIA_TIME)))
      return E_INVALIDARG;
    *target = source;
    return S_OK;
  }
  // A running graph pauses, seeks and runs again with stream time 0 now.
  HRESULT SetPositions(LONGLONG* current, DWORD currentFlags, LONGLONG* stop, DWORD stopFlags) override {
    CAutoLock l(&m_lock);
    auto pins = seekers();
    if (pins.empty()) return E_NOTIMPL;
    FILTER_STATE was = m_state;
    // Pausing first records the stream time, so a relative seek below measures from the position
    // where play stopped.
    if (was == State_Running) Pause();
    DWORD how = currentFlags & AM_SEEKING_PositioningBitsMask;
    LONGLONG target = m_position;
    // Absolute takes *current as the target, and relative adds it to the present position. Any
    // other positioning value keeps the last seek position.
    if (how == AM_SEEKING_AbsolutePositioning && current) target = *current;
    if (how == AM_SEEKING_RelativePositioning && current) {
      LONGLONG now = 0;
      GetCurrentPosition(&now);
      target = now + *current;
    }
    HRESULT result = S_OK;
    for (auto* s : pins) {
      // Each pin gets its own copy of the target and stop, because SetPositions may write back
      // into them. Every pin is also sent the seek as absolute.
      LONGLONG c = target;
      LONGLONG e = stop ? *stop : 0;
      HRESULT hr = s->SetPositions(how ? &c : nullptr, how ? AM_SEEKING_AbsolutePositioning : 0, stop ? &e : nullptr,
                                   stopFlags);
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      s->Release();
    }
    if (how) {
      // The new start is clamped at 0. Stream time restarts at 0, and completion is reset so
      // EC_COMPLETE can be sent again for the new run.
      m_position = std::max<LONGLONG>(target, 0);
      m_pausedAt = 0;
      resetCompletion();
    }
    // Run sets m_tStart to the current clock time, because m_pausedAt is now 0.
    if (was == State_Running) Run();
    return result;
  }
  HRESULT GetPositions(LONGLONG* current, LONGLONG* stop) override {
    if (current) GetCurrentPosition(current);
    // Each part is filled independently. A failed stop lookup gives 0, and the call still returns
    // S_OK.
    if (stop && FAILED(GetStopPosition(stop))) *stop = 0;
    return S_OK;
  }
  HRESULT GetAvailable(LONGLONG* earliest, LONGLONG* latest) override {
    if (earliest) *earliest = 0;
    // The latest available position is the duration, and the earliest is always 0.
    if (latest) return GetDuration(latest);
    return S_OK;
  }
  HRESULT SetRate(double rate) override {
    CAutoLock l(&m_lock);
    auto pins = seekers();
    if (pins.empty()) return E_NOTIMPL;
    HRESULT result = S_OK;
    for (auto* s : pins) {
      // The rate goes to every source pin, and the first failure is returned.
      HRESULT hr = s->SetRate(rate);
      if (FAILED(hr) && SUCCEEDED(result)) result = hr;
      s->Release();
    }
    return result;
  }
  HRESULT GetRate(double* rate) override {
    if (!rate) return E_POINTER;
    CAutoLock l(&m_lock);
    auto pins = seekers();
    if (pins.empty()) return E_NOTIMPL;
    // The rate is read from the first source pin only.
    HRESULT hr = pins[0]->GetRate(rate);
    for (auto* s : pins) s->Release();
    return hr;
  }
  HRESULT GetPreroll(LONGLONG* preroll) override {
    if (!preroll) return E_POINTER;
    *preroll = 0;
    return S_OK;
  }

  // ---- The renderers' interfaces, forwarded ----

#define HS_FORWARD(Iface, call)                                   \
  {                                                               \
    Iface* it = nullptr;                                          \
    if (!rendererWith(IID_##Iface, reinterpret_cast<void**>(&it))) \
      return E_NOINTERFACE;                                       \
    HRESULT hr = it->call;                                        \
    it->Release();                                                \
    return hr;                                                    \
  }
  // Each property goes to the first filter, in insertion order, that exposes the interface. The
  // call is made on it and its reference released. With no such filter the result is
  // E_NOINTERFACE.
  HRESULT put_Volume(LONG v) override HS_FORWARD(IBasicAudio, put_Volume(v))
  HRESULT get_Volume(LONG* v) override HS_FORWARD(IBasicAudio, get_Volume(v))
  HRESULT put_Balance(LONG b) override HS_FORWARD(IBasicAudio, put_Balance(b))
  HRESULT get_Balance(LONG* b) override HS_FORWARD(IBasicAudio, get_Balance(b))
  HRESULT get_AvgTimePerFrame(REFTIME* t) override HS_FORWARD(IBasicVideo, get_AvgTimePerFrame(t))
  HRESULT get_BitRate(LONG* r) override HS_FORWARD(IBasicVideo, get_BitRate(r))
  HRESULT get_VideoWidth(LONG* w) override HS_FORWARD(IBasicVideo, get_VideoWidth(w))
  HRESULT get_VideoHeight(LONG* h) override HS_FORWARD(IBasicVideo, get_VideoHeight(h))
  HRESULT GetVideoSize(LONG* w, LONG* h) override HS_FORWARD(IBasicVideo, GetVideoSize(w, h))
  HRESULT put_Owner(OAHWND o) override HS_FORWARD(IVideoWindow, put_Owner(o))
  HRESULT get_Owner(OAHWND* o) override HS_FORWARD(IVideoWindow, get_Owner(o))
  HRESULT put_MessageDrain(OAHWND d) override HS_FORWARD(IVideoWindow, put_MessageDrain(d))
  HRESULT get_MessageDrain(OAHWND* d) override HS_FORWARD(IVideoWindow, get_MessageDrain(d))
  HRESULT put_WindowStyle(LONG s) override HS_FORWARD(IVideoWindow, put_WindowStyle(s))
  HRESULT get_WindowStyle(LONG* s) override HS_FORWARD(IVideoWindow, get_WindowStyle(s))
  HRESULT put_WindowStyleEx(LONG s) override HS_FORWARD(IVideoWindow, put_WindowStyleEx(s))
  HRESULT get_WindowStyleEx(LONG* s) override HS_FORWARD(IVideoWindow, get_WindowStyleEx(s))
  HRESULT put_Visible(LONG v) override HS_FORWARD(IVideoWindow, put_Visible(v))
  HRESULT get_Visible(LONG* v) override HS_FORWARD(IVideoWindow, get_Visible(v))
  HRESULT SetWindowPosition(LONG x, LONG y, LONG w, LONG h) override
      HS_FORWARD(IVideoWindow, SetWindowPosition(x, y, w, h))
  HRESULT GetWindowPosition(LONG* x, LONG* y, LONG* w, LONG* h) override
      HS_FORWARD(IVideoWindow, GetWindowPosition(x, y, w, h))
  HRESULT SetWindowForeground(LONG f) override HS_FORWARD(IVideoWindow, SetWindowForeground(f))
#undef HS_FORWARD

 private:
  // The filter pointer carries the reference AddFilter took, and the name is the one it was joined
  // under.
  struct Entry {
    IBaseFilter* filter;
    std::u16string name;
  };

  // Exact comparison. Callers hold m_lock.
  IBaseFilter* findByName(LPCWSTR name) {
    for (auto& e : m_filters)
      if (e.name == name) return e.filter;
    return nullptr;
  }

  bool inGraph(IBaseFilter* f) {
    for (auto& e : m_filters)
      if (e.filter == f) return true;
    return false;
  }

  // Breaks every connection of a filter at both ends.
  void disconnectAll(IBaseFilter* f) {
    for (IPin* p : pinsOf(f)) {
      IPin* peer = nullptr;
      if (SUCCEEDED(p->ConnectedTo(&peer)) && peer) {
        peer->Disconnect();
        peer->Release();
      }
      p->Disconnect();
      p->Release();
    }
  }

  // Downstream first: a filter comes after every filter its outputs feed.
  std::vector<IBaseFilter*> streamOrder() {
    // The key is the longest chain of connected outputs to a filter with no downstream link.
    // Ascending order puts renderers first. For example, source, decoder and renderer have 2, 1
    // and 0, so the order is renderer, decoder, source. The stable sort keeps insertion order for
    // ties.
    std::vector<std::pair<int, IBaseFilter*>> depth;
    for (auto& e : m_filters) depth.emplace_back(distanceToEnd(e.filter, 0), e.filter);
    std::stable_sort(depth.begin(), depth.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<IBaseFilter*> order;
    for (auto& d : depth) order.push_back(d.second);
    return order;
  }

  int distanceToEnd(IBaseFilter* f, int guard) {
    // Deeper than 32 links is cut off at 0, so a looped graph still ends.
    if (guard > 32) return 0;  // a cycle: give up ordering it
    int longest = 0;
    for (IPin* p : pinsOf(f)) {
      IPin* peer = nullptr;
      // Only connected outputs are followed. The peer's filter is borrowed from filterOf, and the
      // peer reference is released here.
      if (directionOf(p) == PINDIR_OUTPUT && SUCCEEDED(p->ConnectedTo(&peer)) && peer) {
        if (IBaseFilter* next = filterOf(peer)) longest = std::max(longest, 1 + distanceToEnd(next, guard + 1));
        peer->Release();
      }
      p->Release();
    }
    return longest;
  }

  // Seeking interfaces of the output pins of filters without inputs (references).
  std::vector<IMediaSeeking*> seekers() {
    std::vector<IMediaSeeking*> out;
    for (auto& e : m_filters) {
      std::vector<IPin*> pins = pinsOf(e.filter);
      // A filter with no input pins counts as a source, so every pin it has is an output. Each pin
      // that offers IMediaSeeking adds one reference to the result.
      bool source = std::none_of(pins.begin(), pins.end(), [](IPin* p) { return directionOf(p) == PINDIR_INPUT; });
      for (IPin* p : pins) {
        IMediaSeeking* s = nullptr;
        if (source && SUCCEEDED(p->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&s)))) out.push_back(s);
        p->Release();
      }
    }
    return out;
  }

  bool rendererWith(REFIID iid, void** out) {
    // Takes m_lock itself because QueryInterface arrives without it. On success *out holds a
    // reference from the first matching filter.
    CAutoLock l(&m_lock);
    for (auto& e : m_filters)
      if (SUCCEEDED(e.filter->QueryInterface(iid, out))) return true;
    return false;
  }

  bool hasRendererWith(REFIID iid) {
    IUnknown* it = nullptr;
    // Only the answer is wanted, so the reference found is released at once.
    if (!rendererWith(iid, reinterpret_cast<void**>(&it))) return false;
    it->Release();
    return true;
  }

  void resetCompletion() {
    // The renderers are counted before taking m_eventLock, so no filter call is made while that
    // lock is held. Callers hold m_lock for the list.
    int renderers = 0;
    for (auto& e : m_filters)
      if (isRenderer(e.filter)) ++renderers;
    std::lock_guard<std::mutex> g(m_eventLock);
    m_completed.clear();
    m_completeSent = false;
    m_renderers = renderers;
  }

  // Recursive lock over the filter list, connections, state and timing fields.
  CCritSec m_lock;
  std::vector<Entry> m_filters;
  SystemClock* m_clock;
  // Atomic so GetState can read it without taking m_lock.
  std::atomic<FILTER_STATE> m_state{State_Stopped};
  // Clock time at which stream time was 0 in the current run.
  REFERENCE_TIME m_tStart = 0;
  REFERENCE_TIME m_pausedAt = 0;  // stream time reached when paused
  LONGLONG m_position = 0;        // media time of stream time 0

  // Guards the event queue and the four completion fields below it, apart from m_lock, because
  // Notify can arrive from filter threads.
  std::mutex m_eventLock;
  HANDLE m_event;
  std::deque<Event> m_events;
  std::set<IBaseFilter*> m_completed;
  // Set once the graph's EC_COMPLETE has been queued. Only resetCompletion clears it.
  bool m_completeSent = false;
  // Number of renderers whose notices are needed, counted at Pause from Stopped and after each
  // seek.
  int m_renderers = 0;
};

}  // namespace

HRESULT CreateFilterGraph(REFIID iid, void** object) {
  auto* graph = new (std::nothrow) FilterGraph;
  if (!graph) return E_OUTOFMEMORY;
  // A temporary reference keeps the object alive through the query. If the query fails, the
  // release below brings the count to 0 and frees the object. Otherwise the caller's reference
  // keeps it.
  graph->NonDelegatingAddRef();
  HRESULT hr = graph->NonDelegatingQueryInterface(iid, object);
  graph->NonDelegatingRelease();
  return hr;
}

}  // namespace dshow
}  // namespace hs

// A null handler brings back the built-in RenderMediaFile path for later RenderFile calls.
extern "C" void HsSetRenderFileHandler(HsRenderFileHandler handler) { hs::dshow::g_renderFile = handler; }
