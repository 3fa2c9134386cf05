// The graph builder: the graph for the system's own content (a source
// filter library chosen by the URL, the decoder libraries its pins name,
// the system renderers), the forwarding of the player's calls to the
// source, the play position counted from the audio played, and the test
// that tells such content from what DirectShow renders itself.
//
// Lifetimes. The builder lives inside its graph's lifetime: the player
// destroys it before it lets the graph go, so the borrowed graph pointer is
// valid in every call, the destructor included. A filter the builder added
// leaves the graph before its object or library goes: the source object
// is destroyed by the builder (Term, Destroy) once the graph let go of it;
// a decoder object belongs to the graph and dies with the graph's last
// reference, and its library is freed only when that reference is known to
// be the last one (otherwise the library stays loaded for the process).
#pragma once
#include <atomic>
#include <cstdint>

#include "dshow.h"
#include "mvx_filter.h"
#include "mvx_player.h"

class CDShowPlayer;

// Whether the URL is the system's own content, from the URL alone (the
// handset's display mode decides which rules apply).
bool IsMvxGBContens(LPCWSTR url);

// The handset's display mode from its model text: 2 when the text holds
// "LGE", 0 for exactly "SCH-M490" or "SCH-M495", 65535 otherwise.
int32_t MvxDisplayModeOf(const char* model);

class CMvxGraphBuilder {
 public:
  CMvxGraphBuilder();
  CMvxGraphBuilder(CDShowPlayer* player, IGraphBuilder* graph);
  CMvxGraphBuilder(CDShowPlayer* player, IGraphBuilder* graph, const MvxFilterCanvas* canvas);
  ~CMvxGraphBuilder();
  CMvxGraphBuilder(const CMvxGraphBuilder&) = delete;
  CMvxGraphBuilder& operator=(const CMvxGraphBuilder&) = delete;

  // Components.
  HRESULT LoadMvxFilter(int32_t id, MvxComponentSlot* slot);
  void ReleaseMvxFilter(MvxComponentSlot* slot, bool terminate);
  int32_t GetSourceComponentID(LPCWSTR url) const;
  int32_t DisplayMode() const { return m_nDisplayMode; }

  // Adds the URL's source filter to the graph; negative on failure.
  HRESULT AsyncRenderFile(LPCWSTR url);
  // Starts the source and, the first time, connects the graph's pins.
  HRESULT MvxPlay();
  // Connects the source's pins once per builder.
  HRESULT RenderGraph();

  // Forwarded to the source; phase 0 just before the graph pauses, 1 just after.
  HRESULT MvxPause(int phase);
  HRESULT MvxStop();
  HRESULT MvxStopDone();
  uint32_t MvxGetDuration();
  int32_t MvxGetContentsInfo(MvxProperty* property);
  int32_t MvxControl();
  bool IsMustInitVideo();

  // 0 done; 1 failed. SeekAborted tells whether the last failure was the source giving the seek
  // up within its stream (E_ABORT), the one failure the player answers with a reopen.
  int32_t MvxSetPosition(uint32_t ms);
  bool SeekAborted() const { return m_bSeekAborted; }
  HRESULT MvxResume(IMediaSeeking* seeking, int seekRequested);
  uint32_t MvxGetPosition() const { return static_cast<uint32_t>(m_nPosition.load()); }
  // Opens the URL again in the source already in the graph; 0 on success, 1 on failure.
  int32_t MvxReopen(LPCWSTR url);
  void SetRotation(int32_t degrees) { m_nRotation = degrees; }

  // What the player's properties reach.
  void SetDisplayMode(DWORD switches) { m_dwDisplaySwitches = switches; }
  void SetDirectDraw(IUnknown* directDraw);
  IUnknown* GetDirectDraw() const { return m_pDirectDraw; }
  IUnknown* GetPrimarySurface() const { return m_pPrimarySurface; }

  // Loaded and added, not connected; nothing in the system calls them.
  HRESULT InsertVideoRotator();
  HRESULT InsertVideoRenderer();

  // The callbacks given to the source and the audio decoder.
  static int OnSourceEvent(void* context, int event, intptr_t param1, intptr_t param2);
  static int OnAudioSampleEvent(void* context, int event, intptr_t sample, intptr_t);

 private:
  friend class BuilderInspector;  // the tests' look inside

  void InitVariable(CDShowPlayer* player, IGraphBuilder* graph);
  HRESULT RenderSourcePins();
  HRESULT ConnectDecoder(IPin* sourcePin, int32_t id, MvxComponentSlot* slot);
  HRESULT ConnectRenderer(IPin* decoderOut, int32_t kind);
  HRESULT SetupDirectDrawVideo(IBaseFilter* renderer);
  HRESULT AddToGraph(MvxComponentSlot* slot, LPCWSTR name);
  IMvxSourceFilter* Source() const;
  IMvxDecoderFilter* Decoder(const MvxComponentSlot& slot) const;

  int32_t m_bPlayed = 0;
  CDShowPlayer* m_pPlayer = nullptr;
  IGraphBuilder* m_pGraph = nullptr;
  // Written by the player's threads and the audio decoder's streaming thread.
  std::atomic<int32_t> m_nPosition{0};
  int32_t m_nRotation = 90;
  int32_t m_nSourceComponentId = eMVX_CID_UNKNOWN;
  MvxComponentSlot m_source{};
  MvxComponentSlot m_videoDecoder{};
  MvxComponentSlot m_audioDecoder{};
  MvxComponentSlot m_videoRotator{};
  MvxComponentSlot m_videoRenderer{};
  int32_t m_nResumePosition = 0;
  bool m_bSeekAborted = false;
  DWORD m_dwDisplaySwitches = 0;
  IUnknown* m_pDirectDraw = nullptr;
  IUnknown* m_pPrimarySurface = nullptr;
  int32_t m_nDisplayMode = 65535;
  MvxFilterCanvas m_canvas{};
  IBaseFilter* m_pSystemVideoRenderer = nullptr;
  IBaseFilter* m_pSystemAudioRenderer = nullptr;
};
