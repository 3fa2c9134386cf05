// The media classes served to CoCreateInstance: the filter graph, the
// system renderers and the handset's own file source.
#include <atomic>
#include <new>

#include "com_object.h"
#include "dshow_internal.h"
#include "file_playback.h"

namespace {

using hs::dshow::CreateAudioRenderer;
using hs::dshow::CreateFileSource;
using hs::dshow::CreateFilterGraph;
using hs::dshow::CreateVideoRenderer;

// Class object for one of the four classes DllGetClassObject accepts; it keeps that CLSID and
// builds a new object of it on each CreateInstance.
class Factory : public hs::ole::ComObject<IClassFactory> {
 public:
  explicit Factory(const CLSID& clsid) : m_clsid(clsid) {}
  HRESULT QueryInterface(REFIID iid, void** o) override {
    // Only IUnknown and IClassFactory are answered; any other iid, or a null out pointer, goes to
    // refuse.
    if (o && (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory))) return hs::ole::give(this, o);
    return hs::ole::refuse(o);
  }
  // The out pointer is cleared first, so each failure after the null check leaves it null.
  // Aggregation is refused because none of the classes delegates to an outer object.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // The filter graph is made directly for the asked iid; the other classes are made as an
    // IBaseFilter and queried below.
    if (IsEqualGUID(m_clsid, CLSID_FilterGraph)) return CreateFilterGraph(iid, object);
    IBaseFilter* filter = nullptr;
    // Any CLSID other than the audio renderer and the file source builds the video renderer;
    // DllGetClassObject only makes factories for the four known classes, so this branch means
    // CLSID_VideoRenderer.
    HRESULT hr = IsEqualGUID(m_clsid, CLSID_AudioRender)    ? CreateAudioRenderer(&filter)
                 : IsEqualGUID(m_clsid, CLSID_HsFileSource) ? CreateFileSource(&filter)
                                                            : CreateVideoRenderer(&filter);
    if (FAILED(hr)) return hr;
    hr = filter->QueryInterface(iid, object);
    // The creation reference is dropped after the query, so the caller holds only what
    // QueryInterface gave; when the query fails, that release is the filter's last.
    filter->Release();
    return hr;
  }

 private:
  CLSID m_clsid;
};

}  // namespace

extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  // Unknown classes are refused before anything is allocated.
  if (!IsEqualGUID(clsid, CLSID_FilterGraph) && !IsEqualGUID(clsid, CLSID_AudioRender) &&
      !IsEqualGUID(clsid, CLSID_VideoRenderer) && !IsEqualGUID(clsid, CLSID_HsFileSource))
    return CLASS_E_CLASSNOTAVAILABLE;
  auto* factory = new (std::nothrow) Factory(clsid);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  // Pairs with the factory's creation; the caller keeps the reference from QueryInterface, and a
  // refused iid leaves nothing holding the factory.
  factory->Release();
  return hr;
}
