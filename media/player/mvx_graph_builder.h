// The graph builder as the player drives it: the graph for the system's own
// content (a source filter library, its decoders, the system renderers),
// and the test that tells such content from what DirectShow renders itself.
// Until the filter libraries are wired in, no URL is the system's own
// content and every operation refuses.
#pragma once
#include <cstdint>

#include "dshow.h"
#include "mvx_filter.h"

class CDShowPlayer;

// Whether the URL is the system's own content, from the URL alone.
bool IsMvxGBContens(LPCWSTR url);

class CMvxGraphBuilder {
 public:
  CMvxGraphBuilder(CDShowPlayer* player, IGraphBuilder* graph, const MvxFilterCanvas* canvas);
  ~CMvxGraphBuilder();
  CMvxGraphBuilder(const CMvxGraphBuilder&) = delete;
  CMvxGraphBuilder& operator=(const CMvxGraphBuilder&) = delete;

  // Adds the URL's source filter to the graph; negative on failure.
  HRESULT AsyncRenderFile(LPCWSTR url);
  uint32_t MvxGetDuration();
  // Starts the source and, the first time, connects the graph's pins.
  HRESULT MvxPlay();
  // Phase 0 just before the graph pauses, 1 just after.
  void MvxPause(int phase);
  HRESULT MvxResume(IMediaSeeking* seeking, int seekRequested);
  void MvxStop();
  void MvxStopDone();
  // 0 done; 1 the source gave the seek up (the player reconnects).
  int32_t MvxSetPosition(uint32_t ms);
  uint32_t MvxGetPosition();
  // Opens the URL again in the source already in the graph; 0 on success.
  HRESULT MvxReopen(LPCWSTR url);
  void SetRotation(int32_t degrees);

 private:
  CDShowPlayer* m_pPlayer;
  IGraphBuilder* m_pGraph;
  MvxFilterCanvas m_canvas;
};
