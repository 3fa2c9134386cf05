// The graph builder: loading and releasing components, the URL rules,
// building source → decoder → system renderer, the forwarding to the
// source, the position and the filters' callbacks.
#include "mvx_graph_builder.h"

#include <cstring>
#include <string_view>

#include "dshow_player.h"
#include "windows.h"

namespace {

// A URL substring and the source component id it selects. A table is scanned up to its
// null-pattern row, and that row's id is never returned: on no match GetSourceComponentID returns
// eMVX_CID_UNKNOWN itself.
struct UrlRule {
  const char16_t* pattern;  // null ends the table
  int32_t id;
};

// The first row whose pattern occurs in the URL wins.
constexpr UrlRule kMode2Rules[] = {{u"rtsp://", eMVX_CID_SRC_RTSP},
                                   {u"x-mem://", eMVX_CID_SRC_PLM},
                                   {u".plm", eMVX_CID_SRC_PLM},
                                   {nullptr, eMVX_CID_UNKNOWN}};
constexpr UrlRule kOtherModeRules[] = {
    {u"rtsp://", eMVX_CID_SRC_RTSP}, {u"x-mem://", eMVX_CID_SRC_PLM}, {nullptr, eMVX_CID_UNKNOWN}};

// Slot kinds kept in m_nKind. ConnectDecoder uses audio and video to choose between the sample
// callback and the rotation setup. ConnectRenderer maps a kind to kRenderers, and kKindNoRenderer
// makes it succeed without adding anything.
enum : int32_t { kKindSource = 0, kKindVideo = 2, kKindAudio = 3, kKindNoRenderer = 4, kKindRenderer = 5,
                 kKindRotator = 8 };

struct SystemRenderer {
  int32_t kind;
  const CLSID* clsid;
  LPCWSTR name;
};
// Only video and audio have a system renderer, so ConnectRenderer answers E_FAIL for any other
// kind.
constexpr SystemRenderer kRenderers[] = {{kKindVideo, &CLSID_VideoRenderer, u"Video Renderer"},
                                         {kKindAudio, &CLSID_AudioRender, u"Audio Renderer"}};

// In-process, local or remote server: wherever the handset keeps its renderers.
constexpr DWORD kInProcessLocalOrRemote = CLSCTX_INPROC_SERVER | 0x4 | 0x10;

}  // namespace

// A null model gives 65535. The first test matches its text anywhere in the model, while the other
// two must match the whole string: "SCH-M490" gives 0, but "SCH-M490X" gives 65535.
int32_t MvxDisplayModeOf(const char* model) {
  if (!model) return 65535;
  if (std::strstr(model, "LGE")) return 2;
  if (std::strcmp(model, "SCH-M490") == 0 || std::strcmp(model, "SCH-M495") == 0) return 0;
  return 65535;
}

// The probe has no player and no graph, so InitVariable reads the device mode itself. The result
// is true exactly when a URL rule matches. The probe's destructor finds every slot empty and
// releases nothing.
bool IsMvxGBContens(LPCWSTR url) {
  if (!url) return false;
  CMvxGraphBuilder probe;
  return probe.GetSourceComponentID(url) != eMVX_CID_UNKNOWN;
}

// ---- Construction and teardown ----

CMvxGraphBuilder::CMvxGraphBuilder() { InitVariable(nullptr, nullptr); }

CMvxGraphBuilder::CMvxGraphBuilder(CDShowPlayer* player, IGraphBuilder* graph) { InitVariable(player, graph); }

// The canvas is copied before InitVariable, which leaves m_canvas alone. The rotation is set
// afterwards because InitVariable resets it to 90, so without a canvas the rotation stays 90.
CMvxGraphBuilder::CMvxGraphBuilder(CDShowPlayer* player, IGraphBuilder* graph, const MvxFilterCanvas* canvas) {
  if (canvas) m_canvas = *canvas;
  InitVariable(player, graph);
  if (canvas) m_nRotation = canvas->m_nRotation;
}

void CMvxGraphBuilder::InitVariable(CDShowPlayer* player, IGraphBuilder* graph) {
  m_pPlayer = player;
  m_pGraph = graph;
  m_nPosition = 0;
  m_nRotation = 90;
  m_nSourceComponentId = eMVX_CID_UNKNOWN;
  m_bPlayed = 0;
  m_source = m_videoDecoder = m_audioDecoder = MvxComponentSlot{};
  m_dwDisplaySwitches = 0;
  m_pDirectDraw = m_pPrimarySurface = nullptr;
  m_pSystemVideoRenderer = m_pSystemAudioRenderer = nullptr;
  // With a player, the player's cached mode is used and the device is not read again.
  m_nDisplayMode = player ? player->DeviceMode() : CDShowPlayer::ReadDeviceMode();
}

CMvxGraphBuilder::~CMvxGraphBuilder() {
  // The source first: it leaves the graph (which stops it and undoes its
  // connections) and is destroyed; then the decoders, which die with the
  // graph's reference.
  ReleaseMvxFilter(&m_source, true);
  ReleaseMvxFilter(&m_videoDecoder, false);
  ReleaseMvxFilter(&m_audioDecoder, false);
  // The rotator and renderer slots, like the decoders, are released without terminating them.
  ReleaseMvxFilter(&m_videoRotator, false);
  ReleaseMvxFilter(&m_videoRenderer, false);
  // The DirectDraw reference taken by SetDirectDraw is dropped here, and the primary surface
  // pointer goes the same way.
  for (IUnknown** held : {&m_pDirectDraw, &m_pPrimarySurface}) {
    if (*held) (*held)->Release();
    *held = nullptr;
  }
  // ConnectRenderer stored these with the reference from CoCreateInstance. Releasing them drops
  // only that reference, since the graph holds its own while they remain in it.
  for (IBaseFilter** held : {&m_pSystemAudioRenderer, &m_pSystemVideoRenderer}) {
    if (*held) (*held)->Release();
    *held = nullptr;
  }
}

// ---- Components ----

HRESULT CMvxGraphBuilder::LoadMvxFilter(int32_t id, MvxComponentSlot* slot) {
  // Loading follows a fixed order: the library named in MvxComponentTable, its CreateMvxFilter
  // export, the creation call, then Init with the display mode and canvas. Any failure after the
  // library loads empties the slot again. On success the slot holds the module and the filter but
  // is not yet in a graph.
  if (!slot) return E_POINTER;
  // Ids come from source libraries too: one outside the table is refused.
  if (id < 0 || id >= kMvxComponentCount) return E_INVALIDARG;
  slot->m_hModule = LoadLibraryW(MvxComponentTable[id].m_pszLibrary);
  if (!slot->m_hModule) return E_HANDLE;
  auto create = reinterpret_cast<PFN_CreateMvxFilter>(GetProcAddressW(slot->m_hModule, u"CreateMvxFilter"));
  // With no filter in the slot, ReleaseMvxFilter only frees the library and clears the slot.
  if (!create) {
    ReleaseMvxFilter(slot, true);
    return E_POINTER;
  }
  slot->m_pFilter = nullptr;
  HRESULT hr = create(&slot->m_pFilter);
  if (FAILED(hr)) {
    slot->m_pFilter = nullptr;  // nothing a failed creation stored is ours
    ReleaseMvxFilter(slot, true);
    return hr;
  }
  // A creation that succeeds but stores no filter still returns success. Callers check the filter,
  // and Source() or Decoder() being null becomes E_POINTER.
  if (slot->m_pFilter) slot->m_pFilter->Init(m_nDisplayMode, &m_canvas);
  return hr;
}

// If the slot is in a reachable graph, the filter is removed under an extra reference. It is then
// terminated, or, when not terminating, the extra reference is dropped and the library is kept if
// others still hold the object. A slot the graph never held is always terminated. Every path ends
// with an empty slot, so a second call does nothing.
void CMvxGraphBuilder::ReleaseMvxFilter(MvxComponentSlot* slot, bool terminate) {
  if (!slot) return;
  bool keepLibrary = false;
  IMvxFilter* filter = slot->m_pFilter;
  if (slot->m_hModule && filter) {
    IBaseFilter* base = nullptr;
    if (slot->m_bAdded && m_pGraph && SUCCEEDED(filter->QueryInterfaceX(IID_IBaseFilter, reinterpret_cast<void**>(&base))) &&
        base) {
      // Our own reference keeps the object while the graph lets it go.
      base->AddRef();
      m_pGraph->RemoveFilter(base);
      if (terminate) {
        filter->Term();
        filter->Destroy();
      } else if (base->Release() != 0) {
        // Someone else still holds the object: its code must stay.
        keepLibrary = true;
      }
    } else if (terminate || !slot->m_bAdded) {
      // The graph never held it: nobody else will destroy it.
      filter->Term();
      filter->Destroy();
    } else {
      keepLibrary = true;  // held by a graph we cannot reach
    }
  }
  if (slot->m_hModule && !keepLibrary) FreeLibrary(slot->m_hModule);
  *slot = MvxComponentSlot{};
}

int32_t CMvxGraphBuilder::GetSourceComponentID(LPCWSTR url) const {
  if (!url) return eMVX_CID_UNKNOWN;
  std::u16string_view text(url);
  // The table depends on the display mode. A pattern may occur anywhere in the URL, and the match
  // is case-sensitive.
  for (const UrlRule* rule = m_nDisplayMode == 2 ? kMode2Rules : kOtherModeRules; rule->pattern; ++rule)
    if (text.find(rule->pattern) != std::u16string_view::npos) return rule->id;
  return eMVX_CID_UNKNOWN;
}

IMvxSourceFilter* CMvxGraphBuilder::Source() const {
  return static_cast<IMvxSourceFilter*>(m_source.m_pFilter);
}

IMvxDecoderFilter* CMvxGraphBuilder::Decoder(const MvxComponentSlot& slot) const {
  return static_cast<IMvxDecoderFilter*>(slot.m_pFilter);
}

// m_bAdded is set only when AddFilter succeeds, which tells ReleaseMvxFilter whether the graph
// must let the filter go.
HRESULT CMvxGraphBuilder::AddToGraph(MvxComponentSlot* slot, LPCWSTR name) {
  IBaseFilter* base = nullptr;
  HRESULT hr = slot->m_pFilter->QueryInterfaceX(IID_IBaseFilter, reinterpret_cast<void**>(&base));
  if (FAILED(hr)) return hr;
  if (!base) return E_POINTER;
  hr = m_pGraph->AddFilter(base, name);
  if (SUCCEEDED(hr)) slot->m_bAdded = 1;
  return hr;
}

// ---- Building ----

HRESULT CMvxGraphBuilder::AsyncRenderFile(LPCWSTR url) {
  // The order is: rule lookup, release of any earlier source, load, then callback and rotation set
  // before OpenResource so that events during the open reach this builder, and finally the join to
  // the graph. An unknown URL returns E_FAIL before anything loads.
  if (!m_pGraph || !url) return E_POINTER;
  m_nPosition = 0;
  m_nSourceComponentId = GetSourceComponentID(url);
  if (m_nSourceComponentId == eMVX_CID_UNKNOWN) return E_FAIL;
  ReleaseMvxFilter(&m_source, true);  // a builder opens one source
  m_source.m_nKind = kKindSource;
  HRESULT hr = LoadMvxFilter(m_nSourceComponentId, &m_source);
  if (FAILED(hr)) return hr;
  IMvxSourceFilter* source = Source();
  if (!source) {
    ReleaseMvxFilter(&m_source, true);
    return E_POINTER;
  }
  source->SetCallback(&CMvxGraphBuilder::OnSourceEvent, this);
  source->SetRotation(m_nRotation);
  hr = source->OpenResource(url, 1);
  if (FAILED(hr)) {
    ReleaseMvxFilter(&m_source, true);
    return hr;
  }
  IBaseFilter* base = nullptr;
  hr = source->QueryInterfaceX(IID_IBaseFilter, reinterpret_cast<void**>(&base));
  if (FAILED(hr) || !base) {
    ReleaseMvxFilter(&m_source, true);
    return FAILED(hr) ? hr : E_POINTER;
  }
  // A failed AddFilter keeps the source loaded, for the player's close.
  hr = m_pGraph->AddFilter(base, source->GetName());
  if (SUCCEEDED(hr)) m_source.m_bAdded = 1;
  return hr;
}

// The source is started first, and its pins are rendered only on the first successful play.
HRESULT CMvxGraphBuilder::MvxPlay() {
  IMvxSourceFilter* source = Source();
  if (!source) return E_POINTER;
  HRESULT hr = source->IPlay();
  if (FAILED(hr)) return hr;
  return RenderGraph();
}

// m_bPlayed latches after the first successful render. A failed render leaves it clear, so the
// next play retries, and RenderSourcePins then skips the pins that are already connected.
HRESULT CMvxGraphBuilder::RenderGraph() {
  if (m_bPlayed) return S_OK;
  HRESULT hr = RenderSourcePins();
  if (SUCCEEDED(hr)) m_bPlayed = 1;
  return hr;
}

// Each pin's media types are read until the first VideoInfo or WaveFormatEx format, which picks
// the decoder. A pin with neither leaves result as Next's S_FALSE, which counts as success. The
// return value is therefore the last pin's result, and a source with no pins gives E_FAIL.
HRESULT CMvxGraphBuilder::RenderSourcePins() {
  IMvxSourceFilter* source = Source();
  if (!m_pGraph || !source) return E_POINTER;
  HRESULT result = E_FAIL;
  int32_t pins = source->GetPinCount();
  for (int32_t index = 0; index < pins; ++index) {
    IPin* pin = source->GetPin(index);
    if (!pin) return E_POINTER;
    // A pin an earlier, partly failed build connected keeps its decoder:
    // the retry goes on with the pins still open.
    IPin* peer = nullptr;
    if (SUCCEEDED(pin->ConnectedTo(&peer)) && peer) {
      // ConnectedTo added a reference to the peer, and that reference is dropped here.
      peer->Release();
      result = S_OK;
      continue;
    }
    IEnumMediaTypes* types = nullptr;
    if (FAILED(pin->EnumMediaTypes(&types)) || !types) return E_FAIL;
    for (;;) {
      AM_MEDIA_TYPE* type = nullptr;
      ULONG fetched = 0;
      result = types->Next(1, &type, &fetched);
      // This is the end of the list or an error. Any type that was handed back is still freed.
      if (result != S_OK || fetched != 1 || !type) {
        if (type) DeleteMediaType(type);
        break;
      }
      // The format GUID is copied out because DeleteMediaType frees the type.
      GUID format = type->formattype;
      DeleteMediaType(type);
      if (IsEqualGUID(format, FORMAT_VideoInfo)) {
        m_videoDecoder.m_nKind = kKindVideo;
        int32_t id = source->GetComponentID(eMVX_STREAM_VIDEO);
        // On mode-0 handsets the handset's own decoder shows the video.
        result = m_nDisplayMode == 0 ? m_pGraph->Render(pin) : ConnectDecoder(pin, id, &m_videoDecoder);
        // On mode 0 no decoder was loaded, so this release only clears the slot's kind.
        if (FAILED(result)) ReleaseMvxFilter(&m_videoDecoder, true);
        break;
      }
      if (IsEqualGUID(format, FORMAT_WaveFormatEx)) {
        m_audioDecoder.m_nKind = kKindAudio;
        int32_t id = source->GetComponentID(eMVX_STREAM_AUDIO);
        result = ConnectDecoder(pin, id, &m_audioDecoder);
        if (FAILED(result)) ReleaseMvxFilter(&m_audioDecoder, true);
        break;
      }
    }
    types->Release();
    if (FAILED(result)) return result;
  }
  return result;
}

// The decoder is set up before it joins the graph: the audio sample callback, or the video
// rotation and duration. Then source pin connects to decoder input, and decoder output connects to
// a system renderer. The duration is read from the player without its lock, or is 0 when there is
// no player.
HRESULT CMvxGraphBuilder::ConnectDecoder(IPin* sourcePin, int32_t id, MvxComponentSlot* slot) {
  if (!m_pGraph || !sourcePin || !slot) return E_POINTER;
  HRESULT hr = LoadMvxFilter(id, slot);
  if (FAILED(hr)) return hr;
  IMvxDecoderFilter* decoder = Decoder(*slot);
  if (!decoder) {
    ReleaseMvxFilter(slot, true);
    return E_POINTER;
  }
  if (slot->m_nKind == kKindAudio) {
    decoder->SetCallback(&CMvxGraphBuilder::OnAudioSampleEvent, this);
  } else if (slot->m_nKind == kKindVideo) {
    auto* video = static_cast<IMvxVideoDecoderFilter*>(decoder);
    video->SetRotation(m_nRotation);
    video->SetDuration(m_pPlayer ? static_cast<int32_t>(m_pPlayer->GetDuration()) : 0);
  }
  hr = AddToGraph(slot, decoder->GetName());
  IPin* in = SUCCEEDED(hr) ? decoder->GetInputPin() : nullptr;
  if (SUCCEEDED(hr) && !in) hr = E_POINTER;
  if (SUCCEEDED(hr)) hr = m_pGraph->Connect(sourcePin, in);
  IPin* out = SUCCEEDED(hr) ? decoder->GetOutputPin() : nullptr;
  if (SUCCEEDED(hr) && !out) hr = E_POINTER;
  if (SUCCEEDED(hr)) hr = ConnectRenderer(out, slot->m_nKind);
  // The slot leaves the graph before its object and library go.
  if (FAILED(hr)) ReleaseMvxFilter(slot, true);
  return hr;
}

// The system renderer for the kind is created, added to the graph and connected through its first
// pin. On success it replaces any stored renderer of that kind. For video, the DirectDraw setup's
// result becomes the return value even though the renderer stays connected.
HRESULT CMvxGraphBuilder::ConnectRenderer(IPin* decoderOut, int32_t kind) {
  if (!m_pGraph || !decoderOut) return E_POINTER;
  if (kind == kKindNoRenderer) return S_OK;
  const SystemRenderer* entry = nullptr;
  for (const SystemRenderer& r : kRenderers)
    if (r.kind == kind) entry = &r;
  if (!entry) return E_FAIL;
  IBaseFilter* renderer = nullptr;
  HRESULT hr = CoCreateInstance(*entry->clsid, nullptr, kInProcessLocalOrRemote, IID_IBaseFilter,
                                reinterpret_cast<void**>(&renderer));
  if (FAILED(hr)) return hr;
  if (!renderer) return E_POINTER;
  hr = m_pGraph->AddFilter(renderer, entry->name);
  if (FAILED(hr)) {
    renderer->Release();
    return hr;
  }
  IPin* in = nullptr;
  IEnumPins* pins = nullptr;
  if (SUCCEEDED(renderer->EnumPins(&pins)) && pins) {
    ULONG got = 0;
    // The first enumerated pin is taken as the input. The reference that Next adds is released
    // after Connect.
    if (pins->Next(1, &in, &got) != S_OK || got != 1) in = nullptr;
    pins->Release();
  }
  hr = in ? m_pGraph->Connect(decoderOut, in) : E_FAIL;
  if (in) in->Release();
  if (SUCCEEDED(hr) && kind == kKindVideo) {
    if (m_pSystemVideoRenderer) m_pSystemVideoRenderer->Release();
    m_pSystemVideoRenderer = renderer;
    return SetupDirectDrawVideo(renderer);
  }
  if (SUCCEEDED(hr)) {
    if (m_pSystemAudioRenderer) m_pSystemAudioRenderer->Release();
    m_pSystemAudioRenderer = renderer;
    return hr;
  }
  // A renderer that joined nothing does not stay in the graph.
  m_pGraph->RemoveFilter(renderer);
  renderer->Release();
  return hr;
}

// m_dwDisplaySwitches is applied only when it is non-zero, so at its default of 0 the renderer
// keeps its own switches. Overlay stretch is turned on whatever CanUseOverlayStretch reports. The
// return value is the QueryInterface result.
HRESULT CMvxGraphBuilder::SetupDirectDrawVideo(IBaseFilter* renderer) {
  IDirectDrawVideo* video = nullptr;
  HRESULT hr = renderer->QueryInterface(IID_IDirectDrawVideo, reinterpret_cast<void**>(&video));
  if (FAILED(hr)) return hr;
  if (!video) return E_POINTER;
  DWORD switches = 0;
  video->GetSwitches(&switches);
  if (m_dwDisplaySwitches != 0) video->SetSwitches(m_dwDisplaySwitches);
  LONG can = 0;
  video->CanUseOverlayStretch(&can);
  video->UseOverlayStretch(OATRUE);
  video->Release();
  return hr;
}

// The rotator is loaded and added to the graph, but no pins are connected here. If the add fails,
// the slot stays loaded until the destructor releases it.
HRESULT CMvxGraphBuilder::InsertVideoRotator() {
  m_videoRotator.m_nKind = kKindRotator;
  HRESULT hr = LoadMvxFilter(eMVX_CID_VIDEO_ROTATOR, &m_videoRotator);
  if (FAILED(hr)) return hr;
  if (!m_pGraph || !m_videoRotator.m_pFilter) return E_POINTER;
  return AddToGraph(&m_videoRotator, u"Video Rotator Filter");
}

HRESULT CMvxGraphBuilder::InsertVideoRenderer() {
  m_videoRenderer.m_nKind = kKindRenderer;
  HRESULT hr = LoadMvxFilter(eMVX_CID_VIDEO_RENDERER, &m_videoRenderer);
  if (FAILED(hr)) return hr;
  if (!m_pGraph || !m_videoRenderer.m_pFilter) return E_POINTER;
  return AddToGraph(&m_videoRenderer, u"Ostrel Video Renderer Filter");
}

// ---- Forwarding to the source ----

HRESULT CMvxGraphBuilder::MvxPause(int phase) { return Source() ? Source()->IPause(phase) : E_POINTER; }
HRESULT CMvxGraphBuilder::MvxStop() { return Source() ? Source()->IStop() : E_POINTER; }
HRESULT CMvxGraphBuilder::MvxStopDone() { return Source() ? Source()->IStopDone() : E_POINTER; }
// Without a source the duration is 0. Otherwise the source's value is cast to unsigned.
uint32_t CMvxGraphBuilder::MvxGetDuration() {
  return Source() ? static_cast<uint32_t>(Source()->GetDuration()) : 0;
}
int32_t CMvxGraphBuilder::MvxGetContentsInfo(MvxProperty* property) {
  return Source() ? Source()->IGetContentsInfo(property) : GMVX_FAIL;
}
int32_t CMvxGraphBuilder::MvxControl() { return Source() ? Source()->IControl() : GMVX_FAIL; }
// True when the source names a component for its video stream.
bool CMvxGraphBuilder::IsMustInitVideo() {
  return Source() && Source()->GetComponentID(eMVX_STREAM_VIDEO) != eMVX_CID_UNKNOWN;
}

// The requested time is recorded as the resume position. If the source answers E_ABORT,
// m_bSeekAborted is set and m_nPosition still moves, but the call fails: SetPosition(5000) aborted
// leaves m_nPosition at 5000 and returns GMVX_FAIL. Any other failure leaves m_nPosition
// unchanged.
int32_t CMvxGraphBuilder::MvxSetPosition(uint32_t ms) {
  IMvxSourceFilter* source = Source();
  if (!source) return GMVX_FAIL;
  m_nResumePosition = static_cast<int32_t>(ms);
  HRESULT hr = source->SetPosition(static_cast<int64_t>(ms));
  m_bSeekAborted = hr == E_ABORT;
  if (hr == E_ABORT) {
    m_nPosition = static_cast<int32_t>(ms);
    return GMVX_FAIL;
  }
  if (FAILED(hr)) return GMVX_FAIL;
  m_nPosition = static_cast<int32_t>(ms);
  return GMVX_OK;
}

// With no seek requested the source simply resumes. Otherwise IResumeSeek runs, and if a seeking
// interface is given, the graph is moved to the source's seek position under the player lock. The
// lock keeps the move apart from the player's own graph calls.
HRESULT CMvxGraphBuilder::MvxResume(IMediaSeeking* seeking, int seekRequested) {
  IMvxSourceFilter* source = Source();
  if (!source) return E_POINTER;
  if (!seekRequested) return source->IResume();
  HRESULT hr = source->IResumeSeek();
  if (!seeking) return hr;
  CRITICAL_SECTION* lock = m_pPlayer ? m_pPlayer->Lock() : nullptr;
  if (lock) EnterCriticalSection(lock);
  m_nResumePosition = static_cast<int32_t>(static_cast<uint32_t>(source->GetSeekPosition()));
  // Milliseconds × 10000 in 64 bits: ten minutes is past the 32-bit range.
  LONGLONG at = static_cast<LONGLONG>(static_cast<uint32_t>(m_nResumePosition)) * MILLISECONDS;
  hr = seeking->SetPositions(&at, AM_SEEKING_AbsolutePositioning, nullptr, AM_SEEKING_NoPositioning);
  m_nResumePosition = 0;
  if (lock) LeaveCriticalSection(lock);
  return hr;
}

// The already loaded source is reopened with 0 as the second argument, where AsyncRenderFile
// passes 1. The graph and the decoders stay, and only the video decoder's duration is refreshed
// from the player.
int32_t CMvxGraphBuilder::MvxReopen(LPCWSTR url) {
  IMvxSourceFilter* source = Source();
  if (!source) return GMVX_FAIL;
  if (FAILED(source->OpenResource(url, 0))) return GMVX_FAIL;
  if (IMvxDecoderFilter* video = Decoder(m_videoDecoder))
    static_cast<IMvxVideoDecoderFilter*>(video)->SetDuration(
        m_pPlayer ? static_cast<int32_t>(m_pPlayer->GetDuration()) : 0);
  return GMVX_OK;
}

// The new pointer is AddRef'd before the old one is released, so passing the current pointer again
// keeps it alive.
void CMvxGraphBuilder::SetDirectDraw(IUnknown* directDraw) {
  if (directDraw) directDraw->AddRef();
  if (m_pDirectDraw) m_pDirectDraw->Release();
  m_pDirectDraw = directDraw;
}

// ---- The filters' callbacks: short, on the filters' threads, no player lock ----

int CMvxGraphBuilder::OnSourceEvent(void* context, int event, intptr_t param1, intptr_t param2) {
  // The context is the builder that AsyncRenderFile registered. A builder without a player, such
  // as the probe, or an unhandled event returns -1. Both parameters are narrowed to 32 bits.
  auto* self = static_cast<CMvxGraphBuilder*>(context);
  if (!self || !self->m_pPlayer) return -1;
  CDShowPlayer* player = self->m_pPlayer;
  switch (event) {
    case eMVX_FEVENT_RECONNECT:
      return player->RequestReconnect(static_cast<int32_t>(param1), static_cast<int32_t>(param2));
    case eMVX_FEVENT_STALLED:
    case eMVX_FEVENT_BUFFERING:
    case eMVX_FEVENT_BUFFERING_END:
      return player->OnFilterEvent(event, static_cast<int32_t>(param1));
    case eMVX_FEVENT_SOURCE_NOTIFY:
      return player->NotifyEvent(GMVX_EVENT_SOURCE_NOTIFY, 0, 0);
    default:
      return -1;
  }
}

// Each audio sample's duration is added to m_nPosition, so the position counts the audio passed
// since the last open or seek set it. Other events, null samples and samples without a time return
// -1.
int CMvxGraphBuilder::OnAudioSampleEvent(void* context, int event, intptr_t sample, intptr_t) {
  auto* self = static_cast<CMvxGraphBuilder*>(context);
  if (!self || event != eMVX_FEVENT_AUDIO_SAMPLE || !sample) return -1;
  REFERENCE_TIME start = 0, stop = 0;
  if (FAILED(reinterpret_cast<IMediaSample*>(sample)->GetTime(&start, &stop))) return -1;
  self->m_nPosition += static_cast<int32_t>((stop - start) / MILLISECONDS);
  return 0;
}
