// The component-object run-time of the handset: per-thread initialisation,
// creating the handset's classes, and the task allocator.
#include <cstdlib>
#include <new>

#include "ce_process.h"
#include "contacts.h"
#include "imaging.h"
#include "imaging_factory.h"
#include "pimstore.h"

namespace {

thread_local unsigned initialised = 0;

// The handset's in-process servers beyond this library, asked in turn.
const char16_t* const kServers[] = {u"dshow.dll"};

typedef HRESULT (*GetClassObject)(REFCLSID, REFIID, LPVOID*);

// A server stays loaded once loaded: its objects may outlive any caller.
HRESULT fromServers(REFCLSID clsid, REFIID iid, LPVOID* object) {
  for (const char16_t* name : kServers) {
    HMODULE module = LoadLibraryW(name);
    if (!module) continue;
    auto get = reinterpret_cast<GetClassObject>(GetProcAddress(module, "DllGetClassObject"));
    IClassFactory* factory = nullptr;
    if (!get || FAILED(get(clsid, IID_IClassFactory, reinterpret_cast<LPVOID*>(&factory))) || !factory) continue;
    HRESULT hr = factory->CreateInstance(nullptr, iid, object);
    factory->Release();
    return hr;
  }
  return REGDB_E_CLASSNOTREG;
}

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
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (IsEqualGUID(clsid, CLSID_Application)) return hspim::createApplication(iid, object);
  if (!IsEqualGUID(clsid, CLSID_ImagingFactory)) return fromServers(clsid, iid, object);
  auto* factory = new (std::nothrow) hs::ole::ImagingFactory;
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  factory->Release();
  return hr;
}

LPVOID CoTaskMemAlloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }

void CoTaskMemFree(LPVOID block) { std::free(block); }

}  // extern "C"
