// CDShowPlayer: the one implementation of IDShowPlayer, over a DirectShow
// filter graph per open media.
//
// Threads and the lock. The player lock is one recursive critical section.
// Construction, teardown, the open operations and the worker thread hold it
// for their whole run (the worker lets it go only while it waits); the
// playback operations take it only around their graph calls; GetState,
// GetDuration, RegistryCallback and the property operations never take it.
// The progress timer's ticks and the graph builder's callbacks run without
// it. Fields those lock-free threads read or write are atomics.
//
// Lifetimes. The graph, its interfaces, the progress timer and the wide URL
// live from a successful open to the next close; the graph builder from the
// open of the system's own content until just before its graph is released
// (its filters leave the graph first); the saved URL from an open
// request to the next one; the worker thread from construction to teardown,
// which joins it, so nothing of the player runs once it is freed.
#pragma once
#include <atomic>
#include <cstdint>

#include "dshow.h"
#include "mvx_graph_builder.h"
#include "mvx_player.h"
#include "progress_timer.h"

class CDShowPlayer : public IDShowPlayer {
 public:
  explicit CDShowPlayer(HWND owner);
  ~CDShowPlayer() override;
  CDShowPlayer(const CDShowPlayer&) = delete;
  CDShowPlayer& operator=(const CDShowPlayer&) = delete;

  // IDShowPlayer
  int32_t AsyncOpenFile(const char* url) override;
  int32_t OpenMediaFile(const char* url) override;
  int32_t OpenMediaFileEx(const char* url) override;
  void CloseMediaFile() override;
  int32_t Play() override;
  int32_t Pause() override;
  int32_t Stop() override;
  int32_t SetPosition(uint32_t ms) override;
  uint32_t GetCurrentPosition() override;
  int32_t GetState() override { return m_eState; }
  uint32_t GetDuration() override { return m_uDuration; }
  int32_t ChangeCanvas(MvxCanvas* canvas) override;
  void SetVolume(uint32_t volume) override;
  uint32_t GetVolume() override;
  int32_t GetContentsInfo(MvxProperty* property) override;
  int32_t GetProperty(MvxProperty* property) override;
  int32_t SetProperty(MvxProperty* property) override;
  int32_t Command(MvxProperty* property) override;
  void RegistryCallback(MvxEventCallback callback, void* context) override;
  int32_t HasAudio() override { return m_pBasicAudio ? 1 : 0; }
  int32_t HasVideo() override { return m_pBasicVideo ? 1 : 0; }
  int32_t IsSeekable() override { return 1; }
  void RefreshCanvas() override;
  virtual int32_t Resume();                   // 24
  virtual int32_t Reserved() { return GMVX_OK; }  // 25

  // What the graph builder's source callback reaches.
  int32_t NotifyEvent(int32_t event, int32_t param1, int32_t param2);
  int32_t RequestReconnect(int32_t, int32_t);
  int32_t OnFilterEvent(int32_t event, int32_t param1);
  void OnReconnectEvent(DWORD grace);

  // The handset's model: 2 when its text holds "LGE", 0 for "SCH-M490" and
  // "SCH-M495", 65535 otherwise.
  static int32_t ReadDeviceMode();
  int32_t DeviceMode() const { return m_nDeviceMode; }
  // The player lock, which the graph builder takes to move the graph.
  CRITICAL_SECTION* Lock() { return &m_lock; }

 private:
  friend class PlayerInspector;  // the tests' look inside

  HRESULT RenderFileX(const char* url);
  HRESULT InitDShowInterfaces();
  HRESULT InitVideoWindows();
  int32_t UpdateCanvas(int32_t x, int32_t y, int32_t width, int32_t height, int32_t rotation);
  void CacheStreamFormats();
  uint32_t QueryDuration();
  void ReleaseDShowState();
  void DestroyMvxGraphBuilder();
  HRESULT PreparePlay();
  void CloseMedia(bool cancelOpen);
  // Stop; a stop on behalf of an open's own close leaves its retries alone.
  int32_t StopPlayback(bool cancelOpen);
  void StartProgressTimer();
  void StopProgressTimer();
  void OnProgressTimer();
  int32_t NotifyPlayEnd();
  void CancelOpenWait();
  DWORD WorkerLoop();
  void OnDShowEvent();

  static DWORD WorkerEntry(LPVOID player);
  static void ProgressTick(void* player);
  static bool IsStreamingUrl(const char* url);
  static char* DupLowerCase(const char* text);

  CRITICAL_SECTION m_lock;
  HWND m_hOwnerWindow = nullptr;
  IGraphBuilder* m_pGraph = nullptr;
  IMediaControl* m_pMediaControl = nullptr;
  IMediaSeeking* m_pMediaSeeking = nullptr;
  IMediaEvent* m_pMediaEvent = nullptr;
  IVideoWindow* m_pVideoWindow = nullptr;
  IBasicVideo* m_pBasicVideo = nullptr;
  IBasicAudio* m_pBasicAudio = nullptr;
  MvxFilterCanvas m_filterCanvas{};
  MvxCanvas m_canvas{};
  std::atomic<uint32_t> m_uDuration{0};
  HWND m_hMessageDrain = nullptr;
  std::atomic<int32_t> m_eState{GMVX_STATE_CLOSE};
  WCHAR* m_pwszUrl = nullptr;
  std::atomic<bool> m_bShuttingDown{false};
  std::atomic<bool> m_bOpening{false};
  uint32_t m_uWorkerWaiting = 0;
  HANDLE m_hRefreshEvent = nullptr;
  std::atomic<MvxEventCallback> m_pCallback{nullptr};
  std::atomic<void*> m_pCallbackContext{nullptr};
  std::atomic<CProgressTimer*> m_pProgressTimer{nullptr};
  CMvxGraphBuilder* m_pGraphBuilder = nullptr;
  // Copies of the connected source pins' formats, pointed to while they hold one.
  const VIDEOINFOHEADER* m_pVideoFormat = nullptr;
  const WAVEFORMATEX* m_pAudioFormat = nullptr;
  VIDEOINFOHEADER m_videoFormat{};
  WAVEFORMATEX m_audioFormat{};
  HANDLE m_hOpenEvent = nullptr;
  HANDLE m_hOpenCancelEvent = nullptr;
  char* m_pszSavedUrl = nullptr;
  std::atomic<bool> m_bStreaming{false};
  std::atomic<bool> m_bSeekRequested{false};
  std::atomic<uint32_t> m_nLastTickTime{0};
  std::atomic<bool> m_bPlayEndSent{false};
  std::atomic<bool> m_bReconnectPending{false};
  int32_t m_nDeviceMode = 65535;
  std::atomic<bool> m_bStarted{false};
  HANDLE m_hReconnectEvent = nullptr;
  HANDLE m_hReconnectCancelEvent = nullptr;
  std::atomic<int32_t> m_nReconnectAttempts{0};
  std::atomic<bool> m_bResumeAfterSeek{false};
  // Set while a seek's reopen of the source runs.
  std::atomic<bool> m_bReopeningForSeek{false};
  HANDLE m_hWorkerThread = nullptr;
  // Set while the worker waits with a graph's event handle in its list.
  std::atomic<bool> m_bWorkerWaitsOnGraph{false};
};
