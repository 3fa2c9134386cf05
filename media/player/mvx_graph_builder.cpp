// The graph builder before the filter libraries are wired in: no URL is
// taken, and a builder (never made by the player then) refuses everything.
#include "mvx_graph_builder.h"

bool IsMvxGBContens(LPCWSTR) { return false; }

CMvxGraphBuilder::CMvxGraphBuilder(CDShowPlayer* player, IGraphBuilder* graph, const MvxFilterCanvas* canvas)
    : m_pPlayer(player), m_pGraph(graph), m_canvas(*canvas) {}

CMvxGraphBuilder::~CMvxGraphBuilder() = default;

HRESULT CMvxGraphBuilder::AsyncRenderFile(LPCWSTR) { return E_NOTIMPL; }
uint32_t CMvxGraphBuilder::MvxGetDuration() { return 0; }
HRESULT CMvxGraphBuilder::MvxPlay() { return E_NOTIMPL; }
void CMvxGraphBuilder::MvxPause(int) {}
HRESULT CMvxGraphBuilder::MvxResume(IMediaSeeking*, int) { return E_NOTIMPL; }
void CMvxGraphBuilder::MvxStop() {}
void CMvxGraphBuilder::MvxStopDone() {}
int32_t CMvxGraphBuilder::MvxSetPosition(uint32_t) { return -1; }
uint32_t CMvxGraphBuilder::MvxGetPosition() { return 0; }
HRESULT CMvxGraphBuilder::MvxReopen(LPCWSTR) { return E_NOTIMPL; }
void CMvxGraphBuilder::SetRotation(int32_t) {}
