// The handset's own file playback, for the filter graph.
#pragma once
#include <vector>

#include "streams.h"

namespace hs {
namespace dshow {

// New instances of the handset's decoders, one reference each, for
// intelligent connect to try between two pins.
HRESULT CreateHandsetDecoders(std::vector<IBaseFilter*>* decoders);

// A new file source (CLSID_HsFileSource), one reference, for CoCreateInstance.
HRESULT CreateFileSource(IBaseFilter** source);

// Adds a source for the file to the graph and renders each of its pins: the
// class registered for the file's extension when it plays it, else the
// handset's own.
HRESULT RenderMediaFile(IGraphBuilder* graph, LPCWSTR file);

}  // namespace dshow
}  // namespace hs
