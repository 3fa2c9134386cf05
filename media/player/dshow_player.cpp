// The player object: the factory, construction and teardown, the device
// model, opening a URL into a filter graph and closing it again.
#include "dshow_player.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>

#include "player_lock.h"
#include "windows.h"

namespace {

constexpr size_t kModelChars = 127;
constexpr DWORD kOpenRetryMs = 1000;

// A system parameter's text in the active code page, cut to fit `out` ("" when unavailable).
void readSystemText(UINT action, char* out, size_t size) {
  out[0] = 0;
  WCHAR wide[256] = {};
  char narrow[2 * 256 + 1] = {};
  if (!SystemParametersInfoW(action, sizeof wide - sizeof(WCHAR), wide, 0)) return;
  if (WideCharToMultiByte(CP_ACP, 0, wide, -1, narrow, sizeof narrow, nullptr, nullptr) <= 0) return;
  std::strncpy(out, narrow, size - 1);
  out[size - 1] = 0;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) IDShowPlayer* CreateMediaPlayer4WM(HWND owner, MvxCanvas*) {
  return new (std::nothrow) CDShowPlayer(owner);
}

int32_t CDShowPlayer::ReadDeviceMode() {
  char model[kModelChars + 1];
  readSystemText(SPI_GETOEMINFO, model, sizeof model);
  // That maker names the handset in its platform name.
  if (std::strcmp(model, "LGE") == 0) {
    char more[kModelChars + 1];
    readSystemText(SPI_GETPLATFORMNAME, more, sizeof more);
    std::strncat(model, more, kModelChars - std::strlen(model));
  }
  return MvxDisplayModeOf(model);
}

CDShowPlayer::CDShowPlayer(HWND owner) {
  InitializeCriticalSection(&m_lock);
  PlayerLock lock(&m_lock);
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  m_nDeviceMode = ReadDeviceMode();
  m_hOwnerWindow = owner;
  m_hMessageDrain = owner;
  int32_t width = m_nDeviceMode == 2 ? 240 : 480;
  int32_t height = m_nDeviceMode == 2 ? 400 : 800;
  m_canvas = MvxCanvas{0, 0, 0, width, height, 90};
  m_filterCanvas = MvxFilterCanvas{{0, 0, 0}, 0, 0, width, height, 90};
  m_hRefreshEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hOpenEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hReconnectEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hReconnectCancelEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  m_hOpenCancelEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // The handle is kept: teardown joins the worker before the player goes.
  m_hWorkerThread = CreateThread(nullptr, 0, WorkerEntry, this, 0, nullptr);
}

CDShowPlayer::~CDShowPlayer() {
  // Cut short the waits the worker makes with the lock held (between open
  // attempts, before a reconnect), so teardown gets the lock at once.
  CancelOpenWait();
  if (m_hReconnectCancelEvent) SetEvent(m_hReconnectCancelEvent);
  EnterCriticalSection(&m_lock);
  CloseMediaFile();
  DestroyMvxGraphBuilder();
  m_bShuttingDown = true;
  if (m_hRefreshEvent) SetEvent(m_hRefreshEvent);
  if (m_hWorkerThread) {
    LeaveCriticalSection(&m_lock);
    WaitForSingleObject(m_hWorkerThread, INFINITE);
    EnterCriticalSection(&m_lock);
    CloseHandle(m_hWorkerThread);
    m_hWorkerThread = nullptr;
  }
  for (HANDLE* h : {&m_hOpenEvent, &m_hReconnectEvent, &m_hReconnectCancelEvent, &m_hOpenCancelEvent}) {
    if (*h) CloseHandle(*h);
    *h = nullptr;
  }
  std::free(m_pszSavedUrl);
  m_pszSavedUrl = nullptr;
  CoUninitialize();
  LeaveCriticalSection(&m_lock);
  if (m_hRefreshEvent) CloseHandle(m_hRefreshEvent);
  delete[] m_pwszUrl;
  DeleteCriticalSection(&m_lock);
}

bool CDShowPlayer::IsStreamingUrl(const char* url) { return url && std::strstr(url, "rtsp://") != nullptr; }

char* CDShowPlayer::DupLowerCase(const char* text) {
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (!copy) return nullptr;
  for (size_t i = 0; i <= n; ++i) {
    char c = text[i];
    copy[i] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return copy;
}

void CDShowPlayer::RegistryCallback(MvxEventCallback callback, void* context) {
  m_pCallback = callback;
  m_pCallbackContext = context;
}

int32_t CDShowPlayer::NotifyEvent(int32_t event, int32_t param1, int32_t param2) {
  MvxEventCallback callback = m_pCallback;
  void* context = m_pCallbackContext;
  if (!callback || !context) return -1;
  return callback(context, event, param1, param2);
}

void CDShowPlayer::CancelOpenWait() {
  if (m_bOpening && m_bStreaming && m_hOpenCancelEvent) SetEvent(m_hOpenCancelEvent);
}

int32_t CDShowPlayer::AsyncOpenFile(const char* url) {
  if (m_bShuttingDown || !url) return GMVX_FAIL;
  PlayerLock lock(&m_lock);
  char* saved = DupLowerCase(url);
  if (!saved) return GMVX_FAIL;
  std::free(m_pszSavedUrl);
  m_pszSavedUrl = saved;
  // A cancel left over from an earlier open is not this open's.
  ResetEvent(m_hOpenCancelEvent);
  m_eState = GMVX_STATE_OPENING;
  m_bOpening = true;
  m_bPlayEndSent = false;
  m_bStarted = false;
  m_bStreaming = IsStreamingUrl(m_pszSavedUrl);
  if (m_bStreaming) return SetEvent(m_hOpenEvent) ? GMVX_OK : GMVX_FAIL;
  // Still under the lock: nobody replaces the saved URL while it opens.
  return OpenMediaFileEx(m_pszSavedUrl);
}

int32_t CDShowPlayer::OpenMediaFileEx(const char* url) {
  PlayerLock lock(&m_lock);
  int32_t result = GMVX_FAIL;
  for (int attempt = 0; attempt < 2; ++attempt) {
    result = OpenMediaFile(url);
    if (result == GMVX_OK || !m_bStreaming) break;
    // The wait keeps the lock; a close or stop ends it through the cancel event.
    if (WaitForSingleObject(m_hOpenCancelEvent, kOpenRetryMs) == WAIT_OBJECT_0) {
      result = GMVX_FAIL;
      break;
    }
  }
  m_bOpening = false;
  if (result != GMVX_OK) {
    NotifyEvent(GMVX_EVENT_ERROR, GMVX_ERR_OPEN_FAIL, 0);
    return result;
  }
  m_eState = GMVX_STATE_OPEN;
  NotifyEvent(GMVX_EVENT_OPEN_OK, 0, 0);
  return GMVX_OK;
}

int32_t CDShowPlayer::OpenMediaFile(const char* url) {
  if (m_bShuttingDown || !url) return GMVX_FAIL;
  PlayerLock lock(&m_lock);
  if (!m_pszSavedUrl) m_pszSavedUrl = DupLowerCase(url);
  // This close leaves a running open's retries alone.
  CloseMedia(false);
  m_bStarted = false;
  if (!m_pGraph && FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, 23, IID_IGraphBuilder,
                                           reinterpret_cast<void**>(&m_pGraph)))) {
    m_pGraph = nullptr;
    return GMVX_OUT_OF_MEMORY;
  }
  HRESULT hr = RenderFileX(url);
  if (SUCCEEDED(hr) && !m_pGraphBuilder) hr = InitDShowInterfaces();
  if (FAILED(hr)) {
    ReleaseDShowState();
    m_eState = GMVX_STATE_CLOSE;
    return GMVX_FAIL;
  }
  SetEvent(m_hRefreshEvent);
  m_uDuration = QueryDuration();
  m_pProgressTimer = new (std::nothrow) CProgressTimer(1000, ProgressTick, this);
  m_nLastTickTime = 0;
  // A new stream starts with a clean slate of reconnects.
  m_nReconnectAttempts = 0;
  CacheStreamFormats();
  return GMVX_OK;
}

HRESULT CDShowPlayer::RenderFileX(const char* url) {
  int chars = MultiByteToWideChar(CP_ACP, 0, url, -1, nullptr, 0);
  WCHAR* wide = chars > 0 ? new (std::nothrow) WCHAR[static_cast<size_t>(chars)] : nullptr;
  if (!wide) return E_FAIL;
  if (MultiByteToWideChar(CP_ACP, 0, url, -1, wide, chars) <= 0) {
    delete[] wide;
    return E_FAIL;
  }
  delete[] m_pwszUrl;
  m_pwszUrl = wide;
  DestroyMvxGraphBuilder();
  if (IsMvxGBContens(m_pwszUrl)) {
    m_pGraphBuilder = new (std::nothrow) CMvxGraphBuilder(this, m_pGraph, &m_filterCanvas);
    if (!m_pGraphBuilder) return E_OUTOFMEMORY;
    return m_pGraphBuilder->AsyncRenderFile(m_pwszUrl);
  }
  return m_pGraph->RenderFile(m_pwszUrl, nullptr);
}

HRESULT CDShowPlayer::InitDShowInterfaces() {
  if (m_pMediaControl) return S_OK;
  HRESULT hr = m_pGraph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&m_pMediaControl));
  if (FAILED(hr)) {
    m_pMediaControl = nullptr;
    return hr;
  }
  hr = m_pGraph->QueryInterface(IID_IMediaEvent, reinterpret_cast<void**>(&m_pMediaEvent));
  if (FAILED(hr)) {
    m_pMediaEvent = nullptr;
    return hr;
  }
  hr = m_pGraph->QueryInterface(IID_IMediaSeeking, reinterpret_cast<void**>(&m_pMediaSeeking));
  if (FAILED(hr)) {
    m_pMediaSeeking = nullptr;
    return hr;
  }
  if (FAILED(m_pGraph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&m_pBasicAudio))))
    m_pBasicAudio = nullptr;
  if (FAILED(m_pGraph->QueryInterface(IID_IBasicVideo, reinterpret_cast<void**>(&m_pBasicVideo))))
    m_pBasicVideo = nullptr;
  if (m_pBasicVideo &&
      FAILED(m_pGraph->QueryInterface(IID_IVideoWindow, reinterpret_cast<void**>(&m_pVideoWindow))))
    m_pVideoWindow = nullptr;
  DWORD caps = 0;
  m_pMediaSeeking->GetCapabilities(&caps);
  m_pMediaSeeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME);
  InitVideoWindows();
  return S_OK;
}

uint32_t CDShowPlayer::QueryDuration() {
  if (m_pGraphBuilder) return m_pGraphBuilder->MvxGetDuration();
  LONGLONG duration = 0;
  if (!m_pMediaSeeking || FAILED(m_pMediaSeeking->GetDuration(&duration)) || duration < 0) return 0;
  return static_cast<uint32_t>(duration / MILLISECONDS);
}

void CDShowPlayer::CloseMediaFile() { CloseMedia(true); }

void CDShowPlayer::CloseMedia(bool cancelOpen) {
  // A streaming open between its attempts is closed already (its failed
  // attempt left the state closed): the cancel goes first.
  if (cancelOpen) CancelOpenWait();
  PlayerLock lock(&m_lock);
  // OpenMediaFile called directly leaves a graph in the closed state: it
  // is released all the same.
  if (m_eState == GMVX_STATE_CLOSE) {
    if (m_pGraph) ReleaseDShowState();
    return;
  }
  if (m_eState != GMVX_STATE_STOP) StopPlayback(cancelOpen);
  ReleaseDShowState();
  m_eState = GMVX_STATE_CLOSE;
}

template <class I>
static void releaseInterface(I*& p) {
  if (p) p->Release();
  p = nullptr;
}

void CDShowPlayer::ReleaseDShowState() {
  // Stopping the timer waits out a tick in progress: no tick sees it freed.
  delete m_pProgressTimer.exchange(nullptr);
  // The worker must not be inside a wait on the event handle of the graph
  // about to go: wake it, and let it leave the wait before the release.
  SetEvent(m_hRefreshEvent);
  while (m_bWorkerWaitsOnGraph) Sleep(1);
  // The builder's filters leave the graph while it still exists.
  DestroyMvxGraphBuilder();
  releaseInterface(m_pBasicVideo);
  releaseInterface(m_pVideoWindow);
  releaseInterface(m_pMediaEvent);
  releaseInterface(m_pMediaControl);
  releaseInterface(m_pMediaSeeking);
  releaseInterface(m_pBasicAudio);
  releaseInterface(m_pGraph);
  delete[] m_pwszUrl;
  m_pwszUrl = nullptr;
  m_pVideoFormat = nullptr;
  m_pAudioFormat = nullptr;
  SetEvent(m_hRefreshEvent);
}

void CDShowPlayer::DestroyMvxGraphBuilder() {
  // Out of sight of the lock-free readers before it goes.
  CMvxGraphBuilder* builder = m_pGraphBuilder;
  m_pGraphBuilder = nullptr;
  delete builder;
}
