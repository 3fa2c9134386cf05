// The component-object run-time of the handset: per-thread initialisation,
// creating the handset's classes, and the task allocator.
#include <cstdlib>
#include <new>

#include "imaging.h"
#include "imaging_factory.h"

namespace {

thread_local unsigned initialised = 0;

}  // namespace

extern "C" {

HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
  if (coInit != COINIT_MULTITHREADED) return E_INVALIDARG;
  return initialised++ ? S_FALSE : S_OK;
}

void CoUninitialize(void) {
  if (initialised) --initialised;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER) || !IsEqualGUID(clsid, CLSID_ImagingFactory)) return REGDB_E_CLASSNOTREG;
  auto* factory = new (std::nothrow) hs::ole::ImagingFactory;
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

LPVOID CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(LPVOID block) { std::free(block); }

}  // extern "C"
