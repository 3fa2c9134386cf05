// The handset's own file playback, for the filter graph.
#pragma once
#include <vector>

#include "streams.h"

namespace hs {
namespace dshow {

// New instances of the handset's decoders, one reference each, for
// intelligent connect to try between two pins.
HRESULT CreateHandsetDecoders(std::vector<IBaseFilter*>* decoders);

// Adds a source for the file to the graph and renders each of its pins.
HRESULT RenderMediaFile(IGraphBuilder* graph, LPCWSTR file);

}  // namespace dshow
}  // namespace hs
